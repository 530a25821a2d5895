/*
 * Turns back-end rows into history documents, product lines and payments, and filters the
 * documents by a search text. Replies name the same value in several ways, so each parser asks
 * field() with a list of accepted names and gets an empty string when none is there. Rows that
 * lack their identifying values are passed over instead of failing the whole reply. Values stay
 * text; the search makes both sides comparable through normalizeSearch().
 */
#include "pos/history/pos_history_reader.h"

#include "pos/documents/pos_invoice_builder.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/protocol/readers/pos_soap_rows.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {
// Makes a missing field and an empty one look the same, so the parsers need only isEmpty().
QString first(const Row &row, const QStringList &names)
{
    return PosFiscalParser::first(row, names).value_or(QString());
}

} // namespace

// The names are read as Latin-1, so plain ASCII literals can be given directly at each call.
QString PosHistoryReader::field(const Row &row, std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names) {
        list.append(QString::fromLatin1(name));
    }
    return first(row, list);
}

// Kept apart from field() because it yields the document's own identifier, with the document name
// accepted as a last spelling.
QString PosHistoryReader::uniqueId(const Row &row)
{
    return PosFiscalParser::first(row, {QStringLiteral("uNike"), QStringLiteral("UNike"), QStringLiteral("UniqueId"),
                                        QStringLiteral("Documento")})
        .value_or(QString());
}

QList<PosHistoryDocument> PosHistoryReader::parseHistory(const Rows &rows)
{
    QList<PosHistoryDocument> out;
    QSet<QString> seen;
    for (const Row &row : rows) {
        PosHistoryDocument document;
        document.ticket = field(row, {"Talao", "Documento", "Query"});
        document.documentType = field(row, {"Tipo_Documento", "TipoDocumento", "Doc_Type", "DocumentType"});
        document.series = field(row, {"Serie", "Series", "Serial", "Serie_Documento", "SerieDocumento", "DocumentSerie",
                                      "DocumentSeries"});
        document.number = field(row, {"Numero_Documento", "NumeroDocumento", "Number", "Numero", "Num_Documento",
                                      "Documento_Numero", "DocumentoNumero", "DocumentNumber", "InvoiceNumber",
                                      "InvoiceNo"});
        document.date = field(row, {"Data_Talao", "DataDocumento", "Data", "Date"});
        document.total = field(row, {"Valor_Total", "ValorTotal", "Total", "GrossTotal"});
        // A date or a customer alone does not make a document: one of ticket, number, type or
        // total must be there.
        if (document.ticket.isEmpty() && document.number.isEmpty() && document.documentType.isEmpty()
            && document.total.isEmpty()) {
            continue;
        }
        // The separator keeps neighbouring values apart: "1" and "23" give "1|23", "12" and "3"
        // give "12|3". The total is not part of the key, so of two rows that differ only there the
        // first is kept and the second dropped.
        const QString key = QStringList{document.ticket, document.documentType, document.series, document.number,
                                        document.date}
                                .join(QLatin1Char('|'));
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        document.customerName =
            field(row, {"Nome", "xNome", "XNome", "X_Nome", "Nome_Cliente", "NomeCliente", "Cliente_Nome", "Nome_Entidade",
                        "NomeEntidade", "Entidade_Nome", "Nome_Talao", "NomeTalao", "Cliente", "CustomerName"});
        document.customerVat = field(row, {"Contribuinte", "Contribuinte_Cliente", "Cliente_Contribuinte", "NIF_Cliente",
                                           "Nif_Cliente", "NIF", "Nif", "CustomerVat"});
        document.table = field(row, {"Mesa", "Table"});
        document.uniqueId = uniqueId(row);
        // The whole row travels with the document, because PosHistoryCopy later reads net, taxes,
        // discounts and payment from it.
        document.raw = row;
        out.append(document);
    }
    return out;
}

QList<PosHistoryDocument> PosHistoryReader::parseHistoryReply(const QString &reply)
{
    return parseHistory(readPosSoapRows(reply));
}

