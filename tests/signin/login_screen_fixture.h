/*
 * Puts one LoginScreen in a shown window and gives tests short helpers to type, click and read the
 * form. setUp() installs the fakes and creates the back end, window and navigator; a test then
 * installs an account, stores a connection and calls openScreen(), in that order, because the
 * screen reads the stored connections when it opens. Sign-ins travel over a real local connection
 * to the fake back end. Helpers that use QVERIFY return early on failure, but the calling test
 * goes on.
 */
#pragma once

// The sign-in screen on a window of its own, against the fake back end and the plug-in fakes:
// the accounts, stored connections and controls the sign-in screen's tests share.
#include "core/client/quenzor_service.h"
#include "core/settings/connection_config.h"
#include "core/texts/pos_locale_controller.h"
#include "office/shell/company_workspace.h"
#include "office_registration.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "signin/login_screen.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"
#include "test_wait.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

// One session row as the back end sends it. The description is built from the company, so E1 gives
// "Empresa E1"; the user is "ana" whichever account the row belongs to.
inline Row loginTestSession(const QString &company, const QString &guid)
{
    return Row{{QStringLiteral("Sessao"), guid},
               {QStringLiteral("Empresa"), company},
               {QStringLiteral("Descricao"), QStringLiteral("Empresa ") + company},
               {QStringLiteral("Utilizador"), QStringLiteral("ana")},
               {QStringLiteral("Codigo_Lingua"), QStringLiteral("PT")}};
}

inline const QString loginTestGuidA = QStringLiteral("11111111-2222-3333-4444-555555555555");
inline const QString loginTestGuidB = QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");

// Both controlStates() and allControls() walk this list, so their results can be compared position
// by position. Each name must exist on the screen, since controlStates() uses the widget it finds
// without a check.
inline const char *const loginTestControls[] = {"connectionBox", "userField",  "passwordField",
                                               "signInButton",  "testButton", "configureButton"};

inline QString loginTestServer(const FakeBackend &backend)
{
    return QStringLiteral("127.0.0.1:%1").arg(backend.port());
}

