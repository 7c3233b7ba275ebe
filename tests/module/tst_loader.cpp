#include "RunFileFixture.h"
#include "module/Loader.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>

using namespace RunFileFixture;

namespace {

constexpr quint32 relocationBase = 0x800400;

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
    return {{".OVCODE", 0x400000, QByteArray("\x80\x01\x02\x00\x04\x00", 6) + "code"},
            {".OVSERV", 0x800000, QByteArray()},
            {".OVFLASH", 0x10, "flash!"}};
}

using Damage = std::function<void(QByteArray &)>;

// Every patch lands in the code section, which comes first in the payload; the data table
// lies in the address window, so its size moves the patch positions.
quint32 patchAt(int payloadOffset, int tableSize)
{
    return quint32(relocationBase + payloadOffset - tableSize);
}

using Entries = QList<std::array<Placement, 3>>;

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(QList<Section>)
Q_DECLARE_METATYPE(ModuleInfo)
Q_DECLARE_METATYPE(Entries)

class TestLoader : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString fixture(const QString &name, const QList<Section> &sections, int generation = 1,
                    quint32 sectorSize = 0x10000)
    {
        RunFile::Contents c = contents(generation, sections, sectorSize);
        const QString path = m_dir.filePath(name);
        if (!write(path, c))
            return QString();
        return path;
    }

    QList<Section> relocationSections(const Entries &entries)
    {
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
        QCOMPARE(loader.load(plus, module('P')), 0);
        QCOMPARE(loader.fileGeneration(), 5);
        QCOMPARE(loader.addressWidth(), 4);
    }

    void loadErrors_data()
    {
        QTest::addColumn<char>("type");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<int>("code");
        QTest::newRow("intact") << 'T' << Damage([](QByteArray &) {}) << 0;
        QTest::newRow("another generation") << 'P' << Damage([](QByteArray &) {}) << 2003;
        QTest::newRow("unknown module type") << 'x' << Damage([](QByteArray &) {}) << 2003;
        QTest::newRow("six bytes") << 'T' << Damage([](QByteArray &b) { b = b.left(6); }) << 2001;
        QTest::newRow("empty") << 'T' << Damage([](QByteArray &b) { b.clear(); }) << 2001;
        QTest::newRow("one byte changed") << 'T' << Damage([](QByteArray &b) { b[100] = char(b[100] ^ 1); }) << 2001;
        QTest::newRow("zero sum stored as zero") << 'T' << Damage([](QByteArray &b) { b.fill('\0'); }) << 2001;
        QTest::newRow("masked header") << 'T' << Damage([](QByteArray &b) {
            b[0] = char(b[0] ^ 0x5A);
            b = resealed(b);
        }) << 2003;
        QTest::newRow("format A2") << 'T' << Damage([](QByteArray &b) {
            b[50] = '2';
            b = resealed(b);
        }) << 2000;
        QTest::newRow("truncated and resealed") << 'T' << Damage([](QByteArray &b) {
            b = resealed(b.left(120));
        }) << 2000;
        QTest::newRow("section count beyond the file") << 'T' << Damage([](QByteArray &b) {
            qToLittleEndian<quint16>(0xFFFF, b.data() + 2);
            b = resealed(b);
        }) << 2000;
        QTest::newRow("section size beyond the file") << 'T' << Damage([](QByteArray &b) {
            qToLittleEndian<quint32>(0xFFFFFFF0, b.data() + 92 + 12);
            b = resealed(b);
        }) << 2000;
        QTest::newRow("sections overlapping") << 'T' << Damage([](QByteArray &b) {
            qToLittleEndian<quint32>(160, b.data() + 92 + 24 * 2 + 20);
            b = resealed(b);
        }) << 2000;
        QTest::newRow("table offset outside") << 'T' << Damage([](QByteArray &b) {
            qToLittleEndian<quint32>(0x7FFFFFFF, b.data() + 34);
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

    void checksumWeightWrapsAfter32768Bytes()
    {
        // A section long enough that the weight runs past 65535 and starts again at 1.
        const QString path = fixture("long.ovr", {{".OVCODE", 0x400000, QByteArray(40000, '\x5A')}});
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(path, module('T')), 0);
    }

    void dataTableRelocation()
    {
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
        QTest::newRow("patch before the payload") << Entries{{Placement{4, 0, 0}, Placement{}, Placement{}}} << 2000;
        QTest::newRow("patch past the payload")
            << Entries{{Placement{4, 0, patchAt(316, 300)}, Placement{}, Placement{}}} << 2000;
        QTest::newRow("patch over the last two bytes")
            << Entries{{Placement{4, 0, patchAt(314, 300)}, Placement{}, Placement{}}} << 2000;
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
        sections[1].bytes.resize(300);
        const QString path = fixture("broken.ovr", sections);
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(path, module('T')), code);
    }

    void entryCountBeyondTheTable()
    {
        QByteArray table = dataTable({});
        qToLittleEndian<quint32>(0x40000000, table.data() + 8);
        const QString path = fixture("count.ovr", {{".OVCODE", 0x400000, "code"}, {".OVDTABLE", 0xFA0000, table}});
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(path, module('T')), 2000);
    }

    void withoutDataTableNeverTooLittleRam()
    {
        const QString path = fixture("plain.ovr", simpleSections());
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.load(path, module('T', 0x10)), 0);
        QCOMPARE(loader.check(path, module('T', 0x10)), 2006);
    }

    void flashDataPlacement()
    {
        // Code of exactly two sectors: the flash data starts one whole sector later.
        const QString path = fixture("twosectors.ovr", {{".OVCODE", 0x400000, QByteArray(0x20000, '\x11')},
                                                        {".OVFLASH", 0x10, "data"}});
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.check(path, module('T')), 0);
        QCOMPARE(loader.sections()[1].address, 0x400000u + 0x30000u + 0x10u);

        const QString plus = fixture("plusflash.ovr", {{".OVCODE", 0x400000, "code"}, {".OVFLASH", 0x10, "data"}}, 4);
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
        ModuleInfo noSectors = module('T', 0x10000, 0);
        ModuleInfo smallFlash = module('T');
        smallFlash.flashSize = 2;
        ModuleInfo smallDataFlash = module('P');
        smallDataFlash.dataFlashSize = 0x13;
        ModuleInfo fullFlash = module('T');
        fullFlash.flashSize = 0x10000 + 0x13;
        QTest::newRow("fits") << withFlash << 1 << module('T') << 0;
        QTest::newRow("sector size 0 with flash data") << withFlash << 1 << noSectors << 2009;
        QTest::newRow("sector size 0 without flash data") << plain << 1 << noSectors << 2008;
        QTest::newRow("flash data past the program flash") << withFlash << 1 << fullFlash << 2005;
        QTest::newRow("flash data just fits") << withFlash << 1 << [] { ModuleInfo m = module('T'); m.flashSize = 0x10000 + 0x14; return m; }() << 0;
        QTest::newRow("flash data past the data flash") << withFlash << 4 << smallDataFlash << 2005;
        QTest::newRow("program larger than the flash") << plain << 1 << smallFlash << 2005;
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
};

QTEST_GUILESS_MAIN(TestLoader)
#include "tst_loader.moc"
