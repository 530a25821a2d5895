/*
 * Date arithmetic and event lookup behind the agenda's month, week, day and list views. The view
 * and a reference date decide the grid, the period and the step to the next one. Events are plain
 * rows whose "Inicio" text goes through readDateTime() on each query, so an event without a
 * readable start matches no day, hour or slot. Nothing is stored between calls, and filtered rows
 * keep the order they came in.
 */
#include "repair/agenda/agenda_calendar.h"

#include "core/texts/office_texts.h"

#include <QTime>

namespace AgendaCalendar {

QString viewLabel(AgendaView view)
{
    switch (view) {
    case AgendaView::month:
        return QStringLiteral("Mês");
    case AgendaView::week:
        return QStringLiteral("Semana");
    case AgendaView::day:
        return QStringLiteral("Dia");
    case AgendaView::agenda:
        // Leaves the switch for the return below, so the function has a result on every path.
        break;
    }
    return QStringLiteral("Agenda");
}

QDate mondayOf(const QDate &day)
{
    // Qt numbers Monday 1 and Sunday 7, so Monday moves by 0 and Sunday back by 6 days.
    return day.addDays(1 - day.dayOfWeek());
}

// Six full weeks always suffice: a 31-day month starting on a Sunday needs 6 + 31 = 37 cells. The
// fixed size also keeps the grid from changing height between months.
QList<QDate> monthGrid(const QDate &reference)
{
    const QDate first = mondayOf(QDate(reference.year(), reference.month(), 1));
    QList<QDate> days;
    days.reserve(42);
    for (int i = 0; i < 42; ++i) {
        days.append(first.addDays(i));
    }
    return days;
}

QList<QDate> weekDays(const QDate &reference)
{
    const QDate first = mondayOf(reference);
    QList<QDate> days;
    for (int i = 0; i < 7; ++i) {
        days.append(first.addDays(i));
    }
    return days;
}

// Both ends are included; the list view covers the same Monday to Sunday as the week view.
std::pair<QDate, QDate> range(AgendaView view, const QDate &reference)
{
    switch (view) {
    case AgendaView::month: {
        const QDate first(reference.year(), reference.month(), 1);
        return {first, first.addDays(reference.daysInMonth() - 1)};
    }
    case AgendaView::week:
    case AgendaView::agenda:
        return {mondayOf(reference), mondayOf(reference).addDays(6)};
    case AgendaView::day:
        break;
    }
    return {reference, reference};
}

QDate shifted(AgendaView view, const QDate &reference, int step)
{
    switch (view) {
    case AgendaView::month:
        // Qt shortens the day where the target month lacks it: 31 January plus one month is the
        // last day of February.
        return reference.addMonths(step);
    case AgendaView::week:
    case AgendaView::agenda:
        // Widened before multiplying, so a large step cannot overflow int.
        return reference.addDays(7 * qint64(step));
    case AgendaView::day:
        break;
    }
    return reference.addDays(step);
}

// Accepts a blank in place of the ISO "T", with or without milliseconds, and a bare date, which
// counts as midnight. Anything else gives no value.
std::optional<QDateTime> readDateTime(const QString &text)
{
    QString iso = text;
    const qsizetype blank = iso.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        iso[blank] = QLatin1Char('T');
    }
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        parsed = QDateTime::fromString(iso, Qt::ISODate);
    }
    if (!parsed.isValid()) {
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        if (day.isValid()) {
            parsed = QDateTime(day, QTime(0, 0));
        }
    }
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<QDateTime> eventStart(const Row &event)
{
    return readDateTime(event.value(QStringLiteral("Inicio")));
}

std::optional<QDate> eventDate(const Row &event)
{
    const std::optional<QDateTime> start = eventStart(event);
    if (!start) {
        return std::nullopt;
    }
    return start->date();
}

bool onDay(const Row &event, const QDate &day)
{
    const std::optional<QDate> date = eventDate(event);
    return date && *date == day;
}

Rows eventsOn(const Rows &events, const QDate &day)
{
    Rows out;
    for (const Row &event : events) {
        if (onDay(event, day)) {
            out.append(event);
        }
    }
    return out;
}

