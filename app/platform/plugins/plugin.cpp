/*
 * Holds the plug-in base's out-of-line parts; error messages are stored as UTF-8, as message()
 * expects.
 */
#include "platform/plugins/plugin.h"

#include "platform/plugins/bluetooth_printer.h"

Plugin::~Plugin() = default;

PluginError::PluginError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

PluginError::~PluginError() = default;

PluginMissingError::~PluginMissingError() = default;
