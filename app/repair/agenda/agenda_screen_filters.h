#pragma once

#include "platform/data/row.h"

#include <QCoroTask>
#include <QWidget>

class AgendaScreenState;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The agenda's filter row: state, position and attendant, the range "De"–"A" with their
// calendars, the search text and "Pesquisar". Edits go to the state's draft; only
// "Pesquisar" loads.
class AgendaScreenFilters : public QWidget
{
    Q_OBJECT
public:
    AgendaScreenFilters(AgendaScreenState *state, QWidget *parent = nullptr);

    // Shows the state's look-ups and loading flag.
    void sync();
    // Writes the state's filter values into the fields.
    void showFilter();

private:
    // Each builds its input into `out` and returns it with its caption.
    QWidget *filterBox(QComboBox **out, const QString &objectName, const QString &label);
    QWidget *dateField(QLineEdit **out, const QString &objectName, const QString &label);
    void fillBox(QComboBox *box, const QString &kind, const QString &current);
    void store();
    QCoro::Task<void> pickDay(QLineEdit *edit);

    AgendaScreenState *m_state;
    Rows m_shownLookups;
    QComboBox *m_stateBox = nullptr;
    QComboBox *m_positionBox = nullptr;
    QComboBox *m_attendantBox = nullptr;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_searchButton = nullptr;
};
