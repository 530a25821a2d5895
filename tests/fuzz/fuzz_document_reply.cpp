// A document as the back end sends it: the first row is the header, the others its lines,
// put into the editor's values as a reload does.
#include "fuzz_input.h"

#include "core/client/quenzor_service.h"
#include "core/numbers/office_number.h"
#include "office/documents/editor/document_form_values.h"
#include "platform/data/xml_document.h"

#include <QRegularExpression>

namespace {
// Reads the input as a reply, opens a form from its first row, applies the server's rows and then
// recalculates the totals, checking the form after each stage. The order matters, because the
// stored total is compared with the duplicate value before the recalculation may rewrite it. Money
// here means a comma, exactly two decimals and no grouping: "-0,05" passes, "1.234,50" and "12.50"
// do not.
bool isMoney(const QString &text)
{
    static const QRegularExpression money(QStringLiteral("^-?[0-9]+,[0-9]{2}$"));
    return money.match(text).hasMatch();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The lowest bit of the first byte chooses between a new and an existing document, and the XML
    // starts at the second byte. The size test above keeps both this read and size - 1 valid.
    const bool isNew = data[0] & 1;
    const auto document =
        XmlDocument::parseUtf8(QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    if (!document) {
        return 0;
    }
    const Rows rows = QuenzorService::rows(*document, QStringLiteral("Empresa"));
    // With no rows, value(0) gives an empty header and mid(1) an empty list, so an empty reply
    // still runs through the form.
    const Row header = rows.value(0);
    const Rows serverLines = rows.mid(1);
    DocumentFormValues values = DocumentForm::openValues(header, isNew, QDate(2026, 12, 15));
    DocumentForm::applyServerValues(values, header, serverLines, isNew);

    FuzzInput::require(values.fields.keys() == DocumentForm::fieldNames(), "the header keeps its fields in order");
    // Without line rows the lines are taken from the header row itself, so they are compared with
    // what extractLines finds there.
    if (serverLines.isEmpty()) {
        const Rows embedded = DocumentForm::extractLines(header);
        FuzzInput::require(values.lines.size() == embedded.size(), "the lines are the row's own");
        for (qsizetype i = 0; i < embedded.size(); ++i) {
            FuzzInput::require(values.lines.at(i).value(QStringLiteral("Linha")) == embedded.at(i).value(QStringLiteral("Linha")),
                               "the lines keep their order");
        }
    } else {
        FuzzInput::require(values.lines.size() == serverLines.size(), "one line per line row");
    }
    for (const Row &line : values.lines) {
        // The empty test comes first because constFirst needs at least one key.
        FuzzInput::require(!line.isEmpty() && line.keys().constFirst() == u"Linha", "every line starts with its number");
    }
    const QString total = values.field(QStringLiteral("Total")).trimmed();
    FuzzInput::require(values.field(QStringLiteral("Duplicata_Valor")).isEmpty() == total.isEmpty(),
                       "the duplicate value follows the total");

    DocumentForm::recalculateTotals(values);
    const QString sub = values.field(QStringLiteral("Sub_Total"));
    const QString tax = values.field(QStringLiteral("IVA_Total"));
    FuzzInput::require(isMoney(sub) && isMoney(tax) && isMoney(values.field(QStringLiteral("Total"))), "totals are money");
    // The three texts have two decimals each, so rounding them apart can leave a small gap: 0.004
    // and 0.004 both round to 0.00, while their sum 0.008 rounds to 0.01.
    const ExactDecimal difference = OfficeNumber::editorNumber(values.field(QStringLiteral("Total")))
        - (OfficeNumber::editorNumber(sub) + OfficeNumber::editorNumber(tax));
    FuzzInput::require(difference.abs() <= ExactDecimal(1, 2), "the total reads back as base plus tax");
    for (const Row &line : values.lines) {
        FuzzInput::require(isMoney(line.value(QStringLiteral("Total_Linha"))), "every line total is money");
    }
    // The number does not depend on the input; a header name added or removed has to be followed
    // here.
    FuzzInput::require(DocumentForm::values(values).size() == 113, "the header map has 113 names");
    FuzzInput::require(DocumentForm::saveMap(values).value(QStringLiteral("Total_Linhas")) == QString::number(values.lines.size()),
                       "the save map counts the lines");
    return 0;
}
