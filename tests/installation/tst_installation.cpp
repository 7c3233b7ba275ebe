/*
 * Checks the generated system files of the installation against the function catalogue and against
 * what the compiler looks up in them. For each module generation the files are read raw through
 * ModuleFile, HeaderInfoFile and InstalledFile, and then through the compiler's own loaders, which
 * take generation and folder from the shared compiler state. That state must be reset and filled
 * in before loadModuleSystemImage, and the image must be loaded before records are looked up. The
 * remaining tests cover the catalogue itself: its string flags, its names, the parser of its data
 * file and the published list of instructions.
 */
#include "SysfileFixtures.h"
#include "compiler/backend/InstructionEmitter.h"
#include "compiler/backend/ProgramHeader.h"
#include "compiler/common/CommonState.h"
#include "compiler/common/CompilerState.h"
#include "compiler/sysfiles/FunctionRecordFormat.h"
#include "compiler/sysfiles/HeaderInfoFile.h"
#include "compiler/sysfiles/InstalledFile.h"
#include "compiler/sysfiles/InstructionRecords.h"
#include "compiler/sysfiles/ModuleFile.h"
#include "compiler/sysfiles/ModuleGeneration.h"
#include "compiler/sysfiles/SystemImage.h"
#include "installation/catalog/FunctionCatalog.h"
#include "installation/generator/InstallationLayout.h"
#include "installation/generator/InstallationWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <functional>
#include <set>

using namespace SysfileFixtures;

namespace {

QString systemFolder()
{
    return QStringLiteral(ORVAN_PROGRAM_DIR "/Bin");
}

// Reads a data file of the built-in functions with the given lines below the header.
bool readCatalog(const QByteArray &lines, QVector<BuiltinFunctionSpec> &functions, QString &error)
{
    // Deleted together with the file on return, so the catalogue has to be read before that.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("functions.csv")));
    // If the file cannot be written the result is false with error left empty. The tests of bad
    // lines also check the message, so they do not mistake this for a rejected line.
    if (!file.open(QIODevice::WriteOnly)
        || file.write("name;result;parameters;summary;attribute;conversion;stringflag\r\n" + lines) < 0)
        return false;
    // Closing writes out the buffer, since FunctionCatalog opens the file again by its name.
    file.close();
    return FunctionCatalog::read(file.fileName(), functions, error);
}

} // namespace

class TestInstallation : public QObject
{
    Q_OBJECT
private slots:
    // Also called by the _data slots of the other tests that run per generation, so a generation
    // added to the range is covered by all of them.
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
        for (const BuiltinFunctionSpec &function : installedFunctions()) {
            // The image lists only names that begin with B to Y: LEFT$ is expected there, ABS and
            // the comparison operators are not. The order is that of the catalogue.
            if (function.name[0] >= 'B' && function.name[0] <= 'Y')
                expected << QString::fromLatin1(function.name);
        }
        QCOMPARE(image.functionNames(), expected);

        QVERIFY(HeaderInfoFile(folder.filePath(QString::fromLatin1(names.headerInfo))).isValid());

