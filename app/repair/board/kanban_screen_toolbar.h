#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QWidget>

class JqValueList;
class KanbanScreenState;
class QCheckBox;
class QLineEdit;
class QToolButton;

// The template and date bar of the card board: the template list, "Abertos?" and the period.
class APP_EXPORT KanbanScreenToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit KanbanScreenToolbar(KanbanScreenState *state, QWidget *parent = nullptr);

    // Shows the state's values without emitting anything back.
    void sync();

    static QDate firstDay();
    static QDate lastDay();

private:
    QWidget *dateField(const QString &label, const QString &name, QLineEdit *&edit, bool from);
    QCoro::Task<void> pick(bool from);

    KanbanScreenState *m_state;
    JqValueList *m_template = nullptr;
    QCheckBox *m_openOnly = nullptr;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QToolButton *m_pickFrom = nullptr;
    QToolButton *m_pickTo = nullptr;
};
