#pragma once

#include "core/settings/api_configuration.h"
#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The device settings: connections, printer, terminal kind, language, assistant choices,
// scale. Immutable value; a change is a new record.
struct APP_EXPORT AppConfig
{
    QString server = ApiConfiguration::defaultServer();
    bool useHttps = true;
    bool showUpdates = true;
    bool allowBiometricLogin = true;
    BiometricLoginMode biometricLoginMode = BiometricLoginMode::button;
    TestCountry testCountry = TestCountry::automatic;
    QList<ApiConfiguration> apiConfigurations;
    std::optional<QString> activeApiId;
    PrinterType printerType = PrinterType::bluetooth;
    PrinterPaperSize printerPaperSize = PrinterPaperSize::mm58;
    std::optional<QString> bluetoothPrinterName;
    std::optional<QString> bluetoothPrinterMac;
    std::optional<QString> printerIp;
    PosTerminal terminal = PosTerminal::restaurante;
    AiMode aiMode = AiMode::zundo;
    AiModelProfile aiModelProfile = AiModelProfile::rapido;
    QString speechLocale = QStringLiteral("pt-PT");
    AiResource aiResource = AiResource::googleSpeech;
    VoiceInputMode inputMode = VoiceInputMode::button;
    ResponseMode responseMode = ResponseMode::voiceAndText;
    std::optional<QString> ttsVoiceName;
    std::optional<QString> ttsVoiceLocale;
    QString scaleComPort;
    int scaleBaudRate = 9600;
    ScaleParity scaleParity = ScaleParity::none;
    ScaleProtocol scaleProtocol = ScaleProtocol::genericAsciiStable;

    // Never fails: a missing key or a value of the wrong kind gives that field's default.
    static AppConfig fromJson(const OrderedJson &object);
    OrderedJson toJson() const;

    // A copy changed by `change`, with the language code brought back to its normal form.
    AppConfig copyWith(const std::function<void(AppConfig &)> &change) const;

    // The stored connections with a usable server, normalised; never empty.
    QList<ApiConfiguration> normalizedApiConfigurations() const;
    ApiConfiguration activeApi() const;
    QString apiUrl() const;
    bool isComplete() const;
    bool isPrinterConfigured() const;
    QString normalizedConfiguredLocale() const;

    bool operator==(const AppConfig &other) const = default;
};
