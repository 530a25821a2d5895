#pragma once

#include "platform/app_export.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_invoice_payment_part.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A whole close as it was sent and what its document needs: kept with the close until the
// back end answers it, so that a close cut off by a restart can be sent again exactly as it
// was and its document shown, whoever opens the table next.
struct APP_EXPORT PosWholeCloseRequest
{
    // The close's elements in the order sent, from "Action" on; the session and the request
    // id are the only things a resend puts anew around them.
    QList<std::pair<QString, QString>> elements;
    QString table; // as the sale screen holds it
    QString ticket;
    // What the document is built from once the close is answered.
    QString documentType;
    QString taxId;
    QString amount;
    QString paymentType;
    QList<PosInvoicePaymentPart> paymentParts;
    std::optional<double> net;
    std::optional<double> tax;
    std::optional<double> total;
    QList<LinhaPos> lines;

    // A JSON object; fromJson reads what toJson wrote, and nothing else.
    QString toJson() const;
    static std::optional<PosWholeCloseRequest> fromJson(const QString &text);

    bool operator==(const PosWholeCloseRequest &other) const = default;
};
