#pragma once

#include <QWidget>

// Keeps its single child at the largest rectangle of a fixed aspect ratio, centred.
class AspectRatioBox : public QWidget
{
public:
    AspectRatioBox(int ratioWidth, int ratioHeight, QWidget *parent = nullptr);
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    int m_ratioWidth;
    int m_ratioHeight;
    QWidget *m_child = nullptr;
};
