/*
 * Checks the bytes that emitFlashDataItem appends to the current memory area, and the byte count
 * it returns, for numbers, strings and file contents. The input files are written once into a
 * temporary folder. Before each data row init() builds a new fixture, resets the backend and
 * selects the Standard area, so emitted() holds nothing but the bytes of that row's item. The rows
 * build their symbol entry by hand through element(), without running a parser.
 */
#include "../frontend/FrontendFixture.h"

#include "backend/BackendState.h"
#include "backend/FlashDataItem.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QtTest>

class TestFlashDataItem : public QObject
{
    Q_OBJECT

    std::unique_ptr<FrontendFixture> m_fixture;
    QTemporaryDir m_dir;
    QByteArray m_fileBytes;

    // Without a size the name's length comes from qstrlen, which stops at the first zero: "A\0B"
    // would count as 1, so the string rows pass 3.
    static SymbolEntry *element(int kind, const char *name, double number = 0, int size = 0)
    {
        // A string's bytes may hold zeros: its size is its length.
        SymbolEntry *entry = newSymbolEntry(name, size > 0 ? size : int(qstrlen(name)));
        entry->kind = kind;
        entry->value.number = number;
        if (size) {
            entry->type = frontendMake<TypeDescriptor>();
            entry->type->size = size;
        }
        return entry;
    }

    static QByteArray emitted()
    {
        return QByteArray(reinterpret_cast<const char *>(currentArea().data()), int(currentArea().length()));
    }

private slots:
    void initTestCase()
    {
        // The byte at offset n is n + 1 and is never zero, so zeros found behind the file's bytes
        // can only be padding.
        for (int i = 0; i < 100; ++i)
            m_fileBytes += char(i + 1);
        QFile file(m_dir.filePath("table.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_fileBytes);
        QFile empty(m_dir.filePath("empty.bin"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        QVERIFY(QDir(m_dir.path()).mkdir("folder.bin"));
    }

    void init()
    {
        m_fixture = std::make_unique<FrontendFixture>();
        // The rows name their files without a folder; this path is the only place where the tests
        // tell the compiler about the temporary folder.
        compilerState().options.intermediateName = QFile::encodeName(m_dir.filePath("prog.oip"));
        resetBackend();
        selectMemoryArea(MemoryArea::Standard);
    }

    // QtTest calls this after a failed row too, so the old fixture is gone before init() makes the
    // next one.
    void cleanup() { m_fixture.reset(); }

    void numbers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("byte") << int(FlashByte) << double(0x1234) << QByteArray::fromHex("34");
        QTest::newRow("word") << int(FlashWord) << double(0x1234) << QByteArray::fromHex("3412");
        QTest::newRow("long of a negative value") << int(FlashLong) << -2.0 << QByteArray::fromHex("feffffff");
        QTest::newRow("real") << int(FlashReal) << 2.0 << QByteArray::fromHex("0000000000000040");
        // A kind outside the number kinds emits nothing and returns 0.
        QTest::newRow("no number kind") << 7 << 1.0 << QByteArray();
    }

    void numbers()
    {
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(QByteArray, bytes);
        QCOMPARE(emitFlashDataItem(element(SP_Num, "", value), kind, 0, 0, 1), uint32_t(bytes.size()));
        QCOMPARE(emitted(), bytes);
    }

    void strings_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("counted, generation 1") << 1 << int(FlashCountedString) << QByteArray::fromHex("0300") + QByteArray("A\0B", 3);
        QTest::newRow("counted, generation 3") << 3 << int(FlashCountedString) << QByteArray::fromHex("03000000") + QByteArray("A\0B", 3);
        QTest::newRow("plain") << 1 << int(FlashByte) << QByteArray("A\0B", 3);
    }

    void strings()
    {
        QFETCH(int, generation);
        QFETCH(int, kind);
        QFETCH(QByteArray, bytes);
        compilerState().options.generation = quint8(generation);
        // The options changed after init() had reset the backend, so the target has to be derived
        // from them again before emitting.
        backend().target = targetOptionsOf(compilerState());
        QCOMPARE(emitFlashDataItem(element(SP_STRING_Text, "A\0B", 0, 3), kind, 0, 0, 1), uint32_t(bytes.size()));
        QCOMPARE(emitted(), bytes);
    }

    void files_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<uint>("offset");
        QTest::addColumn<uint>("length");
        QTest::addColumn<uint>("count");
        QTest::addColumn<QList<int>>("messages");
        // Without a length the file is taken from the offset to its end.
        QTest::newRow("offset without length") << QByteArray("table.bin") << 10u << 0u << 90u << QList<int>{};
        QTest::newRow("part of the file") << QByteArray("table.bin") << 5u << 3u << 3u << QList<int>{};
        // Offset 90 leaves 10 of the 100 bytes; the item still gets the 20 it asked for, 10 of
        // them zeros, together with message 6267.
        QTest::newRow("past the end") << QByteArray("table.bin") << 90u << 20u << 20u << QList<int>{6267};
        QTest::newRow("offset at the end") << QByteArray("table.bin") << 100u << 0u << 0u << QList<int>{6105};
        QTest::newRow("missing file") << QByteArray("none.bin") << 0u << 0u << 0u << QList<int>{6103};
        QTest::newRow("a folder") << QByteArray("folder.bin") << 0u << 0u << 0u << QList<int>{6103};
        // Offset 0 is also the end of an empty file, yet this gives no message, unlike offset 100
        // in the full table.
        QTest::newRow("empty file") << QByteArray("empty.bin") << 0u << 0u << 0u << QList<int>{};
        QTest::newRow("empty file with offset") << QByteArray("empty.bin") << 1u << 0u << 0u << QList<int>{6105};
    }

    void files()
    {
        QFETCH(QByteArray, name);
        QFETCH(uint, offset);
        QFETCH(uint, length);
        QFETCH(uint, count);
        QFETCH(QList<int>, messages);
        QCOMPARE(emitFlashDataItem(element(SP_FileName_Const, name.constData()), 0, offset, length, 1), count);
        QCOMPARE(m_fixture->messageIds(), messages);
        QByteArray expected = m_fileBytes.mid(int(offset), int(count));
        // mid() returns only what the file holds, so the rest up to the expected count is filled
        // with zeros: 10 for the row past the end, none for the others.
        expected.append(QByteArray(int(count) - expected.size(), '\0'));
        QCOMPARE(emitted(), expected);
    }
};

QTEST_GUILESS_MAIN(TestFlashDataItem)
#include "tst_flashdataitem.moc"
