/*
 * Moves the configuration between its stored record and the fields of the page. loadRecord fills
 * the fields through applyRecord, or through applyDefaults when there is nothing usable, and
 * m_recordLoaded remembers which it was. storeRecord validates the form, takes a snapshot with
 * buildRecord and writes it; when the page began from defaults it first sets aside a stored text
 * that is not blank. Both coroutines check that the page still exists after waiting, before they
 * touch its fields.
 */
#include "pos/screen/config/config_screen.h"

#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/preferences_store.h"
#include "platform/seams.h"
#include "pos/functions/i18n/pos_locale_catalog.h"
#include "pos/functions/i18n/pos_locale_controller.h"
#include "pos/services/config_service.h"
#include "screens/signin/resolve_test_country.h"

#include <QLocale>
#include <QPointer>

namespace {
// Where a stored record that this page could not read is kept before it is replaced.
const QString kConfigScreenUnreadableKey = QStringLiteral("app_config.unreadable");

// No text table has these; they report states the operator must know about.
const char kConfigScreenStoreFailed[] =
    "Não foi possível guardar a configuração neste dispositivo. Nada foi alterado; tente novamente.";
// Both messages contain accented letters in UTF-8, so storeRecord converts them with fromUtf8;
// reading them as Latin-1 would garble them.
const char kConfigScreenKeptUnreadable[] =
    "A configuração anterior não pôde ser lida; foi guardada uma cópia dela antes de a substituir.";

// Gives the two-letter territory of the device language, so pt-BR yields BR. A tag without a known
// territory yields an empty string, and resolveTestCountry has to cope with that.
QString configScreenDeviceCountry()
{
    const QLocale device(DeviceLocale::languageTag());
    if (device.territory() == QLocale::AnyTerritory) {
        return QString();
    }
    return QLocale::territoryToCode(device.territory());
}
} // namespace

// A failed load and a missing record take the same path to the defaults. Both leave m_recordLoaded
// false, which makes storeRecord look for a stored text before replacing it.
QCoro::Task<void> ConfigScreen::loadRecord()
{
    QPointer<ConfigScreen> self(this);
    std::optional<AppConfig> record;
    try {
        record = co_await ConfigService::load();
    } catch (...) {
        // The page then starts from its defaults, as without a record.
        record.reset();
    }
    if (!self) {
        co_return;
    }
    if (record) {
        applyRecord(*record);
    } else {
        applyDefaults();
    }
}

void ConfigScreen::applyDefaults()
{
    m_recordLoaded = false;
    m_apis = {ApiConfiguration{QStringLiteral("api_1"), QStringLiteral("POS"), ApiConfiguration::defaultServer(), true}};
    // The form text must not be folded in, since it does not belong to the list just set. This
    // method does not redraw; the caller has to.
    selectApi(QStringLiteral("api_1"), false, false);
    m_testCountry = resolveTestCountry(configScreenDeviceCountry());
}

// Copies the record into the fields and redraws once at the end. The terminal and biometric mode
// are kept as enum names, because the combo boxes hold those names as item data.
void ConfigScreen::applyRecord(const AppConfig &record)
{
    m_recordLoaded = true;
    m_apis = record.normalizedApiConfigurations();
    selectApi(record.activeApi().id, false, false);
    m_showUpdates = record.showUpdates;
    m_allowBiometricLogin = record.allowBiometricLogin;
    m_biometricLoginMode = enumName(record.biometricLoginMode);
    m_testCountry = record.testCountry;
    m_printerType = record.printerType;
    m_printerPaperSize = record.printerPaperSize;
    m_bluetoothMac = record.bluetoothPrinterMac;
    // Remembered apart from the current choice, so that buildRecord can tell whether the stored
    // printer is still the chosen one.
    m_loadedPrinterMac = record.bluetoothPrinterMac;
    m_loadedPrinterName = record.bluetoothPrinterName;
    m_printerIpText = record.printerIp.value_or(QString());
    m_terminal = enumName(record.terminal);
    m_scalePortText = record.scaleComPort;
    m_scaleSpeedText = QString::number(record.scaleBaudRate);
    m_scaleParity = record.scaleParity;
    m_scaleProtocol = record.scaleProtocol;
    m_aiMode = record.aiMode;
    m_aiModelProfile = record.aiModelProfile;
    m_aiResource = record.aiResource;
    m_inputMode = record.inputMode;
    m_responseMode = record.responseMode;
    m_voiceName = record.ttsVoiceName;
    m_voiceLocale = record.ttsVoiceLocale;
    m_speechLocale =
        PosLocaleCatalog::normalizeVisibleConfiguredCode(PosLocaleCatalog::normalizeConfiguredCode(record.speechLocale));
    // Has to come after m_speechLocale is set, because text() looks up the language through it. It
    // ends in refresh, which is why selectApi above was told not to redraw.
    retranslate();
}

