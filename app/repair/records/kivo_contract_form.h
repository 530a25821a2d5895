#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "repair/records/kivo_contract.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the service-module forms that do not depend on widgets: which input each
// field gets, the values a form starts with, its checks and the fields a save sends.
namespace KivoContractForm {

enum class Input { hidden, checkBox, lookup, text };

APP_EXPORT bool isCheckBox(const QString &name);
// The look-up fields, in the order their lists are requested.
APP_EXPORT const QStringList &lookupNames();
APP_EXPORT bool isLookup(const QString &name);
// Never shown, still sent (`Data` included).
APP_EXPORT bool isAlwaysHidden(const QString &name);
APP_EXPORT bool isNumericType(const QString &type);
APP_EXPORT bool isDecimalType(const QString &type);
APP_EXPORT bool isSecret(const QString &name);
APP_EXPORT bool isLongText(const QString &name);
APP_EXPORT bool isDate(const QString &name);

APP_EXPORT Input inputFor(const KivoContractField &field, const QSet<QString> &hidden);

// Every field's first value, by name in contract order: the given value, the same name with
// "." for "_", `Condicao_Equipamento` for `Condicao`, the default; dates cut to the day and
// check boxes as "true"/"false".
APP_EXPORT Row initialValues(const KivoContract &contract, const Row &values);

// What a save sends: the non-empty values in contract order, decimal types with "." for ",".
APP_EXPORT Row requestFields(const KivoContract &contract, const Row &values);
// The field a change of an existing record carries its stamp in: the one the record was read
// with, so that a change laid over a newer one is refused.
APP_EXPORT QString stampField();
// The read that gives the record `operation` changes, as it is stored ("Read" for the repair's
// "Update"); empty when the form has no record of its own to read.
APP_EXPORT QString readOperationOf(const QString &operation);

// The message under an input, or empty. `codes` are the loaded codes of a look-up field.
// Each field's FieldRules rule, as the back end applies it: amounts (two decimals), counts
// (whole), a quantity above zero, a percentage 0 to 100, an isoDate, an e-mail address and a
// text within its FieldRules::textLimit.
APP_EXPORT QString check(const KivoContractField &field, const QString &value, const QStringList &codes = {});
// The message of a field that depends on another one (a delivery day before the entry day), or empty.
APP_EXPORT QString checkAgainstOthers(const QString &name, const Row &values);
APP_EXPORT bool isPercent(const QString &name);
// The day of "yyyy-MM-dd" (a time may follow), nullopt for anything else or a day that does not exist.
APP_EXPORT std::optional<QDate> dayOf(const QString &text);
APP_EXPORT bool isEmailAddress(const QString &text);
// The text of one look-up entry: a customer shows its code and tax id beside the name,
// so that two customers of the same name can be told apart.
APP_EXPORT QString lookupText(const QString &name, const Row &row);
// The entries of a look-up list the form offers given the other values: a series only for the
// document type chosen (a row naming the types it serves in "Tipos_Documento"; a row that names
// none is offered for any type).
APP_EXPORT Rows offeredRows(const QString &name, const Rows &rows, const Row &values);

// How a form's later edits reach what its save made when that save was retried after them
// (the back end answers a retry with the first try's reply): the write that changes it, and
// which of its fields are taken from that reply (sent name, reply name) to name the record.
// A write that names its record already takes none and is simply sent again.
struct FollowUp
{
    QString operation;
    QList<std::pair<QString, QString>> keys;
};
// Nothing for a write whose result cannot be changed afterwards (a document issued).
APP_EXPORT std::optional<FollowUp> followUpOf(const QString &operation);

} // namespace KivoContractForm
