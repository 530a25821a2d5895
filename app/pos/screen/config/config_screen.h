/*
 * Declares the settings page, which keeps the values being edited in its own fields and shows them
 * through a stack of loading, locked and form views. The first show starts a coroutine that loads
 * the record, then reads the PIN state, and only then ends the loading phase and decides whether
 * the page opens locked. User actions change the fields and call for a refresh; saving writes a
 * record and closes the page on success. The coroutines can outlive the page, so they hold a
 * guarded pointer and stop after a wait if the page is gone.
 */
#pragma once

#include "models/api_configuration.h"
#include "platform/app_export.h"
#include "platform/plugins/bluetooth_printer.h"
#include "pos/models/app_config.h"
#include "pos/screen/config/config_voice_catalog.h"
#include "pos/screen/config/configuration_pin_texts.h"
#include "pos/services/configuration_pin_service.h"

#include <QCoroTask>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The page on which the operator edits this device's settings and switches the settings
// PIN on and off. Pushed as a full page; closes without a result after saving.
class APP_EXPORT ConfigScreen : public QWidget
{
    Q_OBJECT
public:
    // Builds the view, fills in its texts and connects to the application's lifecycle, in that
    // order. Nothing is loaded here; that waits for the first show.
    explicit ConfigScreen(QWidget *parent = nullptr);
    // Stops any speech still playing. A missing speech plugin is caught inside, because an
    // exception leaving a destructor would end the program.
    ~ConfigScreen() override;

    bool isLoading() const { return m_loading; }
    bool isPinEnabled() const { return m_pinEnabled; }
    bool isUnlocked() const { return m_unlocked; }
    bool isPinBusy() const { return m_pinBusy; }
    bool isSaving() const { return m_saving; }

    // The language chosen on the page; the page's texts follow it at once.
    QString speechLocale() const { return m_speechLocale; }
    // Stores the code as given and calls retranslate(), so the texts change before anything is
    // saved.
    void setSpeechLocale(const QString &code);

protected:
    // Loads on the first show only, guarded by m_loadStarted. Hiding and showing the page again
    // must not load the record a second time over the operator's edits.
    void showEvent(QShowEvent *event) override;

private:
    // Loading, locking and the PIN.
    QCoro::Task<void> loadConfig();
    // Does nothing when no PIN is set or the page is already open. A failed or cancelled check
    // leaves the page locked.
    QCoro::Task<void> unlockConfiguration();
    // Switching on takes the create dialog's answer as the new state. Switching off needs a passed
    // check and then a successful removal: if the check passes but disable() throws, m_pinEnabled
    // stays true and a message is shown. Both ways end unlocked, so the operator is not shut out
    // of the page in use.
    QCoro::Task<void> setConfigurationPinEnabled(bool on);
    // Asks for the present PIN before offering to create a new one, and ignores the call when no
    // PIN is set or another PIN step is running.
    QCoro::Task<void> changeConfigurationPin();
    // Locks again when the application becomes hidden or suspended, but not when it is merely
    // inactive. It does nothing while loading, as the PIN state is not known yet. No dialog is
    // opened here; the page only falls back to locked.
    void onLifecycleStateChanged(Qt::ApplicationState state);
    // Does not start while m_saving is set. The page closes only on the saved outcome, so after
    // any other one the edits remain on screen.
    QCoro::Task<void> save();

    // The settings record (config_screen_record.cpp).
    enum class SaveOutcome { saved, notSaved };
    // Awaited before the PIN state is read. The printer type it leaves behind later decides
    // whether loadConfig() looks up the paired printers.
    QCoro::Task<void> loadRecord();
    void applyRecord(const AppConfig &record);
    void applyDefaults();
    AppConfig buildRecord() const;
    QCoro::Task<SaveOutcome> storeRecord();
    void showSnack(const QString &text);
    // Pops the page only if a Navigator is found and has something to return to; otherwise the
    // page stays open.
    void leave();

    // Building and refreshing the view (config_screen_view.cpp).
    void buildView();
    QWidget *buildLockedView();
    QWidget *buildForm();
    QWidget *section(const QString &objectName, QLabel **heading);
    // A row of exclusive choice buttons, one per object name, checked by refresh().
    QList<QPushButton *> choiceRow(QWidget *box, const QStringList &objectNames);
    void buildConnectionsSection(QWidget *box);
    void buildPrinterSection(QWidget *box);
    void buildVoiceSection(QWidget *box);
    void buildTerminalSection(QVBoxLayout *column);
    void buildSecuritySection(QVBoxLayout *column);
    void buildUpdatesSection(QVBoxLayout *column);
    void retranslate();
    void retranslateConnections();
    void retranslatePrinter();
    void retranslateVoice();
    // The coroutines call this after changing the lock, PIN or busy flags. A new change to those
    // flags needs the same call, or the view keeps showing the old state.
    void refresh();
    void refreshConnections();
    void refreshPrinter();
    void refreshVoice();

