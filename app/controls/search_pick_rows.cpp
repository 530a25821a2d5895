/*
 * Narrows a reply to the rows worth showing and chooses which of them starts out selected.
 * Searching compares folded text, while selecting compares trimmed codes exactly, so case and
 * accents matter there.
 */
#include "controls/search_pick_rows.h"

namespace SearchPickRows {

QString fold(const QString &text)
{
    static const QString accented = QStringLiteral("áàâãäéèêëíìîïóòôõöúùûüç");
    static const QString plain = QStringLiteral("aaaaaeeeeiiiiooooouuuuc");
    QString folded = text.toLower();
    // The two strings pair up by position and must stay equally long. Lower-casing first lets one
    // table serve both cases: "Ç" becomes "ç", then "c".
    for (qsizetype i = 0; i < accented.size(); ++i) {
        folded.replace(accented.at(i), plain.at(i));
    }
    return folded;
}

Rows filtered(const Rows &rows, const QString &text)
{
    const QString needle = fold(text);
    Rows kept;
    if (!needle.isEmpty()) {
        for (const Row &row : rows) {
            for (const Row::Entry &entry : row) {
                if (fold(entry.second).contains(needle)) {
                    kept.append(row);
                    // One matching value is enough; going on could add the row twice.
                    break;
                }
            }
        }
    }
    // Nothing holds the text: the reply as it came is better than an empty list.
    if (needle.isEmpty() || kept.isEmpty()) {
        kept = rows;
    }
    // The limit comes last, so it also cuts an unfiltered reply: 80 rows without a match give the
    // first 50.
    return kept.mid(0, maxShown);
}

QString rowCode(const Row &row)
{
    return row.firstNonBlank({QStringLiteral("Codigo"), QStringLiteral("Entidade"), QStringLiteral("Referencia")})
        .trimmed();
}

int preferredRow(const Rows &rows, const QString &currentCode, const QString &givenCode)
{
    if (rows.isEmpty()) {
        return -1;
    }
    for (const QString &candidate : {currentCode.trimmed(), givenCode.trimmed()}) {
        // A blank candidate would otherwise match the first row that has no code.
        if (candidate.isEmpty()) {
            continue;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rowCode(rows.at(i)) == candidate) {
                return int(i);
            }
        }
    }
    return 0;
}

} // namespace SearchPickRows
