#pragma once

#include "platform/app_export.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_entity_search_result.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/models/pos_partial_close_request.h"
#include "pos/sale/payment/classic_payment_request.h"

#include <QList>
#include <QString>

#include <optional>

// What the sale workspace holds when the close body starts.
struct APP_EXPORT ClassicCloseDefaults
{
    QString documentType; // the company's
    QString vat;
    std::optional<PosEntitySearchResult> customer;
    std::optional<qint64> totalCents;
};

// The values one close is sent with: from the payment page's request, or, for "Quick"
// (no request), the workspace's own.
struct APP_EXPORT ClassicCloseValues
{
    QString paymentMethod;
    QString documentType;
    QString series;
    QString taxId;
    QString entityCode;
    QString amount; // two decimals, "."
    QString name;   // empty for none
    QString email;
    QString sourceDocumentType;
    QString sourceSeries;
    QString sourceNumber;
    QString reason;
    QList<PosInvoicePaymentPart> paymentParts;
    QList<PosPartialCloseLine> partialLines;

    bool partial() const { return !partialLines.isEmpty(); }
    // A "VM": the back end issues a preview of the table and keeps it open.
    bool tablePreview() const;

    static ClassicCloseValues derive(const std::optional<ClassicPaymentRequest> &request,
                                     const ClassicCloseDefaults &defaults);
    // The values a pending partial close was sent with.
    static ClassicCloseValues fromPartialRequest(const PosPartialCloseRequest &request);
    // The lines the document shows: the partial lines, else the ticket's.
    QList<LinhaPos> invoiceLines(const QList<LinhaPos> &ticketLines) const;
};

// A pending partial close of the ticket, found when another close was asked.
struct APP_EXPORT ClassicPendingClose
{
    QString comId;
    PosPartialCloseRequest request;
};

// What one close from "Fechar" or "Quick" learns on its way to its end (ClassicSaleClose
// holds it). The payment page's discount and join replace the snapshot: their change of the
// ticket is the cashier's own.
struct APP_EXPORT ClassicCloseRun
{
    QString typedPosition;
    bool quick = false;
    QString snapshot;
    QString failureText; // shown when the close gets no usable answer
    std::optional<ClassicPaymentRequest> request;
    bool ticketChanged = false; // found changed by the close body: the close repeats
    std::optional<ClassicPendingClose> pendingClose; // found by the close body: offered to be sent again
    QList<PosPartialCloseLine> keptPartial; // the payment page opens with this selection where still open
};

// A close the back end accepted, with what the read-back and the document need.
struct APP_EXPORT ClassicAcceptedClose
{
    ClassicCloseValues values;
    QString closedTicket;   // the ticket that was closed
    QString documentTicket; // the ticket of the issued document (a partial close issues a new one)
    QString paymentType;    // the first recorded part's type, else the payment method
    QList<LinhaPos> invoiceLines;
    std::optional<qint64> netCents;
    std::optional<qint64> taxCents;
    std::optional<qint64> totalCents;
};

// A kept whole close holds its totals as numbers of euros (its stored form); the close works
// in cents.
APP_EXPORT std::optional<double> classicKeptEuros(std::optional<qint64> cents);
APP_EXPORT std::optional<qint64> classicKeptCents(std::optional<double> euros);
