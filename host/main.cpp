// Quenzor_KIVO: opens the main window, registers the platform plug-ins and starts the
// application library in it.
#include "main_window.h"

#include "main.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/register_platform_plugins.h"
#include "platform/process_memory.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ProcessMemory::keepFreedMemoryForReuse();
    // No Qt::AA_ShareOpenGLContexts: it makes the application create an OpenGL context at
    // start-up, which loads the GL driver and more than doubled the time to the sign-in window.
    // The web view, loaded on first use, composites in software without it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenzor Kivo"));
    QApplication::setOrganizationName(QStringLiteral("Quenzor"));
    QApplication::setQuitOnLastWindowClosed(true);

    registerPlatformPlugins(PluginRegistry::instance());

    MainWindow window;
    window.show();
    window.centreOnScreen();
    startApplication(window.content());
    return QApplication::exec();
}
