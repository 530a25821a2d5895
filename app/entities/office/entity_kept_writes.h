#pragma once

#include "core/client/kept_write_rule.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

#include <optional>

// What the customer editor needs to settle its kept writes by the answer to their own id: the
// tab a row create writes, the row the create's answer names, how a correction becomes a change
// of that row, and what the clerk is told. Nothing here reads a list to find a write: the answer
// decides and a read only shows.
namespace EntityKeptWrites {

// The tab a row create writes ("Entity.Address.Create" -> 2, "Entity.File.Upload" -> 6); 0 for
// any other action.
APP_EXPORT int tabOf(const QString &action);
// Whether a tab's rows are changed in place (a portal user and a file are not).
APP_EXPORT bool changesRows(int tab);
// The row a create's answer names ("Codigo_Morada" 4); empty when it names none.
APP_EXPORT QString rowNamed(int tab, const Rows &answer);
// The correction `corrected` as a change of the row named `key`; nothing when the tab's rows are
// not changed, no row is named, or the correction changes what names the row (another article,
// another variable).
APP_EXPORT std::optional<Row> changeOf(int tab, const Row &corrected, const QString &key);
// "Entity.Address.Create" -> "Entity.Address.Update".
APP_EXPORT QString changeAction(const QString &createAction);

// What the clerk is told. `supplier` names the record a supplier ("fornecedor"), not a customer.
// A row create left with no answer: kept, sent again as itself.
APP_EXPORT QString rowKeptText(int tab, bool supplier);
// The kept row create answered when sent again: applied once.
APP_EXPORT QString rowAppliedText(int tab, bool supplier);
// The kept create answered, then the correction applied as a change of the row it made.
APP_EXPORT QString rowCorrectedText(int tab, bool supplier);
// The kept create still unanswered: the correction waits for its answer.
APP_EXPORT QString rowWaitsText(int tab, bool supplier);
// The kept create answered, naming no row the correction could change: nothing guessed.
APP_EXPORT QString rowNotNamedText(int tab, bool supplier);
// A tab row or file that was created as first sent and has no change to carry a correction.
APP_EXPORT QString keptAsSentText(int tab);

// A customer's (or supplier's) own kept create or change, settled by its answer.
APP_EXPORT QString recordSentence(const QString &action, KeptWriteAnswer answer, const QString &words, bool supplier);
// The record another program (or an earlier try) made from this form's kept create.
APP_EXPORT QString takenOverText(const QString &code, bool supplier);
// Beside the form's buttons while its save waits in the outbox for an answer.
APP_EXPORT QString keptOnFormText(bool isNew, bool supplier);

} // namespace EntityKeptWrites
