#pragma once

#include "platform/app_export.h"
#include "pos/models/classic_article.h"

#include <QCoroTask>
#include <QPixmap>
#include <QString>
#include <QWidget>

// The picture and name of an article inside its tile. Asks the shared image cache once for its
// whole life (a new scope or address means a new view); shows an outline while waiting and a
// picture-unavailable mark when the picture cannot be had. A late answer is dropped.
class APP_EXPORT CachedArticleImage : public QWidget
{
    Q_OBJECT
public:
    enum class Status { idle, pending, failed, loaded };

    // `session`: the sign-in a failed picture stays failed for (see ProductImageCache).
    CachedArticleImage(QString scope, QString session, ClassicArticle article, QWidget *parent = nullptr);

    // scope "|" address: a view is made anew when this changes.
    static QString identity(const QString &scope, const ClassicArticle &article);
    QString identity() const;
    Status status() const { return m_status; }
    QSize pictureSize() const { return m_picture.size(); }
    // Where the picture is drawn, given the view's current size.
    QRectF pictureRect() const;

Q_SIGNALS:
    void statusChanged(CachedArticleImage::Status status);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startLoad();
    QCoro::Task<void> load();
    void finish(Status status, QPixmap picture);
    QRectF pictureArea() const;
    double captionHeight() const;

    QString m_scope;
    QString m_session;
    ClassicArticle m_article;
    Status m_status = Status::idle;
    QPixmap m_picture;
};
