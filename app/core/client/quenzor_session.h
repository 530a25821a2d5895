#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

// One company session of the signed-in user. Immutable once built.
struct APP_EXPORT QuenzorSession
{
    QString sessionId; // a GUID
    QString company;
    QString description;
    QString user;
    QString language;
    Row row; // every field of the sign-in row, as received

    bool operator==(const QuenzorSession &other) const = default;
};
