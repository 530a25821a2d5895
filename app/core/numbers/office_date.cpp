/*
 * Reads and writes calendar dates under two policies. readLenient takes three leading numbers and
 * lets rolledOver carry excess months and days into a real date, while readStrict must match the
 * whole trimmed text and rejects days that do not exist.
 */
#include "core/numbers/office_date.h"

#include <QRegularExpression>

namespace OfficeDate {

namespace {
// More digits than this do not make a date of years 1 to 9999 and would overflow the sums.
constexpr int kMaxDigits = 9;
constexpr qint64 kLastYear = 9999;
} // namespace

std::optional<QDate> rolledOver(qint64 year, qint64 month, qint64 day)
{
    // Bounds the inputs so that year * 12 and the sums after it stay within 64 bits.
    constexpr qint64 limit = qint64(1) << 40;
    if (qAbs(year) > limit || qAbs(month) > limit || qAbs(day) > limit) {
        return std::nullopt;
    }
    const qint64 months = year * 12 + (month - 1);
    // Rounds down for negative totals too, so firstMonth stays within 1 to 12. For 2024 and month
    // 13, months is 24300, giving year 2025 and month 1.
    const qint64 firstYear = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const qint64 firstMonth = months - firstYear * 12 + 1;
    if (firstYear < 1 || firstYear > kLastYear) {
        return std::nullopt;
    }
    // Counting from the first of the month carries days over: 2024-02-30 is February 1 plus 29
    // days, March 1. Day 0 is the last day of the month before.
    const QDate date = QDate(int(firstYear), int(firstMonth), 1).addDays(day - 1);
    // The added days can leave the range again, so the year is checked a second time.
    if (!date.isValid() || date.year() < 1 || date.year() > kLastYear) {
        return std::nullopt;
    }
    return date;
}

std::optional<QDate> readLenient(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{1,%1})-([0-9]{1,%1})-([0-9]{1,%1})(?![0-9])").arg(kMaxDigits));
    // The lookahead refuses a day of more than kMaxDigits digits instead of reading only its
    // beginning.
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return rolledOver(m.captured(1).toLongLong(), m.captured(2).toLongLong(), m.captured(3).toLongLong());
}

std::optional<QDate> readStrict(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?:[T ][0-9]{2}:[0-9]{2}(?::[0-9]{2}(?:\\.[0-9]{1,3})?)?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid() || date.year() < 1) {
        return std::nullopt;
    }
    return date;
}

QString write(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace OfficeDate
