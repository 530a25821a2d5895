#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "repair/agenda/agenda_calendar.h"

#include <QDate>
#include <QList>
#include <QWidget>

class AgendaDayCell;
class QGridLayout;

// The month (six weeks) or the week (one taller row) as day cells, Monday first.
class APP_EXPORT AgendaGridView : public QWidget
{
    Q_OBJECT
public:
    explicit AgendaGridView(QWidget *parent = nullptr);

    // Rebuilds the cells of `view` around `reference`.
    void show(AgendaView view, const QDate &reference, const Rows &events, const QDate &today);
    const QList<AgendaDayCell *> &cells() const { return m_cells; }

Q_SIGNALS:
    void eventClicked(const Row &event);
    void dayClicked(const QDate &day);

private:
    QGridLayout *m_grid;
    QList<AgendaDayCell *> m_cells;
};
