/*
 * Checks usableProcessorCount against the scheduler's affinity mask, first as the process finds it
 * and then narrowed to at most two processors.
 */
#include "platform/ProcessorCount.h"

#include <QThread>
#include <QtTest>

#include <sched.h>

// The count follows the affinity mask, as a container or taskset narrows it.
class TestProcessorCount : public QObject
{
    Q_OBJECT
private slots:
    void followsTheAffinityMask()
    {
        cpu_set_t all;
        CPU_ZERO(&all);
        QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
        QCOMPARE(usableProcessorCount(), CPU_COUNT(&all));
        QVERIFY(usableProcessorCount() <= QThread::idealThreadCount());

        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        // Stays at 1 where the mask holds a single processor, so the comparison uses this count
        // and not 2.
        int kept = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &narrowed);
                ++kept;
            }
        }
        QCOMPARE(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
        const int count = usableProcessorCount();
        // The full mask comes back before the count is compared, as a failed comparison would
        // return with the process still narrowed.
        QCOMPARE(sched_setaffinity(0, sizeof all, &all), 0);
        QCOMPARE(count, kept);
    }
};

QTEST_GUILESS_MAIN(TestProcessorCount)
#include "tst_processorcount.moc"
