#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>

#include <optional>

// The documents list's filters; the module keeps them across visits to other modules.
struct APP_EXPORT DocumentFilters
{
    QString entityCode;
    QString entityLabel = QStringLiteral("<Todos>");
    QString entityView = QStringLiteral("<Todos>");
    std::optional<Row> entityRow;
    QString typeFilter = QStringLiteral("<Todos>");
    QList<LookupValue> entities; // customers with open documents: the "Cliente" value list
    QList<LookupValue> types;    // "<Todos>" first once loaded
    bool loadingEntities = false;
    bool loadingTypes = false;
    std::optional<QString> deleting; // number of the document being deleted
};
