#include "help/EngineSandbox.h"
#include "help/OrvanHelp.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // The web view needs shared GL contexts, set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine reads the environment when the window starts it, so its sandbox is settled here.
    const QString sandboxNote = turnEngineSandboxOffForRoot(getuid(), geteuid());
    if (!sandboxNote.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(sandboxNote));
    const QString keyword = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    // Qt and the web engine behind the view both read switches from the arguments: a keyword
    // such as "--renderer-cmd-prefix=..." would run a program. They see the program name alone.
    int applicationArgc = 1;
    QApplication application(applicationArgc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ORVAN_HELP_VERSION));
    QApplication::setApplicationName(QStringLiteral("OrvanHelp"));

    OrvanHelp window(keyword);
    window.show();
    return application.exec();
}
