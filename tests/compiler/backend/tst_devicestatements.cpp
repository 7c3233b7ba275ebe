// Device, print, FIFO, flash and port statements in whole compiles of the console compiler,
// and their instructions in the run file's code.
#include "CompiledProgram.h"
#include "ConsoleCompilerProcess.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

const QByteArray driverFolderLine = "-D" ORVAN_PROGRAM_DIR "/Bin\n";
constexpr uint8_t instructionStart = 0x80;

// The statements stand in MAIN after the declarations, from line 5 of the source on.
QByteArray program(const QByteArray &statements)
{
    return "TASK MAIN\r\n  LONG G, H, A\r\n  STRING S$\r\n  FIFO F(10) OF LONG\r\n" + statements + "END\r\n";
}

QByteArray codeOf(const QString &folder)
{
    return CompiledProgram::code(folder);
}

uint32_t wordAt(const QByteArray &bytes, int offset)
{
    return offset + 4 <= bytes.size() ? qFromLittleEndian<quint32>(bytes.constData() + offset) : 0;
}

// The operand bytes of every instruction with the opcode whose operands begin with `prefix`
// (generation 1: one opcode byte and a 2-byte length field).
QList<QByteArray> instructions(const QByteArray &code, uint8_t opcode, const QByteArray &prefix = QByteArray())
{
    QList<QByteArray> found;
    for (int i = 0; i + 4 <= code.size(); ++i) {
        if (uint8_t(code[i]) != instructionStart || uint8_t(code[i + 1]) != opcode)
            continue;
        const int length = (code[i + 2] & 0xFF) | (code[i + 3] & 0xFF) << 8;
        const QByteArray operands = code.mid(i + 4, length);
        if (operands.size() == length && operands.startsWith(prefix))
            found << operands;
    }
    return found;
}

} // namespace

