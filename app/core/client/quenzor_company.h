#pragma once

#include "platform/app_export.h"

#include <QString>

// A company the signed-in user may switch to. Immutable once built.
struct APP_EXPORT QuenzorCompany
{
    QString code;
    QString description;

    bool operator==(const QuenzorCompany &other) const = default;
};
