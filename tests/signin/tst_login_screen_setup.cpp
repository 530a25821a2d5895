// What the sign-in screen offers before anyone signs in: the stored connections in a drop-down
// that only a deliberate choice changes, each with its saved sign-in, settings changed elsewhere
// taking effect on return; the layout at each width; the hidden password; and the language,
// live, stored, and back to the till's own after a company signed in and out.
#include "core/settings/config_service.h"
#include "settings/config_screen.h"

#include "login_screen_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QWheelEvent>

// Checks, through the real widgets, what the sign-in screen shows, stores and restores around a
// sign-in. Each test first puts its connections, saved sign-ins or language into storage, then
// opens the screen, because the screen must pick all of that up by itself. After that it acts
// through keys, clicks, a resize or the locale controller, and compares the widgets with the
// stored state and with the endpoint of the root service. Changes that may finish later are polled
// before the dependent values are compared. The fixture supplies the fakes, the window and the
// navigator that the tests share.
class TestLoginScreenSetup : public QObject, private LoginScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this pair around each data row too, so no row inherits connections or faults
    // from the one before.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void connectionDropDownNeedsTwoConnections_data()
    {
        QTest::addColumn<int>("connections");
        QTest::addColumn<bool>("shown");
        // One and two are the two sides of the limit: a lone connection leaves nothing to choose,
        // so the box stays hidden.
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
        // The last connection is made the active one. With two, that is c2, so showing "Loja 2"
        // proves that the box follows the stored id and not simply its first entry.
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
        // Saved sign-ins are keyed by the connection's address. The spaces around "ana" and inside
        // the password show that both values come back untrimmed.
        m_fakes.secureStorage->entries.insert(loginTestKey(a.uri()),
                                              QStringLiteral(R"({"user":" ana ","password":"s3 gredo"})"));
        openScreen();
        QCOMPARE(userField()->text(), QStringLiteral(" ana "));
        QCOMPARE(passwordField()->text(), QStringLiteral("s3 gredo"));

        auto *box = child<QComboBox>("connectionBox");
        box->setFocus();
        // One step down goes from Loja A at index 0 to Loja B at index 1, a deliberate choice made
        // with the keyboard.
        QTest::keyClick(box, Qt::Key_Down);
        QVERIFY(KivoTest::waitFor([&] { return m_screen->connectionConfig().activeId == QLatin1String("b"); }));
        // Nothing is saved for Loja B, so the fields must be emptied. Keeping the text of Loja A
        // would offer one company's sign-in to another.
        QCOMPARE(userField()->text(), QString());
        QCOMPARE(passwordField()->text(), QString());
        QCOMPARE(m_root->endpoint(), QUrl(QStringLiteral("https://b.example:8080/service.asmx")));
        // The choice must also reach storage, or the next start would open with Loja A again.
        QCOMPARE(storedActiveId(), QStringLiteral("b"));

        // Going back proves that leaving Loja A did not erase or overwrite its saved sign-in.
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
        // The case only holds without focus, so a fixture that happened to focus the box would
        // make the test meaningless.
        QVERIFY(!box->hasFocus());
        // A notch is 120 units and a negative one moves to the next entry. A box that obeyed would
        // go from index 0 to 1, stay at 1, return to 0 and end at 1, so the final state would be
        // Loja B and the checks below would notice.
        for (const int delta : {-120, -120, 120, -120}) {
            QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        }
        // Lets any change queued by the wheel events take place before the state is compared.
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
        // Writes start to fail only now, after the connections were stored and the screen opened,
        // so the change of connection is the step that meets the failure.
        m_fakes.preferences->failWrites = true;
        auto *box = child<QComboBox>("connectionBox");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        // The error text marks the end of the failed attempt; comparing earlier could see the
        // state before the attempt was undone.
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->errorText().isEmpty(); }));
        QCOMPARE(shownError(), QStringLiteral("Não foi possível guardar a configuração."));
        // The active id, the box and the root endpoint must all agree on Loja A again. A box left
        // on Loja B would name a connection that is not in use.
        QCOMPARE(m_screen->connectionConfig().activeId, QStringLiteral("a"));
        QCOMPARE(box->currentText(), QStringLiteral("Loja A"));
        QCOMPARE(m_root->endpoint(), QUrl(QStringLiteral("https://a.example/service.asmx")));
    }

    void layoutFollowsTheAvailableWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("logo");
        QTest::addColumn<int>("card");
        QTest::newRow("window") << 1280 << true << 242 << 1024;
        // These two rows sit on either side of the switch. A width of 805 less 24 on each side
        // leaves 757, which the card fills in the wide layout; 804 leaves 756, one pixel too few,
        // so the logo shrinks to 190 and the card to 480.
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
        // A window resize can reach the screen later, so its own width is awaited before the
        // layout is read.
        QVERIFY(KivoTest::waitFor([&] { return m_screen->width() == width; }));
        QCOMPARE(m_screen->isWideLayout(), wide);
        auto *logoLabel = child<QLabel>("loginLogo");
        QCOMPARE(logoLabel->size(), QSize(logo, logo));
        QCOMPARE(logoLabel->accessibleName(), QStringLiteral("Quenzor"));
        QCOMPARE(child<QWidget>("loginCard")->width(), card);
        // The form keeps the same width in both layouts; only the card and the logo change.
        QCOMPARE(child<QWidget>("loginForm")->width(), 390);
        // Both corners are mapped into the screen's coordinates, since positions relative to
        // different parents could not be compared. Wide asks that the logo's right edge is not
        // past the form's left edge, narrow that its bottom is not below the form's top.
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
        // With a single connection the box is hidden, so its appearance later can serve as the
        // sign that the change was read.
        QVERIFY(!child<QComboBox>("connectionBox")->isVisible());
        click("configureButton");
        QVERIFY(KivoTest::waitFor([&] { return qobject_cast<ConfigScreen *>(m_navigator->currentPage()) != nullptr; }));
        const ApiConnection added{QStringLiteral("b"), QStringLiteral("Loja B"), QStringLiteral("b.example")};
        // Storage is rewritten directly while the settings page is open, without touching its
        // controls. The first connection stays as it was, while the new one becomes active.
        storeConnections({ApiConnection{QStringLiteral("main"), QStringLiteral("Loja"), loginTestServer(*m_backend)},
                          added},
                         QStringLiteral("b"));
        // This has to be stored before the page is popped, because the return is when the screen
        // looks for the saved sign-in.
        m_fakes.secureStorage->entries.insert(loginTestKey(added.uri()),
                                              QStringLiteral(R"({"user":"rui","password":"pw"})"));
        // Leaving the page is the only prompt the sign-in screen gets to read its connections
        // again.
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
        // The tooltip names what the next press will do, not the present state: hidden text offers
        // "Mostrar", visible text offers "Ocultar".
        QCOMPARE(eye->toolTip(), QStringLiteral("Mostrar palavra-passe"));
        // The eye is an action inside the field rather than a button, so it is triggered directly.
        eye->trigger();
        QCOMPARE(passwordField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->toolTip(), QStringLiteral("Ocultar palavra-passe"));
    }

    // Every text the screen shows: labels, buttons, hints, tooltips and field messages.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (QLabel *label : m_screen->findChildren<QLabel *>()) {
            // Hidden labels are left out, so a message counts only while it is on view. Buttons
            // are taken whether visible or not.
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
        // Empty texts must go, or the language test would find one in both lists and report it as
        // left untranslated.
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
        // Taken before the switch, with the field messages on view, as the list of texts that must
        // disappear afterwards.
        const QStringList portuguese = shownTexts();
        QVERIFY(portuguese.contains(QStringLiteral("Indique o utilizador.")));

        // The screen stays open and nothing is awaited after this call, so the texts have to
        // change before it returns.
        PosLocaleController::useConfiguredCode(language);
        QCOMPARE(child<QPushButton>("signInButton")->text(), signIn);
        const QStringList shown = shownTexts();
        // The message was already on view when the language changed, so it must be translated in
        // place and not only at the next failed sign-in.
        QVERIFY2(shown.contains(userMessage), qPrintable(shown.join(QLatin1String(" | "))));
        // Nothing stays in the language before, but the brand, the version and the shared words.
        const QStringList kept{QStringLiteral("Quenzor KIVO"), LoginScreen::versionText,
                               QStringLiteral("E-mail")}; // the same word in French
        for (const QString &text : portuguese) {
            // A text is a leftover when it is in both lists and no exception covers it. "Indique o
            // utilizador." still present after the switch to German would fail here; texts holding
            // a link are exempt.
            const bool stays = shown.contains(text) && !kept.contains(text) && !text.contains(QLatin1String("<a href"));
            QVERIFY2(!stays, qPrintable(QStringLiteral("still shown: ") + text));
        }
    }

    void theStoredLanguageHoldsFromTheStart()
    {
        storeBackendConnection();
        const auto loaded = awaitTask(ConfigService::load());
        // Two layers can be empty: the outer one when the load threw, the inner one when it
        // returned no configuration. Both are checked before the double dereference.
        QVERIFY(loaded.value && *loaded.value);
        const AppConfig stored = **loaded.value;
        // Only the language differs in the saved copy, and the save is awaited so that the screen
        // opens on the new value.
        QVERIFY(awaitTask(ConfigService::save(stored.copyWith([](AppConfig &c) { c.speechLocale = QStringLiteral("de-DE"); })))
                    .ok());
        openScreen();
        // Polled, because the stored language may be applied only after the screen has opened.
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
        // The back end must know this account, or the sign-in below would never reach the
        // workspace.
        installAccount(QStringLiteral("ana"), QStringLiteral("pw"));
        storeBackendConnection();
        const auto loaded = awaitTask(ConfigService::load());
        QVERIFY(loaded.value && *loaded.value);
        const AppConfig config = **loaded.value;
        QVERIFY(awaitTask(ConfigService::save(config.copyWith([&](AppConfig &c) { c.speechLocale = stored; }))).ok());
        openScreen();
        // The till's language has to be on view before the sign-in, so that the same check after
        // signing out proves a real return.
        QTRY_COMPARE(child<QPushButton>("signInButton")->text(), signIn);
        type(userField(), QStringLiteral("ana"));
        type(passwordField(), QStringLiteral("pw"));
        click("signInButton");
        QVERIFY(KivoTest::waitFor([&] { return workspace() != nullptr; }));
        // The company's workspace speaks the company's language (Portuguese here).
        QCOMPARE(child<QPushButton>("signInButton")->text(), QString()); // busy under the workspace
        // The workspace changes the configured language for the whole program, so signing out has
        // to put the till's own back.
        QCOMPARE(PosLocaleController::configuredCode(), PosLocaleController::accessLanguageCode(QStringLiteral("PT")));

        CompanyWorkspace *page = workspace();
        // The sign-out button sits in the drawer, which the menu button has to open first.
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("drawerLogout")), Qt::LeftButton);
        // The sign-in stays busy for as long as the workspace is open, so the end of the busy
        // state marks the return.
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isBusy(); }));
        QCOMPARE(m_navigator->currentPage(), m_screen.data());
        QTRY_COMPARE(child<QPushButton>("signInButton")->text(), signIn);
        QCOMPARE(passwordField()->placeholderText(), password);
    }
};

// The test class is declared in a .cpp, so its moc output has to be included after it for the
// slots to be found and linked.
QTEST_MAIN(TestLoginScreenSetup)
#include "tst_login_screen_setup.moc"
