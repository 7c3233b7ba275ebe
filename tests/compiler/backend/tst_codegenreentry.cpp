// Compiles of one process after each other, as the IDE runs them: a compile that a missing
// record stops in the middle of a condition leaves nothing behind for the next one.
#include "CompiledProgram.h"
#include "DriverCompile.h"
#include "InstalledSystemCopy.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

const QString installedDrivers = QStringLiteral(ORVAN_PROGRAM_DIR "/Drivers");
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
            qToLittleEndian<quint32>(0, image.data() + entry);
            return true;
        }));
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
