#include "core/client/quenzor_config.h"
#include "core/client/quenzor_service.h"
#include "core/settings/config_service.h"
#include "core/settings/connection_config.h"
#include "core/settings/login_credentials.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "office/shell/company_workspace.h"
#include "office_registration.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "settings/config_screen.h"
#include "signin/login_screen.h"

#include "await_task.h"
#include "deployment.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

using namespace std::chrono_literals;

namespace {
Row loginTestSession(const QString &company, const QString &guid)
{
    return Row{{QStringLiteral("Sessao"), guid},
               {QStringLiteral("Empresa"), company},
               {QStringLiteral("Descricao"), QStringLiteral("Empresa ") + company},
               {QStringLiteral("Utilizador"), QStringLiteral("ana")},
               {QStringLiteral("Codigo_Lingua"), QStringLiteral("PT")}};
}

const QString loginTestGuidA = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString loginTestGuidB = QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");

const char *const loginTestControls[] = {"connectionBox", "userField",  "passwordField",
                                        "signInButton",  "testButton", "configureButton"};

QString loginTestServer(const FakeBackend &backend)
{
    return QStringLiteral("127.0.0.1:%1").arg(backend.port());
}

// The saved-sign-in key computed here, not through the class under test.
QString loginTestKey(const QUrl &endpoint)
{
    return QStringLiteral("quenzor.login.v1.")
        + QString::fromLatin1(QCryptographicHash::hash(endpoint.toString().toUtf8(), QCryptographicHash::Sha256).toHex());
}
} // namespace

