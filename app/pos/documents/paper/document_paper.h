#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_invoice.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Text rules of the document paper: the PDF and the on-screen paper print the same words
// with these, so the two never disagree on what a value is or how it is written.
class APP_EXPORT DocumentPaper
{
public:
    static QString cleanDetail(const QString &text);
    static bool has(const QString &text);
    static bool has(const std::optional<QString> &text);
    // Trimmed `a` when it has a value, else `b`.
    static QString orElse(const QString &a, const QString &b);
    // An amount of the document read once, in cents, by the point of sale's one reader
    // (1.234,5 / 1,234.50 / 12.5; 0 when empty or unreadable), and written as every
    // point-of-sale document writes cents: two decimals, a decimal comma, no thousands separator.
    static QString money(const QString &text);
    // A quantity to two decimals, written as money.
    static QString qty(const QString &text);
    // money and "%", or "" without a value.
    static QString rate(const QString &text);
    // "PT " before a tax id made of digits; a foreign or already prefixed id stays as stored.
    static QString countryPrefix(const QString &vat);
    static QString atcud(const QString &text);
    // yyyy-MM-dd with the year unpadded.
    static QString date(const QDateTime &date);
    static QString documentNumber(const PosInvoice &invoice);
    static QString documentTitle(const PosInvoice &invoice);
    static QStringList companyHeaderLines(const PosInvoice &invoice);
    static QString customerName(const PosInvoice &invoice);
    static QString emitterName(const PosInvoice &invoice);
    static bool looksLikeCompanyCode(const QString &text);
    static bool isDeliveryNote(const PosInvoice &invoice);

    // What names the document: unique id, else number, else title.
    static QString documentLabel(const PosInvoice &invoice);
    // "pos_FS_A_12.pdf"; "pos_documento.pdf" when nothing names the document.
    static QString pdfFileName(const PosInvoice &invoice);
};
