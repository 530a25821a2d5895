#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>
#include <utility>

// The agenda's four ways of showing a period, in the order of their chips.
enum class AgendaView { month, week, day, agenda };

// The calendar arithmetic and texts of the agenda, apart from any widget.
namespace AgendaCalendar {

inline constexpr QRgb defaultColour = 0xFF08758A;
inline constexpr int monthCellLimit = 2;
inline constexpr int weekCellLimit = 5;

// The chip text of a view.
APP_EXPORT QString viewLabel(AgendaView view);

// The Monday on or before `day`.
APP_EXPORT QDate mondayOf(const QDate &day);
// The 42 days of the month grid: from the Monday on or before the 1st of `reference`'s month.
APP_EXPORT QList<QDate> monthGrid(const QDate &reference);
// Monday to Sunday of `reference`'s week.
APP_EXPORT QList<QDate> weekDays(const QDate &reference);
// The range a view loads around `reference`: the month, the week (also for the list) or the day.
APP_EXPORT std::pair<QDate, QDate> range(AgendaView view, const QDate &reference);
// The reference date `step` periods away. A month step keeps the day number, clamped to the
// last day of the target month (31 January + 1 month is the end of February).
APP_EXPORT QDate shifted(AgendaView view, const QDate &reference, int step);

// An appointment's `Inicio` or `Fim`: the first blank read as "T", then an ISO 8601 date or
// date-time; none when it does not parse.
APP_EXPORT std::optional<QDateTime> readDateTime(const QString &text);
APP_EXPORT std::optional<QDateTime> eventStart(const Row &event);
APP_EXPORT std::optional<QDate> eventDate(const Row &event);
APP_EXPORT bool onDay(const Row &event, const QDate &day);
// The appointments of `day`, in reply order.
APP_EXPORT Rows eventsOn(const Rows &events, const QDate &day);
// The first half hour from 08:00 to 19:30 of `day`, not before `now` (rounded up to the next half
// hour), that no appointment of `events` starts in; the next day's when `day` has none left.
APP_EXPORT QDateTime nextFreeSlot(const QDate &day, const QDateTime &now, const Rows &events);
// The appointments of `day` starting in `hour`, in reply order.
APP_EXPORT Rows eventsAt(const Rows &events, const QDate &day, int hour);
// Six hexadecimal digits after an optional leading "#" give that colour; anything else the teal.
APP_EXPORT QColor eventColor(const Row &event);

// What a day cell shows of its appointments: at most `limit`, and how many more there are.
struct APP_EXPORT CellContent
{
    Rows shown;
    int more = 0;
    // "+N", or empty when every appointment is shown.
    QString moreText() const;
};
APP_EXPORT CellContent cellContent(const Rows &dayEvents, int limit);

// A tile's title ("Sem descrição" without `Nome`) and subtitle (HH:mm, "–HH:mm" with a
// readable `Fim`; empty without a readable `Inicio`).
APP_EXPORT QString tileTitle(const Row &event);
APP_EXPORT QString tileSubtitle(const Row &event);

// "11 de março de 2026", always in Portuguese.
APP_EXPORT QString dayTitle(const QDate &day);
// The navigation row's title of the period.
APP_EXPORT QString periodTitle(AgendaView view, const QDate &reference, const QString &from, const QString &to,
                               const QLocale &locale);
// The language of dates: the agenda's own, as its texts.
APP_EXPORT QLocale dateLocale();

} // namespace AgendaCalendar
