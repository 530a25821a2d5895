/*
 * Converts a category between the back end's row of texts and typed fields, and picks the
 * categories that may be offered as its parent. fromRow() accepts alternative names for fields
 * such as the code, while values() writes a single name for each, with flags as "1" or "0".
 */
#include "office/catalogue/category_draft.h"

#include <algorithm>

namespace {
// The value of `key`, or of `older` when `key` is absent.
QString categoryValue(const Row &row, const QString &key, const QString &older)
{
    // Presence decides, not content: an empty Pai still wins over a filled Categoria_Pai, so a
    // cleared field stays cleared.
    return row.contains(key) ? row.value(key) : row.value(older);
}

bool categoryIsOn(const QString &lowered)
{
    // Expects text already in lower case; anything else, empty text included, is off.
    return lowered == u"1" || lowered == u"true" || lowered == u"sim";
}
} // namespace

CategoryDraft CategoryDraft::fromRow(const Row &row)
{
    CategoryDraft draft;
    draft.code = categoryValue(row, QStringLiteral("Categoria"), QStringLiteral("Codigo"));
    draft.description = categoryValue(row, QStringLiteral("Descricao"), QStringLiteral("Nome"));
    draft.parent = categoryValue(row, QStringLiteral("Pai"), QStringLiteral("Categoria_Pai"));
    bool ok = false;
    const int order = row.value(QStringLiteral("Ordem")).trimmed().toInt(&ok);
    // An order above the list's 99 is kept as stored, so an unchanged save changes nothing.
    draft.order = ok ? std::max(order, 0) : 0;
    const QString active = categoryValue(row, QStringLiteral("Activo"), QStringLiteral("Ativo")).toLower();
    // An absent or empty Activo counts as active, whereas POS must be on explicitly.
    draft.active = active.isEmpty() || categoryIsOn(active);
    draft.pos = categoryIsOn(categoryValue(row, QStringLiteral("POS"), QStringLiteral("Pos")).toLower());
    return draft;
}

QList<LookupValue> CategoryDraft::parentsFrom(const Rows &rows, const QString &ownCode)
{
    const QString own = ownCode.trimmed();
    QList<LookupValue> out;
    for (const Row &row : rows) {
        const QString code = categoryValue(row, QStringLiteral("Categoria"), QStringLiteral("Codigo")).trimmed();
        const QString activity = categoryValue(row, QStringLiteral("Activo"), QStringLiteral("Ativo")).trimmed().toLower();
        // Leaves out rows without a code, inactive categories and the category itself, which
        // cannot be its own parent. Codes are compared with case.
        if (code.isEmpty() || code == own || !(activity.isEmpty() || categoryIsOn(activity))) {
            continue;
        }
        out.append(LookupValue{code, categoryValue(row, QStringLiteral("Descricao"), QStringLiteral("Nome")).trimmed()});
    }
    // Code units, not the collator: upper case before lower case, accents after plain letters.
    std::stable_sort(out.begin(), out.end(), [](const LookupValue &a, const LookupValue &b) {
        // "Zona" comes before "arroz" here. Equal labels keep the order of the rows, as the sort
        // is stable.
        return QString::compare(a.label, b.label, Qt::CaseSensitive) < 0;
    });
    return out;
}

// All six fields are present in the row, an unset parent as an empty Pai.
Row CategoryDraft::values() const
{
    return Row{{QStringLiteral("Categoria"), code.trimmed()},
               {QStringLiteral("Descricao"), description.trimmed()},
               {QStringLiteral("Pai"), parent},
               {QStringLiteral("Ordem"), QString::number(order)},
               {QStringLiteral("Activo"), active ? QStringLiteral("1") : QStringLiteral("0")},
               {QStringLiteral("POS"), pos ? QStringLiteral("1") : QStringLiteral("0")}};
}