    // The connection list being edited (config_screen_connections.cpp).
    ApiConfiguration editedApi() const;
    QList<ApiConfiguration> updatedApiConfigurations() const;
    void selectApi(const QString &id, bool preserveCurrent = true, bool rebuild = true);
    void addApi();
    void deleteApi(const QString &id);
    std::optional<QString> validateDescription(const QString &text) const;
    std::optional<QString> validateServer(const QString &text) const;
    bool validateForm();
    QString apiPreview() const;

    // Printer section (config_screen_printer.cpp).
    void choosePrinterType(PrinterType type);
    // Started at the end of loadConfig(), after the voices, and only when the printer type is
    // Bluetooth.
    QCoro::Task<void> loadPairedPrinters();

    // Voice and assistant section (config_screen_voice.cpp).
    void chooseResource(AiResource resource);
    void chooseResponseMode(ResponseMode mode);
    void chooseLanguage(const QString &code);
    QCoro::Task<void> loadVoices(bool clearSelection);
    void selectVoice(const QString &id);
    QCoro::Task<void> previewVoice();
    AiResource effectiveResource() const;
    VoiceInputMode effectiveInputMode() const;
    bool voiceReadingEnabled() const;
    QString speechCode() const;
    QString selectedVoiceId() const;

    // Texts in the page's own language (config_screen_texts.cpp).
    QString text(const QString &key) const;
    QString text(const QString &key, const QList<std::pair<QString, QVariant>> &values) const;
    QString serverErrorText() const;
    // Fetched anew for each PIN dialog rather than kept in a field.
    ConfigurationPinTexts pinTexts() const;

    // The coroutines that await this service directly do so on a local copy, which lives in the
    // coroutine's frame. The copy therefore survives if the page is destroyed during the wait, so
    // the type must remain copyable.
    ConfigurationPinService m_pinService;

    bool m_loadStarted = false;
    // True from construction until the PIN state is settled, which also keeps the lifecycle
    // handler from acting too early.
    bool m_loading = true;
    // A PIN state that cannot be read gives true, so the page locks; a half-written PIN gives
    // false, so it opens.
    bool m_pinEnabled = false;
    // Starts false and becomes the opposite of m_pinEnabled once loading ends: with a PIN set the
    // page opens locked, without one it opens unlocked.
    bool m_unlocked = false;
    // Held across the PIN dialogs so that a second change cannot start while one is open. Each
    // path that finishes with the page still alive must clear it.
    bool m_pinBusy = false;
    bool m_saving = false;

    // Connections section.
    QList<ApiConfiguration> m_apis;
    std::optional<QString> m_selectedApiId;
    QString m_descriptionText;
    QString m_serverText;
    // Messages of the last form check, shown under their fields until the next one.
    std::optional<QString> m_descriptionError;
    std::optional<QString> m_serverError;
    TestCountry m_testCountry = TestCountry::automatic;

    // Printer section.
    PrinterType m_printerType = PrinterType::bluetooth;
    PrinterPaperSize m_printerPaperSize = PrinterPaperSize::mm58;
    std::optional<QString> m_bluetoothMac;
    QString m_printerIpText;
    QList<BluetoothDevice> m_pairedPrinters;
    bool m_loadingPrinters = false;
    // The printer as loaded: its name is kept while the same address stays chosen.
    std::optional<QString> m_loadedPrinterName;
    std::optional<QString> m_loadedPrinterMac;

    // Voice and assistant section.
    AiResource m_aiResource = AiResource::googleSpeech;
    VoiceInputMode m_inputMode = VoiceInputMode::button;
    ResponseMode m_responseMode = ResponseMode::voiceAndText;
    AiModelProfile m_aiModelProfile = AiModelProfile::rapido;
    // Already used by the constructor's retranslate(), before any record has been loaded, so it
    // needs a usable value from the start.
    QString m_speechLocale = QStringLiteral("pt-PT");
    std::optional<QString> m_voiceName;
    std::optional<QString> m_voiceLocale;
    QList<ConfigVoiceCatalog::Option> m_voiceOptions;
    bool m_loadingVoices = false;
    bool m_playingSample = false;
    int m_voiceLoadGeneration = 0;

