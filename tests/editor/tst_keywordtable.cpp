/*
 * Feeds small byte tables to readKeywordTable and compares the three keyword lists and the error
 * count with the expected row. Keywords come out in lower case, sorted by whether they open a
 * block, close one or do both.
 */
#include "editor/KeywordTable.h"

#include <QBuffer>
#include <QtTest>

class TestKeywordTable : public QObject
{
    Q_OBJECT
private slots:
    void readsTheLists_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("opening");
        QTest::addColumn<QStringList>("closing");
        QTest::addColumn<QStringList>("both");
        QTest::addColumn<int>("errors");
        // Blanks around the kind are not trimmed, so the Else line is an error, as is the unknown
        // kind y: 2 in all.
        QTest::newRow("kinds in any case, blanks in the kind count")
            << QByteArray("keyword;kind\nDo;open\nLOOP;Close\nElse ; both\nx;y\n") << QStringList{"do"}
            << QStringList{"loop"} << QStringList() << 2;
        // Runs of blanks inside a keyword shrink to one, and a third field is ignored.
        QTest::newRow("lines before the header are skipped, CR LF and inner blanks")
            << QByteArray(";;\r\n;x\r\nkeyword;kind\r\n  Select   Case ;open;extra\r\nend select;close\r\n"
                          "else;BOTH\r\n")
            << QStringList{"select case"} << QStringList{"end select"} << QStringList{"else"} << 0;
        // If the empty line were skipped, the task line would be taken for the header and lost.
        QTest::newRow("an empty first line is the header")
            << QByteArray("\ntask;open\n") << QStringList{"task"} << QStringList() << QStringList() << 0;
        // The two errors are the keyword without a kind and the kind without a keyword.
        QTest::newRow("blank lines are passed over, lines without a kind count")
            << QByteArray("k;k\n\n   \nif\n;open\nif;open\n") << QStringList{"if"} << QStringList()
            << QStringList() << 2;
        QTest::newRow("only a header") << QByteArray("keyword;kind") << QStringList() << QStringList()
                                       << QStringList() << 0;
        // Lines with an empty first field cannot be the header, so they are passed over without
        // errors.
        QTest::newRow("no header at all") << QByteArray(";a\n;b\n") << QStringList() << QStringList()
                                          << QStringList() << 0;
        // The capital letter takes two bytes, so lowering must work on decoded text.
        QTest::newRow("utf-8 keyword") << QByteArray("k;k\n\xc3\x84nde;open\n") << QStringList{QString::fromUtf8("\xc3\xa4nde")}
                                       << QStringList() << QStringList() << 0;
    }

    void readsTheLists()
    {
        QFETCH(QByteArray, bytes);
        // The buffer reads from this array without owning it, so bytes must outlive it.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const KeywordTable table = readKeywordTable(buffer);
        QTEST(table.opening, "opening");
        QTEST(table.closing, "closing");
        QTEST(table.both, "both");
        QTEST(table.errorCount, "errors");
    }
};

QTEST_APPLESS_MAIN(TestKeywordTable)
#include "tst_keywordtable.moc"
