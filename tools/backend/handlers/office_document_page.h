#pragma once

// The printed A4 page of one office document as lines of text: the company and the customer
// (name, address, tax id), the document's name, dates and ATCUD, its lines, the general
// discount, the tax of each rate, the total, the payments and what is still owed, and
// "ANULADO" on a cancelled one, and the QR code of a closed fiscal one. Amounts are written as a Portuguese reader expects ("27,68").

#include "pdf_text.h"

#include <QList>
#include <QString>

class HandlerContext;

namespace OfficeDocumentPage {

// The page of a document; `lines` is empty when `company` has no document `number`.
struct Page
{
    QList<PdfTextLine> lines;
    QString qrCode; // where the type carries an ATCUD and the document is closed
};
Page page(const HandlerContext &context, const QString &company, const QString &number, const QString &heading);

// Cents with a decimal comma and the currency: "1234,56 EUR", "-5,18 EUR".
QString money(qint64 cents, const QString &currency);

} // namespace OfficeDocumentPage
