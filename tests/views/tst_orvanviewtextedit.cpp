#include "app/theme/Theme.h"
#include "views/OrvanViewTextEdit.h"

#include <QApplication>
#include <QMenu>
#include <QTextTable>
#include <QtTest>

// The information log's rows, images, markup and theme colours.
class TestOrvanViewTextEdit : public QObject
{
    Q_OBJECT
private:
    static int imagesInRow(OrvanViewTextEdit &log, int row)
    {
        QTextCursor cursor(log.document());
        cursor.movePosition(QTextCursor::NextBlock);
        QTextTable *table = cursor.currentTable();
        if (!table)
            return -1;
        const QTextTableCell cell = table->cellAt(row, 0);
        int images = 0;
        for (QTextBlock block = cell.firstCursorPosition().block(); block.isValid() && block.position() < cell.lastCursorPosition().position() + 1; block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                images += it.fragment().charFormat().isImageFormat();
        }
        return images;
    }

private slots:
    void rowsWithImagesAndMarkup()
    {
        OrvanViewTextEdit log;
        log.appendLine(QStringLiteral("plain"), 0);
        log.appendLine(QStringLiteral("careful"), 1);
        log.appendLine(QStringLiteral("a <b>bold</b> word"), 2);
        QCOMPARE(log.lineCount(), 3);
        QCOMPARE(imagesInRow(log, 0), 0);
        QCOMPARE(imagesInRow(log, 1), 1);
        QCOMPARE(imagesInRow(log, 2), 1);
        const QStringList lines = log.toPlainText().split('\n', Qt::SkipEmptyParts);
        const QRegularExpression row(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  \\|\\|  (.*)$"));
        QStringList messages;
        for (const QString &line : lines) {
            const auto match = row.match(line);
            if (match.hasMatch())
                messages << match.captured(1);
        }
        QCOMPARE(messages, QStringList({"plain", "careful", "a bold word"}));
        QVERIFY(log.toHtml().contains(QStringLiteral("font-weight:600;\">bold</span>")));
        QCOMPARE(log.textCursor().position(), QTextCursor(log.document()).document()->characterCount() - 1);
    }

    void themeRecoloursExistingLines()
    {
        Theme::setTheme(0);
        OrvanViewTextEdit log;
        log.appendLine(QStringLiteral("line"), 0);
        Theme::setTheme(1);
        log.applyStyle();
        QTextCursor cursor(log.document());
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::PreviousCharacter);
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.movePosition(QTextCursor::EndOfBlock);
        QCOMPARE(cursor.charFormat().foreground().color(), Theme::textColor());
        QCOMPARE(log.palette().color(QPalette::Base), Theme::baseColor());
        Theme::setTheme(0);
    }

    void savePathStartsInDocuments()
    {
        OrvanViewTextEdit log;
        QCOMPARE(log.savePath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        log.setSavePath(QStringLiteral("/nowhere/log.txt"));
        QCOMPARE(log.savePath(), QStringLiteral("/nowhere/log.txt"));
    }
};

QTEST_MAIN(TestOrvanViewTextEdit)
#include "tst_orvanviewtextedit.moc"
