#pragma once

// Receipts of prepared debts: the payments recorded against the session's prepared selection,
// the customer's receipts and the receipt itself, which settles the debts it was prepared
// from and joins the stored documents.

#include "handler_context.h"
#include "soap_reply.h"

#include <QStringList>

namespace DebtReceiptWrites {

// The schema of the payments and of what each receipt settled.
QStringList schema();
// The payment types a receipt takes ("Codigo", "Descricao").
QList<std::pair<QString, QString>> paymentTypes();
// The accounts the money goes to.
QList<std::pair<QString, QString>> accounts();

// Moves a closed document's instalments with `cents` paid on it (a negative amount gives back):
// a payment takes off the earliest due first, money given back is owed again on the latest due
// first, never past an instalment's own amount.
void takeOffInstalments(HandlerContext &context, qint64 document, qint64 cents);

// Makes the instalments generated on closed customer document `document` its instalments in
// the debt book, each owing its share, with what is already paid on the document taken off
// the earliest due first. They add up to the document's total: the latest due carries any
// difference. A document that opens no debt, or has no instalments, gets none.
void openInstalments(HandlerContext &context, qint64 document);

// A new preparation starts without payments.
void forgetPayments(HandlerContext &context);

SoapReply paymentQuery(HandlerContext &context);
SoapReply paymentAdd(HandlerContext &context);
SoapReply createdQuery(HandlerContext &context);
SoapReply create(HandlerContext &context);

} // namespace DebtReceiptWrites
