#pragma once

#include "platform/app_export.h"

#include <QString>

// The customer/supplier list's filters, sent as Aberto, Fechado and Divida; fixed.
struct APP_EXPORT EntityFilters
{
    QString open = QStringLiteral("%");
    QString closed = QStringLiteral("%");
    QString debt = QStringLiteral("%");
};
