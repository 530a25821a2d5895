#pragma once

#include "core/settings/app_config.h"
#include "platform/app_export.h"

#include <QCoroTask>

#include <optional>

// Keeps the one device-settings record in the preferences store. No state of its own: every
// load reads the store afresh.
class APP_EXPORT ConfigService
{
public:
    static const QString preferencesKey; // "app_config"

    // The stored record, or nothing when none is stored or the stored text is unusable.
    // Failures of the preferences store reach the caller.
    static QCoro::Task<std::optional<AppConfig>> load();
    // Replaces the stored record. Failures of the preferences store reach the caller.
    static QCoro::Task<void> save(AppConfig config);

    // The record stored as `text`, or nothing when it is not a usable settings object.
    static std::optional<AppConfig> decode(const QString &text);
};
