/*
 * Feeds byte strings and one installed file to the table reader and compares the rows that come
 * back, then checks sizes read from text, sizes written as text and the generation name of a type
 * character. Each test function runs once for each row that its _data function adds, so a new case
 * is just a new row there. No widget or event loop is needed, which is why the main function
 * creates no application object.
 */
#include "dialogs/DeviceTypeTable.h"

#include <QBuffer>
#include <QtTest>

// A test-data column can hold only types that Qt's metatype system knows.
Q_DECLARE_METATYPE(QList<DeviceType>)

namespace QTest {
// Makes a failed comparison print the fields of a row. Qt Test frees the returned text with
// delete[], so it has to come from qstrdup and not from a temporary.
template <>
char *toString(const DeviceType &type)
{
    // The type is printed as a four-digit hexadecimal code so that a missing character can be
    // seen: 'p' prints as U+0070 and QChar() as U+0000.
    return qstrdup(QStringLiteral("{\"%1\", %2, %3, %4, U+%5}")
                       .arg(type.name)
                       .arg(type.ramSize)
                       .arg(type.programFlashSize)
                       .arg(type.dataFlashSize)
                       .arg(type.orvanArtChar.unicode(), 4, 16, QLatin1Char('0'))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

// The device-type table as a user or an installation writes it, and the size texts it holds.
class TestDeviceTypeTable : public QObject
{
    Q_OBJECT
private:
    // QBuffer works on an array that it may change, hence the local copy. It outlives the buffer,
    // and the rows are returned by value.
    static QList<DeviceType> readBytes(const QByteArray &bytes)
    {
        QByteArray data = bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        return DeviceTypeTable::read(buffer);
    }

    // The arguments follow the order of the columns in the file: name, RAM, program flash, data
    // flash and type.
    static DeviceType row(const QString &name, quint32 ram, quint32 program, quint32 data, QChar type)
    {
        return DeviceType{name, ram, program, data, type};
    }

private slots:
    void rows_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<DeviceType>>("rows");
        // 128 KB is 128 * 1024 = 131072 bytes, and 1 MB is 1024 * 1024 = 1048576.
        const DeviceType plus = row(QStringLiteral("KRW-1/4-PLUS"), 131072, 1048576, 1048576, QLatin1Char('p'));
        // Lines that start with a semicolon are passed over, and the first line after them is
        // taken as the title and gives no row.
        QTest::newRow("comments, title, one row") << QByteArray("; types\n;;;\nName;RAM;Flash;Data;Type\n"
                                                                "KRW-1/4-PLUS;128 KB;1 MB;1 MB;p\n")
                                                  << QList<DeviceType>{plus};
        QTest::newRow("CR LF line ends stay out of the type") << QByteArray("Title\r\nKRW-1/4-PLUS;128 KB;1 MB;1 MB;p\r\n")
                                                              << QList<DeviceType>{plus};
        QTest::newRow("CR line ends") << QByteArray("Title\rA;1;2;3;S\rB;4;5;6;G")
                                      << QList<DeviceType>{row("A", 1, 2, 3, 'S'), row("B", 4, 5, 6, 'G')};
        // "A;1;2;3" has four fields and is dropped; a row needs its fifth separated field, even if
        // that is empty.
        QTest::newRow("short and blank lines are skipped")
            << QByteArray("Title\nA;1;2;3\n\nB;1;2;3;S\n;;\n") << QList<DeviceType>{row("B", 1, 2, 3, 'S')};
        // The blank line uses up the place of the title, so the heading itself is read as a row:
        // its three size words give 0 and "Type" gives 'T'.
        QTest::newRow("a blank first line is the title") << QByteArray("\nName;RAM;Flash;Data;Type\nA;1;2;3;T\n")
                                                         << QList<DeviceType>{row("Name", 0, 0, 0, 'T'), row("A", 1, 2, 3, 'T')};
        QTest::newRow("only comments") << QByteArray("; nothing\n; here\n") << QList<DeviceType>();
        // Were the CR of the first line left in its fifth field, row A would get it as its type
        // character instead of none.
        QTest::newRow("an empty type field gives no character")
            << QByteArray("Title\nA;1;2;3;\r\nB;1;2;3;") << QList<DeviceType>{row("A", 1, 2, 3, QChar()), row("B", 1, 2, 3, QChar())};
        // Only the first character of the fifth field counts, so "Gx" gives 'G'.
        QTest::newRow("fields after the fifth are ignored")
            << QByteArray("Title\nA;1;2;3;Gx;more;fields\n") << QList<DeviceType>{row("A", 1, 2, 3, 'G')};
        // An array with sizeof keeps the zero bytes inside the text, where a plain pointer would
        // stop at the first; the 1 taken off is the closing zero byte.
        static const char withNul[] = "Title\nA;1;2;3;G\0junk;;;;\nB;1\0;2;3;S\n";
        // Row A is cut behind its 'G' and is still complete. Row B is cut to "B;1", which has two
        // fields, and is dropped.
        QTest::newRow("a NUL byte ends the line")
            << QByteArray(withNul, sizeof(withNul) - 1) << QList<DeviceType>{row("A", 1, 2, 3, 'G')};
        // The bytes c3 84 are the UTF-8 form of the umlaut, and the blanks on both sides of the
        // name are kept.
        QTest::newRow("names stay as written, in UTF-8")
            << QByteArray("Title\n Modul \xc3\x84 ;1 KB;2 KB;0;Q\n") << QList<DeviceType>{row(QStringLiteral(" Modul Ä "), 1024, 2048, 0, 'Q')};
        // A size that cannot be read does not cost the row: the name and the type are kept.
        QTest::newRow("sizes that are no numbers read as 0")
            << QByteArray("Title\nA;lots;1,5 MB;-1;p\n") << QList<DeviceType>{row("A", 0, 0, 0, 'p')};
    }

    void rows()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<DeviceType>, rows);
        QCOMPARE(readBytes(file), rows);
    }

