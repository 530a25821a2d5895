/*
 * Draws one table tile from the model's roles: the fill colour tells the state, the number sits in
 * the upper half and the second line is shrunk to fit the lower half. Everything is worked out
 * anew at each paint, so a change in the model needs nothing more than a repaint.
 */
#include "pos/sale/selector/classic_table_grid_delegate.h"

#include "pos/sale/selector/classic_table_grid_model.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

void ClassicTableGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const bool open = index.data(ClassicTableGridModel::OpenRole).toBool();
    // The 5 px margins separate neighbouring tiles by 10 px; a 104 x 78 cell holds a 94 x 68 tile.
    const QRect cell = option.rect.adjusted(5, 5, -5, -5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A close kept unanswered is a warning, not a busy table: drawn apart from both.
    const bool kept = index.data(ClassicTableGridModel::KeptCloseRole).toBool();
    // The kept close is tested first because the model also reports such a table as open; the
    // other way round it would turn orange.
    QColor fill = kept ? QColor(0xb0, 0x2a, 0x1e) : open ? QColor(0xf5, 0x8a, 0x1f) : QColor(0x9a, 0xa3, 0xab);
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
    // The second line is read whole in every language ("Fecho por confirmar", "Abschluss
    // unbestätigt"): wrapped onto two lines and made smaller until it fits the tile.
    const QString secondLine = index.data(ClassicTableGridModel::SecondLineRole).toString();
    // For a 68 px high tile this starts 38 px down and is 88 x 28, which leaves 2 px free at the
    // bottom.
    const QRect bottom(cell.left() + 3, cell.top() + cell.height() / 2 + 4, cell.width() - 6, cell.height() / 2 - 6);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    QFont second = option.font;
    // Stops at the first size that fits, from 13 px down. If even 8 px is too large, the text is
    // drawn at 8 px anyway. The width is checked as well because a single long word cannot wrap,
    // and the flags must match those used for drawing.
    for (int size = 13; size >= 8; --size) {
        second.setPixelSize(size);
        const QRect needed = QFontMetrics(second).boundingRect(bottom, flags, secondLine);
        if (needed.width() <= bottom.width() && needed.height() <= bottom.height()) {
            break;
        }
    }
    painter->setFont(second);
    painter->drawText(bottom, flags, secondLine);
    painter->restore();
}

QSize ClassicTableGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return cellSize();
}
