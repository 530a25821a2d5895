/*
 * Presents the connection part of the device settings as a small list with one active entry, and
 * writes it back. Loading prefers the device settings, then the legacy list, then a built-in
 * default. A usable legacy list is stored as device settings at once, which is what keeps later
 * loads from reaching it. Storing reads the current settings first and replaces only the
 * connection fields and the test country.
 */
#include "core/settings/connection_config.h"

#include "core/settings/config_service.h"
#include "platform/data/ordered_json.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/preferences_store.h"

const QString ConnectionConfig::legacyPreferencesKey = QStringLiteral("quenzor_connections");

namespace {
// The legacy list, or nothing when it is empty. Throws ConnectionFormatError (or a JSON
// error) when its shape is wrong.
std::optional<ConnectionConfig> connectionConfigFromLegacy(const QString &text)
{
    const OrderedJson json = OrderedJson::parse(text.toStdString());
    if (!json.is_object()) {
        throw ConnectionFormatError("connection list is not an object");
    }
    const auto list = json.find("connections");
    if (list == json.end() || !list->is_array()) {
        throw ConnectionFormatError("connections is not a list");
    }
    ConnectionConfig config;
    for (const OrderedJson &element : *list) {
        config.connections.append(ApiConnection::fromJson(element));
    }
    // Tested before activeId, so an empty list without an active id counts as nothing to migrate
    // rather than as a format error.
    if (config.connections.isEmpty()) {
        return std::nullopt;
    }
    const auto active = json.find("activeId");
    if (active == json.end() || !active->is_string()) {
        throw ConnectionFormatError("activeId is not text");
    }
    config.activeId = QString::fromStdString(active->get<std::string>());
    // Optional, unlike activeId: a missing, non-text or unknown country leaves automatic and does
    // not reject the list.
    const auto country = json.find("testCountry");
    if (country != json.end() && country->is_string()) {
        config.testCountry = enumFromName<TestCountry>(QString::fromStdString(country->get<std::string>()))
                                 .value_or(TestCountry::automatic);
    }
    return config;
}
} // namespace

ConnectionConfig ConnectionConfig::defaultConfig()
{
    ConnectionConfig config;
    config.connections.append(
        ApiConnection{QStringLiteral("api_1"), QStringLiteral("POS"), ApiConfiguration::defaultServer()});
    // Must equal the id of the connection above, or active() would find it only through its
    // fallback.
    config.activeId = QStringLiteral("api_1");
    return config;
}

ConnectionConfig ConnectionConfig::fromPos(const AppConfig &settings)
{
    ConnectionConfig config;
    for (const ApiConfiguration &entry : settings.normalizedApiConfigurations()) {
        config.connections.append(ApiConnection{entry.id, entry.label(), entry.normalizedServer()});
    }
    // The stored activeApiId may be absent, so the id comes from the connection the settings
    // resolve as active.
    config.activeId = settings.activeApi().id;
    config.testCountry = settings.testCountry;
    return config;
}

QCoro::Task<ConnectionConfig> ConnectionConfig::load()
{
    const std::optional<AppConfig> settings = co_await ConfigService::load();
    if (settings) {
        co_return fromPos(*settings);
    }
    // Reached when ConfigService::load gives nothing, which covers an unreadable settings record
    // as well as a missing one.
    const std::optional<QString> legacy = co_await plugin<PreferencesStore>().getString(legacyPreferencesKey);
    if (!legacy) {
        co_return defaultConfig();
    }
    std::optional<ConnectionConfig> migrated;
    try {
        migrated = connectionConfigFromLegacy(*legacy);
    } catch (const ConnectionFormatError &) {
        // Nothing is written on this path, so the legacy text stays in place and the next load
        // tries it again.
        co_return defaultConfig();
    } catch (const OrderedJson::exception &) {
        co_return defaultConfig();
    }
    if (!migrated) {
        co_return defaultConfig();
    }
    // Creates the device settings; from now on they are read and the legacy text is left alone.
    co_await store(*migrated);
    co_return *migrated;
}

QCoro::Task<void> ConnectionConfig::store(ConnectionConfig config)
{
    // With no usable record the other settings start from their defaults, and saving then creates
    // the record.
    const AppConfig current = (co_await ConfigService::load()).value_or(AppConfig());
    const ApiConnection activeConnection = config.active();
    const AppConfig changed = current.copyWith([&config, &activeConnection](AppConfig &settings) {
        settings.apiConfigurations.clear();
        for (const ApiConnection &connection : config.connections) {
            settings.apiConfigurations.append(
                ApiConfiguration{connection.id, connection.description, connection.server, true});
        }
        settings.activeApiId = config.activeId;
        // The single server field mirrors the active connection; active() supplies the first
        // connection when activeId names none.
        settings.server = activeConnection.server;
        settings.useHttps = true;
        settings.testCountry = config.testCountry;
    });
    co_await ConfigService::save(changed);
}

ApiConnection ConnectionConfig::active() const
{
    for (const ApiConnection &connection : connections) {
        if (connection.id == activeId) {
            return connection;
        }
    }
    // An empty list still yields a connection, the built-in default, so callers need no check for
    // emptiness.
    return connections.isEmpty() ? defaultConfig().connections.constFirst() : connections.constFirst();
}
