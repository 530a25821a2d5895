/*
 * Converts the device settings from and to JSON and answers which connection is active and whether
 * a printer is set. Reading is lenient: missing or unknown values fall back to defaults. fromJson
 * settles the connection list first, picks the active entry and copies its server and https choice
 * into the flat fields. Writing and the queries go back to the list through
 * normalizedApiConfigurations and activeApi, and use the flat copies only when no listed entry has
 * a server.
 */
#include "core/settings/app_config.h"

#include "core/settings/configured_locale.h"
#include "platform/data/json_text.h"

#include <limits>

namespace {
// A missing or non-boolean member counts as true, so only a stored false switches something off.
bool appConfigFlag(const OrderedJson &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : true;
}

// Absent text and a name the enum does not know both give `fallback`, so an unknown setting does
// not stop the rest from loading.
template <typename E>
E appConfigEnum(const OrderedJson &object, const char *key, E fallback)
{
    const std::optional<QString> text = JsonText::member(object, key);
    if (!text) {
        return fallback;
    }
    return enumFromName<E>(*text).value_or(fallback);
}

PosTerminal appConfigTerminal(const OrderedJson &object)
{
    const std::optional<QString> text = JsonText::member(object, "terminal");
    // Tested before the enum lookup, which would otherwise answer with restaurante for a name it
    // does not know. The comparison is exact, with no trimming or case folding.
    if (text && (*text == u"stock" || *text == u"vendedor")) {
        // Names of older versions for the table-less terminal.
        return PosTerminal::mesaZero;
    }
    return appConfigEnum(object, "terminal", PosTerminal::restaurante);
}

// More tolerant than appConfigEnum: blanks around the name and its case are ignored. The loop
// casts 0, 1, 2 and so on to AiResource, so the enumerators must stay consecutive from 0. Text
// that matches none gives googleSpeech.
AiResource appConfigAiResource(const OrderedJson &object)
{
    const QString text = JsonText::member(object, "aiResource").value_or(QString()).trimmed();
    for (std::size_t i = 0; i < enumCount<AiResource>(); ++i) {
        const auto value = static_cast<AiResource>(i);
        if (text.compare(enumName(value), Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return AiResource::googleSpeech;
}

// Blank text becomes nullopt, so callers need not tell an empty name from an absent one.
std::optional<QString> appConfigTrimmedOrNone(const OrderedJson &object, const char *key)
{
    const std::optional<QString> text = JsonText::member(object, key);
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text->trimmed();
}

int appConfigBaudRate(const OrderedJson &object)
{
    constexpr int fallback = 9600;
    const auto found = object.find("scaleBaudRate");
    if (found == object.end()) {
        return fallback;
    }
    if (found->is_number_integer()) {
        // is_number_integer() is also true for unsigned numbers, so these are told apart first;
        // reading a huge one as signed could turn it negative. 3000000000 exceeds the largest int,
        // 2147483647, and gives 9600.
        if (found->is_number_unsigned()) {
            const auto value = found->get<std::uint64_t>();
            return value <= std::uint64_t(std::numeric_limits<int>::max()) ? int(value) : fallback;
        }
        const auto value = found->get<std::int64_t>();
        const bool fits = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
        return fits ? int(value) : fallback;
    }
    bool ok = false;
    // Other kinds of value are tried through their text, and 9600 stands in when toInt cannot read
    // it whole.
    const int parsed = JsonText::of(*found).value_or(QString()).toInt(&ok);
    return ok ? parsed : fallback;
}

// An unset value is written as null, so its key stays in the object.
OrderedJson appConfigOptional(const std::optional<QString> &text)
{
    return text ? OrderedJson(text->toStdString()) : OrderedJson(nullptr);
}

// Enums are stored by name, as the readers above expect, so a change in their numeric values does
// not alter stored settings.
std::string appConfigName(auto value)
{
    return enumName(value).toStdString();
}
} // namespace

AppConfig AppConfig::fromJson(const OrderedJson &object)
{
    AppConfig config;

    QList<ApiConfiguration> entries;
    const auto list = object.find("apiConfigurations");
    if (list != object.end() && list->is_array()) {
        qsizetype position = 0;
        for (const OrderedJson &element : *list) {
            // Counts every element, even those skipped for not being objects, so the id follows
            // the place in the stored list: a nameless third entry is "api_3" whatever the second
            // was.
            ++position;
            if (element.is_object()) {
                // Entries stored without an id get one of their own, by position, so that
                // each can still be selected and deleted.
                const QString fallbackId = QStringLiteral("api_") + QString::number(position);
                entries.append(ApiConfiguration::fromJson(element, fallbackId).normalized(fallbackId));
            }
        }
    }
    if (entries.isEmpty()) {
        // Older versions kept a single server.
        std::optional<QString> address = JsonText::member(object, "server");
        if (!address) {
            address = JsonText::member(object, "apiUrl");
        }
        // The stored flag matters only for an address without a scheme, since fromUrl lets http or
        // https in the address decide.
        entries.append(ApiConfiguration::fromUrl(address.value_or(QString()), QStringLiteral("POS"),
                                                 appConfigFlag(object, "useHttps"), QStringLiteral("api_1")));
    }
    const std::optional<QString> wantedId = JsonText::member(object, "activeApiId");
    // The first entry is active unless the wanted id is found, so a missing or outdated id still
    // gives a connection. With duplicate ids the earliest entry wins.
    ApiConfiguration active = entries.constFirst();
    if (wantedId) {
        for (const ApiConfiguration &entry : entries) {
            if (entry.id == *wantedId) {
                active = entry;
                break;
            }
        }
    }
    config.apiConfigurations = entries;
    // These copies keep the chosen server at hand for normalizedApiConfigurations, should the list
    // later hold no usable entry. Storing the id of the entry found also replaces an outdated one.
    config.server = active.server;
    config.useHttps = active.useHttps;
    config.activeApiId = active.id;

    config.showUpdates = appConfigFlag(object, "showUpdates");
    config.allowBiometricLogin = appConfigFlag(object, "allowBiometricLogin");
    config.biometricLoginMode = appConfigEnum(object, "biometricLoginMode", BiometricLoginMode::button);
    config.testCountry = appConfigEnum(object, "testCountry", TestCountry::automatic);
    config.printerType = appConfigEnum(object, "printerType", PrinterType::bluetooth);
    config.printerPaperSize = appConfigEnum(object, "printerPaperSize", PrinterPaperSize::mm58);
    // Printer name and addresses are kept as read, blanks included; isPrinterConfigured trims the
    // address when it judges it. The voice name and locale below are trimmed already here.
    config.bluetoothPrinterName = JsonText::member(object, "bluetoothPrinterName");
    config.bluetoothPrinterMac = JsonText::member(object, "bluetoothPrinterMac");
    config.printerIp = JsonText::member(object, "printerIp");
    config.terminal = appConfigTerminal(object);
    config.aiMode = appConfigEnum(object, "aiMode", AiMode::zundo);
    config.aiModelProfile = appConfigEnum(object, "aiModelProfile", AiModelProfile::rapido);
    config.speechLocale = ConfiguredLocale::normalize(JsonText::member(object, "speechLocale"));
    config.aiResource = appConfigAiResource(object);
    config.inputMode = appConfigEnum(object, "inputMode", VoiceInputMode::button);
    config.responseMode = appConfigEnum(object, "responseMode", ResponseMode::voiceAndText);
    config.ttsVoiceName = appConfigTrimmedOrNone(object, "ttsVoiceName");
    config.ttsVoiceLocale = appConfigTrimmedOrNone(object, "ttsVoiceLocale");
    config.scaleComPort = JsonText::member(object, "scaleComPort").value_or(QString());
    config.scaleBaudRate = appConfigBaudRate(object);
    config.scaleParity = appConfigEnum(object, "scaleParity", ScaleParity::none);
    config.scaleProtocol = appConfigEnum(object, "scaleProtocol", ScaleProtocol::genericAsciiStable);
    return config;
}

OrderedJson AppConfig::toJson() const
{
    const QList<ApiConfiguration> connections = normalizedApiConfigurations();
    // activeApi works from the same normalized list, so the id written as "activeApiId" names an
    // entry of the list written beside it.
    const ApiConfiguration active = activeApi();
    OrderedJson list = OrderedJson::array();
    for (const ApiConfiguration &entry : connections) {
        list.push_back(entry.toJson());
    }

    OrderedJson json = OrderedJson::object();
    // "apiUrl", "server" and "useHttps" repeat the active connection in the single-server form,
    // which fromJson falls back to when the list gives no entries.
    json["apiUrl"] = active.apiUrl().toStdString();
    json["server"] = active.normalizedServer().toStdString();
    json["useHttps"] = active.useHttps;
    json["showUpdates"] = showUpdates;
    json["allowBiometricLogin"] = allowBiometricLogin;
    json["biometricLoginMode"] = appConfigName(biometricLoginMode);
    json["testCountry"] = appConfigName(testCountry);
    json["apiConfigurations"] = list;
    json["activeApiId"] = active.id.toStdString();
    json["printerType"] = appConfigName(printerType);
    json["printerPaperSize"] = appConfigName(printerPaperSize);
    json["bluetoothPrinterName"] = appConfigOptional(bluetoothPrinterName);
    json["bluetoothPrinterMac"] = appConfigOptional(bluetoothPrinterMac);
    json["printerIp"] = appConfigOptional(printerIp);
    json["terminal"] = appConfigName(terminal);
    json["aiMode"] = appConfigName(aiMode);
    json["aiModelProfile"] = appConfigName(aiModelProfile);
    json["speechLocale"] = normalizedConfiguredLocale().toStdString();
    json["aiResource"] = appConfigName(aiResource);
    json["inputMode"] = appConfigName(inputMode);
    json["responseMode"] = appConfigName(responseMode);
    json["ttsVoiceName"] = appConfigOptional(ttsVoiceName);
    json["ttsVoiceLocale"] = appConfigOptional(ttsVoiceLocale);
    json["scaleComPort"] = scaleComPort.toStdString();
    json["scaleBaudRate"] = scaleBaudRate;
    json["scaleParity"] = appConfigName(scaleParity);
    json["scaleProtocol"] = appConfigName(scaleProtocol);
    return json;
}

// The original stays untouched, as `change` works on a copy. The test is needed because calling an
// empty std::function throws.
AppConfig AppConfig::copyWith(const std::function<void(AppConfig &)> &change) const
{
    AppConfig copy = *this;
    if (change) {
        change(copy);
    }
    // Runs after `change`, so a locale set there is normalized too. Connections are not cleaned
    // here but whenever they are read through normalizedApiConfigurations.
    copy.speechLocale = ConfiguredLocale::normalize(copy.speechLocale);
    return copy;
}

QList<ApiConfiguration> AppConfig::normalizedApiConfigurations() const
{
    QList<ApiConfiguration> out;
    qsizetype position = 0;
    for (const ApiConfiguration &entry : apiConfigurations) {
        // Counted before entries without a server are dropped, so ids do not shift: of three
        // nameless entries whose second has no server, "api_1" and "api_3" remain.
        ++position;
        const ApiConfiguration normal = entry.normalized(QStringLiteral("api_") + QString::number(position));
        if (!normal.server.trimmed().isEmpty()) {
            out.append(normal);
        }
    }
    // Guarantees at least one entry, which activeApi relies on when it takes the first. That entry
    // is built from the flat fields and may itself have an empty server.
    if (out.isEmpty()) {
        out.append(ApiConfiguration{QStringLiteral("api_1"), QStringLiteral("POS"), server, useHttps}.normalized());
    }
    return out;
}

ApiConfiguration AppConfig::activeApi() const
{
    const QList<ApiConfiguration> connections = normalizedApiConfigurations();
    // Trimmed because normalized ids are trimmed too; a stray blank would otherwise make the
    // search fail and select the first entry.
    const QString wanted = activeApiId.value_or(QString()).trimmed();
    if (!wanted.isEmpty()) {
        for (const ApiConfiguration &entry : connections) {
            if (entry.id == wanted) {
                return entry;
            }
        }
    }
    return connections.constFirst();
}

QString AppConfig::apiUrl() const
{
    return activeApi().apiUrl();
}

// False only when the active connection is the one built from the flat fields and `server` is
// blank, since listed entries without a server are dropped before.
bool AppConfig::isComplete() const
{
    return !activeApi().normalizedServer().trimmed().isEmpty();
}

bool AppConfig::isPrinterConfigured() const
{
    // Only the address of the chosen printer type counts: a stored IP does not help a Bluetooth
    // printer, nor does its name without a MAC. Both branches are members of the same type, so the
    // reference binds without a copy.
    const std::optional<QString> &address = printerType == PrinterType::bluetooth ? bluetoothPrinterMac : printerIp;
    return !address.value_or(QString()).trimmed().isEmpty();
}

// Normalizes again on reading, because `speechLocale` is an open field that can be set without
// going through copyWith.
QString AppConfig::normalizedConfiguredLocale() const
{
    return ConfiguredLocale::normalize(speechLocale);
}
