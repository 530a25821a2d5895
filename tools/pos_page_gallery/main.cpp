// kivo_pos_gallery: every point-of-sale page on its own, against the back end of this
// build's deployment settings (scripts/run gallery starts it beside the sample back end).
#include "pos_page_gallery.h"

#include "main.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/register_platform_plugins.h"
#include "platform/ui/task_runner.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenzor Kivo"));
    QApplication::setOrganizationName(QStringLiteral("Quenzor"));

    registerPlatformPlugins(PluginRegistry::instance());
    trustDeploymentCertificateAuthority();

    PosPageGallery gallery;
    gallery.resize(1240, 680);
    gallery.show();
    TaskRunner::run(&gallery, gallery.start());
    return QApplication::exec();
}
