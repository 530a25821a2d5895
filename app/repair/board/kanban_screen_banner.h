#pragma once

#include "platform/app_export.h"

#include <QWidget>

class KanbanScreenState;
class QLabel;
class QPushButton;

// The card board's strip: an error with "Tentar novamente", or good news; hidden while there is neither.
class APP_EXPORT KanbanScreenBanner : public QWidget
{
    Q_OBJECT
public:
    explicit KanbanScreenBanner(KanbanScreenState *state, QWidget *parent = nullptr);

    void sync();
    QString text() const;

private:
    KanbanScreenState *m_state;
    QLabel *m_text;
    QPushButton *m_retry;
};
