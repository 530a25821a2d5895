#pragma once

#include "platform/plugins/plugin.h"

#include <QByteArray>
#include <QLibrary>
#include <QString>

#include <memory>
#include <optional>

// A plug-in built as a library of its own and loaded on first use, so that the heavy Qt
// modules behind it (WebEngine, Multimedia, Bluetooth, speech) are not loaded at start-up.
// The library lies next to the App library and hands out its plug-in through one C function.
// Used on the UI thread only; a loaded module stays loaded.
class APP_EXPORT PluginModule
{
public:
    // `library` is the file name without "lib" and ".so"; `factory` the C function that returns
    // a new plug-in; `missingText` the PluginMissingError raised when either cannot be found.
    PluginModule(QString library, QByteArray factory, QString missingText);
    ~PluginModule();
    PluginModule(const PluginModule &) = delete;
    PluginModule &operator=(const PluginModule &) = delete;

    // The plug-in, loading the module on the first call; throws PluginMissingError when the
    // module is missing, broken or serves another interface. A failed load is tried again on the next call.
    template <typename T>
    T &get()
    {
        if (auto *typed = dynamic_cast<T *>(&load())) {
            return *typed;
        }
        throw PluginMissingError(m_missingText);
    }
    bool isLoaded() const { return m_plugin != nullptr; }
    QString filePath() const;

    // Where modules are looked for: the App library's folder unless a test chose another.
    static QString directory();
    static void setDirectoryForTesting(std::optional<QString> directory);

private:
    Plugin &load();

    QString m_library;
    QByteArray m_factory;
    QString m_missingText;
    std::unique_ptr<QLibrary> m_handle;
    std::unique_ptr<Plugin> m_plugin;
};
