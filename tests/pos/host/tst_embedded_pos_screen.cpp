/*
 * Drives an embedded POS page through a real navigator, against a fake back end and fake plugins,
 * and checks what the page shows, which language it applies and what its push returns. Each test
 * opens the page as a coroutine that records its result, then polls the event loop until the page
 * has settled before asserting. Tests share one backend, window and navigator, which init() builds
 * afresh and cleanup() tears down. Settings are written through the config service, so they must
 * be stored before the page reads them.
 */
#include "core/client/pos_session_navigation.h"
#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/host/embedded_pos_screen.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_inputs.h"
#include "pos/sale/classic_ticket.h"
#include "pos/sale/classic_workspace.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>


namespace {

// Receives the result of a push that is awaited elsewhere. The flag is needed because a finished
// push can return an empty result, which looks the same as one that has not ended.
struct PushOutcome
{
    bool done = false;
    RouteResult result;
};

// Suspends until the page leaves the navigator. The shared pointer is taken by value, so the
// coroutine frame keeps the outcome alive even if the test function has already returned.
QCoro::Task<void> pushAndRecord(Navigator *navigator, QWidget *page, std::shared_ptr<PushOutcome> outcome)
{
    outcome->result = co_await navigator->push(page);
    // Set after the result, so a test that sees the flag can read the result at once.
    outcome->done = true;
}

// Same recording as pushAndRecord(), for a bare dialog lying on top of the page.
QCoro::Task<void> openDialog(Navigator *navigator, std::shared_ptr<PushOutcome> outcome)
{
    outcome->result = co_await navigator->showDialog(new QDialog);
    outcome->done = true;
}

} // namespace

