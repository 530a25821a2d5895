/*
 * Tests the frame around the office workspace, which reads the list of companies and replaces the
 * workspace when another one is chosen. Each test gets a new fixture from init(), scripts the fake
 * back end's answers to Company.List and Company.Select, opens the frame and acts through its
 * widgets. A handler has to be in place before its request is sent, and a later one for the same
 * action replaces the earlier. Held replies stay pending until releaseHeld(), which lets a test
 * look at the state in between. Results are read from the frame, the navigator's routes and the
 * requests the back end received.
 */
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/texts/pos_locale_controller.h"
#include "office/shell/company_workspace.h"
#include "office/shell/workspace_screen.h"
#include "platform/seams.h"
#include "platform/ui/input_barrier.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "workspace_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
// Session ids for E1 and E2. They differ so that a test can tell which session the frame is on and
// which one a request was sent with.
const QString guidA = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString guidB = QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");

Row companyRow(const QString &code, const QString &description)
{
    return Row{{QStringLiteral("Empresa"), code}, {QStringLiteral("Descricao"), description}};
}

QStringList comboCodes(const QComboBox *box)
{
    // Reads the codes kept as item data, as the visible text is the description. The order is
    // kept, so a comparison checks that too.
    QStringList codes;
    for (int i = 0; i < box->count(); ++i) {
        codes.append(box->itemData(i).toString());
    }
    return codes;
}
} // namespace

