#pragma once

#include "office/shell/office_list_table.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <functional>

class CurrentAccountGrid;
class QWidget;
class WorkspaceListContent;
class WorkspaceScreenState;

// The current account's grid in its list: "Subtotal" and the line actions pinned on the
// right, its columns laid out by the grid; a line's buttons ask for its status or its print.
class APP_EXPORT CurrentAccountTable : public OfficeListTable
{
public:
    CurrentAccountTable(WorkspaceListContent *list, WorkspaceScreenState *state, QWidget *frame,
                        std::function<void(Row row)> status, std::function<void(Row row)> print);

    QTableView *view() const override;
    bool ownWidths() const override { return true; }
    void layOutColumns() override;
    void refresh() override;

private:
    WorkspaceScreenState *m_state = nullptr;
    CurrentAccountGrid *m_grid = nullptr;
};
