#pragma once

#include "platform/app_export.h"

#include <QTextDocument>
#include <QUrl>
#include <QWidget>

// Back-end HTML (company header or footer) drawn through a document that reads nothing by
// itself: no local file, no network, only the images added to it.
class APP_EXPORT ServiceOrderHtml : public QWidget
{
    Q_OBJECT
public:
    ServiceOrderHtml(double pointSize, QWidget *parent = nullptr);

    void setHtml(const QString &html, const QUrl &base);
    QString plainText() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Document : public QTextDocument
    {
    public:
        using QTextDocument::QTextDocument;

    protected:
        QVariant loadResource(int type, const QUrl &name) override;
    };

    Document *m_document;
    QString m_html;
};
