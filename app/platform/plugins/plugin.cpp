#include "platform/plugins/plugin.h"

Plugin::~Plugin() = default;

PluginError::PluginError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

PluginError::~PluginError() = default;
