/*
 * Lays out the current account's table, whose last two columns stay pinned while the others
 * scroll. The column list is the module's own set plus an actions column, and its order is also
 * the section order in both headers. Attaching a model sets the widths once; after that each
 * resize only recomputes the flexible column.
 */
#include "office/finance/account/current_account_grid.h"

#include "office/finance/account/current_account_rows.h"

#include <QHeaderView>
#include <QResizeEvent>

CurrentAccountGrid::CurrentAccountGrid(AccountActionsDelegate::CellOf cellOf, QWidget *parent)
    : PinnedColumnTable(2, parent)
{
    setObjectName(QStringLiteral("currentAccountGrid"));
    m_actions = new AccountActionsDelegate(std::move(cellOf), pinnedView());
    pinnedView()->setMouseTracking(true);
    setBandHeights(headerHeight, rowHeight);
}

QList<TableColumn> CurrentAccountGrid::columns()
{
    QList<TableColumn> out = currentAccountColumns();
    out.append(TableColumn(QStringLiteral("Estado / imprimir"), {}, actionsWidth));
    return out;
}

// Sections exist only once a model is attached, so the widths are set after the base call. The
// scrolling and the pinned view have separate headers, and both get the same widths under the same
// indexes.
void CurrentAccountGrid::setModel(QAbstractItemModel *model)
{
    PinnedColumnTable::setModel(model);
    if (!model) {
        return;
    }
    const QList<TableColumn> set = columns();
    const int last = int(set.size()) - 1;
    pinnedView()->setItemDelegateForColumn(last, m_actions);
    for (int i = 0; i < set.size(); ++i) {
        horizontalHeader()->resizeSection(i, set.at(i).pixelWidth());
        pinnedView()->horizontalHeader()->resizeSection(i, set.at(i).pixelWidth());
    }
    fitColumns();
}

void CurrentAccountGrid::resizeEvent(QResizeEvent *event)
{
    PinnedColumnTable::resizeEvent(event);
    fitColumns();
}

void CurrentAccountGrid::fitColumns()
{
    // The scrolling part is as wide as the larger of its room and its columns; the flexible
    // column takes what the fixed ones leave.
    if (!model()) {
        return;
    }
    const QList<TableColumn> set = columns();
    // The two pinned columns take no part in sharing out the scrolling width.
    const int scrolling = int(set.size()) - 2;
    int fixed = 0;
    int flexible = -1;
    for (int i = 0; i < scrolling; ++i) {
        if (set.at(i).width) {
            fixed += *set.at(i).width;
        } else {
            flexible = i;
        }
    }
    if (flexible < 0) {
        return;
    }
    const int room = viewport()->width() - fixed;
    // With a viewport of 700 and fixed columns of 500 the room is 200: a flexible column of 160
    // grows to 200, while one of 240 stays at 240 and the view scrolls.
    const int width = qMax(set.at(flexible).pixelWidth(), room);
    if (horizontalHeader()->sectionSize(flexible) != width) {
        horizontalHeader()->resizeSection(flexible, width);
    }
}
