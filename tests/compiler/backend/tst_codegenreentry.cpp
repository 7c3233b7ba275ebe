// Compiles of one process after each other, as the IDE runs them: a compile that a missing
// record stops in the middle of a condition leaves nothing behind for the next one.
#include "DriverCompile.h"

#include "backend/RunFile.h"
#include "sysfiles/InstalledFile.h"
#include "sysfiles/ModuleGeneration.h"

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
        RunFile::Contents contents;
        const QByteArray bytes = DriverCompile::readFile(QDir(folder).filePath(QStringLiteral("prog") + QLatin1String(ModuleGenerations::extensions(generation).run)));
        if (bytes.isEmpty() || !RunFile::read(bytes, contents, nullptr))
            return QByteArray();
        for (size_t i = 0; i < contents.sections.size(); ++i) {
            if (contents.sections[i].name == ".OVCODE")
                return contents.sectionBytes[i];
        }
        return QByteArray();
    }

private slots:
    // A copy of the installed system files whose image offers no record for ">".
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QDir installed(QStringLiteral(ORVAN_PROGRAM_DIR "/Bin"));
        QVERIFY(QDir().mkpath(systemFolder()));
        for (const QString &name : installed.entryList(QDir::Files))
            QVERIFY(QFile::copy(installed.filePath(name), QDir(systemFolder()).filePath(name)));
        const QString image = QDir(systemFolder()).filePath(QString::fromLatin1(ModuleGenerations::systemFileNames(generation).systemImage));
        QByteArray plain = InstalledFile::unseal(DriverCompile::readFile(image));
        QVERIFY(plain.size() > operatorTableWord + 4);
        const uint32_t operators = qFromLittleEndian<quint32>(plain.constData() + operatorTableWord);
        const int entry = int(operators) + 2 + 4 * greaterPosition;
        QVERIFY(entry + 4 <= plain.size());
        qToLittleEndian<quint32>(0, plain.data() + entry);
        QVERIFY(DriverCompile::writeFile(image, InstalledFile::seal(plain)));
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
