/*
 * Builds the window around an AspectRatioBox whose child is the content widget, and sizes it to
 * the screen. centreOnScreen() takes its size from sizeFor().
 */
#include "main_window.h"

#include "aspect_ratio_box.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quenzor KIVO"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box = new AspectRatioBox(16, 10, this);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("appContent"));
    m_content->setAutoFillBackground(true);
    m_box->setChild(m_content);
    layout->addWidget(m_box);
    setMinimumSize(minimumContentSize);
    resize(contentSize);
}

QSize MainWindow::sizeFor(const QSize &available, const QSize &frame)
{
    // The minimum is applied last and so wins on a very small screen. A free area of 1366 x 728
    // with a frame of 2 x 30 gives 1280 x 698.
    return contentSize.boundedTo(available - frame).expandedTo(minimumContentSize);
}

void MainWindow::centreOnScreen()
{
    if (QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window must be shown before this, as main() does, for the difference to hold the
        // frame's thickness.
        resize(sizeFor(area.size(), frameGeometry().size() - size()));
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
}
