/*
 * Paints each history entry as a rounded card, with all positions derived from the item's
 * rectangle. The card is cut into three columns: the icon at a fixed offset on the left, the total
 * at the right as wide as its text needs, and the headline and customer in what remains between
 * them. The right column is therefore measured before the middle one. The texts come from the list
 * model's roles, already formatted.
 */
#include "pos/history/pos_history_card_delegate.h"

#include "pos/history/pos_history_list_model.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

PosHistoryCardDelegate::PosHistoryCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QSize PosHistoryCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The list stretches each card to its width; asking for the width it had would keep the
    // cards wider than the list once its vertical scroll bar takes its place.
    return {minimumCardWidth, cardHeight + spacing};
}

void PosHistoryCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view uses one painter for all items; without the save and the restore at the end, this
    // card's pen, font and antialiasing would leak into the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The row includes the gap below the card: a row 78 high gives a card of 68. One pixel at each
    // side keeps the outline inside the row.
    const QRect card = option.rect.adjusted(1, 0, -1, -spacing);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(card), 12, 12);
    painter->fillPath(outline, hovered ? QColor(0xf0, 0xf4, 0xf8) : QColor(Qt::white));
    painter->setPen(QPen(QColor(0xdd, 0xe2, 0xe6), 1));
    painter->drawPath(outline);

    // The receipt icon: a sheet with a zigzag foot and three lines.
    const QRect icon(card.left() + 16, card.center().y() - 14, 22, 28);
    painter->setPen(QPen(QColor(0x2f, 0x6f, 0xb5), 2));
    QPainterPath sheet;
    sheet.moveTo(icon.topLeft());
    sheet.lineTo(icon.topRight());
    sheet.lineTo(icon.right(), icon.bottom());
    for (int step = 1; step <= 4; ++step) {
        // Goes from right to left in quarters of the width: at 22 wide the steps lie 5.5, 11, 16.5
        // and 22 from the right edge, the odd ones 4 pixels higher, which makes the teeth.
        sheet.lineTo(icon.right() - step * icon.width() / 4.0, icon.bottom() - (step % 2 ? 4 : 0));
    }
    sheet.closeSubpath();
    painter->drawPath(sheet);
    for (int line = 0; line < 3; ++line) {
        const int y = icon.top() + 7 + line * 6;
        painter->drawLine(icon.left() + 5, y, icon.right() - 5, y);
    }

    const QString total = index.data(PosHistoryListModel::TotalRole).toString();
    QFont bold = option.font;
    bold.setBold(true);
    // Sizes in pixels replace the view's own font size, because the card's height is fixed.
    bold.setPixelSize(15);
    QFont normal = option.font;
    normal.setPixelSize(13);

    // A total 60 pixels wide keeps the minimum of 90; one of 100 widens the column to 116 and
    // narrows the middle by as much.
    const int rightWidth = qMax(90, QFontMetrics(bold).horizontalAdvance(total) + 16);
    const QRect right(card.right() - rightWidth - 12, card.top() + 8, rightWidth, card.height() - 16);
    painter->setFont(bold);
    painter->setPen(QColor(0x2f, 0x3b, 0x48));
    painter->drawText(right.adjusted(0, 0, 0, -right.height() / 2), Qt::AlignRight | Qt::AlignVCenter, total);
    painter->setPen(QPen(QColor(0x8a, 0x95, 0xa0), 2));
    // Three quarters down is the middle of the lower half, so the chevron sits centred under the
    // total.
    const QPoint tip(right.right() - 4, right.top() + right.height() * 3 / 4);
    painter->drawLine(tip + QPoint(-6, -6), tip);
    painter->drawLine(tip + QPoint(-6, 6), tip);

    // Starts 16 pixels after the icon and, through the 28 taken off, ends 12 before the total's
    // column.
    const QRect middle(icon.right() + 16, card.top() + 10, right.left() - icon.right() - 28, card.height() - 20);
    painter->setFont(bold);
    painter->setPen(QColor(0x2f, 0x3b, 0x48));
    const QString headline = QFontMetrics(bold).elidedText(index.data(PosHistoryListModel::HeadlineRole).toString(),
                                                           Qt::ElideRight, middle.width());
    painter->drawText(middle.adjusted(0, 0, 0, -middle.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, headline);
    painter->setFont(normal);
    painter->setPen(QColor(0x5c, 0x67, 0x73));
    const QString customer = QFontMetrics(normal).elidedText(index.data(PosHistoryListModel::CustomerRole).toString(),
                                                             Qt::ElideRight, middle.width());
    painter->drawText(middle.adjusted(0, middle.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, customer);
    painter->restore();
}
