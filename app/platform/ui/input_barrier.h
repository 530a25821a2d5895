#pragma once

#include "platform/app_export.h"

#include <QWidget>

// A translucent cover over a whole window with a busy indicator in its centre. While it
// exists no mouse, key or wheel event reaches any widget or dialog of the application.
class APP_EXPORT InputBarrier : public QWidget
{
    Q_OBJECT
public:
    explicit InputBarrier(QWidget *window);
    ~InputBarrier() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
