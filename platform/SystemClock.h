#pragma once

#include <QDateTime>
#include <functional>

// The one source of wall-clock time and random numbers. Tests replace both so that
// time stamps and program identifiers in output files are reproducible.
namespace SystemClock {

QDateTime now();
quint32 random();

// Passing an empty function restores the real source.
void setNowSource(std::function<QDateTime()> source);
void setRandomSource(std::function<quint32()> source);

} // namespace SystemClock
