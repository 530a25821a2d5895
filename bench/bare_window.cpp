// The start-up reference: the least a Qt Widgets program does to show one window, of the size
// of the application's.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 800); // the size of the application's window
    window.show();
    return QApplication::exec();
}
