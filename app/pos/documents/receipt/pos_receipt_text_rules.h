#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_invoice.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Text rules every printed form of a point-of-sale document shares: the 58 mm text, the
// 80 mm ticket, the on-screen paper and the PDF all decide the same way what counts as a
// value, who the issuer is and which kind of document they print.
class APP_EXPORT PosReceiptTextRules
{
public:
    // Trimmed, without leading or trailing commas, semicolons and blanks; "" when only
    // dashes, commas, semicolons, points and blanks remain.
    static QString cleanDetail(const QString &text);
    static bool hasValue(const QString &text);
    static bool hasValue(const std::optional<QString> &text);
    // One to four letters, digits, "_" or "-": a company code rather than a name.
    static bool looksLikeCompanyCode(const QString &text);
    static QString emitterName(const PosInvoice &invoice);
    // "ATCUD: " and the code, whatever prefix the back end wrote.
    static QString atcudLine(const QString &atcud);

    static bool isCreditNote(const PosInvoice &invoice);
    static bool isDeliveryNote(const PosInvoice &invoice);
    static bool isTablePreview(const PosInvoice &invoice);
    // QR data of the tax authority ("A:...") on anything but a table preview.
    static bool isPortugueseFiscalDocument(const PosInvoice &invoice);
    static bool shouldShowTableNumber(const QString &table);

    // dd/MM/yyyy with the year unpadded.
    static QString formatDate(const QDateTime &date);
    // The title, else the document type, else "Documento".
    static QString documentTitle(const PosInvoice &invoice);
    static QString documentLabel(const PosInvoice &invoice);
    static QString customerName(const PosInvoice &invoice);

    // Lines of at most `width` characters, broken only at blanks: words are packed greedily,
    // and only a single word longer than the line is cut. An empty text gives one empty line.
    // The blanks of keepTogether() do not break.
    static QStringList wrapWords(const QString &text, int width);
    // `text` with `glue` for each blank a reader must not find at a line's end: between an
    // amount's groups and its currency ("1 234,50 €", "R$ 10,00") and between a document's type
    // and its number ("FS A/9"), and between a number and its "%" ("12,5 %").
    static QString keepTogether(const QString &text, QChar glue = QChar(0x00A0));
};
