/*
 * Ties the account grid to its list and screen state. The grid fetches each line's row and print
 * status through a callback, and clicks on a line go back to the caller as rows. All of it turns
 * on the state's printingDocument: while that holds text, print clicks are dropped and the spinner
 * runs. Nothing here watches the field, so refresh has to follow each change of it.
 */
#include "office/finance/account/current_account_table.h"

#include "controls/table_column.h"
#include "office/finance/account/current_account_grid.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_screen_state.h"

#include <QHeaderView>

CurrentAccountTable::CurrentAccountTable(WorkspaceListContent *list, WorkspaceScreenState *state, QWidget *frame,
                                         std::function<void(Row row)> status, std::function<void(Row row)> print)
    : m_state(state)
{
    m_grid = new CurrentAccountGrid(
        [list, state](const QModelIndex &index) {
            AccountActionCell cell;
            const std::optional<Row> row = list->rowAt(index);
            // An index with no row behind it gets a default cell.
            if (!row) {
                return cell;
            }
            cell.row = *row;
            // Only the row's side is trimmed: " 12 " matches a printingDocument of "12".
            cell.busy = !state->printingDocument.isEmpty()
                && cell.row.value(QStringLiteral("Documento")).trimmed() == state->printingDocument;
            cell.printOpen = state->printingDocument.isEmpty();
            return cell;
        },
        frame);
    AccountActionsDelegate *actions = m_grid->actions();
    QObject::connect(actions, &AccountActionsDelegate::statusClicked, list, [list, status](const QModelIndex &index) {
        if (const std::optional<Row> row = list->rowAt(index)) {
            status(*row);
        }
    });
    QObject::connect(actions, &AccountActionsDelegate::printClicked, list, [list, state, print](const QModelIndex &index) {
        const std::optional<Row> row = list->rowAt(index);
        // Checked again at the click, as a print may have started since the line was painted.
        if (row && state->printingDocument.isEmpty()) {
            print(*row);
        }
    });
}

QTableView *CurrentAccountTable::view() const
{
    return m_grid;
}

void CurrentAccountTable::layOutColumns()
{
    const QList<TableColumn> columns = CurrentAccountGrid::columns();
    for (int i = 0; i < columns.size(); ++i) {
        // The pinned view has a header of its own, so both take the same width before fitColumns
        // runs.
        m_grid->horizontalHeader()->resizeSection(i, columns[i].pixelWidth());
        m_grid->pinnedView()->horizontalHeader()->resizeSection(i, columns[i].pixelWidth());
    }
    m_grid->fitColumns();
}

void CurrentAccountTable::refresh()
{
    m_grid->actions()->setSpinning(!m_state->printingDocument.isEmpty());
}
