/*
 * Drives a complete workspace window against a scripted back end and checks what its lists and
 * home page send, keep and show. A test opens a module or types into the search field, waits for
 * the screen state to stop loading, then compares the requests the back end counted with the rows,
 * messages and widgets on screen. Handlers set with backend.on() replace the sample data for one
 * action, and held replies let a test act while a request is still open. The fixture is shared
 * through one member and rebuilt around every test row, so handlers and timer settings do not
 * carry over.
 */
#include "controls/indicator_card.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/texts/pos_locale_controller.h"
#include "office/finance/search/document_search_panel.h"
#include "office/home/home_chart_panel.h"
#include "office/home/home_dashboard.h"
#include "office/shell/company_workspace.h"
#include "office/shell/module_row_model.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "office_registration.h"
#include "platform/seams.h"
#include "platform/ui/dialog_room.h"
#include "platform/ui/navigator.h"

#include "await_task.h"
#include "fake_backend.h"
#include "handler_context.h"
#include "handlers/home_figures.h"
#include "office_backend_fixture.h"
#include "widget_fit.h"
#include "workspace_fixture.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {
// The back end keeps such a reply open. Tests wait for it with heldCount() and later finish it
// with releaseHeld(), which supplies the real content.
FakeBackend::Reply held()
{
    FakeBackend::Reply reply;
    reply.hold = true;
    return reply;
}

// The failure travels as an ordinary result row with Erro set to 1, so the exchange itself
// succeeds and the client has to find the error in the data.
FakeBackend::Reply listErrorRow(const QString &code, const QString &text)
{
    return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("1")},
                                                {QStringLiteral("Erro_Texto"), text},
                                                {QStringLiteral("Codigo_Erro"), code}}});
}

// Numbers run from first to first + count - 1, and only the first row carries Total. For example
// categoryRows(4, 3, 10) gives K4, K5 and K6 with Total "10" on K4. With nullopt, or with no rows,
// there is no Total field.
Rows categoryRows(int first, int count, std::optional<int> total)
{
    Rows rows;
    for (int i = first; i < first + count; ++i) {
        rows.append(Row{{QStringLiteral("Categoria"), QStringLiteral("K%1").arg(i)}, {QStringLiteral("Descricao"), QStringLiteral("Cat %1").arg(i)}});
    }
    if (total && !rows.isEmpty()) {
        rows.first().insert(QStringLiteral("Total"), QString::number(*total));
    }
    return rows;
}
} // namespace

// Qt Test runs each private slot as a test, once per row of the matching _data slot, with init()
// before and cleanup() after every row. Each row therefore starts on a newly opened home page.
class TestWorkspaceLists : public QObject
{
    Q_OBJECT

private:
    // Owned here and replaced for every test row. The accessors below look widgets up through it
    // on each call, so they do not hold on to a widget from an earlier fixture.
    std::unique_ptr<WorkspaceFixture> m_fx;

