#pragma once

#include "repair/agenda/agenda_calendar.h"

#include <QHash>
#include <QWidget>

class AgendaScreenState;
class QLabel;
class QPushButton;
class QToolButton;

// The agenda's navigation row: back, forward and today, the period's title, the four view
// chips and "Nova marcação". Moving and changing views stay possible while loading.
class AgendaScreenNavigation : public QWidget
{
    Q_OBJECT
public:
    AgendaScreenNavigation(AgendaScreenState *state, QWidget *parent = nullptr);

    void sync();

private:
    AgendaScreenState *m_state;
    QLabel *m_title = nullptr;
    QHash<int, QPushButton *> m_chips;
    QPushButton *m_new = nullptr;
};
