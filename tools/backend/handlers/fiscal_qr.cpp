/*
 * Turns a fiscal document into one string of "key:value" fields joined by asterisks. The rates are
 * first summed into four classes; then come the heading fields, the classes that hold an amount
 * and the document's own totals. Every sum of money goes through the same formatter, and nothing
 * is kept between calls.
 */
#include "fiscal_qr.h"

#include <QMap>

namespace FiscalQr {

namespace {

// The mainland's VAT classes: which pair of fields carries a rate.
enum class RateClass { Exempt, Reduced, Intermediate, Normal };

RateClass classOf(qint64 rateHundredths)
{
    // Each bound belongs to the class above it: 999 is still Reduced, 1000 is Intermediate and
    // 1800 is Normal.
    if (rateHundredths <= 0) {
        return RateClass::Exempt;
    }
    if (rateHundredths < 1000) {
        return RateClass::Reduced; // 6 %
    }
    if (rateHundredths < 1800) {
        return RateClass::Intermediate; // 13 %
    }
    return RateClass::Normal; // 23 %
}

} // namespace

QString amount(qint64 cents)
{
    // The sign is taken off first, as -50 / 100 is 0 in integers and would lose it; -50 gives "-",
    // 0 and 50, so "-0.50".
    const qint64 whole = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString text(const Document &d)
{
    struct Sum
    {
        qint64 base = 0;
        qint64 tax = 0;
    };
    // Rates of the same class add up, so lines at 600 and 500 share one pair of fields.
    QMap<RateClass, Sum> sums;
    for (const Rate &rate : d.rates) {
        Sum &sum = sums[classOf(rate.rateHundredths)];
        sum.base += rate.baseCents;
        sum.tax += rate.taxCents;
    }
    const QString buyer = d.buyerTaxId.trimmed().isEmpty() ? QStringLiteral("999999990") : d.buyerTaxId.trimmed();
    QStringList fields{QStringLiteral("A:") + d.sellerTaxId,
                       QStringLiteral("B:") + buyer,
                       QStringLiteral("C:PT"),
                       QStringLiteral("D:") + d.type,
                       QStringLiteral("E:") + (d.annulled ? QStringLiteral("A") : QStringLiteral("N")),
                       QStringLiteral("F:") + d.issued.toString(QStringLiteral("yyyyMMdd")),
                       QStringLiteral("G:") + d.number,
                       QStringLiteral("H:") + d.atcud,
                       QStringLiteral("I1:PT")};
    // Only the classes the document charges; an exempt base has no VAT field of its own.
    if (sums.contains(RateClass::Exempt) && sums[RateClass::Exempt].base != 0) {
        fields << QStringLiteral("I2:") + amount(sums[RateClass::Exempt].base);
    }
    const std::pair<RateClass, const char *> taxed[] = {
        {RateClass::Reduced, "I3:%1*I4:%2"}, {RateClass::Intermediate, "I5:%1*I6:%2"}, {RateClass::Normal, "I7:%1*I8:%2"}};
    // The table's order is the output order; 1000 base and 230 tax at 2300 give
    // "I7:10.00*I8:2.30".
    for (const auto &[rateClass, form] : taxed) {
        const Sum sum = sums.value(rateClass);
        if (sum.base != 0 || sum.tax != 0) {
            fields << QString::fromLatin1(form).arg(amount(sum.base), amount(sum.tax));
        }
    }
    // Both totals are the document's own, not recomputed from the rates.
    fields << QStringLiteral("N:") + amount(d.taxCents) << QStringLiteral("O:") + amount(d.totalCents)
           << QStringLiteral("Q:") + d.hashChars << QStringLiteral("R:0000");
    return fields.join(QLatin1Char('*'));
}

} // namespace FiscalQr