class TestDeviceStatements : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QStringList compile(const QByteArray &statements)
    {
        return ConsoleCompilerProcess::compileProgram(m_dir.path(), program(statements), driverFolderLine);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    void everyFamilyCompilesIntoItsInstructions()
    {
        const QByteArray statements = "  INSTALL_DEVICE #1, \"UART\"\r\n"
                                      "  PRINT #1, \"G=\", G;\r\n"
                                      "  PRINT_USING #1, \"x\", G + 1, TAB(4), S$ + \"y\"\r\n"
                                      "  INPUT #1, H\r\n"
                                      "  GET #1, 4, H\r\n"
                                      "  PUT #1, G, \"ab\", F\r\n"
                                      "  PUT_FIFO F, 1\r\n"
                                      "  GET_FIFO F, H\r\n"
                                      "  PEEK_FLASH A, H, 4\r\n"
                                      "  DIR_PORT 1, 255\r\n"
                                      "  OUT 1, 255, G\r\n"
                                      "  IN 1, H\r\n"
                                      "  LL_IPORT_OUT 1, 3\r\n"
                                      "  LL_IPORT_OUT 1, G\r\n"
                                      "  SHIFT_OUT 1, 2, 3, G, 8\r\n"
                                      "  SET_BIT G, 3\r\n"
                                      "  USING \"##.#\"\r\n";
        QCOMPARE(compile(statements), QStringList{"prog.orv(4) : Warning[6260]: [260] Size of FIFO enhanced to 16"});
        const QByteArray code = codeOf(m_dir.path());
        QVERIFY(!code.isEmpty());

        // "G=", the comma's tab and G; the semicolon keeps the line open.
        const QList<QByteArray> prints = instructions(code, 132);
        QCOMPARE(prints.size(), 1);
        QCOMPARE(uint8_t(prints[0][0]), uint8_t(3));
        QVERIFY(!prints[0].contains(char(240)));
        // "x", G + 1, TAB(4) with its value and the string sum, a tab for each comma, the line end.
        const QList<QByteArray> usings = instructions(code, 133);
        QCOMPARE(usings.size(), 1);
        QCOMPARE(uint8_t(usings[0][0]), uint8_t(8));
        QCOMPARE(uint8_t(usings[0].back()), uint8_t(240));
        // G, "ab" and the FIFO as a device, in the constant form of the device number.
        const QList<QByteArray> puts = instructions(code, 130);
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts[0].left(9), QByteArray::fromHex("03"
                                                      "0000"
                                                      "00000000"
                                                      "0400"));

        // The FIFO's control block: its RAM address, LONG elements, 2^6 bytes and the buffer,
        // placed from the top of RAM on a boundary of its size.
        const QList<QByteArray> fifos = instructions(code, 80);
        QCOMPARE(fifos.size(), 1);
        QCOMPARE(fifos[0].size(), 10);
        const uint32_t control = wordAt(fifos[0], 0);
        QCOMPARE(uint8_t(fifos[0][4]), uint8_t(2));
        QCOMPARE(uint8_t(fifos[0][5]), uint8_t(6));
        const uint32_t buffer = wordAt(fifos[0], 6);
        QVERIFY(buffer != 0);
        QCOMPARE(buffer % 64, 0u);
        QVERIFY(buffer > control);
        // PUT_FIFO and GET_FIFO name the same control block behind their inactive handler.
        QByteArray handlerAndBlock(1, char(26));
        handlerAndBlock += QByteArray(fifos[0].constData(), 4);
        QCOMPARE(instructions(code, 85, handlerAndBlock).size(), 1);
        QCOMPARE(instructions(code, 86, handlerAndBlock).size(), 1);

        // A constant written to a low-level port takes the constant form: the value in one
        // byte, then the port address; a variable value keeps the variable form.
        QCOMPARE(instructions(code, 184), QList<QByteArray>{QByteArray::fromHex("03"
                                                                                "01000000")});
        QCOMPARE(instructions(code, 176).size(), 1);
        // SHIFT_OUT ends with the port and the clock and data pin masks.
        const QList<QByteArray> shifts = instructions(code, 192);
        QCOMPARE(shifts.size(), 1);
        QVERIFY(shifts[0].endsWith(QByteArray::fromHex("01000000"
                                                       "08"
                                                       "04")));
        // A whole port: the port, the mask, the marker of all pins, no second mask.
        const QList<QByteArray> ports = instructions(code, 160);
        QCOMPARE(ports.size(), 1);
        QVERIFY(ports[0].endsWith(QByteArray::fromHex("21537a"
                                                      "2000")));
        for (uint8_t opcode : {uint8_t(128), uint8_t(146), uint8_t(144), uint8_t(62), uint8_t(163), uint8_t(164), uint8_t(194), uint8_t(134)})
            QVERIFY2(instructions(code, opcode).size() == 1, qPrintable(QString::number(opcode)));
    }

    void fifoSizesRoundToPowersOfTwo_data()
    {
        QTest::addColumn<QByteArray>("declaration");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("exactly 64 bytes") << QByteArray("  FIFO E(16) OF LONG\r\n") << QStringList();
        QTest::newRow("rounded up") << QByteArray("  FIFO E(3) OF WORD\r\n")
                                    << QStringList{"prog.orv(5) : Warning[6260]: [260] Size of FIFO enhanced to 8"};
        QTest::newRow("no elements") << QByteArray("  FIFO E(0) OF BYTE\r\n")
                                     << QStringList{"prog.orv(5) : Warning[6260]: [260] Size of FIFO enhanced to 16"};
        QTest::newRow("too large") << QByteArray("  FIFO E(2147483648) OF BYTE\r\n")
                                   << QStringList{"prog.orv(5) : Error[6085]: [85] Maximum size for FIFO exceeded"};
    }

    void fifoSizesRoundToPowersOfTwo()
    {
        QFETCH(QByteArray, declaration);
        QFETCH(QStringList, messages);
        QStringList reported = compile(declaration);
        reported.removeAll(QStringLiteral("prog.orv(4) : Warning[6260]: [260] Size of FIFO enhanced to 16"));
        QCOMPARE(reported, messages);
    }

    void badStatementsAreReported_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("messages");
        const QByteArray head = "TASK MAIN\r\n  LONG G\r\n";
        QTest::newRow("FIFO outside MAIN")
            << QByteArray("TASK MAIN\r\nEND\r\nTASK T\r\n  FIFO E(16) OF BYTE\r\nEND\r\n")
            << QStringList{"prog.orv(4) : Error[6144]: [144] FIFO definition is only possible in task \"MAIN\""};
        QTest::newRow("device slot above 63")
            << head + "  INSTALL_DEVICE #70, \"UART\"\r\nEND\r\n"
            << QStringList{"prog.orv(3) : Error[-1]: Error: Maximum device number exceeded: 70"};
        QTest::newRow("driver that does not exist")
            << head + "  INSTALL_DEVICE #2, \"NOPE\"\r\nEND\r\n"
            << QStringList{"prog.orv(3) : Error[6002]: [2] Device driver file cannot be opened NOPE"};
        QTest::newRow("negative device number")
            << head + "  PRINT #-1, G\r\nEND\r\n"
            << QStringList{"prog.orv(3) : Error[6086]: [86] Maximum device number exceeded: -1"};
        QTest::newRow("negative port")
            << head + "  OUT -2, 255, G\r\nEND\r\n"
            << QStringList{"prog.orv(3) : Error[6096]: [96] Logic port number invalid"};
        QTest::newRow("pin out of range")
            << head + "  SHIFT_OUT 1, 9, 3, G, 8\r\nEND\r\n"
            << QStringList{"prog.orv(3) : Error[-1]: Pin number must be 0 to 7: 9"};
        QTest::newRow("REAL port value")
            << head + "  REAL R\r\n  OUT 1, 255, R\r\nEND\r\n"
            << QStringList{"prog.orv(4) : Error[6034]: [34] REAL invalid at this position"};
    }

    void badStatementsAreReported()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, messages);
        QCOMPARE(ConsoleCompilerProcess::compileProgram(m_dir.path(), source, driverFolderLine), messages);
    }
};

QTEST_GUILESS_MAIN(TestDeviceStatements)
#include "tst_devicestatements.moc"
