/*
 * Runs the fiscal screen inside a whole workspace against a scripted backend and checks both the
 * requests it sends and what it shows. openView selects the module and waits for the entity list;
 * a search then fills the grid, and the tests tick rows, print, send mail or provoke a failure.
 * Replies arrive asynchronously, so a check has to wait until the state is no longer busy. init
 * replaces two workspace hooks, so that the grid model is watched by a model tester and print
 * descriptors land in a list. Hooks, clock and time zone are shared by the whole process, and
 * cleanup puts them back.
 */
#include "controls/jq_value_list.h"
#include "controls/search_date_field.h"
#include "core/errors/quenzor_exception.h"
#include "office/finance/fiscal/fiscal_grid_model.h"
#include "office/finance/fiscal/fiscal_view.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "platform/seams.h"

#include "fake_backend.h"
#include "key_value_rows.h"
#include "model_tester.h"
#include "office_backend_fixture.h"
#include "sample_backend.h"
#include "workspace_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <memory>

namespace {

// A held reply keeps the request open until releaseHeld supplies an answer, which lets a test act
// while the search is still waiting.
FakeBackend::Reply fiscalViewHeld()
{
    FakeBackend::Reply reply;
    reply.hold = true;
    return reply;
}

// The same text is a key in the fiscal translation tables, so the two must stay alike word for
// word.
const QString kFiscalConfigText = QStringLiteral("A configuração fiscal deste servidor está incompleta.");
} // namespace

class TestFiscalView : public QObject
{
    Q_OBJECT

private:
    // The workspace and its view are reached through this fixture, so pointers taken from them
    // must not be kept past the reset in cleanup.
    std::unique_ptr<WorkspaceFixture> m_fx;
    WorkspaceExtensions m_savedExtensions;
    QList<Row> m_printed; // descriptors handed to the print opener
    // A null value means that TZ was not set at all, which cleanup tells apart from an empty one.
    QByteArray m_savedTz;

    // Looked up anew on each call, and null until the module has been built. st and model use the
    // result without a check, so they need an open view.
    FiscalView *view() const { return m_fx->workspace()->findChild<FiscalView *>(); }
    const FiscalViewState &st() const { return view()->state(); }
    FiscalGridModel *model() const { return view()->gridModel(); }

