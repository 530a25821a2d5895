/*
 * Drives the debt receipt view inside a whole workspace against a scripted backend, checking what
 * it shows, what it sends and when it refuses. Each test opens the workspace, chooses a customer,
 * searches, then works through the grid model and the filter buttons and reads the outcome from
 * the view's state. Replies arrive through the event loop, so steps wait on the state's loading
 * flags before they compare. Receipts are not opened for real: a replacement opener records its
 * arguments and returns a set answer. Extensions and clock are process-wide, so they are put back
 * after each test.
 */
#include "controls/search_date_field.h"
#include "core/numbers/office_number.h"
#include "core/texts/pos_locale_controller.h"
#include "office/finance/debts/debt_class_dialog.h"
#include "office/finance/debts/debt_grid_model.h"
#include "office/finance/debts/debt_receipt_cards.h"
#include "office/finance/debts/debt_receipt_filters.h"
#include "office/finance/debts/debt_receipt_view.h"
#include "office/print/document_preview_dialog.h"
#include "office/print/document_preview_native.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "platform/seams.h"

#include "fake_backend.h"
#include "key_value_rows.h"
#include "model_tester.h"
#include "office_backend_fixture.h"
#include "shown_pdf.h"
#include "workspace_fixture.h"

#include <QApplication>
#include <QPdfDocument>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// A reply that stays pending until the test calls releaseHeld, which lets a test act while a
// request is still in flight.
FakeBackend::Reply debtViewHeld()
{
    FakeBackend::Reply reply;
    reply.hold = true;
    return reply;
}

// What the receipt opener was handed, and what it answers.
struct DebtOpenerCalls
{
    QList<ReceiptDialogArgs> calls;
    // False stands for a receipt that was not made: the view keeps its choice. True makes the view
    // search again.
    bool answer = false;
};

// A free coroutine rather than a coroutine lambda: its parameters are copied into the coroutine
// frame, whereas a lambda's captures live in the closure and would dangle if that went away first.
// The log is held by pointer and must outlive the view.
QCoro::Task<bool> debtViewOpener(DebtOpenerCalls *log, ReceiptDialogArgs args)
{
    log->calls.append(args);
    co_return log->answer;
}
} // namespace

