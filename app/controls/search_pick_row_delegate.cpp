/*
 * Paints one entry of the pick list from the model's title, subtitle and selected roles. The
 * background comes first, then the optional radio mark, which pushes the text to the right, and
 * last the two lines of text. Sizes are fixed in pixels, so a change to the entry height or the
 * padding moves all of these parts.
 */
#include "controls/search_pick_row_delegate.h"

#include "controls/search_pick_row_model.h"
#include "platform/ui/kivo_style.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kEntryHeight = 48;
constexpr int kPadding = 12;
} // namespace

SearchPickRowDelegate::SearchPickRowDelegate(bool withRadio, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_withRadio(withRadio)
{
}

QSize SearchPickRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height does not depend on the content, which the list's uniform item sizes rely on.
    return QSize(option.rect.width(), kEntryHeight);
}

void SearchPickRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // The painter is shared with the other entries, so pen, brush, font and render hint are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = m_withRadio && index.data(SearchPickRowModel::SelectedRole).toBool();
    QRect area = option.rect;
    // Selection wins over hover, so the selected row keeps its colour under the mouse.
    if (selected) {
        painter->fillRect(area, KivoStyle::primaryContainer());
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(area, KivoStyle::surfaceVariant());
    }
    area.adjust(kPadding, 4, -kPadding, -4);
    if (m_withRadio) {
        const QRectF ring(area.left(), area.center().y() - 9, 18, 18);
        painter->setPen(QPen(selected ? KivoStyle::primary() : KivoStyle::outline(), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(ring);
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(KivoStyle::primary());
            // Taking 4.5 from each side of the 18-pixel ring leaves a centred dot 9 pixels wide.
            painter->drawEllipse(ring.adjusted(4.5, 4.5, -4.5, -4.5));
        }
        area.setLeft(area.left() + 18 + kPadding);
    }
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(SearchPickRowModel::SubtitleRole).toString();
    QFont font = option.font;
    const QFontMetrics titleMetrics(font);
    painter->setPen(KivoStyle::onSurface());
    painter->setFont(font);
    // An entry 48 high leaves 40 after the margins, 20 for each line. The title sits at the bottom
    // of its half and the subtitle at the top of its own, so they meet in the middle.
    const QRect titleRect(area.left(), area.top(), area.width(), area.height() / 2);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignBottom,
                      titleMetrics.elidedText(title, Qt::ElideRight, area.width()));
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.88);
    painter->setFont(small);
    painter->setPen(KivoStyle::onSurfaceVariant());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1.
    const QRect subtitleRect(area.left(), titleRect.bottom() + 1, area.width(), area.height() - titleRect.height());
    painter->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignTop,
                      QFontMetrics(small).elidedText(subtitle, Qt::ElideRight, area.width()));
    painter->restore();
}