class TestEmbeddedPosScreen : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<QWidget> m_window;
    // Replaced by init() for each new window and not cleared by cleanup(), so use it only while a
    // test is running.
    Navigator *m_navigator = nullptr;

    // Builds a session in which only the row, which decides access, and the language vary between
    // tests.
    QuenzorSession session(const Row &row, const QString &language = QStringLiteral("PT"))
    {
        QuenzorSession s;
        s.sessionId = m_backend->sampleSession();
        s.company = QStringLiteral("x");
        s.description = QStringLiteral("Restaurante Exemplo");
        s.user = QStringLiteral("demo");
        s.language = language;
        s.row = row;
        return s;
    }

    // Level 1 alone is enough for access, so no POS or TPV flag is needed.
    static Row allowedRow() { return Row{{QStringLiteral("Nivel"), QStringLiteral("1")}}; }

    // Starts the push and returns without waiting for the page to load, so callers must poll with
    // settled() or body(). The page comes back as a QPointer because leaving the route destroys
    // it, and tests check that it turns null.
    std::pair<QPointer<EmbeddedPosScreen>, std::shared_ptr<PushOutcome>> open(const QuenzorSession &s)
    {
        auto outcome = std::make_shared<PushOutcome>();
        QPointer<EmbeddedPosScreen> page = new EmbeddedPosScreen(s, m_backend->url());
        TaskRunner::run(m_window.get(), pushAndRecord(m_navigator, page, outcome));
        return {page, outcome};
    }

    // True once the page has reached a state that can be asserted: refused, or a workspace that is
    // idle and has its categories. Idleness alone would not show that the layout has arrived. A
    // failed load does not count, so a wait on it runs into the timeout. The page must still
    // exist.
    static bool settled(const EmbeddedPosScreen *page)
    {
        return page->body() == EmbeddedPosScreen::Body::accessDenied
               || (page->workspace() && !page->workspace()->isBusy()
                   && !page->workspace()->terminal().categories().isEmpty());
    }

    // Saves a whole configuration built from defaults, so every call sets both terminal and
    // language. Leaving out the language stores pt-PT again.
    void store(PosTerminal terminal, const QString &language = QStringLiteral("pt-PT"))
    {
        AppConfig config;
        config.terminal = terminal;
        config.speechLocale = language;
        QVERIFY(awaitTask(ConfigService::save(config)).ok());
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        // Drops the language code left by an earlier test; otherwise the language checks could
        // pass on a stale value.
        PosLocaleController::useConfiguredCode(std::nullopt);
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1100, 720);
        m_navigator = new Navigator(m_window.get());
        // The base route under the page. It counts as one, so page plus dialog gives a route count
        // of three.
        m_navigator->resetTo(new QLabel(QStringLiteral("office")));
        // Widgets report isVisible() only when their window is shown, and the visibility checks
        // rely on that.
        m_window->show();
    }
    void cleanup()
    {
        // The window goes first, so its widgets are gone before the backend they talk to.
        m_window.reset();
        m_backend.reset();
        PosLocaleController::followDevice();
    }

    // Covers level and flag together: level 1 ignores the flag, while level 2 or an empty level
    // needs a positive one.
    void accessDecidesWhatThePageHolds_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("level 1 with blanks opens even with POS 0")
            << Row{{QStringLiteral("Nivel"), QStringLiteral(" 1 ")}, {QStringLiteral("POS"), QStringLiteral("0")}} << true;
        QTest::newRow("level 2 with TPV SIM opens")
            << Row{{QStringLiteral("Nivel"), QStringLiteral("2")}, {QStringLiteral("TPV"), QStringLiteral("SIM")}} << true;
        // POS holds 0, which counts as filled, so the later TPV value sim is not consulted and
        // access is refused.
        QTest::newRow("level 2: the first filled flag (POS 0) decides")
            << Row{{QStringLiteral("Nivel"), QStringLiteral("2")}, {QStringLiteral("POS"), QStringLiteral("0")},
                   {QStringLiteral("TPV"), QStringLiteral("sim")}}
            << false;
        QTest::newRow("level 2 without a flag is refused") << Row{{QStringLiteral("Nivel"), QStringLiteral("2")}} << false;
        // The key is written Pos here and the value is yes, so neither the exact case of the key
        // nor the word SIM is required.
        QTest::newRow("empty level: the flag alone decides")
            << Row{{QStringLiteral("Nivel"), QString()}, {QStringLiteral("Pos"), QStringLiteral("yes")}} << true;
        QTest::newRow("empty level without a flag is refused") << Row{{QStringLiteral("Nivel"), QString()}} << false;
    }

    void accessDecidesWhatThePageHolds()
    {
        QFETCH(Row, row);
        QFETCH(bool, allowed);
        auto [page, outcome] = open(session(row));
        QTRY_VERIFY(page->body() != EmbeddedPosScreen::Body::progress);
        QTRY_VERIFY(settled(page));
        // The label exists in both outcomes and is merely hidden when access is granted, so it can
        // be read without a null check.
        auto *denied = page->findChild<QLabel *>(QStringLiteral("posAccessDenied"));
        QCOMPARE(page->findChild<ClassicWorkspace *>() != nullptr, allowed);
        QCOMPARE(denied->isVisible(), !allowed);
        if (!allowed) {
            QCOMPARE(denied->text(), QStringLiteral("Este utilizador não tem acesso ao POS."));
            // A refused user must not cause any configuration request to the back end.
            QVERIFY(m_backend->requestsFor(QStringLiteral("POS.Config")).isEmpty());
        } else {
            // The workspace of the default kind, on the session's back end, in Roboto.
            QCOMPARE(page->workspace()->inputs().terminal, PosTerminal::restaurante);
            QCOMPARE(page->workspace()->font().family(), QStringLiteral("Roboto"));
        }
        QCOMPARE(page->bar()->title(), QStringLiteral("POS · Restaurante Exemplo"));
        QCOMPARE(page->bar()->backButton()->toolTip(), QStringLiteral("Voltar ao Quenzor"));
    }

    void languageFollowsSettingsThenSession_data()
    {
        QTest::addColumn<QString>("sessionLanguage");
        QTest::addColumn<QString>("stored"); // "" stores nothing
        QTest::addColumn<QString>("expected");
        QTest::newRow("br without settings") << QStringLiteral("br") << QString() << QStringLiteral("pt-BR");
        QTest::newRow("US without settings") << QStringLiteral("US") << QString() << QStringLiteral("en-US");
        // A code that matches no known language ends up as en-GB, not as the device language.
        QTest::newRow("unknown code") << QStringLiteral("QQ") << QString() << QStringLiteral("en-GB");
        QTest::newRow("stored settings win over br") << QStringLiteral("br") << QStringLiteral("en-US")
                                                     << QStringLiteral("en-US");
        QTest::newRow("stored settings win over unknown")
            << QStringLiteral("QQ") << QStringLiteral("pt-PT") << QStringLiteral("pt-PT");
    }

    void languageFollowsSettingsThenSession()
    {
        QFETCH(QString, sessionLanguage);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        if (!stored.isEmpty()) {
            store(PosTerminal::restaurante, stored);
        }
        // A refused operator: the language is applied without a sale workspace.
        auto [page, outcome] = open(session(Row{{QStringLiteral("Nivel"), QStringLiteral("5")}}, sessionLanguage));
        // The language is checked only after the refusal shows, since the settings are read
        // asynchronously.
        QTRY_COMPARE(page->body(), EmbeddedPosScreen::Body::accessDenied);
        QCOMPARE(PosLocaleController::configuredCode(), std::optional(expected));
    }

    void failingStoreOffersRetry()
    {
        // Must be set before the page opens, because opening it triggers the read.
        m_fakes.preferences->failReads = true;
        auto [page, outcome] = open(session(allowedRow()));
        QTRY_COMPARE(page->body(), EmbeddedPosScreen::Body::loadFailed);
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("posConfigFailed"))->isVisible());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("posConfigFailed"))->text(),
                 QStringLiteral("Não foi possível ler a configuração do POS."));
        QVERIFY(page->findChild<ClassicWorkspace *>() == nullptr);

        // Reads work again from here, so the retry click below can succeed.
        m_fakes.preferences->failReads = false;
        QList<EmbeddedPosScreen::Body> bodies;
        // Connected before the click, because the progress state may pass too quickly for polling
        // to catch. The recorded list should start with progress and end with workspace.
        connect(page, &EmbeddedPosScreen::bodyChanged, this, [&bodies, page] { bodies << page->body(); });
        auto *retry = page->findChild<QPushButton *>(QStringLiteral("posConfigRetry"));
        QCOMPARE(retry->text(), QStringLiteral("Tentar novamente"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(settled(page));
        QCOMPARE(bodies.first(), EmbeddedPosScreen::Body::progress);
        QCOMPARE(bodies.last(), EmbeddedPosScreen::Body::workspace);
    }

    // Session expiry must unwind everything above the base route: three routes drop to one, and
    // both pending pushes finish.
    void expiryClosesDialogAndPageWithTrue()
    {
        auto [page, outcome] = open(session(allowedRow()));
        QTRY_VERIFY(settled(page));
        auto dialog = std::make_shared<PushOutcome>();
        TaskRunner::run(m_window.get(), openDialog(m_navigator, dialog));
        QTRY_COMPARE(m_navigator->routeCount(), 3);

        QVERIFY(awaitTask(PosSessionNavigation::warnAndReturnToLogin()).ok());
        QTRY_VERIFY(outcome->done);
        // Checked without polling: the dialog above the page has to be finished by the time the
        // page's own push is.
        QVERIFY(dialog->done);
        // True tells the opener that the session expired; the back arrow yields an empty result
        // instead.
        QCOMPARE(outcome->result, RouteResult(QVariant(true)));
        QCOMPARE(m_navigator->routeCount(), 1);
        // Polled because the widget may be deleted only after its route has closed.
        QTRY_VERIFY(!page);
        QVERIFY(!PosSessionNavigation::hasSessionExpiredHandler());
    }

    void backArrowReturnsNothing()
    {
        auto [page, outcome] = open(session(allowedRow()));
        QTRY_VERIFY(settled(page));
        QTest::mouseClick(page->bar()->backButton(), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->result, RouteResult());
    }

    // The expiry handler is one slot shared by all pages. Destroying the older page must leave the
    // newer page's handler in place, and destroying the newer one must empty the slot.
    void aSecondPageKeepsTheSlot()
    {
        const Row refused{{QStringLiteral("Nivel"), QStringLiteral("5")}};
        auto first = std::make_unique<EmbeddedPosScreen>(session(refused), m_backend->url());
        auto second = std::make_unique<EmbeddedPosScreen>(session(refused), m_backend->url());
        first.reset();
        QVERIFY(PosSessionNavigation::hasSessionExpiredHandler());
        second.reset();
        QVERIFY(!PosSessionNavigation::hasSessionExpiredHandler());
    }

    void changedTerminalKindGivesANewWorkspace()
    {
        store(PosTerminal::restaurante);
        auto [page, outcome] = open(session(allowedRow()));
        QTRY_VERIFY(settled(page));
        // A QPointer, so the test can tell that the old workspace was really destroyed and not
        // just reconfigured.
        QPointer<ClassicWorkspace> before = page->workspace();
        QCOMPARE(before->inputs().terminal, PosTerminal::restaurante);

        TaskRunner::run(before.data(), before->inputs().onConfigure());
        QTRY_COMPARE(m_navigator->topRoute()->objectName(), QStringLiteral("posConfigPage"));
        auto *bar = m_navigator->topRoute()->findChild<PageBar *>();
        QCOMPARE(bar->title(), QStringLiteral("Configuração POS"));
        QCOMPARE(bar->backButton()->toolTip(), QStringLiteral("Voltar ao POS"));
        // Saved behind the open settings page and before going back, since the sale page picks up
        // the change on return.
        store(PosTerminal::balcao);
        QTest::mouseClick(bar->backButton(), Qt::LeftButton);

        QTRY_COMPARE(m_navigator->topRoute(), page.data());
        // The null check covers the moment when the old workspace is gone and the new one is not
        // yet there.
        QTRY_VERIFY(page->workspace() && page->workspace()->inputs().terminal == PosTerminal::balcao);
        QTRY_VERIFY(!before);
        QTRY_VERIFY(settled(page));
        QCOMPARE(page->workspace()->screen()->inputs().positionKind, QStringLiteral("Comanda"));
        // Only the workspace was swapped; the page itself is still on the route stack.
        QVERIFY(!outcome->done);
    }

    // Saved in another language, the sale screen is drawn anew in it, back on the open table.
    void changedLanguageKeepsTheOpenTable()
    {
        store(PosTerminal::restaurante);
        auto [page, outcome] = open(session(allowedRow()));
        QTRY_VERIFY(settled(page));
        QPointer<ClassicWorkspace> before = page->workspace();
        before->screen()->inputs().onPositionChanged(QStringLiteral("7"));
        // Waits for the table change to finish, so that table 7 is really the open one before the
        // settings are opened.
        QTRY_VERIFY(!before->isBusy() && before->ticket().activeMesa() == u"7");

        TaskRunner::run(before.data(), before->inputs().onConfigure());
        QTRY_COMPARE(m_navigator->topRoute()->objectName(), QStringLiteral("posConfigPage"));
        // The terminal kind stays the same, so the language alone causes the rebuild.
        store(PosTerminal::restaurante, QStringLiteral("de-DE"));
        QTest::mouseClick(m_navigator->topRoute()->findChild<PageBar *>()->backButton(), Qt::LeftButton);

        QTRY_COMPARE(m_navigator->topRoute(), page.data());
        QTRY_VERIFY(!before);
        QTRY_VERIFY(page->workspace() && settled(page));
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>(QStringLiteral("de-DE")));
        QTRY_VERIFY(!page->workspace()->isBusy());
        QCOMPARE(page->workspace()->ticket().activeMesa(), QStringLiteral("7"));
        // The screen pads the table number to two digits: ticket table 7 appears as 07.
        QCOMPARE(page->workspace()->screen()->inputs().positionText, std::optional<QString>(QStringLiteral("07")));
        QVERIFY(!outcome->done);
    }

    void sampleBackEndSaleOnTableZero()
    {
        auto [page, outcome] = open(session(allowedRow()));
        QTRY_VERIFY(settled(page));
        // A plain pointer is enough here, as nothing in this test replaces the workspace.
        ClassicWorkspace *workspace = page->workspace();
        // The seeded open ticket of table 0 and the categories of the sample layout.
        QTRY_VERIFY(!workspace->ticket().talao().isEmpty());
        QCOMPARE(workspace->ticket().activeMesa(), QStringLiteral("0"));
        QVERIFY(workspace->terminal().categories().size() >= 11);
        // The sale starts with no customer attached.
        QCOMPARE(workspace->customer().customer().customer.has_value(), false);
    }
};

// The class with Q_OBJECT lives in this source file, so its moc output has to be included at the
// end.
QTEST_MAIN(TestEmbeddedPosScreen)
#include "tst_embedded_pos_screen.moc"
