#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"

#include <QList>

// The catalogue list's filter values (the chosen category is the shell's category filter).
struct APP_EXPORT CatalogFilters
{
    QList<LookupValue> categories; // the "Categoria" value list
    bool loadingCategories = false;
};
