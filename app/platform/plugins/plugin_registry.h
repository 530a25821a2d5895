#pragma once

#include "platform/plugins/plugin.h"

#include <QStringList>

#include <memory>
#include <vector>

// Where the host registers the platform plug-ins and the application finds them.
class APP_EXPORT PluginRegistry
{
public:
    static PluginRegistry &instance();

    // Adds a plug-in; one that serves the same interface as an earlier one replaces it
    // in place (tests install fakes this way).
    void add(std::shared_ptr<Plugin> plugin);
    // Names in registration order.
    QStringList registrationOrder() const;
    void clear();

    // The registered plug-in serving `T`; throws PluginError when none is registered.
    template <typename T>
    T &get() const
    {
        for (const auto &plugin : m_plugins) {
            if (auto *typed = dynamic_cast<T *>(plugin.get())) {
                return *typed;
            }
        }
        throw PluginError(QStringLiteral("plug-in not registered"));
    }

private:
    std::vector<std::shared_ptr<Plugin>> m_plugins;
};

// Shorthand used across the application.
template <typename T>
T &plugin()
{
    return PluginRegistry::instance().get<T>();
}
