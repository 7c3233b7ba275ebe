/*
 * Tests how a Loader reads a program file for a given module: load() reads the file, checks it,
 * collects the sections into one payload and relocates the data table, while check() also loads
 * the file and then tests whether it fits the module's flash and RAM. Most tests write a file
 * through the fixture, often damage its bytes, and compare the returned code, where 0 is success.
 * Run files hold little-endian fields in plain bytes, download files big-endian ones under a
 * position-dependent key, and both must load alike. Damage meant for a later check has to renew
 * the checksum, as a wrong one is refused earlier.
 */
#include "ConsoleCompilerProcess.h"
#include "HostileFiles.h"
#include "LittleEndianBytes.h"
#include "PipeWatchdog.h"
#include "RunFileFixture.h"
#include "TestTimeouts.h"
#include "compiler/runfile/KeyTables.h"
#include "module/Loader.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>

using namespace RunFileFixture;

namespace {

constexpr quint32 relocationBase = 0x800400;

// RAM starts at 0x800000, so the default size puts its top at 0x810000, from where the data
// table's items are allocated downwards. The callers change single fields of the copy they get.
ModuleInfo module(char type, quint32 ramSize = 0x10000, quint32 sectorSize = 0x10000)
{
    ModuleInfo info;
    info.typeChar = QLatin1Char(type);
    info.ramBase = 0x800000;
    info.ramSize = ramSize;
    info.relocationBase = relocationBase;
    info.programFlashBase = 0x400000;
    info.flashSize = 0x100000;
    info.flashSectorSize = sectorSize;
    info.dataFlashBase = 0x90000000;
    info.dataFlashSize = 0x8000;
    return info;
}

QList<Section> simpleSections()
{
    // Ten bytes of code, an empty section and six bytes of flash data: the payload is 16 bytes
    // long, and the flash data starts at offset 10 in it.
    return {{".OVCODE", 0x400000, QByteArray("\x80\x01\x02\x00\x04\x00", 6) + "code"},
            {".OVSERV", 0x800000, QByteArray()},
            {".OVFLASH", 0x10, "flash!"}};
}

using Damage = std::function<void(QByteArray &)>;

// Every patch lands in the code section, which comes first in the payload; the data table
// lies in the address window, so its size moves the patch positions.
quint32 patchAt(int payloadOffset, int tableSize)
{
    // The inverse of the loader's step from address to payload offset. With a table of 300 bytes,
    // payload offset 0 is address 0x800400 - 300 = 0x8002D4. A wrong table size would shift the
    // patches to other bytes.
    return quint32(relocationBase + payloadOffset - tableSize);
}

using Entries = QList<std::array<Placement, 3>>;

// The download file's writer keys byte p (from the file's first byte, the checksum and what
// follows it left out) with the key-stream table at 39 + 61 p + p (p - 1) / 2.
QByteArray keyed(QByteArray file)
{
    // XOR with a key that depends on the position alone, so a second call restores the bytes. For
    // p = 0, 1, 2, 3 the index is 39, 100, 162, 225, and p = 4 gives 289, which wraps to 33. p has
    // 64 bits because p * (p - 1) passes 32 bits in longer files. A file of six bytes or fewer
    // stays unchanged.
    for (qint64 p = 0; p < file.size() - 6; ++p)
        file[int(p)] = char(quint8(file.at(int(p))) ^ KeyTables::keyStream[quint64(39 + 61 * p + p * (p - 1) / 2) % 256]);
    return file;
}

// Changes a download file as its plain bytes, keys it again and makes its checksum right.
Damage inPlain(const std::function<void(QByteArray &)> &change)
{
    // The order counts: the change is made on plain bytes, and the checksum is renewed last
    // because it is taken over the keyed ones. The loader then gets past the checksum and meets
    // the change itself.
    return [change](QByteArray &file) {
        QByteArray plain = keyed(file);
        change(plain);
        file = resealed(keyed(plain));
    };
}

void putBigEndian(QByteArray &bytes, int at, quint32 value, int width)
{
    // Writes the highest byte first. With a width of 2, the value 0xFFFF fills just the two bytes
    // of the section count.
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char(value >> (8 * (width - 1 - i)));
}

// What the loader made of a file, for comparing a run file with its download file.
struct Loaded
{
    // Both codes start at -1, so a step that did not run cannot pass for success, which is 0.
    int load = -1;
    int check = -1;
    QList<QByteArray> sections; // name, size, address and offset, after the check
    QByteArray payload;
    QDateTime compiled;
    int generation = 0;
    int addressWidth = 0;
};

Loaded loadedFrom(const QString &path, const ModuleInfo &info)
{
    Loaded loaded;
    Loader loader(0xFA0000, 0x50000);
    // Payload, time and generation are read after load() and the sections only after check(),
    // because check() moves the flash data to its final address.
    loaded.load = loader.load(path, info);
    loaded.payload = loader.payload();
    loaded.compiled = loader.compileDateTime();
    loaded.generation = loader.fileGeneration();
    loaded.addressWidth = loader.addressWidth();
    loaded.check = loader.check(path, info);
    // One text for each section lets a single comparison cover all fields and show the differing
    // one, such as ".OVCODE 10 400000 0". Only the address is in hexadecimal.
    for (const Loader::Section &section : loader.sections())
        loaded.sections << section.name + ' ' + QByteArray::number(section.size) + ' ' + QByteArray::number(section.address, 16) + ' '
                               + QByteArray::number(section.offset);
    return loaded;
}

void compareLoaded(const QString &runFile, const QString &downloadFile, const ModuleInfo &info)
{
    const Loaded run = loadedFrom(runFile, info);
    const Loaded download = loadedFrom(downloadFile, info);
    // A failing QCOMPARE leaves this helper only; the failure is recorded, but the calling test
    // goes on with its next line.
    QCOMPARE(run.load, 0);
    QCOMPARE(download.load, 0);
    // The two codes need to agree but not to be 0, so a caller that expects the program to fit has
    // to test that as well.
    QCOMPARE(download.check, run.check);
    QVERIFY(!run.sections.isEmpty());
    QCOMPARE(download.sections, run.sections);
    QCOMPARE(download.payload, run.payload);
    QVERIFY(run.compiled.isValid());
    QCOMPARE(download.compiled, run.compiled);
    QCOMPARE(download.generation, run.generation);
    QCOMPARE(download.addressWidth, run.addressWidth);
    // The oracle's keys are the writer's: the download file's plain bytes begin as the run file's.
    QCOMPARE(keyed(RunFileFixture::readFile(downloadFile)).left(2), RunFileFixture::readFile(runFile).left(2));
}

} // namespace

