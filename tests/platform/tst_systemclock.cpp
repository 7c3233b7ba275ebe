#include "platform/SystemClock.h"

#include <QtTest>

class TestSystemClock : public QObject
{
    Q_OBJECT
private slots:
    void injectedSourcesReplaceTheRealOnes()
    {
        const QDateTime fixed(QDate(2024, 2, 29), QTime(23, 59, 58, 7));
        SystemClock::setNowSource([fixed] { return fixed; });
        quint32 next = 41;
        SystemClock::setRandomSource([&next] { return ++next; });
        QCOMPARE(SystemClock::now(), fixed);
        QCOMPARE(SystemClock::random(), 42u);
        QCOMPARE(SystemClock::random(), 43u);

        SystemClock::setNowSource({});
        SystemClock::setRandomSource({});
        QVERIFY(qAbs(SystemClock::now().msecsTo(QDateTime::currentDateTime())) < 60000);
    }
};

QTEST_GUILESS_MAIN(TestSystemClock)
#include "tst_systemclock.moc"
