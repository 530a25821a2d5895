// Signing in: the fields checked only when asked, a good sign-in saved and the workspace open
// until it closes, the demonstration sign-in on the default endpoint, and every way a sign-in
// fails (no answer, a secure store that cannot write or read, no keyring, a screen closed
// meanwhile) keeping what was typed and opening nothing.
#include "core/client/quenzor_config.h"

#include "deployment.h"
#include "login_screen_fixture.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QToolButton>

using namespace std::chrono_literals;

// QObject has to be the first base, as moc requires. The fixture is inherited privately, so its
// helpers can be used here without becoming test functions.
class TestLoginScreen : public QObject, private LoginScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void validSignInIsSavedAndOpensTheWorkspaceUntilItCloses()
    {
        // The typed name has blanks that the account's name lacks, while the blanks around the
        // password belong to it.
        installAccount(QStringLiteral("ana"), QStringLiteral(" pw "));
        // The second connection is there to show that only the active endpoint gets a saved login.
        storeBackendConnection({ApiConnection{QStringLiteral("other"), QStringLiteral("Outra"), QStringLiteral("o.example")}});
        openScreen();
        type(userField(), QStringLiteral("  ana "));
        type(passwordField(), QStringLiteral(" pw "));
        click("signInButton");
        QVERIFY(KivoTest::waitFor([&] { return workspace() != nullptr; }));

        // Saved as typed, under the key of the active endpoint.
        const QUrl endpoint = m_backend->url();
        // Comparing the whole key list also proves that nothing else was written to the secure
        // store.
        QCOMPARE(m_fakes.secureStorage->entries.keys(), QStringList{loginTestKey(endpoint)});
        QVERIFY(QRegularExpression(QStringLiteral("^quenzor\\.login\\.v1\\.[0-9a-f]{64}$"))
                    .match(m_fakes.secureStorage->entries.firstKey())
                    .hasMatch());
        // Compared as raw text, so the order of the fields and the untrimmed blanks are part of
        // the stored format. The name is saved with its blanks, "  ana ", even though the sign-in
        // succeeded.
        QCOMPARE(m_fakes.secureStorage->entries.first(), QStringLiteral(R"({"user":"  ana ","password":" pw "})"));

        // Every session, and a service of its own on the root client and the active endpoint.
        CompanyWorkspace *page = workspace();
        QCOMPARE(page->sessions().size(), 2);
        QCOMPARE(page->sessions()[0].company, QStringLiteral("E1"));
        QCOMPARE(page->sessions()[1].sessionId, loginTestGuidB);
        // The workspace must not share the root service, but both use the same network client.
        QVERIFY(page->service() != m_root.get());
        QCOMPARE(page->service()->client(), &m_client);
        QCOMPARE(page->service()->endpoint(), endpoint);
        QVERIFY(!page->service()->supplierDocuments());
        // A fresh counter: only the workspace's own requests (everything after the sign-in).
        QTRY_COMPARE(page->service()->requestCounter(), int(m_backend->requests().size()) - 1);

        // Busy, every control disabled, for as long as the workspace is shown.
        QTest::qWait(50);
        // The pause before this gives a busy state that ends too early time to show itself.
        QVERIFY(m_screen->isBusy());
        QCOMPARE(controlStates(), allControls(false));

        // The drawer's "Sair" leads back to the sign-in.
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("drawerLogout")), Qt::LeftButton);
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isBusy(); }));
        // The same screen object comes back, not a new one, which is why the typed name is still
        // in its field.
        QCOMPARE(m_navigator->currentPage(), m_screen.data());
        QCOMPARE(controlStates(), allControls(true));
        // Logging out leaves the root service on the active endpoint.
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
        // An empty expected message means that field must show none. A row with both messages
        // empty is therefore a valid form, and it does send a request.
        QTest::newRow("both empty") << QString() << QString() << QStringLiteral("Indique o utilizador.")
                                    << QStringLiteral("Indique a palavra-passe.");
        QTest::newRow("user only spaces") << QStringLiteral("   ") << QStringLiteral("x")
                                          << QStringLiteral("Indique o utilizador.") << QString();
        // Blanks are part of a password, whereas a user name made only of blanks counts as
        // missing.
        QTest::newRow("password of spaces counts") << QStringLiteral("ana") << QStringLiteral("  ") << QString()
                                                   << QString();
    }

    void fieldsAreCheckedOnlyWhenSigningIn()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, userMessage);
        QFETCH(QString, passwordMessage);
        // None of the rows match this account, so a valid form ends in a refused sign-in and a
        // visible error instead of a workspace.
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
        // Decides which outcome to wait for: the refusal after exactly one request, or no request
        // at all.
        const bool valid = userMessage.isEmpty() && passwordMessage.isEmpty();
        if (valid) {
            QVERIFY(KivoTest::waitFor([&] { return !m_screen->errorText().isEmpty(); }));
            QCOMPARE(m_backend->requests().size(), 1);
        } else {
            // There is no event to wait for when nothing should happen, so a wrongly sent request
            // gets 50 ms to arrive.
            QTest::qWait(50);
            QVERIFY(!m_screen->isBusy());
            QCOMPARE(m_backend->requests().size(), 0);
        }
        QStringList shown;
        // Collects the messages in the order of the widget tree. The comparison below relies on
        // the user's label coming before the password's.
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
        // The default endpoint's own port, or 443 if its address names none. The demonstration
        // sign-in ignores the stored connection, so the fake has to listen exactly there.
        const int port = QuenzorConfig::api().port(443);
        {
            // The probe lives only in this block. Leaving it frees the port before the second back
            // end takes it.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, quint16(port))) {
                QSKIP("the default endpoint's port is in use on this machine");
            }
        }
        // A second back end beside m_backend, so the request counts tell which of the two
        // endpoints was contacted.
        FakeBackend demo(nullptr, quint16(port));
        // Two sessions are offered, with the demonstration company second. Taking them all or just
        // the first would fail the checks below, which expect only guid B.
        OfficeBackendFixture::installAccess(
            demo, {OfficeAccount{QString::fromUtf8(Deployment::demoUser), QString::fromUtf8(Deployment::demoPassword),
                                 {loginTestSession(QStringLiteral("OUTRA"), loginTestGuidA),
                                  loginTestSession(QString::fromUtf8(Deployment::demoCompany), loginTestGuidB)}}});
        storeBackendConnection();
        openScreen();
        // The fields are empty before the click, so the credentials cannot come from the form.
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
        // Only sign-in requests are counted, since the total also depends on what the workspace
        // loads.
        for (const FakeBackend::Request &request : demo.requests()) {
            accessRequests += request.operation == QLatin1String("Access") ? 1 : 0;
        }
        QCOMPARE(accessRequests, 1);
        QCOMPARE(m_backend->requests().size(), 0);
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
        // Also rules out a login that was written and then removed again.
        QCOMPARE(m_fakes.secureStorage->writeCount, 0);
        QCOMPARE(controlStates(), allControls(false));

        m_navigator->popRoute(page);
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isBusy(); }));
        // The demonstration moved the root service to the default endpoint. Closing the workspace
        // must bring it back to the active connection, or the next normal sign-in would go to the
        // wrong server.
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
        // Set before the sign-in starts. The held reply is never released, so this deadline is
        // what ends the request.
        QuenzorService::setDeadlineForTesting(300ms);
        // While the sign-in runs: busy, every control disabled, a spinner in place of "Entrar".
        QVERIFY(signInHeldByTheBackend());
        // Chosen once the screen has applied the stored settings' language, which it does on opening.
        PosLocaleController::useConfiguredCode(language);
        // These checks have to run within the 300 ms, while the request is still open.
        QVERIFY(m_screen->isBusy());
        QCOMPARE(controlStates(), allControls(false));
        QVERIFY(child<QWidget>("signInSpinner")->isVisible());
        QVERIFY(child<QPushButton>("signInButton")->text().isEmpty());

        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isBusy(); }));
        QCOMPARE(shownError(), expected);
        QCOMPARE(userField()->text(), QStringLiteral("ana"));
        QCOMPARE(passwordField()->text(), QStringLiteral("pw"));
        // One route means the sign-in screen alone, with no workspace opened on top of it.
        QCOMPARE(m_navigator->routeCount(), 1);
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
        QCOMPARE(controlStates(), allControls(true));
        // The caption is back in place of the spinner, in the chosen language.
        const QString caption = child<QPushButton>("signInButton")->text();
        // The caption is compared word for word only in Portuguese; for the other language it is
        // enough that it is no longer empty.
        QVERIFY(language == QStringLiteral("pt-PT") ? caption == QStringLiteral("Entrar") : !caption.isEmpty());
    }

    void unreadableConnectionSettingsKeepSigningInDisabled()
    {
        storeBackendConnection();
        // Switched on only after the connection has been stored, so the error comes from reading
        // and not from a missing configuration.
        m_fakes.preferences->failReads = true;
        openScreen();
        QCOMPARE(shownError(), QStringLiteral("Não foi possível ler a configuração."));
        QVERIFY(!m_screen->isConfigurationLoaded());
        QVERIFY(!child<QPushButton>("signInButton")->isEnabled());
        QVERIFY(!child<QPushButton>("testButton")->isEnabled());
        // Stays enabled so that the connection settings can still be reached from this screen.
        QVERIFY(child<QPushButton>("configureButton")->isEnabled());
    }

    // No keyring, or one that is locked or whose password prompt is cancelled: the screen says
    // the login is not remembered, and signing in still works.
    void withoutAUsableKeyringSigningInWorksAndSaysNothingIsRemembered_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("refuseReads");
        QTest::addColumn<bool>("refuseWrites");
        QTest::addColumn<QString>("atOpen");
        QTest::addColumn<QString>("afterSignIn");
        const QString none = QStringLiteral("Os logins não podem ser guardados: o chaveiro do sistema não está disponível.");
        const QString refused = QStringLiteral("O chaveiro do sistema não deu acesso (bloqueado ou cancelado): o login não fica memorizado.");
        QTest::newRow("no keyring at all") << true << false << false << none << none;
        QTest::newRow("locked keyring") << false << true << true << refused << refused;
        // Reading works here, so the screen opens without a message; the text appears only once
        // saving the login has been refused.
        QTest::newRow("prompt cancelled when saving") << false << false << true << QString() << refused;
    }
    void withoutAUsableKeyringSigningInWorksAndSaysNothingIsRemembered()
    {
        QFETCH(bool, missing);
        QFETCH(bool, refuseReads);
        QFETCH(bool, refuseWrites);
        QFETCH(QString, atOpen);
        QFETCH(QString, afterSignIn);
        installAccount(QStringLiteral("ana"), QStringLiteral("pw"));
        storeBackendConnection();
        // Set before the screen opens, because it already asks the keyring while loading and must
        // show its message then.
        m_fakes.secureStorage->missing = missing;
        m_fakes.secureStorage->failReads = refuseReads;
        m_fakes.secureStorage->failWrites = refuseWrites;
        openScreen();
        // openScreen() also returns on an error text. The keyring message can therefore end its
        // wait before the configuration is loaded, so this waits for the loading itself.
        QTRY_VERIFY(m_screen->isConfigurationLoaded());
        QCOMPARE(shownError(), atOpen);
        QVERIFY(child<QPushButton>("signInButton")->isEnabled());

        type(userField(), QStringLiteral("ana"));
        type(passwordField(), QStringLiteral("pw"));
        click("signInButton");
        QVERIFY(KivoTest::waitFor([&] { return workspace() != nullptr; }));
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
        // The sign-in counts as running until its workspace closes, so the message is read after
        // the screen is back and no longer busy.
        m_navigator->popRoute(workspace());
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isBusy(); }));
        QCOMPARE(shownError(), afterSignIn);
    }

    void aSignInThatEndsAfterTheScreenClosedChangesNothing()
    {
        QVERIFY(signInHeldByTheBackend());
        // Replaces the whole stack while the request is still held. The screen is deleted with it,
        // and m_screen turns null.
        m_navigator->resetTo(new QLabel(QStringLiteral("elsewhere")));
        QVERIFY(KivoTest::waitFor([&] { return m_screen.isNull(); }));
        // A valid session is released on purpose: with the screen still there, this reply would
        // open a workspace and save the login.
        m_backend->releaseHeld(OfficeBackendFixture::rowsReply({loginTestSession(QStringLiteral("E1"), loginTestGuidA)},
                                                               QStringLiteral("Session")));
        // The root service started on the placeholder address from setUp(), so this holds only
        // once it has been moved to the active endpoint. The short pause after it lets late
        // effects of the reply appear before the checks.
        QVERIFY(KivoTest::waitFor([&] { return m_root->endpoint() == m_backend->url(); }));
        QTest::qWait(50);
        // Only the replacement page is left; a second route would be a workspace opened by a
        // screen that is gone.
        QCOMPARE(m_navigator->routeCount(), 1);
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
    }
};

// The full application object is needed here, because the tests create widgets and send mouse and
// key events.
QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
