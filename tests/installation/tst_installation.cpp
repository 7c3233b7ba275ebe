#include "FunctionCatalog.h"
#include "CompilerState.h"
#include "HeaderInfoFile.h"
#include "InstallationLayout.h"
#include "InstalledFile.h"
#include "InstructionRecords.h"
#include "InstallationWriter.h"
#include "ModuleFile.h"
#include "ModuleGeneration.h"
#include "SystemImage.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>
#include <set>

namespace {

QString systemFolder()
{
    return QStringLiteral(ORVAN_PROGRAM_DIR "/Bin");
}

QVector<BuiltinFunctionSpec> catalog()
{
    QVector<BuiltinFunctionSpec> functions;
    QString error;
    if (!FunctionCatalog::read(QStringLiteral(ORVAN_SOURCE_DIR "/installation/data/functions.csv"), functions, error))
        qFatal("%s", qPrintable(error));
    return functions;
}

} // namespace

class TestInstallation : public QObject
{
    Q_OBJECT
private slots:
    void everyGeneration_data()
    {
        QTest::addColumn<int>("generation");
        for (int g = ModuleGenerations::first; g <= ModuleGenerations::last; ++g)
            QTest::newRow(qPrintable(ModuleGenerations::displayName(g))) << g;
    }
    void everyGeneration()
    {
        QFETCH(int, generation);
        const ModuleGenerations::SystemFileNames names = ModuleGenerations::systemFileNames(generation);
        const QDir folder(systemFolder());

        ModuleFile image(folder.filePath(QString::fromLatin1(names.systemImage)));
        QCOMPARE(image.status, int(ModuleFile::Valid));
        QStringList expected;
        for (const BuiltinFunctionSpec &function : catalog()) {
            if (function.name[0] >= 'B' && function.name[0] <= 'Y')
                expected << QString::fromLatin1(function.name);
        }
        QCOMPARE(image.functionNames(), expected);

        QVERIFY(HeaderInfoFile(folder.filePath(QString::fromLatin1(names.headerInfo))).isValid());

        resetCompilerState();
        compilerState().options.generation = quint8(generation);
        compilerState().options.systemPaths = systemFolder().toLatin1();
        QVERIFY(loadModuleSystemImage());
        QCOMPARE(buildSystemFunctionTable(), catalog().size());
        QCOMPARE(int(systemFunctionTable().records.size()), catalog().size());
        QByteArray second;
        QVERIFY(readSecondSystemFile(systemImageState().secondHeader.secondFileSize, second));
        QCOMPARE(uint32_t(second.size()), InstallationLayout::secondFileSize);
        QCOMPARE(compilerState().errorCount, qint16(0));
        releaseSystemFunctionTable();
        releaseSystemImage();
    }

    void headerInfoSlotsAreDistinctAndInsideTheSystemCode_data()
    {
        everyGeneration_data();
    }
    void headerInfoSlotsAreDistinctAndInsideTheSystemCode()
    {
        QFETCH(int, generation);
        QFile file(QDir(systemFolder()).filePath(QString::fromLatin1(ModuleGenerations::systemFileNames(generation).headerInfo)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray plain = InstalledFile::unseal(file.readAll());
        auto word = [&](int i) { return qFromLittleEndian<uint32_t>(plain.constData() + 4 * i); };
        const uint32_t base = word(0);
        const uint32_t headerLength = word(1);
        QCOMPARE(uint32_t(plain.size()) - 8 - headerLength, InstallationLayout::systemCodeSize);
        const int words = int(headerLength / 4);
        std::set<uint32_t> taken;
        for (int i = 2; i < 2 + words; ++i) {
            // Address-header word 47 is a count; the internal-flash words of later generations are no slots.
            if (i == 2 + 47 || word(i) == 0 || word(i) == base
                || word(i) == InstallationLayout::internalFlashSize || word(i) == InstallationLayout::internalFlashBaseGeneration4)
                continue;
            QVERIFY2(word(i) >= base + InstallationLayout::firstSlotOffset && word(i) < base + InstallationLayout::systemCodeSize,
                     qPrintable(QString::number(i)));
            QVERIFY2(taken.insert(word(i)).second, qPrintable(QString::number(i)));
        }
        QVERIFY(taken.size() >= 76);
    }

    void catalogNamesAreUniqueAndNoKeywordsOfTheLanguage()
    {
        // A built-in spelled like a keyword could never be called; the comparisons are the
        // operators' own spellings by design.
        const QList<QByteArray> keywords = InstallationWriter::keywordNames();
        QVERIFY(keywords.contains("PRINT"));
        QSet<QByteArray> names;
        for (const BuiltinFunctionSpec &function : catalog()) {
            QVERIFY2(!names.contains(function.name), function.name.constData());
            names.insert(function.name);
            QVERIFY2(!keywords.contains(function.name), function.name.constData());
        }
        for (const char *named : {"=", "<>", "<", "<=", ">", ">=", "FILL$", "SYSVAR$", "STR$", "STRI$", "CHR$"})
            QVERIFY2(names.contains(named), named);
    }

    void instructionListNamesTheFunctions()
    {
        QFile file(QStringLiteral(ORVAN_PROGRAM_DIR "/orvan_instructions_list.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
        QVERIFY(lines.contains("FILL$"));
        QVERIFY(lines.contains("WAIT_DURATION"));
        QVERIFY(lines.contains("ENDSWITCH"));
        QVERIFY(lines.contains("ABS"));
        QVERIFY(!lines.contains("<>"));
    }
};

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"
