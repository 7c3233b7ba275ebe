/*
 * Builds the about dialog afresh in each test from fixed arguments and reads back what its child
 * widgets show, finding them by object name or by type. Its text files come from the current
 * folder, which is set once to a temporary folder for the whole run, so a test that writes files
 * there removes them again. The copying tests share the one clipboard, and each puts it into a
 * known state before the copy it checks. The menu tests queue their work before the menu opens,
 * and the report test starts a job and then waits while the event loop delivers its signal.
 */
#include "TestTimeouts.h"
#include "compiler/sysfiles/OrvanSystemInformation.h"
#include "dialogs/AboutDialogIde.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Callers pass a bare file name, so the file lands in the current folder, and WriteOnly replaces
// an earlier one. A failed QVERIFY returns from this function only: the calling test runs on with
// the failure recorded.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile destructor closes and flushes the file when the function ends, so the dialog built
    // next finds all the bytes.
    file.write(content);
}

// Runs while the next popup menu is open, then closes it.
void whileMenuOpen(const std::function<void(QMenu *)> &work)
{
    // The timer fires only once an event loop runs, and here that is the loop of the menu, so this
    // has to be called before the menu is requested. The function is copied into the lambda
    // because the caller's temporary is gone by the time the timer fires.
    QTimer::singleShot(0, [work] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // With no menu open the work is skipped, so the caller's variables keep their starting
        // values and its later checks fail.
        if (!menu)
            return;
        work(menu);
        // Closing the menu ends its loop and lets the request that opened it return to the test.
        menu->close();
    });
}

} // namespace

// The about box: its tabs, texts and files, the versions table with its Copy, and the System
// tab that waits for the report.
class TestAboutDialog : public QObject
{
    Q_OBJECT
private:
    // Holds the dialog's text files and the system report; it is deleted with its contents when
    // the test object goes.
    QTemporaryDir m_dir;

    // Gives null when the dialog has no browser of that name, which textFilesAsWritten uses to
    // show that a plain AboutDialog has no system tab.
    static QTextBrowser *browser(QDialog &dialog, const char *name)
    {
        return dialog.findChild<QTextBrowser *>(QLatin1String(name));
    }
    // Searches by type alone, which is enough while the dialog holds a single table.
    static QTableWidget *table(QDialog &dialog) { return dialog.findChild<QTableWidget *>(); }

private slots:
    void initTestCase()
    {
        // The dialog reads its text files from the current folder, the program folder.
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        Q_INIT_RESOURCE(orvanide);
    }

