#include "common/DecimalText.h"

#include <QtTest>
#include <limits>

// The compile's numbers read as Qt's own number texts would write them.
class TestDecimalText : public QObject
{
    Q_OBJECT
private slots:
    void readsAsQtWritesIt_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("width");
        const qint64 values[] = {0, 7, -7, 42, -42, 999, 1000, -1000, 2026, 100000,
                                 std::numeric_limits<int>::min(), std::numeric_limits<qint64>::max(),
                                 std::numeric_limits<qint64>::min()};
        for (const qint64 value : values) {
            for (const int width : {0, 1, 2, 3, 6}) {
                QTest::addRow("%lld, width %d", static_cast<long long>(value), width) << value << width;
            }
        }
    }

    void readsAsQtWritesIt()
    {
        QFETCH(qint64, value);
        QFETCH(int, width);
        QCOMPARE(decimalText(value, width), QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')));
        if (width == 0)
            QCOMPARE(decimalText(value), QString::number(value));
    }
};

QTEST_GUILESS_MAIN(TestDecimalText)
#include "tst_decimaltext.moc"
