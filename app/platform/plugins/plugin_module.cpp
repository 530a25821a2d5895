/*
 * Finds a plug-in library beside the one holding this code, loads it on demand and keeps the
 * plug-in its factory function returns. The path is worked out at each attempt, so a changed test
 * directory counts until a load succeeds.
 */
#include "platform/plugins/plugin_module.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {
std::optional<QString> pluginModuleDirectoryOverride;
} // namespace

PluginModule::PluginModule(QString library, QByteArray factory, QString missingText)
    : m_library(std::move(library))
    , m_factory(std::move(factory))
    , m_missingText(std::move(missingText))
{
}

// The plug-in is destroyed, its library never unloaded: objects it made may outlive this one.
PluginModule::~PluginModule()
{
    m_plugin.reset();
}

QString PluginModule::directory()
{
    if (pluginModuleDirectoryOverride) {
        return *pluginModuleDirectoryOverride;
    }
    Dl_info info{};
    // Asks the dynamic linker which file contains this very function; its folder is the answer,
    // wherever the application was installed.
    if (::dladdr(reinterpret_cast<const void *>(&PluginModule::directory), &info) == 0 || !info.dli_fname) {
        return {};
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

void PluginModule::setDirectoryForTesting(std::optional<QString> directory)
{
    pluginModuleDirectoryOverride = std::move(directory);
}

QString PluginModule::filePath() const
{
    // "kivo_pdf" becomes "libkivo_pdf.so".
    return QDir(directory()).filePath(QStringLiteral("lib") + m_library + QStringLiteral(".so"));
}

Plugin &PluginModule::load()
{
    if (m_plugin) {
        return *m_plugin;
    }
    auto handle = std::make_unique<QLibrary>(filePath());
    using Factory = Plugin *(*)();
    // resolve() loads the library first if needed, and gives null both for a missing file and for
    // a missing function.
    const auto factory = reinterpret_cast<Factory>(handle->resolve(m_factory.constData()));
    if (!factory) {
        qWarning("Plug-in module %s not loaded: %s", qPrintable(m_library), qPrintable(handle->errorString()));
        throw PluginMissingError(m_missingText);
    }
    m_plugin.reset(factory());
    if (!m_plugin) {
        throw PluginMissingError(m_missingText);
    }
    // Kept only after success; after a failure both members are empty and the next call starts
    // over.
    m_handle = std::move(handle);
    return *m_plugin;
}
