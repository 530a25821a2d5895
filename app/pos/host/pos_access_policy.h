#pragma once

#include "platform/app_export.h"

#include <QString>

// Who may open the point of sale: access levels 0 and 1 always, anyone else only with the
// point-of-sale flag of the sign-in.
class APP_EXPORT PosAccessPolicy
{
public:
    static bool allows(const QString &level, const QString &flag);
    // True when the flag text means yes.
    static bool enabled(const QString &flag);
};
