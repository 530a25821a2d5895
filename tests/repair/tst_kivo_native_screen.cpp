// The service-module screen against the sample back end in-process: its three views, the
// repairs list with its search, busy bar, error and empty line, the reloads after the repair
// page and the creation dialog, and a repair created through the form.
#include "core/client/quenzor_service.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page_bar.h"
#include "platform/ui/task_runner.h"
#include "repair/repairs/kivo_contract_dialog.h"
#include "repair/repairs/kivo_dashboard.h"
#include "repair/repairs/kivo_native_screen.h"
#include "repair/repairs/kivo_repair_list_model.h"
#include "repair/repairs/kivo_repair_screen.h"

#include "await_task.h"
#include "fake_backend.h"
#include "kivo_requests.h"
#include "model_tester.h"
#include "office_backend_fixture.h"
#include "sample_office_window.h"
#include "sample_sign_in.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {
// A window with a navigator whose only page is the screen, against the sample back end.
struct NativeBench : SampleOfficeWindow
{
    // Opens the screen on view 0 (home page), 1 (repairs list) or 2 (service order) as the
    // navigator's only route. It returns before the first load has ended, so a test waits for
    // isLoading() to turn false before it looks at rows. The callback counts the times the screen
    // asks to go back.
    KivoNativeScreen *open(int view)
    {
        screen = new KivoNativeScreen(service.get(), session, view, true, [this] { ++backs; });
        // Attached before the window shows and before any reply can be handled, so the tester also
        // watches the first filling of the table.
        attachModelTester(screen->findChild<QTableView *>(QStringLiteral("kivoRepairTable"))->model());
        navigator->resetTo(screen);
        window->show();
        return screen;
    }

    // Operations of the KIVO requests received so far, in order.
    QStringList operations() const
    {
        QStringList out;
        for (const FakeBackend::Request &request : backend.requestsFor(QStringLiteral("KIVO"))) {
            out.append(request.field(QStringLiteral("Operation")));
        }
        return out;
    }

    // The tests wait on the size of this list to see that a reload was sent: with one request from
    // opening, a size of 2 means one reload. A request is listed when it arrives, before the
    // screen has handled its reply, so a wait on isLoading() follows where the rows matter.
    QList<FakeBackend::Request> sent(const QString &operation) const { return kivoRequestsOf(backend, operation); }

    // Answers `operation` with `script`; every other operation goes to the sample back end.
    void script(const QString &operation, std::function<FakeBackend::Reply(const FakeBackend::Request &)> script)
    {
        // The handler runs long after this method has returned, so it holds its own copies of the
        // operation and the script. It refers to the bench through this, so the bench has to stay
        // where it was built.
        backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [this, operation, script](const FakeBackend::Request &r) {
            return r.field(QStringLiteral("Operation")) == operation ? script(r) : backend.useSampleBackend().handle(r);
        });
    }

    // Searches everything below the window, dialogs parented to it included. The result is null
    // when nothing has that name, which is what the waits for a dialog rely on.
    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    // Repair numbers in the order the screen holds them, so that a comparison checks the order as
    // well as the selection.
    QStringList numbers() const
    {
        QStringList out;
        for (const Row &row : screen->repairs()) {
            out.append(row.value(QStringLiteral("Reparacao")));
        }
        return out;
    }

    // Turns null if the navigator deletes the screen, instead of pointing at freed memory.
    QPointer<KivoNativeScreen> screen;
    int backs = 0;
};

// A failure reported inside an ordinary reply: a single row marked with Erro, whose Erro_Texto is
// the text the screen is expected to show.
FakeBackend::Reply nativeErrorRow(const QString &text)
{
    return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("1")},
                                                {QStringLiteral("Erro_Texto"), text},
                                                {QStringLiteral("Codigo_Erro"), QStringLiteral("Erro_Teste")}}});
}
} // namespace

class TestKivoNativeScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any bench exists, so the trust is in place when the first request goes
    // out.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // The path is static and outlives the screen, so without this reset the tests after the
    // unreadable contracts would read them too.
    void cleanup() { KivoNativeScreen::setContractsPathForTesting({}); }

    // Follows the search text from the field to the Filtro of the request, once by the Return key
    // and once by the button, and then to the rows.
    void listShowsTheSampleRepairsAndSearchesAsTyped()
    {
        NativeBench bench;
        KivoNativeScreen *screen = bench.open(1);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->repairs().size(), 12);
        QVERIFY(!screen->contracts().isEmpty());
        const FakeBackend::Request first = bench.sent(QStringLiteral("Query")).constFirst();
        // The two lists go together by position: Entidade is "-1", KIVO is "0" and the remaining
        // four are "%". An empty search is thus sent as a single "%", not as "%%".
        const QStringList fields{"Entidade", "KIVO", "Filtro", "Estado", "Fechado", "Aberto"};
        const QStringList expected{"-1", "0", "%", "%", "%", "%"};
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(first.field(fields[i]), expected[i]);
        }
        auto *table = bench.find<QTableView>(QStringLiteral("kivoRepairTable"));
        QCOMPARE(table->model()->rowCount(), 12);
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cliente"));

        auto *search = bench.find<QLineEdit>(QStringLiteral("kivoSearch"));
        // The blanks are typed on purpose: the text is wrapped in % signs untrimmed, so " Ana "
        // goes out as "% Ana %".
        QTest::keyClicks(search, QStringLiteral(" Ana "));
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(bench.sent(QStringLiteral("Query")).size(), 2);
        QCOMPARE(bench.sent(QStringLiteral("Query")).last().field(QStringLiteral("Filtro")), QStringLiteral("% Ana %"));
        // The second search waits for the first to end, so that the two do not overlap;
        // overlapping loads have a test of their own.
        QTRY_VERIFY(!screen->isLoading());
        search->setText(QStringLiteral("Ana"));
        QTest::mouseClick(bench.find<QPushButton>(QStringLiteral("kivoSearchButton")), Qt::LeftButton);
        QTRY_COMPARE(bench.sent(QStringLiteral("Query")).size(), 3);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(bench.sent(QStringLiteral("Query")).last().field(QStringLiteral("Filtro")), QStringLiteral("%Ana%"));
        // Two of the sample repairs match, the higher number first. The table check after it uses
        // column 1, shown above to be the customer.
        QCOMPARE(bench.numbers(), (QStringList{"1011", "1003"}));
        QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("Ana Martins"));
    }

    // The recorded operations tell which view changes load something: the list sends Query, the
    // home page Dashboard, and choosing the current view again sends nothing.
    void switchingViewsKeepsTheStateClearsTheSearchAndReloads()
    {
        NativeBench bench;
        KivoNativeScreen *screen = bench.open(1);
        QTRY_VERIFY(!screen->isLoading());
        bench.find<QLineEdit>(QStringLiteral("kivoSearch"))->setText(QStringLiteral("Ana"));
        // The search field is emptied within this call, which is why the next line checks it
        // without waiting.
        screen->setView(0);
        QCOMPARE(bench.find<QLineEdit>(QStringLiteral("kivoSearch"))->text(), QString());
        QCOMPARE(screen->repairs().size(), 12); // kept while the home page shows
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(bench.operations(), (QStringList{"Query", "Dashboard"}));
        auto *dashboard = bench.find<KivoDashboard>(QStringLiteral("kivoDashboard"));
        QCOMPARE(dashboard->data().indicators.value(QStringLiteral("Ordens")), QStringLiteral("12"));
        QVERIFY(!dashboard->data().activities.isEmpty());
        screen->setView(0); // the same view does nothing
        screen->setView(1);
        QTRY_VERIFY(!screen->isLoading());
        // Had the repeated setView(0) loaded anything, a second "Dashboard" would stand before the
        // last "Query".
        QCOMPARE(bench.operations(), (QStringList{"Query", "Dashboard", "Query"}));
        // The "Ana" left in the field before the switch must not come back as a filter.
        QCOMPARE(bench.sent(QStringLiteral("Query")).last().field(QStringLiteral("Filtro")), QStringLiteral("%"));
    }

    // This view has no load of its own, so isLoading() ends without a request. The back button
    // calls the function given to the constructor, and the route itself is left alone.
    void serviceOrderViewSendsNothingAndGoesBack()
    {
        NativeBench bench;
        KivoNativeScreen *screen = bench.open(2);
        QVERIFY(QTest::qWaitForWindowExposed(bench.window.get()));
        QTRY_VERIFY(!screen->isLoading());
        QTest::mouseClick(bench.find<QPushButton>(QStringLiteral("serviceOrderBack")), Qt::LeftButton);
        QCOMPARE(bench.backs, 1);
        QCOMPARE(bench.operations(), QStringList());
    }

    // Two reloads overlap and the order of the answers is controlled: the one for "Ana" is
    // answered at once, the one for "Diogo" is held. The older must change neither the rows nor
    // the busy state, although its answer comes first.
    void onlyTheNewerOfTwoLoadsApplies()
    {
        NativeBench bench;
        KivoNativeScreen *screen = bench.open(1);
        QTRY_VERIFY(!screen->isLoading());
        QList<FakeBackend::Request> held;
        // Only the search for "Diogo" is held back. Its request is kept, so that the sample back
        // end can answer that very request later.
        bench.script(QStringLiteral("Query"), [&](const FakeBackend::Request &request) {
            if (request.field(QStringLiteral("Filtro")) == u"%Diogo%") {
                held.append(request);
                FakeBackend::Reply reply;
                reply.hold = true;
                return reply;
            }
            return bench.backend.useSampleBackend().handle(request);
        });
        auto *search = bench.find<QLineEdit>(QStringLiteral("kivoSearch"));
        search->setText(QStringLiteral("Ana"));
        // A QCoro task starts running when it is called, so this reload begins while the field
        // says "Ana". The task is kept in a variable so that its end can be awaited once the
        // second reload is under way.
        QCoro::Task<void> older = screen->reload();
        search->setText(QStringLiteral("Diogo"));
        TaskRunner::run(screen, screen->reload());
        QVERIFY(awaitTask(std::move(older)).ok());
        // The older answer came and went: nothing of it shows, and the newer load still runs.
        QCOMPARE(screen->repairs().size(), 12);
        QVERIFY(screen->isLoading());
        QVERIFY(bench.find<QProgressBar>(QStringLiteral("kivoListBusy"))->isVisible());
        // The held request has to have reached the back end before it can be released, and it also
        // fills the list that constFirst() reads.
        QTRY_COMPARE(bench.backend.heldCount(), 1);
        bench.backend.releaseHeld(bench.backend.useSampleBackend().handle(held.constFirst()));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(bench.numbers(), QStringList{"1006"});
        QVERIFY(!bench.find<QProgressBar>(QStringLiteral("kivoListBusy"))->isVisible());
    }

    // Goes through the four states of the empty line: loading, rows, no rows, and an error. It
    // shows in the third alone.
    void noResultsOnlyWhenIdleWithoutErrorOrRows()
    {
        NativeBench bench;
        KivoNativeScreen *screen = bench.open(1);
        auto *empty = bench.find<QLabel>(QStringLiteral("kivoListEmpty"));
        // isHidden() reads the widget's own state and so also tells something before the window is
        // on screen; isVisible() would be false then in any case.
        QVERIFY(empty->isHidden()); // loading
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(empty->isHidden()); // rows
        bench.find<QLineEdit>(QStringLiteral("kivoSearch"))->setText(QStringLiteral("nada disto"));
        TaskRunner::run(screen, screen->reload());
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->repairs().isEmpty());
        QVERIFY(empty->isVisible());
        // A failure keeps the previous (empty) rows and shows its text instead.
        bench.script(QStringLiteral("Query"), [](const FakeBackend::Request &) { return nativeErrorRow(QStringLiteral("Base indisponível.")); });
        // The rows are still empty at this point, so the hidden line below shows that the error
        // takes its place.
        TaskRunner::run(screen, screen->reload());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->errorText(), std::optional<QString>(QStringLiteral("Base indisponível.")));
        QCOMPARE(bench.find<QLabel>(QStringLiteral("kivoListError"))->text(), QStringLiteral("Base indisponível."));
        QVERIFY(empty->isHidden());
    }

    // The counterpart of the failure above with rows on screen: the 12 rows of the first load
    // remain in the table while the error shows.
    void failedQueryKeepsTheRowsOnScreen()
    {
        NativeBench bench;
        KivoNativeScreen *screen = bench.open(1);
        QTRY_VERIFY(!screen->isLoading());
        bench.script(QStringLiteral("Query"), [](const FakeBackend::Request &) { return nativeErrorRow(QStringLiteral("Falhou.")); });
        TaskRunner::run(screen, screen->reload());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(bench.find<QTableView>(QStringLiteral("kivoRepairTable"))->model()->rowCount(), 12);
        QVERIFY(bench.find<QLabel>(QStringLiteral("kivoListError"))->isVisible());
    }

    // Three ways for the contracts to be of no use: no file, JSON that breaks off, and valid JSON
    // whose outermost value is an array.
    void unreadableContractsEndTheLoadQuietly_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not json") << QByteArray("{\"Create\": ");
        QTest::newRow("not an object") << QByteArray("[{\"fields\": []}]");
    }

    void unreadableContractsEndTheLoadQuietly()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("contracts.json"));
        // Empty content means that no file is written, which gives the "missing" row. The file
        // closes at the end of this block, so its bytes are on disk before the screen reads them.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // Set before the screen is built, so that the first load already finds this path.
        KivoNativeScreen::setContractsPathForTesting(path);
        NativeBench bench;
        KivoNativeScreen *screen = bench.open(1);
        QTRY_VERIFY(!screen->isLoading());
        // Without contracts the load ends before any query is sent, and no error text appears
        // either.
        QCOMPARE(bench.operations(), QStringList());
        QCOMPARE(screen->errorText(), std::nullopt);
    }

    // Each way back to the list costs one Query: the first comes from opening, the second from
    // closing the repair page, the third from closing the dialog.
    void repairPageAndCreationDialogReloadTheList()
    {
        NativeBench bench;
        KivoNativeScreen *screen = bench.open(1);
        QVERIFY(QTest::qWaitForWindowExposed(bench.window.get()));
        QTRY_VERIFY(!screen->isLoading());
        auto *table = bench.find<QTableView>(QStringLiteral("kivoRepairTable"));
        // The rows get their final heights before visualRect() is asked where the first one lies;
        // otherwise the click could miss it.
        table->resizeRowsToContents();
        // visualRect() answers in the viewport's coordinates, so the click goes to the viewport
        // and not to the table.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
        QTRY_VERIFY(qobject_cast<KivoRepairScreen *>(bench.navigator->topRoute()));
        auto *page = qobject_cast<KivoRepairScreen *>(bench.navigator->topRoute());
        QCOMPARE(page->repairId(), screen->repairs().constFirst().value(QStringLiteral("Reparacao")));
        QVERIFY(page->header().contains(QStringLiteral("Data_Fim"))); // the list's row, handed over
        QTRY_VERIFY(!page->isLoading());
        QTest::mouseClick(page->findChild<PageBar *>(QStringLiteral("kivoRepairBar"))->backButton(), Qt::LeftButton);
        QTRY_COMPARE(bench.sent(QStringLiteral("Query")).size(), 2);
        QTRY_VERIFY(!screen->isLoading());

        QTest::mouseClick(bench.find<QPushButton>(QStringLiteral("kivoCreateButton")), Qt::LeftButton);
        QTRY_VERIFY(bench.find<KivoContractDialog>(QStringLiteral("kivoContractDialog")));
        auto *dialog = bench.find<KivoContractDialog>(QStringLiteral("kivoContractDialog"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractCancel")), Qt::LeftButton);
        // Cancelling reloads the list as well, and the check after it makes sure nothing was
        // created.
        QTRY_COMPARE(bench.sent(QStringLiteral("Query")).size(), 3);
        QVERIFY(bench.sent(QStringLiteral("Create")).isEmpty());
    }

    // Runs the whole way: the form's choices and typing, the Create request, the reload that
    // follows, and the new row at the top of the list.
    void repairCreatedThroughTheFormIsInTheList()
    {
        NativeBench bench;
        KivoNativeScreen *screen = bench.open(1);
        QTRY_VERIFY(!screen->isLoading());
        QTest::mouseClick(bench.find<QPushButton>(QStringLiteral("kivoCreateButton")), Qt::LeftButton);
        QTRY_VERIFY(bench.find<KivoContractDialog>(QStringLiteral("kivoContractDialog")));
        auto *dialog = bench.find<KivoContractDialog>(QStringLiteral("kivoContractDialog"));
        auto *customer = dialog->findChild<QComboBox *>(QStringLiteral("kivoField_Entidade"));
        // The customers arrive in a reply of their own, so the box can still be empty when the
        // dialog appears.
        QTRY_VERIFY(customer->count() > 0);
        const int ana = customer->findData(QStringLiteral("C0001"));
        QVERIFY(ana >= 0);
        customer->setCurrentIndex(ana);
        // setCurrentIndex() from code does not emit activated(), which Qt keeps for choices by the
        // user. Emitting it here makes the form take the customer as chosen.
        Q_EMIT customer->activated(ana);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Descricao")), QStringLiteral("Consola"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_Orcamento")), QStringLiteral("45,90"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        QTRY_COMPARE(bench.sent(QStringLiteral("Create")).size(), 1);
        const FakeBackend::Request create = bench.sent(QStringLiteral("Create")).constFirst();
        // The amount is typed with a decimal comma and sent with a point.
        QCOMPARE(create.field(QStringLiteral("Orcamento")), QStringLiteral("45.90"));
        // An untouched yes/no field is still sent, as the word "false".
        QCOMPARE(create.field(QStringLiteral("Urgente")), QStringLiteral("false"));
        QCOMPARE(create.field(QStringLiteral("Tipo_Reparacao")), QStringLiteral("R")); // hidden, still sent
        QTRY_COMPARE(bench.sent(QStringLiteral("Query")).size(), 2);
        QTRY_VERIFY(!screen->isLoading());
        // The 12 sample repairs and the new one, which comes first. Its customer name was not
        // typed: it belongs to the chosen code C0001.
        QCOMPARE(screen->repairs().size(), 13);
        QCOMPARE(screen->repairs().first().value(QStringLiteral("Descricao")), QStringLiteral("Consola"));
        QCOMPARE(screen->repairs().first().value(QStringLiteral("Nome")), QStringLiteral("Ana Martins"));
    }

    void dashboardWithOneResultSetHasNoActivities()
    {
        NativeBench bench;
        bench.script(QStringLiteral("Dashboard"), [](const FakeBackend::Request &) {
            // A single result set, with one row of indicators. That the second set is absent must
            // count as an empty list of activities, with the usual text for it, and not as a
            // failed load.
            return OfficeBackendFixture::resultSetsReply(
                {{QStringLiteral("Empresa"), {Row{{QStringLiteral("Ordens"), QStringLiteral("3")}}}}});
        });
        KivoNativeScreen *screen = bench.open(0);
        QTRY_VERIFY(!screen->isLoading());
        auto *dashboard = bench.find<KivoDashboard>(QStringLiteral("kivoDashboard"));
        QCOMPARE(dashboard->data().indicators.value(QStringLiteral("Ordens")), QStringLiteral("3"));
        QVERIFY(dashboard->data().activities.isEmpty());
        QVERIFY(dashboard->findChild<QLabel *>(QStringLiteral("kivoNoActivities")));
    }
};

QTEST_MAIN(TestKivoNativeScreen)
#include "tst_kivo_native_screen.moc"
