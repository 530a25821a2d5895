/*
 * Passes the URL to the desktop and answers without ever suspending.
 */
#include "platform/plugins/linux/desktop_url_launcher.h"

#include <QDesktopServices>

QCoro::Task<bool> DesktopUrlLauncher::launch(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}
