/*
 * Drives the document search of the office workspace through its real widgets against a fake back
 * end. A test enters the module, waits for its lists, fills the filters or types into the panel
 * and presses search; the reply lands in the screen state, which feeds the grid and its pinned PDF
 * column. Printing goes through replaceable openers, here a coroutine that records what it was
 * handed and waits on a gate. Clock, locale and openers are process-wide, so init replaces them
 * before the workspace exists and cleanup puts them back after it is gone.
 */
#include "controls/jq_value_list.h"
#include "controls/search_date_field.h"
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "office/finance/finance_pdf_delegate.h"
#include "office/finance/search/document_search_module.h"
#include "office/finance/search/document_search_panel.h"
#include "office/shell/module_row_model.h"
#include "office/shell/module_row_sort_model.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_embedded_view.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/snack_bar.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "workspace_fixture.h"

#include <QCoroSignal>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {
// A reply marked as held stays unanswered until the test calls releaseHeld, which lets a test look
// at the screen in the middle of a request.
FakeBackend::Reply searchHeld()
{
    FakeBackend::Reply reply;
    reply.hold = true;
    return reply;
}

// Holds a print's preview open until the test closes it.
class Gate : public QObject
{
    Q_OBJECT
public:
    // The signal is not remembered: a preview that starts waiting after this call needs another
    // one.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// The print openers of a test: what they were handed, and a preview that stays open until
// the gate opens.
struct FakePrint
{
    // One entry for each preview opened, so its size tells whether and how often an opener ran.
    QList<Row> descriptors;
    // The lookup of the latest preview; a further print overwrites it.
    WorkspaceExtensions::PrintLookup lookup;
    Gate gate;
};

// The row and the lookup come by value because the coroutine frame must keep them across the wait.
// The FakePrint is a plain pointer and has to outlive the coroutine.
QCoro::Task<void> showPreview(FakePrint *fake, Row descriptor, WorkspaceExtensions::PrintLookup lookup)
{
    // Recorded before the wait, so a test can inspect the descriptor while the preview still
    // counts as open.
    fake->descriptors.append(descriptor);
    fake->lookup = std::move(lookup);
    co_await qCoro(&fake->gate, &Gate::opened);
}

// A stand-in for the fiscal view that keeps the workspace's preview callback.
class FakeFiscalView : public WorkspaceEmbeddedView
{
public:
    // Finishes at once and asks the back end for nothing; the co_return is what makes the empty
    // body a coroutine.
    QCoro::Task<void> reload() override { co_return; }
};

// The filter fields in the order the search must send them. The request carries others too, such
// as Query, so the test picks these out before it compares.
const QStringList searchFieldNames{QStringLiteral("Entidade"),         QStringLiteral("Inicio"),
                                   QStringLiteral("Fim"),              QStringLiteral("Tipo_Documento"),
                                   QStringLiteral("Numero_Documento"), QStringLiteral("Moeda")};
} // namespace

class TestDocumentSearchModule : public QObject
{
    Q_OBJECT

private:
    // Owns the workspace and the fake back end. It must go before m_print, because the openers
    // hold a plain pointer to that object.
    std::unique_ptr<WorkspaceFixture> m_fx;
    // A copy of the process-wide extensions as they were before init, which cleanup writes back so
    // that one test's openers do not reach the next.
    WorkspaceExtensions m_savedExtensions;
    std::unique_ptr<FakePrint> m_print;

    WorkspaceScreen *ws() const { return m_fx->workspace(); }
    WorkspaceScreenState *state() const { return ws()->state(); }
    // Hands out the module's live filters and not a copy: what a test assigns here goes into the
    // next search without passing through the panel's fields.
    DocumentSearchFilters &search() const
    {
        return dynamic_cast<DocumentSearchModule *>(ws()->module(WorkspaceModules::documentSearch))->filterValues();
    }
    WorkspaceListContent *content() const { return ws()->listContent(); }
    DocumentSearchPanel *panel() const { return content()->findChild<DocumentSearchPanel *>(); }
    // The pinned columns are a table view of their own, apart from content()->table(), so clicks
    // on the PDF column have to go to this view.
    QTableView *pinned() const { return content()->findChild<QTableView *>(QStringLiteral("pinnedColumns")); }
    FinancePdfDelegate *pdf() const { return qobject_cast<FinancePdfDelegate *>(pinned()->itemDelegate()); }

