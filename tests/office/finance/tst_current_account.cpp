/*
 * Drives the customer current-account screen of the office workspace through its widgets against a
 * fake backend, from picking a customer to searching, cancelling and printing. The first tests
 * feed rows straight to the item, confirmation and draft functions, or to a status dialog on its
 * own; the later ones open a whole workspace. Those go through openWorkspace(), enterAccount() and
 * usually chooseCustomer() before the search button, since each step relies on what the one before
 * has loaded. init() and cleanup() set and restore process-wide state around the tests: locale,
 * clock, print hook and outbox. Replies and previews can be held, so a test can look at the screen
 * in mid-operation.
 */
#include "controls/jq_value_list.h"
#include "controls/search_date_field.h"
#include "core/client/write_outbox.h"
#include "core/texts/pos_locale_controller.h"
#include "office/finance/account/account_actions_delegate.h"
#include "office/finance/account/account_status_dialog.h"
#include "office/finance/account/account_status_draft.h"
#include "office/finance/account/current_account_grid.h"
#include "office/finance/account/current_account_items.h"
#include "office/finance/account/current_account_module.h"
#include "office/finance/account/current_account_panel.h"
#include "office/shell/module_row_model.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"

#include "assistive_text.h"
#include "fake_backend.h"
#include "key_value_rows.h"
#include "office_backend_fixture.h"
#include "workspace_fixture.h"

#include <QApplication>
#include <QCoroSignal>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// "CODE=Label" per item.
QStringList acctItemTexts(const QList<LookupValue> &items)
{
    QStringList out;
    for (const LookupValue &item : items) {
        out.append(item.code + QLatin1Char('=') + item.label);
    }
    return out;
}

// A reply that answers nothing yet: the request counts in heldCount() until the test passes the
// real answer to releaseHeld().
FakeBackend::Reply acctHeld()
{
    FakeBackend::Reply reply;
    reply.hold = true;
    return reply;
}

// Keeps a print's preview open until the test lets it go.
class AcctGate : public QObject
{
    Q_OBJECT
public:
    // Wakes only the coroutines waiting at this moment. A signal is not remembered, so a wait
    // begun afterwards needs another open().
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// A suspended acctPreview() works through a pointer to this struct, so it has to outlive every
// preview begun with it.
struct AcctPrint
{
    QList<Row> descriptors;
    AcctGate gate;
};

// Notes the descriptor before suspending, so a test can see that printing has begun while the gate
// still holds it. The returned task completes only after open().
QCoro::Task<void> acctPreview(AcctPrint *print, Row descriptor)
{
    print->descriptors.append(descriptor);
    co_await qCoro(&print->gate, &AcctGate::opened);
}

// Never suspends: the call is noted as "document/reason", for example "42/Erro de valor", and the
// given rows come back at once, whether or not they confirm anything.
QCoro::Task<Rows> acctCancelReply(Rows reply, QStringList *sent, QString document, QString reason)
{
    sent->append(document + QLatin1Char('/') + reason);
    co_return reply;
}

// The document is taken by value because it is read after the suspension, when the caller's own
// string may be gone.
QCoro::Task<Rows> acctHeldCancel(AcctGate *gate, QString document)
{
    co_await qCoro(gate, &AcctGate::opened);
    const Rows confirmed = keyValueRows({QStringLiteral("Documento=") + document + QStringLiteral("|Anulado=1")});
    co_return confirmed;
}

// Freezes the clock at noon local time on the given day. The clock counts microseconds, hence the
// milliseconds times 1000, and noon keeps the moment well away from either midnight.
void acctSetClock(const QDate &day)
{
    const qint64 fixed = QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch() * 1000;
    // Captured by value, since the function stays installed long after this local has gone.
    Clock::setForTesting([fixed] { return fixed; });
}
} // namespace

