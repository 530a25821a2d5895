/*
 * Rebuilds an invoice from a history entry by filling the same builder input from two places.
 * Identity, customer, table and total come from the parsed document, while the amounts it has no
 * field for are looked up in its raw row under their several spellings. Lines, tax summaries,
 * fiscal data and payments are passed on as the caller supplies them.
 */
#include "pos/history/pos_history_copy.h"

#include "pos/documents/pos_invoice_builder.h"
#include "pos/history/pos_history_reader.h"

PosInvoice PosHistoryCopy::build(const PosHistoryReopenInput &input)
{
    const PosHistoryDocument &document = input.document;
    const Row &raw = document.raw;
    PosInvoiceInput built;
    built.customerTaxId = document.customerVat;
    built.session = input.session;
    // The amounts stay text as the row wrote them. A row with none of these names gives an empty
    // string, not an error.
    built.discounts = PosHistoryReader::field(raw, {"Valor_Descontos", "Valor_Desconto", "Descontos"});
    built.documentType = document.documentType;
    built.fiscal = input.fiscal;
    built.taxes = PosHistoryReader::field(raw, {"Valor_Impostos", "Valor_Imposto", "IVA"});
    built.taxSummaries = input.taxSummaries;
    built.lines = input.lines;
    built.table = document.table;
    built.paidAmount = PosHistoryReader::field(raw, {"Valor_Pago", "ValorPago", "Pago", "Amount", "Payment_Amount", "Valor_Recebido",
                                   "ValorRecebido"});
    built.paymentType = PosHistoryReader::field(raw, {"Payment_Type", "Tipo_Pagamento", "TipoPagamento", "Forma_Pagamento", "FormaPagamento"});
    built.netSubtotal = PosHistoryReader::field(raw, {"Valor_Liquido", "Valor_Incidencia", "Subtotal", "Valor_Subtotal"});
    built.internalId = document.ticket;
    built.serviceCharge = PosHistoryReader::field(raw, {"Taxa_Servico"});
    built.total = document.total;

    PosInvoiceOptions options;
    options.clienteNome = document.customerName;
    options.creditReference =
        PosHistoryReader::field(raw, {"Documento_Origem", "DocumentoOrigem", "Referencia_Documento", "ReferenciaDocumento", "uNike"});
    options.creditReason = PosHistoryReader::field(raw, {"Motivo", "Raison", "Reason"});
    // The payments as issued: a split payment shows each of its parts again.
    options.paymentParts = input.payments;
    PosInvoice invoice = PosInvoiceBuilder::fromPedido(built, options);
    // Set on the finished invoice, so the result is marked as a copy whatever the builder put
    // there.
    invoice.copy = true;
    return invoice;
}
