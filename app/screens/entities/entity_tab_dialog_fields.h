#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QStringList>

// What the row dialog of a sub-record tab edits, without widgets: the ordered field map built
// from a table row (empty for a new row) and the fields it keeps without a control.
namespace EntityTabDialogFields {

// The field map of tab 1 to 8 for `row`; "Entidade" is always `entityCode`.
APP_EXPORT Row fields(int tab, const Row &row, const QString &entityCode);
// The fields of tab 1 to 8 that have no control but are kept and sent.
APP_EXPORT const QStringList &hidden(int tab);
// "Criar", "Alterar" or "Eliminar" as the last word of the write action; empty otherwise.
APP_EXPORT QString actionWord(const QString &operation);

} // namespace EntityTabDialogFields
