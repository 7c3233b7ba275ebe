/*
 * Compiles a changed copy of the blinky example with one warning and one error built in, and
 * checks the rows, the clipboard texts and the double click signal of the compile log.
 * initTestCase() writes the source and a makefile into a temporary folder; rowsOfARealCompile()
 * runs the job on a pool thread while the event loop delivers its messages to the view. The macro
 * sends the simulated mouse events through the window, as the platform's own events go, and has to
 * be defined before QtTest is included.
 */
#define QTEST_QPA_MOUSE_HANDLING

#include "ConsoleCompilerProcess.h"
#include "TestTimeouts.h"
#include "compiler/driver/OrvanCompiler.h"
#include "views/OrvanViewCompileLog.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

// A real compile job on the pool feeds the compile log through its queued signal, as the main
// window connects them; the rows it leaves are then selected, copied and opened by mouse and keys.
class TestCompileLogFromCompiler : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_source;
    QString m_makefile;

    // Reads the whole file, lets change edit the bytes in place and writes them to the new path.
    // Neither file is opened in text mode, so line ends pass through unconverted. False when a
    // file does not open or the write falls short.
    static bool copyFile(const QString &from, const QString &to, const std::function<void(QByteArray &)> &change)
    {
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = in.readAll();
        change(bytes);
        QFile out(to);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }

    // The middle of a row in viewport coordinates, for a row that is in view. A row is the font
    // height plus 5 pixels high and the scroll bar counts rows: with a font height of 15, row 3
    // scrolled by 1 lies at (3 - 1) * 20 + 10 = 50.
    QPoint rowPoint(const OrvanViewCompileLog &view, int row) const
    {
        const int height = QFontMetrics(view.font()).height() + 5;
        return QPoint(30, (row - view.verticalScrollBar()->value()) * height + height / 2);
    }

    // The first row of the type, or -1 when there is none; the test below finds the warning under
    // 1 and the error under 2.
    static int rowOfType(const OrvanViewCompileLog &view, int type)
    {
        for (int i = 0; i < view.messages().size(); ++i) {
            if (view.messages().at(i).type == type)
                return i;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString example = QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky/");
        m_source = m_dir.filePath(QStringLiteral("blinky.orv"));
        m_makefile = m_dir.filePath(QStringLiteral("blinky.omf"));
        // A warning on line 2, an error on line 5.
        QVERIFY(copyFile(example + QStringLiteral("blinky.orv"), m_source, [](QByteArray &source) {
            // The inserted line moves TASK MAIN and all that follows down by one, which the line
            // number expected for the error includes.
            source.replace("\nTASK MAIN", "\n#UNDEF NOTHING\nTASK MAIN");
            source.replace("count = 0", "count =");
        }));
        const QString source = m_source;
        QVERIFY(copyFile(example + QStringLiteral("blinky.omf"), m_makefile, [source](QByteArray &makefile) {
            // The copied makefile lies in another folder, where the relative paths of the example
            // would lead elsewhere, so absolute ones replace them.
            makefile.replace("-nblinky.orv", "-n" + QFile::encodeName(source));
            makefile.replace("-D../../build/bin/Bin;", "-D" ORVAN_PROGRAM_DIR "/Bin;");
            ConsoleCompilerProcess::useInstalledSystemFolder(makefile);
        }));
    }

    void rowsOfARealCompile()
    {
        OrvanViewCompileLog view;
        view.resize(900, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QApplication::setActiveWindow(&view);
        view.setFocus();

        auto *job = new OrvanCompiler(m_makefile, nullptr, OrvanCompiler::englishLanguage);
        // The job emits from a pool thread; the queued connection makes the slot run in the view's
        // thread, where widgets may be touched.
        connect(job, &OrvanCompiler::signalCompileMessage, &view, &OrvanViewCompileLog::slotCompileMessage,
                Qt::QueuedConnection);
        // -1 stands for not finished yet, since a finished job reports counts from 0 up.
        int errors = -1;
        int warnings = -1;
        connect(
            job, &OrvanCompiler::signalFinished, &view,
            [&](int e, int w) {
                errors = e;
                warnings = w;
            },
            Qt::QueuedConnection);
        // Started after both connections are made, so no early message is missed.
        QThreadPool::globalInstance()->start(job);
        // Queued calls to one receiver arrive in the order they were posted, so messages sent
        // before the finish signal are rows by now.
        QTRY_VERIFY_WITH_TIMEOUT(errors >= 0, scaledTimeout(30000));
        QCOMPARE(errors, 1);
        QCOMPARE(warnings, 1);
        // What the compile action adds at the end.
        view.addMessage(QStringLiteral("Errors: 1 , Warnings: 1"), 0, QString(), -1, 3);

        const QList<CompileMessage> &rows = view.messages();
        QVERIFY(rows.first().message.startsWith(QLatin1String("Compile started: ")));
        QCOMPARE(rows.first().type, 0);
        const int warning = rowOfType(view, 1);
        const int error = rowOfType(view, 2);
        QVERIFY(warning >= 0 && warning < error);
        QCOMPARE(rows.at(warning).file, m_source);
        QCOMPARE(rows.at(warning).line, 2);
        QCOMPARE(rows.at(warning).message, QStringLiteral("NOTHING is not defined"));
        QCOMPARE(rows.at(error).file, m_source);
        QCOMPARE(rows.at(error).line, 5);
        QCOMPARE(rows.at(error).message, QStringLiteral("[10] Parameter probably missing in this instruction"));
        // The summary added above is the last row, so the compile's own last message is the one
        // before it.
        QVERIFY(rows.at(rows.size() - 2).message.startsWith(QLatin1String("Duration: ")));
        QStringList ofSource;
        for (const CompileMessage &row : view.messagesForFile(m_source))
            ofSource << row.message;
        QVERIFY(ofSource.contains(rows.at(warning).message) && ofSource.contains(rows.at(error).message));
        QVERIFY(!ofSource.contains(rows.last().message));

        // The warning, the error and the summary, copied with Ctrl+C.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(view, warning));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(view, error));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(view, rows.size() - 1));
        QApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        // Each row gives line, file name without folder, and message, separated by tabs. The
        // summary has line -1 and no file, so its first two fields stay empty.
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("2\tblinky.orv\tNOTHING is not defined\n"
                                "5\tblinky.orv\t[10] Parameter probably missing in this instruction\n"
                                "\t\tErrors: 1 , Warnings: 1"));

        // Select All, then the messages alone.
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view.selectedRows().size(), rows.size());
        QApplication::clipboard()->clear();
        view.slotCopyMessage();
        QStringList texts;
        // Rows without a message add no blank line to the copied text.
        for (const CompileMessage &row : rows) {
            if (!row.message.isEmpty())
                texts << row.message;
        }
        QCOMPARE(QApplication::clipboard()->text(), texts.join(QLatin1Char('\n')));

        // A double click on the error opens its line counted from 0; the summary has no file.
        QSignalSpy opened(&view, &OrvanViewCompileLog::signalDoubleClick);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(view, error));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(view, rows.size() - 1));
        // Two double clicks but one signal: the row without a file emits nothing.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), m_source);
        QCOMPARE(opened.at(0).at(1).toInt(), 4);
        // The finish signal can arrive while the job is still returning from its run, so the pool
        // is awaited before the test ends.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(scaledTimeout(30000)));
    }
};

QTEST_MAIN(TestCompileLogFromCompiler)
#include "tst_compilelogfromcompiler.moc"
