/*
 * Fits one child widget into the box: setChild() and each resize both end in place(), which works
 * out the child's geometry afresh from the current size.
 */
#include "aspect_ratio_box.h"

AspectRatioBox::AspectRatioBox(int ratioWidth, int ratioHeight, QWidget *parent)
    : QWidget(parent)
    , m_ratioWidth(ratioWidth)
    , m_ratioHeight(ratioHeight)
{
}

void AspectRatioBox::setChild(QWidget *child)
{
    m_child = child;
    child->setParent(this);
    place();
}

void AspectRatioBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void AspectRatioBox::place()
{
    if (!m_child) {
        return;
    }
    int w = width();
    int h = w * m_ratioHeight / m_ratioWidth;
    // A 1000 x 500 box at 16:10 would need a height of 625, so the height of 500 decides and the
    // width becomes 800.
    if (h > height()) {
        h = height();
        w = h * m_ratioWidth / m_ratioHeight;
    }
    m_child->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}
