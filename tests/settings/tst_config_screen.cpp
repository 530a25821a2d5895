/*
 * Opens the settings page in a real window on top of a sign-in label, with the platform services
 * faked, and checks what the page shows and what it leaves in the fake preferences and keyring.
 * The tests cover loading and saving the record, leaving without saving, the PIN lock with its
 * verify and create dialogs, and relocking when the application leaves the foreground. A test
 * first seeds a record, a PIN or a failure, because the page reads these while it loads, and only
 * then calls openScreen. A page that closes is destroyed, which the tests see as m_screen turning
 * null.
 */
#include "core/settings/api_configuration.h"
#include "core/settings/config_service.h"
#include "core/texts/pos_locale_controller.h"
#include "platform/data/ordered_json.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "settings/config_screen.h"
#include "settings/configuration_pin_dialog.h"
#include "settings/configuration_pin_service.h"

#include "await_task.h"
#include "fake_plugins.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <memory>

class TestConfigScreen : public QObject
{
    Q_OBJECT

private:
    // Tests seed values and switch failures on by writing straight into its members, so a change
    // here reaches a page that is already open.
    FakePlugins m_fakes;
    // The navigator is built on this widget and no test deletes the navigator itself; cleanup only
    // resets the window.
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    // A QPointer, because the navigator takes the page over and destroys it when it closes. Null
    // therefore means that the page has left, and a test must not touch it after that.
    QPointer<ConfigScreen> m_screen;
    // Lets a test store or check a PIN without going through the page. It lives as long as the
    // class, while the fakes are replaced for each test.
    ConfigurationPinService m_service;

    // A failed QVERIFY in a helper returns from the helper only; the failure is recorded, but the
    // calling test runs on.
    void storePin(const QString &pin) { QVERIFY(awaitTask(m_service.setPin(pin)).ok()); }
    // False covers both a wrong PIN and a check that could not be carried out, so a false result
    // alone does not prove that another PIN is stored.
    bool pinIs(const QString &pin)
    {
        auto outcome = awaitTask(m_service.verify(pin));
        return outcome.ok() && outcome.value->status == ConfigurationPinStatus::valid;
    }
    // Takes the push task and drops it without awaiting it, so the test can go on working with the
    // page while its route is still open.
    static void watchPush(QCoro::Task<RouteResult> task) { (void)task; }

