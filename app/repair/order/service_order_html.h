#pragma once

#include "platform/app_export.h"

#include <QImage>
#include <QList>
#include <QTextDocument>
#include <QUrl>
#include <QWidget>

// Back-end HTML (company header or footer) drawn through a document that reads nothing by
// itself: no local file, no network, only the pictures the sheet fetched and added to it.
class APP_EXPORT ServiceOrderHtml : public QWidget
{
    Q_OBJECT
public:
    // Pictures are drawn at most `imageBox` large.
    ServiceOrderHtml(double pointSize, QSize imageBox, QWidget *parent = nullptr);

    void setHtml(const QString &html, const QUrl &base);
    // The https addresses of the pictures the HTML shows; the others were taken out.
    const QList<QUrl> &images() const { return m_images; }
    void addImage(const QUrl &address, const QImage &image);
    QTextDocument *document() const { return m_document; }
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
    QSize m_imageBox;
    QList<QUrl> m_images;
};