    // Selecting the module starts the reading of its lists. Tests set their filters after this
    // wait, since entering can replace the currency.
    void enterSearch()
    {
        ws()->select(WorkspaceModules::documentSearch);
        QTRY_VERIFY(!search().preparing);
    }
    // Searches every document of `customer` on page one.
    void searchCustomer(const QString &customer)
    {
        // Enters first and fills the filters afterwards. The dates run from 2000 to 2099 to take
        // in documents far outside the default three months.
        enterSearch();
        search().entity = customer;
        search().startDate = QStringLiteral("2000-01-01");
        search().endDate = QStringLiteral("2099-12-31");
        panel()->searchButton()->click();
        // Both conditions are needed: a search that found nothing would also stop loading, and the
        // callers go on to use the first rows.
        QTRY_VERIFY(!state()->loading && !state()->rows.isEmpty());
    }
    QModelIndex pdfCell(int row) const
    {
        const QAbstractItemModel *model = pinned()->model();
        // The PDF cell is found by position, as the last of the pinned columns. A column added
        // behind it would send the clicks to the wrong cell.
        return model->index(row, model->columnCount() - 1);
    }
    void pressPdf(int row)
    {
        const QModelIndex cell = pdfCell(row);
        // A cell scrolled out of view has a rectangle outside the viewport, and a click at its
        // centre would miss it.
        pinned()->scrollTo(cell);
        QTest::mouseClick(pinned()->viewport(), Qt::LeftButton, {}, pinned()->visualRect(cell).center());
    }
    // Gives the index in state()->rows, or -1 when no loaded row matches. The tests use it
    // unchanged as a grid row, which holds while the grid keeps the order of the loaded rows.
    int rowWhere(const QString &key, const QString &value) const
    {
        for (qsizetype i = 0; i < state()->rows.size(); ++i) {
            if (state()->rows.at(i).value(key) == value) {
                return int(i);
            }
        }
        return -1;
    }
    // With no request sent yet this gives an empty row, so a test fails on a comparison and not on
    // reading the last item of an empty list.
    Row lastRequest(const QString &action) const
    {
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        return sent.isEmpty() ? Row() : OfficeBackendFixture::requestFields(sent.constLast());
    }

private Q_SLOTS:
    // Qt Test runs this once ahead of the first init, so the test authority is known before a
    // fixture connects.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        // Noon of the last of May 2024, local time.
        const qint64 fixed = QDateTime(QDate(2024, 5, 31), QTime(12, 0)).toMSecsSinceEpoch() * 1000;
        // The value is in microseconds, milliseconds times 1000. It is captured as a constant, so
        // time stands still for the whole test and the default dates cannot shift at midnight.
        Clock::setForTesting([fixed] { return fixed; });
        m_savedExtensions = workspaceExtensions();
        m_print = std::make_unique<FakePrint>();
        // The opener captures this plain pointer and not the test object, so the FakePrint has to
        // stay alive for as long as the workspace can print.
        FakePrint *print = m_print.get();
        WorkspaceExtensions::PrintOpener opener = [print](QWidget *, Row descriptor, WorkspaceExtensions::PrintLookup lookup) {
            return showPreview(print, std::move(descriptor), std::move(lookup));
        };
        // Ordinary and fiscal prints share one opener, so both kinds are recorded in the same
        // FakePrint.
        workspaceExtensions().openDocumentPrint = opener;
        workspaceExtensions().openFiscalPrint = opener;
        m_fx = std::make_unique<WorkspaceFixture>();
        m_fx->openSample(QStringLiteral("x"));
        // There may be no workspace yet while this polls. Testing ws() first keeps state() from
        // being called on a null pointer.
        QTRY_VERIFY(ws() && !state()->loading);
    }

    void cleanup()
    {
        // Runs after failed tests too, when a preview may still be waiting. Opening the gate lets
        // that coroutine finish while the workspace and the FakePrint still exist; with nobody
        // waiting the signal does nothing.
        if (m_print) {
            m_print->gate.open();
        }
        // The workspace goes before the FakePrint its openers point to, and the saved extensions
        // return once nothing on screen uses the test's own.
        m_fx.reset();
        m_print.reset();
        workspaceExtensions() = m_savedExtensions;
        Clock::setForTesting({});
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }

    void thePeriodEndsTodayAndStartsThreeMonthsBack()
    {
        // Three months before 31 May is 31 February, which does not exist. With 29 days in
        // February 2024 the two extra days run on to 2 March, where clamping to the month's end
        // would give 29 February. The dates are there before the module is first entered.
        QCOMPARE(search().startDate, QStringLiteral("2024-03-02"));
        QCOMPARE(search().endDate, QStringLiteral("2024-05-31"));
        enterSearch();
        QCOMPARE(panel()->startField()->editor()->text(), QStringLiteral("2024-03-02"));
        QCOMPARE(panel()->endField()->editor()->text(), QStringLiteral("2024-05-31"));
        // Entering the module fills the lists but does not search: the grid asks for filters
        // first.
        QCOMPARE(content()->shownMessage(), QStringLiteral("Escolha os filtros e clique em Pesquisar."));
    }

    void enteringReadsTheThreeListsTogether()
    {
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.Currency"),
                         [](const FakeBackend::Request &) { return searchHeld(); });
        // Selects the module directly, because enterSearch would wait for the preparation to end
        // and the held currencies keep it from ending.
        ws()->select(WorkspaceModules::documentSearch);
        // The other two go out while the currencies are still unanswered.
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Lookup.DocumentType")), 1);
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Document.Search.Entity.Query")), 1);
        QCOMPARE(lastRequest(QStringLiteral("Document.Search.Entity.Query")).value(QStringLiteral("Limite")),
                 QStringLiteral("1000"));
        // Two answered lists are not enough: the module counts as preparing until the third has
        // come.
        QVERIFY(search().preparing);
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(
            {Row{{QStringLiteral("Moeda"), QStringLiteral("USD")}, {QStringLiteral("Descricao"), QStringLiteral("Dólar")}},
             Row{{QStringLiteral("Moeda"), QStringLiteral("GBP")}}}));
        QTRY_VERIFY(!search().preparing);
        const DocumentSearchFilters &f = search();
        QCOMPARE(f.currencies, (QList<LookupValue>{{QStringLiteral("USD"), QStringLiteral("Dólar")},
                                                   {QStringLiteral("GBP"), QStringLiteral("Sem descrição")}}));
        QVERIFY(!f.types.isEmpty());
        QVERIFY(!f.entities.isEmpty());
        // "EUR" is none of them: the first currency.
        QCOMPARE(f.currency, QStringLiteral("USD"));
        // "<Todas>" is no currency either: the first one at the next entry.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.Currency"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Moeda"), QStringLiteral("GBP")}},
                                                    Row{{QStringLiteral("Moeda"), QStringLiteral("EUR")}}});
        });
        // Leaves the filter on the value for all currencies, then goes home and back, since the
        // lists are read again on entry.
        search().currency = QStringLiteral("%");
        ws()->select(WorkspaceModules::home);
        QTRY_VERIFY(!state()->loading);
        enterSearch();
        // EUR is in the new list but second. GBP wins by being first, so the fallback goes by
        // position and has no preference for EUR.
        QCOMPARE(f.currency, QStringLiteral("GBP"));
        QCOMPARE(panel()->currencyList()->value().toString(), QStringLiteral("GBP"));
    }

    void aBackEndErrorKeepsTheLists()
    {
        enterSearch();
        // A copy taken while the lists are good, to compare with after the failed read.
        const QList<LookupValue> types = search().types;
        QVERIFY(!types.isEmpty());
        // An error arrives as an ordinary row with Erro set to "1", its text and its code, not as
        // a failed request. The types must not be replaced by that row.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.DocumentType"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("1")},
                                                        {QStringLiteral("Erro_Texto"), QStringLiteral("Tipos indisponíveis.")},
                                                        {QStringLiteral("Codigo_Erro"), QStringLiteral("SERVICE_ERROR")}}});
        });
        ws()->select(WorkspaceModules::home);
        QTRY_VERIFY(!state()->loading);
        enterSearch();
        QVERIFY(state()->errorText.has_value());
        // The expected text goes through the same localizer as the screen, so this checks that the
        // error is shown and does not fix its wording.
        QCOMPARE(content()->shownMessage(), QuenzorErrorText::localize(QStringLiteral("Tipos indisponíveis."),
                                                                        QStringLiteral("SERVICE_ERROR"), true));
        QCOMPARE(search().types, types);
        // The failed types do not take the other lists down with them.
        QVERIFY(!search().currencies.isEmpty());
    }

    void theSearchSendsItsFieldsInOrder_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // The expected values follow the order of searchFieldNames: customer, start, end, type,
        // number, currency. A filter left open is sent as "%".
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("startAfter");
        QTest::addColumn<QString>("endAfter");
        // A number narrows the filter on the screen; it never searches outside its dates.
        QTest::newRow("a number stays within the filter")
            << QStringLiteral("123") << QStringLiteral("2024-05-31") << QStringLiteral("2024-03-02")
            << QStringList{QStringLiteral("C0002"), QStringLiteral("2024-03-02"), QStringLiteral("2024-05-31"),
                           QStringLiteral("%"), QStringLiteral("123"), QStringLiteral("EUR")}
            << QStringLiteral("2024-03-02") << QStringLiteral("2024-05-31");
        // The number goes out as typed, with its type and series, and is not split up on the way.
        QTest::newRow("a number as the list writes it")
            << QStringLiteral("FT A/1") << QStringLiteral("2024-03-02") << QStringLiteral("2024-05-31")
            << QStringList{QStringLiteral("C0002"), QStringLiteral("2024-03-02"), QStringLiteral("2024-05-31"),
                           QStringLiteral("%"), QStringLiteral("FT A/1"), QStringLiteral("EUR")}
            << QStringLiteral("2024-03-02") << QStringLiteral("2024-05-31");
        // The later date also has spaces around it, so this case covers trimming and swapping
        // together. The number is left blank: "%" goes into its own field while Query stays empty.
        QTest::newRow("reversed dates are put in order")
            << QString() << QStringLiteral(" 2024-05-31 ") << QStringLiteral("2024-03-02")
            << QStringList{QStringLiteral("C0002"), QStringLiteral("2024-03-02"), QStringLiteral("2024-05-31"),
                           QStringLiteral("%"), QStringLiteral("%"), QStringLiteral("EUR")}
            << QStringLiteral("2024-03-02") << QStringLiteral("2024-05-31");
    }

    void theSearchSendsItsFieldsInOrder()
    {
        QFETCH(QString, number);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, sent);
        enterSearch();
        search().entity = QStringLiteral("C0002");
        search().startDate = start;
        search().endDate = end;
        // The number is typed into the panel while the other filters are assigned directly, so
        // this case also covers the way from the text field to the request.
        QTest::keyClicks(panel()->numberField(), number);
        panel()->searchButton()->click();
        // Waits for the request to reach the back end before looking at the loading flag, which
        // may still be down just after the click.
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Document.Search")), 1);
        QTRY_VERIFY(!state()->loading);
        const Row fields = lastRequest(QStringLiteral("Document.Search"));
        QCOMPARE(fields.value(QStringLiteral("Query")), number);
        QStringList names;
        QStringList values;
        // The fields have to come back in the order they were sent. Sorted by name, Fim would come
        // before Inicio and the comparison of names would fail.
        for (const auto &[name, value] : fields) {
            if (searchFieldNames.contains(name)) {
                names.append(name);
                values.append(value);
            }
        }
        QCOMPARE(names, searchFieldNames);
        QCOMPARE(values, sent);
        QTEST(search().startDate, "startAfter");
        QTEST(search().endDate, "endAfter");
        // The panel must show the dates as they were searched, so swapped or trimmed dates are
        // written back to the fields too.
        QCOMPARE(panel()->startField()->editor()->text(), search().startDate);
        QVERIFY(search().searched);
    }

    void aFilterThatDoesNotReadSendsNothing_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a date") << "31/05/2024" << "" << "Indique datas válidas (aaaa-mm-dd).";
        // With a number too: the dates still bound the search.
        QTest::newRow("a date beside a number") << "31/05/2024" << "1" << "Indique datas válidas (aaaa-mm-dd).";
        // Here the date is good and the number is at fault: after the slash comes a letter where
        // the accepted forms have digits.
        QTest::newRow("a number that names no document")
            << "2024-05-31" << "FT A/x" << "Escreva o número do documento como na lista: 12, A/12 ou FT A/12.";
    }

    void aFilterThatDoesNotReadSendsNothing()
    {
        QFETCH(QString, end);
        QFETCH(QString, number);
        QFETCH(QString, shown);
        enterSearch();
        // The field already holds the default end date, and typed keys would be added to it.
        // Without clearing, the case would test a joined text.
        panel()->endField()->editor()->clear();
        QTest::keyClicks(panel()->endField()->editor(), end);
        QTest::keyClicks(panel()->numberField(), number);
        panel()->searchButton()->click();
        QTRY_VERIFY(state()->errorText.has_value());
        QCOMPARE(content()->shownMessage(), shown);
        // A filter that cannot be read is stopped on the screen: the message appears and the back
        // end sees no search at all.
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Search")), 0);
    }

    void theGridWordsTheStatusAndHoldsThePdfOfSystemDocuments()
    {
        searchCustomer(QStringLiteral("C0001"));
        // Only page one is loaded at this point, so the annulled document has to be among its
        // rows; the check below makes that explicit.
        const int annulled = rowWhere(QStringLiteral("Anulado"), QStringLiteral("1"));
        QVERIFY(annulled >= 0);
        const auto *model = content()->model();
        const int status = int(model->tableColumns().size()) - 2; // "Estado", before the PDF column
        QCOMPARE(model->tableColumns().at(status).label, QStringLiteral("Estado"));
        QCOMPARE(model->index(annulled, status).data().toString(), QStringLiteral("Documento anulado"));
        // Being annulled does not take the print away: the cell is as printable as that of a valid
        // document.
        QCOMPARE(pdf()->stateOf(pdfCell(annulled)), FinancePdfState::printable);

        // The opening balance is on the last page: a system document, which never prints.
        while (state()->rows.size() < state()->totalCount) {
            // Each round has to add rows. If a page brought none, the wait below would time out
            // and end the test instead of looping forever.
            const qsizetype before = state()->rows.size();
            content()->findChild<QPushButton *>(QStringLiteral("loadMoreButton"))->click();
            QTRY_VERIFY(!state()->loading && state()->rows.size() > before);
        }
        const int system = rowWhere(QStringLiteral("Sistema"), QStringLiteral("1"));
        QVERIFY(system >= 0);
        QCOMPARE(pdf()->stateOf(pdfCell(system)), FinancePdfState::unavailable);
        // Clicks the cell even though it is unavailable, to show that the press itself is ignored
        // and not just drawn differently.
        pressPdf(system);
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Print.Query")), 0);
    }

    void aFoundDocumentOpensOverTheResults()
    {
        searchCustomer(QStringLiteral("C0002"));
        const auto *model = content()->model();
        // Whose document it is shows in the row: the customer's code and name.
        QCOMPARE(model->tableColumns().at(0).label, QStringLiteral("Código"));
        QCOMPARE(model->tableColumns().at(1).label, QStringLiteral("Cliente"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("C0002"));
        QVERIFY(!model->index(0, 1).data().toString().isEmpty());

        const qsizetype found = state()->rows.size();
        QTableView *table = content()->table();
        const QModelIndex cell = table->model()->index(0, 2);
        // The clicked cell belongs to the sorted view. Its row is mapped back to the source model
        // first, or a sorted grid would give the record of another document.
        const Row tapped = content()->model()->recordAt(content()->sortModel()->mapToSource(cell).row());
        // Counted beforehand so that the check measures this click alone: exactly one more read.
        const int reads = m_fx->sent(QStringLiteral("Document.Read"));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
        QTRY_VERIFY(state()->openOf(QStringLiteral("Document")));
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Read")), reads + 1);
        QCOMPARE(lastRequest(QStringLiteral("Document.Read")).value(QStringLiteral("Query")), tapped.value(QStringLiteral("Documento")));
        QCOMPARE(state()->openOf(QStringLiteral("Document"))->row.value(QStringLiteral("Documento")), tapped.value(QStringLiteral("Documento")));
        QVERIFY(!state()->openOf(QStringLiteral("Document"))->isNew);
        // The document being open in the state and its editor being on screen are two steps, so
        // this waits for the second before checking that the search panel is hidden.
        QTRY_VERIFY(!content()->editorKey().isEmpty());
        QVERIFY(!panel()->isVisible());

        // Closing it leads back to the same results.
        ws()->editorHost()->closeShown();
        QTRY_VERIFY(content()->editorKey().isEmpty());
        // Going back keeps the rows that were loaded, so the user returns to the list and not to
        // an empty search.
        QCOMPARE(state()->rows.size(), found);
        QVERIFY(table->isVisible());
    }

    void thePdfButtonPrintsOneDocumentAtATime()
    {
        searchCustomer(QStringLiteral("C0001"));
        const QString document = state()->rows.at(0).value(QStringLiteral("Documento"));
        pressPdf(0);
        // The opener runs after the descriptor has come back from the server, so its first entry
        // also means that the print query is done.
        QTRY_COMPARE(m_print->descriptors.size(), 1);
        const Row asked = lastRequest(QStringLiteral("Document.Print.Query"));
        QCOMPARE(asked.value(QStringLiteral("Query")), document);
        QCOMPARE(asked.value(QStringLiteral("Documento")), document);
        const Row descriptor = m_print->descriptors.constFirst();
        QCOMPARE(descriptor.value(QStringLiteral("Documento")), document);
        // The print address is the back end's own address with its path replaced by /print.
        QCOMPARE(descriptor.value(QStringLiteral("Servidor")), m_fx->backend.url().toString(QUrl::RemovePath) + QStringLiteral("/print"));
        // The page is reached with a print token of the session, never the session itself.
        const QString token = descriptor.value(QStringLiteral("Sessao"));
        QVERIFY(token != m_fx->sampleSession.sessionId);
        // Looks straight into the sample back end's database: the token from the descriptor must
        // have been issued there and must belong to the session that asked for it.
        QSqlQuery issued(m_fx->backend.useSampleBackend().database());
        issued.prepare(QStringLiteral("SELECT session FROM print_tokens WHERE token = ?"));
        issued.addBindValue(token);
        QVERIFY(issued.exec() && issued.next());
        QCOMPARE(issued.value(0).toString(), m_fx->sampleSession.sessionId);
        // The state keeps the number of the document being printed, and the PDF cells take their
        // look from it.
        QCOMPARE(state()->printingDocument, document);
        QCOMPARE(pdf()->stateOf(pdfCell(0)), FinancePdfState::printing);

        // Another row's button does nothing while the preview is open.
        pressPdf(1);
        // The count is still the one from the first press, so the second row's button sent
        // nothing.
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Print.Query")), 1);

        // The preview's recipients are read with plain queries.
        const int entityReads = m_fx->sent(QStringLiteral("Entity.Read"));
        // Calls the lookup that the opener received, as a real preview would. Its request must not
        // carry the Documento field that the print query adds beside Query.
        const TaskOutcome<Rows> read = awaitTask(m_print->lookup(QStringLiteral("Entity.Read"), QStringLiteral("C0001")));
        QVERIFY2(read.ok(), read.what().c_str());
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Read")), entityReads + 1);
        QVERIFY(!lastRequest(QStringLiteral("Entity.Read")).contains(QStringLiteral("Documento")));

        m_print->gate.open();
        // The mark lasts as long as the preview's coroutine and not just until the descriptor
        // arrives; it is cleared once the gate lets that coroutine end.
        QTRY_VERIFY(state()->printingDocument.isEmpty());
        QCOMPARE(pdf()->stateOf(pdfCell(0)), FinancePdfState::printable);
    }

    void anEmptyDescriptorSaysSoAndClearsTheMark()
    {
        // Answers the print query successfully but with no rows, which must count as a failure
        // although the request itself went well.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Document.Print.Query"),
                         [](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply({}); });
        searchCustomer(QStringLiteral("C0001"));
        pressPdf(0);
        QTRY_COMPARE(SnackBar::currentText(ws()),
                     QStringLiteral("Não foi possível abrir a impressão: O servidor não devolveu o relatório do documento."));
        // The mark has to go on failure as well, otherwise the buttons would stay blocked by a
        // print that never opened.
        QVERIFY(state()->printingDocument.isEmpty());
        QVERIFY(m_print->descriptors.isEmpty());
    }

    void theFiscalPreviewReadsTheDescriptor()
    {
        searchCustomer(QStringLiteral("C0003"));
        // Takes a number from real search results, so that the back end has a descriptor for it in
        // the second half of the test.
        const QString document = state()->rows.at(0).value(QStringLiteral("Documento"));
        WorkspaceExtensions::PrintDocument onPreview;
        // Takes the place of the fiscal view's factory to get hold of the first of its two
        // callbacks, the one that opens a preview. The second is not needed here.
        workspaceExtensions().fiscalView = [&onPreview](QuenzorService *, QuenzorSession,
                                                        WorkspaceExtensions::PrintDocument preview,
                                                        WorkspaceExtensions::PrintDocument) -> WorkspaceEmbeddedView * {
            onPreview = std::move(preview);
            return new FakeFiscalView;
        };
        ws()->select(fiscalModuleIndex());
        // Checked without waiting, so the factory has to run within select itself.
        QVERIFY(onPreview);

        // An unknown document: no descriptor.
        const TaskOutcome<Nothing> unknown =
            awaitTask(onPreview(Row{{QStringLiteral("Documento"), QStringLiteral("999999")}}));
        // The failure must reach the caller of the callback as a QuenzorException, so that the
        // fiscal view can show it; no preview is opened.
        const std::optional<QuenzorException> error = unknown.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("O servidor não respondeu."));
        QVERIFY(m_print->descriptors.isEmpty());

        // The task is kept and not awaited yet: it ends only when the gate opens, and waiting for
        // it here would block the test.
        QCoro::Task<void> preview = onPreview(Row{{QStringLiteral("Documento"), document}});
        QTRY_COMPARE(m_print->descriptors.size(), 1);
        const Row descriptor = m_print->descriptors.constFirst();
        QCOMPARE(descriptor.value(QStringLiteral("Documento")), document);
        QCOMPARE(descriptor.value(QStringLiteral("Entidade")), QStringLiteral("C0003"));
        // The fiscal print has an action of its own but carries the document in the same two
        // fields as the ordinary one.
        const Row asked = lastRequest(QStringLiteral("Fiscal.Document.Print.Query"));
        QCOMPARE(asked.value(QStringLiteral("Query")), document);
        QCOMPARE(asked.value(QStringLiteral("Documento")), document);

        // The fiscal print's lookup: descriptors with their field, everything else plain.
        const TaskOutcome<Rows> again =
            awaitTask(m_print->lookup(QStringLiteral("Fiscal.Document.Print.Query"), document));
        QVERIFY(again.ok());
        QCOMPARE(again.value->size(), 1);
        QCOMPARE(lastRequest(QStringLiteral("Fiscal.Document.Print.Query")).value(QStringLiteral("Documento")), document);
        // The same lookup with another action: the extra field belongs to the descriptor query and
        // must not leak into plain reads.
        const TaskOutcome<Rows> entity = awaitTask(m_print->lookup(QStringLiteral("Entity.Read"), QStringLiteral("C0001")));
        QVERIFY(entity.ok());
        QVERIFY(!lastRequest(QStringLiteral("Entity.Read")).contains(QStringLiteral("Documento")));
        m_print->gate.open();
        // Awaited after the gate is open, to show that the preview ends without an error and to
        // leave no coroutine running into cleanup.
        QVERIFY(awaitTask(std::move(preview)).ok());
    }
};

// Gate and the test class both carry Q_OBJECT inside this source file, so the moc output is
// included below, where both are already defined.
QTEST_MAIN(TestDocumentSearchModule)
#include "tst_document_search_module.moc"
