#pragma once

#include "office/shell/office_code_guard.h"
#include "office/shell/office_module.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// What a catalogue editor's save sends: an article's or a category's.
struct APP_EXPORT CatalogueSave
{
    QString editor = QStringLiteral("Catalog"); // the records' editor: "Catalog" or "Category"
    QString action;
    // The record's code, a new one's too: the back end saves by it.
    QString query;
    // A create: its code is looked up first, and a code already listed is refused unsent.
    std::optional<OfficeCodeGuard::Lookup> newCode;
};

// Sends an editor's values under the id of the user's action, then closes that editor and
// reads the list again. A create whose code is listed already is refused before it is sent
// (its retry under the same id is not: the first try may be what made it).
APP_EXPORT QCoro::Task<void> saveCatalogueRecord(OfficeModuleContext context, CatalogueSave save, Row values);
