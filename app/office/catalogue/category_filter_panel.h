#pragma once

#include "platform/app_export.h"

#include <QFrame>

// The categories module's panel: what the list shows, and "NOVO".
class APP_EXPORT CategoryFilterPanel : public QFrame
{
    Q_OBJECT
public:
    explicit CategoryFilterPanel(QWidget *parent = nullptr);

Q_SIGNALS:
    void newRequested();
};
