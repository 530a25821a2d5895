/*
 * Declares a fixed-size square widget that leaves mouse events to whatever lies beneath it.
 */
#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

// A small indeterminate progress ring; turns only while visible.
class APP_EXPORT BusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BusySpinner(int diameter, QColor color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    // Start of the arc in degrees, from 0 to 352 in steps of 8.
    int m_angle = 0;
    QTimer m_timer;
};
