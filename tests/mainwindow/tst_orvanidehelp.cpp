/*
 * Drives context help end to end from a test window: a help action starts a child program by the
 * relative path help/OrvanHelp, so the current folder decides which viewer runs. The tests set it
 * to the built program's folder for the real viewer, or to a temporary folder holding a shell
 * script that logs what it receives and prints a chosen answer. Results are read back through the
 * window's handle, its child QProcess, its log text and the script's log file. Much of this
 * happens in the event loop, so such results are polled with timeouts, not read once.
 */
#include "IsolatedHome.h"
#include "app/SettingsStore.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/StatusInfoLabel.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// The kernel ends each argument with a NUL, so the split leaves an empty last part that has to go:
// "help/OrvanHelp\0" gives two parts, and one remains. An empty file also splits into one empty
// part and returns an empty list, as does a process that is already gone.
QStringList commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList parts;
    for (const QByteArray &part : file.readAll().split('\0'))
        parts << QString::fromUtf8(part);
    parts.removeLast();
    return parts;
}

// Whether a renderer of the web engine runs below the process: one that a prefix program
// started says so on its command line, the engine's own are forked by its zygote process.
bool hasRendererBelow(qint64 viewer)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        // Only the folders of /proc with numeric names are processes.
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        // Up the parents: /proc/<pid>/stat holds the parent after the name in parentheses.
        qint64 up = pid;
        // Depth 1 reads the parent of the process itself, so a match there means a direct child of
        // the viewer, and a match at depth 2 means a grandchild. The climb ends at process 1 or
        // after 16 levels.
        for (int depth = 1; depth <= 16 && up > 1; ++depth) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(up));
            // A process may end between the listing and this read; its climb then stops and the
            // search goes on with the next entry.
            if (!stat.open(QIODevice::ReadOnly))
                break;
            const QByteArray line = stat.readAll();
            // The name may itself hold spaces or parentheses, so the last ")" is the one to count
            // from. Four characters on, past a space, the state letter and another space, the
            // parent's number begins: in "42 (a) b) S 17 1" the result is 17.
            up = line.mid(line.lastIndexOf(')') + 4).split(' ').value(0).toLongLong();
            if (up != viewer)
                continue;
            // A direct child counts only with the renderer switch on its command line; a process
            // further down counts whatever its command line says. A direct child without the
            // switch ends this climb, not the search.
            if (depth >= 2 || commandLineOf(pid).join(QLatin1Char(' ')).contains(QStringLiteral("--type=renderer")))
                return true;
            break;
        }
    }
    return false;
}

bool processExists(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the process can be signalled. A child that
    // has ended but was not yet waited for still counts as existing, so a false result for a child
    // also means that it was reaped.
    return ::kill(pid_t(pid), 0) == 0;
}

QString logText(OrvanIDE &window)
{
    auto *log = window.findChild<OrvanViewTextEdit *>();
    return log ? log->toPlainText() : QString();
}

QProcess *helpProcess(OrvanIDE &window)
{
    // Finds the first QProcess below the window, or null when it has none. The tests take null as
    // the sign that the window has let go of its viewer, and count the children separately where a
    // second one must not appear.
    return window.findChild<QProcess *>();
}

void trigger(OrvanIDE &window)
{
    window.findChild<QAction *>(QStringLiteral("actionContextHelp"))->trigger();
}

} // namespace

