/*
 * Drives the configuration screen with simulated clicks and key presses on top of fake platform
 * plugins, checking when the settings are locked or open and how the PIN is created, changed and
 * removed. Most tests optionally store a PIN, then open the screen and answer the PIN dialogs it
 * brings up. The test's own PIN service and the screen meet only in the fake secure storage, so a
 * PIN stored by one is seen by the other. Dialogs are found as the navigator's top route, so a
 * test waits for the expected dialog mode before typing.
 */
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "pos/screen/config/config_screen.h"
#include "pos/screen/config/configuration_pin_dialog.h"
#include "pos/services/configuration_pin_service.h"

#include "await_task.h"
#include "fake_plugins.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <memory>

// Qt Test runs all test functions on one instance of this class, so these fields live across tests
// and init() has to renew whatever a test may have changed.
class TestConfigScreen : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    // Holds the widgets of the running test; resetting it is what tears the screen down.
    std::unique_ptr<QWidget> m_window;
    // Set anew by init() for each test; not to be used between cleanup() and the next init().
    Navigator *m_navigator = nullptr;
    // A QPointer, so it turns null by itself when the screen is destroyed with its window.
    QPointer<ConfigScreen> m_screen;
    ConfigurationPinService m_service;

    // Call it before openScreen(), because the screen reads the PIN state while it loads. A
    // failing QVERIFY leaves only this helper; the calling test runs on.
    void storePin(const QString &pin) { QVERIFY(awaitTask(m_service.setPin(pin)).ok()); }
    // False means either a wrong PIN or a verification that failed altogether; the value is read
    // only after ok() holds.
    bool pinIs(const QString &pin)
    {
        auto outcome = awaitTask(m_service.verify(pin));
        return outcome.ok() && outcome.value->status == ConfigurationPinStatus::valid;
    }
    // No test needs the route result, so the task is taken and dropped. A QCoro task starts at
    // once and runs on after its Task object is gone, so the push still happens.
    static void watchPush(QCoro::Task<RouteResult> task) { (void)task; }

    // Returns once loading has ended; before that the view and the PIN state are not settled.
    void openScreen()
    {
        m_screen = new ConfigScreen;
        watchPush(m_navigator->push(m_screen));
        QVERIFY(QTest::qWaitFor([&] { return !m_screen->isLoading(); }));
    }
    // Null whenever the top route is something else, such as the screen itself, so it also tells
    // that the dialog has closed.
    ConfigurationPinDialog *dialog() const { return qobject_cast<ConfigurationPinDialog *>(m_navigator->topRoute()); }
    // Checks the mode and not just the presence of a dialog, since changing the PIN shows a verify
    // dialog and then a create dialog.
    bool waitForDialog(ConfigurationPinDialog::Mode mode)
    {
        return QTest::qWaitFor([&] { return dialog() && dialog()->mode() == mode; });
    }
    // Clears the field first so that a second try is not appended to the first: 1111 followed by
    // 2222 must not become 11112222. The dialog has to be open in the mode that has this field, as
    // neither pointer is checked.
    void typePin(const char *field, const QString &pin)
    {
        auto *edit = dialog()->findChild<QLineEdit *>(QLatin1String(field));
        edit->clear();
        QTest::keyClicks(edit, pin);
    }
    void confirmDialog() { QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pinConfirmButton")), Qt::LeftButton); }
    // Waits for the dialog to go and for the screen to finish its PIN work; the switch is disabled
    // while that work runs, and a following click() would fail on it.
    void cancelDialog()
    {
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pinCancelButton")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return dialog() == nullptr && !m_screen->isPinBusy(); }));
    }
    // Only types and clicks; the outcome arrives later, so callers wait for the state they expect.
    void enterPin(const QString &pin)
    {
        typePin("pinInput", pin);
        confirmDialog();
    }
    void createPin(const QString &pin)
    {
        typePin("newPinInput", pin);
        typePin("confirmPinInput", pin);
        confirmDialog();
    }
    // Tells the shown page by its object name, "settingsForm" or "lockedView".
    QString currentView() const
    {
        return m_screen->findChild<QStackedWidget *>()->currentWidget()->objectName();
    }
    // Checks visibility and enabled state first, since a click on a disabled button would have no
    // effect and the test would fail later, far from the cause. The click lands 8 pixels from the
    // left edge because a check box reacts only on its box and label, and the middle of a wide one
    // can be empty space.
    void click(const char *name)
    {
        auto *button = m_screen->findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY2(button && button->isVisible() && button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    QCheckBox *protectSwitch() const { return m_screen->findChild<QCheckBox *>(QStringLiteral("protectSettingsSwitch")); }

private Q_SLOTS:
    // Runs before every test function and every data row. New fakes drop stored entries and
    // failure flags, and the sign-in label gives the navigator a bottom route on which the screen
    // is pushed.
    void init()
    {
        m_fakes = FakePlugins();
        m_fakes.install();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        m_navigator = new Navigator(m_window.get());
        m_navigator->resetTo(new QLabel(QStringLiteral("sign-in")));
        m_window->show();
    }
    void cleanup()
    {
        // The window goes first, so no screen is left to react when the state is set back.
        // AppLifecycle is shared by the whole process, and a simulated background state would
        // otherwise reach the next test.
        m_window.reset();
        AppLifecycle::instance().simulate(Qt::ApplicationActive);
    }

    void withoutPinTheFormOpensAtOnce()
    {
        openScreen();
        QCOMPARE(currentView(), QStringLiteral("settingsForm"));
        QVERIFY(m_screen->isUnlocked());
        QVERIFY(!protectSwitch()->isChecked());
        QVERIFY(!m_screen->findChild<QPushButton *>(QStringLiteral("changePinButton"))->isVisible());
        // Gives a dialog that opens late the time to appear; checking at once would prove little.
        QTest::qWait(20);
        QCOMPARE(dialog(), nullptr);
    }

    void withPinTheLockedViewAndTheDialogShow()
    {
        storePin(QStringLiteral("2468"));
        openScreen();
        QCOMPARE(currentView(), QStringLiteral("lockedView"));
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        // Cancelling leaves the screen locked but not stuck: the unlock button asks again.
        cancelDialog();
        QCOMPARE(currentView(), QStringLiteral("lockedView"));

        click("unlockButton");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        // The dialog stays open after a wrong PIN, so the next enterPin() types into the same one.
        enterPin(QStringLiteral("0000"));
        QCOMPARE(currentView(), QStringLiteral("lockedView"));
        enterPin(QStringLiteral("2468"));
        QVERIFY(QTest::qWaitFor([&] { return m_screen->isUnlocked(); }));
        QCOMPARE(currentView(), QStringLiteral("settingsForm"));
        QVERIFY(protectSwitch()->isChecked());
        QVERIFY(m_screen->findChild<QPushButton *>(QStringLiteral("changePinButton"))->isVisible());
    }

    void unreadablePinStateCountsAsSet()
    {
        // Set before the screen loads, so its read of the PIN state fails. A failed read must lock
        // the settings, or a storage error would open them.
        m_fakes.secureStorage->failReads = true;
        openScreen();
        QVERIFY(m_screen->isPinEnabled());
        QCOMPARE(currentView(), QStringLiteral("lockedView"));
    }

    void halfWrittenPinOpensUnlockedAndSaysSo()
    {
        // Written straight into the storage, past the service, because setPin() would store a
        // whole PIN. A salt alone cannot verify anything, so the screen treats it as no PIN and
        // tells the user.
        m_fakes.secureStorage->entries.insert(ConfigurationPinService::saltKey, QStringLiteral("orphan-salt"));
        openScreen();
        QVERIFY(!m_screen->isPinEnabled());
        QCOMPARE(currentView(), QStringLiteral("settingsForm"));
        QVERIFY(SnackBar::currentText(m_screen).contains(QStringLiteral("PIN")));
        // Switching protection on stores a whole PIN again.
        click("protectSettingsSwitch");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::create));
        createPin(QStringLiteral("1357"));
        QVERIFY(QTest::qWaitFor([&] { return !m_screen->isPinBusy(); }));
        QVERIFY(m_screen->isPinEnabled());
        QVERIFY(pinIs(QStringLiteral("1357")));
    }

    // The state travels as an int and is cast back in the test. Hidden and suspended lock the
    // screen; inactive leaves it open.
    void goingToTheBackgroundRelocks_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("relocks");
        QTest::newRow("hidden") << int(Qt::ApplicationHidden) << true;
        QTest::newRow("suspended") << int(Qt::ApplicationSuspended) << true;
        QTest::newRow("inactive") << int(Qt::ApplicationInactive) << false;
    }
    void goingToTheBackgroundRelocks()
    {
        QFETCH(int, state);
        QFETCH(bool, relocks);
        storePin(QStringLiteral("2468"));
        openScreen();
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        enterPin(QStringLiteral("2468"));
        QVERIFY(QTest::qWaitFor([&] { return m_screen->isUnlocked(); }));

        // Leaves and comes back, so the check covers what the user finds on return.
        AppLifecycle::instance().simulate(Qt::ApplicationState(state));
        AppLifecycle::instance().simulate(Qt::ApplicationActive);
        QCOMPARE(currentView(), relocks ? QStringLiteral("lockedView") : QStringLiteral("settingsForm"));
        // Unlike opening the screen with a PIN set, relocking brings up no dialog by itself.
        QTest::qWait(20);
        QCOMPARE(dialog(), nullptr);
    }

    void switchingProtectionOnFollowsTheCreateDialog()
    {
        openScreen();
        click("protectSettingsSwitch");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::create));
        // While the dialog is open the switch cannot be clicked again, so no second PIN flow can
        // start.
        QVERIFY(!protectSwitch()->isEnabled());
        cancelDialog();
        QVERIFY(!protectSwitch()->isChecked());
        QVERIFY(!m_screen->isPinEnabled());
        // Cancelling must leave nothing behind in the storage, not even part of a PIN.
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());

        click("protectSettingsSwitch");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::create));
        createPin(QStringLiteral("1357"));
        QVERIFY(QTest::qWaitFor([&] { return !m_screen->isPinBusy(); }));
        QVERIFY(protectSwitch()->isChecked());
        // Whoever has just created the PIN is not locked out by it.
        QVERIFY(m_screen->isUnlocked());
        QCOMPARE(currentView(), QStringLiteral("settingsForm"));
        QVERIFY(pinIs(QStringLiteral("1357")));
    }

    void switchingProtectionOffNeedsTheRightPin()
    {
        storePin(QStringLiteral("2468"));
        openScreen();
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        enterPin(QStringLiteral("2468"));
        // Waits for the dialog to go as well; otherwise the next waitForDialog() could match the
        // unlocking dialog still on top.
        QVERIFY(QTest::qWaitFor([&] { return m_screen->isUnlocked() && !dialog(); }));

        click("protectSettingsSwitch");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        enterPin(QStringLiteral("1111"));
        enterPin(QStringLiteral("2222"));
        // Two wrong tries and a cancel leave the switch on and the old PIN valid.
        cancelDialog();
        QVERIFY(protectSwitch()->isChecked());
        QVERIFY(pinIs(QStringLiteral("2468")));

        click("protectSettingsSwitch");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        enterPin(QStringLiteral("2468"));
        QVERIFY(QTest::qWaitFor([&] { return !m_screen->isPinBusy(); }));
        QVERIFY(!protectSwitch()->isChecked());
        // Removal clears every entry, so no half-written PIN is left to be reported later.
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
        QCOMPARE(currentView(), QStringLiteral("settingsForm"));
    }

    void changingThePin_data()
    {
        QTest::addColumn<bool>("completeCreate");
        QTest::newRow("create cancelled keeps the old PIN") << false;
        QTest::newRow("create completed replaces it") << true;
    }
    // Changing asks for the old PIN first and the new one second. The old PIN stays stored until
    // the second dialog is confirmed, so cancelling there loses nothing.
    void changingThePin()
    {
        QFETCH(bool, completeCreate);
        storePin(QStringLiteral("2468"));
        openScreen();
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        enterPin(QStringLiteral("2468"));
        QVERIFY(QTest::qWaitFor([&] { return m_screen->isUnlocked() && !dialog(); }));

        click("changePinButton");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        QVERIFY(!m_screen->findChild<QPushButton *>(QStringLiteral("changePinButton"))->isEnabled());
        enterPin(QStringLiteral("2468"));
        // The screen moves from verify to create by itself, with no further click.
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::create));
        if (completeCreate) {
            createPin(QStringLiteral("9753"));
            QVERIFY(QTest::qWaitFor([&] { return !m_screen->isPinBusy(); }));
        } else {
            cancelDialog();
        }
        QVERIFY(m_screen->isPinEnabled());
        // Exactly one of the two PINs may be valid: 2468 after a cancel, 9753 after completion.
        QCOMPARE(pinIs(QStringLiteral("2468")), !completeCreate);
        QCOMPARE(pinIs(QStringLiteral("9753")), completeCreate);
        QVERIFY(m_screen->findChild<QPushButton *>(QStringLiteral("changePinButton"))->isEnabled());
    }
};

QTEST_MAIN(TestConfigScreen)
#include "tst_config_screen.moc"
