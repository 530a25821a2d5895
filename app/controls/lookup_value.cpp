/*
 * Turns data rows into code and label pairs for value lists and builds combined labels for
 * entities. lookupRows() keeps repeated codes, so lookupWithCurrent() is the step that removes
 * them and makes sure the current code can be found in the list.
 */
#include "controls/lookup_value.h"

#include <QSet>

namespace {
const QString &noDescription()
{
    static const QString text = QStringLiteral("Sem descrição");
    return text;
}
} // namespace

QList<LookupValue> lookupRows(const Rows &rows, const QStringList &codeKeys, const QStringList &labelKeys)
{
    QList<LookupValue> out;
    for (const Row &row : rows) {
        const QString code = row.firstNonBlank(codeKeys).trimmed();
        if (code.isEmpty()) {
            continue;
        }
        const QString label = row.firstNonBlank(labelKeys).trimmed();
        out.append(LookupValue{code, label.isEmpty() ? noDescription() : label});
    }
    return out;
}

QList<LookupValue> lookupWithCurrent(const QList<LookupValue> &list, const QString &current)
{
    QList<LookupValue> out;
    QSet<QString> seen;
    for (const LookupValue &item : list) {
        // The trimmed lower-case key serves comparison alone; the item keeps its own spelling.
        // With "A1" and " a1 " the first stays and the second is dropped.
        const QString key = item.code.trimmed().toLower();
        if (key.isEmpty() || seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        out.append(item);
    }
    const QString wanted = current.trimmed();
    if (!wanted.isEmpty() && !seen.contains(wanted.toLower())) {
        out.append(LookupValue{wanted, noDescription()});
    }
    return out;
}

QString entityLabel(const QString &name, const QString &code, const QString &taxId)
{
    QStringList parts;
    if (!name.trimmed().isEmpty()) {
        parts.append(name.trimmed());
    }
    // A code equal to the name is not repeated: name and code both "C0012" give one part. This
    // comparison is case-sensitive.
    if (!code.trimmed().isEmpty() && code.trimmed() != name.trimmed()) {
        parts.append(code.trimmed());
    }
    if (!taxId.trimmed().isEmpty()) {
        parts.append(QStringLiteral("NIF ") + taxId.trimmed());
    }
    return parts.join(QStringLiteral(" · "));
}

Rows withEntityLabels(Rows rows, const QStringList &codeKeys, const QStringList &nameKeys, const QString &labelKey)
{
    static const QStringList taxKeys{QStringLiteral("Contribuinte"), QStringLiteral("NIF"), QStringLiteral("VatNumber")};
    for (Row &row : rows) {
        // The label is built before the insert, so a labelKey that is also a name key is still
        // read with its earlier value.
        row.insert(labelKey, entityLabel(row.firstNonBlank(nameKeys), row.firstNonBlank(codeKeys), row.firstNonBlank(taxKeys)));
    }
    return rows;
}
