// Line rows as the back end sends them, read as the editor reads them and shown as the lines
// table shows them: every cell is "—", the value as received, or a number with its decimals
// (an amount keeps its sign).
#include "fuzz_input.h"

#include "core/client/quenzor_service.h"
#include "office/documents/editor/document_form_values.h"
#include "office/documents/editor/lines/document_line_cells.h"
#include "platform/data/xml_document.h"

#include <QRegularExpression>

namespace {
// Parses the input as XML, normalises each Empresa row into a document line and asks for the text
// of every column, checking the columns that have a rule. Quantity and price go through a looser
// check that accepts the received value, while their product must be a strictly formatted amount
// or a dash. The expected values come from the normalised line, not from the raw row, since that
// is what the cells are made from.
bool isDecimalCell(const QString &cell, const QString &value, int decimals)
{
    if (cell == value) {
        return true;
    }
    // The dash stands for a blank value only; a dash shown for any other text fails.
    if (cell == u"—") {
        return value.trimmed().isEmpty();
    }
    // Built on each call because the number of decimals is part of it: with 3 the pattern ends in
    // {3}, so 1,500 passes and 1,50 does not. Several group separators are accepted, and the group
    // sizes are not checked.
    const QRegularExpression number(QStringLiteral("^-?[0-9][0-9\\x{00A0}\\x{202F} .]*,[0-9]{%1}$").arg(decimals));
    return number.match(cell).hasMatch();
}

// Stricter than the check for quantity and price: groups of exactly three digits, no-break spaces
// between them and two decimals. 1234,50 without a separator fails.
bool isAmount(const QString &cell)
{
    static const QRegularExpression amount(QStringLiteral("^-?[0-9]{1,3}(?:\\x{00A0}[0-9]{3})*,[0-9]{2}$"));
    return cell == u"—" || amount.match(cell).hasMatch();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto document = XmlDocument::parseUtf8(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document) {
        return 0;
    }
    // Just two types are known here, so a row with another type exercises the lookup that finds no
    // label.
    const QList<LookupValue> lineTypes{{QStringLiteral("A"), QStringLiteral("Artigo")}, {QStringLiteral("T"), QStringLiteral("Texto")}};
    for (const Row &row : QuenzorService::rows(*document, QStringLiteral("Empresa"))) {
        const Row line = DocumentForm::normaliseServerLine(row);
        for (int column = 0; column < DocumentLineCells::count; ++column) {
            const QString cell = DocumentLineCells::text(line, column, lineTypes);
            switch (column) {
            case DocumentLineCells::quantity:
                FuzzInput::require(isDecimalCell(cell, line.value(QStringLiteral("Quantidade")), 3), "quantity cell");
                break;
            case DocumentLineCells::price:
                FuzzInput::require(isDecimalCell(cell, line.value(QStringLiteral("Preco")), 2), "price cell");
                break;
            case DocumentLineCells::product:
                // The received text is no way out here: even when quantity or price is not a
                // number, the cell must be an amount or a dash.
                FuzzInput::require(isAmount(cell), "quantity times price is an amount or a dash");
                // A minus can only come from a factor that carries one.
                FuzzInput::require(!cell.startsWith(QLatin1Char('-'))
                                       || line.value(QStringLiteral("Quantidade")).contains(QLatin1Char('-'))
                                       || line.value(QStringLiteral("Preco")).contains(QLatin1Char('-')),
                                   "a minus only from a negative quantity or price");
                break;
            case DocumentLineCells::type:
                // A type missing from the list must give an empty cell, not its bare code.
                FuzzInput::require(cell.isEmpty() || cell == u"Artigo" || cell == u"Texto", "a type label of the list");
                break;
            case DocumentLineCells::buttons:
                FuzzInput::require(cell.isEmpty(), "the buttons column has no text");
                break;
            // The remaining columns have no rule here; their text is still produced above, so a
            // crash in them would show.
            default:
                break;
            }
        }
    }
    return 0;
}
