#pragma once

#include "platform/plugins/plugin.h"

#include <QCoroTask>
#include <QUrl>

// Opens web addresses in the external browser and e-mail links in the mail program.
class APP_EXPORT UrlLauncher : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("url_launcher"); }
    // False when nothing could open the address.
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};
