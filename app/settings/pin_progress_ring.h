#pragma once

#include <QWidget>

class QTimer;

// A small turning ring shown in place of a button's text while its action runs.
class PinProgressRing : public QWidget
{
    Q_OBJECT
public:
    explicit PinProgressRing(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer = nullptr;
    int m_angle = 0;
};
