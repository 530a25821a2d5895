#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/pos_fiscal_data.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Reads fiscal replies whose field names vary between back-end versions and may stand at
// any depth, also inside XML text held by an element (two levels at most).
class APP_EXPORT PosFiscalParser
{
public:
    // Throws XmlParseError when the reply is not XML; nested texts that do not read are skipped.
    static PosFiscalData parse(const QString &text);
    // Every leaf with a name and a text; a usable value is not replaced by a zero-like one.
    static Row parseFields(const QString &text);

    // The first non-blank value among `names` (exact names in list order), else the first
    // entry of `map`, in its own order, whose normalised name matches one of them.
    static std::optional<QString> first(const Row &map, const QStringList &names);

    static QString customerNameFromFields(const Row &map);
    static QString customerVatFromFields(const Row &map);

    // Lower-cased, letters and digits only: Numero_Documento == NUMERO-DOCUMENTO.
    static QString normalizedName(const QString &name);

    // ISO 8601 date and time, a space allowed for "T"; absent when it does not read.
    static std::optional<QDateTime> parseDate(const std::optional<QString> &value);

private:
    // The normalised names of `map`'s keys, in its order: worked out once per reply, not once
    // per lookup (a reply may hold tens of thousands of fields).
    static QStringList normalizedKeys(const Row &map);
    static std::optional<QString> firstIn(const Row &map, const QStringList &keys, const QStringList &names);
    static QString customerNameIn(const Row &map, const QStringList &keys);
    static QString customerVatIn(const Row &map, const QStringList &keys);
    static void collectFields(const QString &text, Row &map, int depth);
    static void storeField(Row &map, const QString &name, const QString &text);
    static QStringList valuesFor(const Row &map, const QStringList &keys, const QStringList &names);
    static std::optional<QString> firstMoney(const Row &map, const QStringList &keys, const QStringList &names);
    static std::optional<QString> firstFiscalValue(const Row &map, const QStringList &keys, const QStringList &names);
};
