/*
 * Replaces the time and random sources of SystemClock and checks what now, random and localNow
 * return from them, and that the real clock is used without a replacement. The sources are shared
 * by the whole process, so each test puts the real ones back by setting an empty function.
 */
#include "platform/SystemClock.h"

#include <QtTest>
#include <memory>

class TestSystemClock : public QObject
{
    Q_OBJECT
private slots:
    void injectedSourcesReplaceTheRealOnes()
    {
        const QDateTime fixed(QDate(2024, 2, 29), QTime(23, 59, 58, 7));
        SystemClock::setNowSource([fixed] { return fixed; });
        quint32 next = 41;
        // Holds next by reference, so this source must be removed before the function returns.
        // Counting up from 41, the first call gives 42.
        SystemClock::setRandomSource([&next] { return ++next; });
        QCOMPARE(SystemClock::now(), fixed);
        QCOMPARE(SystemClock::random(), 42u);
        QCOMPARE(SystemClock::random(), 43u);

        SystemClock::setNowSource({});
        SystemClock::setRandomSource({});
        // A minute of tolerance is enough to tell the real clock from the fixed date in 2024.
        QVERIFY(qAbs(SystemClock::now().msecsTo(QDateTime::currentDateTime())) < 60000);
    }

    // The C library's reading shows the local date and time that Qt shows for its instant, and
    // a replaced source gives the date and time it returns, each call a reading of its own.
    void localReadingMatchesQtsLocalTime()
    {
        // A millisecond of margin on both sides allows for the two clocks being read and rounded
        // differently.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        const SystemClock::LocalReading reading = SystemClock::localNow();
        const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
        QVERIFY(reading.msecsSinceEpoch >= before.toMSecsSinceEpoch());
        QVERIFY(reading.msecsSinceEpoch <= after.toMSecsSinceEpoch());
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(reading.msecsSinceEpoch, Qt::LocalTime);
        QCOMPARE(QDate(reading.year, reading.month, reading.day), local.date());
        // Rebuilt from whole seconds, because the reading's fields are compared without
        // milliseconds.
        QCOMPARE(QTime(reading.hour, reading.minute, reading.second), QTime(local.time().hour(), local.time().minute(), local.time().second()));

        auto next = std::make_shared<QDateTime>(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 500)));
        // Each call returns the stored time and then moves it on by 750 ms. The first reading is
        // 23:59:59.500 and the second 00:00:00.250 on New Year's Day, so every date field has to
        // roll over.
        SystemClock::setNowSource([next] {
            const QDateTime now = *next;
            *next = next->addMSecs(750);
            return now;
        });
        const SystemClock::LocalReading first = SystemClock::localNow();
        const SystemClock::LocalReading second = SystemClock::localNow();
        SystemClock::setNowSource({});
        QCOMPARE(QDate(first.year, first.month, first.day), QDate(2024, 12, 31));
        QCOMPARE(QTime(first.hour, first.minute, first.second), QTime(23, 59, 59));
        QCOMPARE(QDate(second.year, second.month, second.day), QDate(2025, 1, 1));
        QCOMPARE(QTime(second.hour, second.minute, second.second), QTime(0, 0, 0));
        // If localNow asked the source more than once per reading, the gap would be larger than
        // one advance.
        QCOMPARE(second.msecsSinceEpoch - first.msecsSinceEpoch, qint64(750));
    }
};

QTEST_GUILESS_MAIN(TestSystemClock)
#include "tst_systemclock.moc"
