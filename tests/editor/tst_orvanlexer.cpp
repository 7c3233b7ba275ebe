/*
 * Feeds short pieces of source to OrvanLexer, alone and inside an OrvanEditor, and checks the
 * style number stored for the bytes. The data rows describe a source as text segments with their
 * styles, and the same segments give both the text to load and the expected bytes. Tests that need
 * comment blocks load the text, switch tracking on, rebuild the blocks and then restyle, in that
 * order. The other tests cover styling after scrolling and edits, the marking of the selected word
 * and the width of the line number margin.
 */
#include "app/theme/Theme.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanLexer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using Segments = QList<QPair<QString, int>>;
// Lets a test row carry Segments in a QVariant, which addColumn and QFETCH need. The alias is
// needed here too: the comma inside QPair<QString, int> would split the macro's argument in two.
Q_DECLARE_METATYPE(Segments)

namespace {

// A braced list cannot stand to the right of <<, so this call gives the rows' nested braces a
// type.
Segments seg(std::initializer_list<QPair<QString, int>> list)
{
    return Segments(list);
}

QString sourceOf(const Segments &segments)
{
    QString text;
    for (const auto &s : segments)
        text += s.first;
    return text;
}

// The style each stored byte should carry: a character's style repeats over its UTF-8 bytes.
QVector<int> expectedByteStyles(const Segments &segments)
{
    QVector<int> styles;
    for (const auto &s : segments) {
        for (const QChar c : s.first) {
            const int bytes = QString(c).toUtf8().size();
            for (int i = 0; i < bytes; ++i)
                styles.append(s.second);
        }
    }
    return styles;
}

} // namespace

class TestOrvanLexer : public QObject
{
    Q_OBJECT
private:
    // The window is smaller than the 303 lines that styleFollowsScrolling loads, so that its text
    // can scroll. PRINT stands in both keyword lists, which is what the row "instruction wins over
    // function" relies on.
    std::unique_ptr<OrvanEditor> makeEditor()
    {
        const bool removeBlanks = false;
        auto editor = std::make_unique<OrvanEditor>(nullptr, QFont(QStringLiteral("Monospace"), 10), true, true,
                                                    Theme::defaultSyntaxStyles(0), QStringLiteral("#00ff00"),
                                                    removeBlanks, false);
        editor->setInstructionKeywords({QStringLiteral("PRINT"), QStringLiteral("IF"), QStringLiteral("THEN")});
        editor->setFunctionKeywords({QStringLiteral("ABS"), QStringLiteral("PRINT")});
        editor->resize(900, 700);
        editor->show();
        return editor;
    }

    // Positions count bytes of the editor's buffer, so a character with two UTF-8 bytes
    // contributes two entries, as in expectedByteStyles.
    QVector<int> byteStyles(OrvanEditor &editor)
    {
        QVector<int> styles;
        const int length = editor.length();
        for (int pos = 0; pos < length; ++pos)
            styles.append(static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos)));
        return styles;
    }

