/*
 * Hands out the time and random numbers, from the system or from functions set in their place. One
 * mutex guards both functions, and a replacement runs while it is held, so a replacement that
 * calls back into this namespace would deadlock.
 */
#include "platform/SystemClock.h"

#include <QMutex>
#include <QRandomGenerator>

#include <ctime>

namespace {
QMutex sourceMutex;
std::function<QDateTime()> nowSource;
std::function<quint32()> randomSource;
} // namespace

namespace SystemClock {

QDateTime now()
{
    QMutexLocker lock(&sourceMutex);
    return nowSource ? nowSource() : QDateTime::currentDateTime();
}

LocalReading localNow()
{
    {
        // Held only while the replacement is looked at and run: the system's clock is read without
        // the lock.
        QMutexLocker lock(&sourceMutex);
        if (nowSource) {
            const QDateTime source = nowSource();
            const QDate date = source.date();
            const QTime time = source.time();
            return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                    source.toMSecsSinceEpoch()};
        }
    }
    timespec clock;
    ::clock_gettime(CLOCK_REALTIME, &clock);
    const time_t seconds = clock.tv_sec;
    // The zone is looked at again, as Qt's local time does: a change of the system's zone
    // while a program runs shows in its next reading.
    ::tzset();
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // The C library counts years from 1900 and months from 0: March 2026 arrives as 126 and 2.
    // Nanoseconds are cut to whole milliseconds.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            qint64(seconds) * 1000 + clock.tv_nsec / 1000000};
}

quint32 random()
{
    QMutexLocker lock(&sourceMutex);
    return randomSource ? randomSource() : QRandomGenerator::global()->generate();
}

void setNowSource(std::function<QDateTime()> source)
{
    QMutexLocker lock(&sourceMutex);
    nowSource = std::move(source);
}

void setRandomSource(std::function<quint32()> source)
{
    QMutexLocker lock(&sourceMutex);
    randomSource = std::move(source);
}

} // namespace SystemClock
