#include "platform/SystemClock.h"

#include <QMutex>
#include <QRandomGenerator>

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
