/*
 * Paints an article's picture with its description below, and fetches the picture only when the
 * widget is first shown. The status moves from idle to pending and then to loaded or failed; the
 * last step repaints the widget and emits a signal. Bytes come through the shared
 * ProductImageCache and are decoded in the background. Until a picture is there, or when it fails,
 * painting falls back to an outline in the same area.
 */
#include "pos/sale/cached_article_image.h"

#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_text.h"
#include "pos/sale/images/article_picture.h"
#include "pos/sale/images/product_image_cache.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

const QColor imageCaptionColour(0x33, 0x33, 0x33);
const QColor imageIconColour(0x55, 0x5f, 0x6a);
constexpr double imageCaptionSize = 11.0;
constexpr double imageLineHeight = 1.15;
constexpr double imageIconSide = 30.0;

// A framed landscape: sun and hills.
void paintOutline(QPainter &painter, const QRectF &box, double scale)
{
    // The line thins with the scale but not below one pixel, so the outline stays visible on small
    // tiles.
    painter.setPen(QPen(imageIconColour, std::max(1.0, 1.6 * scale)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 3 * scale, 3 * scale);
    painter.drawEllipse(QPointF(box.left() + box.width() * 0.7, box.top() + box.height() * 0.3),
                        box.width() * 0.09, box.width() * 0.09);
    QPainterPath hills;
    hills.moveTo(box.left() + box.width() * 0.1, box.bottom() - box.height() * 0.15);
    hills.lineTo(box.left() + box.width() * 0.38, box.top() + box.height() * 0.45);
    hills.lineTo(box.left() + box.width() * 0.6, box.bottom() - box.height() * 0.3);
    hills.lineTo(box.left() + box.width() * 0.72, box.top() + box.height() * 0.55);
    hills.lineTo(box.right() - box.width() * 0.1, box.bottom() - box.height() * 0.15);
    painter.drawPath(hills);
}

} // namespace

CachedArticleImage::CachedArticleImage(QString scope, QString session, ClassicArticle article, QWidget *parent)
    : QWidget(parent)
    , m_scope(std::move(scope))
    , m_session(std::move(session))
    , m_article(std::move(article))
{
    // Mouse events pass through to the widget behind, so the picture does not swallow clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("article-image"));
}

QString CachedArticleImage::identity(const QString &scope, const ClassicArticle &article)
{
    // An article without an address gives the scope and a bare "|". The session is not part of the
    // identity.
    return scope + u'|' + (article.imageUri ? article.imageUri->toString() : QString());
}

QString CachedArticleImage::identity() const
{
    return identity(m_scope, m_article);
}

void CachedArticleImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only an idle widget loads: hiding and showing it again neither repeats a finished load nor
    // retries a failed one.
    if (m_status == Status::idle) {
        startLoad();
    }
}

void CachedArticleImage::startLoad()
{
    // Set before the task starts, so a further show event during the load finds the widget no
    // longer idle.
    m_status = Status::pending;
    TaskRunner::run(this, load());
}

QCoro::Task<void> CachedArticleImage::load()
{
    const QUrl address = m_article.imageUri.value_or(QUrl());
    QPointer<CachedArticleImage> self(this);
    QImage image;
    bool failed = false;
    try {
        const QByteArray bytes = co_await ProductImageCache::shared().load(m_scope, address, m_session);
        image = co_await ArticlePicture::decodeInBackground(bytes);
        // Bytes that decode to a null image count as a failure, just like an exception.
        failed = image.isNull();
    } catch (...) {
        failed = true; // shown as the unavailable mark, never as a message
    }
    // One check is enough for both outcomes: after the first wait the try block touches no member.
    if (!self) {
        co_return;
    }
    if (failed) {
        finish(Status::failed, {});
    } else {
        // QPixmap belongs to the GUI thread, so the background step yields a QImage and the
        // conversion waits until here.
        finish(Status::loaded, QPixmap::fromImage(std::move(image)));
    }
}

// Status and picture change together before the signal, so a listener sees the new state; after a
// failure the picture is null.
void CachedArticleImage::finish(Status status, QPixmap picture)
{
    m_status = status;
    m_picture = std::move(picture);
    update();
    Q_EMIT statusChanged(status);
}

// The style must match the caption style in paintEvent(), or the space kept free would not fit the
// text drawn.
double CachedArticleImage::captionHeight() const
{
    ClassicTextStyle style;
    style.font = ClassicCanvas::font(this, imageCaptionSize, true);
    style.lineHeight = imageLineHeight;
    style.maxLines = 2;
    return ClassicText::measure(width() - 4, m_article.description, style);
}

QRectF CachedArticleImage::pictureArea() const
{
    const double inset = 3 * ClassicCanvas::scaleFor(this);
    // At scale 1, a widget of 100 by 120 with a caption of 25 leaves 94 by 89. The lower bound of
    // 0 covers widgets too low for their caption.
    return QRectF(inset, inset, width() - 2 * inset, std::max(0.0, height() - captionHeight() - 2 * inset));
}

QRectF CachedArticleImage::pictureRect() const
{
    const QRectF area = pictureArea();
    QSizeF size = m_picture.size();
    // In an area of 94 by 89 a picture of 200 by 100 shrinks to 94 by 47, while one of 40 by 40
    // keeps its size; both are centred.
    if (size.width() > area.width() || size.height() > area.height()) {
        size = size.scaled(area.size(), Qt::KeepAspectRatio); // shrunk, never enlarged
    }
    return QRectF(area.center() - QPointF(size.width(), size.height()) / 2, size);
}

void CachedArticleImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = ClassicCanvas::scaleFor(this);
    const QRectF area = pictureArea();
    if (m_status == Status::loaded) {
        painter.drawPixmap(pictureRect(), m_picture, QRectF(m_picture.rect()));
    } else {
        // The icon is 30 wide and 24 high at scale 1, and shrinks when the area is smaller than
        // its side.
        const double side = std::min({imageIconSide * scale, area.width(), area.height()});
        const QRectF icon(area.center() - QPointF(side, side * 0.8) / 2, QSizeF(side, side * 0.8));
        paintOutline(painter, icon, scale);
        if (m_status == Status::failed) {
            // A failed load gets a red stroke across the outline, running slightly past two
            // corners; a pending one shows the outline alone.
            painter.setPen(QPen(QColor(0xb0, 0x3a, 0x2e), std::max(1.0, 2.0 * scale)));
            painter.drawLine(icon.bottomLeft() + QPointF(-2, 2) * scale, icon.topRight() + QPointF(2, -2) * scale);
        }
    }
    ClassicTextStyle style;
    style.font = ClassicCanvas::font(this, imageCaptionSize, true);
    style.colour = imageCaptionColour;
    style.lineHeight = imageLineHeight;
    style.maxLines = 2;
    style.alignment = Qt::AlignHCenter | Qt::AlignTop;
    const double caption = captionHeight();
    // The caption is anchored to the bottom edge, so a one-line description sits low and leaves
    // more height to the picture.
    ClassicText::draw(painter, QRectF(2, height() - caption - 2 * scale, width() - 4, caption),
                      m_article.description, style);
}
