#pragma once

// Watches the application for the first expose of a window and, once that expose has been
// handled (the window painted and its frame handed to the display), writes
// "painted <processor µs> <peak KiB>" to standard output and quits the event loop.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <sys/resource.h>

class FirstFrameWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && qobject_cast<QWindow *>(watched)) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Runs once the expose has been handled, which paints the window and flushes it.
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                rusage usage = {};
                getrusage(RUSAGE_SELF, &usage);
                const long long processor = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL
                                            + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
                std::printf("painted %lld %ld\n", processor, usage.ru_maxrss);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }
};