    void installedTable()
    {
        QFile file(QStringLiteral(ORVAN_SOURCE_DIR "/installation/text/OrvanTypes.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<DeviceType> rows = DeviceTypeTable::read(file);
        // The default type of a fresh start is one of the rows, with the default's sizes.
        const DeviceType plus = row(QStringLiteral("KRW-1/4-PLUS"), 131072, 1048576, 1048576, QLatin1Char('p'));
        QVERIFY(rows.contains(plus));
        QStringList names;
        for (const DeviceType &type : rows) {
            // Names must not repeat. RAM, program flash and type have to be set in each row, while
            // a data flash of 0 is allowed and so is not tested.
            QVERIFY2(!names.contains(type.name), qPrintable(type.name));
            names << type.name;
            QVERIFY2(type.ramSize > 0 && type.programFlashSize > 0 && !type.orvanArtChar.isNull(), qPrintable(type.name));
        }
    }

    // A size is a number, one blank and a unit, KB or MB in either case. Without a known unit the
    // number counts as bytes, and what is no number or does not fit 32 bits gives 0.
    void parseSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("bytes");
        QTest::newRow("kilobytes") << "128 KB" << quint32(131072);
        QTest::newRow("megabytes") << "1 MB" << quint32(1048576);
        QTest::newRow("unit in lower case") << "2 mb" << quint32(2097152);
        QTest::newRow("bare bytes") << "65536" << quint32(65536);
        QTest::newRow("unknown unit") << "12 GB" << quint32(12);
        // The text is split at the first blank, so the unit is empty here and 128 stays a number
        // of bytes.
        QTest::newRow("two blanks leave the unit empty") << "128  KB" << quint32(128);
        QTest::newRow("no number") << "much" << quint32(0);
        QTest::newRow("empty") << "" << quint32(0);
        QTest::newRow("negative") << "-1 KB" << quint32(0);
        // 4095 * 1048576 = 4293918720 still fits. One megabyte more is 4294967296, the first value
        // beyond 32 bits, and the three rows below reach exactly that value in different units.
        QTest::newRow("largest megabytes") << "4095 MB" << quint32(4095u << 20);
        QTest::newRow("megabytes beyond 32 bits") << "4096 MB" << quint32(0);
        QTest::newRow("kilobytes beyond 32 bits") << "4194304 KB" << quint32(0);
        QTest::newRow("bytes beyond 32 bits") << "4294967296" << quint32(0);
    }

    void parseSize()
    {
        QFETCH(QString, text);
        QFETCH(quint32, bytes);
        QCOMPARE(DeviceTypeTable::parseSize(text), bytes);
    }

    // The largest unit that divides the size without a rest is used, so the text loses nothing:
    // 1536 is no multiple of 1024 and stays in bytes, while 1572864 is 1536 * 1024 and becomes
    // "1536k".
    void formatSize_data()
    {
        QTest::addColumn<quint32>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint32(0) << "0";
        QTest::newRow("not a whole kilobyte") << quint32(1000) << "1000";
        QTest::newRow("one kilobyte") << quint32(1024) << "1k";
        QTest::newRow("kilobytes that are no whole megabyte") << quint32(1536) << "1536";
        QTest::newRow("128 kilobytes") << quint32(131072) << "128k";
        QTest::newRow("one megabyte") << quint32(1048576) << "1M";
        QTest::newRow("three megabytes") << quint32(3 * 1048576) << "3M";
        QTest::newRow("megabyte and a half") << quint32(1572864) << "1536k";
        QTest::newRow("one gigabyte") << quint32(1073741824) << "1G";
        // 0xFFFFFC00 is 4294966272, which is 4194303 * 1024.
        QTest::newRow("largest kilobyte multiple") << quint32(0xFFFFFC00u) << "4194303k";
    }

    void formatSize()
    {
        QFETCH(quint32, bytes);
        QFETCH(QString, text);
        QCOMPARE(DeviceTypeTable::formatSize(bytes), text);
    }

    // Case matters for some letters only: 'S' and 's' name different generations, while 'T' and
    // 't' agree, as do 'G' and 'g'. No character at all gives the same name as 'p'.
    void generationName_data()
    {
        QTest::addColumn<QChar>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("T") << QChar('T') << "Orvan 1";
        QTest::newRow("t") << QChar('t') << "Orvan 1";
        QTest::newRow("S") << QChar('S') << "Orvan 2";
        QTest::newRow("s") << QChar('s') << "Orvan plus";
        QTest::newRow("Q") << QChar('Q') << "Sparo 3V";
        QTest::newRow("G") << QChar('G') << "Orvan 4";
        QTest::newRow("g") << QChar('g') << "Orvan 4";
        QTest::newRow("p") << QChar('p') << "Orvan plus";
        QTest::newRow("none") << QChar() << "Orvan plus";
    }

    void generationName()
    {
        QFETCH(QChar, type);
        QFETCH(QString, name);
        QCOMPARE(DeviceTypeTable::generationName(type), name);
    }
};

QTEST_APPLESS_MAIN(TestDeviceTypeTable)
#include "tst_devicetypetable.moc"
