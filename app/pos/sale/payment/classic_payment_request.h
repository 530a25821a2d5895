#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/models/pos_partial_close_line.h"

#include <QList>
#include <QMetaType>
#include <QString>

// What the payment page hands back to the sale workspace, which performs the close with it.
// Amounts are written with two decimals and a decimal point.
struct APP_EXPORT ClassicPaymentRequest
{
    QString paymentType;
    QString documentType;
    QString series;
    QString customerName;
    QString customerEmail;
    QString amount;
    QString taxId;
    QString entityCode; // empty without a customer record
    QString originalDocumentType; // passed as chosen, whatever the document type
    QString originalSeries;
    QString originalNumber;
    QString creditReason;
    QList<PosInvoicePaymentPart> paymentParts;
    QList<PosPartialCloseLine> partialLines; // empty for a full close

    bool operator==(const ClassicPaymentRequest &other) const = default;
};

Q_DECLARE_METATYPE(ClassicPaymentRequest)
