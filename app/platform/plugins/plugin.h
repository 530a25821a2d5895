#pragma once

#include "platform/app_export.h"

#include <QString>

#include <stdexcept>

// Base of every platform plug-in: the services the application asks of the system.
class APP_EXPORT Plugin
{
public:
    virtual ~Plugin();
    // Stable name under which the plug-in is registered.
    virtual QString pluginName() const = 0;
};

// A plug-in operation that failed; `what()` is a technical description, never shown as is.
class APP_EXPORT PluginError : public std::runtime_error
{
public:
    explicit PluginError(const QString &message);
    ~PluginError() override;
    QString message() const { return QString::fromStdString(what()); }
};

// The operation has no implementation on this system, or the system service behind it is
// not there (no Bluetooth stack, no keyring).
class APP_EXPORT PluginMissingError : public PluginError
{
public:
    using PluginError::PluginError;
    ~PluginMissingError() override;
};
