/*
 * Loads built system images and second system files through the compiler's own functions and
 * checks the shared state they fill, the numbered messages they send and what a trial load leaves
 * behind. Each test first calls prepare, which empties the system folder, selects a generation and
 * clears the recorded messages; then it writes its files, loads, and compares the messages
 * received through OrvanCompiler's signal. Damage goes into the plain bytes, where sealing makes
 * the checksum right again, or into the sealed ones. The last tests follow a trial load into the
 * compile's load, which takes over its reading once.
 */
#include "SysfileFixtures.h"
#include "SystemImageInstall.h"
#include "common/Arena.h"
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "driver/OrvanCompiler.h"
#include "installation/generator/SystemFileBuilder.h"
#include "runfile/KeyStream.h"
#include "sysfiles/ChecksummedFile.h"
#include "sysfiles/InstalledFile.h"
#include "sysfiles/SysfilesState.h"
#include "sysfiles/SystemImage.h"
#include "sysfiles/SystemImageFormat.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <functional>

using namespace SysfileFixtures;
namespace Format = SystemImageFormat;

namespace {

using Change = std::function<void(SystemFileSpec &)>;
using Patch = std::function<void(QByteArray &)>;

// Overwrites four bytes in place, lowest first. The bytes are not extended, so at + 4 has to lie
// within them.
void putWord(QByteArray &bytes, int at, uint32_t value)
{
    qToLittleEndian<uint32_t>(value, bytes.data() + at);
}

} // namespace

// QtTest keeps column values by their meta type, so both function types have to be declared, at
// global scope, before a column or QFETCH uses them.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Patch)

class TestSystemImage : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Set in initTestCase, and prepare may run only after that: QDir takes an empty path as the
    // working directory, and prepare deletes the folder with all it holds.
    QString m_sys;
    std::unique_ptr<OrvanCompiler> m_job;
    // Filled by the signal connected in initTestCase and emptied by prepare, so a test sees only
    // the messages of its own loads.
    QList<int> m_numbers;
    QStringList m_texts;

    void prepare(int generation)
    {
        // The folder is made anew so that no image of an earlier row, in whatever letter case, is
        // found in place of the one under test.
        QDir(m_sys).removeRecursively();
        QDir().mkpath(m_sys);
        selectSystemFolder(m_sys, generation);
        // The search for an image looks into this file's folder, src, before the system folder.
        // prepare does not clean src, so a test that puts a file there has to remove it.
        compilerState().options.intermediateName = m_dir.filePath("src/main.oip").toLatin1();
        m_numbers.clear();
        m_texts.clear();
    }
    // Writes the image of a generation, plain bytes changed before sealing when asked.
    void writeImage(const SystemFileSpec &spec, const QString &name, const Patch &patch = {}, bool badChecksum = false)
    {
        QByteArray plain = SystemFileBuilder::systemImage(spec);
        if (patch)
            patch(plain);
        QByteArray sealed = InstalledFile::seal(plain);
        // The last four bytes are the stored sum. Changing one of them spoils the checksum and
        // leaves the contents as built.
        if (badChecksum)
            sealed[sealed.size() - 1] = char(sealed[sealed.size() - 1] ^ 0x5A);
        writeFile(m_sys, name, sealed);
    }

