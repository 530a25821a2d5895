#pragma once

#include "platform/app_export.h"

#include <QCheckBox>

// An on/off switch: its text on the left, a rounded track with a sliding thumb on the right.
// It is a check box underneath (checked, clicked, toggled), so only its drawing is its own;
// a press anywhere on its row switches it.
class APP_EXPORT ToggleSwitch : public QCheckBox
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int trackWidth = 44;
    static constexpr int trackHeight = 24;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QRect trackRect() const;
};
