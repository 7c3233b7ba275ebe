#include "views/TextWidths.h"

#include <QFont>
#include <QtTest>

// A column grows to exactly the width the font draws a text with, whether the text is passed by
// on its bound or measured: kerning, ligatures, accents and characters beyond Latin-1 included.
class TestTextWidths : public QObject
{
    Q_OBJECT
private slots:
    void widestIsExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("digits") << "-1";
        QTest::newRow("kerning pairs") << "AVATAR WAVE To Ty Yo LT";
        QTest::newRow("ligatures") << "office fifty flaw";
        QTest::newRow("german") << QString::fromUtf8("Größe überschritten: Maß");
        QTest::newRow("beyond latin-1") << QString::fromUtf8("Ω ≤ 5 → ok");
        QTest::newRow("tab") << "a\tb";
        QTest::newRow("long message") << "[10] Parameter probably missing in this instruction";
    }

    void widestIsExact()
    {
        QFETCH(QString, text);
        for (const QFont &font : {QFont(), QFont(QStringLiteral("Serif"), 13), QFont(QStringLiteral("Monospace"), 9)}) {
            const TextWidths widths(font);
            const int exact = QFontMetrics(font).horizontalAdvance(text);
            for (int column : {0, exact - 3, exact - 1, exact, exact + 1, exact + 40})
                QCOMPARE(widths.widest(column, text), qMax(column, exact));
        }
    }
};

QTEST_MAIN(TestTextWidths)
#include "tst_textwidths.moc"
