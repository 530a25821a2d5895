/*
 * Turns amounts, times and typed positions into display strings, giving absent values a fixed text
 * of their own.
 */
#include "pos/sale/classic_pos_screen_format.h"

#include "pos/models/pos_numbers.h"

#include <algorithm>

namespace ClassicPosScreenFormat {

namespace {
QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

QString money(std::optional<qint64> cents)
{
    return cents ? PosNumbers::shownCents(*cents) : QString();
}

QString waitTime(const std::optional<QDateTime> &ticketTime, const QDateTime &now)
{
    if (!ticketTime) {
        return {};
    }
    // A ticket time ahead of now counts as zero. 65 seconds give 01:05 and 3725 give 01:02:05;
    // from 100 hours on, the hours take a third digit.
    const qint64 seconds = std::max<qint64>(0, ticketTime->secsTo(now));
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 rest = seconds % 60;
    if (hours == 0) {
        return twoDigits(minutes) + u':' + twoDigits(rest);
    }
    return twoDigits(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(rest);
}

QString accessDate(const std::optional<QDateTime> &accessTime)
{
    // An invalid date is caught too, because toString would give an empty string for it and leave
    // just the line break.
    if (!accessTime || !accessTime->isValid()) {
        return QStringLiteral("—");
    }
    return accessTime->toString(QStringLiteral("yyyy-MM-dd")) + u'\n'
           + accessTime->toString(QStringLiteral("HH:mm:ss"));
}

QString clock(const QDateTime &now)
{
    return now.toString(QStringLiteral("HH:mm:ss"));
}

QString positionDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    // Cut after filtering, so separators do not use up the six places: "12-345678" gives 123456.
    return digits.left(6);
}

} // namespace ClassicPosScreenFormat