        // The loader takes no arguments and works from the compiler state. Resetting comes first,
        // as it would otherwise discard the generation and the folder set here.
        resetCommonState();
        compilerState().options.generation = quint8(generation);
        compilerState().options.systemPaths = systemFolder().toLatin1();
        QVERIFY(loadModuleSystemImage());
        // The return value and the table are both compared with the catalogue, so a record that
        // was counted but not stored is noticed too.
        QCOMPARE(buildSystemFunctionTable(), installedFunctions().size());
        QCOMPARE(int(systemFunctionTable().records.size()), installedFunctions().size());
        QByteArray second;
        // The size comes from the second header of the loaded image, so this cannot run before
        // loadModuleSystemImage.
        QVERIFY(readSecondSystemFile(systemImageState().secondHeader.secondFileSize, second));
        QCOMPARE(uint32_t(second.size()), InstallationLayout::secondFileSize);
        QCOMPARE(compilerState().errorCount, qint16(0));
        // Byte 24 of each function record is the catalogue's string flag.
        const QVector<BuiltinFunctionSpec> functions = installedFunctions();
        // Record n belongs to catalogue entry n; the two lists share their order. A missing record
        // is reported by its function name, before it is dereferenced.
        for (int n = 0; n < functions.size(); ++n) {
            const FunctionRecord *record = lookupFunctionRecord(n, false);
            QVERIFY2(record, functions[n].name.constData());
            QCOMPARE(record->head[FunctionRecordFormat::stringFlagOffset], functions[n].stringFlag);
        }
        // Table and image are global state, released here so that the next generation starts
        // without them.
        releaseSystemFunctionTable();
        releaseSystemImage();
    }

    // A string function that reads a string argument is not plain: an assignment whose target
    // is also its argument must then go through a temporary. Every other function is plain.
    void stringFlagMarksTheStringFunctionsOfStringArguments()
    {
        QStringList notPlain;
        for (const BuiltinFunctionSpec &function : installedFunctions()) {
            // Both conditions are needed: a function that takes a string but returns a number gets
            // 0, and so does one that makes a string from numbers alone.
            const bool readsString = function.resultType == FunctionRecordFormat::stringResultType
                                     && function.parameterTypes.contains(FunctionRecordFormat::stringResultType);
            QVERIFY2(function.stringFlag == (readsString ? 1 : 0), function.name.constData());
            if (function.stringFlag)
                notPlain << QString::fromLatin1(function.name);
        }
        // Spelled out in catalogue order, so a new function of this kind has to be added here
        // deliberately.
        QCOMPARE(notPlain, (QStringList{"LCASE$", "LEFT$", "MID$", "RIGHT$", "UCASE$"}));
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
        // The file is stored sealed. Unsealed it holds two words, the base address and the header
        // length in bytes, then the header and then the system code.
        const QByteArray plain = InstalledFile::unseal(file.readAll());
        // Word i starts at byte 4 * i and is little-endian whatever machine runs the test.
        auto word = [&](int i) { return qFromLittleEndian<uint32_t>(plain.constData() + 4 * i); };
        const uint32_t base = word(0);
        const uint32_t headerLength = word(1);
        // Takes off the 8 bytes of the two leading words and the header; what remains must be
        // exactly the system code.
        QCOMPARE(uint32_t(plain.size()) - 8 - headerLength, InstallationLayout::systemCodeSize);
        // A header of 400 bytes, for example, would have 100 words, with i running from 2 to 101.
        const int words = int(headerLength / 4);
        std::set<uint32_t> taken;
        for (int i = 2; i < 2 + words; ++i) {
            // One address-header word is a count; the internal-flash words of later generations are no slots.
            if (i == 2 + ProgramHeader::firstErrorTextCountWord || word(i) == 0 || word(i) == base
                || word(i) == InstallationLayout::internalFlashSizeOf(generation)
                || word(i) == InstallationLayout::internalFlashBaseOf(generation))
                continue;
            // A slot is an absolute address, so the limits are moved by base. The upper one is
            // excluded, as it is the first address behind the code. The message gives the word's
            // position in the file.
            QVERIFY2(word(i) >= base + InstallationLayout::firstSlotOffset && word(i) < base + InstallationLayout::systemCodeSize,
                     qPrintable(QString::number(i)));
            // insert reports false for an address that is already in the set, which means that two
            // header words share one slot.
            QVERIFY2(taken.insert(word(i)).second, qPrintable(QString::number(i)));
        }
        // Guards against a header whose words are nearly all skipped above, for which the loop
        // would check next to nothing.
        QVERIFY(taken.size() >= 76);
    }

    // Every record the code generator looks up and every opcode of the statement code, on each
    // generation's generated image: a generator change that drops a record, moves a table or
    // remaps a statement opcode fails here for that generation.
    void codeGeneratorFindsItsRecords_data()
    {
        everyGeneration_data();
    }
    void codeGeneratorFindsItsRecords()
    {
        QFETCH(int, generation);
        // As in everyGeneration, the state is reset before the options are set, and both happen
        // before the image is loaded.
        resetCommonState();
        compilerState().options.generation = quint8(generation);
        compilerState().options.systemPaths = systemFolder().toLatin1();
        QVERIFY(loadModuleSystemImage());

        QStringList missing;
        // Collects failures instead of stopping at the first, so one run names every gap. The
        // lookup is passed as a function so that it runs inside the try: one that throws an int
        // counts as missing, as does a null record or one from the wrong table.
        const auto expect = [&missing](const QString &lookup, uint8_t table, const std::function<const InstructionRecord *()> &find) {
            const InstructionRecord *record = nullptr;
            try {
                record = find();
            } catch (int) {
            }
            if (!record || record->code[0] != InstallationLayout::instructionCodeTag || record->code[1] != table)
                missing << lookup;
        };
        using namespace InstallationLayout;
        // Access records: LONG and REAL operands of every symbol type, by storage class, as
        // constant or FIFO (class 3) and as array element (kind 5), loaded and stored.
        for (int16_t a : {2, 3})
            for (int16_t b = 0; b <= 3; ++b)
                for (uint8_t kind : {0, 1, 2, 3, 5})
                    for (uint8_t direction : {1, 2})
                        expect(QStringLiteral("access %1 %2 %3 %4").arg(a).arg(b).arg(kind).arg(direction),
                               direction == 1 ? LoadTable : StoreTable,
                               [=] { return lookupAccessInstruction(a, b, kind, direction, 0); });
        // Goes through 4 kinds, 2 directions and 2 flags, 16 lookups; as above, direction 1 must
        // come from the load table and 2 from the store table.
        for (uint8_t kind = 0; kind <= 3; ++kind)
            for (uint8_t direction : {1, 2})
                for (uint8_t flag : {0, 1})
                    expect(QStringLiteral("type %1 %2 %3").arg(kind).arg(direction).arg(flag),
                           direction == 1 ? LoadTable : StoreTable,
                           [=] { return lookupTypeInstruction(kind, direction, flag); });
        // The selector decides the table: 4 must lead to ElementTableA and 1 to ElementTableB.
        for (int16_t element = 0; element <= 3; ++element)
            for (int16_t type : {2, 3})
                for (uint8_t c : {0, 1, 2, 3, 5})
                    for (uint8_t selector : {4, 1})
                        expect(QStringLiteral("element %1 %2 %3 %4").arg(element).arg(type).arg(c).arg(selector),
                               selector == 4 ? ElementTableA : ElementTableB,
                               [=] { return lookupElementInstruction(element, type, c, selector, 0); });
        // Frame set-up, computed-operand end and block leave; 7 is also the filler's body.
        for (int index : {0, 3, 6, 7})
            expect(QStringLiteral("indexed %1").arg(index), IndexedTable, [=] { return instructionByIndex(index); });
        // Has to come before the next loop, which dereferences the records without checking them.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        // The third code byte of an indexed record repeats its index, so a shifted table is
        // noticed even if each entry exists.
        for (int index : {0, 3, 6, 7})
            QCOMPARE(int(instructionByIndex(index)->code[2]), index);

        // On every generation these opcodes must translate to themselves.
        for (uint8_t opcode : {Opcode::programStart, Opcode::taskEnd, Opcode::mainRelease, Opcode::interruptTaskEnd,
                               Opcode::nativeBlock, Opcode::ifThenElse, Opcode::switchIndex, Opcode::jump, Opcode::forLoop,
                               Opcode::next, Opcode::call, Opcode::returnFromSubroutine, Opcode::loop, Opcode::endLoop,
                               Opcode::switchNumeric, Opcode::switchString})
            QCOMPARE(translateOpcode(opcode), opcode);
        QCOMPARE(compilerState().errorCount, qint16(0));
        releaseSystemImage();
    }

    void catalogNamesAreUniqueAndNoKeywordsOfTheLanguage()
    {
        // A built-in spelled like a keyword could never be called; the comparisons are the
        // operators' own spellings by design.
        const QList<QByteArray> keywords = InstallationWriter::keywordNames();
        QVERIFY(keywords.contains("PRINT"));
        QSet<QByteArray> names;
        for (const BuiltinFunctionSpec &function : installedFunctions()) {
            QVERIFY2(!names.contains(function.name), function.name.constData());
            names.insert(function.name);
            QVERIFY2(!keywords.contains(function.name), function.name.constData());
        }
        for (const char *named : {"=", "<>", "<", "<=", ">", ">=", "FILL$", "SYSVAR$", "STR$", "STRI$", "CHR$"})
            QVERIFY2(names.contains(named), named);
    }

    void catalogTurnsTypesIntoCodes()
    {
        QVector<BuiltinFunctionSpec> functions;
        QString error;
        // One input for several liberties of the format: a blank line first, blanks around the
        // fields, a row of nothing but semicolons and an empty parameter list. Only the two real
        // functions may remain.
        QVERIFY2(readCatalog("\r\nLEFT$ ; STRING ;STRING, WORD;First characters.;3;200;1\r\n;;;;;;\r\nTICK;LONG;;Time.;0;0;0\r\n",
                             functions, error),
                 qPrintable(error));
        QCOMPARE(functions.size(), 2);
        QCOMPARE(functions[0].name, QByteArray("LEFT$"));
        QCOMPARE(functions[0].resultType, uint8_t(4));
        // STRING has code 4 and WORD code 1, in the order of the parameters. LONG, the result of
        // TICK below, is 2.
        QCOMPARE(functions[0].parameterTypes, (QVector<uint8_t>{4, 1}));
        QCOMPARE(functions[0].summary, QStringLiteral("First characters."));
        QCOMPARE(functions[0].attribute, uint8_t(3));
        // 200 does not fit a signed byte, so this also checks that the value is kept unsigned.
        QCOMPARE(functions[0].conversion, uint8_t(200));
        QCOMPARE(functions[0].stringFlag, uint8_t(1));
        QCOMPARE(functions[1].stringFlag, uint8_t(0));
        QCOMPARE(functions[1].resultType, uint8_t(2));
        QVERIFY(functions[1].parameterTypes.isEmpty());
    }

    void catalogRejectsMalformedLines_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown result") << QByteArray("ABS;REALS;REAL;x;0;0;0\n") << "ABS: unknown result type";
        QTest::newRow("unknown parameter") << QByteArray("ABS;REAL;TEXT;x;0;0;0\n") << "ABS: unknown parameter type";
        QTest::newRow("17 parameters") << QByteArray("MAX;REAL;") + QByteArray("REAL,").repeated(17) + ";x;0;0;0\n"
                                       << "MAX: unknown parameter type or too many";
        // 256 is the first value that does not fit into a byte.
        QTest::newRow("attribute above a byte") << QByteArray("ABS;REAL;REAL;x;256;0;0\n") << "ABS: attribute, conversion and string flag";
        // A row needs seven fields. This one has five and the next has six, and both get the same
        // message as a value out of range.
        QTest::newRow("conversion missing") << QByteArray("ABS;REAL;REAL;x;0\n") << "ABS: attribute, conversion and string flag";
        QTest::newRow("string flag missing") << QByteArray("ABS;REAL;REAL;x;0;0\n") << "ABS: attribute, conversion and string flag";
        QTest::newRow("name of 21 characters") << QByteArray("ABCDEFGHIJKLMNOPQRSTU;REAL;REAL;x;0;0;0\n") << "too long";
        QTest::newRow("dotted name") << QByteArray("A.B;REAL;REAL;x;0;0;0\n") << "A.B: too long, dotted";
        // The second ABS has other types, but the name alone decides; there is no overloading.
        QTest::newRow("repeated name") << QByteArray("ABS;REAL;REAL;x;0;0;0\nABS;LONG;LONG;y;0;0;0\n") << "repeated name";
    }
    void catalogRejectsMalformedLines()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, message);
        QVector<BuiltinFunctionSpec> functions;
        QString error;
        QVERIFY(!readCatalog(lines, functions, error));
        // Only a part of the message is compared, so its wording around that part may change.
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void instructionListNamesTheFunctions()
    {
        QFile file(QStringLiteral(ORVAN_PROGRAM_DIR "/orvan_instructions_list.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Splitting at either character makes an empty piece between CR and LF, which
        // SkipEmptyParts drops, so the test works with both kinds of line end.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
        QVERIFY(lines.contains("FILL$"));
        QVERIFY(lines.contains("WAIT_DURATION"));
        QVERIFY(lines.contains("ENDSWITCH"));
        QVERIFY(lines.contains("ABS"));
        // The comparison operators are in the catalogue but are left out of this list.
        QVERIFY(!lines.contains("<>"));
    }
};

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"
