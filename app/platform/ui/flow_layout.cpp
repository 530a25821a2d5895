/*
 * Lays items out in runs that break when the width is used up. arrange() does both the measuring
 * and the placing: heightForWidth() calls it without moving anything, and setGeometry() calls it
 * to apply the same result, so the height reported agrees with the height used. Items that report
 * themselves empty stay in the list but take no room.
 */
#include "platform/ui/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, Placement placement, QWidget *parent)
    : QLayout(parent)
    , m_horizontal(horizontalSpacing)
    , m_vertical(verticalSpacing)
    , m_placement(placement)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, though not the widgets inside them, which belong to their parent
    // widget.
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items) {
        // The widest and the tallest item set the minimum, since the layout can shrink to one item
        // per run.
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // The visible items cut into runs that fit the width.
    QList<QList<QLayoutItem *>> runs;
    int used = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const int width = item->sizeHint().width();
        // With a spacing of 8 and a width of 130, two items of 60 use 128; a third would need 196
        // and starts a new run. An item wider than the area gets a run to itself.
        if (runs.isEmpty() || (used > 0 && used + m_horizontal + width > area.width())) {
            runs.append(QList<QLayoutItem *>());
            used = 0;
        }
        used += (used > 0 ? m_horizontal : 0) + width;
        runs.last().append(item);
    }
    int y = area.y();
    for (const QList<QLayoutItem *> &run : runs) {
        int total = 0;
        int height = 0;
        for (const QLayoutItem *item : run) {
            total += item->sizeHint().width();
            height = qMax(height, item->hasHeightForWidth() ? item->heightForWidth(item->sizeHint().width())
                                                             : item->sizeHint().height());
        }
        const int gaps = int(run.size()) - 1;
        int gap = m_horizontal;
        int x = area.x();
        if (m_placement == Placement::right) {
            // QRect::right() is x + width - 1, hence the 1 added back.
            x = area.right() + 1 - total - gaps * m_horizontal;
        } else if (m_placement == Placement::centre) {
            x = area.x() + (area.width() - total - gaps * m_horizontal) / 2;
        } else if (m_placement == Placement::spread && gaps > 0) {
            // Three items of 60 in a width of 300 leave 120 for two gaps, 60 each. A single item
            // stays at the left.
            gap = qMax(m_horizontal, (area.width() - total) / gaps);
        }
        x = qMax(area.x(), x);
        if (apply) {
            for (QLayoutItem *item : run) {
                const int width = qMin(item->sizeHint().width(), area.width());
                item->setGeometry(QRect(x, y, width, height));
                x += width + gap;
            }
        }
        y += height + m_vertical;
    }
    // The loop adds a vertical spacing after the last run too, which is taken off here.
    const int bottom = runs.isEmpty() ? area.y() : y - m_vertical;
    return bottom - rect.y() + contentsMargins().bottom();
}
