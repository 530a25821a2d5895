/*
 * Shows a week or a month as rows of seven day cells under fixed weekday headings. The constructor
 * makes the headings in row 0; each show() replaces all the cells below them from its arguments
 * alone. Only the cell list is kept between calls, to know what to remove, and clicks in the cells
 * are passed on as the grid's own signals.
 */
#include "repair/agenda/agenda_grid_view.h"

#include "platform/ui/kivo_style.h"
#include "repair/agenda/agenda_day_cell.h"

#include <QGridLayout>
#include <QLocale>
#include <QLabel>

AgendaGridView::AgendaGridView(QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("agendaGrid"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(KivoStyle::spaceXs);
    // The weekday over each column, Monday first, in the agenda's language.
    const QLocale locale = AgendaCalendar::dateLocale();
    // QLocale numbers the days from 1 for Monday to 7 for Sunday, hence column + 1.
    for (int column = 0; column < 7; ++column) {
        auto *heading = new QLabel(locale.dayName(column + 1, QLocale::ShortFormat), this);
        heading->setObjectName(QStringLiteral("agendaWeekday"));
        heading->setAlignment(Qt::AlignCenter);
        m_grid->addWidget(heading, 0, column);
    }
}

void AgendaGridView::show(AgendaView view, const QDate &reference, const Rows &events, const QDate &today)
{
    // Later: the tap that led here may still be running in one of them.
    for (AgendaDayCell *old : std::as_const(m_cells)) {
        // Deletion waits for the event loop, so the old cell leaves the screen and the grid now;
        // otherwise it would overlap its successor.
        old->hide();
        m_grid->removeWidget(old);
        old->deleteLater();
    }
    m_cells.clear();
    const bool month = view == AgendaView::month;
    const QList<QDate> days = month ? AgendaCalendar::monthGrid(reference) : AgendaCalendar::weekDays(reference);
    const int limit = month ? AgendaCalendar::monthCellLimit : AgendaCalendar::weekCellLimit;
    for (int i = 0; i < days.size(); ++i) {
        const QDate &day = days.at(i);
        auto *cell = new AgendaDayCell(day, AgendaCalendar::eventsOn(events, day), limit, day == today, this);
        cell->setMinimumHeight(month ? 96 : 300);
        connect(cell, &AgendaDayCell::eventClicked, this, &AgendaGridView::eventClicked);
        connect(cell, &AgendaDayCell::dayClicked, this, &AgendaGridView::dayClicked);
        // Day 9 goes to row 2, column 2. The list must start on a Monday for the days to match
        // their headings.
        m_grid->addWidget(cell, 1 + i / 7, i % 7);
        cell->show();
        m_cells.append(cell);
    }
    for (int column = 0; column < 7; ++column) {
        m_grid->setColumnStretch(column, 1);
    }
}
