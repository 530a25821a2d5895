/*
 * Turns the stored configuration into the draft that the settings sections edit, and turns the
 * edited draft back into a record. One function spreads a record over the section drafts, or
 * builds a starting draft when there is no record; the other collects the same fields again. A
 * setting has to be copied in both directions, because the new record starts from its defaults and
 * whatever is not copied would be reset by a save.
 */
#include "settings/config_screen_draft.h"

#include "core/settings/resolve_test_country.h"
#include "core/texts/pos_locale_catalog.h"

ConfigScreenDraft ConfigScreenDraft::fromRecord(const std::optional<AppConfig> &record, const QString &deviceCountry)
{
    ConfigScreenDraft draft;
    if (!record) {
        // The list has to be filled before the selection, which looks the id up there. The texts
        // hold nothing typed yet, so nothing is put back into the list first.
        draft.connections.apis = {
            ApiConfiguration{QStringLiteral("api_1"), QStringLiteral("POS"), ApiConfiguration::defaultServer(), true}};
        draft.connections.select(QStringLiteral("api_1"), false);
        draft.connections.testCountry = resolveTestCountry(deviceCountry);
        return draft;
    }
    draft.connections.apis = record->normalizedApiConfigurations();
    draft.connections.select(record->activeApi().id, false);
    draft.connections.testCountry = record->testCountry;
    draft.printer.type = record->printerType;
    draft.printer.paperSize = record->printerPaperSize;
    draft.printer.bluetoothMac = record->bluetoothPrinterMac;
    draft.printer.bluetoothName = record->bluetoothPrinterName;
    draft.printer.ip = record->printerIp.value_or(QString());
    draft.voice.aiResource = record->aiResource;
    draft.voice.inputMode = record->inputMode;
    draft.voice.responseMode = record->responseMode;
    draft.voice.aiModelProfile = record->aiModelProfile;
    // The draft holds the normalized code, not necessarily the stored one.
    draft.voice.speechLocale =
        PosLocaleCatalog::normalizeVisibleConfiguredCode(PosLocaleCatalog::normalizeConfiguredCode(record->speechLocale));
    draft.voice.voiceName = record->ttsVoiceName;
    draft.voice.voiceLocale = record->ttsVoiceLocale;
    draft.terminal.terminal = record->terminal;
    draft.security.allowBiometricLogin = record->allowBiometricLogin;
    draft.security.biometricLoginMode = record->biometricLoginMode;
    draft.updates.showUpdates = record->showUpdates;
    draft.aiMode = record->aiMode;
    draft.scalePort = record->scaleComPort;
    draft.scaleBaudRate = record->scaleBaudRate;
    draft.scaleParity = record->scaleParity;
    draft.scaleProtocol = record->scaleProtocol;
    return draft;
}

AppConfig ConfigScreenDraft::toRecord() const
{
    // Taken once, so that the record's own server, HTTPS flag and active id all come from the same
    // entry, with its edits.
    const ApiConfiguration active = connections.activeEntry();
    AppConfig record;
    record.server = active.server;
    record.useHttps = active.useHttps;
    record.activeApiId = active.id;
    record.apiConfigurations = connections.editedList();
    record.showUpdates = updates.showUpdates;
    record.allowBiometricLogin = security.allowBiometricLogin;
    record.biometricLoginMode = security.biometricLoginMode;
    record.testCountry = connections.testCountry;
    record.terminal = terminal.terminal;
    record.aiMode = aiMode;
    record.aiModelProfile = voice.aiModelProfile;
    record.speechLocale = voice.speechLocale;
    record.printerType = printer.type;
    record.printerPaperSize = printer.paperSize;
    record.bluetoothPrinterMac = printer.bluetoothMac;
    // A name is stored only together with an address; without one, a leftover name is dropped.
    record.bluetoothPrinterName = printer.bluetoothMac ? printer.bluetoothName : std::nullopt;
    record.printerIp = printer.ip.trimmed();
    record.aiResource = voice.effectiveResource();
    record.inputMode = voice.effectiveInputMode();
    record.responseMode = voice.responseMode;
    record.ttsVoiceName = voice.voiceName;
    record.ttsVoiceLocale = voice.voiceLocale;
    record.scaleComPort = scalePort.trimmed();
    record.scaleBaudRate = scaleBaudRate;
    record.scaleParity = scaleParity;
    record.scaleProtocol = scaleProtocol;
    return record;
}