// Context help from the window: the viewer started as a child process with the keyword, its
// answer read, later keywords written to its standard input, and its end.
class TestOrvanIDEHelp : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QString m_source;

    // A stand-in viewer in its own program folder, for the answers the real one never gives. The
    // folder's name begins with the name given, else with the test's.
    struct FakeViewer
    {
        // QTemporaryDir replaces the six X with characters that make the name unique, and removes
        // the folder with this object. Tests create the fake before the window, so the window is
        // destroyed first and the folder outlasts it.
        explicit FakeViewer(const QString &folderName)
            : folder(QDir::tempPath() + QLatin1Char('/')
                     + (folderName.isEmpty() ? QCoreApplication::applicationName() : folderName) + QStringLiteral("-XXXXXX"))
        { }
        QTemporaryDir folder;
        QString log() const
        {
            // A log that does not exist yet reads as empty, so tests can poll it before the script
            // has written its first line.
            QFile file(folder.filePath(QStringLiteral("log")));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }
    };

    // Writes the script, makes it executable if asked, and makes its folder the current one, which
    // is how a window finds it. The body can append to "$log". Returns null when a file or folder
    // cannot be made, so callers check the result first.
    static std::unique_ptr<FakeViewer> fakeViewer(const QByteArray &body, bool executable = true,
                                                  const QString &folderName = QString())
    {
        auto fake = std::make_unique<FakeViewer>(folderName);
        if (!fake->folder.isValid() || !QDir(fake->folder.path()).mkdir(QStringLiteral("help")))
            return nullptr;
        QFile script(fake->folder.filePath(QStringLiteral("help/OrvanHelp")));
        if (!script.open(QIODevice::WriteOnly))
            return nullptr;
        // The path is in single quotes, so spaces and "<" in a folder name reach the shell as they
        // are; a single quote in the name would end the quoting.
        script.write("#!/bin/sh\nlog='" + QFile::encodeName(fake->folder.filePath(QStringLiteral("log"))) + "'\n" + body);
        script.close();
        if (executable)
            script.setPermissions(script.permissions() | QFile::ExeOwner);
        QDir::setCurrent(fake->folder.path());
        return fake;
    }

    void openSource(OrvanIDE &window, int index)
    {
        // QVERIFY returns from this helper alone: after a failed load the calling test still runs
        // on, though it is marked as failed.
        QVERIFY(window.loadFile(m_source, 0));
        window.currentEditor()->setCursorPosition(0, index);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
        m_source = m_home.filePath(QStringLiteral("main.orv"));
        QFile file(m_source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Print counter\r\nDim ticks As Long\r\n");
    }

    void cleanup()
    {
        // Runs after each test and each data row. The current folder may be a temporary one
        // already removed with its test, so it is set back to one that lasts, and the settings
        // file goes so that the next window does not read the last one's.
        QDir::setCurrent(m_home.path());
        QFile::remove(SettingsStore::xmlFilePath());
    }

    void realViewerStartsAndEndsWithTheWindow()
    {
        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
        // Declared outside the inner block because it is needed after the window's destructor has
        // run, which is what must end the viewer.
        qint64 pid = 0;
        {
            OrvanIDE window{QString()};
            openSource(window, 8);
            trigger(window);
            QProcess *viewer = helpProcess(window);
            QVERIFY(viewer);
            QVERIFY2(viewer->waitForStarted(30000), qPrintable(viewer->errorString()));
            pid = viewer->processId();
            // The program name is the whole command line: the keyword is not passed as an
            // argument.
            QCOMPARE(commandLineOf(pid), QStringList{QStringLiteral("help/OrvanHelp")});
            QTRY_VERIFY_WITH_TIMEOUT(window.helpWindowHandle() != 0, 120000);

            // The second request goes to the running viewer; no second one starts.
            window.currentEditor()->setSelection(1, 0, 1, 3);
            trigger(window);
            QCOMPARE(window.findChildren<QProcess *>().size(), 1);
            QCOMPARE(helpProcess(window)->processId(), pid);
            QTRY_COMPARE_WITH_TIMEOUT(helpProcess(window)->state(), QProcess::Running, 30000);
            QVERIFY(!logText(window).contains(QStringLiteral("help viewer")));
        }
        QVERIFY(!processExists(pid));
    }

    // A selection that looks like a switch of the viewer's web engine is a keyword like any
    // other: the program it names never runs, and the viewer shows its page.
    void switchInASelectionRunsNothing()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString marker = scratch.filePath(QStringLiteral("ran"));
        const QString program = scratch.filePath(QStringLiteral("prefix"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script would leave the marker and then run the command it was given, so a viewer
        // that obeyed the switch would still come up normally. The marker alone tells the
        // difference.
        script.write("#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\nexec \"$@\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString source = scratch.filePath(QStringLiteral("switch.orv"));
        QFile text(source);
        QVERIFY(text.open(QIODevice::WriteOnly));
        const QByteArray selection = "--renderer-cmd-prefix=" + QFile::encodeName(program);
        text.write("' " + selection + "\r\n");
        text.close();

        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
        OrvanIDE window{QString()};
        QVERIFY(window.loadFile(source, 0));
        // The selection starts at column 2, after the quote and the space, so that the keyword
        // begins with the two dashes of a switch.
        window.currentEditor()->setSelection(0, 2, 0, 2 + selection.size());
        QCOMPARE(window.currentEditor()->selectedText(), QString::fromUtf8(selection));
        // With its switches in the environment the engine would not look at the arguments; a
        // user's environment has none.
        const QByteArray engineSwitches = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        trigger(window);
        // The child takes its environment when it is started, which happens within the trigger, so
        // the test's own can be put back at once.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", engineSwitches);
        QProcess *viewer = helpProcess(window);
        QVERIFY(viewer);
        QVERIFY2(viewer->waitForStarted(30000), qPrintable(viewer->errorString()));
        const qint64 pid = viewer->processId();
        QCOMPARE(commandLineOf(pid), QStringList{QStringLiteral("help/OrvanHelp")});
        QTRY_VERIFY_WITH_TIMEOUT(window.helpWindowHandle() != 0, 120000);
        // The page is drawn by a renderer process of the viewer's, which a prefix would start.
        QTRY_VERIFY_WITH_TIMEOUT(hasRendererBelow(pid), 120000);
        // Means something only after the wait for a renderer: before that, the marker could be
        // absent because nothing had been started yet.
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(helpProcess(window)->state(), QProcess::Running);
    }

    void keywordsReachTheViewer_data()
    {
        QTest::addColumn<bool>("withEditor");
        QTest::addColumn<QString>("firstKeyword");
        QTest::newRow("word at cursor") << true << "counter";
        QTest::newRow("no editor") << false << "";
    }

    void keywordsReachTheViewer()
    {
        QFETCH(bool, withEditor);
        QFETCH(QString, firstKeyword);
        // The first log line holds the number of arguments and the first of them, so "arg:0:"
        // stands for none. The handle is printed before the reading loop, and the loop keeps the
        // viewer alive for later keywords.
        auto fake = fakeViewer("echo \"arg:$#:$1\" >>\"$log\"\necho HWND:4711\n"
                               "while read line; do echo \"in:$line\" >>\"$log\"; done\n");
        QVERIFY(fake);
        OrvanIDE window{QString()};
        if (withEditor)
            openSource(window, 9);
        trigger(window);
        QTRY_COMPARE_WITH_TIMEOUT(window.helpWindowHandle(), quint32(4711), 30000);
        // The keyword comes on standard input, never as an argument.
        QTRY_COMPARE_WITH_TIMEOUT(fake->log(), QStringLiteral("arg:0:\nin:%1\n").arg(firstKeyword), 30000);

        if (withEditor) {
            // A selection wins over the word at the cursor, and stays one keyword over two lines.
            window.currentEditor()->setSelection(0, 6, 1, 3);
            trigger(window);
            QTRY_COMPARE_WITH_TIMEOUT(fake->log(), QStringLiteral("arg:0:\nin:counter\nin:counter Dim\n"), 30000);
            window.currentEditor()->setSelection(1, 0, 1, 3);
            trigger(window);
            QTRY_COMPARE_WITH_TIMEOUT(fake->log(), QStringLiteral("arg:0:\nin:counter\nin:counter Dim\nin:Dim\n"), 30000);
        } else {
            // Without an editor a request still sends a line, an empty one. The whole log is
            // compared, so a missing or doubled line fails.
            trigger(window);
            QTRY_COMPARE_WITH_TIMEOUT(fake->log(), QStringLiteral("arg:0:\nin:\nin:\n"), 30000);
        }
        QCOMPARE(window.findChildren<QProcess *>().size(), 1);
    }

    void badAnswersLeaveTheHandleUnset_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<quint32>("handle");
        QTest::newRow("never answers") << QByteArray() << 0u;
        QTest::newRow("other text") << QByteArray("echo Hello") << 0u;
        QTest::newRow("lower case") << QByteArray("echo hwnd:12") << 0u;
        QTest::newRow("not a number") << QByteArray("echo HWND:12ab") << 0u;
        // 4294967296 is one more than the largest quint32, 4294967295; a conversion that wrapped
        // around would also give 0, as the unset handle does.
        QTest::newRow("too large") << QByteArray("echo HWND:4294967296") << 0u;
        // 100000 digits without a line end; the "done" that follows goes to the log file, so the
        // line stays open on standard output.
        QTest::newRow("endless line") << QByteArray("head -c 100000 /dev/zero | tr '\\0' 7") << 0u;
        // The first read ends within the prefix, so the window must join "HWN" and "D:12" before
        // it judges the line.
        QTest::newRow("in two pieces") << QByteArray("printf HWN; sleep 1; printf 'D:12\\n'") << 12u;
        QTest::newRow("ends at NUL") << QByteArray("printf 'HWND:34\\0garbage'") << 34u;
    }

    void badAnswersLeaveTheHandleUnset()
    {
        QFETCH(QByteArray, answer);
        QFETCH(quint32, handle);
        auto fake = fakeViewer(answer + "\necho done >>\"$log\"\nwhile read line; do echo \"in:$line\" >>\"$log\"; done\n");
        QVERIFY(fake);
        OrvanIDE window{QString()};
        openSource(window, 1);
        trigger(window);
        // "done" is logged after the answer is printed and before the first keyword is read, which
        // fixes the order of these lines.
        QTRY_COMPARE_WITH_TIMEOUT(fake->log(), QStringLiteral("done\nin:Print\n"), 30000);
        // The next keyword is still written, so the viewer has read the whole answer by then.
        trigger(window);
        QTRY_COMPARE_WITH_TIMEOUT(fake->log(), QStringLiteral("done\nin:Print\nin:Print\n"), 30000);
        // For the rows that expect 0 this holds from the start, so it proves something only
        // because of the waits above.
        QTRY_COMPARE_WITH_TIMEOUT(window.helpWindowHandle(), handle, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(helpProcess(window)->state(), QProcess::Running, 30000);
    }

    void viewerThatEndsOrNeverStarts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("executable");
        // Text the window's log must contain, with %1 for the viewer's path; empty means that the
        // log must not mention the help viewer at all.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("folderName");
        QTest::newRow("crashes") << QByteArray("read key; echo \"key:$key\" >>\"$log\"\nkill -SEGV $$\n") << true
                                 << "The help viewer ended unexpectedly. Press F1 to start it again. It printed nothing." << QString();
        // A viewer refused to start ends before it answered: its exit code and its last words say why.
        QTest::newRow("refused at once")
            << QByteArray("read key; echo \"key:$key\" >>\"$log\"\n"
                          "echo 'Running as root without --no-sandbox is not supported. <see the manual>' >&2\nexit 133\n")
            << true
            << "The help viewer ended before it showed its window, with exit code 133. It printed: Running as root "
               "without --no-sandbox is not supported. <see the manual>"
            << QString();
        QTest::newRow("ends silently") << QByteArray("read key; echo \"key:$key\" >>\"$log\"\nexit 3\n") << true
                                       << "The help viewer ended before it showed its window, with exit code 3. It "
                                          "printed nothing."
                                       << QString();
        QTest::newRow("other text, then ends")
            << QByteArray("read key; echo \"key:$key\" >>\"$log\"\necho 'cannot open display'\necho 'giving up'\n")
            << true << "The help viewer ended before it showed its window, with exit code 0. It printed: cannot open display\ngiving up" << QString();
        // The handle was announced before the end, so exit code 0 is an ordinary close: no
        // message, and the handle returns to 0.
        QTest::newRow("closed by the user") << QByteArray("read key; echo \"key:$key\" >>\"$log\"\necho HWND:5\nexit 0\n") << true
                                            << "" << QString();
        QTest::newRow("not executable") << QByteArray("read key; echo \"key:$key\" >>\"$log\"\n") << false
                                        << "The help viewer \"%1\" could not be started: " << QString();
        // The log reads its lines as markup: the viewer's path reads as written all the same.
        QTest::newRow("not executable, in a folder named like markup")
            << QByteArray("read key; echo \"key:$key\" >>\"$log\"\n") << false
            << "The help viewer \"%1\" could not be started: "
            << "<font size=7 color=red>FLASH ERASED<font size=1>";
    }

    void viewerThatEndsOrNeverStarts()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, executable);
        QFETCH(QString, message);
        QFETCH(QString, folderName);
        auto fake = fakeViewer(body, executable, folderName);
        QVERIFY(fake);
        if (message.contains(QLatin1String("%1")))
            message = message.arg(fake->folder.filePath(QStringLiteral("help/OrvanHelp")));
        OrvanIDE window{QString()};
        openSource(window, 1);
        trigger(window);
        // Waits until the window has dropped the process object, not just until the process has
        // ended; the next request can then start a fresh one.
        QTRY_VERIFY_WITH_TIMEOUT(!helpProcess(window), 30000);
        QCOMPARE(window.helpWindowHandle(), 0u);
        if (message.isEmpty())
            QVERIFY(!logText(window).contains(QStringLiteral("help viewer")));
        else
            QVERIFY2(logText(window).contains(message), qPrintable(logText(window)));

        // The next request starts a new viewer with its keyword.
        window.currentEditor()->setCursorPosition(1, 1);
        trigger(window);
        // Both runs append to the same log, one keyword each: "Print" from the first, "Dim" from
        // the second. A script that cannot run logs nothing, so there the message must appear a
        // second time.
        if (executable)
            QTRY_COMPARE_WITH_TIMEOUT(fake->log(), QStringLiteral("key:Print\nkey:Dim\n"), 30000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(logText(window).count(message), 2, 30000);
    }

    // Between F1 and the viewer's window the cursor is busy and the status bar says that the
    // viewer starts; both go when its window is up, or when it ends or cannot start at all.
    void startingViewerShowsItself_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("executable");
        // The script waits for a file that the test creates, so the starting state lasts until the
        // test has looked at it. In "$log.go" the dot ends the variable's name, which gives the
        // log's path with ".go" added.
        QTest::newRow("window comes up") << QByteArray("while [ ! -e \"$log.go\" ]; do sleep 0.05; done\necho HWND:77\n"
                                                       "while read line; do :; done\n")
                                         << true;
        QTest::newRow("ends before its window") << QByteArray("while [ ! -e \"$log.go\" ]; do sleep 0.05; done\nexit 3\n")
                                                << true;
        QTest::newRow("not executable") << QByteArray("exit 0\n") << false;
    }
    void startingViewerShowsItself()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, executable);
        auto fake = fakeViewer(body, executable);
        QVERIFY(fake);
        const auto statusText = [](OrvanIDE &window) {
            auto *label = window.findChild<StatusInfoLabel *>(QStringLiteral("statusInfoLabel"));
            // isHidden() tells whether the label itself was hidden; isVisible() would also be
            // false whenever its window is not on screen.
            return label && !label->isHidden() ? label->message() : QString();
        };
        OrvanIDE window{QString()};
        openSource(window, 1);
        // No busy cursor may be left from before, or the checks below could not tie it to this
        // request.
        QVERIFY(!QGuiApplication::overrideCursor());
        trigger(window);
        if (executable) {
            // Checked without waiting, so the cursor and the status text must be set within the
            // trigger itself.
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
            QCOMPARE(statusText(window), QStringLiteral("Starting the help viewer..."));
            QFile go(fake->folder.filePath(QStringLiteral("log.go")));
            QVERIFY(go.open(QIODevice::WriteOnly));
            go.close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::overrideCursor(), 30000);
        QCOMPARE(statusText(window), QString());
        if (body.contains("HWND")) {
            QCOMPARE(window.helpWindowHandle(), 77u);
            // A keyword for the running viewer starts nothing.
            trigger(window);
            QVERIFY(!QGuiApplication::overrideCursor());
        }
    }

    void missingViewerIsIgnored()
    {
        // A folder without help/OrvanHelp. Unlike a viewer that is there but not executable, this
        // leaves no message in the log, and no process remains right after the trigger.
        QTemporaryDir empty;
        QVERIFY(QDir::setCurrent(empty.path()));
        OrvanIDE window{QString()};
        openSource(window, 1);
        trigger(window);
        QVERIFY(!helpProcess(window));
        QVERIFY(!logText(window).contains(QStringLiteral("help viewer")));
    }
};

QTEST_MAIN(TestOrvanIDEHelp)
#include "tst_orvanidehelp.moc"
