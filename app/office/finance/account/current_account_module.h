#pragma once

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "office/finance/account/account_filters.h"
#include "office/shell/office_module.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

class CurrentAccountPanel;
class QuenzorService;
class QWidget;
class WorkspaceListLoader;
class WorkspaceScreenState;

// The current account of the workspace: its three value lists, the checks of "Pesquisar"
// (the search itself is the shared list load) and the status dialog of a line. Lives as
// long as the workspace; its filters live in the workspace state.
class APP_EXPORT CurrentAccountModule : public QObject, public OfficeModule
{
    Q_OBJECT
public:
    // The workspace's window shows the status dialog.
    explicit CurrentAccountModule(OfficeModuleContext context);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();
    // Its filters, kept across visits to other modules.
    AccountFilters &filterValues() { return m_filters; }
    const AccountFilters &filterValues() const { return m_filters; }

    // The list: the chosen customer's movements in the period, currency and address; each
    // line with its running balance, counted by the lines kept.
    OfficeListRequest listRequest() const override;
    OfficeListPage keep(const Rows &reply) const override;
    // The movements' columns and the line actions after them.
    QList<TableColumn> columns() const override;
    QString cell(const Row &row, const TableColumn &column) const override;
    // Entered: no rows until "Pesquisar"; the period is the last 90 days unless one is set.
    void enter() override;
    QWidget *filters(WorkspaceListContent *list) override;
    void refreshFilters(bool editing) override;
    std::unique_ptr<OfficeListTable> table(WorkspaceListContent *list, QWidget *frame) override;

    // Module start and "Atualizar clientes": the currencies when none are loaded, then the
    // customers; the results are dropped afterwards.
    QCoro::Task<void> prepare();
    QCoro::Task<void> loadCurrencies();
    QCoro::Task<void> loadEntities();
    QCoro::Task<void> loadAddresses(QString customer);
    // A customer was chosen: its addresses are read, the address waits for them.
    QCoro::Task<void> changeEntity(QString code);
    void changeCurrency(const QString &code);
    void changeAddress(const QString &code);
    // Any filter change: a search in flight is dropped and the rows go.
    void resetResults();
    // "Pesquisar": the first failing check is shown and nothing is sent; reversed dates are
    // put in order in the fields; then the list load runs.
    QCoro::Task<void> search();
    // The status dialog of `row`; a confirmed cancellation searches again.
    QCoro::Task<void> showStatus(Row row);

    // Started from slots; a failure nobody words goes to the error card.
    void startPrepare();
    void startChangeEntity(const QString &code);
    void startSearch();
    void startShowStatus(const Row &row);

private:
    AccountFilters m_filters;
    void run(QCoro::Task<void> task);

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    // The cancel of a document, kept across the status dialog's retries until answered.
    std::shared_ptr<QuenzorActionId> m_cancelId = std::make_shared<QuenzorActionId>();
    WorkspaceScreenState *m_state = nullptr;
    WorkspaceListLoader *m_loader = nullptr;
    QPointer<QWidget> m_dialogParent;
    QPointer<CurrentAccountPanel> m_panel;
};
