/*
 * Checks an information log widget from outside: lines go in with a second argument from 0 to 2,
 * and the tests read back the document, the list of lines, the save path and the written file. The
 * save, clear and menu slots are invoked by name. Saving and the context menu hold the caller in a
 * nested event loop, so a timer has to be started before the call to answer the dialog or close
 * the menu. The theme is shared by the whole program, so the test that switches it ends by setting
 * it back to 0.
 */
#include "ShownText.h"
#include "app/theme/Theme.h"
#include "views/OrvanViewTextEdit.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextTable>
#include <QTimer>
#include <QtTest>

namespace {

// While it lives, answers the log's modal dialogs: a file dialog gets the path typed in (an empty
// path cancels it) and tells the folder it opened in; a message box tells the text it shows and
// is closed.
class DialogAnswerer
{
public:
    // The timer keeps ticking, so one object can answer several dialogs in turn: when a save
    // fails, the file dialog is answered on one tick and the message box on a later one.
    explicit DialogAnswerer(const QString &path)
    {
        // No context object is given for the captured this; the timer is a member, so the
        // connection ends together with the object.
        QObject::connect(&m_timer, &QTimer::timeout, [this, path] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                // Read before a path is typed in, since choosing a file can move the dialog to
                // another folder.
                folder = dialog->directory().absolutePath();
                if (path.isEmpty()) {
                    dialog->reject();
                    return;
                }
                // This is the object name of the line edit in Qt's own dialog; a native dialog has
                // no such child.
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
                // QFileDialog::accept() is protected, but as a slot it can still be called by
                // name.
                QMetaObject::invokeMethod(dialog, "accept");
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                message = shownText(box->text(), box->textFormat());
                box->accept();
            }
        });
        m_timer.start(10);
    }

    QString folder;
    QString message;

private:
    QTimer m_timer;
};

QStringList menuEntries(QMenu *menu)
{
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries << action->text() + (action->isEnabled() ? "" : " (disabled)");
    }
    return entries;
}

} // namespace

