/*
 * Turns a line's raw field texts into what the lines table displays: text picks the field and its
 * format by column, with lineTypeDescription for the type's label, and fixedWidth gives the column
 * widths. The functions work from their arguments alone and keep no state between calls.
 */
#include "office/documents/editor/lines/document_line_cells.h"

#include "core/numbers/office_number.h"

namespace {
QString cellKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The value of the first of two names the line holds ("Desconto", else "Desconto1").
QString heldOr(const Row &line, const char *first, const char *second)
{
    // Presence decides, not content: a first field that is held but empty still wins over a filled
    // second one.
    return line.contains(cellKey(first)) ? line.value(cellKey(first)) : line.value(cellKey(second));
}
} // namespace

namespace DocumentLineCells {

int fixedWidth(int column)
{
    // Indexed by Column, so the order here has to follow the enum; the two zeros are reference and
    // description.
    static const int widths[count] = {52, 112, 0, 0, 76, 86, 70, 70, 95, 104};
    return column >= 0 && column < count ? widths[column] : 0;
}

QString lineTypeDescription(const Row &line, const QList<LookupValue> &lineTypes)
{
    const QString code = heldOr(line, "Tipo", "Tipo_Linha").trimmed();
    if (code.isEmpty()) {
        return {};
    }
    for (const LookupValue &item : lineTypes) {
        if (item.code.compare(code, Qt::CaseInsensitive) == 0) {
            return item.label;
        }
    }
    return {};
}

QString text(const Row &line, int column, const QList<LookupValue> &lineTypes)
{
    switch (column) {
    case number: return line.value(cellKey("Linha"));
    case type: return lineTypeDescription(line, lineTypes);
    case reference: return line.value(cellKey("Referencia"));
    case description: return line.value(cellKey("Descricao"));
    case quantity: return OfficeNumber::decimalCell(line.value(cellKey("Quantidade")), 3);
    case price: return OfficeNumber::decimalCell(line.value(cellKey("Preco")), 2);
    case discount: return OfficeNumber::decimalCell(heldOr(line, "Desconto", "Desconto1"), 2);
    case vatRate: return OfficeNumber::decimalCell(heldOr(line, "Taxa_IVA", "IVA"), 2);
    case product: {
        const std::optional<ExactDecimal> q = OfficeNumber::displayNumber(line.value(cellKey("Quantidade")));
        const std::optional<ExactDecimal> p = OfficeNumber::displayNumber(line.value(cellKey("Preco")));
        // Both factors must read as numbers, else no product is passed on. A quantity of 3 at 2.50
        // gives 7.50; the discount plays no part.
        return OfficeNumber::documentDisplaySigned(q && p ? std::optional<ExactDecimal>(*q * *p) : std::nullopt);
    }
    default: return {};
    }
}

} // namespace DocumentLineCells
