/*
 * Counts the processors in the calling thread's affinity mask, and falls back on Qt's count when
 * that call fails.
 */
#include "platform/ProcessorCount.h"

#include <QThread>

#include <sched.h>

int usableProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return qMax(1, QThread::idealThreadCount());
}
