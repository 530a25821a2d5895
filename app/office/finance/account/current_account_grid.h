#pragma once

#include "controls/pinned_column_table.h"
#include "office/finance/account/account_actions_delegate.h"
#include "platform/app_export.h"

#include <QList>

struct TableColumn;

// The current account's result grid: the movement columns scroll sideways, "Subtotal" and
// the "Estado / imprimir" actions stay on the right. The description takes the spare width.
class APP_EXPORT CurrentAccountGrid : public PinnedColumnTable
{
    Q_OBJECT
public:
    static constexpr int actionsWidth = 136;
    static constexpr int headerHeight = 44;
    static constexpr int rowHeight = 56;

    CurrentAccountGrid(AccountActionsDelegate::CellOf cellOf, QWidget *parent = nullptr);

    // The module's columns and the actions column after them.
    static QList<TableColumn> columns();
    AccountActionsDelegate *actions() const { return m_actions; }
    void setModel(QAbstractItemModel *model) override;
    // Gives the flexible column the spare width of the scrolling part.
    void fitColumns();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    AccountActionsDelegate *m_actions = nullptr;
};
