#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/field_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

// The customer/supplier record of the office editor, without widgets: its 37 fields and
// their older names, how a reply row gives their first texts, the record code, the save map
// and the value lists it reads.
namespace EntityFormRecord {

// The 37 fields, in form and save order.
APP_EXPORT const QStringList &fieldNames();
// The fields the record tab does not let pass blank.
APP_EXPORT const QStringList &requiredFields();

// The first text of `field`: its own value when not empty, untouched; else the first older
// name that is present (even empty), the second only when the first is absent. "Cor" is
// "Green" when the row has neither "Cor" nor "Color".
APP_EXPORT QString value(const Row &row, const QString &field);
// Lower-cased "1", "true" or "sim" true, another text false; absent or empty `fallback`.
APP_EXPORT bool boolValue(const Row &row, const QString &field, bool fallback = false);
// The code every sub-record request carries: the typed Entidade when not blank, else the
// opened row's "Codigo" (its "Entidade" when "Codigo" is absent), trimmed.
APP_EXPORT QString entityCode(const Row &opened, const QString &entidadeText);

// What the record tab edits: the 37 texts as typed and the three choices besides them.
struct APP_EXPORT EntityFichaDraft
{
    Row texts;
    QString type;
    bool active = true;
    bool isPrivate = false;

    // The draft a record opens with.
    static EntityFichaDraft fromRow(const Row &row);
    bool operator==(const EntityFichaDraft &) const = default;
};

// The typed values that must be numbers, percentages or a tax id, with each one's check:
// "Contribuinte" (for the chosen "Pais"), "Desconto1", "Desconto2", "Limite_Credito".
struct APP_EXPORT EntityFieldCheck
{
    QString field;
    FieldRules::Checked checked;
};
APP_EXPORT QList<EntityFieldCheck> checks(const EntityFichaDraft &draft);

// The save map: the fields untouched (the checked ones in the back end's form), their second names, "Type", "Activo" and "Privado".
APP_EXPORT Row values(const EntityFichaDraft &draft);

// `list` with `current` (trimmed) first when no item has it (any case), labelled with the
// trimmed description or "Sem descrição"; with a description, the item that has it is
// relabelled. Repeated codes stay.
APP_EXPORT QList<LookupValue> withCurrent(const QList<LookupValue> &list, const QString &current,
                                          const QString &description = QString());

// One value list of the record: the field whose code it offers, what it reads and how rows
// become items.
struct APP_EXPORT EntityListRead
{
    QString field;
    QString action;
    QString query;
    QStringList codeKeys;
    QStringList labelKeys;
};
// The seven lists read on opening, in reading order.
APP_EXPORT const QList<EntityListRead> &startLookups();
APP_EXPORT EntityListRead stateRead(const QString &country);
APP_EXPORT EntityListRead cityRead(const QString &country, const QString &state);

// The fixed choices of "Cor" and "Codigo_Regime_Tributario", and the types offered until
// their list is read.
APP_EXPORT const QList<LookupValue> &colours();
APP_EXPORT const QList<LookupValue> &taxRegimes();
APP_EXPORT const QList<LookupValue> &defaultTypes();

} // namespace EntityFormRecord
