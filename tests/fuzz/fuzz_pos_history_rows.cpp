// The document history: its rows in every payload form, the lines and payments of a
// re-read document, and the search over what was read.
#include "fuzz_input.h"

#include "platform/errors/format_error.h"
#include "pos/documents/pos_invoice_builder.h"
#include "pos/history/pos_history_reader.h"
#include "pos/protocol/readers/pos_soap_rows.h"

#include <QSet>

// Reads the reply into rows once and gives those same rows to the history, line and payment
// readers in turn. Each reader must therefore drop rows that are not its own rather than return
// empty entries. A FormatError from any step ends the run as an accepted refusal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = FuzzInput::reply(data, size);
    try {
        const Rows rows = readPosSoapRows(reply);
        const QList<PosHistoryDocument> documents = PosHistoryReader::parseHistory(rows);
        // Rows may be dropped or joined on the way, but one row must not yield two documents.
        FuzzInput::require(documents.size() <= rows.size(), "no more documents than rows");
        QSet<QString> keys;
        for (const PosHistoryDocument &document : documents) {
            FuzzInput::require(!(document.ticket.isEmpty() && document.number.isEmpty()
                                 && document.documentType.isEmpty() && document.total.isEmpty()),
                               "a listed document has a ticket, number, type or total");
            // These five fields identify a document here, as in "5|FT|A|12|" when the date is
            // empty. The total is left out, so two documents that differ only in their total count
            // as the same one and fail.
            const QString key = QStringList{document.ticket, document.documentType, document.series, document.number,
                                            document.date}
                                    .join(QLatin1Char('|'));
            FuzzInput::require(!keys.contains(key), "a document is listed once");
            keys.insert(key);
            // Two spaces stand for a search box holding only blanks, which must not hide a
            // document.
            FuzzInput::require(PosHistoryReader::matches(document, QStringLiteral("  ")), "a blank search shows all");
            FuzzInput::require(PosHistoryReader::matches(document, document.displayNumber()),
                               "a document is found by its display number");
        }
        for (const LinhaPos &line : PosHistoryReader::parseLines(rows)) {
            FuzzInput::require(!(line.referencia.isEmpty() && line.descricao.isEmpty() && line.quantidade.isEmpty()),
                               "a line has a reference, description or quantity");
            // The printed discount of a line is worked out for any amounts read, however large.
            const QString discount = PosInvoiceBuilder::lineDiscount(line);
            // Empty is accepted too; any text that is given must start with the minus sign.
            FuzzInput::require(discount.isEmpty() || discount.startsWith(u'-'), "a discount is printed as taken off");
        }
        for (const PosInvoicePaymentPart &payment : PosHistoryReader::parsePayments(rows)) {
            FuzzInput::require(!payment.amount.trimmed().isEmpty(), "a payment has an amount");
        }
    } catch (const FormatError &) {
    }
    return 0;
}
