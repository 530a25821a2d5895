#pragma once

#include "office/shell/office_list_table.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <functional>

class FinancePdfDelegate;
class PinnedColumnTable;
class QWidget;
class WorkspaceListContent;
class WorkspaceScreenState;

// The document search's grid: 56 px bands and the PDF column pinned on the right, whose icon
// asks for a printable row's print; the spinner turns while a print runs.
class APP_EXPORT DocumentSearchTable : public OfficeListTable
{
public:
    DocumentSearchTable(WorkspaceListContent *list, WorkspaceScreenState *state, QWidget *frame,
                        std::function<void(Row row)> print);

    QTableView *view() const override;
    int fixedColumns() const override { return 1; }
    void refresh() override;

private:
    WorkspaceScreenState *m_state = nullptr;
    PinnedColumnTable *m_grid = nullptr;
    FinancePdfDelegate *m_pdf = nullptr;
};