// Makes a file in the folder given and returns its path.
using Maker = std::function<QString(const QString &folder)>;

// Test columns travel as QVariant values, so these types must be declared to Qt's meta-type system
// before addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Maker)
Q_DECLARE_METATYPE(QList<Section>)
Q_DECLARE_METATYPE(ModuleInfo)
Q_DECLARE_METATYPE(Entries)

class TestLoader : public QObject
{
    Q_OBJECT
private:
    // One folder serves all tests of this object and goes away with it. A file name used again is
    // overwritten, so a path stays good only until the next file of that name.
    QTemporaryDir m_dir;

    QString fixture(const QString &name, const QList<Section> &sections, int generation = 1,
                    quint32 sectorSize = 0x10000)
    {
        // An empty path tells that writing failed. Where a test doesn't look at it, the loader's
        // code for the unreadable path makes the comparison fail.
        RunFile::Contents c = contents(generation, sections, sectorSize);
        const QString path = m_dir.filePath(name);
        if (!write(path, c))
            return QString();
        return path;
    }

    QList<Section> relocationSections(const Entries &entries)
    {
        // The code is filled with 0xEE so that patched bytes stand out and untouched ones can be
        // checked. The table's address is the one the loaders here are constructed with.
        return {{".OVCODE", 0x400000, QByteArray(16, '\xEE')}, {".OVDTABLE", 0xFA0000, dataTable(entries)}};
    }

private slots:
    void loadsSectionsPayloadAndStamp()
    {
        const QString path = fixture("simple.ovr", simpleSections());
        QVERIFY(!path.isEmpty());
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(path, module('T')), 0);
        QCOMPARE(loader.sectionCount(), 3);
        const auto &sections = loader.sections();
        QCOMPARE(sections[0].name, QByteArray(".OVCODE"));
        QCOMPARE(sections[0].offset, 0u); // file offset 164 with three sections
        QCOMPARE(sections[1].offset, 0u); // ".OVSERV" keeps its file offset, which the writer leaves 0
        QCOMPARE(sections[2].offset, 10u);
        QCOMPARE(sections[2].address, 0x10u);
        QCOMPARE(loader.payload(), QByteArray("\x80\x01\x02\x00\x04\x00", 6) + "codeflash!");
        QCOMPARE(loader.compileDateTime(), QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9), Qt::LocalTime));
        QCOMPARE(loader.addressWidth(), 2);
        QCOMPARE(loader.fileSize(), QFileInfo(path).size());

        const QString plus = fixture("plus.ovr", simpleSections(), 4);
        // The same loader takes a second file, whose contents must replace the first. The
        // fixture's generation 4 is reported as 5, the loader's number for the plus device.
        QCOMPARE(loader.load(plus, module('P')), 0);
        QCOMPARE(loader.fileGeneration(), 5);
        QCOMPARE(loader.addressWidth(), 4);
    }

    void loadErrors_data()
    {
        QTest::addColumn<char>("type");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<int>("code");
        // The undamaged row shows that the file loads, so the codes further down come from the
        // damage or the module type alone.
        QTest::newRow("intact") << 'T' << Damage([](QByteArray &) {}) << 0;
        QTest::newRow("another generation") << 'P' << Damage([](QByteArray &) {}) << 2003;
        QTest::newRow("unknown module type") << 'x' << Damage([](QByteArray &) {}) << 2003;
        QTest::newRow("six bytes") << 'T' << Damage([](QByteArray &b) { b = b.left(6); }) << 2001;
        QTest::newRow("empty") << 'T' << Damage([](QByteArray &b) { b.clear(); }) << 2001;
        // The checksum is not renewed here, so the changed byte is caught by it and not by a later
        // check.
        QTest::newRow("one byte changed") << 'T' << Damage([](QByteArray &b) { b[100] = char(b[100] ^ 1); }) << 2001;
        // In a file of zeros the stored sum is 0 too; such a file must be refused and not taken
        // for one whose sum agrees.
        QTest::newRow("zero sum stored as zero") << 'T' << Damage([](QByteArray &b) { b.fill('\0'); }) << 2001;
        QTest::newRow("masked header") << 'T' << Damage([](QByteArray &b) {
            b[0] = char(b[0] ^ 0x5A);
            b = resealed(b);
        }) << 2003;
        // From here on the checksum is right again, and the structure itself has to be refused,
        // with 2000.
        QTest::newRow("format A2") << 'T' << Damage([](QByteArray &b) {
            b[50] = '2';
            b = resealed(b);
        }) << 2000;
        // The header takes 92 bytes and each section entry 24, so three entries end at 164. A cut
        // at 120 falls into the second entry.
        QTest::newRow("truncated and resealed") << 'T' << Damage([](QByteArray &b) {
            b = resealed(b.left(120));
        }) << 2000;
        // 65535 entries of 24 bytes would need more than 1.5 MB, so the count has to be compared
        // with the file's size before the entries are read.
        QTest::newRow("section count beyond the file") << 'T' << Damage([](QByteArray &b) {
            qToLittleEndian<quint16>(0xFFFF, b.data() + 2);
            b = resealed(b);
        }) << 2000;
        // A size this near to 2^32 wraps when an offset is added in 32 bits: 164 + 0xFFFFFFF0
        // comes out as 148, which would seem to lie within the file.
        QTest::newRow("section size beyond the file") << 'T' << Damage([](QByteArray &b) {
            putLittleEndian32(b, 92 + 12, 0xFFFFFFF0);
            b = resealed(b);
        }) << 2000;
        // The third section belongs at 164 + 10 = 174. An offset of 160 puts it before the first
        // section's data, into the end of the section table.
        QTest::newRow("sections overlapping") << 'T' << Damage([](QByteArray &b) {
            putLittleEndian32(b, 92 + 24 * 2 + 20, 160);
            b = resealed(b);
        }) << 2000;
        QTest::newRow("table offset outside") << 'T' << Damage([](QByteArray &b) {
            putLittleEndian32(b, 34, 0x7FFFFFFF);
            b = resealed(b);
        }) << 2000;
    }
    void loadErrors()
    {
        QFETCH(char, type);
        QFETCH(Damage, damage);
        QFETCH(int, code);
        QByteArray bytes = readFile(fixture("damaged.ovr", simpleSections()));
        QVERIFY(!bytes.isEmpty());
        damage(bytes);
        const QString path = m_dir.filePath("damaged.ovr");
        writeFile(path, bytes);
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(path, module(type)), code);
    }

    void missingFile()
    {
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(m_dir.filePath("nothing.ovr"), module('T')), 2004);
        QCOMPARE(loader.check(m_dir.filePath("nothing.ovr"), module('T')), 2004);
    }

    // Nothing but a regular file of a size a program for the module can have is read: a named
    // pipe would hold the caller until a writer comes, a device or a huge file would be read for
    // as long as it gives bytes.
    void refusedUnread_data()
    {
        QTest::addColumn<Maker>("maker");
        QTest::addColumn<int>("code");
        // The name pipe.ovr must stay the one refusedUnread() gives its watchdog, or a blocked
        // open would not be released.
        const auto pipe = [](const QString &folder) { return HostileFiles::namedPipe(folder + "/pipe.ovr"); };
        QTest::newRow("named pipe") << Maker(pipe) << 2010;
        // The link itself is no pipe, so this row requires that the link is followed before the
        // kind of file is judged.
        QTest::newRow("link to a named pipe") << Maker([pipe](const QString &folder) {
            const QString link = folder + "/link.ovr";
            return QFile::link(pipe(folder), link) ? link : QString();
        }) << 2010;
        QTest::newRow("device") << Maker([](const QString &) { return QStringLiteral("/dev/zero"); }) << 2010;
        QTest::newRow("folder") << Maker([](const QString &folder) {
            return QDir(folder).mkdir("folder.ovr") ? folder + "/folder.ovr" : QString();
        }) << 2010;
        QTest::newRow("one byte more than the module takes") << Maker([](const QString &folder) {
            // The bound comes from the loader itself, so the row stays one byte above it if the
            // formula changes.
            const qint64 largest = qint64(Loader(0xFA0000, 0x50000).largestFileFor(module('T')));
            return HostileFiles::sparseFile(folder + "/large.ovr", largest + 1, "GI");
        }) << 2005;
        // The size passes 2^31 and would turn negative in a signed 32-bit number. The file is
        // sparse, so it takes hardly any disk space.
        QTest::newRow("3 GB") << Maker([](const QString &folder) {
            return HostileFiles::sparseFile(folder + "/huge.ovr", qint64(3) << 30, "GI");
        }) << 2005;
        QTest::newRow("a program file") << Maker([this](const QString &) {
            return fixture("program.ovr", simpleSections());
        }) << 0;
    }
    void refusedUnread()
    {
        QFETCH(Maker, maker);
        QFETCH(int, code);
        QTemporaryDir folder;
        const QString path = maker(folder.path());
        QVERIFY(!path.isEmpty());
        // Code that opens the pipe after all is let go once the time is up, and then fails.
        const PipeWatchdog watchdog(folder.filePath("pipe.ovr"), scaledTimeout(10000));
        Loader loader(0xFA0000, 0x50000);
        QElapsedTimer clock;
        clock.start();
        // All the ways to a file's refusal must agree: load(), check() and the static refusalOf(),
        // which is given the path and the size bound.
        QCOMPARE(loader.load(path, module('T')), code);
        QCOMPARE(loader.check(path, module('T')), code);
        QCOMPARE(Loader::refusalOf(path, loader.largestFileFor(module('T'))), code);
        // What is no regular file gives -1. The oversized files still give 1, since the generation
        // comes from the "GI" they are made with and not from their size.
        QCOMPARE(Loader::fileGenerationOf(path), code == 2010 ? -1 : 1);
        QVERIFY(clock.elapsed() < scaledTimeout(10000));
    }

    // Every program file of a module fits its bound, the debug tables at their largest as well.
    void largestFileFollowsTheModule()
    {
        const Loader loader(0xFA0000, 0x50000);
        // Data flash is set to 0 so that the program flash alone counts for the image in the bound
        // below.
        ModuleInfo small = module('T');
        small.dataFlashSize = 0;
        ModuleInfo larger = small;
        larger.flashSize += 0x100000;
        larger.dataFlashSize = 0x80000;
        larger.auxAreaSize = 0x2000;
        // The bound grows by exactly what each of the three areas gained: 0x100000 + 0x80000 +
        // 0x2000 = 0x182000.
        QCOMPARE(loader.largestFileFor(larger) - loader.largestFileFor(small), quint64(0x182000));
        // The image and the window, then headers, tables, long names and the checksum.
        QCOMPARE(loader.largestFileFor(small), quint64(0x100000 + 0x50000 + 92 + 4 + 6 + 0xFFFF * (24 + 268 + 16 + 33 + 256)));
        // Three areas of 0xFFFFFFFF bytes add up to almost 12 GB, so the sum needs 64 bits, and
        // the result is then capped at largestReadable.
        ModuleInfo boundless = small;
        boundless.flashSize = boundless.dataFlashSize = boundless.auxAreaSize = 0xFFFFFFFF;
        QCOMPARE(loader.largestFileFor(boundless), Loader::largestReadable);
    }

    void checksumWeightWrapsAfter32768Bytes()
    {
        // A section long enough that the weight runs past 65535 and starts again at 1.
        const QString path = fixture("long.ovr", {{".OVCODE", 0x400000, QByteArray(40000, '\x5A')}});
        // More than 7000 bytes lie behind the point where the weight starts again. A loader that
        // wraps elsewhere gets another sum there and refuses the file with 2001.
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(path, module('T')), 0);
    }

    void dataTableRelocation()
    {
        // A table is 92 bytes of header and 208 for each entry, here 508 bytes in all. patchAt()
        // needs this size before the file is written.
        const int tableSize = 92 + 208 * 2;
        const QString path = fixture("table.ovr", relocationSections({
                                                      {Placement{5, 3, patchAt(0, tableSize)}, Placement{3, 3, patchAt(3, tableSize)}, Placement{}},
                                                      {Placement{16, 0, patchAt(6, tableSize)}, Placement{2, 255, patchAt(9, tableSize)}, Placement{}},
                                                  }));
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(path, module('T')), 0);
        const QByteArray payload = loader.payload();
        // Aligned items first from the RAM top 0x810000, each rounded to 8; then the plain ones,
        // smallest first in the list and so allocated last.
        QCOMPARE(payload.left(12), QByteArray("\xF8\xFF\x80\xF0\xFF\x80\xE0\xFF\x80\xDE\xFF\x80", 12));
        QCOMPARE(payload.mid(12, 4), QByteArray(4, '\xEE'));
        // The addresses are also written back into the table, which follows the 16 code bytes.
        // Each placement takes 16 bytes and holds its address at offset 8, so the second line
        // reads the second entry's second item.
        const char *table = payload.constData() + 16;
        QCOMPARE(qFromLittleEndian<quint32>(table + 92 + 8), 0x80FFF8u);
        QCOMPARE(qFromLittleEndian<quint32>(table + 92 + 208 + 16 + 8), 0x80FFDEu);

        // The 34 bytes allocated and the 0x1000 the program needs no longer fit.
        QCOMPARE(loader.load(path, module('T', 0x1000 + 33)), 2002);
        QCOMPARE(loader.load(path, module('T', 0x1000 + 34)), 0);
    }

    void brokenDataTables_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<int>("code");
        // Address 0 lies far below the relocation base, so the payload offset comes out negative
        // and must not be used as a large unsigned one.
        QTest::newRow("patch before the payload") << Entries{{Placement{4, 0, 0}, Placement{}, Placement{}}} << 2000;
        QTest::newRow("patch past the payload")
            << Entries{{Placement{4, 0, patchAt(316, 300)}, Placement{}, Placement{}}} << 2000;
        // The payload is 16 + 300 = 316 bytes long and a patch writes three. At offset 314 only
        // two are left, so the whole width has to be tested, not just the start.
        QTest::newRow("patch over the last two bytes")
            << Entries{{Placement{4, 0, patchAt(314, 300)}, Placement{}, Placement{}}} << 2000;
        // Here the table is well formed but cannot be placed, which is reported as too little RAM,
        // 2002, and not as a broken file. An alignment of 40 must not become a shift beyond the
        // width of the number.
        QTest::newRow("alignment beyond any RAM")
            << Entries{{Placement{4, 40, patchAt(0, 300)}, Placement{}, Placement{}}} << 2002;
        QTest::newRow("item larger than the RAM below the top")
            << Entries{{Placement{0xFFFFFFF0, 0, patchAt(0, 300)}, Placement{}, Placement{}}} << 2002;
    }
    void brokenDataTables()
    {
        QFETCH(Entries, entries);
        QFETCH(int, code);
        // Tables padded to 300 bytes so that the patch positions are known beforehand.
        QList<Section> sections = relocationSections(entries);
        // 300 is 92 + 208, a table with one entry, and it is the size the rows pass to patchAt().
        // Both have to change together.
        sections[1].bytes.resize(300);
        const QString path = fixture("broken.ovr", sections);
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(path, module('T')), code);
    }

    void entryCountBeyondTheTable()
    {
        QByteArray table = dataTable({});
        // 0x40000000 entries of 208 bytes are 52 * 2^32 bytes, which is 0 in 32 bits. A size test
        // done in 32 bits would let this count pass.
        qToLittleEndian<quint32>(0x40000000, table.data() + 8);
        const QString path = fixture("count.ovr", {{".OVCODE", 0x400000, "code"}, {".OVDTABLE", 0xFA0000, table}});
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(path, module('T')), 2000);
    }

    void withoutDataTableNeverTooLittleRam()
    {
        const QString path = fixture("plain.ovr", simpleSections());
        Loader loader(0xFA0000, 0x50000);
        // With no data table load() has nothing to allocate and accepts even 16 bytes of RAM; the
        // need for RAM is then found by check(), with 2006.
        QCOMPARE(loader.load(path, module('T', 0x10)), 0);
        QCOMPARE(loader.check(path, module('T', 0x10)), 2006);
    }

    void flashDataPlacement()
    {
        // Code of exactly two sectors: the flash data starts one whole sector later.
        const QString path = fixture("twosectors.ovr", {{".OVCODE", 0x400000, QByteArray(0x20000, '\x11')},
                                                        {".OVFLASH", 0x10, "data"}});
        Loader loader(0xFA0000, 0x50000);
        // check() is called without load() before it, as it reads the file itself. The start is
        // rounded to the next sector even when the code ends on a boundary: 0x20000 bytes of code
        // give 0x30000, then the section's own 0x10 is added.
        QCOMPARE(loader.check(path, module('T')), 0);
        QCOMPARE(loader.sections()[1].address, 0x400000u + 0x30000u + 0x10u);

        const QString plus = fixture("plusflash.ovr", {{".OVCODE", 0x400000, "code"}, {".OVFLASH", 0x10, "data"}}, 4);
        // On the plus device flash data goes to the separate data flash, so its address doesn't
        // depend on the code's size.
        QCOMPARE(loader.check(plus, module('P')), 0);
        QCOMPARE(loader.sections()[1].address, 0x90000010u);
    }

    void checkErrors_data()
    {
        QTest::addColumn<QList<Section>>("sections");
        QTest::addColumn<int>("generation");
        QTest::addColumn<ModuleInfo>("info");
        QTest::addColumn<int>("code");
        const QList<Section> plain{{".OVCODE", 0x400000, "code"}};
        const QList<Section> withFlash{{".OVCODE", 0x400000, "code"}, {".OVFLASH", 0x10, "data"}};
        // The file keeps its sector size of 0x10000 while the module reports 0. With flash data
        // this is 2009, since no start can be computed; without it, it is only a mismatch, 2008.
        ModuleInfo noSectors = module('T', 0x10000, 0);
        ModuleInfo smallFlash = module('T');
        smallFlash.flashSize = 2;
        ModuleInfo smallDataFlash = module('P');
        // The flash data ends at 0x10 + 4 = 0x14, one byte more than this data flash holds.
        smallDataFlash.dataFlashSize = 0x13;
        ModuleInfo fullFlash = module('T');
        // The four code bytes take up one sector, so the flash data ends at 0x10000 + 0x14. This
        // flash is one byte too small, and the row "flash data just fits" has the one byte more.
        fullFlash.flashSize = 0x10000 + 0x13;
        QTest::newRow("fits") << withFlash << 1 << module('T') << 0;
        QTest::newRow("sector size 0 with flash data") << withFlash << 1 << noSectors << 2009;
        QTest::newRow("sector size 0 without flash data") << plain << 1 << noSectors << 2008;
        QTest::newRow("flash data past the program flash") << withFlash << 1 << fullFlash << 2005;
        QTest::newRow("flash data just fits") << withFlash << 1 << [] { ModuleInfo m = module('T'); m.flashSize = 0x10000 + 0x14; return m; }() << 0;
        QTest::newRow("flash data past the data flash") << withFlash << 4 << smallDataFlash << 2005;
        QTest::newRow("program larger than the flash") << plain << 1 << smallFlash << 2005;
        // 0xFFF is below both RAM limits, and the program's need of 0x1000 is reported first. The
        // next row meets that need and fails only at the target RAM.
        QTest::newRow("RAM below what the program needs") << plain << 1 << module('T', 0xFFF) << 2006;
        QTest::newRow("RAM below the target RAM") << plain << 1 << module('T', 0x7FFF) << 2007;
        QTest::newRow("another sector size") << plain << 1 << module('T', 0x10000, 0x20000) << 2008;
    }
    void checkErrors()
    {
        QFETCH(QList<Section>, sections);
        QFETCH(int, generation);
        QFETCH(ModuleInfo, info);
        QFETCH(int, code);
        const QString path = fixture("check.ovr", sections, generation);
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.check(path, info), code);
    }

    void downloadFileLoadsAsItsRunFile_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<char>("type");
        QTest::newRow("first generation") << 1 << 'T';
        QTest::newRow("third generation") << 3 << 'Q';
        QTest::newRow("plus device") << 4 << 'P';
        QTest::newRow("fourth generation") << 5 << 'G';
    }
    void downloadFileLoadsAsItsRunFile()
    {
        QFETCH(int, generation);
        QFETCH(char, type);
        // Code, a relocated data table, the service section and flash data.
        const QList<Section> sections{{".OVCODE", 0x400000, QByteArray(16, '\xEE')},
                                      {".OVDTABLE", 0xFA0000, dataTable({{Placement{5, 3, patchAt(0, 92 + 208)}, Placement{16, 0, patchAt(6, 92 + 208)}, Placement{}}})},
                                      {".OVSERV", 0x800000, QByteArray()},
                                      {".OVFLASH", 0x10, "flash!"}};
        // Both files are written from the same contents, so a difference in what the loader makes
        // of them comes from the file form alone.
        RunFile::Contents c = contents(generation, sections);
        const QString runFile = m_dir.filePath("pair.ovr");
        const QString downloadFile = m_dir.filePath("pair.ovu");
        QVERIFY(write(runFile, c));
        QVERIFY(writeDownload(downloadFile, c, generation));
        compareLoaded(runFile, downloadFile, module(type));
        // compareLoaded() would accept two equal failures of check(), so success is required here
        // separately.
        QCOMPARE(loadedFrom(downloadFile, module(type)).check, 0);

        // Debug tables stay behind in the run file.
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(downloadFile, module(type)), 0);
        // The table gets an entry first, so the test shows that readDebugTables() empties what it
        // is given and still returns true for a file without such tables.
        DebugTables tables;
        tables.lines.push_back({});
        QVERIFY(loader.readDebugTables(tables));
        QVERIFY(tables.lines.empty() && tables.includeFiles.empty() && tables.variables.empty() && tables.extraBlock.isEmpty());
    }

    // The console compiler's own run and download files of one compile.
    void compiledDownloadFileLoadsAsItsRunFile_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<char>("type");
        // An empty source selects an example by its stem; a row with a source has its own program
        // compiled instead.
        QTest::newRow("first generation with flash data") << QByteArray() << QByteArray() << "flashdata" << 'T';
        QTest::newRow("third generation with a driver")
            << QByteArray("TASK MAIN\r\n  INSTALL_DEVICE #1, \"UART\"\r\nEND\r\n")
            << "-m3\n-D" + QFile::encodeName(QStringLiteral(ORVAN_PROGRAM_DIR "/Bin")) + "\n"
            << "prog.o3" << 'Q';
    }
    void compiledDownloadFileLoadsAsItsRunFile()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, lines);
        QFETCH(QString, stem);
        QFETCH(char, type);
        QTemporaryDir folder;
        if (source.isEmpty()) {
            QVERIFY(ConsoleCompilerProcess::compileExample(stem, folder.path()).output.contains("Total number of errors: 0"));
            QFile makefile(folder.filePath(stem + ".omf"));
            QVERIFY(makefile.open(QIODevice::Append));
            // The option goes into the example's makefile and the compiler is run again, since the
            // first run had no such line. The comparison demands equal compile times, so both
            // files have to come from one run.
            makefile.write("-u\n");
            makefile.close();
            QVERIFY(ConsoleCompilerProcess::run(folder.path(), {stem + ".omf"}).output.contains("Total number of errors: 0"));
            stem += ".ov";
        } else {
            QCOMPARE(ConsoleCompilerProcess::compileProgram(folder.path(), source, lines + "-u\n"), QStringList());
        }
        // Real programs are larger than the fixture's, so RAM and flash are made big here. What is
        // tested is that the two files agree, not that they fit a certain module.
        ModuleInfo info = module(type, 0x820000, 0x10000);
        info.flashSize = 0x500000;
        compareLoaded(folder.filePath(stem + "r"), folder.filePath(stem + "u"), info);
    }

    void downloadFileRefusals_data()
    {
        QTest::addColumn<char>("type");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<int>("code");
        // Unkeying, keying and resealing without a change must give a file that loads; otherwise
        // the refusals below could come from inPlain() itself.
        QTest::newRow("intact, keyed twice") << 'T' << inPlain([](QByteArray &) {}) << 0;
        QTest::newRow("module of another generation") << 'Q' << Damage([](QByteArray &) {}) << 2003;
        // The second magic byte tells the generation. One that belongs to another generation and
        // one that belongs to none both give 2003.
        QTest::newRow("magic of another generation") << 'T' << inPlain([](QByteArray &b) { b[1] = '3'; }) << 2003;
        QTest::newRow("magic of no generation") << 'T' << inPlain([](QByteArray &b) { b[1] = 'Z'; }) << 2003;
        QTest::newRow("one byte changed") << 'T' << Damage([](QByteArray &b) { b[120] = char(b[120] ^ 1); }) << 2001;
        QTest::newRow("six bytes") << 'T' << Damage([](QByteArray &b) { b = b.left(6); }) << 2001;
        // The key depends on the position only, so a file cut short still unkeys correctly and
        // just needs its checksum renewed. 60 bytes end within the 92 of the header, and 140
        // before the section table's end at 164.
        QTest::newRow("shorter than its headers") << 'T' << Damage([](QByteArray &b) { b = resealed(b.left(60)); }) << 2000;
        QTest::newRow("cut in the section table") << 'T' << Damage([](QByteArray &b) { b = resealed(b.left(140)); }) << 2000;
        QTest::newRow("cut in the payload") << 'T' << Damage([](QByteArray &b) { b = resealed(b.left(b.size() - 9)); }) << 2000;
        // Even four extra bytes are refused: the sections have to account for the whole file, not
        // merely lie within it.
        QTest::newRow("bytes behind the payload") << 'T' << Damage([](QByteArray &b) { b = resealed(b + QByteArray(4, 'x')); }) << 2000;
        QTest::newRow("format A2") << 'T' << inPlain([](QByteArray &b) { b[51] = '2'; }) << 2000;
        QTest::newRow("date not digits") << 'T' << inPlain([](QByteArray &b) { b[12] = 'x'; }) << 2000;
        QTest::newRow("section count beyond the file")
            << 'T' << inPlain([](QByteArray &b) { putBigEndian(b, 2, 0xFFFF, 2); }) << 2000;
        QTest::newRow("section size beyond the file")
            << 'T' << inPlain([](QByteArray &b) { putBigEndian(b, 92 + 12, 0xFFFFFFF0, 4); }) << 2000;
        // The first section has 10 bytes. With 9 every section still lies inside the file, but the
        // sizes no longer add up to the payload.
        QTest::newRow("section size one short")
            << 'T' << inPlain([](QByteArray &b) { putBigEndian(b, 92 + 12, 9, 4); }) << 2000;
        QTest::newRow("section offset elsewhere")
            << 'T' << inPlain([](QByteArray &b) { putBigEndian(b, 92 + 24 * 2 + 20, 160, 4); }) << 2000;
        QTest::newRow("section offset outside")
            << 'T' << inPlain([](QByteArray &b) { putBigEndian(b, 92 + 20, 0x7FFFFFFF, 4); }) << 2000;
    }
    void downloadFileRefusals()
    {
        QFETCH(char, type);
        QFETCH(Damage, damage);
        QFETCH(int, code);
        RunFile::Contents c = contents(1, simpleSections());
        const QString path = m_dir.filePath("damaged.ovu");
        QVERIFY(writeDownload(path, c, 1));
        // The damage works on the file as stored, that is keyed; rows that need plain bytes wrap
        // their change in inPlain().
        QByteArray bytes = readFile(path);
        damage(bytes);
        writeFile(path, bytes);
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(path, module(type)), code);
    }

    void generationOfAFileAlone()
    {
        for (int generation = 1; generation <= 5; ++generation) {
            RunFile::Contents c = contents(generation, simpleSections());
            const QString runFile = m_dir.filePath("alone.ovr");
            const QString downloadFile = m_dir.filePath("alone.ovu");
            QVERIFY(write(runFile, c));
            QVERIFY(writeDownload(downloadFile, c, generation));
            // The compiler's fourth generation is the plus device's, its fifth the fourth generation's.
            const int device = generation == 4 ? 5 : generation == 5 ? 4
                                                                     : generation;
            // Generations 4 and 5 swap: the compiler's 4 is 5 for the loader, and its 5 is 4. Both
            // file forms must give the same number without any module being known.
            QCOMPARE(Loader::fileGenerationOf(runFile), device);
            QCOMPARE(Loader::fileGenerationOf(downloadFile), device);
        }
        writeFile(m_dir.filePath("noise.ovu"), "noise");
        // A readable file without a known magic gives 0 and one that cannot be read gives -1, so
        // callers can tell the two apart.
        QCOMPARE(Loader::fileGenerationOf(m_dir.filePath("noise.ovu")), 0);
        QCOMPARE(Loader::fileGenerationOf(m_dir.filePath("none.ovu")), -1);
    }
};

QTEST_GUILESS_MAIN(TestLoader)
#include "tst_loader.moc"