class TestLoginScreen : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    QNetworkAccessManager m_client;
    std::unique_ptr<QuenzorService> m_root;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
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
        others.prepend(ApiConnection{QStringLiteral("main"), QStringLiteral("Loja"), loginTestServer(*m_backend)});
        storeConnections(others, QStringLiteral("main"));
    }
    void installAccount(const QString &user, const QString &password)
    {
        OfficeBackendFixture::installAccess(
            *m_backend, {OfficeAccount{user, password,
                                       {loginTestSession(QStringLiteral("E1"), loginTestGuidA),
                                        loginTestSession(QStringLiteral("E2"), loginTestGuidB)}}});
    }
    void openScreen()
    {
        m_screen = new LoginScreen(m_root.get());
        m_navigator->resetTo(m_screen);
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
        return label->isVisible() ? label->text() : QString();
    }
    void click(const char *name)
    {
        auto *button = child<QPushButton>(name);
        QVERIFY2(button && button->isVisible() && button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void type(QLineEdit *field, const QString &text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }
    // Signs in as "ana" on a freshly opened screen while the back end holds every sign-in
    // reply; true once the request is held.
    bool signInHeldByTheBackend()
    {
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
        return outcome.ok() ? outcome.value->activeId : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        FakeBackend::trustTestCertificateAuthority();
        registerOfficeModules(); // the workspace the sign-in opens, as the application starts it
    }

    void init()
    {
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        PosLocaleController::followDevice();
        m_fakes = FakePlugins();
        m_fakes.install();
        m_root = std::make_unique<QuenzorService>(&m_client, QUrl(QStringLiteral("https://127.0.0.1:1/service.asmx")));
        m_backend = std::make_unique<FakeBackend>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        m_navigator = new Navigator(m_window.get());
        m_window->show();
    }

    void cleanup()
    {
        m_window.reset();
        m_backend.reset();
        QuenzorService::setDeadlineForTesting(std::nullopt);
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }

    void connectionDropDownNeedsTwoConnections_data()
    {
        QTest::addColumn<int>("connections");
        QTest::addColumn<bool>("shown");
        QTest::newRow("one") << 1 << false;
        QTest::newRow("two") << 2 << true;
    }

    void connectionDropDownNeedsTwoConnections()
    {
        QFETCH(int, connections);
        QFETCH(bool, shown);
        QList<ApiConnection> list;
        for (int i = 1; i <= connections; ++i) {
            list.append(ApiConnection{QStringLiteral("c%1").arg(i), QStringLiteral("Loja %1").arg(i),
                                      QStringLiteral("loja%1.example").arg(i)});
        }
        storeConnections(list, QStringLiteral("c%1").arg(connections));
        openScreen();
        auto *box = child<QComboBox>("connectionBox");
        QCOMPARE(box->isVisible(), shown);
        if (shown) {
            QCOMPARE(box->count(), 2);
            QCOMPARE(box->itemText(0), QStringLiteral("Loja 1"));
            QCOMPARE(box->currentText(), QStringLiteral("Loja 2"));
        }
        // The root service follows the active connection as soon as it is read.
        QCOMPARE(m_root->endpoint(), QUrl(QStringLiteral("https://loja%1.example/service.asmx").arg(connections)));
    }

    void choosingAConnectionRestoresItsSavedSignIn()
    {
        const ApiConnection a{QStringLiteral("a"), QStringLiteral("Loja A"), QStringLiteral("a.example")};
        const ApiConnection b{QStringLiteral("b"), QStringLiteral("Loja B"), QStringLiteral("b.example:8080")};
        storeConnections({a, b}, QStringLiteral("a"));
        m_fakes.secureStorage->entries.insert(loginTestKey(a.uri()),
                                              QStringLiteral(R"({"user":" ana ","password":"s3 gredo"})"));
        openScreen();
        QCOMPARE(userField()->text(), QStringLiteral(" ana "));
        QCOMPARE(passwordField()->text(), QStringLiteral("s3 gredo"));

        auto *box = child<QComboBox>("connectionBox");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QVERIFY(KivoTest::waitFor([&] { return m_screen->connectionConfig().activeId == QLatin1String("b"); }));
        QCOMPARE(userField()->text(), QString());
        QCOMPARE(passwordField()->text(), QString());
        QCOMPARE(m_root->endpoint(), QUrl(QStringLiteral("https://b.example:8080/service.asmx")));
        QCOMPARE(storedActiveId(), QStringLiteral("b"));

        QTest::keyClick(box, Qt::Key_Up);
        QVERIFY(KivoTest::waitFor([&] { return m_screen->connectionConfig().activeId == QLatin1String("a"); }));
        QCOMPARE(userField()->text(), QStringLiteral(" ana "));
        QCOMPARE(passwordField()->text(), QStringLiteral("s3 gredo"));
        QCOMPARE(m_root->endpoint(), a.uri());
        QVERIFY(m_screen->errorText().isEmpty());
    }

    // A notch of the wheel over the unfocused drop-down chooses nothing: no other connection,
    // nothing saved, the fields as they were.
    void wheelOverTheConnectionDropDownChangesNothing()
    {
        const ApiConnection a{QStringLiteral("a"), QStringLiteral("Loja A"), QStringLiteral("a.example")};
        const ApiConnection b{QStringLiteral("b"), QStringLiteral("Loja B"), QStringLiteral("b.example")};
        storeConnections({a, b}, QStringLiteral("a"));
        m_fakes.secureStorage->entries.insert(loginTestKey(a.uri()), QStringLiteral(R"({"user":"ana","password":"pw"})"));
        openScreen();
        auto *box = child<QComboBox>("connectionBox");
        QVERIFY(!box->hasFocus());
        for (const int delta : {-120, -120, 120, -120}) {
            QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        }
        QCoreApplication::processEvents();
        QCOMPARE(box->currentText(), QStringLiteral("Loja A"));
        QCOMPARE(m_screen->connectionConfig().activeId, QStringLiteral("a"));
        QCOMPARE(storedActiveId(), QStringLiteral("a"));
        QCOMPARE(userField()->text(), QStringLiteral("ana"));
    }

    void aFailedConnectionChangeKeepsTheActiveConnection()
    {
        storeConnections({ApiConnection{QStringLiteral("a"), QStringLiteral("Loja A"), QStringLiteral("a.example")},
                          ApiConnection{QStringLiteral("b"), QStringLiteral("Loja B"), QStringLiteral("b.example")}},
                         QStringLiteral("a"));
        openScreen();
        m_fakes.preferences->failWrites = true;
        auto *box = child<QComboBox>("connectionBox");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->errorText().isEmpty(); }));
        QCOMPARE(shownError(), QStringLiteral("Não foi possível guardar a configuração."));
        QCOMPARE(m_screen->connectionConfig().activeId, QStringLiteral("a"));
        QCOMPARE(box->currentText(), QStringLiteral("Loja A"));
        QCOMPARE(m_root->endpoint(), QUrl(QStringLiteral("https://a.example/service.asmx")));
    }

    void validSignInIsSavedAndOpensTheWorkspaceUntilItCloses()
    {
        installAccount(QStringLiteral("ana"), QStringLiteral(" pw "));
        storeBackendConnection({ApiConnection{QStringLiteral("other"), QStringLiteral("Outra"), QStringLiteral("o.example")}});
        openScreen();
        type(userField(), QStringLiteral("  ana "));
        type(passwordField(), QStringLiteral(" pw "));
        click("signInButton");
        QVERIFY(KivoTest::waitFor([&] { return workspace() != nullptr; }));

        // Saved as typed, under the key of the active endpoint.
        const QUrl endpoint = m_backend->url();
        QCOMPARE(m_fakes.secureStorage->entries.keys(), QStringList{loginTestKey(endpoint)});
        QVERIFY(QRegularExpression(QStringLiteral("^quenzor\\.login\\.v1\\.[0-9a-f]{64}$"))
                    .match(m_fakes.secureStorage->entries.firstKey())
                    .hasMatch());
        QCOMPARE(m_fakes.secureStorage->entries.first(), QStringLiteral(R"({"user":"  ana ","password":" pw "})"));

        // Every session, and a service of its own on the root client and the active endpoint.
        CompanyWorkspace *page = workspace();
        QCOMPARE(page->sessions().size(), 2);
        QCOMPARE(page->sessions()[0].company, QStringLiteral("E1"));
        QCOMPARE(page->sessions()[1].sessionId, loginTestGuidB);
        QVERIFY(page->service() != m_root.get());
        QCOMPARE(page->service()->client(), &m_client);
        QCOMPARE(page->service()->endpoint(), endpoint);
        QVERIFY(!page->service()->supplierDocuments());
        // A fresh counter: only the workspace's own requests (everything after the sign-in).
        QTRY_COMPARE(page->service()->requestCounter(), int(m_backend->requests().size()) - 1);

        // Busy, every control disabled, for as long as the workspace is shown.
        QTest::qWait(50);
        QVERIFY(m_screen->isBusy());
        QCOMPARE(controlStates(), allControls(false));

        // The drawer's "Sair" leads back to the sign-in.
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("drawerLogout")), Qt::LeftButton);
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isBusy(); }));
        QCOMPARE(m_navigator->currentPage(), m_screen.data());
        QCOMPARE(controlStates(), allControls(true));
        QCOMPARE(m_root->endpoint(), endpoint);
        QCOMPARE(userField()->text(), QStringLiteral("  ana "));
        QVERIFY(shownError().isEmpty());
    }

    void fieldsAreCheckedOnlyWhenSigningIn_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userMessage");
        QTest::addColumn<QString>("passwordMessage");
        QTest::newRow("both empty") << QString() << QString() << QStringLiteral("Indique o utilizador.")
                                    << QStringLiteral("Indique a palavra-passe.");
        QTest::newRow("user only spaces") << QStringLiteral("   ") << QStringLiteral("x")
                                          << QStringLiteral("Indique o utilizador.") << QString();
        QTest::newRow("password of spaces counts") << QStringLiteral("ana") << QStringLiteral("  ") << QString()
                                                   << QString();
    }

    void fieldsAreCheckedOnlyWhenSigningIn()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, userMessage);
        QFETCH(QString, passwordMessage);
        installAccount(QStringLiteral("nobody"), QStringLiteral("none"));
        storeBackendConnection();
        openScreen();
        type(userField(), user);
        type(passwordField(), password);
        // Nothing is shown while typing.
        const QList<QLabel *> before = m_screen->findChildren<QLabel *>(QStringLiteral("fieldError"));
        for (QLabel *label : before) {
            QVERIFY(!label->isVisible());
        }
        click("signInButton");
        const bool valid = userMessage.isEmpty() && passwordMessage.isEmpty();
        if (valid) {
            QVERIFY(KivoTest::waitFor([&] { return !m_screen->errorText().isEmpty(); }));
            QCOMPARE(m_backend->requests().size(), 1);
        } else {
            QTest::qWait(50);
            QVERIFY(!m_screen->isBusy());
            QCOMPARE(m_backend->requests().size(), 0);
        }
        QStringList shown;
        for (QLabel *label : m_screen->findChildren<QLabel *>(QStringLiteral("fieldError"))) {
            if (label->isVisible()) {
                shown.append(label->text());
            }
        }
        QStringList expected;
        for (const QString &message : {userMessage, passwordMessage}) {
            if (!message.isEmpty()) {
                expected.append(message);
            }
        }
        QCOMPARE(shown, expected);
    }

    void demonstrationSignInUsesTheDefaultEndpointAndSavesNothing()
    {
        const int port = QuenzorConfig::api().port(443);
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, quint16(port))) {
                QSKIP("the default endpoint's port is in use on this machine");
            }
        }
        FakeBackend demo(nullptr, quint16(port));
        OfficeBackendFixture::installAccess(
            demo, {OfficeAccount{QString::fromUtf8(Deployment::demoUser), QString::fromUtf8(Deployment::demoPassword),
                                 {loginTestSession(QStringLiteral("OUTRA"), loginTestGuidA),
                                  loginTestSession(QString::fromUtf8(Deployment::demoCompany), loginTestGuidB)}}});
        storeBackendConnection();
        openScreen();
        QVERIFY(userField()->text().isEmpty() && passwordField()->text().isEmpty());
        click("testButton");
        QVERIFY(KivoTest::waitFor([&] { return workspace() != nullptr; }));

        CompanyWorkspace *page = workspace();
        QCOMPARE(page->sessions().size(), 1);
        QCOMPARE(page->sessions()[0].sessionId, loginTestGuidB);
        QCOMPARE(page->service()->endpoint(), QuenzorConfig::api());
        QCOMPARE(page->service()->client(), &m_client);
        QCOMPARE(m_root->endpoint(), QuenzorConfig::api());
        // One sign-in; the workspace then reads its own lists from the same back end.
        int accessRequests = 0;
        for (const FakeBackend::Request &request : demo.requests()) {
            accessRequests += request.operation == QLatin1String("Access") ? 1 : 0;
        }
        QCOMPARE(accessRequests, 1);
        QCOMPARE(m_backend->requests().size(), 0);
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
        QCOMPARE(m_fakes.secureStorage->writeCount, 0);
        QCOMPARE(controlStates(), allControls(false));

        m_navigator->popRoute(page);
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isBusy(); }));
        QCOMPARE(m_root->endpoint(), m_backend->url());
        QCOMPARE(controlStates(), allControls(true));
    }

    void aTimedOutSignInShowsTheTimeOutTextAndKeepsTheFields_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // A sign-in that gets no answer says the server cannot be reached, in the chosen language.
        QTest::newRow("pt-PT") << QStringLiteral("pt-PT")
                               << QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente.");
        QTest::newRow("en-GB") << QStringLiteral("en-GB")
                               << QStringLiteral("No connection to the server. Check the network and try again.");
    }

    void aTimedOutSignInShowsTheTimeOutTextAndKeepsTheFields()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QuenzorService::setDeadlineForTesting(300ms);
        // While the sign-in runs: busy, every control disabled, a spinner in place of "Entrar".
        QVERIFY(signInHeldByTheBackend());
        // Chosen once the screen has applied the stored settings' language, which it does on opening.
        PosLocaleController::useConfiguredCode(language);
        QVERIFY(m_screen->isBusy());
        QCOMPARE(controlStates(), allControls(false));
        QVERIFY(child<QWidget>("signInSpinner")->isVisible());
        QVERIFY(child<QPushButton>("signInButton")->text().isEmpty());

        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isBusy(); }));
        QCOMPARE(shownError(), expected);
        QCOMPARE(userField()->text(), QStringLiteral("ana"));
        QCOMPARE(passwordField()->text(), QStringLiteral("pw"));
        QCOMPARE(m_navigator->routeCount(), 1);
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
        QCOMPARE(controlStates(), allControls(true));
        // The caption is back in place of the spinner, in the chosen language.
        const QString caption = child<QPushButton>("signInButton")->text();
        QVERIFY(language == QStringLiteral("pt-PT") ? caption == QStringLiteral("Entrar") : !caption.isEmpty());
    }

    void aFailingSecureStoreOpensNothing()
    {
        installAccount(QStringLiteral("ana"), QStringLiteral("pw"));
        storeBackendConnection();
        openScreen();
        m_fakes.secureStorage->failWrites = true;
        type(userField(), QStringLiteral("ana"));
        type(passwordField(), QStringLiteral("pw"));
        click("signInButton");
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->errorText().isEmpty(); }));
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isBusy(); }));
        QCOMPARE(shownError(), QStringLiteral("Não foi possível guardar a configuração."));
        QCOMPARE(m_backend->requests().size(), 1); // the back end accepted the sign-in first
        QCOMPARE(m_navigator->routeCount(), 1);
        QCOMPARE(workspace(), nullptr);
        QCOMPARE(passwordField()->text(), QStringLiteral("pw"));
    }

    void unreadableSavedSignInKeepsSigningInDisabled()
    {
        storeBackendConnection();
        m_fakes.secureStorage->failReads = true;
        openScreen();
        QCOMPARE(shownError(), QStringLiteral("Não foi possível ler a configuração."));
        QVERIFY(!m_screen->isConfigurationLoaded());
        QVERIFY(!child<QPushButton>("signInButton")->isEnabled());
        QVERIFY(!child<QPushButton>("testButton")->isEnabled());
        QVERIFY(child<QPushButton>("configureButton")->isEnabled());
    }

    // No keyring on the system: the screen says so once, and signing in still works.
    void withoutAKeyringSigningInWorksAndSaysNothingIsRemembered()
    {
        installAccount(QStringLiteral("ana"), QStringLiteral("pw"));
        storeBackendConnection();
        m_fakes.secureStorage->missing = true;
        openScreen();
        QTRY_VERIFY(m_screen->isConfigurationLoaded());
        const QString message = shownError();
        QVERIFY2(message.contains(QStringLiteral("chaveiro do sistema")), qPrintable(message));
        QVERIFY(child<QPushButton>("signInButton")->isEnabled());

        type(userField(), QStringLiteral("ana"));
        type(passwordField(), QStringLiteral("pw"));
        click("signInButton");
        QVERIFY(KivoTest::waitFor([&] { return workspace() != nullptr; }));
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
        m_navigator->popRoute(workspace());
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isBusy(); }));
        QCOMPARE(shownError(), message);
    }

    void aSignInThatEndsAfterTheScreenClosedChangesNothing()
    {
        QVERIFY(signInHeldByTheBackend());
        m_navigator->resetTo(new QLabel(QStringLiteral("elsewhere")));
        QVERIFY(KivoTest::waitFor([&] { return m_screen.isNull(); }));
        m_backend->releaseHeld(OfficeBackendFixture::rowsReply({loginTestSession(QStringLiteral("E1"), loginTestGuidA)},
                                                               QStringLiteral("Session")));
        QVERIFY(KivoTest::waitFor([&] { return m_root->endpoint() == m_backend->url(); }));
        QTest::qWait(50);
        QCOMPARE(m_navigator->routeCount(), 1);
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
    }

    void layoutFollowsTheAvailableWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("logo");
        QTest::addColumn<int>("card");
        QTest::newRow("window") << 1280 << true << 242 << 1024;
        QTest::newRow("just wide") << 24 + 757 + 24 << true << 242 << 757;
        QTest::newRow("narrow") << 24 + 756 + 24 << false << 190 << 480;
    }

    void layoutFollowsTheAvailableWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(int, logo);
        QFETCH(int, card);
        storeBackendConnection();
        openScreen();
        m_window->resize(width, 800);
        QVERIFY(KivoTest::waitFor([&] { return m_screen->width() == width; }));
        QCOMPARE(m_screen->isWideLayout(), wide);
        auto *logoLabel = child<QLabel>("loginLogo");
        QCOMPARE(logoLabel->size(), QSize(logo, logo));
        QCOMPARE(logoLabel->accessibleName(), QStringLiteral("Quenzor"));
        QCOMPARE(child<QWidget>("loginCard")->width(), card);
        QCOMPARE(child<QWidget>("loginForm")->width(), 390);
        const auto placed = [&] {
            const QPoint logoAt = logoLabel->mapTo(m_screen, QPoint());
            const QPoint formAt = child<QWidget>("loginForm")->mapTo(m_screen, QPoint());
            // Beside the form, else above it.
            return wide ? logoAt.x() + logo <= formAt.x() : logoAt.y() + logo <= formAt.y();
        };
        QVERIFY(KivoTest::waitFor(placed, 1000));
        QCOMPARE(child<QLabel>("versionLabel")->text(), QStringLiteral("1.1.13+17"));
    }

    void connectionsChangedInTheSettingsTakeEffectOnReturn()
    {
        storeBackendConnection();
        openScreen();
        QVERIFY(!child<QComboBox>("connectionBox")->isVisible());
        click("configureButton");
        QVERIFY(KivoTest::waitFor([&] { return qobject_cast<ConfigScreen *>(m_navigator->currentPage()) != nullptr; }));
        const ApiConnection added{QStringLiteral("b"), QStringLiteral("Loja B"), QStringLiteral("b.example")};
        storeConnections({ApiConnection{QStringLiteral("main"), QStringLiteral("Loja"), loginTestServer(*m_backend)},
                          added},
                         QStringLiteral("b"));
        m_fakes.secureStorage->entries.insert(loginTestKey(added.uri()),
                                              QStringLiteral(R"({"user":"rui","password":"pw"})"));
        m_navigator->popRoute(m_navigator->currentPage());
        QVERIFY(KivoTest::waitFor([&] { return child<QComboBox>("connectionBox")->isVisible(); }));
        QCOMPARE(child<QComboBox>("connectionBox")->currentText(), QStringLiteral("Loja B"));
        QCOMPARE(userField()->text(), QStringLiteral("rui"));
        QCOMPARE(m_root->endpoint(), added.uri());
    }

    void passwordEyeTogglesHiddenText()
    {
        storeBackendConnection();
        openScreen();
        auto *eye = m_screen->findChild<QAction *>(QStringLiteral("passwordVisibilityToggle"));
        QCOMPARE(passwordField()->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->toolTip(), QStringLiteral("Mostrar palavra-passe"));
        eye->trigger();
        QCOMPARE(passwordField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->toolTip(), QStringLiteral("Ocultar palavra-passe"));
    }

    // Every text the screen shows: labels, buttons, hints, tooltips and field messages.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (QLabel *label : m_screen->findChildren<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty()) {
                texts.append(label->text());
            }
        }
        for (QPushButton *button : m_screen->findChildren<QPushButton *>()) {
            texts.append(button->text());
        }
        for (QLineEdit *edit : m_screen->findChildren<QLineEdit *>()) {
            texts.append(edit->placeholderText());
        }
        texts.append(m_screen->findChild<QAction *>(QStringLiteral("passwordVisibilityToggle"))->toolTip());
        texts.removeAll(QString());
        return texts;
    }

    void theScreenFollowsTheChosenLanguageLive_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("signIn");
        QTest::addColumn<QString>("userMessage");
        QTest::newRow("German") << QStringLiteral("de-DE") << QStringLiteral("Anmelden")
                                << QStringLiteral("Geben Sie den Benutzer ein.");
        QTest::newRow("French") << QStringLiteral("fr-FR") << QStringLiteral("Se connecter")
                                << QStringLiteral("Indiquez l'utilisateur.");
    }
    void theScreenFollowsTheChosenLanguageLive()
    {
        QFETCH(QString, language);
        QFETCH(QString, signIn);
        QFETCH(QString, userMessage);
        storeBackendConnection();
        openScreen();
        click("signInButton"); // both fields empty: both messages show
        const QStringList portuguese = shownTexts();
        QVERIFY(portuguese.contains(QStringLiteral("Indique o utilizador.")));

        PosLocaleController::useConfiguredCode(language);
        QCOMPARE(child<QPushButton>("signInButton")->text(), signIn);
        const QStringList shown = shownTexts();
        QVERIFY2(shown.contains(userMessage), qPrintable(shown.join(QLatin1String(" | "))));
        // Nothing stays in the language before, but the brand, the version and the shared words.
        const QStringList kept{QStringLiteral("Quenzor KIVO"), LoginScreen::versionText,
                               QStringLiteral("E-mail")}; // the same word in French
        for (const QString &text : portuguese) {
            const bool stays = shown.contains(text) && !kept.contains(text) && !text.contains(QLatin1String("<a href"));
            QVERIFY2(!stays, qPrintable(QStringLiteral("still shown: ") + text));
        }
    }

    void theStoredLanguageHoldsFromTheStart()
    {
        storeBackendConnection();
        const auto loaded = awaitTask(ConfigService::load());
        QVERIFY(loaded.value && *loaded.value);
        const AppConfig stored = **loaded.value;
        QVERIFY(awaitTask(ConfigService::save(stored.copyWith([](AppConfig &c) { c.speechLocale = QStringLiteral("de-DE"); })))
                    .ok());
        openScreen();
        QVERIFY(KivoTest::waitFor([&] { return child<QPushButton>("testButton")->text() == u"Test"; }));
        QCOMPARE(passwordField()->placeholderText(), QStringLiteral("Passwort"));
    }

    void afterSigningOutTheSignInSpeaksAsAtStartUp_data()
    {
        QTest::addColumn<QString>("stored"); // the till's chosen language
        QTest::addColumn<QString>("signIn");
        QTest::addColumn<QString>("password");
        QTest::newRow("Basque till") << QStringLiteral("eu-ES") << QStringLiteral("Sartu") << QStringLiteral("Pasahitza");
        QTest::newRow("Irish till") << QStringLiteral("ga-IE") << QStringLiteral("Logáil isteach")
                                    << QStringLiteral("Pasfhocal");
        QTest::newRow("German till") << QStringLiteral("de-DE") << QStringLiteral("Anmelden") << QStringLiteral("Passwort");
    }
    // The company signed in speaks Portuguese; the next cashier meets the till's language again.
    void afterSigningOutTheSignInSpeaksAsAtStartUp()
    {
        QFETCH(QString, stored);
        QFETCH(QString, signIn);
        QFETCH(QString, password);
        installAccount(QStringLiteral("ana"), QStringLiteral("pw"));
        storeBackendConnection();
        const auto loaded = awaitTask(ConfigService::load());
        QVERIFY(loaded.value && *loaded.value);
        const AppConfig config = **loaded.value;
        QVERIFY(awaitTask(ConfigService::save(config.copyWith([&](AppConfig &c) { c.speechLocale = stored; }))).ok());
        openScreen();
        QTRY_COMPARE(child<QPushButton>("signInButton")->text(), signIn);
        type(userField(), QStringLiteral("ana"));
        type(passwordField(), QStringLiteral("pw"));
        click("signInButton");
        QVERIFY(KivoTest::waitFor([&] { return workspace() != nullptr; }));
        // The company's workspace speaks the company's language (Portuguese here).
        QCOMPARE(child<QPushButton>("signInButton")->text(), QString()); // busy under the workspace
        QCOMPARE(PosLocaleController::configuredCode(), PosLocaleController::accessLanguageCode(QStringLiteral("PT")));

        CompanyWorkspace *page = workspace();
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("drawerLogout")), Qt::LeftButton);
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isBusy(); }));
        QCOMPARE(m_navigator->currentPage(), m_screen.data());
        QTRY_COMPARE(child<QPushButton>("signInButton")->text(), signIn);
        QCOMPARE(passwordField()->placeholderText(), password);
    }
};

QTEST_MAIN(TestLoginScreen)
#include "test_wait.h"
#include "tst_login_screen.moc"
