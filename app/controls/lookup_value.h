#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>
#include <QStringList>

// An item of a value list: the code stored and sent, and the label shown; a customer or
// supplier also carries its tax id, shown beside its name.
struct APP_EXPORT LookupValue
{
    QString code;
    QString label;
    QString taxId = {};

    bool operator==(const LookupValue &other) const = default;
};

// Items from reply rows: code and label are the first non-blank of their keys; a row
// without a label gets "Sem descrição"; rows without a code are left out. Equal codes stay.
APP_EXPORT QList<LookupValue> lookupRows(const Rows &rows, const QStringList &codeKeys, const QStringList &labelKeys);
// `list` without blank or repeated codes (compared trimmed, ignoring case; the first wins),
// with `current` added at the end as (current, "Sem descrição") when it is missing.
APP_EXPORT QList<LookupValue> lookupWithCurrent(const QList<LookupValue> &list, const QString &current);

// The label of a customer or supplier in a value list: its name, code and tax id, so that two
// of the same name are told apart ("Ana Silva · C0012 · NIF 501234567"); parts that are blank
// are left out.
APP_EXPORT QString entityLabel(const QString &name, const QString &code, const QString &taxId);
// `rows` each given `labelKey` := entityLabel of its first non-blank name, code and tax id
// (`Contribuinte`, `NIF`, `VatNumber`).
APP_EXPORT Rows withEntityLabels(Rows rows, const QStringList &codeKeys, const QStringList &nameKeys,
                                 const QString &labelKey);
