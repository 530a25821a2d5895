#pragma once

#include "platform/app_export.h"

#include <QString>

// One family of the terminal's layout: a tab of article tiles on the sale screen.
struct APP_EXPORT ClassicCategory
{
    QString code;
    QString description;

    bool operator==(const ClassicCategory &other) const = default;
};
