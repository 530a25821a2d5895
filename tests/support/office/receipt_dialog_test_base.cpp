/*
 * Drives the debt receipt screen from the choice of an entity to an open receipt dialog and
 * payments in it. setUpWorkspace() comes first, then openReceipt(), which creates the fixture that
 * view(), st() and the request helpers rely on; pay() and typeValue() need the dialog it stores. A
 * test that wants prints held must set the print log between those two calls. tearDownWorkspace()
 * restores the shared workspace extensions.
 */
#include "receipt_dialog_test_base.h"

#include "fake_backend.h"
#include "model_tester.h"
#include "office_backend_fixture.h"

#include "office/finance/debts/debt_grid_model.h"
#include "office/finance/debts/debt_receipt_filters.h"
#include "office/finance/debts/debt_receipt_view.h"
#include "office/finance/debts/receipt_payment_model.h"
#include "office/finance/debts/receipt_payment_section.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office_registration.h"
#include "platform/seams.h"

#include <QCoroSignal>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
QCoro::Task<void> receiptHeldPrint(ReceiptPrintLog *log, Row row)
{
    const QString document = row.value(QStringLiteral("Documento"));
    log->started.append(document);
    // The document is in `started` but not in `ended` until the gate's timer fires, which lets a
    // test act while a print is under way.
    co_await qCoro(&log->gate, &QTimer::timeout);
    log->ended.append(document);
}
} // namespace

void ReceiptDialogTestBase::setUpWorkspace()
{
    DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
    // Kept before the registration changes the shared extensions, so that the teardown can put
    // them back.
    m_savedExtensions = workspaceExtensions();
    registerWorkspaceExtensions();
    m_printLog = nullptr;
}

void ReceiptDialogTestBase::tearDownWorkspace()
{
    // The workspace goes before the print log, because its receipt opener holds a plain pointer to
    // that log.
    m_fx.reset();
    workspaceExtensions() = m_savedExtensions;
    Clock::setForTesting({});
    delete m_printLog;
    m_printLog = nullptr;
}

DebtReceiptView *ReceiptDialogTestBase::view() const
{
    return m_fx->workspace()->findChild<DebtReceiptView *>();
}

const DebtReceiptState &ReceiptDialogTestBase::st() const
{
    // Needs the receipts view to exist; openReceipt() therefore tests view() before it calls this.
    return view()->state();
}

int ReceiptDialogTestBase::sent(const char *action) const
{
    return m_fx->sent(QLatin1String(action));
}

Row ReceiptDialogTestBase::lastFields(const char *action) const
{
    const QList<FakeBackend::Request> all = m_fx->backend.requestsFor(QLatin1String(action));
    // An empty row means that no such request was sent.
    return all.isEmpty() ? Row() : OfficeBackendFixture::requestFields(all.constLast());
}

QList<Row> ReceiptDialogTestBase::allFields(const char *action) const
{
    QList<Row> out;
    for (const FakeBackend::Request &request : m_fx->backend.requestsFor(QLatin1String(action))) {
        out.append(OfficeBackendFixture::requestFields(request));
    }
    return out;
}

ReceiptDialog *ReceiptDialogTestBase::shownDialog() const
{
    for (ReceiptDialog *dialog : m_fx->window->findChildren<ReceiptDialog *>()) {
        // A closed dialog may still be a child of the window, so hidden ones are passed over.
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

void ReceiptDialogTestBase::openReceipt(const QStringList &amounts)
{
    m_fx = std::make_unique<WorkspaceFixture>();
    m_fx->openSample(QStringLiteral("x"));
    QTRY_VERIFY(m_fx->workspace());
    m_fx->workspace()->select(WorkspaceModules::debtReceipts);
    QTRY_VERIFY(view() && !st().loading && !st().entities.isEmpty());
    if (m_printLog) {
        ReceiptPrintLog *log = m_printLog;
        // Set before the dialog opens: it wraps the usual opener and replaces nothing but the
        // print callback.
        view()->setReceiptOpener([log](QWidget *context, ReceiptDialogArgs args) {
            args.onPrintDocument = [log](Row row) { return receiptHeldPrint(log, std::move(row)); };
            return showReceiptDialog(context, std::move(args));
        });
    }
    // The task starts at once and is not awaited; the wait below watches the state for its end.
    QCoro::Task<void> chosen = view()->chooseEntity(QStringLiteral("C0004"));
    Q_UNUSED(chosen);
    QTRY_VERIFY(!st().loadingAddresses);
    view()->filters()->searchButton()->click();
    QTRY_VERIFY(!st().loading && st().selection.size() > 0);
    m_ticked.clear();
    DebtGridModel *model = view()->gridModel();
    // Ticks one eligible row per amount, skipping rows that can't be selected or have no positive
    // limit. With amounts {"", "50"} and row 1 not selectable, row 0 is ticked with its own
    // amount, row 2 gets 50, and m_ticked becomes {0, 2}.
    for (int r = 0; r < model->rowCount() && m_ticked.size() < amounts.size(); ++r) {
        if (!st().selection.selectable(r) || st().selection.limit(r) <= 0) {
            continue;
        }
        const QString amount = amounts.at(m_ticked.size());
        if (!amount.isEmpty()) {
            model->setData(model->index(r, DebtGridModel::amountColumn), amount);
        }
        model->setData(model->index(r, DebtGridModel::checkColumn), Qt::Checked, Qt::CheckStateRole);
        m_ticked.append(r);
    }
    // Fails here when the list has fewer eligible rows than amounts.
    QCOMPARE(m_ticked.size(), amounts.size());
    view()->filters()->processButton()->click();
    QTRY_VERIFY(shownDialog());
    m_dialog = shownDialog();
    attachModelTester(m_dialog->paymentSection()->model());
    QTRY_VERIFY(!m_dialog->draft().busy);
}

void ReceiptDialogTestBase::typeValue(const QString &text)
{
    QLineEdit *field = m_dialog->paymentSection()->valueField();
    field->clear();
    // clear() emits no textEdited, so the signal is sent by hand; otherwise listeners would miss
    // that the old value was removed.
    Q_EMIT field->textEdited(QString());
    QTest::keyClicks(field, text);
}

void ReceiptDialogTestBase::pay(const QString &amount)
{
    typeValue(amount);
    m_dialog->choosePaymentType(QStringLiteral("NU"));
    // Read before the click, so the wait is for exactly one further payment query: from 2 to 3,
    // for instance.
    const int reads = sent("DebtReceipt.Payment.Query");
    // click() does nothing on a disabled button, which would otherwise show up only as a timeout
    // below.
    QVERIFY(m_dialog->paymentSection()->addButton()->isEnabled());
    m_dialog->paymentSection()->addButton()->click();
    QTRY_COMPARE(sent("DebtReceipt.Payment.Query"), reads + 1);
    // The query is counted when it reaches the server, before the dialog has dealt with the reply.
    QTRY_VERIFY(!m_dialog->draft().busy);
}
