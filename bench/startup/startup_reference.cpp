// The reference of the start benchmark: an empty main window, linked with Qt Widgets alone,
// ending at its first painted frame as startup_probe does.
#include "FirstFrameWatch.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    FirstFrameWatch watch;
    application.installEventFilter(&watch);
    QMainWindow window;
    window.show();
    return application.exec();
}