class TestCompanyWorkspace : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkspaceFixture> m_fx;

    QComboBox *selector() const
    {
        // Looked up again on each call, because a switch replaces the workspace and the selector
        // with it. Null while there is no workspace, as after an unconfirmed switch.
        return m_fx->workspace() ? m_fx->workspace()->findChild<QComboBox *>(QStringLiteral("company-selector")) : nullptr;
    }
    QPushButton *retry() const
    {
        return m_fx->workspace() ? m_fx->workspace()->findChild<QPushButton *>(QStringLiteral("companyRetryButton"))
                                 : nullptr;
    }
    void installCompanies(QList<Row> companies, QList<Row> sessions)
    {
        // `sessions` are the rows that answer Company.Select; tests that never switch, or script
        // that answer themselves, pass none.
        OfficeBackendFixture::installCompanyList(m_fx->backend, std::move(companies));
        OfficeBackendFixture::installCompanySelect(m_fx->backend, std::move(sessions));
    }
    void openLoaded()
    {
        // Starts on E1 with guidA. Loading also ends when the list could not be used, so the
        // failure tests can open the frame this way too.
        m_fx->open({WorkspaceFixture::session(QStringLiteral("E1"), guidA, QStringLiteral("PT"))});
        QTRY_VERIFY(m_fx->frame && !m_fx->frame->isLoading());
    }
    void choose(const QString &code)
    {
        QComboBox *box = selector();
        // Visible to the frame (a page pushed over it hides it, as a nested workspace would).
        QVERIFY(box && box->isVisibleTo(m_fx->frame) && box->isEnabled());
        const int index = box->findData(code);
        // findData() gives -1 for a code that is not in the list. A failed check leaves choose()
        // only, and the test itself runs on.
        QVERIFY(index >= 0);
        // Qt emits activated() for a user's choice but not for setCurrentIndex(), so the signal is
        // sent by hand. It goes out even when the index stays the same, which is how a test can
        // choose the company already current.
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        // Set before followDevice(), so that the controller follows pt-PT and not the language of
        // the machine running the tests.
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        PosLocaleController::followDevice();
        m_fx = std::make_unique<WorkspaceFixture>();
    }

    void cleanup()
    {
        // The frame goes first, while the locale and deadline of its test still apply; the
        // process-wide settings are reset after it.
        m_fx.reset();
        QuenzorService::setDeadlineForTesting(std::nullopt);
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }

    void startReadsTheCompaniesOnceAndShowsTheCurrentOne()
    {
        installCompanies({companyRow(QStringLiteral("E1"), QStringLiteral("Loja Um")),
                          companyRow(QStringLiteral("E2"), QStringLiteral("Loja Dois"))},
                         {});
        // Takes the place of the list handler just installed, so that the state before the answer
        // can be seen.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Company.List"), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply = OfficeBackendFixture::rowsReply(
                {companyRow(QStringLiteral("E1"), QStringLiteral("Loja Um")),
                 companyRow(QStringLiteral("E2"), QStringLiteral("Loja Dois"))});
            reply.hold = true;
            return reply;
        });
        // The first session is the one opened: E1 is shown, and its GB gives en-GB although the
        // device is set to pt-PT.
        m_fx->open({WorkspaceFixture::session(QStringLiteral("E1"), guidA, QStringLiteral("GB")),
                    WorkspaceFixture::session(QStringLiteral("E2"), guidB, QStringLiteral("PT"))});
        // Before the list arrives: the current company alone, not selectable yet.
        QCOMPARE(comboCodes(selector()), QStringList{QStringLiteral("E1")});
        QVERIFY(!selector()->isEnabled());
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>(QStringLiteral("en-GB")));
        // The request has to reach the back end before releaseHeld(), or there would be no pending
        // reply to release.
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);

        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(
            {companyRow(QStringLiteral("E1"), QStringLiteral("Loja Um")),
             companyRow(QStringLiteral("E2"), QStringLiteral("Loja Dois"))}));
        QTRY_VERIFY(!m_fx->frame->isLoading());
        QCOMPARE(comboCodes(selector()), (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
        QCOMPARE(selector()->currentText(), QStringLiteral("Loja Um"));
        QVERIFY(selector()->isEnabled());
        QCOMPARE(m_fx->sent(QStringLiteral("Company.List")), 1);
        // The key joins the company code and the session id, so a new session changes it even
        // within one company.
        QCOMPARE(m_fx->frame->workspaceKey(), QStringLiteral("E1:") + guidA);

        // The company already current sends nothing.
        choose(QStringLiteral("E1"));
        // Lets the event loop run once, so that a switch started by mistake could show before the
        // requests are counted.
        QCoreApplication::processEvents();
        QCOMPARE(m_fx->sent(QStringLiteral("Company.Select")), 0);
        QVERIFY(!m_fx->frame->isSwitching());
    }

    void aSwitchClosesWhatIsAboveAndStartsAFreshWorkspace()
    {
        installCompanies({companyRow(QStringLiteral("E1"), QStringLiteral("Loja Um")),
                          companyRow(QStringLiteral("E2"), QStringLiteral("Loja Dois"))},
                         {WorkspaceFixture::sessionRow(QStringLiteral("E2"), guidB, QStringLiteral("GB"))});
        openLoaded();
        // Becomes null once the old workspace is deleted, which proves below that it was destroyed
        // and not merely hidden.
        QPointer<WorkspaceScreen> before = m_fx->workspace();

        // A page and a dialog over the frame.
        auto *page = new QWidget;
        auto *dialog = new QDialog;
        // The navigator and the page are parameters, not captures. The closure is a temporary that
        // is gone after this statement, while parameters are copied into the coroutine and stay
        // valid when it is suspended.
        [](Navigator *n, QWidget *p) -> QCoro::Task<void> { co_await n->push(p); }(m_fx->navigator, page);
        [](Navigator *n, QDialog *d) -> QCoro::Task<void> { co_await n->showDialog(d); }(m_fx->navigator, dialog);
        // Sign-in, frame, page and dialog.
        QCOMPARE(m_fx->routes().size(), 4);

        // Held, to see the barrier while the switch runs.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Company.Select"), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            reply.hold = true;
            return reply;
        });
        choose(QStringLiteral("E2"));
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QVERIFY(m_fx->frame->isSwitching());
        auto *barrier = m_fx->window->findChild<InputBarrier *>();
        QVERIFY(barrier && barrier->isVisible());
        // The barrier has to span the whole window, not just the frame, as the page and the dialog
        // lie above the frame.
        QCOMPARE(barrier->geometry(), m_fx->window->rect());
        // Clicks and keys reach nothing meanwhile.
        auto *probe = new QPushButton(QStringLiteral("probe"), page);
        // A child added to a page that is already visible stays hidden until it is shown, and a
        // hidden button would get no clicks even without a barrier.
        probe->show();
        QSignalSpy clicks(probe, &QPushButton::clicked);
        QTest::mouseClick(probe, Qt::LeftButton);
        QTest::keyClick(probe, Qt::Key_Space);
        QCOMPARE(clicks.count(), 0);

        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(
            {WorkspaceFixture::sessionRow(QStringLiteral("E2"), guidB, QStringLiteral("GB"))}));
        QTRY_VERIFY(!m_fx->frame->isSwitching());
        const auto selects = m_fx->backend.requestsFor(QStringLiteral("Company.Select"));
        QCOMPARE(selects.size(), 1);
        QCOMPARE(OfficeBackendFixture::requestFields(selects.first()).value(QStringLiteral("Query")), QStringLiteral("E2"));
        QVERIFY(selects.first().bodyText().contains(guidA)); // asked with the old session
        // The page and the dialog are gone, but the frame is the same one as before: a switch
        // replaces only the workspace inside it.
        QCOMPARE(m_fx->routes(), (QList<QWidget *>{m_fx->signIn.data(), m_fx->frame.data()}));
        // Polled, because the old workspace may be deleted by a later turn of the event loop.
        QTRY_VERIFY(!before);
        QCOMPARE(m_fx->frame->current().sessionId, guidB);
        QCOMPARE(m_fx->workspace()->session().sessionId, guidB);
        QCOMPARE(m_fx->frame->workspaceKey(), QStringLiteral("E2:") + guidB);
        // The locale follows the new session: openLoaded() started in PT, and E2's session row
        // says GB.
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>(QStringLiteral("en-GB")));
        QCOMPARE(selector()->currentText(), QStringLiteral("Loja Dois"));
        QTRY_VERIFY(!m_fx->window->findChild<InputBarrier *>());
        // The list is not read again after a switch.
        QCOMPARE(m_fx->sent(QStringLiteral("Company.List")), 1);
    }

    void companyListFailuresOfferTheRetryButton_data()
    {
        QTest::addColumn<bool>("fault");
        // This list arrives without an error but has only E9, while the session is on E1. That
        // counts as a failure just like the fault.
        QTest::newRow("list without the current company") << false;
        QTest::newRow("server fault") << true;
    }

    void companyListFailuresOfferTheRetryButton()
    {
        QFETCH(bool, fault);
        if (fault) {
            m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Company.List"), [](const FakeBackend::Request &) {
                return FakeBackend::fault(QStringLiteral("Erro interno"));
            });
        } else {
            installCompanies({companyRow(QStringLiteral("E9"), QStringLiteral("Outra"))}, {});
        }
        openLoaded();
        QVERIFY(m_fx->frame->hasCompanyError());
        QVERIFY(retry() && retry()->isVisible());
        QCOMPARE(retry()->text(), QStringLiteral("Consultar empresas"));
        QVERIFY(!selector()->isVisible());
        // The workspace stays usable on the current session.
        QCOMPARE(m_fx->workspace()->session().sessionId, guidA);

        // The new answer is set before the click that asks for it. It spells the code "e1" while
        // the session has "E1": the match ignores case, and the selector shows the list's own
        // spelling.
        installCompanies({companyRow(QStringLiteral("e1"), QStringLiteral("Loja Um")),
                          companyRow(QStringLiteral("E2"), QStringLiteral("Loja Dois"))},
                         {});
        QTest::mouseClick(retry(), Qt::LeftButton);
        // One request from opening the frame and one from the button.
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Company.List")), 2);
        QTRY_VERIFY(!m_fx->frame->hasCompanyError());
        QVERIFY(selector()->isVisible());
        QCOMPARE(comboCodes(selector()), (QStringList{QStringLiteral("e1"), QStringLiteral("E2")}));
    }

    void switchFailures_data()
    {
        QTest::addColumn<QString>("kind");
        // Whether the outcome leaves the company in doubt. An empty answer or a lost connection
        // does not tell which company is now selected, while an error row is a plain refusal and
        // the old session carries on.
        QTest::addColumn<bool>("unconfirmed");
        QTest::newRow("no row of the chosen company") << QStringLiteral("norow") << true;
        QTest::newRow("dropped connection") << QStringLiteral("drop") << true;
        QTest::newRow("back-end error row") << QStringLiteral("error") << false;
    }

    void switchFailures()
    {
        QFETCH(QString, kind);
        QFETCH(bool, unconfirmed);
        installCompanies({companyRow(QStringLiteral("E1"), QStringLiteral("Loja Um")),
                          companyRow(QStringLiteral("E2"), QStringLiteral("Loja Dois"))},
                         {});
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Company.Select"), [kind](const FakeBackend::Request &) {
            if (kind == QLatin1String("drop")) {
                FakeBackend::Reply reply;
                reply.drop = true;
                return reply;
            }
            if (kind == QLatin1String("error")) {
                // The refusal comes as an ordinary row with Erro and Erro_Texto in a normal reply,
                // not as a server fault.
                return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("1")},
                                                            {QStringLiteral("Erro_Texto"), QStringLiteral("Empresa bloqueada")}}});
            }
            // The "norow" case: a valid reply in which the chosen company does not appear.
            return OfficeBackendFixture::rowsReply({});
        });
        openLoaded();
        // A route above the frame, to see whether the failure closes it: it goes when the company
        // is unconfirmed and stays after a refusal.
        auto *page = new QWidget;
        [](Navigator *n, QWidget *p) -> QCoro::Task<void> { co_await n->push(p); }(m_fx->navigator, page);
        choose(QStringLiteral("E2"));
        QTRY_VERIFY(!m_fx->frame->isSwitching());
        QVERIFY(!m_fx->window->findChild<InputBarrier *>());
        QCOMPARE(m_fx->frame->isCompanyUnconfirmed(), unconfirmed);
        // The session does not change in either outcome. What differs is whether the workspace may
        // still be used with it.
        QCOMPARE(m_fx->frame->current().sessionId, guidA);
        if (unconfirmed) {
            QCOMPARE(m_fx->routes(), (QList<QWidget *>{m_fx->signIn.data(), m_fx->frame.data()}));
            // With the company in doubt the workspace is taken away, selector included, and the
            // way on is back to sign-in.
            QVERIFY(!m_fx->workspace());
            auto *text = m_fx->frame->findChild<QLabel *>(QStringLiteral("companyUnconfirmedText"));
            QVERIFY(text && text->isVisible());
            QCOMPARE(text->text(), QStringLiteral("Não foi possível confirmar a empresa. Volte a entrar."));
            QTest::mouseClick(m_fx->frame->findChild<QPushButton *>(QStringLiteral("backToLoginButton")), Qt::LeftButton);
            QCOMPARE(m_fx->routes(), QList<QWidget *>{m_fx->signIn.data()});
        } else {
            // Sign-in, frame and page.
            QCOMPARE(m_fx->routes().size(), 3); // nothing closed
            // The expected text goes through the same localize() call, so the check does not
            // depend on the wording it produces.
            QCOMPARE(SnackBar::currentText(m_fx->frame),
                     QuenzorErrorText::localize(QStringLiteral("Empresa bloqueada"), QStringLiteral("SERVICE_ERROR"), true));
            QVERIFY(selector()->isEnabled());
        }
    }

    void aReplyAfterTheFrameClosedChangesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("company list") << QStringLiteral("Company.List");
        QTest::newRow("company switch") << QStringLiteral("Company.Select");
    }

    void aReplyAfterTheFrameClosedChangesNothing()
    {
        QFETCH(QString, action);
        installCompanies({companyRow(QStringLiteral("E1"), QStringLiteral("Loja Um")),
                          companyRow(QStringLiteral("E2"), QStringLiteral("Loja Dois"))},
                         {});
        const bool holdList = action == QLatin1String("Company.List");
        // The switch needs a loaded frame with its selector. In the list case the frame must not
        // be opened yet, as the request to hold is the one that opening sends.
        if (!holdList) {
            openLoaded();
        }
        m_fx->backend.on(QStringLiteral("JQ"), action, [](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            reply.hold = true;
            return reply;
        });
        if (holdList) {
            m_fx->open({WorkspaceFixture::session(QStringLiteral("E1"), guidA, QStringLiteral("PT"))});
        } else {
            choose(QStringLiteral("E2"));
        }
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        // Puts back a list that answers at once, because the extra exchange at the end asks for
        // Company.List and would otherwise be held as well. The reply already pending stays held.
        installCompanies({companyRow(QStringLiteral("E1"), QStringLiteral("Loja Um"))}, {});
        m_fx->navigator->popRoute(m_fx->frame);
        // The frame must really be gone before the reply is released, or the reply would not be a
        // late one.
        QTRY_VERIFY(!m_fx->frame);
        // Switching overlay removed with the frame.
        QVERIFY(!m_fx->window->findChild<InputBarrier *>());
        // The two rows serve both cases: the session row answers a pending switch and the company
        // row a pending list.
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(
            {WorkspaceFixture::sessionRow(QStringLiteral("E2"), guidB, QStringLiteral("GB")),
             companyRow(QStringLiteral("E2"), QStringLiteral("Loja Dois"))}));
        // One more exchange on the same client: the late reply has been handled by then.
        QuenzorService other(&m_fx->client, m_fx->backend.url());
        QVERIFY(awaitTask(other.companies(WorkspaceFixture::session(QStringLiteral("E1"), guidA, QStringLiteral("PT")))).ok());
        // A late switch that was still applied would have set en-GB from the GB in its session
        // row.
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>(QStringLiteral("pt-PT")));
        QCOMPARE(m_fx->routes(), QList<QWidget *>{m_fx->signIn.data()});
    }
};

QTEST_MAIN(TestCompanyWorkspace)
#include "tst_company_workspace.moc"
