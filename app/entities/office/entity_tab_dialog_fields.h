#pragma once

#include "entities/office/entity_form_record.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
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

// The title of the row dialog of tab 1 to 8.
APP_EXPORT QString title(int tab);

// One value list of a row dialog and where it comes from.
struct APP_EXPORT EntityTabListRead
{
    enum class Source {
        read,      // `read.action` with `read.query`
        countries, // the record's country list, not read again
        models,    // the models of the brand in `read.query`
        levels,    // the fixed access levels
    };
    Source source = Source::read;
    EntityFormRecord::EntityListRead read;
    // Row fields whose first non-blank labels the current code.
    QStringList descriptionKeys;
    // The current model's label is the row's "Marca" after its last " : ".
    bool modelAfterColon = false;
};
// The value lists of tab 1 to 8 in reading order (tabs 2, 3, 5 and 7 have any), their
// queries taken from the dialog's `fields`.
APP_EXPORT QList<EntityTabListRead> listReads(int tab, const Row &fields, const QString &entityCode);
// The label a stored `row` gives the current code of `read`'s list; empty for none.
APP_EXPORT QString listDescription(const EntityTabListRead &read, const Row &row);

} // namespace EntityTabDialogFields
