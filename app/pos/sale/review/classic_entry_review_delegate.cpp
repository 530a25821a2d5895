/*
 * Draws a registered line as a quantity column beside a title with an optional detail, and
 * measures the height this takes. paint() and sizeHint() use the same fonts, padding and 2 pixel
 * gap but work them out separately, so a change in one has to be made in the other.
 */
#include "pos/sale/review/classic_entry_review_delegate.h"

#include "pos/sale/classic_ticket_line_model.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int reviewQuantityWidth = 70;
constexpr int reviewPadding = 10;

// Sizes are in pixels, so only the family and other traits come from the view's font.
QFont reviewFont(const QFont &base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
} // namespace

void ClassicEntryReviewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    painter->save();
    const QRect rect = option.rect;
    const QString quantity = index.data(ClassicTicketLineModel::QuantityRole).toString();
    const QString detail = index.data(ClassicTicketLineModel::DetailRole).toString();
    const auto *model = qobject_cast<const ClassicTicketLineModel *>(index.model());
    // The description is read from the line itself; with another model, such as a proxy, the cast
    // gives null and the display text stands in.
    const QString description = model ? model->lineAt(index.row()).description : index.data().toString();

    painter->setPen(QColor(0x2f, 0x3b, 0x48));
    painter->setFont(reviewFont(option.font, 18, true));
    painter->drawText(QRect(rect.left() + reviewPadding, rect.top(), reviewQuantityWidth, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, quantity);
    const int left = rect.left() + reviewPadding + reviewQuantityWidth;
    const QRect text(left, rect.top() + reviewPadding, rect.right() - left - reviewPadding,
                     rect.height() - 2 * reviewPadding);
    painter->setFont(reviewFont(option.font, 17, false));
    // The painter's current font is measured, so the title font must be set first.
    const int titleHeight = QFontMetrics(painter->font()).height();
    painter->drawText(QRect(text.left(), text.top(), text.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      description);
    if (!detail.isEmpty()) {
        painter->setPen(QColor(0x6b, 0x77, 0x82));
        painter->setFont(reviewFont(option.font, 14, false));
        painter->drawText(QRect(text.left(), text.top() + titleHeight + 2, text.width(), text.height() - titleHeight),
                          Qt::AlignLeft | Qt::AlignTop, detail);
    }
    painter->setPen(QColor(0xd5, 0xda, 0xdf));
    // Drawn on the last pixel row inside the item, so it needs no extra height.
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

QSize ClassicEntryReviewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString detail = index.data(ClassicTicketLineModel::DetailRole).toString();
    int height = QFontMetrics(reviewFont(option.font, 17, false)).height() + 2 * reviewPadding;
    if (!detail.isEmpty()) {
        // One text row per line break plus one. With a title 20 high and a detail of two lines at
        // 16, the height is 20 + 20 + 2 + 32 = 74.
        height += 2 + QFontMetrics(reviewFont(option.font, 14, false)).height() * int(detail.count(u'\n') + 1);
    }
    return {option.rect.width(), height};
}