// Looks for the first half-hour from 08:00 to 19:30 in which no event starts, beginning on the
// given day or today, whichever is later.
QDateTime nextFreeSlot(const QDate &day, const QDateTime &now, const Rows &events)
{
    constexpr int slotMinutes = 30;
    const QTime opens(8, 0);
    const QTime lastSlot(19, 30);
    QDate current = qMax(day, now.date());
    // Two weeks of full days is more than any real agenda; past that the day's opening is offered.
    for (int days = 0; days < 14; ++days, current = current.addDays(1)) {
        QTime time = opens;
        if (current == now.date()) {
            // Started seconds count as a minute, so the slot is never already past. 14:10:20 gives
            // 851 minutes and rounds up to 870, which is 14:30; exactly 14:30:00 stays at 14:30.
            const int minutes = now.time().hour() * 60 + now.time().minute() + (now.time().second() > 0 ? 1 : 0);
            const int rounded = (minutes + slotMinutes - 1) / slotMinutes * slotMinutes;
            time = qMax(opens, QTime(0, 0).addSecs(qint64(rounded) * 60));
            // After 23:30 rounding reaches 24:00, which QTime wraps to 00:00, and the day would
            // seem to start afresh at opening time. This moves on to the next day instead.
            if (rounded >= 24 * 60) {
                continue;
            }
        }
        for (; time.isValid() && time <= lastSlot; time = time.addSecs(slotMinutes * 60)) {
            const QDateTime start(current, time);
            const QDateTime end = start.addSecs(slotMinutes * 60);
            bool taken = false;
            for (const Row &event : events) {
                const std::optional<QDateTime> at = eventStart(event);
                // The slot's end is excluded: an event at 08:30 takes the 08:30 slot, not the
                // 08:00 one.
                taken = taken || (at && *at >= start && *at < end);
            }
            if (!taken) {
                return start;
            }
            if (time == lastSlot) {
                break;
            }
        }
    }
    return QDateTime(qMax(day, now.date()), opens);
}

Rows eventsAt(const Rows &events, const QDate &day, int hour)
{
    Rows out;
    for (const Row &event : events) {
        const std::optional<QDateTime> start = eventStart(event);
        // Minutes are ignored, so hour 9 holds starts from 09:00 to 09:59.
        if (start && start->date() == day && start->time().hour() == hour) {
            out.append(event);
        }
    }
    return out;
}

QColor eventColor(const Row &event)
{
    QString text = event.value(QStringLiteral("Cor"));
    if (text.startsWith(QLatin1Char('#'))) {
        text.remove(0, 1);
    }
    bool ok = false;
    const uint rgb = text.toUInt(&ok, 16);
    // The signs are ruled out by hand because toUInt() accepts "+12345", which also has six
    // characters. A missing or malformed colour falls back to the default.
    if (text.size() != 6 || !ok || text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        return QColor::fromRgba(defaultColour);
    }
    return QColor::fromRgb(0xFF000000u | rgb);
}

QString CellContent::moreText() const
{
    return more > 0 ? QStringLiteral("+%1").arg(more) : QString();
}

// Splits a day's events into those shown and a count of the rest: five events with a limit of 3
// give three shown and "+2" from moreText().
CellContent cellContent(const Rows &dayEvents, int limit)
{
    CellContent content;
    content.shown = dayEvents.mid(0, limit);
    content.more = int(dayEvents.size() - content.shown.size());
    return content;
}

QString tileTitle(const Row &event)
{
    const QString name = event.value(QStringLiteral("Nome"));
    return name.isEmpty() ? officeTexts().ui(QStringLiteral("agendaNoDescription")) : name;
}

// Gives "09:00–10:30", only "09:00" when the end cannot be read, and nothing without a start, even
// if the end is known.
QString tileSubtitle(const Row &event)
{
    const std::optional<QDateTime> start = eventStart(event);
    if (!start) {
        return {};
    }
    QString text = start->toString(QStringLiteral("HH:mm"));
    if (const std::optional<QDateTime> end = readDateTime(event.value(QStringLiteral("Fim")))) {
        text += QStringLiteral("–") + end->toString(QStringLiteral("HH:mm"));
    }
    return text;
}

QString dayTitle(const QDate &day)
{
    static const char *const months[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                         "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    // An invalid date has month 0, which would index before the start of the table.
    if (!day.isValid()) {
        return {};
    }
    return QStringLiteral("%1 de %2 de %3").arg(day.day()).arg(QString::fromUtf8(months[day.month() - 1])).arg(day.year());
}

// Each view uses only some of the arguments: the locale serves the month title, while from and to
// serve the list view, which prints them as given.
QString periodTitle(AgendaView view, const QDate &reference, const QString &from, const QString &to,
                    const QLocale &locale)
{
    switch (view) {
    case AgendaView::month:
        return locale.toString(reference, QStringLiteral("MMMM yyyy"));
    case AgendaView::week:
        // Its Monday written as the day view writes a day, not in the stored form.
        return officeTexts().ui(QStringLiteral("agendaWeekOf"), {{QStringLiteral("date"), dayTitle(mondayOf(reference))}});
    case AgendaView::day:
        return dayTitle(reference);
    case AgendaView::agenda:
        break;
    }
    return from + QStringLiteral(" – ") + to;
}

QLocale dateLocale()
{
    // The agenda's words are Portuguese whatever the till chose: its month names too.
    return officeTexts().locale();
}

} // namespace AgendaCalendar
