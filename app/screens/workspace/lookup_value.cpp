/*
 * Turns result rows into pairs of code and label, and completes such a list with the value
 * currently in use. Rows without a code are dropped, and a missing label gets a fixed text.
 */
#include "screens/workspace/lookup_value.h"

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
        // Codes are compared trimmed and without case: "a1" and " A1 " count as one, and the first
        // is kept as written.
        const QString key = item.code.trimmed().toLower();
        if (key.isEmpty() || seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        out.append(item);
    }
    const QString wanted = current.trimmed();
    // A current value the list lacks is added at the end, so it is not lost.
    if (!wanted.isEmpty() && !seen.contains(wanted.toLower())) {
        out.append(LookupValue{wanted, noDescription()});
    }
    return out;
}
