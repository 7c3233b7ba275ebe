#pragma once

#include <QDateTime>
#include <functional>

// The one source of wall-clock time and random numbers. Tests replace both so that
// time stamps and program identifiers in output files are reproducible.
namespace SystemClock {

// One reading of the clock: the local date and time, and the milliseconds since the epoch.
struct LocalReading
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    qint64 msecsSinceEpoch = 0;
};

QDateTime now();
// The same clock through the C library alone, for a compile, which stamps and times itself
// without loading Qt's date code. A replaced source gives the date and time it returns.
LocalReading localNow();
quint32 random();

// Passing an empty function restores the real source.
void setNowSource(std::function<QDateTime()> source);
void setRandomSource(std::function<quint32()> source);

} // namespace SystemClock
