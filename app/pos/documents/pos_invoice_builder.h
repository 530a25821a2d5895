#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/global_data.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_fiscal_data.h"
#include "pos/models/pos_invoice.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/models/pos_iva_summary.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a closed sale hands to the builder, in the order the sale workspace knows it.
// Amounts are texts in the back end's or the caller's form.
struct APP_EXPORT PosInvoiceInput
{
    QString customerTaxId;
    GlobalData session; // company header, description and code
    QString discounts;
    QString documentType;
    PosFiscalData fiscal; // definitive data of the closed document
    QString taxes;
    QList<PosIvaSummary> taxSummaries;
    QList<LinhaPos> lines;
    QString table;
    QString paidAmount;
    QString paymentType;
    QString netSubtotal;
    QString internalId;
    QString serviceCharge;
    QString total;
};

struct APP_EXPORT PosInvoiceOptions
{
    QString clienteNome = QStringLiteral("CONSUMIDOR FINAL");
    std::optional<QString> creditReason;
    std::optional<QString> creditReference;
    QList<PosInvoicePaymentPart> paymentParts;
};

// Turns a closed ticket into the one printable document. Pure: every value is taken from
// the back end's definitive data first, then the caller's, then the reply's field map,
// then a fixed default; nothing here fails on missing or malformed values.
class APP_EXPORT PosInvoiceBuilder
{
public:
    static PosInvoice fromPedido(const PosInvoiceInput &input, const PosInvoiceOptions &options = {});

    static QString documentTitle(const QString &type);
    static QString paymentMethod(const QString &code);
    // The back end's line total; quantity x unit value only when it sent none.
    static QString lineTotal(const LinhaPos &line);
    // The discount a line total carries below quantity x unit value, as "-10% (-1,00)";
    // "" when there is none (a cent of difference is rounding).
    static QString lineDiscount(const LinhaPos &line);
    static QString netSubtotal(const QString &base, const QString &taxes, const QString &total);
    static QString companyNifFromHeader(const QString &headerHtml);
    static QString addressFromHeader(const QString &headerHtml, const QString &name, const QString &vat);
    static QString normalizeKey(const QString &text);
    // "2025-03-01 14:05:09" with the year unpadded.
    static QString formatDateTime(const QDateTime &dateTime);

    // Quantity x unit value in cents, halves away from zero; 0 when it does not fit.
    static qint64 grossLineCents(const LinhaPos &line);

private:
    static QList<PosInvoiceItem> buildItems(const QList<LinhaPos> &lines, const QList<PosIvaSummary> &summaries,
                                            bool deliveryNote);
    static QList<PosInvoiceTaxSummary> buildTaxSummary(const QList<PosIvaSummary> &summaries,
                                                       const QList<PosInvoiceItem> &items, const QString &net,
                                                       const QString &taxes);
    static PosInvoiceCompany buildCompany(const PosFiscalData &fiscal, const GlobalData &session);
    static PosInvoiceCustomer buildCustomer(const PosInvoiceInput &input, const QString &givenName);
    static QString customerName(const QString &givenName, const PosFiscalData &fiscal);
    static std::optional<PosInvoicePayment> buildPayment(const PosInvoiceInput &input,
                                                         const QList<PosInvoicePaymentPart> &parts,
                                                         const QString &total);
    static QString documentUniqueId(const PosFiscalData &fiscal, const QString &type);
};