// The information log's rows, images, markup and theme colours.
class TestOrvanViewTextEdit : public QObject
{
    Q_OBJECT
private:
    // Counts the images in the first cell of a row. The table is expected right after the
    // document's first block; -1 means no table was found there, which keeps that case apart from
    // a row with 0 images.
    static int imagesInRow(OrvanViewTextEdit &log, int row)
    {
        QTextCursor cursor(log.document());
        cursor.movePosition(QTextCursor::NextBlock);
        QTextTable *table = cursor.currentTable();
        if (!table)
            return -1;
        const QTextTableCell cell = table->cellAt(row, 0);
        int images = 0;
        // The + 1 keeps a last block that is empty, as it starts exactly at the cell's last cursor
        // position.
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
        // Only lines that open with a time and the bars match, so what an image leaves in the
        // plain text is passed over and the capture holds the bare message.
        const QRegularExpression row(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  \\|\\|  (.*)$"));
        QStringList messages;
        for (const QString &line : lines) {
            const auto match = row.match(line);
            if (match.hasMatch())
                messages << match.captured(1);
        }
        QCOMPARE(messages, QStringList({"plain", "careful", "a bold word"}));
        QVERIFY(log.toHtml().contains(QStringLiteral("font-weight:600;\">bold</span>")));
        // characterCount() includes the closing paragraph separator, so the last cursor position
        // is one less: the log has scrolled its cursor to the end.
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
        // charFormat() describes the character before the cursor, so the end of the block gives
        // the colour of the text there.
        cursor.movePosition(QTextCursor::EndOfBlock);
        QCOMPARE(cursor.charFormat().foreground().color(), Theme::textColor());
        QCOMPARE(log.palette().color(QPalette::Base), Theme::baseColor());
        Theme::setTheme(0);
    }

    // The saved file holds the log's lines as they read, one a line: no markup, no line for an
    // image, no empty line.
    void saveWritesExactlyTheLines()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OrvanViewTextEdit log;
        log.appendLine(QStringLiteral("plain"), 0);
        log.appendLine(QStringLiteral("a <b>bold</b> word"), 1);
        // The name is escaped while the line itself is markup, so its <b> has to reach the file as
        // three plain characters.
        log.appendLine(QStringLiteral("File \"%1\" is open.").arg(QStringLiteral("a<b>&c.orv").toHtmlEscaped()), 2);
        log.setSavePath(dir.path());
        const QString target = dir.filePath(QStringLiteral("log.txt"));
        DialogAnswerer first(target);
        QMetaObject::invokeMethod(&log, "slotSaveInfoDebugWindow");
        QCOMPARE(first.folder, dir.path());
        QCOMPARE(log.savePath(), target);

        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString saved = QString::fromUtf8(file.readAll());
        QCOMPARE(saved, log.lines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
        const QStringList lines = saved.split(QLatin1Char('\n'));
        // Three lines, each closed by a line break, split into four parts with an empty one at the
        // end.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.last().isEmpty());
        const QStringList messages{"plain", "a bold word", "File \"a<b>&c.orv\" is open."};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  \\|\\|  ")).match(lines.at(i)).hasMatch(),
                     qPrintable(lines.at(i)));
            // The prefix takes 14 characters: 8 for the time, 2 blanks, 2 bars and 2 blanks.
            QCOMPARE(lines.at(i).mid(14), messages.at(i));
        }
        // The escaped name reads as written, the intended bold stays bold.
        QVERIFY(log.toHtml().contains(QStringLiteral("font-weight:600;\">bold</span>")));
        // If the <b> in the name were read as markup, the text after it, "&c.orv", would be bold
        // and be written in this form.
        QVERIFY(!log.toHtml().contains(QStringLiteral("font-weight:600;\">&amp;c")));
    }

    // The error names the path as written, also one that looks like markup.
    void failedSaveKeepsThePath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain name") << "missing";
        QTest::newRow("name like markup") << "<font size=7 color=red>FLASH ERASED<font size=1>";
    }
    void failedSaveKeepsThePath()
    {
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OrvanViewTextEdit log;
        log.appendLine(QStringLiteral("line"), 0);
        const QString before = dir.filePath(QStringLiteral("earlier.txt"));
        log.setSavePath(before);
        // The folder is not created, which is what makes the save fail.
        const QString target = dir.filePath(folder + QStringLiteral("/log.txt"));
        DialogAnswerer answers(target);
        QMetaObject::invokeMethod(&log, "slotSaveInfoDebugWindow");
        QCOMPARE(answers.message, QStringLiteral("Save log \"%1\" failed.").arg(target));
        QVERIFY(!QFile::exists(target));
        // Neither the earlier file name nor the failed one is kept, just the existing folder with
        // a closing slash.
        QCOMPARE(log.savePath(), dir.path() + QLatin1Char('/'));
    }

    // A save path whose folders have gone opens the dialog in the nearest folder that is left.
    void saveStartsInTheNearestExistingFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("kept")));
        OrvanViewTextEdit log;
        log.appendLine(QStringLiteral("line"), 0);
        log.setSavePath(dir.filePath(QStringLiteral("kept/gone/deeper/log.txt")));
        // Braces are needed: with round brackets this would declare a function.
        DialogAnswerer cancelled{QString()};
        QMetaObject::invokeMethod(&log, "slotSaveInfoDebugWindow");
        QCOMPARE(cancelled.folder, dir.filePath(QStringLiteral("kept")));
        // Cancelling also leaves the save path at the folder that was found, with a closing slash.
        QCOMPARE(log.savePath(), dir.filePath(QStringLiteral("kept/")));
    }

    void clearDisablesClearAndSaveUntilTheNextLine()
    {
        OrvanViewTextEdit log;
        log.appendLine(QStringLiteral("line"), 0);
        QMetaObject::invokeMethod(&log, "slotClearInfoDebugWindow");
        QCOMPARE(log.lineCount(), 0);
        QVERIFY(log.lines().isEmpty());
        QStringList entries;
        // Queued before the menu opens and run by the menu's own event loop. If no menu is active,
        // entries stays empty and the checks below fail.
        QTimer::singleShot(0, &log, [&entries] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                entries = menuEntries(menu);
                menu->close();
            }
        });
        QMetaObject::invokeMethod(&log, "slotProvideContextMenu");
        QVERIFY2(entries.contains(QStringLiteral("&Clear (disabled)")), qPrintable(entries.join(", ")));
        QVERIFY(entries.contains(QStringLiteral("&Save log... (disabled)")));
        log.appendLine(QStringLiteral("next"), 1);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().endsWith(QLatin1String("  ||  next")));
    }

    void savePathStartsInDocuments()
    {
        OrvanViewTextEdit log;
        QCOMPARE(log.savePath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        // The path is taken as given: a folder that may not exist is neither refused nor shortened
        // here.
        log.setSavePath(QStringLiteral("/nowhere/log.txt"));
        QCOMPARE(log.savePath(), QStringLiteral("/nowhere/log.txt"));
    }
};

QTEST_MAIN(TestOrvanViewTextEdit)
#include "tst_orvanviewtextedit.moc"
