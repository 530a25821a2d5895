/*
 * Paints one agenda row as a rounded tile with a coloured bar, a bold title and a subtitle,
 * reading all three from the model's roles. sizeHint reserves the height that paint's fixed insets
 * need, so the two must change together.
 */
#include "repair/agenda/agenda_tile_delegate.h"

#include "repair/agenda/agenda_list_model.h"

#include <QPainter>

void AgendaTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The painter is shared with the view, so pen, brush, font and hints are put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Two pixels off the top and bottom leave a gap of four between neighbouring tiles.
    const QRect box = option.rect.adjusted(0, 2, 0, -2);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->setPen(QColor(0xE0, 0xE3, 0xE8));
    painter->setBrush(hovered ? QColor(0xF3, 0xF6, 0xF9) : QColor(Qt::white));
    // The outline is drawn one pixel past the rectangle's right and bottom, hence the pull
    // inwards.
    painter->drawRoundedRect(box.adjusted(0, 0, -1, -1), 6, 6);
    painter->setPen(Qt::NoPen);
    painter->setBrush(index.data(AgendaListModel::colourRole).value<QColor>());
    painter->drawRoundedRect(QRect(box.left(), box.top(), 5, box.height()), 2, 2);

    const QRect text = box.adjusted(16, 6, -8, -6);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(option.palette.color(QPalette::Text));
    const QFontMetrics boldMetrics(bold);
    painter->drawText(QRect(text.left(), text.top(), text.width(), boldMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      boldMetrics.elidedText(index.data(AgendaListModel::titleRole).toString(), Qt::ElideRight,
                                             text.width()));
    painter->setFont(option.font);
    painter->setPen(QColor(0x5F, 0x6B, 0x78));
    painter->drawText(QRect(text.left(), text.top() + boldMetrics.height() + 2, text.width(),
                            option.fontMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(AgendaListModel::subtitleRole).toString());
    painter->restore();
}

QSize AgendaTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // With a line height of 16 this gives 52: 4 for the gap, 12 for the text inset, 2 between the
    // lines, 32 for the text and 2 to spare.
    return QSize(200, option.fontMetrics.height() * 2 + 20);
}
