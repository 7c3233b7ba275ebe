// Starts like OrvanIDE, with the file given as its argument opened, and ends at the window's
// first painted frame (see FirstFrameWatch.h). Without a file it then closes the window, which
// writes the settings file that the next start reads; with one it writes none, so that the
// next start does not open the file again.
#include "FirstFrameWatch.h"

#include "app/AppConstants.h"
#include "mainwindow/OrvanIDE.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(AppConstants::applicationVersion);
    QCoreApplication::setApplicationName(AppConstants::applicationName);
    FirstFrameWatch watch;
    application.installEventFilter(&watch);
    OrvanIDE window{argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString()};
    window.show();
    const int result = application.exec();
    if (argc < 2)
        window.close();
    return result;
}
