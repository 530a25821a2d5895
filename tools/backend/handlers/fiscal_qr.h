#pragma once

// The data of a fiscal document's QR code, in the fields and order a Portuguese tax reader
// expects: issuer and buyer, type, state, date, number and ATCUD, then the base and VAT of
// each rate the document charges (exempt, reduced, intermediate, normal), the total VAT, the
// total, four characters of the signature and the certificate number.

#include <QDate>
#include <QList>
#include <QString>

namespace FiscalQr {

// The base and VAT of one rate, in cents; the rate in hundredths of a percent (23 % is 2300).
struct Rate
{
    qint64 rateHundredths = 0;
    qint64 baseCents = 0;
    qint64 taxCents = 0;
};

struct Document
{
    QString sellerTaxId;
    QString buyerTaxId; // blank: the final consumer's
    QString type;       // "FT", "FS" ...
    bool annulled = false;
    QDate issued;
    QString number; // "FT A/12"
    QString atcud;
    QList<Rate> rates;
    qint64 taxCents = 0;
    qint64 totalCents = 0;
    QString hashChars;
};

// Cents with a point and two decimals: "12.30", "-0.50".
QString amount(qint64 cents);
QString text(const Document &document);

} // namespace FiscalQr
