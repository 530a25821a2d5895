#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class PosText;

// The customer record of the point-of-sale editor, without widgets: its 32 fields, how they
// are read from a reply row, the save map, the value lists and the new-customer rules.
namespace PosEntityRecord {

// The 32 fields in form and save order.
APP_EXPORT const QStringList &fieldNames();

// The record's value of `field`, else its older alias ("Nome" from "Descricao", else "Name",
// ...); "Cor" is "Green" when neither it nor "Color" is there.
APP_EXPORT QString value(const Row &record, const QString &field);
// "1", "true", "sim" (any case) true; another non-empty text false; else `fallback`.
APP_EXPORT bool boolValue(const Row &record, const QString &field, bool fallback);

// What the editor holds besides the 32 texts.
struct Draft
{
    Row texts; // the 32 fields, as typed
    bool isNew = false;
    QString type;
    bool active = true;
    bool isPrivate = false;
};
// The save map: the fields, their aliases, type, "Activo" and "Privado".
APP_EXPORT Row values(const Draft &draft);

// One item per row with a code (first non-blank of `codeKeys`, trimmed); label the first
// non-blank of `labelKeys`, else the code.
APP_EXPORT QList<LookupValue> parseLookup(const Rows &rows, const QStringList &codeKeys, const QStringList &labelKeys);
// `list` with (current, current) first when the trimmed current code is not blank and no
// item has it, ignoring case.
APP_EXPORT QList<LookupValue> withCurrent(const QList<LookupValue> &list, const QString &current);

// One of the editor's value lists: what it reads and how its rows are turned into items.
struct ListRead
{
    QString field; // the field whose code it offers
    QString action;
    QString query;
    QStringList codeKeys;
    QStringList labelKeys;
};
// The six lists read at start, in reading order ("Soap_Jq.Ver_Paises" ... "Soap_Jq.Ver_Ivas_Empresa").
APP_EXPORT const QList<ListRead> &startLookups();
APP_EXPORT ListRead stateLookup(const QString &country);
APP_EXPORT ListRead cityLookup(const QString &country, const QString &state);

// `texts`' "… (VIES): {number}" with the country code and normalised number, in the till's
// language.
APP_EXPORT QString viesNote(const PosText &texts, const QString &country, const QString &taxId);
// The notes without their VIES lines ("… (VIES): …" in any language), trimmed.
APP_EXPORT QString withoutViesNote(const QString &notes);
// The notes with `note` as their last line, unless they already hold it.
APP_EXPORT QString withViesNote(const QString &notes, const QString &note);

// A postal code with an eleventh digit: the code before it (trailing blanks dropped) and
// the new description (the rest, trimmed, then the old description); nothing otherwise.
APP_EXPORT std::optional<std::pair<QString, QString>> splitPostal(const QString &postalCode,
                                                                  const QString &description);

} // namespace PosEntityRecord
