#pragma once

#include <QWidget>

class AspectRatioBox;

// The one main window: content of 1280 x 800, at least 1024 x 640, kept at 16:10.
class MainWindow : public QWidget
{
public:
    static constexpr QSize contentSize{1280, 800};
    static constexpr QSize minimumContentSize{1024, 640};

    explicit MainWindow(QWidget *parent = nullptr);
    // Where the application puts its pages.
    QWidget *content() const { return m_content; }
    // Shrinks the window to a screen smaller than it (a 1366 x 768 laptop), then centres it.
    void centreOnScreen();
    // The window's size on a screen whose free area is `available`, its frame `frame` thick.
    static QSize sizeFor(const QSize &available, const QSize &frame);

private:
    AspectRatioBox *m_box = nullptr;
    QWidget *m_content = nullptr;
};
