/*
 * Keeps one process-wide, ordered list of shared plug-ins in which a name occurs at most once.
 * Adding a plug-in under a known name takes over the earlier one's slot, so replacing one leaves
 * registrationOrder() unchanged.
 */
#include "platform/plugins/plugin_registry.h"

PluginRegistry &PluginRegistry::instance()
{
    static PluginRegistry registry;
    return registry;
}

void PluginRegistry::add(std::shared_ptr<Plugin> plugin)
{
    for (auto &existing : m_plugins) {
        if (existing->pluginName() == plugin->pluginName()) {
            existing = std::move(plugin);
            return;
        }
    }
    m_plugins.push_back(std::move(plugin));
}

QStringList PluginRegistry::registrationOrder() const
{
    QStringList names;
    for (const auto &plugin : m_plugins) {
        names.append(plugin->pluginName());
    }
    return names;
}

void PluginRegistry::clear()
{
    m_plugins.clear();
}
