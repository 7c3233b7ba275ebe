// Starts like OrvanIDE (or, as the reference, an empty main window) and ends at the first
// expose of the window, writing the peak memory in KiB to standard output.
#include "app/AppConstants.h"
#include "mainwindow/OrvanIDE.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <sys/resource.h>

namespace {

class ExposeWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && qobject_cast<QWindow *>(watched)) {
            rusage usage = {};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("exposed %ld\n", usage.ru_maxrss);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(AppConstants::applicationVersion);
    QCoreApplication::setApplicationName(AppConstants::applicationName);
    ExposeWatch watch;
    application.installEventFilter(&watch);
    const bool reference = argc > 1 && qstrcmp(argv[1], "--reference") == 0;
    std::unique_ptr<QMainWindow> window(reference ? new QMainWindow : new OrvanIDE(QString()));
    window->show();
    return application.exec();
}
