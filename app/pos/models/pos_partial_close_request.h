#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/models/pos_partial_close_line.h"

#include <QList>
#include <QString>

#include <optional>

// Everything one partial close asks of the back end but the session and the request id.
// Kept with the ticket's pending record, so that the very same close can be sent again
// after the operator signed in anew, and its document built once it is acknowledged.
struct APP_EXPORT PosPartialCloseRequest
{
    QString amount;
    QString taxId;
    QString documentType;
    QString email;
    QList<PosPartialCloseLine> lines;
    QString table; // as the sale screen holds it; put in the back end's form when sent
    QString name;
    QString sourceNumber;
    QString sourceDocumentType;
    QString paymentType;
    QList<PosInvoicePaymentPart> paymentParts;
    QString reason;
    QString sourceSeries;
    QString series;
    QString ticket;

    // A JSON object; fromJson reads what toJson wrote, and nothing else.
    QString toJson() const;
    static std::optional<PosPartialCloseRequest> fromJson(const QString &text);

    bool operator==(const PosPartialCloseRequest &other) const = default;
};
