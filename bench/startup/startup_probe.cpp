// Starts like OrvanIDE and ends at the window's first painted frame (see FirstFrameWatch.h);
// then closes the window, which writes the settings file that the next start reads.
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
    OrvanIDE window{QString()};
    window.show();
    const int result = application.exec();
    window.close();
    return result;
}
