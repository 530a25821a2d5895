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

// The card's "Ficheiros" tab: a file to attach with its description, and the files to open or delete.
class APP_EXPORT KanbanFilesTab : public QWidget
{
    Q_OBJECT
public:
    explicit KanbanFilesTab(KanbanCardDialogState *state, QWidget *parent = nullptr);

    void sync();
    KanbanCardTable *table() const { return m_table; }

private:
    KanbanCardDialogState *m_state;
    KanbanCardTable *m_table = nullptr;
    QPushButton *m_choose;
    QLineEdit *m_description;
    QPushButton *m_add;
};
