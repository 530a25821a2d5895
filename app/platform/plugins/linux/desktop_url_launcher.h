/*
 * Declares the launcher that opens URLs through the desktop's own handlers.
 */
#pragma once

#include "platform/plugins/url_launcher.h"

class APP_EXPORT DesktopUrlLauncher : public UrlLauncher
{
public:
    QCoro::Task<bool> launch(QUrl url) override;
};
