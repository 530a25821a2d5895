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

// The card's "Notas" tab: a note to a chosen user, and the notes with their like and dislike.
class APP_EXPORT KanbanNotesTab : public QWidget
{
    Q_OBJECT
public:
    explicit KanbanNotesTab(KanbanCardDialogState *state, QWidget *parent = nullptr);

    void sync();
    KanbanCardTable *table() const { return m_table; }

private:
    KanbanCardDialogState *m_state;
    KanbanCardTable *m_table = nullptr;
    QComboBox *m_recipient;
    QPlainTextEdit *m_note;
    QPushButton *m_add;
};
