#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"

#include <QList>
#include <QString>

// Filters of the document search; its module sets the dates once, when the workspace is made.
struct APP_EXPORT DocumentSearchFilters
{
    QString startDate;
    QString endDate;
    QString currency = QStringLiteral("EUR");
    QString entity = QStringLiteral("%");
    QString documentType = QStringLiteral("%");
    QList<LookupValue> currencies;
    QList<LookupValue> types;
    QList<LookupValue> entities;
    bool preparing = false; // the three value lists are being read
    bool searched = false;  // "Pesquisar" was pressed since the module was entered
};
