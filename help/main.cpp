#include "help/OrvanHelp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web view needs shared GL contexts, set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ORVAN_HELP_VERSION));
    QApplication::setApplicationName(QStringLiteral("OrvanHelp"));

    const QString keyword = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    OrvanHelp window(keyword);
    window.show();
    return application.exec();
}
