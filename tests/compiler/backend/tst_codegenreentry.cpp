// Compiles of one process after each other, as the IDE runs them: a compile that a missing
// record stops in the middle of a condition leaves nothing behind for the next one, and the
// records one compile found do not reach the next.
#include "CompiledProgram.h"
#include "DriverCompile.h"
#include "InstalledSystemCopy.h"
#include "LittleEndianBytes.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

const QString installedDrivers = QStringLiteral(ORVAN_PROGRAM_DIR "/Bin");
constexpr int generation = 1;
// Where the system image keeps the offset of its operator table, and the position of ">"
// (token 306) in that table.
constexpr int operatorTableWord = 12;
constexpr int greaterPosition = 25;

// Its code depends on whether the expression is generated for a condition or as an operand.
const QByteArray operandProgram = "TASK MAIN\r\n"
                                  "  LONG V\r\n"
                                  "  OUT 1, 255, V + 1\r\n"
                                  "END\r\n";
const QByteArray conditionProgram = "TASK MAIN\r\n"
                                    "  LONG V\r\n"
                                    "  IF V > 1 THEN\r\n"
                                    "    V = 0\r\n"
                                    "  ENDIF\r\n"
                                    "END\r\n";

// A sum whose BYTE operand is loaded into the second register and added there.
const QByteArray sumProgram = "TASK MAIN\r\n"
                              "  LONG V\r\n"
                              "  BYTE B\r\n"
                              "  V = V + B\r\n"
                              "END\r\n";
// The plus's place in the operator table, and the entry of its form for the second register.
constexpr int plusPosition = 0;
constexpr int secondRegisterEntry = 2;
constexpr int recordCodeOffset = 20;

// The position of record `entry` of the plus's record table; 0 outside the image.
qint64 plusRecord(const QByteArray &image, int entry)
{
    const auto word = [&image](qint64 at) -> qint64 {
        return at >= 0 && at + 4 <= image.size() ? qint64(qFromLittleEndian<quint32>(image.constData() + at)) : -1;
    };
    const qint64 table = word(word(operatorTableWord) + 2 + 4 * plusPosition);
    const qint64 record = word(table + 2 + 4 * entry);
    return record > 0 && record + recordCodeOffset < image.size() ? record : 0;
}

} // namespace

class TestCodegenReentry : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString systemFolder() const { return m_dir.filePath("Bin"); }

    // The code section of the program compiled in a folder of its own; empty when none was written.
    QByteArray compiledCode(const QString &name, const QByteArray &program, const QString &system, QList<int> &numbers)
    {
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder);
        numbers = DriverCompile::numbers(DriverCompile::run(folder, "1", program, installedDrivers, QByteArray(), system));
        return CompiledProgram::code(folder);
    }

private slots:
    // A copy of the installed system files whose image offers no record for ">".
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(systemFolder()));
        QVERIFY(InstalledSystemCopy::make(systemFolder(), generation, [](QByteArray &image) {
            if (image.size() < operatorTableWord + 4)
                return false;
            const uint32_t operators = qFromLittleEndian<quint32>(image.constData() + operatorTableWord);
            const qint64 entry = qint64(operators) + 2 + 4 * greaterPosition;
            if (entry + 4 > image.size())
                return false;
            putLittleEndian32(image, int(entry), 0);
            return true;
        }));
    }

    // The records an operator takes are the compile's own: a compile with other system files
    // between two with the installed ones takes its own record and changes neither.
    void operatorRecordsFollowEachCompilesImage()
    {
        const QString otherPlus = m_dir.filePath("BinOtherPlus");
        QVERIFY(QDir().mkpath(otherPlus));
        QVERIFY(InstalledSystemCopy::make(otherPlus, generation, [](QByteArray &image) {
            const qint64 record = plusRecord(image, secondRegisterEntry);
            if (!record)
                return false;
            image[int(record + recordCodeOffset)] = char(~image[int(record + recordCodeOffset)]);
            return true;
        }));
        const QString installed = QStringLiteral(ORVAN_PROGRAM_DIR "/Bin");
        QList<int> numbers;
        const QByteArray first = compiledCode("sum", sumProgram, installed, numbers);
        QVERIFY(numbers.isEmpty());
        QVERIFY(!first.isEmpty());
        const QByteArray other = compiledCode("otherPlus", sumProgram, otherPlus, numbers);
        QVERIFY(numbers.isEmpty());
        QCOMPARE(other.size(), first.size());
        QVERIFY(other != first);
        const QByteArray again = compiledCode("sumAgain", sumProgram, installed, numbers);
        QVERIFY(numbers.isEmpty());
        QCOMPARE(again.toHex(), first.toHex());
    }

    void aStopInsideAConditionLeavesNoConditionBehind()
    {
        QList<int> numbers;
        const QByteArray first = compiledCode("first", operandProgram, QStringLiteral(ORVAN_PROGRAM_DIR "/Bin"), numbers);
        QVERIFY(numbers.isEmpty());
        QVERIFY(!first.isEmpty());
        compiledCode("stopped", conditionProgram, systemFolder(), numbers);
        QCOMPARE(numbers, QList<int>{6200});
        const QByteArray again = compiledCode("again", operandProgram, QStringLiteral(ORVAN_PROGRAM_DIR "/Bin"), numbers);
        QVERIFY(numbers.isEmpty());
        QCOMPARE(again.toHex(), first.toHex());
    }
};

QTEST_GUILESS_MAIN(TestCodegenReentry)
#include "tst_codegenreentry.moc"
