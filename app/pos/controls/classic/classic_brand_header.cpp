/*
 * Paints a grey gradient strip with the current brand's mark on it, and keeps the widget away from
 * the mouse and from assistive technology. Sizes are design pixels multiplied by the canvas scale
 * at paint time, so a resize leaves no stored layout to refresh. The first header built registers
 * an accessibility factory that answers for this class by name and leaves other objects to Qt.
 */
#include "pos/controls/classic/classic_brand_header.h"

#include "pos/controls/classic/classic_canvas.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

class HiddenAccessible : public QAccessibleWidget
{
public:
    explicit HiddenAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::NoRole)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface *hiddenFactory(const QString &className, QObject *object)
{
    // Qt asks by class name, so this literal must match the class; a null answer lets Qt try its
    // other factories. The widget check makes the static_cast valid.
    if (className == QLatin1String("ClassicBrandHeader") && object && object->isWidgetType()) {
        return new HiddenAccessible(static_cast<QWidget *>(object));
    }
    return nullptr;
}

} // namespace

ClassicBrandHeader::ClassicBrandHeader(QWidget *parent)
    : QWidget(parent)
{
    // The initialiser of a function-local static runs once, however many headers are built, so the
    // factory is not registered again.
    static const bool installed = [] {
        QAccessible::installFactory(hiddenFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ClassicBrandHeader::setBrand(ClassicBrand brand)
{
    if (brand != m_brand) {
        m_brand = brand;
        update();
    }
}

void ClassicBrandHeader::paintEvent(QPaintEvent *)
{
    // Returning before the strip is filled leaves whatever lies behind the widget visible.
    if (m_brand == ClassicBrand::brisko) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient strip(0, 0, 0, height());
    strip.setColorAt(0.0, QColor(0xf4, 0xf4, 0xf4));
    strip.setColorAt(1.0, QColor(0xc9, 0xcc, 0xcf));
    painter.fillRect(rect(), strip);
    const double scale = ClassicCanvas::scaleFor(this);
    if (m_brand == ClassicBrand::tolvane) {
        const QPixmap logo(QStringLiteral(":/assets/classic/tolvane-logo.png"));
        const double side = logoSide * scale;
        // At scale 1 and height 60 the box starts at x 6 and y 6, since (60 - 48) / 2 = 6.
        const QRectF box(6 * scale, (height() - side) / 2, side, side);
        if (!logo.isNull()) {
            // Proportions are kept: a 200 x 100 logo becomes 48 x 24, centred in the 48 x 48 box.
            const QSizeF fitted = QSizeF(logo.size()).scaled(box.size(), Qt::KeepAspectRatio);
            painter.drawPixmap(QRectF(box.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted),
                               logo, QRectF(logo.rect()));
        }
        return;
    }
    const QColor blue = QColor::fromRgba(corvalisBlue);
    const double side = badgeSide * scale;
    const QRectF badge(6 * scale, (height() - side) / 2, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawEllipse(badge);
    painter.setPen(Qt::white);
    painter.setFont(ClassicCanvas::font(this, 24, true));
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("C"));
    painter.setPen(blue);
    painter.setFont(ClassicCanvas::font(this, 24, true));
    const QRectF word(badge.right() + 8 * scale, 0, width() - badge.right() - 8 * scale, height());
    painter.drawText(word, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Corvalis"));
}
