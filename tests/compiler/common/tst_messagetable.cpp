/*
 * Checks the message texts in both languages, the table that finds them by id, and the defaults
 * set along with it. The language, the current table and the limits in compilerState() are shared
 * by the whole process, so the tests pick a language first, then call initMessageTable(), and only
 * then look texts up. Lookups go straight to the table, or through messageText(), which turns a
 * MessageRef into text in one of two reused buffers. The runtime error texts are a separate list
 * that does not follow the language.
 */
#include "common/CompilerState.h"
#include "common/MessageReport.h"
#include "common/MessageTable.h"
#include "common/MessageTexts.h"
#include "common/RuntimeErrorTexts.h"

#include <QRegularExpression>
#include <QtTest>

class TestMessageTable : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test, also when a failed check has left it early, so a test that switched to
    // German cannot change the texts the next one sees.
    void cleanup() { setEnglishMessageTexts(); }

    void tableHoldsEveryIdOnce()
    {
        initMessageTable();
        const MessageTable *table = currentMessageTable();
        QCOMPARE(table->count(), 262);
        QCOMPARE(table->capacity(), 320);
        for (int i = 0; i < messageTextCount; ++i)
            QCOMPARE(QByteArray(table->find(messageTexts[i].id)), QByteArray(messageTexts[i].english));
        for (int id : {0, 6000, 6120, 6164, 6199, 6242, 6273, 6302 + 200, 6846, 6847})
            QVERIFY2(!table->find(id), qPrintable(QString::number(id)));
        // The number in brackets cannot be computed from the id: 6001 gives 1, but 6241 gives 240,
        // and 6250 and 6251 share 11.
        QCOMPARE(QByteArray(table->find(6250)), QByteArray("[11] Syntax error"));
        QCOMPARE(QByteArray(table->find(6251)), QByteArray("[11] Syntax error"));
        QCOMPARE(QByteArray(table->find(6241)), QByteArray("[240] User Break"));
    }

    void theLanguageOfTheLastJobHolds()
    {
        setGermanMessageTexts();
        initMessageTable();
        QCOMPARE(QByteArray(currentMessageTable()->find(6251)), QByteArray("[11] Syntax-Fehler"));
        QCOMPARE(QString::fromUtf8(currentMessageTable()->find(6001)), QStringLiteral("[1] Datei kann nicht geöffnet werden "));
        QCOMPARE(QString::fromUtf8(warningLimitMessage()),
                 QStringLiteral("Kompilieren abgebrochen. Maximale Anzahl an Warnungen erreicht."));
        setEnglishMessageTexts();
        initMessageTable();
        QCOMPARE(QByteArray(currentMessageTable()->find(6001)), QByteArray("[1] File cannot be opened "));
        QCOMPARE(QByteArray(warningLimitMessage()), QByteArray("Compile aborted. Maximum number of warnings reached."));
    }

    // Every German text keeps the number, the trailing blank and the shape of its English text.
    void germanTextsMatchTheirEnglishTexts()
    {
        // Captures either a number in brackets with its blank, such as "[11] ", or two upper-case
        // hex digits with colon and blank. A text with neither captures nothing, so both languages
        // must lack the prefix together.
        const QRegularExpression number(QStringLiteral("^(\\[\\d+\\] |[0-9A-F]{2}: )"));
        for (int i = 0; i < messageTextCount; ++i) {
            const MessageText &entry = messageTexts[i];
            const QString id = QString::number(entry.id);
            QVERIFY2(entry.german, qPrintable(id));
            const QString english = QString::fromUtf8(entry.english);
            const QString german = QString::fromUtf8(entry.german);
            QVERIFY2(german != english, qPrintable(id + QStringLiteral(" is not translated")));
            QCOMPARE(number.match(german).captured(1), number.match(english).captured(1));
            // For these three ids the German text must end in a blank whatever the English one
            // does.
            const bool blankExpected = english.endsWith(QLatin1Char(' ')) || entry.id == 6106 || entry.id == 6108 || entry.id == 6266;
            QVERIFY2(german.endsWith(QLatin1Char(' ')) == blankExpected, qPrintable(id));
            // Counts UTF-8 bytes, so an umlaut takes two. 255 is also the length at which
            // messageText() cuts.
            QVERIFY2(QByteArray(entry.german).size() < 256, qPrintable(id));
        }
    }

    void resolutionCutsLongTextsAndKeepsTwoBuffers()
    {
        initMessageTable();
        const QByteArray longText(300, 'x');
        const MessageRef direct = MessageRef::ofText(longText.constData());
        QCOMPARE(QByteArray(messageText(&direct, 0)), longText.left(255));

        const MessageRef id = MessageRef::ofId(6011);
        const MessageRef other = MessageRef::ofId(6012);
        const char *first = messageText(&id, 1);
        const char *second = messageText(&other, 0);
        QCOMPARE(QByteArray(first), QByteArray("[11] Syntax error"));
        QCOMPARE(QByteArray(second), QByteArray("[12] Undefined variable "));
        // The second argument picks the buffer. Resolving into buffer 0 again overwrites what
        // second points to, so a caller must use or copy a text before reusing its buffer.
        messageText(&id, 0);
        QCOMPARE(QByteArray(second), QByteArray("[11] Syntax error"));

        // An id without a text resolves to its own digits, and a null reference to an empty text.
        const MessageRef missing = MessageRef::ofId(6846);
        QCOMPARE(QByteArray(messageText(&missing, 1)), QByteArray("6846"));
        QCOMPARE(QByteArray(messageText(nullptr, 1)), QByteArray());
    }

    void limitsStartAtTheirDefaults()
    {
        // These values differ from the defaults, so the checks below pass only if
        // initMessageTable() really writes all three.
        compilerState().errorLimit = 2;
        compilerState().errorLimitCopy = 3;
        compilerState().warningLimit = 1;
        initMessageTable();
        QCOMPARE(compilerState().errorLimit, qint16(10));
        QCOMPARE(compilerState().errorLimitCopy, qint16(10));
        QCOMPARE(compilerState().warningLimit, qint16(20));
        QCOMPARE(declarationDefaults().string, QByteArray(1, '\0'));
    }

    void runtimeErrorTextsAreEnglishInEveryLanguage()
    {
        setGermanMessageTexts();
        initMessageTable();
        QCOMPARE(QByteArray(RuntimeErrorTexts::text(0x00)), QByteArray("00: No Error: Everything OK"));
        QCOMPARE(QByteArray(RuntimeErrorTexts::text(0x74)), QByteArray("74: Invalid statement"));
        int filled = 0;
        // Also asks for one code below the first slot and one past the last. Each text found must
        // start with its own code in hex: "74: Invalid statement" belongs to 0x74.
        for (int code = -1; code <= RuntimeErrorTexts::slotCount; ++code) {
            if (const char *text = RuntimeErrorTexts::text(code)) {
                ++filled;
                QCOMPARE(QByteArray(text).left(2).toInt(nullptr, 16), code);
            }
        }
        QCOMPARE(filled, 39);
        QVERIFY(!RuntimeErrorTexts::text(0x02));
    }
};

QTEST_GUILESS_MAIN(TestMessageTable)
#include "tst_messagetable.moc"
