/*
 * Counts quick taps on an article tile and shows the count on a badge while passing each tap on.
 * The button's action runs tap(), which raises the count, restarts the pop animation and the
 * hiding timer, and then calls the owner's callback. The badge is a child widget that keeps no
 * count or scale itself: it asks the tile for both whenever it paints. The timer's end or
 * resetBadge() sets the count to zero, which makes the badge paint nothing.
 */
#include "pos/sale/classic_article_button.h"

#include "pos/controls/classic/classic_canvas.h"
#include "pos/sale/cached_article_image.h"

#include <QColor>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr double badgeMargin = 5.0;
constexpr double badgeTextSize = 14.0;

// The "+N" pill over the tile's top right corner, scaled by the pop animation.
class TapBadge : public QWidget
{
public:
    explicit TapBadge(ClassicArticleButton *tile)
        : QWidget(tile)
        , m_tile(tile)
    {
        // The badge covers the whole tile, so without this it would swallow the taps meant for the
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("tap-badge"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_tile->taps() <= 0) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double scale = ClassicCanvas::scaleFor(this);
        QFont font = ClassicCanvas::font(this, badgeTextSize, true);
        font.setWeight(QFont::Black);
        const QString text = QStringLiteral("+") + QString::number(m_tile->taps());
        const QFontMetricsF metrics(font);
        const double h = metrics.height() + 4 * scale;
        // The width never falls below the height, so a narrow text still gets a round badge and
        // not a squeezed one.
        const double w = std::max(h, metrics.horizontalAdvance(text) + 12 * scale);
        const double margin = badgeMargin * scale;
        const QPointF corner(width() - margin, margin);
        // The origin moves to the badge's top right corner and the pill lies to its left, so
        // scaling keeps that corner in place.
        painter.translate(corner);
        const double pop = m_tile->badgeScale();
        painter.scale(pop, pop);
        const QRectF pill(-w, 0, w, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawRoundedRect(pill.translated(0, 1.5 * scale), h / 2, h / 2);
        painter.setBrush(QColor(0xf5, 0x7c, 0x00));
        painter.drawRoundedRect(pill, h / 2, h / 2);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, text);
    }

private:
    ClassicArticleButton *m_tile;
};

} // namespace

ClassicArticleButton::ClassicArticleButton(QWidget *parent)
    : ClassicButton(parent)
{
    setFontSize(12.0);
    m_pop.setStartValue(0.0);
    m_pop.setEndValue(1.0);
    m_pop.setDuration(popMs);
    // OutBack runs a little past 1.0 before it settles, so the badge is briefly larger than its
    // final size.
    m_pop.setEasingCurve(QEasingCurve::OutBack);
    m_badgeTimer.setSingleShot(true);
    m_badgeTimer.setInterval(badgeMs);
    // A coarse timer may end the badge up to 5 % early, under the burst's 650 ms.
    m_badgeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_badgeTimer, &QTimer::timeout, this, [this] {
        m_taps = 0;
        m_badge->update();
    });
    m_badge = new TapBadge(this);
    connect(&m_pop, &QVariantAnimation::valueChanged, m_badge, [this] { m_badge->update(); });
}

void ClassicArticleButton::setArticleLabel(const QString &label)
{
    if (label != this->label()) {
        resetBadge();
    }
    setLabel(label);
}

void ClassicArticleButton::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    // The base button gets an action only while there is a callback; an empty one clears the
    // action as well.
    if (m_onTap) {
        setAction([this] { tap(); });
    } else {
        setAction({});
    }
}

void ClassicArticleButton::setImage(CachedArticleImage *image)
{
    setContent(image);
    // The badge must be raised after new content is set, or the picture could cover it.
    m_badge->raise();
}

CachedArticleImage *ClassicArticleButton::image() const
{
    return qobject_cast<CachedArticleImage *>(content());
}

void ClassicArticleButton::resizeEvent(QResizeEvent *event)
{
    ClassicButton::resizeEvent(event);
    m_badge->setGeometry(rect());
}

double ClassicArticleButton::badgeScale() const
{
    return m_pop.currentValue().toDouble();
}

void ClassicArticleButton::resetBadge()
{
    m_badgeTimer.stop();
    m_pop.stop();
    // Stopping alone would keep the last scale; going back to time 0 makes badgeScale() return 0.
    m_pop.setCurrentTime(0);
    m_taps = 0;
    m_badge->update();
}

void ClassicArticleButton::tap()
{
    if (!m_onTap) {
        return;
    }
    // Restarting the timer joins taps into one burst: taps at 0 and 600 ms show "+2" until 1250
    // ms.
    m_badgeTimer.stop();
    ++m_taps;
    m_badge->raise();
    // The haptic click has no counterpart on a desktop.
    m_pop.stop();
    m_pop.setCurrentTime(0);
    m_pop.start();
    m_badgeTimer.start();
    m_badge->update();
    // The callback may replace m_onTap or delete the tile while it runs. The local copy keeps the
    // function alive, and no member is touched after the call.
    const std::function<void()> onTap = m_onTap;
    onTap();
}