    // The order matters: the module can be selected only once the workspace exists, and the final
    // wait is needed because a search started while the view is busy is ignored. A QTRY check that
    // fails in this helper returns from the helper alone; the calling test runs on.
    void openView()
    {
        m_fx = std::make_unique<WorkspaceFixture>();
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(m_fx->workspace());
        m_fx->workspace()->select(fiscalModuleIndex());
        QTRY_VERIFY(view());
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Fiscal.Entity.Query")), 1);
        QTRY_VERIFY(!st().busy);
    }
    // Uses key events, so the field sees the same input as from a user. An empty text types
    // nothing and leaves the field cleared.
    static void typeDate(SearchDateField *field, const QString &text)
    {
        field->editor()->selectAll();
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
        QTest::keyClicks(field->editor(), text);
    }
    // The sample's documents lie a few days back; the default period is the last 24 hours.
    void searchSample()
    {
        typeDate(view()->startField(), Clock::now().date().addDays(-10).toString(QStringLiteral("yyyy-MM-dd")));
        view()->searchButton()->click();
        QTRY_VERIFY(!st().busy);
        QVERIFY2(st().errorText.isEmpty(), qPrintable(st().errorText));
        // The tests that use this helper tick rows 0 and 1, so fewer than two rows would make them
        // meaningless.
        QVERIFY(model()->rowCount() >= 2);
    }
    // Each string is one row, written as Field=value pairs joined by "|". The handler stays
    // registered, so later searches in the same test get these rows too.
    void searchScripted(const QStringList &rows)
    {
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Fiscal.Query"), [rows](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(keyValueRows(rows));
        });
        view()->searchButton()->click();
        QTRY_VERIFY(!st().busy);
    }
    // Returns an empty row when nothing was sent, because constLast must not be called on an empty
    // list.
    Row lastRequest(const QString &action) const
    {
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        return sent.isEmpty() ? Row() : OfficeBackendFixture::requestFields(sent.constLast());
    }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model()->index(row, column).data(role);
    }
    bool tickable(int row) const
    {
        return model()->flags(model()->index(row, FiscalGridModel::checkColumn)) & Qt::ItemIsEnabled;
    }
    // Calls setData as the check box would. The order of these calls is the order of the
    // selection, which the print and mail tests rely on.
    void tickRow(int row)
    {
        QVERIFY(model()->setData(model()->index(row, FiscalGridModel::checkColumn), Qt::Checked, Qt::CheckStateRole));
    }
    QString documentAt(int row) const { return model()->recordAt(row).value(QStringLiteral("Documento")).trimmed(); }
    // Finds a row by its document, since a new search may place it elsewhere. The result is -1
    // when it is not in the grid.
    int rowOf(const QString &document) const
    {
        for (int r = 0; r < model()->rowCount(); ++r) {
            if (documentAt(r) == document) {
                return r;
            }
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        FakeBackend::trustTestCertificateAuthority();
        // Read once, before any test changes the variable.
        m_savedTz = qgetenv("TZ");
    }

    void init()
    {
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        m_printed.clear();
        // Must come before the hooks are set below; otherwise the copy would hold the test's own
        // hooks and cleanup would restore those.
        m_savedExtensions = workspaceExtensions();
        // Builds the real view with the arguments it is given and only adds the tester to its
        // model.
        workspaceExtensions().fiscalView = [](QuenzorService *service, QuenzorSession session,
                                              WorkspaceExtensions::PrintDocument onPreview,
                                              WorkspaceExtensions::PrintDocument onPrint) -> WorkspaceEmbeddedView * {
            auto *fiscal = new FiscalView(service, std::move(session), std::move(onPreview), std::move(onPrint));
            attachModelTester(fiscal->gridModel());
            return fiscal;
        };
        QList<Row> *printed = &m_printed;
        // Notes the descriptor and ends at once, without opening anything. The co_return is what
        // makes the lambda a coroutine, as it awaits nothing.
        workspaceExtensions().openFiscalPrint = [printed](QWidget *, Row descriptor,
                                                          WorkspaceExtensions::PrintLookup) -> QCoro::Task<void> {
            printed->append(descriptor);
            co_return;
        };
    }

    void cleanup()
    {
        // The workspace goes first, while the hooks and the clock it was working with are still in
        // place.
        m_fx.reset();
        workspaceExtensions() = m_savedExtensions;
        Clock::setForTesting({});
        if (m_savedTz.isNull()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", m_savedTz);
        }
        // A change to TZ reaches the C library's local time only through tzset, whichever branch
        // was taken above.
        tzset();
    }

    void openingAsksOnlyForEntitiesAndStartsADayOfHoursBack()
    {
        qputenv("TZ", "Europe/Lisbon");
        tzset();
        // 00:30 on the day after the clocks went forward: 24 hours back is still the 29th.
        const qint64 micros =
            QDateTime(QDate(2025, 3, 31), QTime(0, 30), QTimeZone("Europe/Lisbon")).toMSecsSinceEpoch() * 1000;
        // The clock counts in microseconds, hence the milliseconds times 1000. It has to be set
        // before the view opens, because the default dates are filled in then.
        Clock::setForTesting([micros] { return micros; });
        openView();
        QCOMPARE(m_fx->sent(QStringLiteral("Fiscal.Entity.Query")), 1);
        QCOMPARE(m_fx->sent(QStringLiteral("Fiscal.Query")), 0);
        // The clocks skipped an hour on 30 March, so 24 hours before 00:30 on the 31st is 23:30 on
        // the 29th. Taking off one calendar day would give the 30th.
        QCOMPARE(view()->startField()->editor()->text(), QStringLiteral("2025-03-29"));
        QCOMPARE(view()->endField()->editor()->text(), QStringLiteral("2025-03-31"));
        QCOMPARE(model()->rowCount(), 0);
        QVERIFY(!view()->printButton()->isEnabled());
        QVERIFY(!view()->emailButton()->isEnabled());
    }

    void entitiesAreDeduplicatedInPlaceWithoutBlankOrAll()
    {
        // openView is not used here, because the scripted entities must be registered before the
        // workspace sends its query.
        m_fx = std::make_unique<WorkspaceFixture>();
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Fiscal.Entity.Query"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(keyValueRows(
                {QStringLiteral("Entidade=C1|Nome=Ana"), QStringLiteral("Entidade=0|Nome=Consumidor"),
                 QStringLiteral("Entidade= |Nome=Vazio"), QStringLiteral("Entidade=C2|Nome=Bruno"),
                 QStringLiteral("Entidade= C1 |Nome=Ana Maria")}));
        });
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(m_fx->workspace());
        m_fx->workspace()->select(fiscalModuleIndex());
        // Not being busy may also mean that the query has not started yet, so the wait asks for
        // entities as well.
        QTRY_VERIFY(view() && !st().busy && !st().entities.isEmpty());
        QStringList shown;
        for (const JqValueListItem &item : view()->entityList()->items()) {
            shown.append(item.value.toString() + QLatin1Char('=') + item.label);
        }
        QCOMPARE(shown, QStringList({QStringLiteral("0=Todos"), QStringLiteral("C1=Ana Maria"), QStringLiteral("C2=Bruno")}));
    }

    void dateChecks_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("startBad");
        QTest::addColumn<bool>("endBad");
        QTest::newRow("reversed") << "2025-12-10" << "2025-12-01" << true << true;
        QTest::newRow("equal") << "2025-12-01" << "2025-12-01" << false << false;
        QTest::newRow("unreadable start") << "1a-12-01" << "2025-12-01" << true << false;
        // Compared as text, any start sorts after an empty end.
        QTest::newRow("empty end") << "2025-12-01" << "" << true << true;
        // November has 30 days. The date is refused here, not carried over into December.
        QTest::newRow("a day that does not exist") << "2025-11-31" << "2025-12-01" << true << false;
    }
    void dateChecks()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, startBad);
        QFETCH(bool, endBad);
        openView();
        typeDate(view()->startField(), start);
        typeDate(view()->endField(), end);
        view()->searchButton()->click();
        QTRY_VERIFY(!st().busy);
        const QString invalid = QStringLiteral("Data inválida.");
        QCOMPARE(view()->startError()->text(), startBad ? invalid : QString());
        QCOMPARE(view()->endError()->text(), endBad ? invalid : QString());
        // One bad date is enough to hold the request back, and an equal start and end still count
        // as a valid period.
        const bool sent = !startBad && !endBad;
        QCOMPARE(m_fx->sent(QStringLiteral("Fiscal.Query")), sent ? 1 : 0);
        if (sent) {
            const Row fields = lastRequest(QStringLiteral("Fiscal.Query"));
            QCOMPARE(fields.value(QStringLiteral("Entidade")), QStringLiteral("0"));
            QCOMPARE(fields.value(QStringLiteral("Inicio")), start);
            QCOMPARE(fields.value(QStringLiteral("Fim")), end);
        }
    }

    void rowShapesDecideFlagsMarksAndActions()
    {
        openView();
        // The rows differ in shape on purpose. An error may come as Erro or as _Erro_, with its
        // text in Erro_; the mail mark follows Email, Column1 or Column26; and the last row has no
        // Documento.
        searchScripted({
            QStringLiteral("Documento=11|Numero_Documento=FT 1|Nfe=ATCUD-1|Erro=1|Erro_=NIF errado|Email=0"),
            QStringLiteral("Documento=12|Numero_Documento=FT 2|Erro=|_Erro_=true|Column1=1"),
            QStringLiteral("Documento=13|Numero_Documento=FT 3|Erro=0|Email="),
            QStringLiteral("Numero_Documento=FT 4|Erro=0|Column26=1"),
        });
        QVERIFY2(st().errorText.isEmpty(), qPrintable(st().errorText));
        QCOMPARE(model()->rowCount(), 4);
        const QStringList errors{cell(0, FiscalGridModel::errorColumn).toString(),
                                 cell(1, FiscalGridModel::errorColumn).toString(),
                                 cell(2, FiscalGridModel::errorColumn).toString()};
        QCOMPARE(errors, QStringList({QStringLiteral("Sim"), QStringLiteral("Sim"), QStringLiteral("Não")}));
        QCOMPARE(cell(0, FiscalGridModel::errorColumn, Qt::ToolTipRole).toString(), QStringLiteral("NIF errado"));
        QCOMPARE(cell(0, FiscalGridModel::atcudColumn).toString(), QStringLiteral("ATCUD-1"));
        const QList<bool> marked{cell(0, FiscalGridModel::mailColumn, Qt::DecorationRole).isValid(),
                                 cell(1, FiscalGridModel::mailColumn, Qt::DecorationRole).isValid(),
                                 cell(2, FiscalGridModel::mailColumn, Qt::DecorationRole).isValid(),
                                 cell(3, FiscalGridModel::mailColumn, Qt::DecorationRole).isValid()};
        // Email=0 and an empty Email give no mark, while Column1=1 in the second row and
        // Column26=1 in the fourth do.
        QCOMPARE(marked, QList<bool>({false, true, false, true}));
        QVERIFY(tickable(0));
        // Without a Documento there is nothing to select or print, so both cells are disabled and
        // setData refuses the tick, leaving the selection empty.
        QVERIFY(!tickable(3));
        QVERIFY(!(model()->flags(model()->index(3, FiscalGridModel::printColumn)) & Qt::ItemIsEnabled));
        QVERIFY(!model()->setData(model()->index(3, FiscalGridModel::checkColumn), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(st().selection.isEmpty());
    }

    void printingSendsTheSelectionInTickingOrder()
    {
        openView();
        searchSample();
        const QString a = documentAt(0);
        const QString b = documentAt(1);
        // The lower row is ticked first, so the ticking order differs from the grid order and the
        // joined text must be b before a.
        tickRow(1);
        tickRow(0);
        QCOMPARE(cell(0, FiscalGridModel::checkColumn, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(cell(0, FiscalGridModel::nameColumn, Qt::BackgroundRole).isValid());
        QVERIFY(!cell(2, FiscalGridModel::nameColumn, Qt::BackgroundRole).isValid());
        QVERIFY(view()->printButton()->isEnabled());
        view()->printButton()->click();
        QTRY_COMPARE(m_printed.size(), 1);
        QTRY_VERIFY(!st().busy);
        const QString joined = b + QLatin1Char(',') + a;
        QCOMPARE(lastRequest(QStringLiteral("Fiscal.Print.Prepare")).value(QStringLiteral("Documentos")), joined);
        QCOMPARE(m_printed.first().value(QStringLiteral("Documentos")), joined);
        // A print keeps the grid and the selection.
        QCOMPARE(st().selection, QStringList({b, a}));
        QVERIFY(model()->rowCount() >= 2);
        QCOMPARE(m_fx->sent(QStringLiteral("Fiscal.Query")), 1);

        // One row's print button asks the print path for that document.
        Q_EMIT view()->grid()->clicked(model()->index(rowOf(a), FiscalGridModel::printColumn));
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Fiscal.Document.Print.Query")), 1);
        // The button in the row asks for its own document, although two rows are still ticked.
        QCOMPARE(lastRequest(QStringLiteral("Fiscal.Document.Print.Query")).value(QStringLiteral("Documento")), a);
        QTRY_VERIFY(!st().busy);
    }

    void aSuccessfulEmailSearchesAgainAndAFailedOneKeepsAll()
    {
        openView();
        searchSample();
        const QString a = documentAt(0);
        const QString b = documentAt(1);
        QVERIFY(!cell(0, FiscalGridModel::mailColumn, Qt::DecorationRole).isValid());

        // The handler below captures this by reference, so one script refuses the first mail and,
        // once the flag is turned, passes the second on to the sample backend.
        bool refuse = true;
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Fiscal.Email.Select"),
                         [&refuse, sample](const FakeBackend::Request &request) {
                             return refuse ? FakeBackend::fault(QStringLiteral("Sem ligação ao servidor de correio"))
                                           : sample->handle(request);
                         });
        tickRow(1);
        tickRow(0);
        view()->emailButton()->click();
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Fiscal.Email.Select")), 1);
        QTRY_VERIFY(!st().busy);
        QVERIFY(!st().errorText.isEmpty());
        // After a failure the selection stays as it was and no new search runs, so the same
        // documents can be sent again.
        QCOMPARE(st().selection, QStringList({b, a}));
        QCOMPARE(m_fx->sent(QStringLiteral("Fiscal.Query")), 1);

        refuse = false;
        view()->emailButton()->click();
        // The second search is what shows that the mail succeeded, so it is awaited before the
        // state is read.
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Fiscal.Query")), 2);
        QTRY_VERIFY(!st().busy);
        QVERIFY2(st().errorText.isEmpty(), qPrintable(st().errorText));
        QCOMPARE(lastRequest(QStringLiteral("Fiscal.Email.Select")).value(QStringLiteral("Documentos")),
                 b + QLatin1Char(',') + a);
        QVERIFY(st().selection.isEmpty());
        // The rows are looked up by document again, because the grid was filled anew by the second
        // search.
        QVERIFY(cell(rowOf(a), FiscalGridModel::mailColumn, Qt::DecorationRole).isValid());
        QVERIFY(cell(rowOf(b), FiscalGridModel::mailColumn, Qt::DecorationRole).isValid());
    }

    // The message is compared without its outer spaces. The same word in the code alone must not
    // bring up the configuration text.
    void incompleteConfigurationIsReadFromTheMessageOnly_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("configuration");
        QTest::newRow("print message") << " PRINT_CONFIGURATION " << "SERVICE_ERROR" << true;
        QTest::newRow("official message") << "OFFICIAL_UNAVAILABLE" << "" << true;
        QTest::newRow("code only") << "Falhou a impressão" << "PRINT_CONFIGURATION" << false;
    }
    void incompleteConfigurationIsReadFromTheMessageOnly()
    {
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(bool, configuration);
        openView();
        const QString shown = view()->message(std::make_exception_ptr(QuenzorException(message, code, true)));
        QCOMPARE(shown == kFiscalConfigText, configuration);
    }

    void aSearchFailureShowsItsMessageAndLeavesTheGridEmpty()
    {
        openView();
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Fiscal.Query"), [](const FakeBackend::Request &) {
            return FakeBackend::fault(QStringLiteral("OFFICIAL_UNAVAILABLE"));
        });
        view()->searchButton()->click();
        QTRY_VERIFY(!st().busy);
        QCOMPARE(model()->rowCount(), 0);
        QVERIFY(!view()->errorLabel()->text().isEmpty());
        // isHidden asks about the label itself, while isVisible would also depend on its parents
        // being shown.
        QVERIFY(!view()->errorLabel()->isHidden());
    }

    void aBusySearchIgnoresAnotherAndAReplyPastAClearIsDropped()
    {
        openView();
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Fiscal.Query"),
                         [](const FakeBackend::Request &) { return fiscalViewHeld(); });
        view()->searchButton()->click();
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QVERIFY(st().busy);
        QVERIFY(!view()->searchButton()->isEnabled());
        // Called directly because the button is disabled and a click on it would do nothing. The
        // call has to return without sending a second request.
        QCoro::Task<void> again = view()->search();
        Q_UNUSED(again);
        // Choosing an entity makes the waiting answer out of date, even though "0" is the value a
        // search sends by default.
        view()->chooseEntity(QStringLiteral("0"));
        // Must be set up before the reply is released, or the finished signal could be missed.
        QSignalSpy answered(&m_fx->client, &QNetworkAccessManager::finished);
        m_fx->backend.releaseHeld(
            OfficeBackendFixture::rowsReply(keyValueRows({QStringLiteral("Documento=1|Numero_Documento=FT 1")})));
        QVERIFY(answered.wait());
        QTRY_VERIFY(!st().busy);
        QCOMPARE(m_fx->sent(QStringLiteral("Fiscal.Query")), 1);
        // The released reply held one row, so an empty grid shows that it was dropped and not
        // merely empty.
        QCOMPARE(model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestFiscalView)
#include "tst_fiscal_view.moc"
