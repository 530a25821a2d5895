#pragma once

#include "platform/app_export.h"

#include <QWidget>

// Dims the whole of a window while a dialog is open over it, so the dialog stands out and
// the page behind clearly waits. Follows the window's size; takes no input unless told to
// catch presses (a dialog that closes on a click outside it).
class APP_EXPORT DialogScrim : public QWidget
{
    Q_OBJECT
public:
    explicit DialogScrim(QWidget *window);

    // Covers the window and comes on top of its other children.
    void cover();
    // While on, a press on the scrim is reported by `pressed` instead of passing through.
    void setCatchesPresses(bool on);

Q_SIGNALS:
    void pressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
