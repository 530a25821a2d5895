#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"

#include <QList>
#include <QString>

// The catalogue list's filter values.
struct APP_EXPORT CatalogFilters
{
    QList<LookupValue> categories; // the "Categoria" value list
    bool loadingCategories = false;
    // The chosen category's code, "" for every one; cleared as the catalogue is entered.
    QString category;
};
