// The operands of CALL in whole compiles of the console compiler, read back from the run file.
// The module pushes the callee's frame before it runs the code that computes an array
// argument, so that code must find the caller's locals the frame's size further on.
#include "CompiledProgram.h"
#include "ConsoleCompilerProcess.h"

#include "runfile/RunFile.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Generation 1: 0x80, one opcode byte, a 2-byte length; then the frame size (2 bytes) and the
// operand count.
constexpr int frameField = 4;
constexpr int operandsStart = 7;
constexpr int calleeAddressSize = 4;
constexpr int callLine = 11;
constexpr uint8_t localLongOperand = 0xC2;

// S's frame grows with its padding; T holds the call on line 11.
QByteArray program(const QByteArray &call, int padding)
{
    return "ARRAY G(10) OF LONG\r\n"
           "TASK MAIN\r\n"
           "  CALL T()\r\n"
           "END\r\n"
           "SUB S(LONG X; LONG Y)\r\n"
           "  ARRAY PAD("
           + QByteArray::number(padding)
           + ") OF BYTE\r\n"
             "END\r\n"
             "SUB T()\r\n"
             "  ARRAY C(10) OF LONG\r\n"
             "  LONG I, K\r\n"
           + call + "\r\nEND\r\n";
}

// The whole instruction that the line's code begins with.
QByteArray instructionAtLine(const QString &folder, int line)
{
    RunFile::Contents contents;
    const int index = CompiledProgram::read(folder, contents) ? CompiledProgram::sectionIndex(contents, ".OVCODE") : -1;
    if (index < 0)
        return QByteArray();
    const QByteArray &code = contents.sectionBytes[size_t(index)];
    for (const RunFile::LineEntry &entry : contents.lines) {
        const qint64 at = qint64(entry.value) - contents.sections[size_t(index)].address;
        if (entry.line != line || at < 0 || at + 4 > code.size())
            continue;
        const int length = qFromLittleEndian<quint16>(code.constData() + at + 2);
        return code.mid(int(at), 4 + length);
    }
    return QByteArray();
}

int word16(const QByteArray &bytes, int at)
{
    return at >= 0 && at + 2 <= bytes.size() ? qFromLittleEndian<quint16>(bytes.constData() + at) : -1;
}

struct ShiftedField
{
    int position;
    int before;
    int after;
};

// The fields behind the operand count that differ between the two forms of the instruction.
QList<ShiftedField> differingFields(const QByteArray &before, const QByteArray &after)
{
    QList<ShiftedField> fields;
    for (int i = operandsStart; i < before.size() - calleeAddressSize; ++i) {
        if (before[i] == after[i])
            continue;
        fields.append({i, word16(before, i), word16(after, i)});
        ++i;
    }
    return fields;
}

} // namespace

class TestCallArguments : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QByteArray compiledCall(const QByteArray &call, int padding)
    {
        const QStringList messages = ConsoleCompilerProcess::compileProgram(m_dir.path(), program(call, padding));
        if (!messages.isEmpty()) {
            qWarning() << messages;
            return QByteArray();
        }
        return instructionAtLine(m_dir.path(), callLine);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    // Each call is compiled with two frame sizes of its callee. Exactly the caller's local
    // offsets inside the code of array arguments move with the frame; the plain local I keeps
    // its own offset, which the first moved field (the load of I) must equal plus the frame.
    void arrayArgumentsFindTheCallersLocalsBehindTheFrame_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<int>("movedFields");
        QTest::addColumn<int>("plainOperand"); // position of I's operand; negative from the end, 0 none

        const int last = -(3 + calleeAddressSize);
        QTest::newRow("element with a local index") << QByteArray("  CALL S(C(I), I)") << 2 << last;
        QTest::newRow("index expression computed first") << QByteArray("  CALL S(C(I + 1), I)") << 2 << last;
        QTest::newRow("element after a plain local") << QByteArray("  CALL S(I, C(I))") << 2 << operandsStart;
        QTest::newRow("two elements") << QByteArray("  CALL S(C(I), C(K + 1))") << 4 << 0;
        QTest::newRow("global array, local index") << QByteArray("  CALL S(G(I), I)") << 1 << last;
        QTest::newRow("global array, constant index") << QByteArray("  CALL S(G(3), I)") << 0 << last;
    }

    void arrayArgumentsFindTheCallersLocalsBehindTheFrame()
    {
        QFETCH(QByteArray, call);
        QFETCH(int, movedFields);
        QFETCH(int, plainOperand);
        const QByteArray small = compiledCall(call, 1);
        const QByteArray large = compiledCall(call, 65);
        QVERIFY(!small.isEmpty());
        QCOMPARE(large.size(), small.size());
        const int frame = word16(small, frameField);
        const int growth = word16(large, frameField) - frame;
        QVERIFY(growth > 0);

        const QList<ShiftedField> fields = differingFields(small, large);
        QCOMPARE(fields.size(), movedFields);
        for (const ShiftedField &field : fields) {
            QVERIFY2(field.after - field.before == growth, qPrintable(QStringLiteral("field at %1 moved from %2 to %3, the frame by %4")
                                                                          .arg(field.position)
                                                                          .arg(field.before)
                                                                          .arg(field.after)
                                                                          .arg(growth)));
        }
        if (plainOperand == 0)
            return;
        const int at = plainOperand > 0 ? plainOperand : small.size() + plainOperand;
        QCOMPARE(uint8_t(small[at]), localLongOperand);
        if (movedFields > 0)
            QCOMPARE(fields.first().before, word16(small, at + 1) + frame);
    }
};

QTEST_GUILESS_MAIN(TestCallArguments)
#include "tst_callarguments.moc"
