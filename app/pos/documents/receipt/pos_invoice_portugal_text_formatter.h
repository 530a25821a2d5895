#pragma once

#include "platform/app_export.h"
#include "pos/documents/pos_document_language.h"
#include "pos/models/pos_invoice.h"

#include <QString>
#include <QStringList>

// The 58 mm receipt text of a document: 32 columns, the layout certified Portuguese
// receipts need, optionally bilingual.
class APP_EXPORT PosInvoicePortugalTextFormatter
{
public:
    static constexpr int width = 32;
    static inline const QString qrCodeMarker = QStringLiteral("__POS_INVOICE_QR_CODE__");

    struct Receipt
    {
        QStringList lines;
        int totalLine = -1; // index of the document total's line; -1 when there is none
    };

    static QStringList format(const PosInvoice &invoice, PosDocumentLanguage language);
    // The same lines, telling which one is the total (the thermal ticket enlarges it).
    static Receipt receipt(const PosInvoice &invoice, PosDocumentLanguage language);

    // Throws StateError naming what a fiscal document lacks before it may be printed.
    static void validateFiscalPrint(const PosInvoice &invoice);

    static QStringList footerCertificationLines(int lineWidth);
    static QStringList footerAtSubmissionLines(const QString &text, int lineWidth, bool singleLine = false);

    // Text helpers of the layout, on the 32-column line.
    static QStringList wrap(const QString &text);
    static QString left(const QString &text, int n);
    static QString right(const QString &text, int n);
    static QString center(const QString &text, int n);
    // "label value" in at most `n` columns with the value whole: the label is shortened, then
    // dropped; a value longer than `n` alone is returned whole.
    static QString labelled(const QString &label, const QString &value, int n);
    // `first` on the left and "label value" on the right of one 32-column line; the value is
    // never cut: its label gives way, and when even the value does not fit beside `first`,
    // it goes right-aligned on a line of its own.
    static QStringList columns(const QString &first, const QString &label, const QString &value);
};
