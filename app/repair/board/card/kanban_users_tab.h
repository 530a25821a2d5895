#pragma once

#include "platform/app_export.h"

#include <QWidget>

class KanbanCardDialogState;
class KanbanCardTable;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class EntityGoogleMap;

// The card's "Users" tab: a user to add (optionally as co-owner), the users with their delete
// buttons; a click on a user's line shows what that user may do on the card.
class APP_EXPORT KanbanUsersTab : public QWidget
{
    Q_OBJECT
public:
    explicit KanbanUsersTab(KanbanCardDialogState *state, QWidget *parent = nullptr);

    void sync();
    KanbanCardTable *table() const { return m_table; }

private:
    KanbanCardDialogState *m_state;
    KanbanCardTable *m_table = nullptr;
    QComboBox *m_user;
    QCheckBox *m_coOwner;
    QPushButton *m_add;
};