QList<LinhaPos> PosHistoryReader::parseLines(const Rows &rows)
{
    QList<LinhaPos> out;
    for (const Row &row : rows) {
        const QString reference = field(row, {"Referencia", "Reference"});
        const QString description = field(row, {"Descricao", "Description"});
        const QString quantity = field(row, {"Quantidade", "Quantity"});
        // A row with only a price is no line. The test is on text, so a quantity of "0" is enough
        // to keep one.
        if (reference.isEmpty() && description.isEmpty() && quantity.isEmpty()) {
            continue;
        }
        LinhaPos line;
        line.numeroLinha = field(row, {"Numero_Linha", "LineNumber"});
        line.numeroLinhaDocumento =
            field(row, {"Numero_Linha_Documento", "NumeroLinhaDocumento", "LineDocumentNumber", "DocumentLineNumber"});
        line.referencia = reference;
        line.descricao = description;
        line.quantidade = quantity;
        line.valor = field(row, {"Valor", "Preco_Venda", "UnitPrice"});
        line.valorLinhaTotal = field(row, {"Valor_Linha_Total", "Valor_Total", "Total", "CreditAmount"});
        line.percentagemImposto = field(row, {"Taxa_Imposto", "IVA", "TaxPercentage"});
        line.flavours = field(row, {"Flavours", "Flavor", "Flavour"});
        line.lei = field(row, {"Lei", "Law"});
        line.descontoLinha = field(row, {"Desconto", "Discount"});
        line.descontoGeral = field(row, {"Desconto_Geral"});
        line.descontoGeralValor = field(row, {"Desconto_Geral_Valor"});
        // The line's discount and the general one are combined in two forms, both from the same
        // two texts; a change to either source must come before these calls.
        line.desconto = PosNumbers::chargedDiscount(line.descontoLinha, line.descontoGeral);
        line.descontoCobrado = PosNumbers::exactChargedDiscount(line.descontoLinha, line.descontoGeral);
        out.append(line);
    }
    return out;
}

QList<PosInvoicePaymentPart> PosHistoryReader::parsePayments(const Rows &rows)
{
    QList<PosInvoicePaymentPart> out;
    for (const Row &row : rows) {
        // The payment line number tells payments from other rows. "Valor" is also a product line's
        // price in parseLines(), so without this test such a row would be taken as a payment of
        // that price.
        if (field(row, {"Linha_Pagamento", "PaymentLine"}).isEmpty()) {
            continue;
        }
        PosInvoicePaymentPart part;
        part.paymentType = field(row, {"Tipo_Pagamento", "Payment_Type"});
        part.method = field(row, {"Descricao_Pagamento", "Metodo_Pagamento", "PaymentMethod"});
        part.amount = field(row, {"Valor_Pago", "Valor", "Amount"});
        // A part without an amount is left out, while "0" stays. Trimming serves the test only;
        // the amount is stored as written.
        if (part.amount.trimmed().isEmpty()) {
            continue;
        }
        // With no method text in the row, the name is derived from the payment type, so this must
        // follow the reading of both.
        if (part.method.trimmed().isEmpty()) {
            part.method = PosInvoiceBuilder::paymentMethod(part.paymentType);
        }
        out.append(part);
    }
    return out;
}

// "FS A/9 - 1,89" becomes "fs a 9 1.89". Blanks are collapsed after the slashes and hyphens have
// turned into blanks, otherwise " - " would leave three in a row. Commas become points because
// totals arrive as "1.89" while the list shows "1,89".
QString PosHistoryReader::normalizeSearch(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString out = text.toLower();
    out.replace(QLatin1Char('/'), QLatin1Char(' '));
    out.replace(QLatin1Char('-'), QLatin1Char(' '));
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    out.replace(blanks, QStringLiteral(" "));
    return out.trimmed();
}

bool PosHistoryReader::matches(const PosHistoryDocument &document, const QString &search)
{
    const QString wanted = normalizeSearch(search);
    // A search of blanks, slashes or hyphens alone also ends up empty here and lets every document
    // through.
    if (wanted.isEmpty()) {
        return true;
    }
    // Joined in this order, neighbouring fields can be found together: with series "A" and number
    // "9", the search "A/9" becomes "a 9" and matches across the two. The words must follow each
    // other as they do here; they are not looked up one by one.
    const QString text = QStringList{document.ticket,       document.documentType,  document.series,
                                     document.number,       document.displayNumber(), document.date,
                                     document.total,        document.customerName,  document.customerVat,
                                     document.table}
                             .join(QLatin1Char(' '));
    return normalizeSearch(text).contains(wanted);
}
