#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QString>

class PosText;

// One of the back end's sales summaries: its number ("1" to "4") and its title.
struct APP_EXPORT PosReportDefinition
{
    QString id;
    QString title;

    // The four reports, in order, titled in the language of `texts`.
    static QList<PosReportDefinition> all(const PosText &texts);
    // The report of `id` among all(); the first when there is none.
    static PosReportDefinition byId(const QString &id, const PosText &texts);

    bool operator==(const PosReportDefinition &other) const = default;
};
