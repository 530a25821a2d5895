#pragma once

#include "platform/app_export.h"

#include <QDate>
#include <QString>

#include <optional>

// Dates of the office screens, written yyyy-MM-dd.
namespace OfficeDate {

// Three numbers joined by "-" at the start of the text; what follows the day is ignored. A
// month or day past its end runs on (2024-02-30 is 2024-03-01, 2024-13-01 is 2025-01-01),
// and so does a zero one backwards. None when the text does not start that way or the date
// falls outside the years 1 to 9999.
APP_EXPORT std::optional<QDate> readLenient(const QString &text);
// A date as a clerk types it and the back end keeps it: year, month and day joined by "-",
// optionally a time of day after a "T" or a blank, nothing else. A day that does not exist
// (2026-02-30, month 13) is no date: nothing runs on.
APP_EXPORT std::optional<QDate> readStrict(const QString &text);
// The calendar date of a year, month and day that may lie outside their ranges, run on as
// above; none outside the years 1 to 9999.
APP_EXPORT std::optional<QDate> rolledOver(qint64 year, qint64 month, qint64 day);
APP_EXPORT QString write(const QDate &date);

} // namespace OfficeDate
