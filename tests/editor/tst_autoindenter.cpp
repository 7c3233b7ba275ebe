/*
 * Checks the re-indentation of source text by comparing complete output strings, so a single wrong
 * blank fails a row. Most cases are rows of a table that run through one small indenter with three
 * switches. Two further tests cover how the keyword lists are kept apart and whether the installed
 * keyword table indents a realistic program.
 */
#include "editor/AutoIndenter.h"

#include <QFile>
#include <QtTest>

class TestAutoIndenter : public QObject
{
    Q_OBJECT
private:
    // Builds the indenter for the table: opening, closing and both-ways keywords, four blanks a
    // level, then the switches in the order of the table's last three columns. The keywords are in
    // lower case while rows write IF or EndWhile, so matching has to ignore case.
    static AutoIndenter basic(bool lineComments, bool blockComments, bool preprocessor)
    {
        return AutoIndenter({QStringLiteral("if"), QStringLiteral("while")}, {QStringLiteral("endif"), QStringLiteral("endwhile")},
                            {QStringLiteral("else")}, 4, lineComments, blockComments, preprocessor);
    }

private slots:
    void indent_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("lineComments");
        QTest::addColumn<bool>("blockComments");
        QTest::addColumn<bool>("preprocessor");
        // ELSE steps back a level for its own line and opens it again: IF stands at 0, x=1 at 4,
        // ELSE at 0, x=2 at 4. Blanks around the old ELSE are dropped.
        QTest::newRow("if else endif")
            << "IF a THEN\nx=1\n  ELSE  \nx=2\nENDIF"
            << "IF a THEN\n    x=1\nELSE\n    x=2\nENDIF" << true << false << false;
        // A surplus endif must not push the level below 0; otherwise the y after the later if
        // would stand at 0 and not at 4.
        QTest::newRow("closing at level 0 stays at 0")
            << "endif\nx\nif\ny"
            << "endif\nx\nif\n    y" << true << false << false;
        // The comment goes to column 0 without touching the level, so the x after it still stands
        // at 4.
        QTest::newRow("line comment to column 0")
            << "if\n  ' note\nx\nendif"
            << "if\n' note\n    x\nendif" << false << false << false;
        QTest::newRow("line comment follows indentation")
            << "if\n' note\nendif"
            << "if\n    ' note\nendif" << true << false << false;
        // Comment blocks nest: after the inner #endcm the text is still a comment and stays at
        // column 0. The if inside does not count, so x after the block stands at 4 and not at 8.
        QTest::newRow("block comment at column 0, keywords inert, nested")
            << "if\n#CM\n  if x\n#cm\nendif\n#endcm\n  text\n#ENDCM\nx\nendif"
            << "if\n#CM\nif x\n#cm\nendif\n#endcm\ntext\n#ENDCM\n    x\nendif" << true << false << false;
        // The markers stay at column 0, but the lines between them count: the inner if stands at 4
        // and its x at 8, and the level carries on past the end of the block.
        QTest::newRow("block comment indented, keywords act")
            << "if\n#COMMENT\nif\nx\n#ENDCOMMENT\nendif\nendif"
            << "if\n#COMMENT\n    if\n        x\n#ENDCOMMENT\n    endif\nendif" << true << true << false;
        QTest::newRow("preprocessor indented")
            << "if\n#define X\nendif"
            << "if\n    #define X\nendif" << true << false << true;
        QTest::newRow("empty lines take the indentation")
            << "if\n\nendif"
            << "if\n    \nendif" << true << false << false;
        // The text after the last line end is an empty line of its own, which takes the four
        // blanks of the open if.
        QTest::newRow("trailing line end keeps indentation")
            << "if\nx\n"
            << "if\n    x\n    " << true << false << false;
        // A parenthesis ends the word just as a blank does, and the source keeps its own spelling
        // of the keyword.
        QTest::newRow("mixed case and parenthesis")
            << "While(x)\nx\nEndWhile"
            << "While(x)\n    x\nEndWhile" << true << false << false;
        QTest::newRow("word must be whole")
            << "iffy\nx"
            << "iffy\nx" << true << false << false;
        QTest::newRow("crlf line ends")
            << "if\r\nx\r\nendif"
            << "if\r\n    x\r\nendif" << true << false << false;
    }

    void indent()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(bool, lineComments);
        QFETCH(bool, blockComments);
        QFETCH(bool, preprocessor);
        const AutoIndenter indenter = basic(lineComments, blockComments, preprocessor);
        // Taken from the input, so a row with \r\n expects \r\n back and every other row a plain
        // \n.
        const QString lineEnd = input.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
        QCOMPARE(indenter.indent(input, lineEnd), expected);
    }

    void laterListWins()
    {
        AutoIndenter indenter;
        indenter.init(2, true, false, false);
        // "case" is in the opening and the closing list. The closing list comes later and keeps
        // it, which leaves only "if" to open.
        indenter.setKeywords({QStringLiteral("case"), QStringLiteral("if")}, {QStringLiteral("case")}, {});
        QCOMPARE(indenter.openingKeywords(), QStringList({"if"}));
        QCOMPARE(indenter.closingKeywords(), QStringList({"case"}));
        indenter.clearKeywords();
        QVERIFY(indenter.openingKeywords().isEmpty());
    }

    void installedKeywordTableIndentsASource()
    {
        QFile file(QStringLiteral(ORVAN_PROGRAM_DIR "/keywords.csv"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QStringList lists[3];
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // In the order of the lists above, so that a kind's position here is also the index of its
        // list.
        const QStringList kinds = {QStringLiteral("open"), QStringLiteral("close"), QStringLiteral("both")};
        // The first line holds the column headings and is skipped.
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.split(QLatin1Char(';'));
            QCOMPARE(fields.size(), 2);
            // Trimming also removes the \r of a file with Windows line ends. An unknown kind gives
            // -1, which must be caught before it is used as an index.
            const int kind = kinds.indexOf(fields.at(1).trimmed().toLower());
            QVERIFY2(kind >= 0, qPrintable(line));
            lists[kind] << fields.at(0).trimmed().toLower();
        }
        const AutoIndenter indenter(lists[0], lists[1], lists[2], 2, true, false, false);
        const QString source = QStringLiteral(
            "TASK MAIN\nFOR i = 1 TO 3\nIF i = 2 THEN\nx = 1\nELSE\nSWITCH i\nCASE 1:\ny = 2\nDEFAULT:\ny = 3\n"
            "ENDSWITCH\nENDIF\nNEXT\nLOOP 2\nWHILE x\nENDWHILE\nENDLOOP\nEND");
        // At two blanks a level SWITCH stands at 6. CASE and DEFAULT step back to that column and
        // open again, so their statements stand at 8, and ENDSWITCH returns to 6.
        const QString expected = QStringLiteral(
            "TASK MAIN\n  FOR i = 1 TO 3\n    IF i = 2 THEN\n      x = 1\n    ELSE\n      SWITCH i\n      CASE 1:\n"
            "        y = 2\n      DEFAULT:\n        y = 3\n      ENDSWITCH\n    ENDIF\n  NEXT\n  LOOP 2\n"
            "    WHILE x\n    ENDWHILE\n  ENDLOOP\nEND");
        QCOMPARE(indenter.indent(source, QStringLiteral("\n")), expected);
    }
};

// Only strings and one file are handled, so no application object is needed.
QTEST_APPLESS_MAIN(TestAutoIndenter)
#include "tst_autoindenter.moc"