private slots:
    void initTestCase()
    {
        m_sys = m_dir.filePath("sys");
        QDir().mkpath(m_dir.filePath("src"));
        m_job = std::make_unique<OrvanCompiler>(QString(), nullptr, OrvanCompiler::englishLanguage);
        // Sender and receiver live in the same thread, so the function runs inside the emit and
        // the lists are complete as soon as a load returns.
        connect(m_job.get(), &OrvanCompiler::signalCompileMessage, this,
                [this](QString text, int number, QString, int, int) { m_numbers << number; m_texts << text; });
    }
    void cleanup()
    {
        // Runs after each row, so that an image loaded by one does not carry over into the next.
        releaseSystemImage();
    }

    void validImagesOfEveryGeneration_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("extended");
        QTest::newRow("1") << 1 << 2 << false;
        // 259 is 0x0103, and generation 2 needs that whole number: refusedImages expects a plain 3
        // to be turned down under .oa2.
        QTest::newRow("2") << 2 << 259 << true;
        QTest::newRow("3") << 3 << 3 << true;
        QTest::newRow("4") << 4 << 3 << true;
        QTest::newRow("5") << 5 << 3 << true;
    }
    void validImagesOfEveryGeneration()
    {
        QFETCH(int, generation);
        QFETCH(int, format);
        QFETCH(bool, extended);
        prepare(generation);
        SystemFileSpec spec(generation);
        // The file is named in upper case while the state holds the name to look for, so each row
        // also needs a search that ignores the letter case.
        writeImage(spec, QString::fromLatin1(systemImageState().names.systemImage).toUpper());
        QVERIFY(loadModuleSystemImage());
        QCOMPARE(m_numbers, QList<int>());
        const SystemImageState &image = systemImageState();
        QCOMPARE(int(image.secondHeader.formatNumber), format);
        // The image in memory is rounded up to whole kilobytes, but the size word in its header
        // stays the exact length of the file.
        QCOMPARE(image.image.size() % 1024, 0);
        QCOMPARE(uint32_t(image.header[Format::H0FileSize]), uint32_t(QFileInfo(QString::fromLatin1(image.resolvedName)).size()));
        QCOMPARE(systemHasHeaderWordA(), extended);
        QCOMPARE(image.identificationAreaSize, extended ? 64u : 0u);
        QCOMPARE(image.opcodePairs.size(), extended ? 8 : 0);
        QVERIFY(systemSupportsInterrupts());
        QVERIFY(systemSupportsInitializations());
    }

    void refusedImages_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Change>("change");
        QTest::addColumn<Patch>("patch");
        QTest::addColumn<bool>("badChecksum");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("message");
        // Empty functions, which refusedImages and writeImage test before calling, so these rows
        // take the image as built.
        const Change none;
        const Patch untouched;
        // Captures by value, because the patch is stored in the row and runs long after this call
        // has returned.
        auto plain = [](int at, uint32_t value) { return Patch([=](QByteArray &b) { putWord(b, at, value); }); };
        // A right size word or a right checksum is enough for an image to load. Only with both
        // wrong, two rows below, is it refused.
        QTest::newRow("size word wrong, checksum right") << 1 << "oac0100.oac" << none << plain(4, 12345) << false << true << -1;
        QTest::newRow("checksum wrong, size word right") << 1 << "oac0100.oac" << none << untouched << true << true << -1;
        QTest::newRow("both wrong") << 1 << "oac0100.oac" << none << plain(4, 12345) << true << false << 6005;
        QTest::newRow("wrong magic") << 3 << "oac0100.oa3" << none << plain(0, 0x12345678) << false << false << 6005;
        QTest::newRow(".oa2 with format 3") << 2 << "oac0100.oa2" << Change([](SystemFileSpec &s) { s.formatNumber = 3; }) << untouched << false << false << 6004;
        // Format 0 loads in generation 1, though the builder's own number is 2, while 4 is
        // refused. In these rows 6004 answers a format or variant that does not fit, and 6005 a
        // damaged file.
        QTest::newRow(".oac with format 0") << 1 << "oac0100.oac" << Change([](SystemFileSpec &s) { s.formatNumber = 0; }) << untouched << false << true << -1;
        QTest::newRow(".oac with format 4") << 1 << "oac0100.oac" << Change([](SystemFileSpec &s) { s.formatNumber = 4; }) << untouched << false << false << 6004;
        QTest::newRow("variant 5 without variant flag") << 3 << "oac0100.oa3" << Change([](SystemFileSpec &s) { s.variantId = 5; }) << untouched << false << false << 6004;
        // The same variant as in the row above, which was refused. The flag alone makes the
        // difference.
        QTest::newRow("variant 5 with variant flag") << 3 << "oac0100.oa3" << Change([](SystemFileSpec &s) { s.variantId = 5; s.variantFlag = 1; }) << untouched << false << true << -1;
        QTest::newRow("second header beyond the end") << 1 << "oac0100.oac" << none << plain(8, 0xFFFFFF00) << false << false << 6005;
        QTest::newRow("extended second header cut by the end") << 4 << "oac0100.oap" << none
                                                               << Patch([](QByteArray &b) {
                                                                      // A header of the extended format, whose pair table would run past the end.
                                                                      const int at = b.size() - 35;
                                                                      // 35 bytes before the end is still inside the file,
                                                                      // and bytes 12 and 13 of the header make the format
                                                                      // number 3, lowest byte first. The format is
                                                                      // therefore accepted, and the refusal is 6005 for
                                                                      // the bytes that are not there.
                                                                      putWord(b, 8, uint32_t(at));
                                                                      b[at + 12] = 3;
                                                                      b[at + 13] = 0;
                                                                  })
                                                               << false << false << 6005;
        // The checksum is right as in the first row, but the image is built to the length in the
        // size word. 12345 needs 13312 bytes, whereas this value would need almost 4 GB and is
        // refused.
        QTest::newRow("size word beyond any installed file") << 1 << "oac0100.oac" << none << plain(4, 0xFFFFFFF0) << false << false << 6005;
    }
    void refusedImages()
    {
        QFETCH(int, generation);
        QFETCH(QString, name);
        QFETCH(Change, change);
        QFETCH(Patch, patch);
        QFETCH(bool, badChecksum);
        QFETCH(bool, loads);
        QFETCH(int, message);
        prepare(generation);
        SystemFileSpec spec(generation);
        if (change)
            change(spec);
        writeImage(spec, name, patch, badChecksum);
        QCOMPARE(loadSelectedSystemImage(), loads);
        // A message of -1 means that none may be sent. Comparing whole lists also catches a second
        // message.
        QCOMPARE(m_numbers, message < 0 ? QList<int>() : QList<int>{message});
        // If no message came, value(0) gives an empty text, and the check fails instead of reading
        // past the list.
        if (!loads)
            QVERIFY(m_texts.value(0).endsWith(QString::fromLatin1(systemImageState().names.systemImage)));
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("message");
        const QByteArray good = InstalledFile::seal(SystemFileBuilder::systemImage(SystemFileSpec(1)));
        QTest::newRow("zero length") << QByteArray() << "oac0100.oac" << 6005;
        QTest::newRow("truncated") << good.left(good.size() / 3) << "oac0100.oac" << 6005;
        // The checksum is right for these 20 bytes, so it is the incomplete header that refuses
        // them.
        QTest::newRow("truncated inside the header, resealed") << InstalledFile::seal(InstalledFile::unseal(good).left(20)) << "oac0100.oac" << 6005;
        QTest::newRow("random") << QByteArray(5000, '\x5C') << "oac0100.oac" << 6005;
        // An empty file of another name is written, so the image itself is not found: 6003,
        // against 6005 for a file that is found but does not hold up.
        QTest::newRow("missing file") << QByteArray() << "other.oac" << 6003;
    }
    void badFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        prepare(1);
        writeFile(m_sys, name, bytes);
        QVERIFY(!loadSelectedSystemImage());
        QTEST(m_numbers.value(0), "message");
        QCOMPARE(m_numbers.size(), 1);
    }

    void imageOfAnotherGenerationIsCorrupt()
    {
        prepare(2);
        // A whole generation 1 image under the generation 2 name. Its checksum is right, and it is
        // refused as damaged, 6005, not for its format, 6004.
        writeImage(SystemFileSpec(1), "oac0100.oa2");
        QVERIFY(!loadSelectedSystemImage());
        QCOMPARE(m_numbers, QList<int>{6005});
    }

    void wrongPairMagicTakesNoPairTable()
    {
        prepare(3);
        SystemFileSpec spec(3);
        // A pair table magic that does not match is no reason to refuse the image. The load
        // succeeds without the eight pairs that generation 3 otherwise gives.
        spec.pairTableMagic = 0x11111111;
        spec.interruptsFlag = 0;
        writeImage(spec, "oac0100.oa3");
        QVERIFY(loadSelectedSystemImage());
        QCOMPARE(systemImageState().opcodePairs.size(), 0);
        QVERIFY(!systemSupportsInterrupts());
        QVERIFY(systemSupportsInitializations());
        // With no image loaded, interrupts count as supported, so the opposite answer above came
        // from the image's flag.
        releaseSystemImage();
        QVERIFY(systemSupportsInterrupts());
    }

    void ramWindow_data()
    {
        QTest::addColumn<uint32_t>("base");
        QTest::addColumn<uint32_t>("end");
        QTest::addColumn<uint32_t>("newEnd");
        // The image's RAM base is 0x7E0000.
        QTest::newRow("image base above the end") << 0x700000u << 0x708000u << 0x7E8000u;
        // In the row above, the window of 0x8000 bytes moves along with the base and ends at
        // 0x7E0000 + 0x8000 = 0x7E8000. Here the new base is still below the end, so the end
        // stays.
        QTest::newRow("image base inside the window") << 0x700000u << 0x800000u << 0x800000u;
        QTest::newRow("image base below the window") << 0x800000u << 0x800000u << 0x800000u;
    }
    void ramWindow()
    {
        QFETCH(uint32_t, base);
        QFETCH(uint32_t, end);
        prepare(1);
        // The load replaces these options with values taken from the image, so each row sets them
        // again before it loads.
        compilerState().options.ramBase = base;
        compilerState().options.ramEnd = end;
        writeImage(SystemFileSpec(1), "oac0100.oac");
        QVERIFY(loadSelectedSystemImage());
        QCOMPARE(compilerState().options.ramBase, 0x7E0000u);
        QTEST(compilerState().options.ramEnd, "newEnd");
    }

    // Rows change the plain file before sealing (`plain`) or the sealed file (`stored`).
    void secondSystemFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Patch>("plain");
        QTest::addColumn<Patch>("stored");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("message");
        // The fixed seed gives the same bytes on each run. The length does not change, so these
        // rows are not turned away as too short.
        const Patch randomBytes = [](QByteArray &b) {
            QRandomGenerator random(17);
            for (char &c : b)
                c = char(random.generate());
        };
        QTest::newRow("valid") << "oac0100_.oa3" << Patch() << Patch() << true << -1;
        QTest::newRow("letter case differs") << "OAC0100_.OA3" << Patch() << Patch() << true << -1;
        // Only as many bytes as the image expects are handed over, and the 1000 extra ones are
        // dropped without a message.
        QTest::newRow("longer than expected") << "oac0100_.oa3" << Patch([](QByteArray &b) { b.append(1000, '\x11'); })
                                              << Patch() << true << -1;
        QTest::newRow("missing") << "absent" << Patch() << Patch() << false << 6003;
        // The first stored byte has weight 1, so this flip moves the sum by just one, which has to
        // be enough.
        QTest::newRow("bad checksum") << "oac0100_.oa3" << Patch() << Patch([](QByteArray &b) { b[0] = char(b[0] ^ 1); })
                                      << false << 6005;
        // In the built file the header starts at byte 16, with its format number 12 bytes in. The
        // word at byte 12, changed in the next row, holds the header's offset.
        QTest::newRow("format number") << "oac0100_.oa3" << Patch([](QByteArray &b) { b[16 + 12] = 9; }) << Patch() << false << 6004;
        QTest::newRow("header offset outside") << "oac0100_.oa3" << Patch([](QByteArray &b) { putWord(b, 12, 0xFFFFFFFF); })
                                               << Patch() << false << 6005;
        QTest::newRow("random bytes, sealed") << "oac0100_.oa3" << randomBytes << Patch() << false << 6005;
        QTest::newRow("random bytes, unsealed") << "oac0100_.oa3" << Patch() << randomBytes << false << 6005;
        // The linking names a file shorter than the image expects, so the reader stays silent.
        QTest::newRow("shorter than expected") << "oac0100_.oa3" << Patch([](QByteArray &b) { b.truncate(100); }) << Patch()
                                               << false << -1;
        QTest::newRow("zero-length, sealed") << "oac0100_.oa3" << Patch([](QByteArray &b) { b.clear(); }) << Patch()
                                             << false << -1;
        // Not even a stored checksum is left here, yet no 6005 comes: the length decides before
        // the contents do.
        QTest::newRow("zero-length file") << "oac0100_.oa3" << Patch() << Patch([](QByteArray &b) { b.clear(); })
                                          << false << -1;
    }
    void secondSystemFile()
    {
        QFETCH(QString, name);
        QFETCH(Patch, plain);
        QFETCH(Patch, stored);
        QFETCH(bool, read);
        QFETCH(int, message);
        prepare(3);
        const SystemFileSpec spec(3);
        writeImage(spec, "oac0100.oa3");
        // The image has to be loaded first, because its second header tells how long the second
        // file should be.
        QVERIFY(loadSelectedSystemImage());
        const QByteArray original = SystemFileBuilder::secondSystemCodeFile(spec);
        QByteArray changed = original;
        if (plain)
            plain(changed);
        QByteArray sealed = InstalledFile::seal(changed);
        if (stored)
            stored(sealed);
        writeFile(m_sys, name, sealed);
        const uint32_t expected = systemImageState().secondHeader.secondFileSize;
        QByteArray bytes;
        QCOMPARE(readSecondSystemFile(expected, bytes), read);
        QCOMPARE(m_numbers, message < 0 ? QList<int>() : QList<int>{message});
        if (read) {
            QCOMPARE(bytes, original.left(int(expected)));
            QCOMPARE(systemImageState().secondFile.header.formatNumber, uint16_t(3));
        }
    }

    // A second file larger than any installed file is not read at all.
    void oversizedSecondSystemFile()
    {
        prepare(3);
        writeImage(SystemFileSpec(3), "oac0100.oa3");
        QVERIFY(loadSelectedSystemImage());
        QFile file(writeFile(m_sys, "oac0100_.oa3", QByteArray()));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(ChecksummedFile::maximumSize + 1));
        file.close();
        QByteArray bytes;
        QVERIFY(!readSecondSystemFile(systemImageState().secondHeader.secondFileSize, bytes));
        // A file that is too large is reported with the same number as a missing one, not as
        // damaged.
        QCOMPARE(m_numbers, QList<int>{6003});
        QVERIFY(bytes.isEmpty());
    }

    // The image holds the file's bytes up to its size word, then zeros up to whole kilobytes,
    // whether the compile's load reads the file or takes what the trial load read.
    void imageIsTheFileUpToItsSizeWord_data()
    {
        QTest::addColumn<int>("sizeChange");
        QTest::addColumn<bool>("afterTrial");
        for (const bool trial : {false, true}) {
            const char *how = trial ? "after a trial" : "read";
            QTest::addRow("size of the file, %s", how) << 0 << trial;
            QTest::addRow("size word 700 below the file, %s", how) << -700 << trial;
            QTest::addRow("size word 3000 beyond the file, %s", how) << 3000 << trial;
        }
    }
    void imageIsTheFileUpToItsSizeWord()
    {
        QFETCH(int, sizeChange);
        QFETCH(bool, afterTrial);
        // Clears a trial reading that an earlier test may have left, which the load below would
        // take in place of this row's file.
        resetSysfilesState();
        prepare(3);
        QByteArray plain = SystemFileBuilder::systemImage(SystemFileSpec(3));
        // Sealing adds four bytes, so plain.size() + 4 is the length of the file on disk, and
        // sizeChange counts from there.
        const uint32_t imageSize = uint32_t(plain.size() + 4 + sizeChange);
        putWord(plain, Format::headerOffset + 4 * Format::H0FileSize, imageSize);
        const QByteArray sealed = InstalledFile::seal(plain);
        writeFile(m_sys, "oac0100.oa3", sealed);
        if (afterTrial)
            QVERIFY(trialLoadSystemImage());
        QVERIFY(loadSelectedSystemImage());
        QCOMPARE(m_numbers, QList<int>());

        QByteArray expected = sealed;
        KeyStream stream;
        stream.scrambleSeedRead();
        stream.scrambleBuffer(expected);
        // Cuts only when the size word is below the length of the file. With a larger one nothing
        // is removed, and the zeros added next make up the difference.
        expected.truncate(int(imageSize));
        // A size word of 5000 gives (5000 + 1023) / 1024 = 5 kilobytes, or 5120 bytes, the last
        // 120 of them zeros if the file is long enough. After the cut the number of zeros cannot
        // be negative.
        expected.append(QByteArray(int((imageSize + 1023) / 1024 * 1024) - expected.size(), '\0'));
        QCOMPARE(systemImageState().image.size(), expected.size());
        QVERIFY(systemImageState().image == expected);
    }

    // The compile's load takes what the trial load read instead of reading the file again,
    // and only once; a failed trial leaves nothing behind.
    void compileLoadTakesTheTrialReading_data()
    {
        QTest::addColumn<bool>("trialSucceeds");
        QTest::newRow("trial loaded") << true;
        QTest::newRow("trial failed") << false;
    }
    void compileLoadTakesTheTrialReading()
    {
        QFETCH(bool, trialSucceeds);
        resetSysfilesState();
        prepare(3);
        const SystemFileSpec spec(3);
        const Patch wrongMagic = [](QByteArray &b) { putWord(b, 0, 0x12345678); };
        writeImage(spec, "oac0100.oa3", trialSucceeds ? Patch() : wrongMagic);
        // The trial runs in the caller's arena and cuts nothing from it.
        Arena arena(32768);
        setCurrentArena(&arena);
        {
            // Takes the local arena out of use before it is destroyed, also when a failing
            // QCOMPARE returns early.
            const auto restore = qScopeGuard([] { setCurrentArena(nullptr); });
            QCOMPARE(trialLoadSystemImage(), trialSucceeds);
            QCOMPARE(currentArena(), &arena);
            QCOMPARE(arena.blockCount(), 0);
        }
        // A successful trial keeps its reading aside, but the image does not count as loaded until
        // the compile's load takes it.
        QVERIFY(!systemImageState().loaded);
        // Drops what the trial may have reported, so that only messages of the compile's load are
        // compared below.
        m_numbers.clear();

        // Swaps the file for the opposite kind. After a good trial the one on disk is now damaged,
        // so the next load can succeed only from the trial's reading; after a failed trial it is
        // good and has to be read.
        writeImage(spec, "oac0100.oa3", trialSucceeds ? wrongMagic : Patch());
        QVERIFY(loadSelectedSystemImage());
        QCOMPARE(m_numbers, QList<int>());
        // The trial's reading is used up by now, so the damaged file is read and refused with
        // 6005. After a failed trial the good file loads a second time.
        QCOMPARE(loadSelectedSystemImage(), !trialSucceeds);
        QCOMPARE(m_numbers, trialSucceeds ? QList<int>{6005} : QList<int>());
    }

    // The compile's load keeps the file the trial found: a file of the name that turned up
    // earlier on the search path since is not the one the trial checked.
    void compileLoadKeepsTheTrialPath()
    {
        resetSysfilesState();
        prepare(3);
        const SystemFileSpec spec(3);
        writeImage(spec, "oac0100.oa3");
        QVERIFY(trialLoadSystemImage());
        QByteArray damaged = SystemFileBuilder::systemImage(spec);
        putWord(damaged, 0, 0x12345678);
        // Same name and a right checksum but a wrong magic, so a load that picks this copy fails
        // with 6005.
        const QString copy = writeFile(m_dir.filePath("src"), "oac0100.oa3", InstalledFile::seal(damaged));
        // prepare empties only the system folder, so a copy left in src would be found first by
        // later tests.
        const auto removeCopy = qScopeGuard([&] { QFile::remove(copy); });

        QVERIFY(loadSelectedSystemImage());
        QCOMPARE(systemImageState().resolvedName, QDir(m_sys).filePath("oac0100.oa3").toUtf8());
        QCOMPARE(m_numbers, QList<int>());
        // Without a trial reading the search finds the source folder's file first.
        QVERIFY(!loadSelectedSystemImage());
        QCOMPARE(m_numbers, QList<int>{6005});
    }
};

QTEST_GUILESS_MAIN(TestSystemImage)
#include "tst_systemimage.moc"
