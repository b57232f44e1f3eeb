// The reference start: a Qt Widgets program that shows an empty window and ends as soon
// as the window is on screen.
#include <QApplication>
#include <QWidget>
#include <QWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget fenetre;
    fenetre.resize(640, 480);
    fenetre.show();
    while (!(fenetre.windowHandle() && fenetre.windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QApplication::processEvents();
    return 0;
}
