#pragma once

#include "core/settings/api_connection.h"
#include "core/settings/app_config.h"
#include "platform/app_export.h"

#include <QCoroTask>
#include <QList>

// The sign-in screen's view of the connection list kept in the device settings.
struct APP_EXPORT ConnectionConfig
{
    QList<ApiConnection> connections; // never empty
    QString activeId;
    TestCountry testCountry = TestCountry::automatic;

    // Preferences key of the list kept by earlier versions, migrated once into the settings.
    static const QString legacyPreferencesKey; // "quenzor_connections"

    static ConnectionConfig defaultConfig();
    // The view of stored device settings.
    static ConnectionConfig fromPos(const AppConfig &settings);

    // Reads the view from the device settings; while none are stored, migrates the legacy
    // list once. Failures of the preferences store reach the caller.
    static QCoro::Task<ConnectionConfig> load();
    // Writes the connection fields into the device settings (every connection as https),
    // keeping every other setting.
    QCoro::Task<void> save() const { return store(*this); }
    static QCoro::Task<void> store(ConnectionConfig config);

    // The connection named by `activeId`, else the first.
    ApiConnection active() const;

    bool operator==(const ConnectionConfig &other) const = default;
};
