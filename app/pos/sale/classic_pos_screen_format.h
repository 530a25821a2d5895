#pragma once

#include "platform/app_export.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The texts the sale screen makes from its values.
namespace ClassicPosScreenFormat {

// Two decimals, decimal comma, thousands grouped by a no-break space; empty when absent.
APP_EXPORT QString money(std::optional<qint64> cents);
// Time elapsed since the ticket began: mm:ss under an hour, else hh:mm:ss; never negative.
APP_EXPORT QString waitTime(const std::optional<QDateTime> &ticketTime, const QDateTime &now);
// "2025-03-05\n09:07:03", or "—" when absent.
APP_EXPORT QString accessDate(const std::optional<QDateTime> &accessTime);
APP_EXPORT QString clock(const QDateTime &now);
// A position text: digits only, at most six.
APP_EXPORT QString positionDigits(const QString &text);

} // namespace ClassicPosScreenFormat
