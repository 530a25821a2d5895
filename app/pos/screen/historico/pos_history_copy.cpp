/*
 * Turns a document from the history into a PosInvoice. build() copies what PosHistoryDocument
 * already holds, looks up the remaining values in its raw row through field(), and hands both sets
 * to PosInvoiceBuilder::fromPedido().
 */
#include "pos/screen/historico/pos_history_copy.h"

#include "pos/functions/pos_invoice_builder.h"
#include "pos/services/readers/pos_fiscal_parser.h"

#include <QStringList>

namespace {
// Accepts several spellings of one field, since the raw rows do not use a single name. When the
// lookup gives nothing the result is an empty string, so a missing amount reaches the builder as
// empty text and not as zero. Names must be plain Latin-1.
QString field(const Row &row, std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names) {
        list.append(QString::fromLatin1(name));
    }
    return PosFiscalParser::first(row, list).value_or(QString());
}
} // namespace

PosInvoice PosHistoryCopy::build(const PosHistoryReopenInput &input)
{
    const PosHistoryDocument &document = input.document;
    const Row &raw = document.raw;
    PosInvoiceInput built;
    built.customerTaxId = document.customerVat;
    built.session = input.session;
    built.discounts = field(raw, {"Valor_Descontos", "Valor_Desconto", "Descontos"});
    built.documentType = document.documentType;
    built.fiscal = input.fiscal;
    built.taxes = field(raw, {"Valor_Impostos", "Valor_Imposto", "IVA"});
    built.taxSummaries = input.taxSummaries;
    built.lines = input.lines;
    built.table = document.table;
    built.paidAmount = field(raw, {"Valor_Pago", "ValorPago", "Pago", "Amount", "Payment_Amount", "Valor_Recebido",
                                   "ValorRecebido"});
    built.paymentType = field(raw, {"Payment_Type", "Tipo_Pagamento", "TipoPagamento", "Forma_Pagamento", "FormaPagamento"});
    built.netSubtotal = field(raw, {"Valor_Liquido", "Valor_Incidencia", "Subtotal", "Valor_Subtotal"});
    built.internalId = document.ticket;
    built.serviceCharge = field(raw, {"Taxa_Servico"});
    built.total = document.total;

    // Customer name and credit details travel in the options and not in the input; the credit
    // texts stay empty for a row without them.
    PosInvoiceOptions options;
    options.clienteNome = document.customerName;
    options.creditReference =
        field(raw, {"Documento_Origem", "DocumentoOrigem", "Referencia_Documento", "ReferenciaDocumento", "uNike"});
    options.creditReason = field(raw, {"Motivo", "Raison", "Reason"});
    return PosInvoiceBuilder::fromPedido(built, options);
}