    // Gives null once the workspace is gone, for instance after a logout. state() and content()
    // dereference it without a check, so they may be called only while a workspace is open.
    WorkspaceScreen *ws() const { return m_fx->workspace(); }
    WorkspaceScreenState *state() const { return ws()->state(); }
    WorkspaceListContent *content() const { return ws()->listContent(); }
    QLineEdit *searchField() const { return content()->findChild<QLineEdit *>(QStringLiteral("searchField")); }
    QPushButton *button(const char *name) const { return content()->findChild<QPushButton *>(QLatin1String(name)); }
    QString countLine() const { return content()->findChild<QLabel *>(QStringLiteral("countLine"))->text(); }
    // Lets every reply already sent reach the client: one more exchange on the same client.
    void settle()
    {
        // Awaiting this later request shows that earlier replies have had their turn, which gives
        // meaning to a following check that nothing was sent or changed. A failed check here
        // leaves only this helper; the calling test is marked failed but runs on.
        QuenzorService other(&m_fx->client, m_fx->backend.url());
        QVERIFY(awaitTask(other.companies(m_fx->sampleSession)).ok());
    }
    // Returns at once for a module that loads nothing on entry, such as the entity list, which
    // waits for a search text.
    void openModule(int module)
    {
        ws()->select(module);
        QTRY_VERIFY(!state()->loading);
    }

private Q_SLOTS:
    // Runs once before the first init(), so the test certificates are accepted by the time a
    // fixture connects.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        // Set before the fixture is built, since the expected texts are Portuguese and the counts
        // use that locale's digit grouping.
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        m_fx = std::make_unique<WorkspaceFixture>();
        m_fx->openSample(QStringLiteral("x"));
        // Waits out the home page's first load as well, so each test begins with exactly one
        // Home.Read sent and no load under way.
        QTRY_VERIFY(ws() && !state()->loading);
    }

    void cleanup()
    {
        // The window goes before the locale is put back, so no open widget has to react to the
        // language change.
        m_fx.reset();
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }

    // In the smallest window a list's filters sit side by side without covering one another,
    // each text whole.
    void theFiltersFitTheSmallestWindow_data()
    {
        // A row with an empty panel name checks only that the module lets the window shrink; the
        // named panels are also checked for overlap and cut text.
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("panel");
        QTest::newRow("catalogue") << int(WorkspaceModules::catalog) << QStringLiteral("catalogFilterPanel");
        QTest::newRow("documents") << int(WorkspaceModules::documents) << QStringLiteral("documentFilterPanel");
        QTest::newRow("customers and suppliers") << int(WorkspaceModules::entities) << QString();
        QTest::newRow("categories") << int(WorkspaceModules::categories) << QString();
        QTest::newRow("current account") << int(WorkspaceModules::currentAccount) << QString();
        QTest::newRow("debt receipts") << int(WorkspaceModules::debtReceipts) << QString();
        QTest::newRow("document search") << int(WorkspaceModules::documentSearch) << QString();
    }

    void theFiltersFitTheSmallestWindow()
    {
        QFETCH(int, module);
        QFETCH(QString, panel);
        // Resized before the module opens, so its widgets are laid out in the small window from
        // the start. A minimum width larger than the window would push the window wider, which the
        // width check below catches.
        m_fx->window->resize(DialogRoom::smallestWindow);
        openModule(module);
        // Nothing in the module asks for more than the window has.
        QTRY_COMPARE(m_fx->window->width(), DialogRoom::smallestWindow.width());
        if (panel.isEmpty()) {
            return;
        }
        QWidget *filters = content()->findChild<QWidget *>(panel);
        QVERIFY(filters);
        // Retried because the layout may still be settling. Once nothing overlaps, the cut-text
        // check is made a single time.
        QTRY_VERIFY2(overlappingChildren(filters).isEmpty(), qPrintable(overlappingChildren(filters).join(QStringLiteral("; "))));
        QVERIFY2(cutWidgets(filters).isEmpty(), qPrintable(cutWidgets(filters).join(QStringLiteral("; "))));
    }

    void homeShowsTheIndicatorsAndCharts()
    {
        QCOMPARE(m_fx->sent(QStringLiteral("Home.Read")), 1);
        auto *dashboard = content()->findChild<HomeDashboard *>();
        QVERIFY(dashboard);
        // Counted from the same figures the sample back end serves rather than written as a
        // number, so the test follows changes in the sample data.
        int cards = 0;
        // The rows the sample back end works out for the signed-in company, read from its own database.
        SoapRequest request;
        const HandlerContext context(request, m_fx->backend.useSampleBackend().database(),
                                     SessionInfo{{}, QStringLiteral("demo"), QStringLiteral("x"), {}});
        // A row is a list of name and value pairs, and the exact pair Tipo = Grafico marks a chart
        // row. Every other row should become one indicator card.
        for (const Fields &row : HomeFigures::rows(context)) {
            cards += row.contains({QStringLiteral("Tipo"), QStringLiteral("Grafico")}) ? 0 : 1;
        }
        QCOMPARE(dashboard->cards().size(), cards);
        QCOMPARE(dashboard->charts().size(), 3);
        for (HomeChartPanel *chart : dashboard->charts()) {
            QCOMPARE(chart->points().size(), 12);
        }
        QVERIFY(content()->shownMessage().isEmpty());
    }

    // In a 1366-px-wide window every card's caption is whole: broken between words only, each
    // line within the card, all lines within the caption's room. The host keeps its content at
    // 16:10, so a window maximised on a 1366 x 768 screen, under its title and the task bar,
    // gives the office about 1116 px.
    void theCardCaptionsAreWholeInACommonWindow_data()
    {
        QTest::addColumn<QSize>("room");
        QTest::newRow("maximised on a 1366 x 768 screen") << QSize(1116, 698);
        QTest::newRow("1366 x 768 window") << QSize(1228, 768);
        QTest::newRow("1366 x 854 window") << QSize(1366, 854);
    }

    void theCardCaptionsAreWholeInACommonWindow()
    {
        QFETCH(QSize, room);
        m_fx->window->resize(room);
        auto *dashboard = content()->findChild<HomeDashboard *>();
        QVERIFY(dashboard);
        // The resize reaches the dashboard through its layout, so the column count is awaited, not
        // read once.
        QTRY_COMPARE(dashboard->cardColumnCount(), 5);
        QVERIFY(!dashboard->cards().isEmpty());
        for (const IndicatorCard *card : dashboard->cards()) {
            // Makes sure the cards have taken the new size before their captions are measured. In
            // a 1116 px room five columns leave at most 223 px a card, under the limit of 279.
            QTRY_VERIFY(card->width() < room.width() / 4);
            const IndicatorCard::CaptionLayout layout = card->captionLayout();
            const QFontMetricsF metrics(layout.font);
            // Joining the lines with spaces must give back the caption. A word split across lines,
            // a dropped word or an ellipsis would make the texts differ.
            QCOMPARE(layout.lines.join(QLatin1Char(' ')), card->caption().simplified());
            QVERIFY2(qreal(layout.lines.size()) * metrics.lineSpacing() <= layout.box.height(), qPrintable(card->caption()));
            for (const QString &line : layout.lines) {
                QVERIFY2(metrics.horizontalAdvance(line) <= layout.box.width(), qPrintable(line));
            }
            // Captions may shrink to fit, but not below this size; otherwise the fit checks above
            // could be met with unreadable text.
            QVERIFY(layout.font.pointSizeF() >= IndicatorCard::smallestCaptionSize);
            QVERIFY(card->rect().contains(layout.box.toAlignedRect()));
        }
    }

    // The home page reads its own figures whenever it is entered, whatever was shown before it.
    void theHomePageLoadsItsOwnFiguresWhenEntered_data()
    {
        QTest::addColumn<QList<int>>("path");
        // Each path lists the modules entered in turn before going back home, so the home page is
        // reached from screens with other content.
        QTest::newRow("document search, then e Fatura") << QList<int>{WorkspaceModules::documentSearch, fiscalModuleIndex()};
        QTest::newRow("repairs") << QList<int>{WorkspaceModules::kivoFirst + 1};
    }

    void theHomePageLoadsItsOwnFiguresWhenEntered()
    {
        QFETCH(QList<int>, path);
        // The extensions are shared by the whole process. The guard holds a copy and puts it back
        // even when a failed check returns early, so the registration does not leak into later
        // tests.
        const WorkspaceExtensions saved = workspaceExtensions();
        const auto restore = qScopeGuard([saved] { workspaceExtensions() = saved; });
        registerWorkspaceExtensions();
        for (int module : path) {
            ws()->select(module);
            QTRY_COMPARE(state()->selectedModule, module);
            // This module is asked to search through its panel's own signal. Waiting for rows
            // matters: the home page must then replace another module's loaded rows, not an empty
            // state.
            if (module == WorkspaceModules::documentSearch) {
                auto *panel = content()->findChild<DocumentSearchPanel *>();
                QVERIFY(panel);
                Q_EMIT panel->searchRequested();
                QTRY_VERIFY(!state()->loading && !state()->rows.isEmpty());
            }
        }
        // Read after the path is done, because init() and the steps above may already have caused
        // reads. Only the one read from entering home may be added.
        const int reads = m_fx->sent(QStringLiteral("Home.Read"));
        ws()->select(WorkspaceModules::home);
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Home.Read")), reads + 1);
        QTRY_VERIFY(!state()->loading);
        auto *dashboard = content()->findChild<HomeDashboard *>();
        QVERIFY(dashboard);
        SoapRequest request;
        const HandlerContext context(request, m_fx->backend.useSampleBackend().database(),
                                     SessionInfo{{}, QStringLiteral("demo"), QStringLiteral("x"), {}});
        QStringList expected;
        for (const Fields &row : HomeFigures::rows(context)) {
            if (!row.contains({QStringLiteral("Tipo"), QStringLiteral("Grafico")})) {
                // The result is dereferenced directly, so every row that is not a chart must have
                // a Descricao field. Captions are compared in upper case, as the cards hold them.
                expected << std::find_if(row.cbegin(), row.cend(), [](const auto &field) {
                                return field.first == u"Descricao";
                            })->second.toUpper();
            }
        }
        QStringList shown;
        for (const IndicatorCard *card : dashboard->cards()) {
            shown << card->caption();
        }
        // Compares the order as well as the texts, so cards left over from the previous module or
        // shown out of sequence fail here.
        QCOMPARE(shown, expected);
        QVERIFY(content()->shownMessage().isEmpty());
    }

    void aShortEntitySearchSendsNothing()
    {
        // Opening this module sends no query; it shows the hint about the minimum search length
        // instead.
        openModule(4);
        QCOMPARE(content()->shownMessage(), QuenzorErrorText::entitySearchMinimumHint());
        QTest::keyClicks(searchField(), QStringLiteral("ab"));
        QCOMPARE(content()->shownMessage(), QuenzorErrorText::entitySearchMinimumHint());
        // Two letters are below the minimum, so the pause timer must not even start. settle() then
        // rules out a request that was already on its way.
        QVERIFY(!state()->searchTimer()->isActive());
        settle();
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Query")), 0);
    }

    void aBurstOfTypingSendsOneQueryAfterThePause()
    {
        openModule(4);
        QElapsedTimer sinceLastKey;
        QTest::keyClicks(searchField(), QStringLiteral("sil"));
        sinceLastKey.start();
        // The extra letter and its removal bring the text back to "sil". Each key should restart
        // the pause, leaving one query with the final text and none for "silv".
        QTest::keyClick(searchField(), Qt::Key_V);
        QTest::keyClick(searchField(), Qt::Key_Backspace);
        // Restarted just after the last key was handled, so it reads slightly less than the true
        // pause. The bound of 380 ms below allows for that.
        sinceLastKey.restart();
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Query")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->sent(QStringLiteral("Entity.Query")), 1, 3000);
        QVERIFY2(sinceLastKey.elapsed() >= 380, qPrintable(QString::number(sinceLastKey.elapsed())));
        const Row fields = OfficeBackendFixture::requestFields(m_fx->backend.requestsFor(QStringLiteral("Entity.Query")).first());
        QCOMPARE(fields.value(QStringLiteral("Query")), QStringLiteral("sil"));
        QCOMPARE(fields.value(QStringLiteral("Page")), QStringLiteral("0"));
        QCOMPARE(fields.value(QStringLiteral("Limite")), QStringLiteral("50"));
        // The three status filters go out as the wildcard when the user has chosen none.
        QCOMPARE(fields.value(QStringLiteral("Aberto")), QStringLiteral("%"));
        QCOMPARE(fields.value(QStringLiteral("Fechado")), QStringLiteral("%"));
        QCOMPARE(fields.value(QStringLiteral("Divida")), QStringLiteral("%"));
        QTRY_VERIFY(!state()->loading && !state()->rows.isEmpty());
        QCOMPARE(content()->model()->rowCount(), int(state()->rows.size()));
        // Asked again after the rows have arrived, to show that showing the result did not set off
        // a second query.
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Query")), 1);
    }

    void aPercentAloneIsNotAFilter()
    {
        openModule(2);
        const int before = m_fx->sent(QStringLiteral("Document.Query"));
        QCOMPARE(before, 1); // the module's first page
        // Shortens the typing pause so the test need not wait for the normal one; the search still
        // goes through the timer.
        state()->searchTimer()->setInterval(5);
        QTest::keyClicks(searchField(), QStringLiteral("%"));
        QTRY_COMPARE(content()->shownMessage(),
                     QuenzorErrorText::localize(QStringLiteral("Indique um filtro válido para pesquisar."), QStringLiteral("INVALID_REQUEST")));
        settle();
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Query")), before);
        // The first page loaded on entry is cleared, so old rows do not stay under the message as
        // if they matched the filter.
        QVERIFY(state()->rows.isEmpty());
    }

    void aLateReplyChangesNothing_data()
    {
        QTest::addColumn<QString>("after");
        QTest::newRow("newer keystroke") << QStringLiteral("keystroke");
        QTest::newRow("module switch") << QStringLiteral("module");
        QTest::newRow("logout") << QStringLiteral("logout");
    }

    void aLateReplyChangesNothing()
    {
        QFETCH(QString, after);
        openModule(4);
        state()->searchTimer()->setInterval(5);
        // Keeps the search for "ana" open, so the event named by the data row happens between the
        // request and its reply.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Query"), [](const FakeBackend::Request &) { return held(); });
        QTest::keyClicks(searchField(), QStringLiteral("ana"));
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        if (after == QLatin1String("keystroke")) {
            // Set before the key is pressed, so the newer search cannot be sent during the test.
            // The held reply is then the only one that could change the rows.
            state()->searchTimer()->setInterval(60000); // the newer search stays waiting
            QTest::keyClick(searchField(), Qt::Key_A);
            QVERIFY(state()->searchTimer()->isActive());
        } else if (after == QLatin1String("module")) {
            // Category.Query has no handler in this test, so the module fills with the sample back
            // end's categories.
            ws()->select(6);
            QTRY_VERIFY(!state()->loading);
        } else {
            ws()->logout();
            QCOMPARE(m_fx->routes(), QList<QWidget *>{m_fx->signIn.data()});
        }
        // The workspace may be gone after a logout, and state() would dereference null, so -1
        // stands in for the row count.
        const int rowsBefore = ws() ? int(state()->rows.size()) : -1;
        // These rows, K1 to K5, differ from what the screen holds in each case. If the late reply
        // were taken, the row count or the first category would show it.
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(categoryRows(1, 5, 5)));
        settle();
        if (after == QLatin1String("logout")) {
            // After the logout there is no list left to inspect, so the test ends here, before the
            // state() calls below. Reaching this point shows that the late reply did no harm to
            // the closing frame.
            QTRY_VERIFY(!m_fx->frame);
            return;
        }
        QCOMPARE(int(state()->rows.size()), rowsBefore);
        if (after == QLatin1String("keystroke")) {
            // The keystroke had already dropped the earlier result, and its own search is still
            // waiting: the late reply neither fills the list nor stops the timer.
            QVERIFY(state()->rows.isEmpty());
            QVERIFY(state()->searchTimer()->isActive());
        } else {
            QCOMPARE(state()->selectedModule, 6);
            QCOMPARE(state()->rows.constFirst().value(QStringLiteral("Categoria")), QStringLiteral("BEB"));
        }
    }

    void loadMoreAppendsTheNextPage()
    {
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Category.Query"), [](const FakeBackend::Request &request) {
            const int page = OfficeBackendFixture::requestFields(request).value(QStringLiteral("Page")).toInt();
            // The first page is answered at once and later ones are held, which gives time to look
            // at the list while the next page loads.
            return page == 0 ? OfficeBackendFixture::rowsReply(categoryRows(1, 3, 10)) : held();
        });
        openModule(6);
        QCOMPARE(countLine(), QStringLiteral("3 de 10 resultados"));
        QPushButton *more = button("loadMoreButton");
        QVERIFY(more->isVisible() && more->isEnabled());
        // Attached after the first page is in, so the spies record only what loading more does to
        // the model.
        QSignalSpy reset(content()->model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(content()->model(), &QAbstractItemModel::rowsInserted);
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        // Disabled while the request is open, so a second click cannot ask for the same page
        // again.
        QVERIFY(!more->isEnabled());
        QCOMPARE(content()->model()->rowCount(), 3); // earlier rows stay while the next page loads
        QCOMPARE(OfficeBackendFixture::requestFields(m_fx->backend.requestsFor(QStringLiteral("Category.Query")).last())
                     .value(QStringLiteral("Page")),
                 QStringLiteral("1"));
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(categoryRows(4, 3, 10)));
        QTRY_VERIFY(!state()->loading);
        QCOMPARE(countLine(), QStringLiteral("6 de 10 resultados"));
        QCOMPARE(state()->currentPage, 1);
        // The page must arrive as one insertion and no reset, because a model reset makes attached
        // views drop their selection and current row.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 1);
        // Row 5 is the sixth record counting from zero, so K6 there shows the new page placed
        // after K1 to K3.
        QCOMPARE(content()->model()->recordAt(5).value(QStringLiteral("Categoria")), QStringLiteral("K6"));
        QVERIFY(more->isEnabled());
    }

    // A chosen sort holds for the next page too, and the count line says it covers what is loaded.
    void aSortStaysAfterLoadMore()
    {
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Category.Query"), [](const FakeBackend::Request &request) {
            const int page = OfficeBackendFixture::requestFields(request).value(QStringLiteral("Page")).toInt();
            // The total of 12400 is large enough to need digit grouping, so the count line's
            // number format is tested too.
            return OfficeBackendFixture::rowsReply(page == 0 ? categoryRows(1, 3, 12400) : categoryRows(4, 3, 12400));
        });
        openModule(6);
        auto *table = content()->findChild<QTableView *>();
        QVERIFY(table);
        QHeaderView *header = table->horizontalHeader();
        const int code = 0;
        QCOMPARE(table->model()->headerData(code, Qt::Horizontal).toString(), QStringLiteral("Código"));
        // The first click sorts ascending and the second reverses it. Ascending order would leave
        // K1 on top, so K3 in the first row shows that both clicks took effect.
        for (int click = 0; click < 2; ++click) { // descending
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(code) + 5, header->height() / 2));
        }
        // Read through the table's own model, which gives the order on screen, sort included.
        QTRY_COMPARE(table->model()->index(0, code).data().toString(), QStringLiteral("K3"));
        // The thousands are separated by a no-break space, so a plain space in the expected text
        // would not match.
        QCOMPARE(countLine(), QStringLiteral("Ordenado: 3 de 12\u00a0400 carregados"));
        QTest::mouseClick(button("loadMoreButton"), Qt::LeftButton);
        QTRY_COMPARE(table->model()->rowCount(), 6);
        QTRY_VERIFY(!state()->loading);
        // K6 comes from the second page. On top, it shows that the new rows were sorted in among
        // the earlier ones and not just added below them.
        QTRY_COMPARE(table->model()->index(0, code).data().toString(), QStringLiteral("K6"));
        QStringList shown;
        for (int row = 0; row < 6; ++row) {
            shown << table->model()->index(row, code).data().toString();
        }
        // The outer parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(shown, (QStringList{"K6", "K5", "K4", "K3", "K2", "K1"}));
        QCOMPARE(countLine(), QStringLiteral("Ordenado: 6 de 12\u00a0400 carregados"));
    }

    // Widths follow what the list holds and the window: a long code is not cut at its fixed
    // width, a long description is whole, and the columns fill the table as the window grows.
    void columnsFollowTheContentAndTheWindow()
    {
        const QString code = QStringLiteral("ESPECIAL-INVERNO-2026-SUL");
        const QString description = QStringLiteral("Bebidas quentes de época servidas ao balcão e na esplanada");
        // Captures copies, because the handler stays registered in the fixture until cleanup(),
        // after this function's locals are gone.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Category.Query"), [=](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(
                {Row{{QStringLiteral("Categoria"), code}, {QStringLiteral("Descricao"), description}}});
        });
        openModule(6);
        QTableView *table = content()->table();
        QHeaderView *header = table->horizontalHeader();
        const QFontMetrics metrics(table->font());
        QTRY_VERIFY(header->sectionSize(0) >= metrics.horizontalAdvance(code) + 20);
        QVERIFY(header->sectionSize(1) >= metrics.horizontalAdvance(description) + 20);
        // The columns together fill the viewport but do not go below 1040 px: a viewport of 900
        // would still give 1040, one of 1200 gives 1200.
        QTRY_COMPARE(header->length(), qMax(1040, table->viewport()->width()));
        const int before = header->sectionSize(1);
        m_fx->window->resize(1700, 800);
        QTRY_VERIFY(header->sectionSize(1) > before);
        // The larger window leaves the viewport wider than the 1040 px floor, so the columns must
        // match it exactly.
        QTRY_COMPARE(header->length(), table->viewport()->width());
        // Exact after the growth, so the code column took none of the added width; that went to
        // the description.
        QCOMPARE(header->sectionSize(0), metrics.horizontalAdvance(code) + 26); // fixed: as its text needs
    }

    void totalsFromTheReply_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("total"); // empty: no Total field
        // kept is the number of rows the list holds, count the total it reports. Loading more is
        // offered only when kept is below count, as with 20 of 40.
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("count");
        QTest::newRow("no Total counts the rows") << 6 << 4 << QString() << 4 << 4;
        QTest::newRow("Total not an integer counts the rows") << 6 << 4 << QStringLiteral("x") << 4 << 4;
        QTest::newRow("catalogue counts the whole catalogue") << 5 << 20 << QStringLiteral("40") << 20 << 40;
        QTest::newRow("catalogue under a page") << 5 << 3 << QStringLiteral("3") << 3 << 3;
    }

    void totalsFromTheReply()
    {
        QFETCH(int, module);
        QFETCH(int, rows);
        QFETCH(QString, total);
        QFETCH(int, kept);
        QFETCH(int, count);
        const QString action = module == 5 ? QStringLiteral("Catalog.Query") : QStringLiteral("Category.Query");
        m_fx->backend.on(QStringLiteral("JQ"), action, [rows, total](const FakeBackend::Request &) {
            // Built without a total because categoryRows() takes only an integer. The text is put
            // in afterwards, so a value such as "x" can reach the client unchanged.
            Rows reply = categoryRows(1, rows, std::nullopt);
            if (!total.isEmpty()) {
                reply.first().insert(QStringLiteral("Total"), total);
            }
            return OfficeBackendFixture::rowsReply(reply);
        });
        // The catalogue loads the whole catalogue's first page as it opens.
        ws()->select(module);
        // Waits for the request itself before looking at the loading flag, so the checks below
        // cannot run on the state from before the load.
        QTRY_COMPARE(m_fx->sent(action), 1);
        QTRY_VERIFY(!state()->loading);
        QCOMPARE(int(state()->rows.size()), kept);
        QCOMPARE(state()->totalCount, count);
        // With 20 rows of 40 the button shows; with 3 of 3, or 4 rows and no usable Total,
        // everything is loaded and it stays hidden.
        QCOMPARE(button("loadMoreButton")->isVisible(), kept < count);
        if (module == 5) {
            const Row fields = OfficeBackendFixture::requestFields(m_fx->backend.requestsFor(action).first());
            QCOMPARE(fields.value(QStringLiteral("Limite")), QStringLiteral("20"));
        }
    }

    void failuresOfTheLoad_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        // Whether the message comes with a retry button. An unknown action is treated as an empty
        // result, so it offers none.
        QTest::addColumn<bool>("card");
        QTest::newRow("action unknown is no data") << QStringLiteral("ACTION_UNKNOWN") << QStringLiteral("Sem resultados para esta consulta.") << false;
        QTest::newRow("other errors in the card") << QStringLiteral("SERVICE_ERROR")
                                                  << QuenzorErrorText::localize(QStringLiteral("Base de dados ocupada"), QStringLiteral("SERVICE_ERROR"), true)
                                                  << true;
    }

    void failuresOfTheLoad()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QFETCH(bool, card);
        // Answers every query with the same failure, so the retry below fails too and must end in
        // the same message.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Category.Query"),
                         [code](const FakeBackend::Request &) { return listErrorRow(code, QStringLiteral("Base de dados ocupada")); });
        openModule(6);
        QCOMPARE(content()->shownMessage(), shown);
        auto *retry = button("retryButton");
        QCOMPARE(retry->isVisible(), card);
        if (card) {
            QTest::mouseClick(retry, Qt::LeftButton);
            // The second query proves that the button repeats the load; waiting for loading to end
            // then makes sure the message read is the one after the retry.
            QTRY_COMPARE(m_fx->sent(QStringLiteral("Category.Query")), 2);
            QTRY_VERIFY(!state()->loading);
            QCOMPARE(content()->shownMessage(), shown);
        }
    }

    void anEndedSessionClosesTheFrame()
    {
        // Set after init() has already loaded the home page, so the session looks valid until F5
        // reads the figures again.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Home.Read"), [](const FakeBackend::Request &) {
            return listErrorRow(QStringLiteral("SESSION_INVALID"), QStringLiteral("Sessão inválida"));
        });
        QTest::keyClick(ws(), Qt::Key_F5);
        QDialog *dialog = nullptr;
        // The assignment inside the condition repeats the search on each try and keeps the dialog
        // once it appears.
        QTRY_VERIFY((dialog = m_fx->window->findChild<QDialog *>(QStringLiteral("sessionEndedDialog"))));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("sessionEndedOk")), Qt::LeftButton);
        // Only the sign-in page may remain in the route list after the dialog is confirmed.
        QTRY_COMPARE(m_fx->routes(), QList<QWidget *>{m_fx->signIn.data()});
    }

    void aFailureNobodyWordsReachesTheCard()
    {
        // A reply that is not a SOAP envelope at all.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Category.Query"), [](const FakeBackend::Request &) {
            // The body cannot be parsed, so there is no error code or text from the service to
            // show. The test asks only for some message and a way to retry, not for particular
            // words.
            FakeBackend::Reply reply;
            reply.body = "<<not xml";
            return reply;
        });
        openModule(6);
        QVERIFY(!content()->shownMessage().isEmpty());
        QVERIFY(button("retryButton")->isVisible());
        QVERIFY(state()->rows.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included after it for the slots to be found and linked.
QTEST_MAIN(TestWorkspaceLists)
#include "tst_workspace_lists.moc"
