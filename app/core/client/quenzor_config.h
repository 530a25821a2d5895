#pragma once

#include "platform/app_export.h"

#include <QString>
#include <QUrl>

// Where the office client talks to by default, and the back end's service namespace.
class APP_EXPORT QuenzorConfig
{
public:
    static QUrl api();
    // Absolute URI ending in "/": default namespace of every operation element and prefix
    // of every SOAPAction.
    static QString serviceNamespace();
};
