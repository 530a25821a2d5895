#pragma once

#include "platform/plugins/plugin.h"

#include <QCoroTask>

#include <optional>

// Small records of keys and text values. Failures throw PluginError.
class APP_EXPORT PreferencesStore : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("preferences_store"); }
    virtual QCoro::Task<std::optional<QString>> getString(QString key) = 0;
    virtual QCoro::Task<void> setString(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};
