#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/models/pos_partial_close_line.h"

#include <QList>
#include <QString>

// The acknowledgement of a partial close: the issued ticket and the reply as received.
struct APP_EXPORT PosPartialCloseAck
{
    QString issuedTicket;
    QString reply;
};

// Writes the POS.PartialClose request and checks that a reply acknowledges exactly it.
class APP_EXPORT PosPartialCloseContract
{
public:
    // Full-form envelope. ArgumentError for no lines or a bad line, FormatError
    // "CREDIT_NOTE_REFERENCE_REQUIRED" for a credit note without its source.
    static QString buildSoapEnvelope(const QString &amount, const QString &requestId, const QString &documentType,
                                     const QString &email, const QList<PosPartialCloseLine> &lines,
                                     const QString &name, const QString &sourceNumber,
                                     const QString &sourceDocumentType, const QString &paymentType,
                                     const QList<PosInvoicePaymentPart> &paymentParts, const QString &reason,
                                     const QString &sourceSeries, const QString &series, const QString &sessionId,
                                     const QString &table, const QString &taxId, const QString &ticket);
    // FormatError with the contract's messages unless the reply acknowledges `requestId`.
    static PosPartialCloseAck parseAck(const QString &reply, const QString &requestId);
    static bool isCreditNote(const QString &documentType);
};
