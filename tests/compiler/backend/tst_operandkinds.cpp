// The kind of an operand (a constant, or its variable's storage class) picks the record that
// reads or stores it: compiled by the console compiler with the generated generation-1 image,
// whose records name their table and entry (C5, table, entry, 0).
#include "ConsoleCompilerProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray record(int table, int entry)
{
    return QByteArray::fromHex("c5") + char(table) + char(entry) + '\0';
}

// Entries of a LONG by kind (0 global, 1 local, 3 constant): loads into the work register,
// loads into the second register beside an operator, stores.
constexpr int loadTable = 0x40;
constexpr int storeTable = 0x60;
constexpr int registerOperators = 0x10;
QByteArray load(int kind)
{
    return record(loadTable, 6 + 4 * kind);
}
QByteArray secondLoad(int kind)
{
    return record(loadTable, kind == 3 ? 34 : 22 + 4 * kind);
}
QByteArray store(int kind)
{
    return record(storeTable, 12 + 8 * kind);
}

} // namespace

class TestOperandKinds : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    void operandsTakeTheRecordsOfTheirKind_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QList<QByteArray>>("sequence");
        const QByteArray add = record(registerOperators, 2);
        QTest::newRow("number beside an operator") << QByteArray("V = V + 7") << QList<QByteArray>{load(1), secondLoad(3), add, store(1)};
        QTest::newRow("global beside an operator") << QByteArray("V = V + G") << QList<QByteArray>{load(1), secondLoad(0), add, store(1)};
        QTest::newRow("local beside an operator") << QByteArray("V = G + V") << QList<QByteArray>{load(0), secondLoad(1), add, store(1)};
        QTest::newRow("stored into a global") << QByteArray("G = V + 1") << QList<QByteArray>{load(1), secondLoad(3), add, store(0)};
        QTest::newRow("number as second argument") << QByteArray("T$ = LEFT$(T$, 3)") << QList<QByteArray>{secondLoad(3)};
        QTest::newRow("local as second argument") << QByteArray("T$ = LEFT$(T$, V)") << QList<QByteArray>{secondLoad(1)};
    }

    void operandsTakeTheRecordsOfTheirKind()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QList<QByteArray>, sequence);
        const QByteArray source = "LONG G\r\nTASK MAIN\r\n  CALL S(1)\r\nEND\r\n"
                                  "SUB S(LONG P)\r\n  LONG V\r\n  STRING T$(8)\r\n  "
                                  + statement + "\r\nEND\r\n";
        QFile file(m_dir.filePath("prog.ovr"));
        file.remove();
        QCOMPARE(ConsoleCompilerProcess::compileProgram(m_dir.path(), source), QStringList());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        int from = 0;
        for (const QByteArray &expected : sequence) {
            const int at = int(bytes.indexOf(expected, from));
            QVERIFY2(at >= 0, expected.toHex().constData());
            from = at + expected.size();
        }
    }
};

QTEST_GUILESS_MAIN(TestOperandKinds)
#include "tst_operandkinds.moc"
