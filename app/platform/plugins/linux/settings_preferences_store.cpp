/*
 * Keeps string preferences in QSettings, opened afresh for each call, so the store itself holds
 * nothing but the path. Writes are synced before the task ends, and a read or write that QSettings
 * reports as failed becomes a PluginError.
 */
#include "platform/plugins/linux/settings_preferences_store.h"

#include <QSettings>

#include <memory>

namespace {
std::unique_ptr<QSettings> openSettings(const QString &iniPath)
{
    if (!iniPath.isEmpty()) {
        return std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    }
    // These two names decide where the preferences lie: changing either leaves the saved ones
    // behind.
    return std::make_unique<QSettings>(QStringLiteral("Quenzor"), QStringLiteral("Quenzor Kivo"));
}

void syncOrThrow(QSettings &settings)
{
    // setValue() and remove() report nothing themselves; the status tells of a failed write only
    // after sync().
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw PluginError(QStringLiteral("preferences could not be written: %1").arg(settings.fileName()));
    }
}
} // namespace

SettingsPreferencesStore::SettingsPreferencesStore(QString iniPath)
    : m_iniPath(std::move(iniPath))
{
}

QCoro::Task<std::optional<QString>> SettingsPreferencesStore::getString(QString key)
{
    auto settings = openSettings(m_iniPath);
    if (settings->status() != QSettings::NoError) {
        throw PluginError(QStringLiteral("preferences could not be read: %1").arg(settings->fileName()));
    }
    const QVariant value = settings->value(key);
    // A key never stored gives nullopt, a stored empty string gives an empty string.
    if (!value.isValid()) {
        co_return std::nullopt;
    }
    co_return value.toString();
}

QCoro::Task<void> SettingsPreferencesStore::setString(QString key, QString value)
{
    auto settings = openSettings(m_iniPath);
    settings->setValue(key, value);
    syncOrThrow(*settings);
    co_return;
}

QCoro::Task<void> SettingsPreferencesStore::remove(QString key)
{
    auto settings = openSettings(m_iniPath);
    // QSettings also removes the keys below this one: "a" takes "a/b" with it.
    settings->remove(key);
    syncOrThrow(*settings);
    co_return;
}