// The saved-sign-in key computed here, not through the class under test.
inline QString loginTestKey(const QUrl &endpoint)
{
    // The digest covers the full endpoint text, so the same host on another port gets a login of
    // its own.
    return QStringLiteral("quenzor.login.v1.")
        + QString::fromLatin1(QCryptographicHash::hash(endpoint.toString().toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A test class derives from this and calls setUp() from init(), tearDown() from cleanup().
class LoginScreenFixture
{
protected:
    LoginScreenFixture()
    {
        FakeBackend::trustTestCertificateAuthority();
        registerOfficeModules(); // the workspace the sign-in opens, as the application starts it
    }

    FakePlugins m_fakes;
    QNetworkAccessManager m_client;
    // Uses m_client by address and is declared after it, so it is destroyed first.
    std::unique_ptr<QuenzorService> m_root;
    std::unique_ptr<QWidget> m_window;
    // A child of m_window, which deletes it; the pointer is stale once tearDown() has reset the
    // window.
    Navigator *m_navigator = nullptr;
    // Turns null by itself when the screen is deleted, which tests use to wait for its end.
    QPointer<LoginScreen> m_screen;
    std::unique_ptr<FakeBackend> m_backend;

    void storeConnections(QList<ApiConnection> connections, const QString &activeId)
    {
        ConnectionConfig config;
        config.connections = std::move(connections);
        config.activeId = activeId;
        QVERIFY(awaitTask(ConnectionConfig::store(config)).ok());
    }
    // One connection to the fake back end, plus `others`.
    void storeBackendConnection(QList<ApiConnection> others = {})
    {
        // Goes in front of the others and is also the active one, so signing in reaches the fake
        // back end.
        others.prepend(ApiConnection{QStringLiteral("main"), QStringLiteral("Loja"), loginTestServer(*m_backend)});
        storeConnections(others, QStringLiteral("main"));
    }
    void installAccount(const QString &user, const QString &password)
    {
        // The account holds two sessions, so tests can tell whether all of them reach the
        // workspace.
        OfficeBackendFixture::installAccess(
            *m_backend, {OfficeAccount{user, password,
                                       {loginTestSession(QStringLiteral("E1"), loginTestGuidA),
                                        loginTestSession(QStringLiteral("E2"), loginTestGuidB)}}});
    }
    void openScreen()
    {
        m_screen = new LoginScreen(m_root.get());
        m_navigator->resetTo(m_screen);
        // An error text ends the wait too; with unreadable settings the configuration never loads,
        // and the wait would run to its time limit.
        QVERIFY(KivoTest::waitFor(
            [&] { return m_screen->isConfigurationLoaded() || !m_screen->errorText().isEmpty(); }));
    }
    template <typename T>
    T *child(const char *name) const
    {
        return m_screen->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *userField() const { return child<QLineEdit>("userField"); }
    QLineEdit *passwordField() const { return child<QLineEdit>("passwordField"); }
    QString shownError() const
    {
        auto *label = child<QLabel>("loginError");
        // A hidden label may still hold an old text, so only what the user could see counts.
        return label->isVisible() ? label->text() : QString();
    }
    void click(const char *name)
    {
        auto *button = child<QPushButton>(name);
        // A mouse click on a hidden or disabled button does nothing and would show up later as a
        // puzzling time-out. This stops at once and names the button.
        QVERIFY2(button && button->isVisible() && button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void type(QLineEdit *field, const QString &text)
    {
        // Key clicks insert at the cursor, so text already in the field would otherwise stay.
        field->clear();
        QTest::keyClicks(field, text);
    }
    // Signs in as "ana" on a freshly opened screen while the back end holds every sign-in
    // reply; true once the request is held.
    bool signInHeldByTheBackend()
    {
        // Must be in place before the click, or the sign-in would get its answer straight away.
        m_backend->on(QStringLiteral("Access"), QString(), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            reply.hold = true;
            return reply;
        });
        storeBackendConnection();
        openScreen();
        type(userField(), QStringLiteral("ana"));
        type(passwordField(), QStringLiteral("pw"));
        click("signInButton");
        return KivoTest::waitFor([&] { return m_backend->heldCount() == 1; });
    }
    // Null while any other page is on top, which makes it usable as a wait condition.
    CompanyWorkspace *workspace() const { return qobject_cast<CompanyWorkspace *>(m_navigator->currentPage()); }
    // Every control of the form that a sign-in disables, as "name:on" or "name:off".
    QStringList controlStates() const
    {
        QStringList states;
        for (const char *name : loginTestControls) {
            states.append(QLatin1String(name)
                          + (m_screen->findChild<QWidget *>(QLatin1String(name))->isEnabled() ? QStringLiteral(":on")
                                                                                               : QStringLiteral(":off")));
        }
        return states;
    }
    static QStringList allControls(bool enabled)
    {
        QStringList states;
        for (const char *name : loginTestControls) {
            states.append(QLatin1String(name) + (enabled ? QStringLiteral(":on") : QStringLiteral(":off")));
        }
        return states;
    }
    QString storedActiveId()
    {
        auto outcome = awaitTask(ConnectionConfig::load());
        // A failed load gives the same empty text as a configuration without an active id.
        return outcome.ok() ? outcome.value->activeId : QString();
    }


    void setUp()
    {
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        PosLocaleController::followDevice();
        m_fakes = FakePlugins();
        m_fakes.install();
        // A placeholder address that differs from the fake back end's, so a test can see when the
        // root service has been pointed at the active connection.
        m_root = std::make_unique<QuenzorService>(&m_client, QUrl(QStringLiteral("https://127.0.0.1:1/service.asmx")));
        m_backend = std::make_unique<FakeBackend>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        m_navigator = new Navigator(m_window.get());
        // Must be shown, since isVisible() is false for anything inside a hidden window.
        m_window->show();
    }

    void tearDown()
    {
        // The window goes first and takes the screen with it while the back end and m_root still
        // exist, as the screen was built on m_root.
        m_window.reset();
        m_backend.reset();
        // These settings are global to the process, so a shortened deadline or a chosen language
        // would otherwise carry over into the next test.
        QuenzorService::setDeadlineForTesting(std::nullopt);
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }
};
