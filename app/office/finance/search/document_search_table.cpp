/*
 * Sets up the result grid with a pinned PDF button that prints a row. One function decides the
 * button's state and the click handler asks the delegate for it, so both follow the same rule. An
 * empty printingDocument in the screen state means that no print is running.
 */
#include "office/finance/search/document_search_table.h"

#include "controls/pinned_column_table.h"
#include "office/finance/finance_pdf_delegate.h"
#include "office/finance/finance_row_rules.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_screen_state.h"

DocumentSearchTable::DocumentSearchTable(WorkspaceListContent *list, WorkspaceScreenState *state, QWidget *frame,
                                         std::function<void(Row row)> print)
    : m_state(state)
    , m_grid(new PinnedColumnTable(1, frame))
{
    QTableView *pinned = m_grid->pinnedView();
    m_pdf = new FinancePdfDelegate(
        [list, state](const QModelIndex &index) {
            const std::optional<Row> row = list->rowAt(index);
            if (!row || !financeDocumentCanPrint(*row)) {
                return FinancePdfState::unavailable;
            }
            // Without the empty check, a row with no document value would count as printing while
            // nothing is.
            const bool busy = !state->printingDocument.isEmpty()
                && row->value(QStringLiteral("Documento")).trimmed() == state->printingDocument;
            return busy ? FinancePdfState::printing : FinancePdfState::printable;
        },
        pinned);
    pinned->setItemDelegate(m_pdf);
    pinned->setMouseTracking(true);
    FinancePdfDelegate *pdf = m_pdf;
    QObject::connect(pinned, &QTableView::clicked, list, [list, state, pdf, print](const QModelIndex &index) {
        // While one document prints, other rows still read as printable; the second test keeps it
        // to one print at a time.
        if (pdf->stateOf(index) != FinancePdfState::printable || !state->printingDocument.isEmpty()) {
            return;
        }
        if (const std::optional<Row> row = list->rowAt(index)) {
            print(*row);
        }
    });
}

QTableView *DocumentSearchTable::view() const
{
    return m_grid;
}

void DocumentSearchTable::refresh()
{
    m_pdf->setSpinning(!m_state->printingDocument.isEmpty());
}
