/*
 * Paints one row of the address list and tells the view how high that row is. paint() takes the
 * address from the display role and the code from Qt::UserRole, and sizeHint() reads the same code
 * to decide between one and two lines. Both build their fonts through addressFont(), and their
 * sizes, padding and gap have to stay equal or the text no longer fits the row.
 */
#include "pos/sale/delivery/classic_delivery_address_delegate.h"

#include "core/texts/pos_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int addressPadding = 8;
constexpr int addressPinWidth = 24;

QFont addressFont(const QFont &base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Draws a round head with a tip below it. In a box 24 wide the radius is 8, the head's centre lies
// 4 above the middle of the box and the tip 17.6 below that centre.
void paintPin(QPainter *painter, const QRectF &box)
{
    const double radius = box.width() / 3;
    const QPointF centre(box.center().x(), box.center().y() - radius / 2);
    QPainterPath pin;
    pin.moveTo(centre.x(), centre.y() + radius * 2.2);
    // Qt counts angles counterclockwise from three o'clock, so the arc starts at the lower left
    // (225) and runs clockwise over the top to the lower right (-45). arcTo() joins the tip to its
    // start, and closing the path draws the other edge.
    pin.arcTo(QRectF(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2), 225, -270);
    pin.closeSubpath();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0xc6, 0x28, 0x28));
    painter->drawPath(pin);
    painter->setBrush(Qt::white);
    painter->drawEllipse(centre, radius / 2.5, radius / 2.5);
}
} // namespace

void ClassicDeliveryAddressDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    // The view uses one painter for many rows, so the pen, brush, font and render hint set here
    // must not leak out.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(rect, QColor(0xee, 0xf3, 0xf7));
    }
    const QString code = index.data(Qt::UserRole).toString();
    // Leaves the right end free for the pin: a row 285 wide gives 285 - 8 - 8 - 24 = 245 for the
    // text.
    const QRect text = rect.adjusted(addressPadding, addressPadding, -addressPadding - addressPinWidth, -addressPadding);
    painter->setPen(QColor(0x2f, 0x3b, 0x48));
    painter->setFont(addressFont(option.font, 14, true));
    const QFontMetrics titleMetrics(painter->font());
    painter->drawText(QRect(text.left(), text.top(), text.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    if (!code.isEmpty()) {
        painter->setPen(QColor(0x6b, 0x77, 0x82));
        painter->setFont(addressFont(option.font, 12, false));
        painter->drawText(QRect(text.left(), text.top() + titleMetrics.height() + 2, text.width(), text.height()),
                          Qt::AlignLeft | Qt::AlignTop,
                          PosText::of(option.widget).ui(QStringLiteral("address")) + QLatin1Char(' ') + code);
    }
    paintPin(painter, QRectF(rect.right() - addressPadding - addressPinWidth, rect.top(), addressPinWidth, rect.height()));
    painter->setPen(QColor(0xd5, 0xda, 0xdf));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

// Without a code the height is the title line plus 8 above and below; a code adds the gap of 2 and
// the smaller line, as paint() places them.
QSize ClassicDeliveryAddressDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int height = QFontMetrics(addressFont(option.font, 14, true)).height() + 2 * addressPadding;
    if (!index.data(Qt::UserRole).toString().isEmpty()) {
        height += 2 + QFontMetrics(addressFont(option.font, 12, false)).height();
    }
    return {option.rect.width(), height};
}
