#pragma once

#include "platform/app_export.h"

#include <QWidget>

class KanbanCardDialogState;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class EntityGoogleMap;

// The card's "Maps" tab: its address and coordinates to save, and the map of the address.
class APP_EXPORT KanbanMapsTab : public QWidget
{
    Q_OBJECT
public:
    explicit KanbanMapsTab(KanbanCardDialogState *state, QWidget *parent = nullptr);

    void sync();

private:
    KanbanCardDialogState *m_state;
    QLineEdit *m_address;
    QLineEdit *m_latitude;
    QLineEdit *m_longitude;
    QPushButton *m_save;
    QPushButton *m_show;
    EntityGoogleMap *m_map;
};
