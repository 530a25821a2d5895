#include "pos/sale/selector/classic_table_grid_delegate.h"

#include "pos/sale/selector/classic_table_grid_model.h"

#include <QPainter>
#include <QPainterPath>

void ClassicTableGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const bool open = index.data(ClassicTableGridModel::OpenRole).toBool();
    const QRect cell = option.rect.adjusted(5, 5, -5, -5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = open ? QColor(0xf5, 0x8a, 0x1f) : QColor(0x9a, 0xa3, 0xab);
    if (!(option.state & QStyle::State_Enabled)) {
        fill = fill.lighter(140);
    } else if (option.state & QStyle::State_MouseOver) {
        fill = fill.darker(110);
    }
    QPainterPath path;
    path.addRoundedRect(cell, 10, 10);
    painter->fillPath(path, fill);
    painter->setPen(Qt::white);
    QFont number = option.font;
    number.setPixelSize(24);
    number.setBold(true);
    painter->setFont(number);
    const QRect top(cell.left(), cell.top() + 6, cell.width(), cell.height() / 2);
    painter->drawText(top, Qt::AlignHCenter | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
    QFont second = option.font;
    second.setPixelSize(13);
    painter->setFont(second);
    const QRect bottom(cell.left() + 4, cell.top() + cell.height() / 2 + 8, cell.width() - 8, cell.height() / 2 - 10);
    painter->drawText(bottom, Qt::AlignHCenter | Qt::AlignTop,
                      index.data(ClassicTableGridModel::SecondLineRole).toString());
    painter->restore();
}

QSize ClassicTableGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return cellSize();
}
