#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_invoice_company.h"
#include "pos/models/pos_invoice_customer.h"
#include "pos/models/pos_invoice_item.h"
#include "pos/models/pos_invoice_payment.h"
#include "pos/models/pos_invoice_tax_summary.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The printable form of a closed point-of-sale document. Money fields are texts with two
// decimals and a decimal comma (12,30).
struct APP_EXPORT PosInvoice
{
    PosInvoiceCompany company;
    PosInvoiceCustomer customer;
    QList<PosInvoiceItem> items;
    QList<PosInvoiceTaxSummary> taxSummary; // empty on a delivery note
    QString documentTitle;
    QString internalId;
    QString documentType; // "TL" delivery note, "VM" table preview, ...
    std::optional<QString> documentNumber;
    QString uniqueId;
    QString originReference; // of the document a credit document corrects
    QString reason;          // of a credit document
    QString table;
    QDateTime date;
    QString notes;
    QString grossSubtotal;
    QString netSubtotal;
    QString discounts;
    // The ticket's general discount as typed ("5 %", "0,50 €") and what it took off; empty
    // without one. Part of `discounts`.
    QString generalDiscount;
    QString generalDiscountAmount;
    QString serviceCharge;
    QString taxes;
    QString total;
    std::optional<QString> atcud;
    std::optional<QString> qrCode;
    std::optional<PosInvoicePayment> payment;
    QString footer;
    QString certificationText;
    QString submissionText;
    // A second copy rebuilt from the history: printed with the copy mark.
    bool copy = false;
    // The total the cashier was shown and paid, when the issued total differs from it.
    std::optional<QString> paidTotal;

    // The change given back in cash: what was paid over the total, never more than the
    // cash paid; absent when there is none.
    std::optional<QString> cashChange() const;

    static bool isCash(const QString &paymentType, const QString &method);

    bool operator==(const PosInvoice &other) const = default;
};
