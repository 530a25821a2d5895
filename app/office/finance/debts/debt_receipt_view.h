#pragma once

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "office/finance/debts/debt_receipt_state.h"
#include "office/finance/debts/receipt_dialog.h"
#include "office/shell/workspace_embedded_view.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class DebtGridModel;
class DebtReceiptCards;
class DebtReceiptFilters;
class QLabel;
class QTableView;
class QuenzorService;

// "Dívida / Recibo": a customer's open debts in a period, which of them and how much of each
// go into a receipt, the class mark of a debt and the customer's statement. Loads are
// numbered: a search or address reply that a newer choice overtook is dropped.
class APP_EXPORT DebtReceiptView : public WorkspaceEmbeddedView
{
    Q_OBJECT
public:
    using PrintDocument = std::function<QCoro::Task<void>(Row row)>;
    using ReceiptOpener = std::function<QCoro::Task<bool>(QWidget *context, ReceiptDialogArgs args)>;

    DebtReceiptView(QuenzorService *service, QuenzorSession session, PrintDocument onPrintDocument,
                    QWidget *parent = nullptr);

    // The workspace's reload: a search once a customer is chosen, else the lists again;
    // nothing while anything loads.
    QCoro::Task<void> reload() override;

    QCoro::Task<void> prepare();
    QCoro::Task<void> chooseEntity(QString code);
    QCoro::Task<void> search();
    QCoro::Task<void> process();
    QCoro::Task<void> printStatement();
    QCoro::Task<void> showClass(int index);
    void allocate();
    void editAmount(int index, const QString &text);
    // The amount text is written back as money when it was accepted.
    void finishAmount(int index);
    void tick(int index, bool ticked);
    void chooseKind(const QString &kind);
    void chooseAddress(const QString &code);
    void chooseCurrency(const QString &code);
    void editDates();

    // The rows document of "Selections": one element per selected row, in row order.
    static QString selectionsText(const DebtSelection &selection);

    void setReceiptOpener(ReceiptOpener opener) { m_openReceipt = std::move(opener); }
    const DebtReceiptState &state() const { return m_state; }
    DebtReceiptFilters *filters() const { return m_filters; }
    DebtReceiptCards *cards() const { return m_cards; }
    QTableView *grid() const { return m_grid; }
    DebtGridModel *gridModel() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<Rows> call(QString action, Row fields = Row());
    void clear();
    void refreshAll(bool rowsChanged = false);
    void fail(const QString &text);
    void run(QCoro::Task<void> task);

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    // The preparation of a receipt and a document's class, each kept across retries until answered.
    std::shared_ptr<QuenzorActionId> m_prepareId = std::make_shared<QuenzorActionId>();
    std::shared_ptr<QuenzorActionId> m_classId = std::make_shared<QuenzorActionId>();
    PrintDocument m_onPrintDocument;
    ReceiptOpener m_openReceipt = showReceiptDialog;
    DebtReceiptState m_state;
    bool m_prepared = false;
    DebtReceiptFilters *m_filters = nullptr;
    DebtReceiptCards *m_cards = nullptr;
    QTableView *m_grid = nullptr;
    DebtGridModel *m_model = nullptr;
};
