#pragma once

#include "office/shell/office_code_guard.h"
#include "office/shell/office_module.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// What a catalogue editor's save sends: an article's or a category's.
struct APP_EXPORT CatalogueSave
{
    QString editor = QStringLiteral("Catalog"); // the records' editor: "Catalog" or "Category"
    QString action;
    // The record's code, a new one's too; its outbox record is "<editor>/<code>".
    QString code;
    // The field the answer names the record by ("Referencia", "Categoria").
    QString codeKey;
    // A create: its code is looked up first, and a code already listed is refused unsent.
    std::optional<OfficeCodeGuard::Lookup> newCode;
    // The record's fields as the stored record is read back, with their captions, for what a
    // refused change shows beside what was typed.
    QList<std::pair<QString, QString>> shownFields;
};

// The one way a catalogue editor saves, from its GUARDAR and from anywhere else. A change names
// its record in the query and carries the stamp its record was read with; a create goes without
// a query, so the back end never takes it for a change, nor a change for a create. Before it,
// every earlier write of that record kept without an answer is sent again as first sent under
// its own id: while one stays unanswered this save waits with a sentence; one applied gives the
// stamp its answer names, so the clerk's own write is never taken for another's; a kept create
// answered makes this save a change of the record it made. A refused change reads the stored
// record and says what it holds beside what was typed (the editor keeps it). Then the editor
// closes and the list is read again. A create whose code is listed already is refused before it
// is sent (its retry under the same id is not: the first try may be what made it).
APP_EXPORT QCoro::Task<void> saveCatalogueRecord(OfficeModuleContext context, CatalogueSave save, Row values);

// A module's save as the editor's callback awaits it: its row is not needed.
APP_EXPORT QCoro::Task<void> untilSaved(QCoro::Task<Row> saving);

namespace CatalogueSaveText {
// A later save while an earlier one of the same record has no answer yet.
APP_EXPORT QString waits();
// What the stored record holds where it differs from what was typed; empty when nothing does.
APP_EXPORT QString storedBeside(const Row &typed, const Row &stored, const QList<std::pair<QString, QString>> &fields);
} // namespace CatalogueSaveText

// The code of the failure that says a save waits for an earlier one's answer.
inline constexpr char catalogueSaveWaitsCode[] = "KEPT_WRITE_WAITS";
