#pragma once

#include "platform/plugins/plugin.h"

#include <QCoroTask>

#include <optional>

// Secrets kept by the system's keyring. Every failure throws PluginError; there is no
// plaintext fallback.
class APP_EXPORT SecureStorage : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("secure_storage"); }
    // nullopt when no entry exists under `key`.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing a missing entry is not an error.
    virtual QCoro::Task<void> remove(QString key) = 0;
};
