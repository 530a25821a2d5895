#pragma once

#include "platform/plugins/preferences_store.h"

#include <QString>

// Preferences in QSettings (the user's configuration folder).
class APP_EXPORT SettingsPreferencesStore : public PreferencesStore
{
public:
    SettingsPreferencesStore() = default;
    // Tests point the store at a file of their own.
    explicit SettingsPreferencesStore(QString iniPath);

    QCoro::Task<std::optional<QString>> getString(QString key) override;
    QCoro::Task<void> setString(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_iniPath;
};
