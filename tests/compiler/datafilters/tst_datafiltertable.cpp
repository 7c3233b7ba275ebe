/*
 * Checks the two lookups that tie a data filter to its name. filterCode() turns a filter name and
 * an id into a code, with 255 for no such filter, and setFilterExtension() takes such a code and
 * gives the name of the converted file. Both are tested by rows of inputs and exact results.
 */
#include "datafilters/DataFilterTable.h"

#include <QtTest>

class TestDataFilterTable : public QObject
{
    Q_OBJECT

private slots:
    void filterCodes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("code");
        // The name matches in any mix of case, and for this filter the code is the id plus 1, up
        // to id 4.
        QTest::newRow("graphflt in any case") << QByteArray("graphflt") << 0 << 1;
        QTest::newRow("graphflt 4") << QByteArray("GraphFlt") << 4 << 5;
        QTest::newRow("graphflt 5") << QByteArray("GRAPHFLT") << 5 << 255;
        QTest::newRow("waveflt") << QByteArray("WAVEFLT") << 0 << 16;
        QTest::newRow("waveflt 1") << QByteArray("WAVEFLT") << 1 << 255;
        QTest::newRow("compress 1") << QByteArray("compress") << 1 << 65;
        QTest::newRow("compress 2") << QByteArray("COMPRESS") << 2 << 255;
        // Codes need not follow the ids: 2 is no method, so id 3 comes directly after id 1 with
        // 66.
        QTest::newRow("compress 3") << QByteArray("COMPRESS") << 3 << 66;
        QTest::newRow("midiflt") << QByteArray("MIDIFLT") << 0 << 24;
        QTest::newRow("id above 15") << QByteArray("GRAPHFLT") << 16 << 255;
        QTest::newRow("negative id") << QByteArray("GRAPHFLT") << -1 << 255;
        QTest::newRow("unknown name") << QByteArray("SHRINK") << 0 << 255;
        QTest::newRow("no name") << QByteArray() << 0 << 255;
        QTest::newRow("name with a tail") << QByteArray("GRAPHFLTX") << 0 << 255;
    }

    void filterCodes()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, id);
        QFETCH(int, code);
        QCOMPARE(filterCode(name, id), code);
    }

    void extensions_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("bitmap rows") << QByteArray("pic.bmp") << 1 << QByteArray("PIC.GR0");
        QTest::newRow("colour") << QByteArray("pic.bmp") << 5 << QByteArray("PIC.GR4");
        // Only the part after the last dot is replaced; the rest of the file name is put in upper
        // case.
        QTest::newRow("wave") << QByteArray("a.b.wav") << 16 << QByteArray("A.B.SN1");
        QTest::newRow("compress 3") << QByteArray("x.gr2") << 66 << QByteArray("X.CM3");
        QTest::newRow("midi") << QByteArray("tune.mid") << 24 << QByteArray("TUNE.MI0");
        QTest::newRow("without extension") << QByteArray("data") << 1 << QByteArray("DATA.GR0");
        // A dot of a directory is not the file's extension, and directories keep their case.
        QTest::newRow("dot in a directory") << QByteArray("/tmp/a.b/data") << 1 << QByteArray("/tmp/a.b/DATA.GR0");
        // Code 255 has no extension to give, so the old one is dropped and nothing takes its
        // place.
        QTest::newRow("no filter") << QByteArray("dir/pic.bmp") << 255 << QByteArray("dir/PIC");
    }

    void extensions()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, code);
        QFETCH(QByteArray, expected);
        QCOMPARE(setFilterExtension(name, code), expected);
    }
};

QTEST_APPLESS_MAIN(TestDataFilterTable)
#include "tst_datafiltertable.moc"
