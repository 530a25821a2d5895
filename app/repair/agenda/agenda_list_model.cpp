/*
 * Answers the view's questions about an appointment in a single column: title, subtitle and colour
 * come from AgendaCalendar, and other roles get an invalid QVariant.
 */
#include "repair/agenda/agenda_list_model.h"

#include "repair/agenda/agenda_calendar.h"

QVariant AgendaListModel::cell(const Row &record, int column, int role) const
{
    if (column != 0) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case titleRole:
        return AgendaCalendar::tileTitle(record);
    case subtitleRole:
        return AgendaCalendar::tileSubtitle(record);
    case colourRole:
        return AgendaCalendar::eventColor(record);
    default:
        return {};
    }
}