    // Waits for the end of loading only. The verify dialog may come later, so a test that needs it
    // calls waitForDialog next. A second call pushes another page, and m_screen then points to the
    // newer one.
    void openScreen()
    {
        m_screen = new ConfigScreen;
        watchPush(m_navigator->push(m_screen));
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isLoading(); }));
    }
    // Null whenever the top route is something else, such as the page itself. The typing and
    // clicking helpers use the result unchecked, so they need a dialog that is already open.
    ConfigurationPinDialog *dialog() const { return qobject_cast<ConfigurationPinDialog *>(m_navigator->topRoute()); }
    // The mode is part of the condition because changing a PIN goes from a verify dialog to a
    // create dialog; waiting for just any dialog could be satisfied by the first one.
    bool waitForDialog(ConfigurationPinDialog::Mode mode)
    {
        return KivoTest::waitFor([&] { return dialog() && dialog()->mode() == mode; });
    }
    // The field is cleared first because the same dialog serves several attempts: 2468 typed after
    // a refused 0000 would otherwise read 00002468.
    void typePin(const char *field, const QString &pin)
    {
        auto *edit = dialog()->findChild<QLineEdit *>(QLatin1String(field));
        edit->clear();
        QTest::keyClicks(edit, pin);
    }
    // Returns right after the click; the caller waits for whatever the confirmation is expected to
    // bring about.
    void confirmDialog() { QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pinConfirmButton")), Qt::LeftButton); }
    // The dialog closing is not enough: the page still has to finish its own PIN step, and until
    // isPinBusy turns false its controls may be disabled and the next click would fail.
    void cancelDialog()
    {
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pinCancelButton")), Qt::LeftButton);
        QVERIFY(KivoTest::waitFor([&] { return dialog() == nullptr && !m_screen->isPinBusy(); }));
    }
    void enterPin(const QString &pin)
    {
        typePin("pinInput", pin);
        confirmDialog();
    }
    // Types the same PIN into both fields, as the create dialog asks for it twice.
    void createPin(const QString &pin)
    {
        typePin("newPinInput", pin);
        typePin("confirmPinInput", pin);
        confirmDialog();
    }
    // The object name of the page in front of the stack; the tests tell the two states apart by
    // "settingsForm" and "lockedView".
    QString currentView() const
    {
        return m_screen->findChild<QStackedWidget *>()->currentWidget()->objectName();
    }
    // The visibility and enabled checks come first because a disabled button swallows a click
    // silently. The click lands 8 pixels from the left edge, since a check box wider than its text
    // does not react in the empty space on its right.
    void click(const char *name)
    {
        auto *button = m_screen->findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY2(button && button->isVisible() && button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    // Clicks "Guardar e entrar" and waits until the save has ended, one way or the other.
    void save()
    {
        click("saveButton");
        // A save that succeeds destroys the page, so a null pointer counts as ended as well. The
        // caller learns the outcome from m_screen: null after success, still set after a refusal
        // or a failed write.
        QVERIFY(KivoTest::waitFor([&] { return !m_screen || !m_screen->isSaving(); }));
    }
    // The key is checked first, so that "nothing was written" comes back as nullopt and is not
    // mistaken for the decoding of an empty text.
    std::optional<AppConfig> stored() const
    {
        if (!m_fakes.preferences->values.contains(ConfigService::preferencesKey)) {
            return std::nullopt;
        }
        return ConfigService::decode(m_fakes.preferences->values.value(ConfigService::preferencesKey));
    }
    QCheckBox *protectSwitch() const { return m_screen->findChild<QCheckBox *>(QStringLiteral("protectSettingsSwitch")); }

private Q_SLOTS:
    void init()
    {
        // New fakes for each test, so no stored value, PIN or failure flag carries over. They are
        // installed before any widget exists, so the page never meets the previous set.
        m_fakes = FakePlugins();
        m_fakes.install();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        m_navigator = new Navigator(m_window.get());
        // The bottom route gives the navigator something to return to when the settings page
        // closes.
        m_navigator->resetTo(new QLabel(QStringLiteral("sign-in")));
        // The window has to be shown, because isVisible is false for every child of a hidden
        // window and the click helper would refuse.
        m_window->show();
    }
    void cleanup()
    {
        // The window goes first, so the page is gone before the lifecycle and the languages are
        // put back and cannot react to those changes.
        m_window.reset();
        // Lifecycle state, device locale and application language are kept outside the test
        // object; without these resets a test that hides the application or picks German would
        // affect the next one.
        AppLifecycle::instance().simulate(Qt::ApplicationActive);
        DeviceLocale::setForTesting(QString());
        PosLocaleController::followDevice();
    }

    // Only the test country follows the device: pt-BR gives Brazil, while de-AT, which matches
    // neither country, falls back to Portugal.
    void savingUntouchedPageWithoutRecordStoresDefaults_data()
    {
        QTest::addColumn<QString>("deviceTag");
        QTest::addColumn<int>("country");
        QTest::newRow("Portuguese device") << "pt-PT" << int(TestCountry::portugal);
        QTest::newRow("Brazilian device") << "pt-BR" << int(TestCountry::brazil);
        QTest::newRow("device of another region") << "de-AT" << int(TestCountry::portugal);
    }
    void savingUntouchedPageWithoutRecordStoresDefaults()
    {
        QFETCH(QString, deviceTag);
        QFETCH(int, country);
        // Set before the page opens, because the country offered by default is worked out from the
        // device tag when there is no record.
        DeviceLocale::setForTesting(deviceTag);
        openScreen();
        save();
        QVERIFY(KivoTest::waitFor([&] { return m_screen.isNull(); }));

        const std::optional<AppConfig> record = stored();
        QVERIFY(record);
        // With no record the page starts from one ready-made connection, so saving at once already
        // yields a usable address.
        const ApiConfiguration expected{QStringLiteral("api_1"), QStringLiteral("POS"), ApiConfiguration::defaultServer(),
                                        true};
        QCOMPARE(record->apiConfigurations, QList<ApiConfiguration>{expected});
        QCOMPARE(record->activeApiId, std::optional<QString>(QStringLiteral("api_1")));
        QCOMPARE(record->apiUrl(), QStringLiteral("https://%1/service.asmx").arg(ApiConfiguration::defaultServer()));
        QCOMPARE(record->terminal, PosTerminal::restaurante);
        // The speech language stays pt-PT even for the pt-BR and de-AT rows; it does not follow
        // the device.
        QCOMPARE(record->speechLocale, QStringLiteral("pt-PT"));
        // Compared as int because the data column holds the enum as a plain number.
        QCOMPARE(int(record->testCountry), country);
        // Fields that the page never shows keep the record's defaults.
        const AppConfig defaults;
        QCOMPARE(record->aiMode, defaults.aiMode);
        QCOMPARE(record->scaleComPort, defaults.scaleComPort);
        QCOMPARE(record->scaleBaudRate, 9600);
        QCOMPARE(record->scaleParity, defaults.scaleParity);
        QCOMPARE(record->scaleProtocol, defaults.scaleProtocol);
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>(QStringLiteral("pt-PT")));
        // There was no earlier record, so nothing may have been set aside under the second key.
        QVERIFY(!m_fakes.preferences->values.contains(QStringLiteral("app_config.unreadable")));
    }

    void savingKeepsHiddenFieldsOfTheLoadedRecord()
    {
        AppConfig loaded;
        // The last field is the HTTPS flag: "a" has it on and "b", the active entry, has it off,
        // so the change of scheme on saving can be seen.
        loaded.apiConfigurations = {ApiConfiguration{QStringLiteral("a"), QStringLiteral("Loja"), QStringLiteral("a.example"), true},
                                    ApiConfiguration{QStringLiteral("b"), QStringLiteral("Bar"), QStringLiteral("b.example"), false}};
        loaded.activeApiId = QStringLiteral("b");
        loaded.aiMode = AiMode::disabled;
        loaded.scaleComPort = QStringLiteral("  COM3 ");
        loaded.scaleBaudRate = 4800;
        loaded.scaleParity = ScaleParity::odd;
        loaded.scaleProtocol = ScaleProtocol::cas;
        loaded.printerType = PrinterType::ip;
        loaded.printerIp = QStringLiteral(" 10.0.0.7 ");
        loaded.bluetoothPrinterMac = QStringLiteral("AA:BB:CC:DD:EE:FF");
        loaded.bluetoothPrinterName = QStringLiteral("Talão");
        loaded.speechLocale = QStringLiteral("pt");
        // Written as text under the key, so the page has to go through the same decoding as with a
        // record from an earlier run.
        m_fakes.preferences->values.insert(ConfigService::preferencesKey, Json::dump(loaded.toJson()));
        openScreen();
        // The short code is already widened on loading, before anything is saved.
        QCOMPARE(m_screen->speechLocale(), QStringLiteral("pt-PT"));
        save();
        QVERIFY(KivoTest::waitFor([&] { return m_screen.isNull(); }));

        const std::optional<AppConfig> record = stored();
        QVERIFY(record);
        QCOMPARE(record->aiMode, AiMode::disabled);
        QCOMPARE(record->scaleComPort, QStringLiteral("COM3"));
        QCOMPARE(record->scaleBaudRate, 4800);
        QCOMPARE(record->scaleParity, ScaleParity::odd);
        QCOMPARE(record->scaleProtocol, ScaleProtocol::cas);
        QCOMPARE(record->printerIp, std::optional<QString>(QStringLiteral("10.0.0.7")));
        QCOMPARE(record->bluetoothPrinterMac, loaded.bluetoothPrinterMac);
        QCOMPARE(record->bluetoothPrinterName, loaded.bluetoothPrinterName);
        // The active entry was edited on the page, so it goes over HTTPS now; the other keeps its scheme.
        QCOMPARE(record->activeApiId, std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(record->apiUrl(), QStringLiteral("https://b.example/service.asmx"));
        QCOMPARE(record->apiConfigurations.size(), 2);
        QCOMPARE(record->apiConfigurations.at(0), loaded.apiConfigurations.at(0));
        QCOMPARE(record->speechLocale, QStringLiteral("pt-PT"));
    }

    void failedStoreKeepsThePageAndItsEdits()
    {
        openScreen();
        m_screen->setSpeechLocale(QStringLiteral("en-GB"));
        // Switched on only after the page has loaded, so the failure hits the save alone.
        m_fakes.preferences->failWrites = true;
        save();
        // The page must survive a failed write; if it closed here, the operator's edits would be
        // lost with it.
        QVERIFY(m_screen);
        QCOMPARE(currentView(), QStringLiteral("settingsForm"));
        auto *saveButton = m_screen->findChild<QPushButton *>(QStringLiteral("saveButton"));
        QVERIFY(saveButton->isEnabled());
        QVERIFY(!SnackBar::currentText(m_screen).isEmpty());
        QVERIFY(!m_fakes.preferences->values.contains(ConfigService::preferencesKey));
        QCOMPARE(m_screen->speechLocale(), QStringLiteral("en-GB"));

        // The second save follows without typing anything again, so en-GB in the record proves
        // that the page kept the edit through the failure.
        m_fakes.preferences->failWrites = false;
        save();
        QVERIFY(KivoTest::waitFor([&] { return m_screen.isNull(); }));
        QCOMPARE(stored()->speechLocale, QStringLiteral("en-GB"));
    }

    // Two ways to be unreadable: text that does not parse, and valid JSON whose root is an array
    // where the record is an object.
    void unreadableRecordIsKeptAsideBeforeItIsReplaced_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "{app_config: broken";
        QTest::newRow("JSON array") << R"([{"server":"old.example"}])";
    }
    void unreadableRecordIsKeptAsideBeforeItIsReplaced()
    {
        QFETCH(QString, text);
        m_fakes.preferences->values.insert(ConfigService::preferencesKey, text);
        openScreen();
        save();
        QVERIFY(KivoTest::waitFor([&] { return m_screen.isNull(); }));
        // The copy must equal the old text exactly, since it is all that remains of the earlier
        // settings once the new record has taken their place.
        QCOMPARE(m_fakes.preferences->values.value(QStringLiteral("app_config.unreadable")), text);
        QVERIFY(stored());
        // Looked up from the window, because the page that asked for the message has already been
        // destroyed.
        QVERIFY(SnackBar::currentText(m_window.get()).contains(QStringLiteral("cópia")));
    }

    void withoutPinTheFormOpensAtOnce()
    {
        openScreen();
        QCOMPARE(currentView(), QStringLiteral("settingsForm"));
        QVERIFY(m_screen->isUnlocked());
        QVERIFY(!protectSwitch()->isChecked());
        QVERIFY(!m_screen->findChild<QPushButton *>(QStringLiteral("changePinButton"))->isVisible());
        // A dialog opened by a delayed step would not be there yet; the short wait gives it time
        // to appear before its absence is checked.
        QTest::qWait(20);
        QCOMPARE(dialog(), nullptr);
    }

    void withPinTheLockedViewAndTheDialogShow()
    {
        storePin(QStringLiteral("2468"));
        openScreen();
        QCOMPARE(currentView(), QStringLiteral("lockedView"));
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        // Cancelling the check leaves the page open but locked; from here the operator gets the
        // dialog back only through the unlock button.
        cancelDialog();
        QCOMPARE(currentView(), QStringLiteral("lockedView"));

        click("unlockButton");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        // A wrong PIN keeps the dialog open, so the next attempt is typed into the same one.
        enterPin(QStringLiteral("0000"));
        QCOMPARE(currentView(), QStringLiteral("lockedView"));
        enterPin(QStringLiteral("2468"));
        QVERIFY(KivoTest::waitFor([&] { return m_screen->isUnlocked(); }));
        QCOMPARE(currentView(), QStringLiteral("settingsForm"));
        QVERIFY(protectSwitch()->isChecked());
        QVERIFY(m_screen->findChild<QPushButton *>(QStringLiteral("changePinButton"))->isVisible());
    }

    // No PIN is stored here, but the page cannot find that out while reads fail. It takes the
    // stricter answer and locks, as otherwise a broken keyring would open a protected page.
    void unreadablePinStateCountsAsSet()
    {
        m_fakes.secureStorage->failReads = true;
        openScreen();
        QVERIFY(m_screen->isPinEnabled());
        QCOMPARE(currentView(), QStringLiteral("lockedView"));
    }

    // Without a keyring no PIN can have been stored there: the page opens, says protection needs
    // a keyring and stores no PIN. A keyring that refuses counts as none once this device is
    // known to have no PIN; a PIN that was set keeps the page locked while its keyring is away.
    void settingsWithoutAUsableKeyring_data()
    {
        QTest::addColumn<bool>("pinSetBefore");
        QTest::addColumn<bool>("openedBefore");
        // True means that there is no keyring; false means that there is one but its reads and
        // writes fail. The test sets the three fake flags from this one column.
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("view");
        QTest::newRow("no keyring at all") << false << false << true << "settingsForm";
        QTest::newRow("keyring refuses, no PIN here") << false << true << false << "settingsForm";
        QTest::newRow("keyring gone, a PIN was set") << true << false << true << "lockedView";
        QTest::newRow("keyring refuses, a PIN was set") << true << false << false << "lockedView";
        // Never read here while it answered: a PIN may be in it, so the page stays locked.
        QTest::newRow("keyring refuses, never read here") << false << false << false << "lockedView";
    }
    void settingsWithoutAUsableKeyring()
    {
        QFETCH(bool, pinSetBefore);
        QFETCH(bool, openedBefore);
        QFETCH(bool, missing);
        QFETCH(QString, view);
        // The PIN is stored while the keyring still answers. The rows with a PIN expect a locked
        // page even with the keyring gone, so the fact that one was set has to be known from
        // somewhere other than the keyring.
        if (pinSetBefore) {
            storePin(QStringLiteral("2468"));
        }
        if (openedBefore) {
            openScreen(); // read while the keyring answered: no PIN here
        }
        // Set after the preparation and before the page under test opens. With missing false, both
        // reads and writes are refused.
        m_fakes.secureStorage->missing = missing;
        m_fakes.secureStorage->failReads = !missing;
        m_fakes.secureStorage->failWrites = !missing;
        openScreen();
        QCOMPARE(currentView(), view);
        // Locked rows end here, because the checks below need the form and its widgets.
        if (view != u"settingsForm") {
            QVERIFY(m_screen->isPinEnabled());
            return;
        }
        QVERIFY(!m_screen->isPinEnabled());
        auto *needsKeyring = m_screen->findChild<QLabel *>(QStringLiteral("pinNeedsKeyring"));
        QVERIFY(needsKeyring->isVisible());
        QCOMPARE(needsKeyring->text(), QStringLiteral("A proteção por PIN precisa do chaveiro do sistema, que não está "
                                                      "disponível neste dispositivo; sem ele o PIN não é guardado e a "
                                                      "configuração fica aberta."));
        QVERIFY(!protectSwitch()->isEnabled());
        // Opening the page without a usable keyring must not leave even part of a PIN, such as a
        // salt, behind.
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
        for (const QString &value : m_fakes.preferences->values) {
            QVERIFY2(!value.contains(QStringLiteral("2468")), qPrintable(value));
        }
        // The page does its work: a setting is changed and saved.
        m_screen->setSpeechLocale(QStringLiteral("en-GB"));
        save();
        QVERIFY(stored().has_value());
        QCOMPARE(stored()->speechLocale, QStringLiteral("en-GB"));
    }

    // The page stays locked when the PIN state cannot be read, and says why; the check dialog,
    // which could only fail, waits for "Introduzir PIN" and then names the same cause.
    void unreadablePinStateSaysWhy_data()
    {
        // The two texts agree when the keyring is absent. When it refuses, the locked view speaks
        // of the PIN, while the dialog shows the general message for a failed system operation.
        QTest::addColumn<bool>("noKeyring");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("dialogError");
        QTest::newRow("no system keyring")
            << true << "Não é possível ler o PIN da configuração: o chaveiro do sistema não está disponível."
            << "Não é possível ler o PIN da configuração: o chaveiro do sistema não está disponível.";
        QTest::newRow("the keyring refuses") << false << "Não foi possível ler o PIN da configuração neste dispositivo."
                                             << "O sistema deste dispositivo não conseguiu concluir a operação.";
    }
    void unreadablePinStateSaysWhy()
    {
        QFETCH(bool, noKeyring);
        QFETCH(QString, reason);
        QFETCH(QString, dialogError);
        // A PIN has to exist before reads start to fail, so that the last part of the test has
        // something to verify against.
        storePin(QStringLiteral("2468"));
        m_fakes.secureStorage->missing = noKeyring;
        m_fakes.secureStorage->failReads = !noKeyring;
        openScreen();
        QCOMPARE(currentView(), QStringLiteral("lockedView"));
        auto *shown = m_screen->findChild<QLabel *>(QStringLiteral("lockedReason"));
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), reason);
        // Runs what is already queued, so a dialog that the page had scheduled would be open by
        // the next line.
        QCoreApplication::processEvents();
        QCOMPARE(dialog(), nullptr);

        click("unlockButton");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        // The PIN is right, yet the check must fail because the stored one cannot be read.
        enterPin(QStringLiteral("2468"));
        // The check runs asynchronously; the error text is final only once the dialog has stopped
        // running.
        QTRY_VERIFY(!dialog()->isRunning());
        QCOMPARE(dialog()->errorText(), dialogError);
        // The keyring is back: the same dialog now lets the operator in.
        m_fakes.secureStorage->missing = false;
        m_fakes.secureStorage->failReads = false;
        enterPin(QStringLiteral("2468"));
        QTRY_COMPARE(currentView(), QStringLiteral("settingsForm"));
    }

    // The locked view at its sizes: a large lock, a full-width dial-pad button.
    void lockedViewKeepsItsSizes()
    {
        storePin(QStringLiteral("2468"));
        openScreen();
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        cancelDialog();
        auto *icon = m_screen->findChild<QLabel *>(QStringLiteral("lockedIcon"));
        // Measured in device-independent pixels, so the comparison also holds on a scaled display:
        // at a ratio of 2 the pixmap has twice as many real pixels each way.
        QCOMPARE(icon->pixmap().deviceIndependentSize().toSize(), QSize(ConfigScreen::lockIconSize, ConfigScreen::lockIconSize));
        auto *unlock = m_screen->findChild<QPushButton *>(QStringLiteral("unlockButton"));
        QCOMPARE(unlock->width(), ConfigScreen::lockedViewWidth);
        QVERIFY(unlock->height() >= 48);
        QVERIFY(!unlock->icon().isNull());
        // The reason label is for a PIN that cannot be read; an ordinary lock shows none.
        QVERIFY(!m_screen->findChild<QLabel *>(QStringLiteral("lockedReason"))->isVisible());
    }

    void halfWrittenPinOpensUnlockedAndSaysSo()
    {
        // A salt without the rest is what an interrupted write can leave behind. No PIN could ever
        // match it, so locking would shut the operator out for good; the page opens and shows a
        // message.
        m_fakes.secureStorage->entries.insert(ConfigurationPinService::saltKey, QStringLiteral("orphan-salt"));
        openScreen();
        QVERIFY(!m_screen->isPinEnabled());
        QCOMPARE(currentView(), QStringLiteral("settingsForm"));
        QVERIFY(SnackBar::currentText(m_screen).contains(QStringLiteral("PIN")));
        // Switching protection on stores a whole PIN again.
        click("protectSettingsSwitch");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::create));
        createPin(QStringLiteral("1357"));
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isPinBusy(); }));
        QVERIFY(m_screen->isPinEnabled());
        QVERIFY(pinIs(QStringLiteral("1357")));
    }

    // Inactive must not relock, because an application also becomes inactive when another window
    // merely takes the focus.
    void goingToTheBackgroundRelocks_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("relocks");
        QTest::newRow("hidden") << int(Qt::ApplicationHidden) << true;
        QTest::newRow("suspended") << int(Qt::ApplicationSuspended) << true;
        QTest::newRow("inactive") << int(Qt::ApplicationInactive) << false;
    }
    void minimisingTheWindowRelocks()
    {
        storePin(QStringLiteral("2468"));
        openScreen();
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        enterPin(QStringLiteral("2468"));
        QVERIFY(KivoTest::waitFor([&] { return m_screen->isUnlocked(); }));

        // Uses the real window state here, not a simulated lifecycle change, so the link from
        // minimising to the lifecycle is tested too.
        m_window->showMinimized();
        QTRY_COMPARE(currentView(), QStringLiteral("lockedView"));
        m_window->showNormal();
        // Waits only until the application no longer counts as hidden. Asking for active would
        // demand that the restored window also gets the focus.
        QTRY_COMPARE(AppLifecycle::instance().state() == Qt::ApplicationHidden, false);
        // Coming back shows the locked view without opening the check by itself.
        QCOMPARE(currentView(), QStringLiteral("lockedView"));
        QCOMPARE(dialog(), nullptr);
    }

    void leavingWithoutSavingWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc key") << "escape";
        QTest::newRow("back control") << "back";
    }
    void leavingWithoutSavingWritesNothing()
    {
        QFETCH(QString, how);
        openScreen();
        auto *server = m_screen->findChild<QLineEdit *>(QStringLiteral("apiServerField"));
        // The Esc row sends its key to this field, so the key has to get from a focused editor to
        // the page.
        server->setFocus();
        QTest::keyClicks(server, QStringLiteral(":9000"));
        QVERIFY(m_screen->hasUnsavedChanges());
        // A language tried out applies at once, and goes with the unsaved edits.
        const std::optional<QString> before = PosLocaleController::configuredCode();
        auto *language = m_screen->findChild<QComboBox *>(QStringLiteral("languageSelector"));
        const int german = language->findData(QStringLiteral("de-DE"));
        QVERIFY(german >= 0);
        language->setCurrentIndex(german);
        // Setting the index from code does not emit activated, which Qt keeps for a choice by the
        // user, so the test emits it itself.
        Q_EMIT language->activated(german);
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>(QStringLiteral("de-DE")));
        if (how == u"escape") {
            QTest::keyClick(server, Qt::Key_Escape);
        } else {
            auto *back = m_screen->findChild<QPushButton *>(QStringLiteral("formBackButton"));
            QVERIFY(back->isVisible());
            QTest::mouseClick(back, Qt::LeftButton);
        }
        QTRY_VERIFY(m_screen.isNull());
        QVERIFY(!m_fakes.preferences->values.contains(ConfigService::preferencesKey));
        QCOMPARE(PosLocaleController::configuredCode(), before);
    }

    void savingWithAFieldInErrorFocusesIt()
    {
        // A low window makes the form taller than its viewport, so the faulty field can really be
        // out of view.
        m_window->resize(700, 400);
        openScreen();
        auto *server = m_screen->findChild<QLineEdit *>(QStringLiteral("apiServerField"));
        server->selectAll();
        QTest::keyClick(server, Qt::Key_Backspace);
        QScrollBar *bar = m_screen->findChild<QScrollArea *>(QStringLiteral("settingsForm"))->verticalScrollBar();
        // Scrolls to the end, so the page has to scroll back by itself to show the message.
        bar->setValue(bar->maximum());
        save();
        QVERIFY(m_screen);
        auto *message = m_screen->findChild<QLabel *>(QStringLiteral("apiServerError"));
        QVERIFY(message->isVisible());
        // Asks the window for its focus widget instead of calling hasFocus, which would be false
        // whenever the test window is not the active one.
        QTRY_COMPARE(m_window->focusWidget(), server);
        // The message is within the visible part of the page.
        QWidget *viewport = m_screen->findChild<QScrollArea *>(QStringLiteral("settingsForm"))->viewport();
        // The label's rectangle is moved into viewport coordinates, where the visible part starts
        // at 0,0. Intersecting is enough, so a message that is only partly in view passes.
        const QRect shown = QRect(message->mapTo(viewport, QPoint(0, 0)), message->size());
        QVERIFY2(viewport->rect().intersects(shown), "the first message is out of view");
    }

    void standardTextsFollowThePageLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("back");
        QTest::newRow("German page") << "de-DE" << "Abbrechen" << "Zurück";
        QTest::newRow("Portuguese page") << "pt-PT" << "Cancelar" << "Voltar";
    }
    void standardTextsFollowThePageLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, cancel);
        QFETCH(QString, back);
        AppConfig record;
        record.speechLocale = language;
        // The language comes from the stored record, so the texts have to be right from loading
        // alone, without a choice in the selector.
        m_fakes.preferences->values.insert(ConfigService::preferencesKey, Json::dump(record.toJson()));
        storePin(QStringLiteral("2468"));
        openScreen();
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        QCOMPARE(dialog()->findChild<QPushButton *>(QStringLiteral("pinCancelButton"))->text(), cancel);
        cancelDialog();
        QCOMPARE(currentView(), QStringLiteral("lockedView"));
        QCOMPARE(m_screen->findChild<QPushButton *>(QStringLiteral("lockedBackButton"))->text(), back);
    }

    void goingToTheBackgroundRelocks()
    {
        QFETCH(int, state);
        QFETCH(bool, relocks);
        storePin(QStringLiteral("2468"));
        openScreen();
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        enterPin(QStringLiteral("2468"));
        QVERIFY(KivoTest::waitFor([&] { return m_screen->isUnlocked(); }));

        AppLifecycle::instance().simulate(Qt::ApplicationState(state));
        // The check follows the return to active: the hidden and suspended rows must still show
        // the locked view, and the inactive row must still show the form.
        AppLifecycle::instance().simulate(Qt::ApplicationActive);
        QCOMPARE(currentView(), relocks ? QStringLiteral("lockedView") : QStringLiteral("settingsForm"));
        // Leaves time for a dialog that might open by itself on return; the operator has to ask
        // for it.
        QTest::qWait(20);
        QCOMPARE(dialog(), nullptr);
    }

    void switchingProtectionOnFollowsTheCreateDialog()
    {
        openScreen();
        click("protectSettingsSwitch");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::create));
        // Disabled while the dialog is open, so that protection cannot be switched again halfway
        // through.
        QVERIFY(!protectSwitch()->isEnabled());
        cancelDialog();
        // The click had already ticked the switch; cancelling has to take that back, or it would
        // claim a protection that does not exist.
        QVERIFY(!protectSwitch()->isChecked());
        QVERIFY(!m_screen->isPinEnabled());
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());

        click("protectSettingsSwitch");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::create));
        createPin(QStringLiteral("1357"));
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isPinBusy(); }));
        QVERIFY(protectSwitch()->isChecked());
        // Creating a PIN must not lock out the operator who is working on the page and has just
        // chosen it.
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
        // Also waits for the dialog to go, because the next click is meant for the page
        // underneath.
        QVERIFY(KivoTest::waitFor([&] { return m_screen->isUnlocked() && !dialog(); }));

        click("protectSettingsSwitch");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        enterPin(QStringLiteral("1111"));
        enterPin(QStringLiteral("2222"));
        cancelDialog();
        QVERIFY(protectSwitch()->isChecked());
        QVERIFY(pinIs(QStringLiteral("2468")));

        click("protectSettingsSwitch");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        enterPin(QStringLiteral("2468"));
        QVERIFY(KivoTest::waitFor([&] { return !m_screen->isPinBusy(); }));
        QVERIFY(!protectSwitch()->isChecked());
        // Removing the PIN has to clear every entry; a leftover salt would be taken for a
        // half-written PIN at the next opening.
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
        QCOMPARE(currentView(), QStringLiteral("settingsForm"));
    }

    void changingThePin_data()
    {
        QTest::addColumn<bool>("completeCreate");
        QTest::newRow("create cancelled keeps the old PIN") << false;
        QTest::newRow("create completed replaces it") << true;
    }
    void changingThePin()
    {
        QFETCH(bool, completeCreate);
        storePin(QStringLiteral("2468"));
        openScreen();
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        enterPin(QStringLiteral("2468"));
        QVERIFY(KivoTest::waitFor([&] { return m_screen->isUnlocked() && !dialog(); }));

        click("changePinButton");
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::verify));
        // Disabled for as long as the change runs, so that a second change cannot start over the
        // first.
        QVERIFY(!m_screen->findChild<QPushButton *>(QStringLiteral("changePinButton"))->isEnabled());
        enterPin(QStringLiteral("2468"));
        // The create dialog follows only after the old PIN has been accepted. The old one stays
        // valid until the new one is stored, which the cancelled row relies on.
        QVERIFY(waitForDialog(ConfigurationPinDialog::Mode::create));
        if (completeCreate) {
            createPin(QStringLiteral("9753"));
            QVERIFY(KivoTest::waitFor([&] { return !m_screen->isPinBusy(); }));
        } else {
            cancelDialog();
        }
        QVERIFY(m_screen->isPinEnabled());
        // Exactly one of the two PINs must work: 2468 after a cancelled change, 9753 after a
        // completed one.
        QCOMPARE(pinIs(QStringLiteral("2468")), !completeCreate);
        QCOMPARE(pinIs(QStringLiteral("9753")), completeCreate);
        QVERIFY(m_screen->findChild<QPushButton *>(QStringLiteral("changePinButton"))->isEnabled());
    }
};

// Starts a QApplication, which widgets need. The .moc include below is required because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestConfigScreen)
#include "test_wait.h"
#include "tst_config_screen.moc"
