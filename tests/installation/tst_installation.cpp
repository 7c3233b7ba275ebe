#include "FunctionCatalog.h"
#include "HeaderInfoFile.h"
#include "InstallationWriter.h"
#include "ModuleFile.h"
#include "ModuleGeneration.h"

#include <QDir>
#include <QFile>
#include <QtTest>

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
        QVERIFY(QFile::exists(folder.filePath(QString::fromLatin1(names.secondSystemCode))));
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