class TestCurrentAccount : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkspaceFixture> m_fx;
    // A copy of the global hooks as they were before init() replaced the print one; cleanup() puts
    // it back.
    WorkspaceExtensions m_savedExtensions;
    std::unique_ptr<AcctPrint> m_print;

    // This and the accessors below go through m_fx, so they may be used only after
    // openWorkspace().
    WorkspaceScreen *ws() const { return m_fx->workspace(); }
    WorkspaceScreenState *state() const { return ws()->state(); }
    AccountFilters &filters() const { return module()->filterValues(); }
    CurrentAccountModule *module() const
    {
        return dynamic_cast<CurrentAccountModule *>(ws()->module(WorkspaceModules::currentAccount));
    }
    WorkspaceListContent *content() const { return ws()->listContent(); }
    // Panel and grid are looked up in the widget tree on each call and not cached, so no pointer
    // is kept to a widget that has been replaced.
    CurrentAccountPanel *panel() const { return content()->findChild<CurrentAccountPanel *>(); }
    CurrentAccountGrid *grid() const { return content()->findChild<CurrentAccountGrid *>(); }

    void openWorkspace()
    {
        m_fx = std::make_unique<WorkspaceFixture>();
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(ws() && !state()->loading);
    }
    // Waiting for the flags alone could succeed before any lookup had started, so the customer
    // list must also have something in it.
    void enterAccount()
    {
        ws()->select(WorkspaceModules::currentAccount);
        QTRY_VERIFY(!filters().loadingCurrencies && !filters().loadingCustomers && !filters().customers.isEmpty());
    }
    // startChangeEntity() returns while the addresses are still being read. The choice is complete
    // once the address filter stands at "%", which the panel shows as "Todas".
    void chooseCustomer(const QString &code)
    {
        module()->startChangeEntity(code);
        QTRY_VERIFY(!filters().loadingAddresses && filters().address == QLatin1String("%"));
    }
    // C0001's whole account over the widest period.
    void searchAna()
    {
        enterAccount();
        chooseCustomer(QStringLiteral("C0001"));
        // Dates are held as ISO text; another form, such as 31/05/2024, makes the search refuse to
        // run.
        filters().startDate = QStringLiteral("2000-01-01");
        filters().endDate = QStringLiteral("2099-12-31");
        panel()->searchButton()->click();
        QTRY_VERIFY(!state()->loading && !state()->rows.isEmpty());
    }
    // Fields of the newest request for the action. With none sent it gives an empty Row, because
    // constLast() must not be called on an empty list.
    Row lastRequest(const QString &action) const
    {
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        return sent.isEmpty() ? Row() : OfficeBackendFixture::requestFields(sent.constLast());
    }
    // The first shown line whose flags are all clear: an open or closed document that may be annulled.
    int cancellableRow() const
    {
        // The index counts in state()->rows and is used as the grid row as well, so both must be
        // in the same order. A flag has to be exactly "0" to count as clear, and -1 means that no
        // line qualifies.
        for (qsizetype i = 0; i < state()->rows.size(); ++i) {
            const Row &row = state()->rows.at(i);
            if (row.value(QStringLiteral("Anulado")) == u"0" && row.value(QStringLiteral("Sistema")) == u"0"
                && row.value(QStringLiteral("Abatido")) == u"0") {
                return int(i);
            }
        }
        return -1;
    }
    // The actions share the last column of the pinned view. Scrolling comes first because
    // visualRect() gives viewport coordinates, which are only right for a click once the cell is
    // in view.
    QRect actionsCell(int row) const
    {
        QTableView *pinned = grid()->pinnedView();
        const QModelIndex cell = pinned->model()->index(row, pinned->model()->columnCount() - 1);
        pinned->scrollTo(cell);
        return pinned->visualRect(cell);
    }
    // The rectangle is in viewport coordinates, and an item view takes its mouse events there, so
    // the click goes to the viewport and not to the view itself.
    void press(const QRect &button)
    {
        QTest::mouseClick(grid()->pinnedView()->viewport(), Qt::LeftButton, {}, button.center());
    }
    // The finance cancels the outbox file holds, read as another program would.
    static QStringList keptCancels()
    {
        // Stays empty as well when the database cannot be opened or the query fails, so an empty
        // result says most after an earlier call has returned an id.
        QStringList ids;
        {
            // The connection and the query live in an inner scope because Qt wants every object
            // using a connection destroyed before removeDatabase(). The connection has its own
            // name so as not to replace the default one.
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("account-outbox"));
            file.setDatabaseName(WriteOutbox::filePath());
            if (file.open()) {
                QSqlQuery query(file);
                if (query.exec(QStringLiteral(
                        "SELECT com_id FROM outbox WHERE area = 'finance' AND action = 'Document.Cancel'"))) {
                    while (query.next()) {
                        ids.append(query.value(0).toString());
                    }
                }
            }
            file.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("account-outbox"));
        return ids;
    }
    // Closed dialogs can stay among the top-level widgets until they are deleted, so only a
    // visible one counts. Null means that no status dialog is open.
    AccountStatusDialog *statusDialog() const
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<AccountStatusDialog *>(w); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // Runs before each test and each data row. The locale and the clock must be set before a
    // workspace exists, since the texts compared are Portuguese and the period is worked out when
    // the workspace is made.
    void init()
    {
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        acctSetClock(QDate(2024, 5, 31));
        // Has to be copied before the hook below is replaced, or cleanup() would restore the
        // test's own hook.
        m_savedExtensions = workspaceExtensions();
        m_print = std::make_unique<AcctPrint>();
        AcctPrint *print = m_print.get();
        // Stands in for the real preview and ignores the lookup. It captures the raw address of
        // the AcctPrint, so it may be called only while m_print is alive.
        workspaceExtensions().openDocumentPrint = [print](QWidget *, Row descriptor, WorkspaceExtensions::PrintLookup) {
            return acctPreview(print, std::move(descriptor));
        };
    }

    // Also runs after a failed test, so a preview may still be waiting. The gate opens first to
    // let it finish while its workspace exists; then the workspace goes, and only then the
    // AcctPrint that the preview points to.
    void cleanup()
    {
        if (m_print) {
            m_print->gate.open();
        }
        m_fx.reset();
        m_print.reset();
        // Drops the hook that holds the address of the AcctPrint just freed, before another
        // workspace can call it.
        workspaceExtensions() = m_savedExtensions;
        Clock::setForTesting({});
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
        // A cancel left in the outbox would be sent again by the next test's search and upset its
        // request counts.
        WriteOutbox::clearForTesting();
    }

    // The rules covered: euro is present and first, codes come out in upper case, and a missing
    // label becomes "Sem descrição", or "Euro" for the euro itself. The code may come as Moeda,
    // Codigo or Code, and the label as Descricao or Nome.
    void currencyItems_data()
    {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("no euro in the reply") << QStringList{QStringLiteral("Moeda=USD|Descricao=Dólar")}
                                              << QStringList{QStringLiteral("EUR=Euro"), QStringLiteral("USD=Dólar")};
        QTest::newRow("lower-case euro keeps its label, first")
            << QStringList{QStringLiteral("Moeda=gbp|Descricao=Libra"), QStringLiteral("Codigo=eur|Nome=Moeda única")}
            << QStringList{QStringLiteral("EUR=Moeda única"), QStringLiteral("GBP=Libra")};
        // A code of one space counts as no code, so "Nada" disappears, while "usd" without a label
        // is kept.
        QTest::newRow("rows without a code are left out")
            << QStringList{QStringLiteral("Moeda= |Descricao=Nada"), QStringLiteral("Code=usd")}
            << QStringList{QStringLiteral("EUR=Euro"), QStringLiteral("USD=Sem descrição")};
        QTest::newRow("empty reply") << QStringList{} << QStringList{QStringLiteral("EUR=Euro")};
    }

    // Comparing "CODE=Label" lists checks the codes, the labels and their order in one go.
    void currencyItems()
    {
        QFETCH(QStringList, reply);
        QFETCH(QStringList, items);
        QCOMPARE(acctItemTexts(accountCurrencyItems(keyValueRows(reply))), items);
    }

    // Codes are matched without regard to case and the first row wins: "c0001" repeats "C0001", so
    // "Repetida" is dropped. A row without a code is dropped too, and the NIF part is left out
    // when the row has no tax id.
    void customerAndAddressItems()
    {
        // Customers of the same name are told apart by code and tax id beside the name.
        const Rows customers = keyValueRows({QStringLiteral("Entidade=C0001|Nome=Ana Martins|Contribuinte=501234567"),
                                         QStringLiteral("Entidade=c0001|Nome=Repetida"),
                                         QStringLiteral("Codigo=C0002|Descricao=Bruno Costa"),
                                         QStringLiteral("Entidade=C0003|Nome=Bruno Costa|Contribuinte=502345678"),
                                         QStringLiteral("Nome=Sem código")});
        QCOMPARE(acctItemTexts(accountCustomerItems(customers)),
                 (QStringList{QStringLiteral("C0001=Ana Martins · C0001 · NIF 501234567"),
                              QStringLiteral("C0002=Bruno Costa · C0002"),
                              QStringLiteral("C0003=Bruno Costa · C0003 · NIF 502345678")}));
        // Morada1 is preferred to Morada, so code 2 is labelled "Rua A" and not "Rua B"; Codigo
        // and Descricao serve when the more specific fields are absent.
        const Rows addresses = keyValueRows({QStringLiteral("Codigo_Morada=2|Morada1=Rua A|Morada=Rua B"),
                                         QStringLiteral("Codigo=3|Descricao=Armazém"), QStringLiteral("Morada=Sem código")});
        QCOMPARE(acctItemTexts(accountAddressItems(addresses)),
                 (QStringList{QStringLiteral("2=Rua A"), QStringLiteral("3=Armazém")}));
    }

    // A reply confirms only if it names the document asked for and flags it as annulled.
    // Surrounding spaces and the case of "TRUE" do not matter; a missing flag counts as not
    // annulled.
    void cancelConfirmation_data()
    {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("same document, annulled") << QStringList{QStringLiteral("Documento= 42 |Anulado=1")} << true;
        QTest::newRow("flag as true") << QStringList{QStringLiteral("Documento=42|Anulado= TRUE ")} << true;
        QTest::newRow("without Anulado") << QStringList{QStringLiteral("Documento=42")} << false;
        QTest::newRow("Anulado 0") << QStringList{QStringLiteral("Documento=42|Anulado=0")} << false;
        QTest::newRow("another document") << QStringList{QStringLiteral("Documento=43|Anulado=1")} << false;
        QTest::newRow("no rows") << QStringList{} << false;
    }

    void cancelConfirmation()
    {
        QFETCH(QStringList, reply);
        QFETCH(bool, confirmed);
        QCOMPARE(accountCancelConfirmed(keyValueRows(reply), QStringLiteral("42")), confirmed);
    }

    // An empty situation leaves the one that fromRow() chose, and an empty refusal means that none
    // is given.
    void statusDraftRules_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("canCancel");
        QTest::addColumn<QString>("refusal");
        const QString open = QStringLiteral("Documento=7|Anulado=0|Sistema=0|Abatido=0");
        // The length is counted without the outer spaces: " abcde " has seven characters but only
        // five that count, and more than five are needed. "abcdef" has six and passes.
        QTest::newRow("five characters") << open << "1" << " abcde " << true
                                         << "Indique um motivo com mais de 5 caracteres.";
        QTest::newRow("six characters") << open << "1" << "abcdef" << true << QString();
        // The reason is long enough here, so the refusal can come only from the situation.
        QTest::newRow("not annulled chosen") << open << "0" << "abcdef" << true << "Selecione a situação Anulado.";
        QTest::newRow("settled") << QStringLiteral("Documento=7|Abatido=1") << QString() << "abcdef" << false
                                 << "Selecione a situação Anulado.";
        QTest::newRow("system") << QStringLiteral("Documento=7|Sistema=true") << QString() << "abcdef" << false
                                << "Selecione a situação Anulado.";
        // There is no refusal, yet canCancel() is false. An empty refusal alone therefore does not
        // mean that the document can be annulled; both have to be asked.
        QTest::newRow("annulled already") << QStringLiteral("Documento=7|Anulado=1|Motivo_Estado=Engano") << QString()
                                          << "abcdef" << false << QString();
    }

    void statusDraftRules()
    {
        QFETCH(QString, row);
        QFETCH(QString, situation);
        QFETCH(QString, reason);
        QFETCH(bool, canCancel);
        QFETCH(QString, refusal);
        AccountStatusDraft draft = AccountStatusDraft::fromRow(keyValueRows({row}).constFirst());
        if (!situation.isEmpty()) {
            draft.situation = situation;
        }
        draft.setReason(reason);
        QCOMPARE(draft.canCancel(), canCancel);
        // The reason can be edited exactly when the document can be cancelled, hence the same
        // expected value for both.
        QCOMPARE(draft.canEditReason(), canCancel);
        QCOMPARE(draft.refusal().value_or(QString()), refusal);
    }

    // The reply names document 42 but lacks Anulado, so it does not confirm. The dialog must then
    // show the error, stay open and free its buttons for another try.
    void anUnconfirmedCancellationKeepsTheDialogOpen()
    {
        QStringList sent;
        const Row row = keyValueRows({QStringLiteral("Documento=42|Descricao=Fatura FT E/9|Anulado=0")}).constFirst();
        AccountStatusDialog dialog(row, [&sent](QString document, QString reason) {
            return acctCancelReply(keyValueRows({QStringLiteral("Documento=42")}), &sent, document, reason);
        });
        dialog.show();
        QTest::keyClicks(dialog.reasonField(), QStringLiteral("  Erro de valor  "));
        dialog.cancelButton()->click();
        QTRY_COMPARE(dialog.shownError(), QStringLiteral("O servidor não confirmou a anulação."));
        // One entry proves a single send, and the reason typed with two spaces on each side goes
        // out trimmed.
        QCOMPARE(sent, QStringList{QStringLiteral("42/Erro de valor")});
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.draft().changed);
        QVERIFY(dialog.cancelButton()->isEnabled());
        QVERIFY(dialog.closeButton()->isEnabled());
    }

    // A reason a screen reader or a voice-input tool enters, with no key pressed, is the one sent.
    void aReasonEnteredWithoutTypingIsSent()
    {
        QStringList sent;
        const Row row = keyValueRows({QStringLiteral("Documento=42|Anulado=0")}).constFirst();
        AccountStatusDialog dialog(row, [&sent](QString document, QString reason) {
            return acctCancelReply(keyValueRows({QStringLiteral("Documento=42|Anulado=1")}), &sent, document, reason);
        });
        dialog.show();
        // The text goes in without key events, so a dialog that gathered the reason from key
        // presses alone would have nothing valid to send.
        QVERIFY(setTextAsAssistiveTechnology(dialog.reasonField(), QStringLiteral("Emitida em duplicado")));
        dialog.cancelButton()->click();
        QTRY_COMPARE(sent, QStringList{QStringLiteral("42/Emitida em duplicado")});
    }

    void theDialogCannotBeClosedWhileItWorks()
    {
        // Declared before the dialog, so it is destroyed after it and the pointer held by the
        // waiting cancel stays valid.
        AcctGate gate;
        const Row row = keyValueRows({QStringLiteral("Documento=42|Anulado=0")}).constFirst();
        // The lambda only starts a free coroutine and is not one itself. A coroutine lambda would
        // reach its captures through the lambda object, which might be gone when it resumes.
        AccountStatusDialog dialog(row, [&gate](QString document, QString) { return acctHeldCancel(&gate, document); });
        dialog.show();
        QTest::keyClicks(dialog.reasonField(), QStringLiteral("Emitida em duplicado"));
        dialog.cancelButton()->click();
        QTRY_VERIFY(dialog.draft().working);
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("A anular…"));
        QVERIFY(!dialog.closeButton()->isEnabled());
        QVERIFY(!dialog.reasonField()->isEnabled());
        // Escape and close() are separate ways to dismiss a dialog, so both are tried; close()
        // returns false when the dialog refuses.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        // Lets the held cancel return its confirming rows, after which the dialog closes by itself
        // and reports a change.
        gate.open();
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(dialog.draft().changed);
    }

    // The start is 90 days before today. From 31 May 2024, 31 days reach 30 April, 30 more reach
    // 31 March and the last 29 reach 2 March. From 15 January, 15 + 31 + 30 + 14 days reach 17
    // October of the year before.
    void thePeriodIsTheLastNinetyDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("start");
        QTest::newRow("within a year") << QDate(2024, 5, 31) << QStringLiteral("2024-03-02");
        QTest::newRow("across a new year") << QDate(2024, 1, 15) << QStringLiteral("2023-10-17");
    }

    void thePeriodIsTheLastNinetyDays()
    {
        QFETCH(QDate, today);
        QFETCH(QString, start);
        // Replaces the day set by init(), and must come before openWorkspace(), which fixes the
        // period.
        acctSetClock(today);
        openWorkspace();
        // Set when the workspace is made, before the module is ever entered.
        QCOMPARE(filters().startDate, start);
        QCOMPARE(filters().endDate, today.toString(Qt::ISODate));
        // A blank start date is filled with the default again when the module is entered.
        filters().startDate = QStringLiteral(" ");
        enterAccount();
        QCOMPARE(filters().startDate, start);
        QCOMPARE(panel()->startField()->editor()->text(), start);
        QCOMPARE(panel()->startField()->lastDate(), QDate(2100, 1, 1));
        QCOMPARE(panel()->startField()->pickButton()->toolTip(), QStringLiteral("Escolher data"));
        QCOMPARE(m_fx->sent(QStringLiteral("Lookup.Currency")), 1);
        QCOMPARE(m_fx->sent(QStringLiteral("CurrentAccount.Entity.Query")), 1);
        QCOMPARE(filters().currencies.constFirst().code, QStringLiteral("EUR"));
        QVERIFY(accountListHas(filters().customers, QStringLiteral("C0001")));
        // Nothing is searched until "Pesquisar".
        QCOMPARE(m_fx->sent(QStringLiteral("CurrentAccount.Query")), 0);
        QVERIFY(!panel()->printButton()->isEnabled());
        // Coming back keeps the currencies; the customers are read again.
        ws()->select(WorkspaceModules::home);
        enterAccount();
        QCOMPARE(m_fx->sent(QStringLiteral("Lookup.Currency")), 1);
        // This one waits because enterAccount() can be satisfied by the customers of the first
        // visit before the second read has been sent.
        QTRY_COMPARE(m_fx->sent(QStringLiteral("CurrentAccount.Entity.Query")), 2);
    }

    void choosingACustomerReadsItsAddresses()
    {
        openWorkspace();
        enterAccount();
        chooseCustomer(QStringLiteral("C0001"));
        QCOMPARE(lastRequest(QStringLiteral("Entity.Address.Query")).value(QStringLiteral("Entidade")),
                 QStringLiteral("C0001"));
        // The two addresses are 1 and 2; "%" for all of them is a value of the filter and not an
        // entry in this list.
        QCOMPARE(filters().addresses.size(), 2);
        QVERIFY(accountListHas(filters().addresses, QStringLiteral("1")));
        QVERIFY(accountListHas(filters().addresses, QStringLiteral("2")));
        QCOMPARE(panel()->addressList()->displayedText(), QStringLiteral("Todas"));
        QVERIFY(panel()->addressList()->isEnabled());
        QCOMPARE(panel()->customerList()->displayedText(), QStringLiteral("Ana Martins · C0001 · NIF 123456789"));
    }

    void anAddressReplyForAnEarlierCustomerIsDropped()
    {
        openWorkspace();
        enterAccount();
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Address.Query"),
                         [](const FakeBackend::Request &) { return acctHeld(); });
        // Called directly because chooseCustomer() waits for the addresses to load, which cannot
        // happen while the reply is held.
        module()->startChangeEntity(QStringLiteral("C0001"));
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QVERIFY(filters().loadingAddresses);
        QVERIFY(!panel()->addressList()->isEnabled());
        // Clearing the customer makes the held request out of date, so address 9, released next,
        // must not reach the filters.
        module()->startChangeEntity(QString());
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(
            keyValueRows({QStringLiteral("Codigo_Morada=9|Morada1=Rua Velha")})));
        QTRY_VERIFY(!filters().loadingAddresses);
        QVERIFY(filters().addresses.isEmpty());
        QVERIFY(filters().address.isEmpty());
    }

    void searchChecksItsFiltersInOrder()
    {
        openWorkspace();
        enterAccount();
        // The old message is cleared first, so the text returned comes from this click and not
        // from the one before.
        const auto pressed = [this] {
            state()->errorText.reset();
            panel()->searchButton()->click();
            return content()->shownMessage();
        };
        QCOMPARE(pressed(), QStringLiteral("Selecione a entidade."));
        // Written straight into the filters, so no address read starts and each check can be
        // reached by itself.
        filters().customer = QStringLiteral("C0001");
        filters().address.clear();
        QCOMPARE(pressed(), QStringLiteral("Selecione a morada."));
        filters().address = QStringLiteral("%");
        // An address is set, but while the list is loading it counts as not chosen.
        filters().loadingAddresses = true;
        QCOMPARE(pressed(), QStringLiteral("Selecione a morada."));
        filters().loadingAddresses = false;
        filters().endDate = QStringLiteral("31/05/2024");
        QCOMPARE(pressed(), QStringLiteral("Indique as datas inicial e final."));
        QCOMPARE(m_fx->sent(QStringLiteral("CurrentAccount.Query")), 0);

        // Reversed dates are put in order in the fields, then sent.
        filters().startDate = QStringLiteral("2024-05-31");
        filters().endDate = QStringLiteral("2024-03-02");
        panel()->searchButton()->click();
        QTRY_COMPARE(m_fx->sent(QStringLiteral("CurrentAccount.Query")), 1);
        QCOMPARE(panel()->startField()->editor()->text(), QStringLiteral("2024-03-02"));
        QCOMPARE(panel()->endField()->editor()->text(), QStringLiteral("2024-05-31"));
        const Row sent = lastRequest(QStringLiteral("CurrentAccount.Query"));
        const QStringList five{QStringLiteral("Entidade"), QStringLiteral("Data_Inicio"), QStringLiteral("Data_Fim"),
                               QStringLiteral("Moeda"), QStringLiteral("Morada")};
        QStringList fields = sent.keys();
        // The request may carry other fields, which are removed. What is left must match in order
        // as well as in name, so the comparison also fixes the sequence in which the five are
        // sent.
        fields.removeIf([&five](const QString &key) { return !five.contains(key); });
        QCOMPARE(fields, five);
        QCOMPARE(sent.value(QStringLiteral("Entidade")), QStringLiteral("C0001"));
        QCOMPARE(sent.value(QStringLiteral("Data_Inicio")), QStringLiteral("2024-03-02"));
        QCOMPARE(sent.value(QStringLiteral("Data_Fim")), QStringLiteral("2024-05-31"));
        QCOMPARE(sent.value(QStringLiteral("Moeda")), QStringLiteral("EUR"));
        QCOMPARE(sent.value(QStringLiteral("Morada")), QStringLiteral("%"));
    }

    // Each Subtotal is the one before plus debit minus credit: 0 + 10 - 0 = 10, then 10 + 0 - 25.5
    // = -15.5. Rows keep four decimals with a point; the grid shows two with a comma. Amounts may
    // arrive with either separator.
    void linesCarryTheirRunningBalance()
    {
        openWorkspace();
        enterAccount();
        chooseCustomer(QStringLiteral("C0001"));
        QString amounts = QStringLiteral("Valor_Debito=10,00|Valor_Credito=0");
        // Captures the text by reference, so changing amounts later changes what the next search
        // receives.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("CurrentAccount.Query"), [&amounts](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(
                keyValueRows({QStringLiteral("Documento=1|Descricao=Fatura|") + amounts,
                          QStringLiteral("Documento=2|Descricao=Recibo|Valor_Debito=0|Valor_Credito=25.5")}));
        });
        panel()->searchButton()->click();
        QTRY_VERIFY(!state()->loading && state()->rows.size() == 2);
        QCOMPARE(state()->rows.at(0).value(QStringLiteral("Subtotal")), QStringLiteral("10.0000"));
        QCOMPARE(state()->rows.at(1).value(QStringLiteral("Subtotal")), QStringLiteral("-15.5000"));
        QCOMPARE(state()->totalCount, 2);
        const QAbstractItemModel *model = grid()->model();
        // The last column holds the actions, so the balance is the one before it.
        const int subtotal = model->columnCount() - 2;
        QCOMPARE(model->headerData(subtotal, Qt::Horizontal).toString(), QStringLiteral("Subtotal"));
        QCOMPARE(model->index(0, subtotal).data().toString(), QStringLiteral("10,00"));
        QCOMPARE(model->index(1, subtotal).data().toString(), QStringLiteral("-15,50"));
        QCOMPARE(model->headerData(subtotal + 1, Qt::Horizontal).toString(), QStringLiteral("Estado / imprimir"));
        QCOMPARE(grid()->pinnedView()->columnWidth(subtotal + 1), CurrentAccountGrid::actionsWidth);

        // One unreadable amount rejects the whole reply: the second line is still valid, but no
        // rows are shown and those of the earlier search are gone.
        amounts = QStringLiteral("Valor_Debito=dez|Valor_Credito=0");
        panel()->searchButton()->click();
        QTRY_COMPARE(content()->shownMessage(), QStringLiteral("Valor monetário inválido na conta corrente"));
        QVERIFY(state()->rows.isEmpty());
        QVERIFY(!state()->loading);
    }

    void aFilterChangeDropsTheRunningSearch()
    {
        openWorkspace();
        enterAccount();
        chooseCustomer(QStringLiteral("C0001"));
        int searches = 0;
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("CurrentAccount.Query"),
                         [&searches](const FakeBackend::Request &) {
                             // Only the first search is held; later ones are answered at once with
                             // document 2, which tells their reply from the held one with document
                             // 1.
                             return ++searches == 1 ? acctHeld()
                                                    : OfficeBackendFixture::rowsReply(keyValueRows(
                                                          {QStringLiteral("Documento=2|Valor_Debito=7|Valor_Credito=0")}));
                         });
        panel()->searchButton()->click();
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QVERIFY(state()->loading);
        QVERIFY(!panel()->searchButton()->isEnabled());
        // The change takes effect at once, without waiting for the backend: loading ends, the rows
        // are empty and the button can be pressed again.
        module()->changeCurrency(QStringLiteral("USD"));
        QVERIFY(!state()->loading);
        QVERIFY(state()->rows.isEmpty());
        QVERIFY(panel()->searchButton()->isEnabled());
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(
            keyValueRows({QStringLiteral("Documento=1|Valor_Debito=5|Valor_Credito=0")})));
        // The held reply is never shown, whenever it arrives; the next search's is.
        panel()->searchButton()->click();
        QTRY_VERIFY(!state()->loading && state()->rows.size() == 1);
        QCOMPARE(state()->rows.constFirst().value(QStringLiteral("Documento")), QStringLiteral("2"));
        QCOMPARE(lastRequest(QStringLiteral("CurrentAccount.Query")).value(QStringLiteral("Moeda")), QStringLiteral("USD"));
    }

    void aConfirmedCancellationSearchesAgain()
    {
        openWorkspace();
        searchAna();
        const int line = cancellableRow();
        QVERIFY(line >= 0);
        const QString document = state()->rows.at(line).value(QStringLiteral("Documento"));
        press(AccountActionsDelegate::statusRect(actionsCell(line)));
        QTRY_VERIFY(statusDialog());
        AccountStatusDialog *dialog = statusDialog();
        QVERIFY(dialog->cancelButton()->isEnabled());
        // Four characters are too few, so the refusal shows at once and the dialog stays open. The
        // next keys add to the same field, giving "Erro no valor".
        QTest::keyClicks(dialog->reasonField(), QStringLiteral("Erro"));
        dialog->cancelButton()->click();
        QCOMPARE(dialog->shownError(), QStringLiteral("Indique um motivo com mais de 5 caracteres."));
        QTest::keyClicks(dialog->reasonField(), QStringLiteral(" no valor"));
        dialog->cancelButton()->click();
        QTRY_VERIFY(!statusDialog());
        // The first query came from searchAna(); the second is sent by the screen itself after the
        // confirmed cancel.
        QTRY_COMPARE(m_fx->sent(QStringLiteral("CurrentAccount.Query")), 2);
        QTRY_VERIFY(!state()->loading && !state()->rows.isEmpty());
        const Row cancel = lastRequest(QStringLiteral("Document.Cancel"));
        QCOMPARE(cancel.value(QStringLiteral("Documento")), document);
        QCOMPARE(cancel.value(QStringLiteral("Motivo")), QStringLiteral("Erro no valor"));
        bool found = false;
        for (const Row &row : std::as_const(state()->rows)) {
            if (row.value(QStringLiteral("Documento")) == document) {
                found = true;
                QCOMPARE(row.value(QStringLiteral("Anulado")), QStringLiteral("1"));
                QCOMPARE(row.value(QStringLiteral("Motivo_Estado")), QStringLiteral("Erro no valor"));
            }
        }
        QVERIFY(found);
        // Annulled once, it cannot be annulled again.
        press(AccountActionsDelegate::statusRect(actionsCell(line)));
        QTRY_VERIFY(statusDialog());
        QVERIFY(!statusDialog()->cancelButton()->isEnabled());
        statusDialog()->closeButton()->click();
        QTRY_VERIFY(!statusDialog());
    }

    // A cancel whose reply is lost stays kept; the next search sends it again under its own id,
    // exactly as first sent, before the list is read, and only that answer settles it: annulled
    // once, and nothing left kept.
    void aCancelWithoutAnAnswerGoesAgainUnderItsIdBeforeTheList()
    {
        openWorkspace();
        searchAna();
        const int line = cancellableRow();
        QVERIFY(line >= 0);
        const QString document = state()->rows.at(line).value(QStringLiteral("Documento"));
        press(AccountActionsDelegate::statusRect(actionsCell(line)));
        QTRY_VERIFY(statusDialog());
        AccountStatusDialog *dialog = statusDialog();
        QTest::keyClicks(dialog->reasonField(), QStringLiteral("Erro no valor"));
        // Set just before the click, so the lost reply is the cancel's. The backend has still
        // received the request, which is why it appears first in the list read below.
        m_fx->backend.loseNextReplies(1);
        dialog->cancelButton()->click();
        QTRY_VERIFY(!dialog->shownError().isEmpty());
        QCOMPARE(keptCancels().size(), 1);
        dialog->closeButton()->click();
        QTRY_VERIFY(!statusDialog());
        // Counted beforehand, so the check shows that resending the cancel costs one list query
        // and no more.
        const int searches = m_fx->sent(QStringLiteral("CurrentAccount.Query"));
        panel()->searchButton()->click();
        QTRY_COMPARE(m_fx->sent(QStringLiteral("CurrentAccount.Query")), searches + 1);
        QTRY_VERIFY(!state()->loading && !state()->rows.isEmpty());
        const QList<FakeBackend::Request> cancels = m_fx->backend.requestsFor(QStringLiteral("Document.Cancel"));
        QCOMPARE(cancels.size(), 2);
        QCOMPARE(cancels.at(1).comId, cancels.at(0).comId);
        QCOMPARE(OfficeBackendFixture::requestFields(cancels.at(1)), OfficeBackendFixture::requestFields(cancels.at(0)));
        QVERIFY(keptCancels().isEmpty());
        QVERIFY(!state()->errorText);
        // Counts lines and not just a match, so a document listed as annulled twice would give 2
        // and fail.
        int annulled = 0;
        for (const Row &row : std::as_const(state()->rows)) {
            if (row.value(QStringLiteral("Documento")) == document) {
                annulled += row.value(QStringLiteral("Anulado")) == u"1" ? 1 : 0;
            }
        }
        QCOMPARE(annulled, 1);
    }

    void thePdfButtonPrintsTheLinesDocument()
    {
        openWorkspace();
        searchAna();
        const int line = cancellableRow();
        const QString document = state()->rows.at(line).value(QStringLiteral("Documento"));
        press(AccountActionsDelegate::printRect(actionsCell(line)));
        // The preview has begun and waits at the gate, so printingDocument stays set for the
        // checks that follow.
        QTRY_COMPARE(m_print->descriptors.size(), 1);
        QCOMPARE(state()->printingDocument, document);
        QCOMPARE(lastRequest(QStringLiteral("Document.Print.Query")).value(QStringLiteral("Documento")), document);
        // Another line cannot print while this one does.
        press(AccountActionsDelegate::printRect(actionsCell(line == 0 ? 1 : 0)));
        // Gives a print wrongly started by the click a chance to run before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(m_print->descriptors.size(), 1);
        m_print->gate.open();
        QTRY_VERIFY(state()->printingDocument.isEmpty());
        // Rows have no tap action of their own.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(line, 2)).center());
        QVERIFY(!state()->hasOpenEditor());
    }
};

// The test class and AcctGate declare Q_OBJECT in a .cpp, so the moc output has to be included
// here, after both definitions.
QTEST_MAIN(TestCurrentAccount)
#include "tst_current_account.moc"
