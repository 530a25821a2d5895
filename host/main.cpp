// Quenzor_KIVO: opens the main window, registers the platform plug-ins and starts the
// application library in it.
#include "main_window.h"

#include "main.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/register_platform_plugins.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The in-app web view needs a shared GL context, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