    void tabsInOrderWithTheirTexts_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("aboutStart");
        QTest::addColumn<QString>("licenseStart");
        QTest::newRow("English") << false << "This OrvanIDE development environment"
                                 << "Licence agreement";
        QTest::newRow("German") << true << "Mit der OrvanIDE Entwicklungsumgebung"
                                << "Lizenzvereinbarung";
    }

    // Runs once for each language. The flag given to the constructor picks the texts, while the
    // expected window title and tab titles are the same in both runs.
    void tabsInOrderWithTheirTexts()
    {
        QFETCH(bool, german);
        QFETCH(QString, aboutStart);
        QFETCH(QString, licenseStart);
        AboutDialogIde dialog(nullptr, QPixmap(":/dunvik_logo.png"), "OrvanIDE", "6.2.0", german);
        auto *tabs = dialog.findChild<QTabWidget *>();
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        // copyByKeyAndByMenu depends on this order, since it opens the Versions tab by its index
        // 5.
        QCOMPARE(titles, (QStringList{"About", "Dunvik", "License", "LGPL", "Changelog", "Versions", "System"}));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
        QVERIFY(browser(dialog, "aboutTextBrowser")->toPlainText().startsWith(aboutStart));
        // Either wording passes in either run; the language is settled by the start of the text
        // checked just before.
        QVERIFY(browser(dialog, "aboutTextBrowser")->toPlainText().contains(QCoreApplication::applicationName() + " uses Qt-libraries")
                || browser(dialog, "aboutTextBrowser")->toPlainText().contains(QCoreApplication::applicationName() + " benutzt Qt-Bibliotheken"));
        QVERIFY(browser(dialog, "licenseTextBrowser")->toPlainText().startsWith(licenseStart));
        QVERIFY(browser(dialog, "dunvikTextBrowser")->openExternalLinks());
        // One comparison covers both runs: the word has to be there in German and absent in
        // English.
        QCOMPARE(browser(dialog, "dunvikTextBrowser")->toPlainText().contains("Hersteller"), german);
        // No report job was started in this test, so the placeholder is still shown.
        QCOMPARE(browser(dialog, "systemTextBrowser")->toPlainText(), QStringLiteral("Loading..."));
        QCOMPARE(browser(dialog, "systemTextBrowser")->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(browser(dialog, "systemTextBrowser")->font().pointSize(), 8);
        QCOMPARE(dialog.size(), QSize(428, 334));
        // Asked first because first() must not be called on an empty list.
        QVERIFY(!dialog.findChildren<QLabel *>().isEmpty());
        QVERIFY(!dialog.findChildren<QLabel *>().first()->pixmap(Qt::ReturnByValue).isNull());
    }

    void textFilesAsWritten()
    {
        // The literal macro keeps the full length of the array, so the bytes after the zero byte
        // reach the file as well. The tags and the ampersand would change or vanish if the dialog
        // took the line as markup.
        writeFile("changelog_orvan_ide.txt", QByteArrayLiteral("Version: 6.2.0\r\n- a < b & c > d\nplain <b>not bold</b>\nend\0hidden\n"));
        writeFile("lgpl.txt", "GNU LESSER GENERAL PUBLIC LICENSE\n<https://fsf.org/>\n");
        AboutDialogIde dialog(nullptr, QPixmap(), "OrvanIDE", "6.2.0", false);
        // Blanks at either end of a line are left out of the comparison, as each line is trimmed
        // before it is collected.
        QTextBrowser *changelog = browser(dialog, "changelogTextBrowser");
        QStringList lines;
        for (const QString &line : changelog->toPlainText().split(QLatin1Char('\n')))
            lines << line.trimmed();
        // Every line ends with a line break; what follows a zero byte in a line is dropped.
        QCOMPARE(lines, (QStringList{"Version: 6.2.0", "- a < b & c > d", "plain <b>not bold</b>", "end", ""}));
        // Only the version line is bold.
        QCOMPARE(changelog->document()->find("6.2.0").charFormat().fontWeight(), int(QFont::Bold));
        // find returns a cursor that selects the match, and its character format is that of the
        // last character matched.
        QCOMPARE(changelog->document()->find("a < b").charFormat().fontWeight(), int(QFont::Normal));
        QCOMPARE(changelog->document()->find("not bold").charFormat().fontWeight(), int(QFont::Normal));
        QVERIFY(browser(dialog, "lgplTextBrowser")->toPlainText().contains("<https://fsf.org/>"));

        QCOMPARE(AboutDialog::textFileToHtml("absent.txt"), QStringLiteral("File absent.txt not found"));
        // The file has to go before the second dialog is built, so that this dialog meets a
        // missing file.
        QFile::remove("lgpl.txt");
        AboutDialog plain(nullptr, QPixmap(), "OrvanIDE", "6.2.0", false);
        QCOMPARE(browser(plain, "lgplTextBrowser")->toPlainText(), QStringLiteral("File lgpl.txt not found"));
        // The plain dialog looks for changelog.txt. The changelog written above still exists at
        // this point, so this also shows that its name belongs to AboutDialogIde alone.
        QCOMPARE(browser(plain, "changelogTextBrowser")->toPlainText(), QStringLiteral("File changelog.txt not found"));
        QVERIFY(!browser(plain, "systemTextBrowser"));
        QFile::remove("changelog_orvan_ide.txt");
    }

    void copyingVersions_data()
    {
        QTest::addColumn<QList<QPoint>>("cells"); // (column, row)
        QTest::addColumn<QString>("copied");
        QTest::newRow("nothing selected") << QList<QPoint>{} << QString();
        // A blank follows each copied cell except the last, and a line feed comes where the row
        // changes. The first row therefore ends in a blank before its line feed, and the last one
        // ends without either.
        QTest::newRow("two rows whole") << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}
                                        << "OrvanIDE 6.2.0 \nOrvan Compiler 6.1.4";
        // The cells are selected with row 2 first, yet row 0 is copied first: the order is that of
        // the table and not of the selecting.
        QTest::newRow("versions of rows 0 and 2") << QList<QPoint>{{1, 2}, {1, 0}} << "6.2.0 \n1.0.6";
        QTest::newRow("one cell") << QList<QPoint>{{0, 1}} << "Orvan Compiler";
    }

    void copyingVersions()
    {
        QFETCH(QList<QPoint>, cells);
        QFETCH(QString, copied);
        AboutDialogIde dialog(nullptr, QPixmap(), "OrvanIDE", "6.2.0", false);
        dialog.addVersion("Orvan Compiler", "6.1.4");
        dialog.addVersion("OrvanHelp", "1.0.6");
        QTableWidget *versions = table(dialog);
        // Two rows were added here; the third is row 0, which the dialog fills with the name and
        // version given to its constructor.
        QCOMPARE(versions->rowCount(), 3);
        QCOMPARE(versions->horizontalHeaderItem(0)->text(), QStringLiteral("Product"));
        QCOMPARE(versions->horizontalHeaderItem(1)->text(), QStringLiteral("Version"));
        QVERIFY(!(versions->item(1, 1)->flags() & Qt::ItemIsEditable));
        versions->clearSelection();
        for (const QPoint &cell : cells)
            versions->item(cell.y(), cell.x())->setSelected(true);
        // A known text shows that the copy replaces the clipboard even when nothing is selected
        // and the expected result is empty.
        QApplication::clipboard()->setText("before");
        dialog.slotVersionsCopy();
        QCOMPARE(QApplication::clipboard()->text(), copied);
    }

    void copyByKeyAndByMenu()
    {
        AboutDialogIde dialog(nullptr, QPixmap(), "OrvanIDE", "6.2.0", false);
        dialog.addVersion("Orvan Compiler", "6.1.4");
        dialog.show();
        // The copy key needs an active window and a focused table, and the table can take the
        // focus only while its tab is the current one.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *tabs = dialog.findChild<QTabWidget *>();
        tabs->setCurrentIndex(5);
        QTableWidget *versions = table(dialog);
        versions->setFocus();
        // Row 1 is the added compiler, since row 0 belongs to the program itself.
        versions->item(1, 0)->setSelected(true);
        QApplication::clipboard()->clear();
        QTest::keySequence(versions, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Orvan Compiler"));

        QStringList entries;
        bool withIcon = false;
        // The lambda fills the locals by reference. That works because the request below returns
        // only after the menu has closed, while the locals are still alive.
        whileMenuOpen([&](QMenu *menu) {
            for (QAction *action : menu->actions())
                entries << action->text();
            withIcon = !menu->actions().value(0)->icon().isNull();
            menu->actions().value(0)->trigger();
        });
        QApplication::clipboard()->clear();
        // This adds to the selection left from the key test. Cells (1, 0) and (1, 1) are then both
        // selected, which gives "Orvan Compiler 6.1.4".
        versions->item(1, 1)->setSelected(true);
        // Emitting the signal stands in for a right click and needs no pointer position on the
        // screen.
        emit versions->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(entries, QStringList{"Copy"});
        QVERIFY(withIcon);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Orvan Compiler 6.1.4"));
    }

    void textBrowserMenuCopiesItsOwnSelection()
    {
        AboutDialogIde dialog(nullptr, QPixmap(), "OrvanIDE", "6.2.0", false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTextBrowser *license = browser(dialog, "licenseTextBrowser");
        QTextCursor cursor(license->document());
        // Moving to the next word with the anchor kept selects "Licence" and the blank behind it,
        // which is why the copied text is trimmed before it is compared.
        cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        license->setTextCursor(cursor);
        QApplication::clipboard()->clear();
        bool withIcon = false;
        whileMenuOpen([&](QMenu *menu) {
            withIcon = !menu->actions().value(0)->icon().isNull();
            menu->actions().value(0)->trigger();
        });
        emit license->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(withIcon);
        QCOMPARE(QApplication::clipboard()->text().trimmed(), QStringLiteral("Licence"));
    }

    void systemTabShowsTheReport()
    {
        AboutDialogIde dialog(nullptr, QPixmap(), "OrvanIDE", "6.2.0", false);
        QTextBrowser *system = browser(dialog, "systemTextBrowser");
        // This file was never written, so the slot has to report an error instead of leaving the
        // placeholder.
        dialog.slotOrvanSystemInformationReady(m_dir.filePath("no-report.txt"));
        QCOMPARE(system->toPlainText(), QStringLiteral("Error"));

        // The real job on the pool, its signal queued as the about action connects it.
        const QString report = m_dir.filePath("OSysInfo.txt");
        auto *job = new OrvanSystemInformation({QStringLiteral(ORVAN_PROGRAM_DIR "/Bin")},
                                               {QStringLiteral(ORVAN_PROGRAM_DIR "/Bin")}, report);
        // The queued connection runs the slot in the thread of the dialog. A direct one would
        // touch the widget from the pool's thread.
        connect(job, &OrvanSystemInformation::signalFinished, &dialog, &AboutDialogIde::slotOrvanSystemInformationReady,
                Qt::QueuedConnection);
        // The text is "Error" from the step before, which would end the wait below at once; the
        // placeholder makes it wait for the job.
        system->setPlainText("Loading...");
        // The test leaves the job alone from here on, because by default a pool deletes its
        // runnable once it has run.
        QThreadPool::globalInstance()->start(job);
        QTRY_VERIFY_WITH_TIMEOUT(system->toPlainText() != QLatin1String("Loading..."), scaledTimeout(30000));
        QFile written(report);
        QVERIFY(written.open(QIODevice::ReadOnly | QIODevice::Text));
        // Text mode turns CR LF into LF, the line break that toPlainText uses, so the two sides
        // compare whatever line ends the report has.
        QCOMPARE(system->toPlainText(), QString::fromLocal8Bit(written.readAll()));
        // The length tells a real report from short texts such as "Error".
        QVERIFY(system->toPlainText().size() > 100);
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
