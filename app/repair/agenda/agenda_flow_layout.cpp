/*
 * Places items in wrapping lines. arrange() serves both measuring and placing, so the height
 * promised for a width is the height used.
 */
#include "repair/agenda/agenda_flow_layout.h"

#include <QWidget>

AgendaFlowLayout::AgendaFlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// Deletes the layout items, not their widgets, which belong to their parent widget. takeAt()
// answers null once the list is empty, which ends the loop.
AgendaFlowLayout::~AgendaFlowLayout()
{
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

void AgendaFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *AgendaFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void AgendaFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize AgendaFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    return size;
}

int AgendaFlowLayout::arrange(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        // The first item of a line never wraps, however wide. right() is x + width - 1, hence the
        // + 1: in width 100 with gap 4, two items of 48 end exactly at 100 and fit.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (apply) {
            item->setGeometry(QRect(QPoint(x, y), hint));
        }
        x += hint.width() + m_gap;
        lineHeight = qMax(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}
