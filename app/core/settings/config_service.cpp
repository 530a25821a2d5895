/*
 * Reads and writes the device settings as one JSON text under a single preferences key. Loading
 * passes the stored text through decode, which treats blank text, broken JSON and a non-object
 * alike as no record. Saving writes the whole record, so a caller changing one setting must start
 * from the loaded one.
 */
#include "core/settings/config_service.h"

#include "platform/data/ordered_json.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/preferences_store.h"

#include <exception>

const QString ConfigService::preferencesKey = QStringLiteral("app_config");

std::optional<AppConfig> ConfigService::decode(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<OrderedJson> json = Json::parse(text);
    if (!json || !json->is_object()) {
        return std::nullopt;
    }
    try {
        return AppConfig::fromJson(*json);
    } catch (const std::exception &) {
        // An unreadable record counts as none: callers fall back to their defaults.
        return std::nullopt;
    }
}

QCoro::Task<std::optional<AppConfig>> ConfigService::load()
{
    // Awaited outside any try block, so a store failure is not mistaken for a missing record.
    const std::optional<QString> text = co_await plugin<PreferencesStore>().getString(preferencesKey);
    if (!text) {
        co_return std::nullopt;
    }
    co_return decode(*text);
}

QCoro::Task<void> ConfigService::save(AppConfig config)
{
    co_await plugin<PreferencesStore>().setString(preferencesKey, Json::dump(config.toJson()));
}