class TestDebtReceiptView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkspaceFixture> m_fx;
    DebtOpenerCalls m_opener;
    // Copy of the process-wide extensions taken before a test replaces the view factory, so that
    // cleanup can restore them.
    WorkspaceExtensions m_savedExtensions;

    // Looked up afresh on each call and null until the workspace has built the view, which is why
    // openView tests it before touching the state.
    DebtReceiptView *view() const { return m_fx->workspace()->findChild<DebtReceiptView *>(); }
    // A reference to the live state, not a snapshot, so the QTRY macros see each change as the
    // event loop runs.
    const DebtReceiptState &st() const { return view()->state(); }
    DebtReceiptFilters *filters() const { return view()->filters(); }

    // Must come first in each test that uses the view, after any clock override. It waits until
    // the entities have loaded, since choosing a customer needs them, and only then swaps in the
    // recording opener.
    void openView()
    {
        m_fx = std::make_unique<WorkspaceFixture>();
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(m_fx->workspace());
        m_fx->workspace()->select(WorkspaceModules::debtReceipts);
        QTRY_VERIFY(view() && !st().loading && !st().entities.isEmpty());
        DebtOpenerCalls *log = &m_opener;
        view()->setReceiptOpener([log](QWidget *, ReceiptDialogArgs args) { return debtViewOpener(log, std::move(args)); });
    }
    // The task is not awaited. The wait spins the event loop until the address request has been
    // answered, so the next step finds the customer complete.
    void chooseCustomer(const QString &code)
    {
        QCoro::Task<void> chosen = view()->chooseEntity(code);
        Q_UNUSED(chosen);
        QTRY_VERIFY(!st().loadingAddresses);
    }
    // QTRY_VERIFY tests its condition at once, so this relies on the click having raised the
    // loading flag before it returns.
    void searchNow()
    {
        filters()->searchButton()->click();
        QTRY_VERIFY(!st().loading);
    }
    // A customer whose debts the test scripts.
    void searchScripted(const QStringList &rows)
    {
        // The handler stays registered after this search, so later searches in the same test get
        // the same rows until another script replaces it. The rows are captured by value because
        // the handler outlives the argument.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Query"), [rows](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(keyValueRows(rows));
        });
        chooseCustomer(QStringLiteral("C0004"));
        searchNow();
    }
    static void typeDate(SearchDateField *field, const QString &text)
    {
        // The old text is cleared first, otherwise the typed keys would be added to the date
        // already there.
        field->editor()->clear();
        QTest::keyClicks(field->editor(), text);
    }
    Row lastRequest(const QString &action) const
    {
        // With nothing sent this gives an empty row, so a comparison fails with a readable message
        // instead of reading the last element of an empty list.
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        return sent.isEmpty() ? Row() : OfficeBackendFixture::requestFields(sent.constLast());
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < view()->gridModel()->rowCount(); ++r) {
            out.append(view()->gridModel()->index(r, c).data().toString());
        }
        return out;
    }
    // Writes through the model as a cell editor would. The result of setData is ignored: the tests
    // judge a refused amount by the state and by what the cell shows.
    void setAmount(int row, const QString &text)
    {
        view()->gridModel()->setData(view()->gridModel()->index(row, DebtGridModel::amountColumn), text);
    }
    // Goes straight to setData, which does not consult the item flags, so a tick on a disabled row
    // reaches the model and has to be refused there.
    void tickRow(int row)
    {
        view()->gridModel()->setData(view()->gridModel()->index(row, DebtGridModel::checkColumn), Qt::Checked,
                                     Qt::CheckStateRole);
    }
    DebtClassDialog *classDialog() const
    {
        // The visibility test matters because a closed dialog can remain among the top-level
        // widgets until it is deleted; counting it would make the wait for closing depend on
        // deletion.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<DebtClassDialog *>(w); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        // The expected messages are Portuguese and amounts are written with a decimal comma, so
        // the locale is pinned before any view exists.
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        m_opener = DebtOpenerCalls();
        m_savedExtensions = workspaceExtensions();
        // Builds the same view with a model tester attached at birth, so the grid model is watched
        // from before the first search.
        workspaceExtensions().debtReceiptView = [](QuenzorService *service, QuenzorSession session,
                                                   WorkspaceExtensions::PrintDocument onPrint) -> WorkspaceEmbeddedView * {
            auto *debts = new DebtReceiptView(service, std::move(session), std::move(onPrint));
            attachModelTester(debts->gridModel());
            return debts;
        };
    }

    void cleanup()
    {
        // The workspace goes first, so no view is alive while the extensions and the clock change
        // under it. Doing this here also undoes the overrides when a test stops early on a failed
        // check.
        m_fx.reset();
        workspaceExtensions() = m_savedExtensions;
        Clock::setForTesting({});
    }

    // Checks the text first on a bare selection, then through the view, where the same two debts
    // must produce the same text in the request.
    void selectionsAreWrittenByHandAndEscapedOnceMoreOnTheWire()
    {
        const DebtSelection example = [] {
            // The first row has no Sequencia and no Data, so they become 0 and the document date
            // 2024-01-15. The second has both, so its own Data 2024-02-01 wins over the document
            // date 2024-01-20.
            DebtSelection s(keyValueRows({QStringLiteral("Documento=1203|Valor_Divida=100,50|Data_Documento=2024-01-15"),
                                          QStringLiteral("Documento=1207|Sequencia=2|Valor_Divida=-50|Data=2024-02-01|"
                                                         "Data_Documento=2024-01-20")}));
            // A negative debt may be used in part: -20,00 out of -50. The total is then 100,50 -
            // 20,00 = 80,50, held as 8050 cents.
            s.setAmount(1, QStringLiteral("-20,00"));
            s.setSelected(0, true);
            s.setSelected(1, true);
            return s;
        }();
        const QString expected = QStringLiteral(
            "<rows><row Documento=\"1203\" Sequencia=\"0\" Valor=\"100.50\" Data=\"2024-01-15\"/>"
            "<row Documento=\"1207\" Sequencia=\"2\" Valor=\"-20.00\" Data=\"2024-02-01\"/></rows>");
        QCOMPARE(DebtReceiptView::selectionsText(example), expected);
        QCOMPARE(example.total(), mpz_class(8050));

        openView();
        searchScripted({QStringLiteral("Documento=1203|Valor_Divida=100,50|Data_Documento=2024-01-15|Data_Vencimento=2024-01-01"),
                        QStringLiteral("Documento=1207|Sequencia=2|Valor_Divida=-50|Data=2024-02-01|Data_Vencimento=2024-02-01")});
        QCOMPARE(view()->gridModel()->rowCount(), 2);
        // Written without decimals on purpose: it must still be sent as -20.00, the same as the
        // bare selection above.
        setAmount(1, QStringLiteral("-20"));
        tickRow(0);
        tickRow(1);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Prepare"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(keyValueRows({QStringLiteral("Success=1")}));
        });
        filters()->processButton()->click();
        QTRY_COMPARE(m_opener.calls.size(), 1);
        QCOMPARE(lastRequest(QStringLiteral("DebtReceipt.Prepare")).value(QStringLiteral("Selections")), expected);
        // lastRequest returns the field already decoded, so the second level of escaping can be
        // seen only in the raw body.
        const QByteArray body = m_fx->backend.requestsFor(QStringLiteral("DebtReceipt.Prepare")).constLast().body;
        QVERIFY2(body.contains("&lt;rows&gt;&lt;row Documento=&quot;1203&quot;"), body.constData());
        QCOMPARE(m_opener.calls.first().totalCents, mpz_class(8050));
        QCOMPARE(m_opener.calls.first().entity, QStringLiteral("C0004"));

        // A document number holding "&" travels escaped inside the rows document.
        DebtSelection amp(keyValueRows({QStringLiteral("Documento=12&3|Valor_Divida=1")}));
        amp.setSelected(0, true);
        QVERIFY(DebtReceiptView::selectionsText(amp).contains(QStringLiteral("Documento=\"12&amp;3\"")));
    }

    void theSampleDebtsOfACustomerAreFoundTickedAndProcessed()
    {
        openView();
        chooseCustomer(QStringLiteral("C0004"));
        QVERIFY(!st().addresses.isEmpty());
        searchNow();
        QVERIFY2(st().errorText.isEmpty(), qPrintable(st().errorText));
        // The shown dates are compared as plain strings, which matches date order only while they
        // are written year first.
        const QStringList due = column(DebtGridModel::dueColumn);
        QVERIFY(due.size() >= 6);
        QStringList sorted = due;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(due, sorted);

        // Two ordinary debts go into the receipt; the opener says no, so all stays.
        QList<int> chosen;
        for (int r = 0; r < due.size() && chosen.size() < 2; ++r) {
            // A positive limit leaves out credit notes, so the two ticked debts give a total above
            // zero, which processing requires.
            if (st().selection.selectable(r) && st().selection.limit(r) > 0) {
                chosen.append(r);
                tickRow(r);
            }
        }
        const mpz_class total = st().selection.total();
        QCOMPARE(filters()->totalField()->text(), OfficeNumber::debtMoney(total));
        // Counted before the click, so that an unwanted new search after the refused receipt would
        // show as a difference.
        const int searches = m_fx->sent(QStringLiteral("DebtReceipt.Query"));
        filters()->processButton()->click();
        QTRY_COMPARE(m_opener.calls.size(), 1);
        // The opener is recorded while processing is still under way. The choice is compared only
        // once the view is idle again, when any reset would have happened.
        QTRY_VERIFY(!st().loading);
        QCOMPARE(m_opener.calls.first().totalCents, total);
        QCOMPARE(st().selection.selected().size(), std::size_t(2));
        QCOMPARE(m_fx->sent(QStringLiteral("DebtReceipt.Query")), searches);

        // A receipt made searches again, which empties the choice.
        m_opener.answer = true;
        filters()->processButton()->click();
        QTRY_COMPARE(m_fx->sent(QStringLiteral("DebtReceipt.Query")), searches + 1);
        QTRY_VERIFY(!st().loading && st().selection.selected().empty());
    }

    void aPreparationWithoutSuccessOpensNothing()
    {
        openView();
        searchScripted({QStringLiteral("Documento=5|Valor_Divida=10")});
        QVERIFY(!filters()->processButton()->isEnabled());
        // The button is disabled with nothing ticked, so process is called directly to reach its
        // own guard. The message is compared on the next line without waiting: the guard answers
        // before the coroutine suspends.
        QCoro::Task<void> nothing = view()->process();
        QCOMPARE(st().errorText, QStringLiteral("Selecione pelo menos um documento com valor maior que zero."));
        tickRow(0);
        // The request itself succeeds here; only the Success field says no. That must be enough to
        // keep the opener from being called and to replace the earlier message.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Prepare"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(keyValueRows({QStringLiteral("Success=0")}));
        });
        filters()->processButton()->click();
        QTRY_COMPARE(st().errorText, QStringLiteral("Não foi possível confirmar a preparação dos documentos."));
        QVERIFY(m_opener.calls.isEmpty());
        QVERIFY(!st().loading);
    }

    void theSearchFiltersSortsAndRefusesABadDebt()
    {
        openView();
        // The dates are typed in reverse order. The view swaps them, so 2024-01-01 becomes the
        // start in the state, in the field and in the request.
        typeDate(view()->filters()->startField(), QStringLiteral("2024-03-01"));
        typeDate(view()->filters()->endField(), QStringLiteral("2024-01-01"));
        // Document numbers that are zero, negative, unreadable or absent drop their row without an
        // error, leaving 7, 8 and 9. Documents 8 and 7 share a due date, so the document date
        // decides: 2024-01-01 puts 8 before 7. Document 9 has no due date and comes first.
        searchScripted({QStringLiteral("Documento=7|Valor_Divida=1|Data_Vencimento=2024-02-01|Data_Documento=2024-01-02"),
                        QStringLiteral("Documento=0|Valor_Divida=2|Data_Vencimento=2024-01-01"),
                        QStringLiteral("Documento=-3|Valor_Divida=2|Data_Vencimento=2024-01-01"),
                        QStringLiteral("Documento=abc|Valor_Divida=2"),
                        QStringLiteral("Valor_Divida=2"),
                        QStringLiteral("Documento=8|Valor_Divida=3|Data_Vencimento=2024-02-01|Data_Documento=2024-01-01"),
                        QStringLiteral("Documento=9|Valor_Divida=4|Data_Documento=2024-01-05")});
        QCOMPARE(st().startDate, QStringLiteral("2024-01-01"));
        QCOMPARE(view()->filters()->startField()->editor()->text(), QStringLiteral("2024-01-01"));
        const Row sent = lastRequest(QStringLiteral("DebtReceipt.Query"));
        QCOMPARE(sent.value(QStringLiteral("Data_Inicio")), QStringLiteral("2024-01-01"));
        QCOMPARE(sent.value(QStringLiteral("Data_Fim")), QStringLiteral("2024-03-01"));
        QCOMPARE(column(DebtGridModel::descriptionColumn).size(), 3);
        QStringList documents;
        for (const Row &row : st().selection.rows()) {
            documents.append(row.value(QStringLiteral("Documento")));
        }
        QCOMPARE(documents, (QStringList{QStringLiteral("9"), QStringLiteral("8"), QStringLiteral("7")}));

        // An unreadable amount is treated more strictly than a bad document number: the whole
        // answer is refused, so the good row for document 7 is not shown either.
        searchScripted({QStringLiteral("Documento=7|Valor_Divida=1"), QStringLiteral("Documento=8|Valor_Divida=doze")});
        QCOMPARE(view()->gridModel()->rowCount(), 0);
        QCOMPARE(st().errorText, QStringLiteral("Indique um valor numérico válido."));
    }

    // Both halves release an old answer after the view has moved on, and check that it changes
    // nothing.
    void aHeldSearchOrAnEarlierCustomersAddressesAreDropped()
    {
        openView();
        chooseCustomer(QStringLiteral("C0004"));
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Query"),
                         [](const FakeBackend::Request &) { return debtViewHeld(); });
        filters()->searchButton()->click();
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        // Changing the kind abandons the pending search: the view is idle at once, without waiting
        // for the held reply.
        view()->chooseKind(QStringLiteral("duplicatas"));
        QVERIFY(!st().loading);
        // A dropped answer leaves no trace in the view to wait for, so the test waits for the
        // network reply to finish. The processEvents call after it lets queued handlers run before
        // the grid is checked.
        QSignalSpy answered(&m_fx->client, &QNetworkAccessManager::finished);
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(keyValueRows({QStringLiteral("Documento=1|Valor_Divida=5")})));
        QVERIFY(answered.wait());
        QCoreApplication::processEvents();
        QCOMPARE(view()->gridModel()->rowCount(), 0);

        int asked = 0;
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Address.Query"), [&asked](const FakeBackend::Request &) {
            // Only the first address request is held. The second is answered at once, so the
            // answers arrive in the opposite order to the questions.
            return ++asked == 1 ? debtViewHeld()
                                : OfficeBackendFixture::rowsReply(keyValueRows({QStringLiteral("Codigo_Morada=2|Morada1=Nova")}));
        });
        QCoro::Task<void> first = view()->chooseEntity(QStringLiteral("C0002"));
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QCoro::Task<void> second = view()->chooseEntity(QStringLiteral("C0004"));
        QTRY_VERIFY(!st().loadingAddresses);
        // Created after the second customer's addresses are in, so the finished signal it waits
        // for is that of the late reply.
        QSignalSpy late(&m_fx->client, &QNetworkAccessManager::finished);
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(keyValueRows({QStringLiteral("Codigo_Morada=1|Morada1=Velha")})));
        QVERIFY(late.wait());
        QCoreApplication::processEvents();
        QCOMPARE(st().addresses.size(), 1);
        QCOMPARE(st().addresses.first().label, QStringLiteral("Nova"));
    }

    // Late means owed and past its due day, as on the home page: a document due today is not
    // late yet, even at noon, nor one due tomorrow, nor a credit note however old; one whose
    // due day was yesterday is, even written with a time of day.
    void onlyWhatIsOwedAndDueIsOverdueAndTheCardsFollowTheWidth()
    {
        // Milliseconds times 1000: the clock override returns microseconds. It is set before the
        // view opens, so the view sees this day from the start.
        const qint64 noon = QDateTime(QDate(2024, 5, 31), QTime(12, 0)).toMSecsSinceEpoch() * 1000;
        Clock::setForTesting([noon] { return noon; });
        openView();
        searchScripted({QStringLiteral("Documento=1|Valor_Divida=10|Data_Vencimento=2024-05-30"),
                        QStringLiteral("Documento=2|Valor_Divida=20|Data_Vencimento=2024-05-31"),
                        QStringLiteral("Documento=3|Valor_Divida=5|Valor_Total=nada|Data_Vencimento=2024-07-01"),
                        QStringLiteral("Documento=4|Valor_Divida=-15,19|Data_Vencimento=2024-04-01"),
                        QStringLiteral("Documento=5|Valor_Divida=7|Data_Vencimento=2024-05-30T23:59:00")});
        QCOMPARE(view()->gridModel()->rowCount(), 5);
        for (int row = 0; row < 5; ++row) {
            // The grid is sorted, so its row numbers do not follow the order of the script; each
            // row is identified by its document number.
            const QString document = view()->gridModel()->recordAt(row).value(QStringLiteral("Documento"));
            const QModelIndex due = view()->gridModel()->index(row, DebtGridModel::dueColumn);
            QVERIFY2(due.data(Qt::ForegroundRole).isValid() == (document == u"1" || document == u"5"), qPrintable(document));
        }
        // Overdue is 10 + 7 = 17,00, from documents 1 and 5. The open total takes all five, credit
        // note included: 10 + 20 + 5 - 15,19 + 7 = 26,81.
        QCOMPARE(view()->cards()->valueText(2), QStringLiteral("17,00"));
        QCOMPARE(view()->cards()->valueText(1), QStringLiteral("26,81"));
        // An unreadable document value is shown as received and sums to nothing.
        QCOMPARE(view()->cards()->valueText(0), QStringLiteral("—"));
        for (int row = 0; row < 5; ++row) {
            if (view()->gridModel()->recordAt(row).value(QStringLiteral("Documento")) == u"3") {
                QCOMPARE(view()->gridModel()->index(row, DebtGridModel::valueColumn).data().toString(),
                         QStringLiteral("nada"));
            }
        }

        // Shown as a window of its own, so that no parent layout decides its width and the resize
        // below takes effect.
        DebtReceiptCards alone(&st());
        alone.show();
        // The pairs sit on both sides of each limit: four cards per row from 900 up, two from 480
        // to 899, one below 480.
        const std::pair<int, int> widths[] = {{1000, 4}, {900, 4}, {899, 2}, {480, 2}, {479, 1}};
        for (const auto &[width, perRow] : widths) {
            alone.resize(width, 300);
            QCoreApplication::processEvents();
            QCOMPARE(alone.width(), width);
            QCOMPARE(alone.perRow(), perRow);
        }
    }

    void aWrongAmountBlocksProcessingUntilTheOldestAreChosen()
    {
        openView();
        searchScripted({QStringLiteral("Documento=1|Valor_Divida=10|Data_Vencimento=2024-01-01"),
                        QStringLiteral("Documento=2|Valor_Divida=20|Data_Vencimento=2024-02-01")});
        tickRow(0);
        QVERIFY(filters()->processButton()->isEnabled());
        // One amount is a cent above the debt of 10, the other has the wrong sign. Both are
        // refused even though the row stays ticked.
        for (const QString &wrong : {QStringLiteral("10,01"), QStringLiteral("-1")}) {
            setAmount(0, wrong);
            QVERIFY(view()->gridModel()->index(0, DebtGridModel::amountColumn).data(DebtGridModel::invalidRole).toBool());
            QVERIFY(view()->gridModel()->index(0, DebtGridModel::amountColumn).data().toString().contains(
                QStringLiteral("Valor inválido")));
            QVERIFY(!filters()->processButton()->isEnabled());
        }
        // The wrong texts never reached the selection, which still holds the last good amount of
        // 1000 cents. Processing is therefore blocked by the invalid mark, not by the total.
        QCOMPARE(st().selection.amount(0), mpz_class(1000));
        filters()->distributeField()->setText(QStringLiteral("15"));
        // QLineEdit emits textEdited only for typing, not for setText, so the signal is sent by
        // hand.
        Q_EMIT filters()->distributeField()->textEdited(QStringLiteral("15"));
        filters()->allocateButton()->click();
        // The 15 goes to the oldest due date first: 10 pays document 1 in full and the remaining 5
        // goes to document 2. It also overwrites the wrong text, clears the invalid mark and
        // counts document 2 in the total, though it was never ticked by hand.
        QCOMPARE(st().amountTexts, (QList<QString>{QStringLiteral("10,00"), QStringLiteral("5,00")}));
        QVERIFY(st().invalidRows.isEmpty());
        QVERIFY(filters()->processButton()->isEnabled());
        QCOMPARE(filters()->totalField()->text(), QStringLiteral("15,00"));
        // Printing the statement is for documents only.
        QVERIFY(filters()->printButton()->isEnabled());

        // The earlier script answers this search too, so the rows are the same and only the kind
        // makes them read-only.
        view()->chooseKind(QStringLiteral("vendas"));
        searchNow();
        QCOMPARE(view()->gridModel()->rowCount(), 2);
        const QModelIndex check = view()->gridModel()->index(0, DebtGridModel::checkColumn);
        QVERIFY(!(view()->gridModel()->flags(check) & Qt::ItemIsEnabled));
        QVERIFY(!(view()->gridModel()->flags(view()->gridModel()->index(0, DebtGridModel::amountColumn)) & Qt::ItemIsEditable));
        // The flags already refuse a user's click; this checks that the model also refuses a tick
        // written directly.
        tickRow(0);
        QVERIFY(st().selection.selected().empty());
        QVERIFY(!filters()->allocateButton()->isEnabled());
        QVERIFY(!filters()->processButton()->isEnabled());
        QVERIFY(!filters()->printButton()->isEnabled());
        QCOMPARE(view()->gridModel()->index(0, DebtGridModel::classColumn).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Pagamento de vendas: integração por validar."));
    }

    void theClassDialogSavesAClassThatShowsAfterTheNextSearch()
    {
        openView();
        chooseCustomer(QStringLiteral("C0004"));
        searchNow();
        int system = -1;
        int plain = -1;
        for (int r = 0; r < view()->gridModel()->rowCount(); ++r) {
            const Row &row = st().selection.rows().at(r);
            if (row.value(QStringLiteral("Sistema")) == u"1") {
                // A system document's class cannot be changed, so it serves for the refusal; the
                // first other row without a class serves for the save.
                system = r;
            } else if (plain < 0 && row.value(QStringLiteral("Classe")).isEmpty()) {
                plain = r;
            }
        }
        QVERIFY(system >= 0 && plain >= 0);
        // The refusal comes before any dialog or request, so the error can be checked without
        // waiting.
        QCoro::Task<void> refused = view()->showClass(system);
        QVERIFY(st().errorText.contains(QStringLiteral("Documento de sistema")));
        QVERIFY(!(view()->gridModel()->flags(view()->gridModel()->index(system, DebtGridModel::classColumn))
                  & Qt::ItemIsEnabled));

        // The document number is kept rather than the row, because saving triggers a new search
        // that rebuilds the rows.
        const QString document = st().selection.rows().at(plain).value(QStringLiteral("Documento"));
        QCoro::Task<void> asked = view()->showClass(plain);
        QTRY_VERIFY(classDialog());
        QComboBox *list = classDialog()->classList();
        QStringList labels;
        for (int i = 0; i < list->count(); ++i) {
            labels.append(list->itemText(i));
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("Verde"), QStringLiteral("Preto"), QStringLiteral("Vermelho"),
                                      QStringLiteral("Azul")}));
        // A row without a class opens the dialog with D already chosen.
        QCOMPARE(list->currentData().toString(), QStringLiteral("D"));

        // An echo of another class is no confirmation.
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        // Captured by reference, so flipping it later switches the handler from the wrong echo to
        // the sample backend without registering it again.
        bool echoOther = true;
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Class.Save"),
                         [sample, &echoOther](const FakeBackend::Request &request) {
                             return echoOther ? OfficeBackendFixture::rowsReply(keyValueRows({QStringLiteral("Classe=B")}))
                                              : sample->handle(request);
                         });
        list->setCurrentIndex(list->findData(QStringLiteral("C")));
        // C is asked for and B comes back, so the dialog stays open with its error and the same
        // choice can be saved again.
        classDialog()->saveButton()->click();
        QTRY_COMPARE(classDialog()->shownError(), QStringLiteral("Não foi possível confirmar a alteração."));

        echoOther = false;
        const int searches = m_fx->sent(QStringLiteral("DebtReceipt.Query"));
        classDialog()->saveButton()->click();
        QTRY_VERIFY(!classDialog());
        // Exactly one new search follows a confirmed save. The new class is read from that answer.
        QTRY_COMPARE(m_fx->sent(QStringLiteral("DebtReceipt.Query")), searches + 1);
        QTRY_VERIFY(!st().loading);
        bool shown = false;
        for (const Row &row : st().selection.rows()) {
            shown |= row.value(QStringLiteral("Documento")) == document && row.value(QStringLiteral("Classe")) == u"C";
        }
        QVERIFY(shown);
    }

    // The statement of a searched customer opens in the preview, from the print server the
    // descriptor names; the view stays busy until the preview closes.
    void theStatementOpensInThePreviewUntilItCloses()
    {
        openView();
        chooseCustomer(QStringLiteral("C0004"));
        searchNow();
        QVERIFY(view()->gridModel()->rowCount() > 0);
        for (const char *kind : {"duplicatas", "vendas"}) {
            view()->chooseKind(QLatin1String(kind));
            // The search is repeated after each change of kind, so a disabled print button is due
            // to the kind and not to a missing search.
            searchNow();
            QVERIFY2(!filters()->printButton()->isEnabled(), kind);
        }
        view()->chooseKind(QStringLiteral("documentos"));
        searchNow();
        QVERIFY(filters()->printButton()->isEnabled());
        // The search traffic is cleared, so the requests examined below belong to this print
        // alone.
        m_fx->backend.clearRequests();
        filters()->printButton()->click();
        QTRY_VERIFY(m_fx->window->findChild<DocumentPreviewDialog *>());
        // The pointer becomes null when the dialog is deleted, which is how the end of the test
        // notices that it has gone.
        QPointer<DocumentPreviewDialog> preview = m_fx->window->findChild<DocumentPreviewDialog *>();
        // The document loads asynchronously; its text can be read only once the preview reports it
        // as shown.
        QTRY_COMPARE(preview->pdfView()->state(), NativePdfPreview::State::shown);
        QVERIFY(st().loading);
        QVERIFY(!filters()->searchButton()->isEnabled());
        const QString text = shownPdfDocument(preview->pdfView())->getAllText(0).text();
        QVERIFY2(text.contains(QStringLiteral("Extrato de conta corrente")) && text.contains(QStringLiteral("C0004")),
                 qPrintable(text));
        const Row asked = lastRequest(QStringLiteral("DebtReceipt.Print.Query"));
        QCOMPARE(asked.value(QStringLiteral("Entidade")), QStringLiteral("C0004"));
        QCOMPARE(asked.value(QStringLiteral("Data_Inicio")), st().startDate);
        // The page request goes to a plain path rather than a named action, so it is found by its
        // prefix and its query is checked as raw bytes.
        QByteArray printed;
        for (const FakeBackend::Request &request : m_fx->backend.requests()) {
            if (request.path.startsWith("/print?")) {
                printed = request.path;
            }
        }
        QVERIFY2(printed.contains("m=debt") && printed.contains("ent=C0004"), printed.constData());
        QTest::mouseClick(preview->findChild<QPushButton *>(QStringLiteral("closePreview")), Qt::LeftButton);
        QTRY_VERIFY(!preview);
        // Loading drops only after the dialog has closed, because the view keeps its print task
        // open for as long as the preview is.
        QTRY_VERIFY(!st().loading);
        QVERIFY(st().errorText.isEmpty());
        QVERIFY(filters()->printButton()->isEnabled());
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestDebtReceiptView)
#include "tst_debt_receipt_view.moc"
