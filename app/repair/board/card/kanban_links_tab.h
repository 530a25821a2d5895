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

// The card's "Link" tab: an address with a note to add, and the links to open or delete.
class APP_EXPORT KanbanLinksTab : public QWidget
{
    Q_OBJECT
public:
    explicit KanbanLinksTab(KanbanCardDialogState *state, QWidget *parent = nullptr);

    void sync();
    KanbanCardTable *table() const { return m_table; }

private:
    KanbanCardDialogState *m_state;
    KanbanCardTable *m_table = nullptr;
    QLineEdit *m_url;
    QLineEdit *m_note;
    QPushButton *m_add;
};