private slots:
    // An apostrophe inside a string starts no comment, an escaped quote does not end the string,
    // and a comment keeps its line end in the same token.
    void tokenizerSplitsStringsAndComments()
    {
        OrvanLexer lexer(nullptr);
        QCOMPARE(lexer.tokenizeLine(QStringLiteral("PRINT \"it's\" 'note\n")),
                 QStringList({QStringLiteral("PRINT"), QStringLiteral(" "), QStringLiteral("\"it's\""),
                              QStringLiteral(" "), QStringLiteral("'note\n")}));
        QCOMPARE(lexer.tokenizeLine(QStringLiteral("\"a\\\"b\" x")),
                 QStringList({QStringLiteral("\"a\\\"b\""), QStringLiteral(" "), QStringLiteral("x")}));
        // A null line gives no tokens at all, not one empty token.
        QCOMPARE(lexer.tokenizeLine(QString()), QStringList());
    }

    void stylesEveryByte_data()
    {
        QTest::addColumn<Segments>("segments");
        QTest::newRow("string with apostrophe, comment")
            << seg({{"PRINT", 2}, {" ", 0}, {"\"it's\"", 5}, {" ", 0}, {"'c", 3}});
        QTest::newRow("escaped quote stays in string")
            << seg({{"x", 0}, {"=", 11}, {"\"a\\\"b'\"", 5}, {" ", 0}, {"'r", 3}});
        QTest::newRow("instruction wins over function, function")
            << seg({{"PRINT", 2}, {" ", 0}, {"abs", 1}, {"(", 11}, {"x", 0}, {")", 11}});
        QTest::newRow("umlauts")
            << seg({{"Gr\u00f6\u00dfe", 10}, {" ", 0}, {"=", 11}, {" ", 0}, {"\"\u00e4\u00f6\u00fc\"", 5}, {" ", 0}, {"'\u00fcber", 3}});
        // The last letter decides which digits are allowed: 101b is binary (8), but 12b falls to
        // 10 because of the 2; 17o is octal (9), but 18o is not; 12abh is hexadecimal (7) with a
        // and b as digits.
        QTest::newRow("number forms")
            << seg({{"12", 6}, {" ", 0}, {"1.5", 6}, {" ", 0}, {"3k", 6}, {" ", 0}, {"4m", 6}, {" ", 0}, {"101b", 8}, {" ", 0}, {"0fh", 7}, {" ", 0}, {"12abh", 7}, {" ", 0}, {"17o", 9}, {" ", 0}, {"1.2.3", 10}, {" ", 0}, {"18o", 10}, {" ", 0}, {"12b", 10}, {" ", 0}, {"1x", 10}, {" ", 0}, {".", 10}, {" ", 0}, {"1\u00e4", 10}});
        QTest::newRow("special characters")
            << seg({{"a", 0}, {"+", 11}, {"b", 0}, {";", 11}, {"c", 0}, {"<", 11}, {">", 11}, {"d", 0}});
        // The blank between & and the line end does not stop the continuation, and the line end
        // itself carries the string style.
        QTest::newRow("string continued after &")
            << seg({{"PRINT", 2}, {" ", 0}, {"\"ab & \n", 5}, {"c\u00e4d\"", 5}, {" ", 0}, {"+", 11}, {" ", 0}, {"x", 0}});
        // The nested #cm and #endcm raise and lower the depth and look like comment text; only the
        // outer #ENDCM gets the directive style and lets z be styled as code again.
        QTest::newRow("comment block with nested directives")
            << seg({{"#CM ", 4}, {"'note\n", 3}, {"x = 1\n  #cm\n  PRINT\n  #endcm\n", 3}, {"#ENDCM\n", 4}, {"z", 0}});
        // Both lines carry the directive style without opening a block, since y below them is
        // plain code.
        QTest::newRow("no directive: blank inside, dot after")
            << seg({{"# CM\n", 4}, {"#CM.\n", 4}, {"y", 0}});
        // The short opening word is closed by the long #ENDCOMMENT, so either spelling ends the
        // block.
        QTest::newRow("directive followed by parenthesis")
            << seg({{"#CM(\n", 4}, {"y\n", 3}, {"#ENDCOMMENT\n", 4}, {"IF", 2}});
    }

    void stylesEveryByte()
    {
        QFETCH(Segments, segments);
        const QString source = sourceOf(segments);
        const QVector<int> expected = expectedByteStyles(segments);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const struct
        {
            // Name for QTextCodec, used to write the file; encodingName is what the editor takes
            // to read it back.
            const char *codec;
            const char *encodingName;
        } encodings[] = {{"UTF-8", "UTF-8"}, {"ISO 8859-1", "ISO 8859-1 (Latin1)"}};
        for (const auto &encoding : encodings) {
            const QString path = dir.filePath(QStringLiteral("sample_%1.orv").arg(QLatin1String(encoding.codec)));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QTextCodec::codecForName(encoding.codec)->fromUnicode(source));
            // The QFile lives on to the end of the loop body, so without this close the bytes
            // could still sit in its buffer when the editor reads the path.
            file.close();
            auto editor = makeEditor();
            editor->setFileName(path);
            QVERIFY(editor->reloadWithEncoding(QString::fromLatin1(encoding.encodingName)));
            // Compared before the styles, so that a wrongly decoded text is not reported as a
            // styling difference.
            QCOMPARE(editor->text(), source);
            editor->enableLexerTracking();
            // The text was loaded before tracking began, so its directives are collected here;
            // restyle comes last because it needs them.
            editor->rebuildCommentBlocks();
            editor->restyle();
            QCOMPARE(byteStyles(*editor), expected);
        }
    }

    void styleFollowsScrolling()
    {
        auto editor = makeEditor();
        QStringList lines;
        lines << QStringLiteral("#CM");
        for (int i = 1; i < 150; ++i)
            lines << QStringLiteral("PRINT %1").arg(i);
        lines << QStringLiteral("#ENDCM") << QStringLiteral("PRINT \"ab &") << QStringLiteral("cd\" + 1");
        for (int i = 0; i < 150; ++i)
            lines << QStringLiteral("x = %1").arg(i);
        editor->setText(lines.join(QLatin1Char('\n')));
        editor->enableLexerTracking();
        editor->rebuildCommentBlocks();

        // First visible line inside the block: its depth comes from the directive list.
        editor->setFirstVisibleLine(60);
        editor->restyle();
        const int line60 = editor->positionFromLineIndex(60, 0);
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, line60), 3L);

        // First visible line is the continuation: styling starts on the line with "&".
        editor->setFirstVisibleLine(152);
        editor->restyle();
        const int continuation = editor->positionFromLineIndex(152, 0);
        // The line is cd" + 1: offsets 0 to 2 belong to the string, offset 4 is the plus sign.
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, continuation), 5L);
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, continuation + 2), 5L);
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, continuation + 4), 11L);

        // Deleting the block's opening line through the editor updates the directive list.
        editor->setSelection(0, 0, 1, 0);
        editor->removeSelectedText();
        QCOMPARE(editor->orvanLexer()->commentDirectives().size(), 1);
        QCOMPARE(editor->orvanLexer()->commentDirectives().first().line, 149);
        editor->setFirstVisibleLine(60);
        editor->restyle();
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, editor->positionFromLineIndex(60, 0)), 2L);

        // Typing a new opening directive above is picked up again.
        editor->insertAt(QStringLiteral("#comment\n"), 0, 0);
        QCOMPARE(editor->orvanLexer()->commentDirectives().size(), 2);
        editor->restyle();
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, editor->positionFromLineIndex(60, 0)), 3L);
    }

    void highlightingOffAndWordMarking()
    {
        auto editor = makeEditor();
        editor->setText(QStringLiteral("cnt = cnt + 1\nCNT2 = Cnt\nx.cnt = \u00e4 cnt"));
        editor->setSelection(0, 0, 0, 3);
        editor->restyle();
        // Asks for the value of indicator 0 at a byte position; it is zero where the word is not
        // marked.
        auto marked = [&editor](int line, int index) {
            return editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 0,
                                         editor->positionFromLineIndex(line, index))
                   != 0;
        };
        QVERIFY(marked(0, 0));
        QVERIFY(marked(0, 6));
        // The comparison ignores case: Cnt is marked for the selected cnt.
        QVERIFY(marked(1, 7));
        QVERIFY(!marked(1, 0)); // CNT2 only begins with the word
        QVERIFY(marked(2, 2));  // a dot separates words here
        QVERIFY(marked(2, 10)); // after an umlaut: byte positions, not characters

        editor->setSelection(0, 0, 0, 5); // "cnt =" holds a blank: nothing is marked
        editor->restyle();
        QVERIFY(!marked(0, 6));

        editor->applyStyles(QFont(QStringLiteral("Monospace"), 10), false, Theme::defaultSyntaxStyles(0),
                            QStringLiteral("#00ff00"));
        editor->setSelection(0, 0, 0, 3);
        editor->restyle();
        // With highlighting off the bytes stay at style 0, and the same selection that marked
        // words above marks none.
        for (int pos = 0; pos < editor->length(); ++pos)
            QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos), 0L);
        QVERIFY(!marked(0, 6));
    }

    void lineNumberMarginFollowsLineCount()
    {
        auto editor = makeEditor();
        // 998 line ends make 999 lines, the last count with three digits; the appended one makes
        // 1000.
        editor->setText(QString(998, QLatin1Char('\n')));
        const int threeDigits = editor->marginWidth(0);
        QVERIFY(threeDigits > 0);
        editor->append(QStringLiteral("\n"));
        QCOMPARE(editor->lines(), 1000);
        QVERIFY(editor->marginWidth(0) > threeDigits);
        editor->setLineNumbersShown(false);
        QCOMPARE(editor->marginWidth(0), 0);
        editor->setLineNumbersShown(true);
        // The width is worked out again for the present 1000 lines, not kept from before the
        // margin was hidden.
        QVERIFY(editor->marginWidth(0) > threeDigits);
    }
};

QTEST_MAIN(TestOrvanLexer)
#include "tst_orvanlexer.moc"