// Builds a complete record from the fields without changing the page. Names that match no enum
// value fall back to the button mode and to restaurante.
AppConfig ConfigScreen::buildRecord() const
{
    const QList<ApiConfiguration> apis = updatedApiConfigurations();
    // The list has at least one entry, so taking the first is valid. It stays the active one when
    // the selected id is not found.
    ApiConfiguration active = apis.constFirst();
    for (const ApiConfiguration &entry : apis) {
        if (m_selectedApiId && entry.id == *m_selectedApiId) {
            active = entry;
            break;
        }
    }
    AppConfig record;
    // The active entry is written twice, here as the record's own server and again inside the
    // list, so both must come from the same edited copy.
    record.server = active.server;
    record.useHttps = active.useHttps;
    record.activeApiId = active.id;
    record.apiConfigurations = apis;
    record.showUpdates = m_showUpdates;
    record.allowBiometricLogin = m_allowBiometricLogin;
    record.biometricLoginMode = enumFromName<BiometricLoginMode>(m_biometricLoginMode).value_or(BiometricLoginMode::button);
    record.testCountry = m_testCountry;
    record.terminal = enumFromName<PosTerminal>(m_terminal).value_or(PosTerminal::restaurante);
    record.aiMode = m_aiMode;
    record.aiModelProfile = m_aiModelProfile;
    record.speechLocale = m_speechLocale;
    record.printerType = m_printerType;
    record.printerPaperSize = m_printerPaperSize;
    record.bluetoothPrinterMac = m_bluetoothMac;
    record.bluetoothPrinterName.reset();
    if (m_bluetoothMac) {
        // The name is looked up by address in the current list. If the stored printer A is still
        // chosen and the list is empty, the stored name stays; if an unlisted address other than A
        // is chosen, the name is left unset.
        for (const BluetoothDevice &printer : m_pairedPrinters) {
            if (printer.address == *m_bluetoothMac) {
                record.bluetoothPrinterName = printer.name;
                break;
            }
        }
        // The printer list may not name the stored printer (nothing listed, or the list
        // failed): its stored name stays while the same address is chosen.
        if (!record.bluetoothPrinterName && m_bluetoothMac == m_loadedPrinterMac) {
            record.bluetoothPrinterName = m_loadedPrinterName;
        }
    }
    record.printerIp = m_printerIpText.trimmed();
    record.aiResource = effectiveResource();
    record.inputMode = effectiveInputMode();
    record.responseMode = m_responseMode;
    record.ttsVoiceName = m_voiceName;
    record.ttsVoiceLocale = m_voiceLocale;
    record.scaleComPort = m_scalePortText.trimmed();
    bool ok = false;
    const int speed = m_scaleSpeedText.trimmed().toInt(&ok);
    // Text that is not a whole number in int range, such as a blank field, becomes 9600, while
    // 19200 with spaces around it is read as 19200.
    record.scaleBaudRate = ok ? speed : 9600;
    record.scaleParity = m_scaleParity;
    record.scaleProtocol = m_scaleProtocol;
    return record;
}

// Saves in a fixed order: check the fields, build the record, check that it is complete, then
// write. The record is built before the first wait, so edits made during the write are not mixed
// into it.
QCoro::Task<ConfigScreen::SaveOutcome> ConfigScreen::storeRecord()
{
    if (!validateForm()) {
        refresh();
        co_return SaveOutcome::notSaved;
    }
    const AppConfig record = buildRecord();
    if (!record.isComplete()) {
        showSnack(text(QStringLiteral("requiredConfig")));
        co_return SaveOutcome::notSaved;
    }
    // The redraw disables the save button while this is set, which keeps a second click from
    // starting another write. Both outcomes must clear it while the page exists.
    m_saving = true;
    refresh();
    QPointer<ConfigScreen> self(this);
    const bool recordLoaded = m_recordLoaded;
    bool keptUnreadable = false;
    try {
        if (!recordLoaded) {
            // The page started from defaults: a stored text it could not read is kept aside
            // rather than silently replaced.
            const std::optional<QString> stored = co_await plugin<PreferencesStore>().getString(ConfigService::preferencesKey);
            if (stored && !stored->trimmed().isEmpty()) {
                // The copy is written before the new record. If it fails, the exception skips the
                // save and the old text is still in its place.
                co_await plugin<PreferencesStore>().setString(kConfigScreenUnreadableKey, *stored);
                keptUnreadable = true;
            }
        }
        co_await ConfigService::save(record);
    } catch (...) {
        if (self) {
            // Nothing is lost: the page keeps every edit and the operator can try again.
            m_saving = false;
            refresh();
            showSnack(QString::fromUtf8(kConfigScreenStoreFailed));
        }
        co_return SaveOutcome::notSaved;
    }
    // The record is stored by now, so the application takes over its language even if the page was
    // closed during the write. This uses the local record and therefore may come before the check
    // of self.
    PosLocaleController::useConfiguredCode(record.speechLocale);
    if (!self) {
        co_return SaveOutcome::notSaved;
    }
    m_saving = false;
    // What is stored now is a record written by this page. Left false, the next save would copy
    // that record over the unreadable text kept earlier.
    m_recordLoaded = true;
    refresh();
    if (keptUnreadable) {
        // Shown over the window, so it stays after the page closes.
        showSnack(QString::fromUtf8(kConfigScreenKeptUnreadable));
    }
    co_return SaveOutcome::saved;
}