    QString m_terminal = QStringLiteral("restaurante");
    bool m_showUpdates = true;
    bool m_allowBiometricLogin = true;
    QString m_biometricLoginMode = QStringLiteral("button");

    // Not shown; carried from the loaded record to the saved one.
    AiMode m_aiMode = AiMode::zundo;
    QString m_scalePortText;
    QString m_scaleSpeedText = QStringLiteral("9600");
    ScaleParity m_scaleParity = ScaleParity::none;
    ScaleProtocol m_scaleProtocol = ScaleProtocol::genericAsciiStable;

    // False while the page shows defaults instead of a stored record: whatever text is
    // stored then is copied aside before it is replaced.
    bool m_recordLoaded = false;

    // The widget pointers from here on start null, so buildView() has to run before retranslate()
    // and refresh().
    QStackedWidget *m_views = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_lockedView = nullptr;
    QWidget *m_formView = nullptr;

    QLabel *m_lockedTitle = nullptr;
    QLabel *m_lockedHelp = nullptr;
    QPushButton *m_unlockButton = nullptr;
    QPushButton *m_backButton = nullptr;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_connectionsHeading = nullptr;
    QLabel *m_printerHeading = nullptr;
    QLabel *m_voiceAiHeading = nullptr;
    QLabel *m_terminalHeading = nullptr;
    QLabel *m_terminalLabel = nullptr;
    QComboBox *m_terminalBox = nullptr;
    QLabel *m_securityHeading = nullptr;
    QCheckBox *m_biometricSwitch = nullptr;
    QLabel *m_biometricHelp = nullptr;
    QWidget *m_biometricModeRow = nullptr;
    QLabel *m_biometricModeLabel = nullptr;
    QComboBox *m_biometricModeBox = nullptr;
    QCheckBox *m_protectSwitch = nullptr;
    QLabel *m_protectHelp = nullptr;
    QPushButton *m_changePinButton = nullptr;
    QLabel *m_updatesHeading = nullptr;
    QCheckBox *m_updatesSwitch = nullptr;
    QLabel *m_updatesHelp = nullptr;
    QPushButton *m_saveButton = nullptr;

    QLabel *m_savedApisLabel = nullptr;
    QLabel *m_singleApiLabel = nullptr;
    QWidget *m_activeApiRow = nullptr;
    QLabel *m_activeApiLabel = nullptr;
    QComboBox *m_activeApiBox = nullptr;
    QPushButton *m_addApiButton = nullptr;
    QToolButton *m_deleteApiButton = nullptr;
    QLabel *m_apiNameLabel = nullptr;
    QLineEdit *m_descriptionEdit = nullptr;
    QLabel *m_descriptionErrorLabel = nullptr;
    QLabel *m_charactersLabel = nullptr;
    QLabel *m_apiServerLabel = nullptr;
    QLineEdit *m_serverEdit = nullptr;
    QLabel *m_serverErrorLabel = nullptr;
    QCheckBox *m_httpsSwitch = nullptr;
    QLabel *m_willUseLabel = nullptr;
    QLabel *m_testCountryLabel = nullptr;
    QComboBox *m_testCountryBox = nullptr;
    QLabel *m_testCountryHelp = nullptr;

    QList<QPushButton *> m_printerTypeButtons;
    QList<QPushButton *> m_paperButtons;
    QWidget *m_bluetoothPicker = nullptr;
    QProgressBar *m_printersProgress = nullptr;
    QWidget *m_pairedPrinterRow = nullptr;
    QLabel *m_pairedPrinterLabel = nullptr;
    QComboBox *m_pairedPrinterBox = nullptr;
    QPushButton *m_refreshListButton = nullptr;
    QWidget *m_printerIpRow = nullptr;
    QLabel *m_printerIpLabel = nullptr;
    QLineEdit *m_printerIpEdit = nullptr;

    QList<QPushButton *> m_resourceButtons;
    QList<QPushButton *> m_inputButtons;
    QList<QPushButton *> m_answerButtons;
    QLabel *m_languageLabel = nullptr;
    QComboBox *m_languageBox = nullptr;
    QLabel *m_readingVoiceLabel = nullptr;
    QComboBox *m_voiceBox = nullptr;
    QProgressBar *m_voicesProgress = nullptr;
    QPushButton *m_sampleButton = nullptr;
    QList<QPushButton *> m_profileButtons;
};
