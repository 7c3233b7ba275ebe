#include "CompileTestFiles.h"
#include "IsolatedHome.h"
#include "PeakMemory.h"
#include "compiler/runfile/RunFile.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewCompileLog.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

using namespace CompileTestFiles;

// The main window with the question about unsaved files answered by the test.
class CompilingIDE : public OrvanIDE
{
public:
    CompilingIDE()
        : OrvanIDE(QString())
    { }

    QList<QMessageBox::ButtonRole> answers;
    QList<QStringList> askedFiles;

protected:
    QMessageBox::ButtonRole askSaveBeforeCompile(const QStringList &files) override
    {
        askedFiles << files;
        return answers.isEmpty() ? QMessageBox::RejectRole : answers.takeFirst();
    }
};

// Keeps every thread of the global pool busy until it is released, so that a job started
// meanwhile waits for a thread.
class PoolHold
{
public:
    PoolHold()
        : m_count(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_count; ++i) {
            QThreadPool::globalInstance()->start(QRunnable::create([gates = m_gates] {
                gates->started.release();
                gates->open.acquire();
            }));
        }
    }
    // The window waits for the pool when it goes: it must not meet threads still held.
    ~PoolHold() { release(); }
    PoolHold(const PoolHold &) = delete;
    PoolHold &operator=(const PoolHold &) = delete;

    bool holdsEveryThread() { return m_gates->started.tryAcquire(m_count, 120000); }
    void release()
    {
        m_gates->open.release(m_count - m_released);
        m_released = m_count;
    }

private:
    // Shared with the held threads, which may still be waking when the hold goes.
    struct Gates
    {
        QSemaphore started;
        QSemaphore open;
    };
    const int m_count;
    int m_released = 0;
    std::shared_ptr<Gates> m_gates = std::make_shared<Gates>();
};

// Compiles from the main window, with real programs on disk and the compiler of the built
// installation: the makefile and the outputs it leaves, the compile log, the information log,
// the markers in the editors and the one end every compile request has.
class TestOrvanIDECompile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;

    struct Ends
    {
        QSignalSpy finished;
        QSignalSpy failed;
        explicit Ends(OrvanIDE &window)
            : finished(&window, &OrvanIDE::signalCompileFinished)
            , failed(&window, &OrvanIDE::signalCompileFailed)
        { }
        int count() const { return finished.count() + failed.count(); }
    };

    static QAction *action(OrvanIDE &window, const char *name)
    {
        return window.findChild<QAction *>(QLatin1String(name));
    }

    static QString infoLog(OrvanIDE &window)
    {
        auto *view = window.findChild<OrvanViewTextEdit *>();
        return view ? view->toPlainText() : QString();
    }

    static OrvanViewCompileLog *compileLog(OrvanIDE &window) { return window.findChild<OrvanViewCompileLog *>(); }

    static QStringList compileRows(OrvanIDE &window)
    {
        QStringList rows;
        if (OrvanViewCompileLog *log = compileLog(window)) {
            for (const CompileMessage &row : log->messages())
                rows << QStringLiteral("%1|%2|%3|%4").arg(QFileInfo(row.file).fileName()).arg(row.line).arg(row.type).arg(row.message);
        }
        return rows;
    }

    // Lines (counted from 1) that carry the marker.
    static QList<int> markedLines(OrvanEditor *editor, int marker)
    {
        QList<int> lines;
        for (int line = editor->markerFindNext(0, 1 << marker); line >= 0;
             line = editor->markerFindNext(line + 1, 1 << marker))
            lines << line + 1;
        return lines;
    }

    // Runs the action and waits for the request's one end; false when it never comes.
    static bool compileAndWait(OrvanIDE &window, Ends &ends, const char *name = "actionCompile_without_module")
    {
        const int before = ends.count();
        // Without a module the compile for the connected module is disabled; its handler still
        // has to end every request once.
        if (!action(window, name)->isEnabled())
            QMetaObject::invokeMethod(&window, qPrintable(QStringLiteral("on_%1_triggered").arg(QLatin1String(name))));
        else
            action(window, name)->trigger();
        if (!QTest::qWaitFor([&] { return ends.count() > before; }, 120000))
            return false;
        // Nothing more arrives for this request: the events it queued are all delivered here.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return ends.count() == before + 1;
    }

    static bool idle(OrvanIDE &window)
    {
        // No module is connected: the compile for it waits for one.
        return !action(window, "actionCompile")->isEnabled() && action(window, "actionCompile_without_module")->isEnabled()
               && !action(window, "actionAbort_compile")->isEnabled();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
    }

    void init() { QVERIFY(seed(compileSettings())); }

    void compilesWithoutModule()
    {
        QTemporaryDir dir;
        const QString source = write(dir.filePath(QStringLiteral("blinky.orv")),
                                     read(QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky/blinky.orv")));
        QVERIFY(!source.isEmpty());
        CompilingIDE window;
        QVERIFY(window.loadFile(source, 0));
        Ends ends(window);
        QVERIFY(idle(window));
        // A second request while the first runs is ignored without a word.
        action(window, "actionCompile_without_module")->trigger();
        QVERIFY(!idle(window));
        const QString logBefore = infoLog(window);
        QVERIFY(QMetaObject::invokeMethod(&window, "on_actionCompile_triggered"));
        QVERIFY(QMetaObject::invokeMethod(&window, "on_actionCompile_without_module_triggered"));
        QCOMPARE(infoLog(window), logBefore);
        QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 120000);
        QCoreApplication::processEvents();
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(ends.count(), 1);
        QVERIFY(idle(window));

        const QByteArray root = QDir::toNativeSeparators(dir.path()).toUtf8();
        const QByteArray program = QByteArray(ORVAN_PROGRAM_DIR);
        const QByteArray expected = "# Makefile for OrvanBasic Compiler v6\n"
                                    "# -n[ORV filename]\n-n"
                                    + root + "/blinky.orv\n"
                                             "# -v[Version]\n-v2\n"
                                             "# -m[OrvanModuleType]\n-m1\n"
                                             "# -eb[RomBaseAddress]\n-eb4194304\n"
                                             "# -es[FlashSize]\n-es5242880\n"
                                             "# -rb[RamBaseAddress]\n-rb8388608\n"
                                             "# -rs[RamSize]\n-rs8519680\n"
                                             "# -B[OrvanSystemPath;OrvanSystemPath;OrvanSystemPath;]  each path must end with ';' \n"
                                             "-B"
                                    + program + "/Bin;\n"
                                                "# -I[IncludePath]\n-I;\n"
                                                "# -D[OrvanDeviceDriverPath]\n-D"
                                    + program + "/Bin;\n"
                                                "# -H[FlashFilePath]\n-H\n"
                                                "# -T[FilterPath]\n-T"
                                    + QCoreApplication::applicationDirPath().toUtf8()
                                    + "/Filter\n"
                                      "# -F[SectorSizeInBytes]\n-F65536\n"
                                      "# -u to create OVU file\n"
                                      "# -p to create OVC file\n"
                                      "# -Sb[SpiFlashBaseAddress]    only OrvanPlus! \n"
                                      "# -Ss[SpiFlashSize]           only OrvanPlus!\n"
                                      "# -ib[InternFlashBaseAddress] only OrvanPlus!\n"
                                      "# -is[InternFlashSize]        only OrvanPlus!\n"
                                      "# -L to keep OIP file\n"
                                      "# -ME Max Error Count\n-ME10\n"
                                      "# -MW Max Warning Count\n-MW20\n"
                                      "# -c to generate code\n-c\n";
        QCOMPARE(read(dir.filePath(QStringLiteral("blinky.omf"))), expected);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("blinky.ovr"))).size() > 0);
        QVERIFY(compileRows(window).size() >= 2);
        QCOMPARE(compileRows(window).last(), QStringLiteral("|-1|3|Errors: 0 , Warnings: 0"));
        QVERIFY2(infoLog(window).contains(QStringLiteral("Compiling ORV file: ") + source), qPrintable(infoLog(window)));
        QVERIFY(infoLog(window).contains(QStringLiteral("Compiling done. (Errors: 0 , Warnings: 0)")));

        // A file that ends in upper-case ".ORV" is a source as well.
        const QString upper = write(dir.filePath(QStringLiteral("LOUD.ORV")), read(source));
        QVERIFY(window.loadFile(upper, 0));
        QVERIFY(compileAndWait(window, ends));
        QCOMPARE(ends.finished.count(), 2);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("LOUD.omf"))));
    }

    void defaultLayoutsOfLaterGenerationsCompile_data()
    {
        QTest::addColumn<QChar>("type");
        QTest::addColumn<QByteArray>("letter");
        QTest::addColumn<QString>("runFile");
        QTest::newRow("start default, plus") << QChar('p') << QByteArray("-mP\n") << "blinky.opr";
        QTest::newRow("fourth generation") << QChar('G') << QByteArray("-m4\n") << "blinky.o4r";
    }

    // The makefile of a compile without a module puts the program flash, the RAM and the
    // internal flash of these modules where the module has them; the installed system files
    // must sit there as well, or every program fails to link its system part.
    void defaultLayoutsOfLaterGenerationsCompile()
    {
        QFETCH(QChar, type);
        QFETCH(QByteArray, letter);
        QFETCH(QString, runFile);
        IdeSettings settings = compileSettings();
        settings.moduleTypeChar = type;
        QVERIFY(seed(settings));
        QTemporaryDir dir;
        const QString source = write(dir.filePath(QStringLiteral("blinky.orv")),
                                     read(QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky/blinky.orv")));
        QVERIFY(!source.isEmpty());
        CompilingIDE window;
        QVERIFY(window.loadFile(source, 0));
        Ends ends(window);
        QVERIFY(compileAndWait(window, ends));
        const QByteArray makefile = read(dir.filePath(QStringLiteral("blinky.omf")));
        QVERIFY2(makefile.contains(letter) && makefile.contains("\n-eb2415919104\n") && makefile.contains("\n-rb3221225472\n")
                     && makefile.contains("\n-ib134742016\n"),
                 makefile.constData());
        QVERIFY2(ends.finished.count() == 1, qPrintable(compileRows(window).join(QLatin1Char('\n'))));
        QCOMPARE(compileRows(window).last(), QStringLiteral("|-1|3|Errors: 0 , Warnings: 0"));
        RunFile::Contents contents;
        QString reason;
        QVERIFY2(RunFile::read(read(dir.filePath(runFile)), contents, &reason), qPrintable(reason));
        // The system part leads the program, at the start of the module's program flash.
        QCOMPARE(contents.sections.front().address, 0x90000000u);
    }

    void marksErrorsInSourceAndIncludeFile()
    {
        QTemporaryDir dir;
        const QString source = write(dir.filePath(QStringLiteral("main.orv")), programWithErrors());
        const QString include = write(dir.filePath(QStringLiteral("err.inc")), includeWithError());
        CompilingIDE window;
        QVERIFY(window.loadFile(source, 0));
        OrvanEditor *main = window.currentEditor();
        Ends ends(window);
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(compileAndWait(window, ends));
            QCOMPARE(ends.failed.count(), round);
            // The markers of the second compile replace those of the first.
            QCOMPARE(markedLines(main, OrvanEditor::ErrorMarker), QList<int>{5});
        }
        // One marker, not one per compile: deleting one copy leaves the line clear.
        main->markerDelete(4, OrvanEditor::ErrorMarker);
        QCOMPARE(markedLines(main, OrvanEditor::ErrorMarker), QList<int>{});
        QVERIFY(compileAndWait(window, ends));
        QVERIFY(idle(window));
        QVERIFY(compileRows(window).contains(QStringLiteral("err.inc|3|2|[146] Illegal use of the symbol: *")));
        QVERIFY(compileRows(window).contains(QStringLiteral("main.orv|5|2|[146] Illegal use of the symbol: =")));
        QVERIFY(infoLog(window).contains(QStringLiteral("Compilation failed. (Errors: 2 , Warnings: 0)")));

        // The include file opened after the compile shows its marker, also after a reload.
        QVERIFY(window.loadFile(include, 0));
        OrvanEditor *included = window.currentEditor();
        QCOMPARE(included->fileName(), include);
        QCOMPARE(markedLines(included, OrvanEditor::ErrorMarker), QList<int>{3});
        window.slotReloadFile();
        QCOMPARE(markedLines(included, OrvanEditor::ErrorMarker), QList<int>{3});

        // A double click on a log row brings its file and line into view.
        OrvanViewCompileLog *log = compileLog(window);
        emit log->signalDoubleClick(source, 4);
        QCOMPARE(window.currentEditor(), main);
        int line = -1;
        int index = -1;
        main->getCursorPosition(&line, &index);
        QCOMPARE(line, 4);
        // A line past the end puts the cursor at the end.
        emit log->signalDoubleClick(include, 500);
        QCOMPARE(window.currentEditor(), included);
        included->getCursorPosition(&line, &index);
        QCOMPARE(line, included->lines() - 1);
        QCOMPARE(index, included->text(line).size());

        // A file that is not open is opened; one that is gone says so.
        window.slotCloseEditTab(window.currentTabWidget()->currentIndex());
        QTRY_VERIFY(!window.findEditorIndex(include));
        emit log->signalDoubleClick(include, 1);
        QVERIFY(window.currentEditor());
        QCOMPARE(window.currentEditor()->fileName(), include);
        window.currentEditor()->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(markedLines(window.currentEditor(), OrvanEditor::ErrorMarker), QList<int>{3});
        const QString gone = dir.filePath(QStringLiteral("gone.inc"));
        emit log->signalDoubleClick(gone, 1);
        QVERIFY2(infoLog(window).contains(QStringLiteral("Error loading file \"%1\"").arg(gone)), qPrintable(infoLog(window)));

        // A compile stopped by a long line marks that line alone: the markers of the compile
        // before are gone, though nothing cleared them before the check.
        write(source, "TASK MAIN\n" + QByteArray(300, 'x') + "\nEND\n");
        emit log->signalDoubleClick(source, 0);
        QVERIFY(compileAndWait(window, ends));
        QVERIFY(compileRows(window).first().startsWith(QStringLiteral("main.orv|2|2|Line is too long: 300")));
        QCOMPARE(markedLines(main, OrvanEditor::ErrorMarker), QList<int>{2});
        QCOMPARE(markedLines(window.currentEditor(), OrvanEditor::ErrorMarker), QList<int>{});
    }

    // Warnings alone end the compile as done; their lines carry the warning marker.
    void warningsAloneAreDone()
    {
        QTemporaryDir dir;
        const QString source = write(dir.filePath(QStringLiteral("warn.orv")),
                                     "TASK MAIN\n  LONG count\n  count = 1\n  IF count THEN\n    count = 2\n  ENDIF\nEND\n");
        CompilingIDE window;
        QVERIFY(window.loadFile(source, 0));
        Ends ends(window);
        QVERIFY(compileAndWait(window, ends));
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(markedLines(window.currentEditor(), OrvanEditor::WarningMarker), QList<int>{4});
        QCOMPARE(markedLines(window.currentEditor(), OrvanEditor::ErrorMarker), QList<int>{});
        QVERIFY(infoLog(window).contains(QStringLiteral("Compiling done. (Errors: 0 , Warnings: 1)")));
    }

    void refusesLinesTheCompilerWouldCut_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message");
        const QString cut = QStringLiteral(
            "Line is too long: %1 characters, the compiler processes a maximum of 255. Everything behind that is cut "
            "off without a message.");
        QTest::newRow("256 bytes") << QStringLiteral("ISO 8859-1 (Latin1)") << QByteArray(256, 'x') << cut.arg(256);
        QTest::newRow("200 UTF-8 characters in 260 bytes")
            << QStringLiteral("UTF-8") << "  PRINT \"" + QByteArray("\xc3\xa4").repeated(60) + QByteArray(130, 'y') + "\""
            << cut.arg(260) + QStringLiteral(" A string constant can be continued in the next line with \"&\" at the end of the line.");
    }

    void refusesLinesTheCompilerWouldCut()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        IdeSettings settings = compileSettings();
        settings.encoding = encoding;
        QVERIFY(seed(settings));
        QTemporaryDir dir;
        const QString source =
            write(dir.filePath(QStringLiteral("long.orv")), "TASK MAIN\n  LONG count\n" + line + "\nEND\n");
        CompilingIDE window;
        QVERIFY(window.loadFile(source, 0));
        Ends ends(window);
        QVERIFY(compileAndWait(window, ends));
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(compileRows(window), QStringList({QStringLiteral("long.orv|3|2|") + message,
                                                   QStringLiteral("|0|0|Compile aborted, please shorten the lines above."),
                                                   QStringLiteral("|-1|3|Errors: 1 , Warnings: 0")}));
        QCOMPARE(markedLines(window.currentEditor(), OrvanEditor::ErrorMarker), QList<int>{3});
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("long.omf"))));
        QVERIFY(infoLog(window).contains(QStringLiteral("Compilation failed. (Errors: 1 , Warnings: 0)")));
        QVERIFY(idle(window));
    }

    void abortEndsALongCompile()
    {
        QTemporaryDir dir;
        const QString source = write(dir.filePath(QStringLiteral("huge.orv")), longProgram(100000));
        CompilingIDE window;
        QVERIFY(window.loadFile(source, 0));
        Ends ends(window);
        action(window, "actionCompile_without_module")->trigger();
        QVERIFY(action(window, "actionAbort_compile")->isEnabled());
        action(window, "actionAbort_compile")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 120000);
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(infoLog(window).contains(QStringLiteral("Compile process aborted by user.")), qPrintable(infoLog(window)));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("huge.ovr"))));
        QVERIFY(idle(window));

        // The break asked for is not left behind for the next compile.
        write(source, longProgram(20));
        QVERIFY(compileAndWait(window, ends));
        QCOMPARE(ends.finished.count(), 1);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("huge.ovr"))).size() > 0);
    }

    // The line check runs off the window: while it waits for a thread of the pool the window takes
    // the abort, and the check then ends at once, before it lists a line or a makefile is written.
    void abortStopsTheLineCheck()
    {
        QTemporaryDir dir;
        const QString source = write(dir.filePath(QStringLiteral("held.orv")), "TASK MAIN\n" + QByteArray(300, 'x') + "\nEND\n");
        CompilingIDE window;
        QVERIFY(window.loadFile(source, 0));
        Ends ends(window);
        PoolHold hold;
        QVERIFY(hold.holdsEveryThread());
        action(window, "actionCompile_without_module")->trigger();
        QCOMPARE(ends.count(), 0);
        QVERIFY(action(window, "actionAbort_compile")->isEnabled());
        action(window, "actionAbort_compile")->trigger();
        hold.release();
        QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 120000);
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(infoLog(window).contains(QStringLiteral("Compile process aborted by user.")), qPrintable(infoLog(window)));
        QVERIFY(!compileRows(window).join(QLatin1Char('\n')).contains(QStringLiteral("Line is too long")));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("held.omf"))));
        QVERIFY(idle(window));

        // The abort is not left behind for the next compile, whose check finds the long line.
        QVERIFY(compileAndWait(window, ends));
        QCOMPARE(ends.failed.count(), 2);
        QVERIFY(compileRows(window).value(0).startsWith(QStringLiteral("held.orv|2|2|Line is too long: 300")));
    }

    // An include of a gigabyte in one line (a sparse file, which takes no disk) is refused for
    // that line, measured to its end without the window taking the file into memory.
    void aHugeIncludeIsRefusedInBoundedMemory()
    {
        QTemporaryDir dir;
        const QString source = write(dir.filePath(QStringLiteral("big.orv")), "#include \"huge.inc\"\nTASK MAIN\nEND\n");
        QFile huge(dir.filePath(QStringLiteral("huge.inc")));
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1) << 30));
        huge.close();
        CompilingIDE window;
        QVERIFY(window.loadFile(source, 0));
        Ends ends(window);
        const PeakMemory memory;
        QVERIFY(memory.isMeasuring());
        QVERIFY(compileAndWait(window, ends));
        const qint64 growth = memory.growth();
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(compileRows(window).value(0),
                 QStringLiteral("huge.inc|1|2|Line is too long: 1073741824 characters, the compiler processes a "
                                "maximum of 255. Everything behind that is cut off without a message."));
        QVERIFY2(growth < 256 * 1024, qPrintable(QStringLiteral("%1 kB more").arg(growth)));
        QVERIFY(idle(window));
    }

    // Closing the window while the filters of a compile convert stops the compile: it writes
    // no run file and leaves none of its converted files behind.
    void closingTheWindowStopsTheCompile()
    {
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("tune.mid")), "MThd");
        QByteArray program = "TASK MAIN\n";
        for (int i = 0; i < 50000; ++i)
            program += "  DATA FILTER \"tune.mid\", \"MIDIFLT\", 0\n";
        const QString source = write(dir.filePath(QStringLiteral("tunes.orv")), program + "END\n");
        const auto converted = [&dir] { return QDir(dir.path()).entryList({QStringLiteral("*.MI0")}, QDir::Files); };
        {
            CompilingIDE window;
            QVERIFY(window.loadFile(source, 0));
            action(window, "actionCompile_without_module")->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!converted().isEmpty(), 120000);
            window.close();
        }
        QCOMPARE(converted(), QStringList());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("tunes.ovr"))));
    }

    // Closing the window while a long compile runs stops the compile instead of waiting for its end.
    void closingTheWindowStopsALongCompile()
    {
        QTemporaryDir dir;
        const QString source = write(dir.filePath(QStringLiteral("huge.orv")), longProgram(100000));
        {
            CompilingIDE window;
            QVERIFY(window.loadFile(source, 0));
            action(window, "actionCompile_without_module")->trigger();
            QVERIFY(action(window, "actionAbort_compile")->isEnabled());
        }
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("huge.ovr"))));
    }

    // A definition that builds a function of the script engine from text and calls it leaves
    // its value as text: the compile ends with the errors that text gives.
    void definitionThatBuildsAFunctionEndsTheCompile()
    {
        QTemporaryDir dir;
        const QString source = write(
            dir.filePath(QStringLiteral("boom.orv")),
            "#DEFINE P0 a=[]+{},b=[]+[][[]],c=[]+([]<[]),d=[]+([]<=[]),e=a[5]+a[1]+b[1]+c[3]+a[6]+d[1]+b[0]+a[5]+a[6]+a[1]+"
            "d[1],f=(0)[e][e],h=([]+[])[e]+[],k=f+[],m=a[6]+a[1]+h[9]+a[6]+d[1]+b[5]+b[1]+h[14],\n"
            "#DEFINE BOOM P0 f((32)[m](36)+(17)[m](36)+b[5]+c[2]+a[4]+h[15]+(1+[])+h[16]+h[18]+h[38])()\n"
            "BOOM\n");
        CompilingIDE window;
        QVERIFY(window.loadFile(source, 0));
        Ends ends(window);
        QVERIFY(compileAndWait(window, ends));
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY(idle(window));
    }

    void withoutSystemFilesTheWindowStaysUsable()
    {
        IdeSettings settings = compileSettings();
        settings.systemFilePaths = QStringList{QStringLiteral("/no/such/system/folder")};
        QVERIFY(seed(settings));
        QTemporaryDir dir;
        const QString source = write(dir.filePath(QStringLiteral("p.orv")), longProgram(5));
        CompilingIDE window;
        QVERIFY(window.loadFile(source, 0));
        Ends ends(window);
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(compileAndWait(window, ends));
            QCOMPARE(ends.failed.count(), round);
            QCOMPARE(compileRows(window),
                     QStringList({QStringLiteral("|0|2|No valid system files path found. Compile aborted."),
                                  QStringLiteral("|-1|3|Errors: 1 , Warnings: 0")}));
            QVERIFY(idle(window));
        }
    }

    // Every way a request can end early ends it once, as failed, and leaves the window idle.
    void everyEarlyEndIsOneFailure_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("logged");
        const QString chooseOrvan = QStringLiteral("Error while initializing compile process: Choose a Orvan source file(orv) .");
        const QString chooseOrv = QStringLiteral("Error while compiling: Choose a ORV file.");
        QTest::newRow("F4, no editor") << "actionCompile"
                                       << "none" << chooseOrvan;
        QTest::newRow("Ctrl+F4, no editor") << "actionCompile_without_module"
                                            << "none" << chooseOrv;
        QTest::newRow("F4, include file") << "actionCompile"
                                          << "include" << chooseOrvan;
        QTest::newRow("Ctrl+F4, include file") << "actionCompile_without_module"
                                               << "include" << chooseOrv;
        QTest::newRow("F4, question cancelled") << "actionCompile"
                                                << "cancel"
                                                << "Compile process aborted by user.";
        QTest::newRow("Ctrl+F4, question cancelled") << "actionCompile_without_module"
                                                     << "cancel"
                                                     << "Compile aborted by user.";
        QTest::newRow("F4, no module status") << "actionCompile"
                                              << "source"
                                              << "Error during Orvan status. (";
        QTest::newRow("Ctrl+F4, makefile cannot be written")
            << "actionCompile_without_module"
            << "makefile"
            << "could not be written";
    }

    void everyEarlyEndIsOneFailure()
    {
        QFETCH(QString, action);
        QFETCH(QString, setup);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        CompilingIDE window;
        const QString source = write(dir.filePath(QStringLiteral("p.orv")), longProgram(5));
        if (setup == QLatin1String("include"))
            QVERIFY(window.loadFile(write(dir.filePath(QStringLiteral("p.inc")), "  count = 1\n"), 0));
        if (setup == QLatin1String("cancel") || setup == QLatin1String("source") || setup == QLatin1String("makefile"))
            QVERIFY(window.loadFile(source, 0));
        if (setup == QLatin1String("cancel"))
            window.currentEditor()->append(QStringLiteral("' more\n"));
        if (setup == QLatin1String("makefile"))
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("p.omf"))));
        Ends ends(window);
        QVERIFY(compileAndWait(window, ends, qPrintable(action)));
        QCOMPARE(ends.failed.count(), 1);
        QVERIFY2(infoLog(window).contains(logged) || compileRows(window).join('\n').contains(logged),
                 qPrintable(infoLog(window)));
        QVERIFY(idle(window));
        if (setup == QLatin1String("cancel"))
            QCOMPARE(window.askedFiles, QList<QStringList>{{source}});
        if (setup == QLatin1String("makefile"))
            QVERIFY(compileRows(window).join('\n').contains(dir.filePath(QStringLiteral("p.omf"))));
    }

    // A folder of somebody else's (an archive, a repository) may hold a link of the makefile's
    // name to a file of the user's: the compile replaces the link and leaves that file as it was.
    // A named pipe of that name, or a line end or another control character in the source's
    // name, ends the compile before the compiler runs, with a message that names the file.
    void hostileFolderKeepsTheUsersFiles_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("planted"); // at the makefile's name: "link" to the victim, or "pipe"
        QTest::addColumn<QString>("message"); // %1 the folder; empty: the compile runs
        QTest::newRow("link to a file of the user's") << "x"
                                                      << "link" << QString();
        QTest::newRow("named pipe") << "x"
                                    << "pipe"
                                    << "The makefile \"%1/x.omf\" could not be written: it is not a regular file. Compile aborted.";
        const QString refused = QStringLiteral("The name of the source file \"%1/%2.orv\" holds a line break or another "
                                               "control character, which no line of the makefile can hold. Compile "
                                               "aborted; rename the file to compile it.");
        QTest::newRow("line end in the source's name") << "x\n-c"
                                                       << "link" << refused.arg(QStringLiteral("%1"), QString::fromUtf8("x\xe2\x90\x8a-c"));
        QTest::newRow("carriage return in the source's name") << "x\r"
                                                              << "link" << refused.arg(QStringLiteral("%1"), QString::fromUtf8("x\xe2\x90\x8d"));
        QTest::newRow("escape in the source's name") << "x\x1b[1m"
                                                     << "link" << refused.arg(QStringLiteral("%1"), QString::fromUtf8("x\xe2\x90\x9b[1m"));
    }

    void hostileFolderKeepsTheUsersFiles()
    {
        QFETCH(QString, stem);
        QFETCH(QString, planted);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString victim = write(dir.filePath(QStringLiteral("bashrc")), "alias ls='ls -l'\n");
        const QString makefile = dir.filePath(stem + QStringLiteral(".omf"));
        if (planted == QLatin1String("link"))
            QVERIFY(QFile::link(victim, makefile));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(makefile).constData(), 0600), 0);
        const QString source = write(dir.filePath(stem + QStringLiteral(".orv")), longProgram(5));
        QVERIFY(!source.isEmpty());
        CompilingIDE window;
        QVERIFY(window.loadFile(source, 0));
        Ends ends(window);
        QVERIFY(compileAndWait(window, ends));
        QVERIFY(idle(window));
        QCOMPARE(read(victim), QByteArray("alias ls='ls -l'\n"));
        if (message.isEmpty()) {
            QVERIFY2(ends.finished.count() == 1, qPrintable(compileRows(window).join(QLatin1Char('\n'))));
            QVERIFY(!QFileInfo(makefile).isSymLink());
            QVERIFY(read(makefile).contains("\n-n" + source.toUtf8() + "\n"));
            QVERIFY(QFileInfo(dir.filePath(stem + QStringLiteral(".ovr"))).size() > 0);
            return;
        }
        QCOMPARE(ends.failed.count(), 1);
        QCOMPARE(compileRows(window),
                 QStringList({QStringLiteral("|0|2|") + message.arg(dir.path()), QStringLiteral("|-1|3|Errors: 1 , Warnings: 0")}));
        struct stat found;
        QCOMPARE(::lstat(QFile::encodeName(makefile).constData(), &found), 0);
        QVERIFY(planted == QLatin1String("link") ? S_ISLNK(found.st_mode) : S_ISFIFO(found.st_mode));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.ovr"), QStringLiteral("*.part")}, QDir::Files), QStringList());
    }

    // Unsaved editors: saved when the user says so or the settings ask for it, left as they are
    // when the user compiles without saving.
    void unsavedFilesBeforeCompile_data()
    {
        QTest::addColumn<bool>("saveAllSetting");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saved");
        QTest::newRow("save all") << false << int(QMessageBox::YesRole) << true << true;
        QTest::newRow("don't save") << false << int(QMessageBox::NoRole) << true << false;
        QTest::newRow("saved by the settings") << true << int(QMessageBox::RejectRole) << false << true;
    }

    void unsavedFilesBeforeCompile()
    {
        QFETCH(bool, saveAllSetting);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, saved);
        IdeSettings settings = compileSettings();
        settings.saveAllBeforeCompile = saveAllSetting;
        QVERIFY(seed(settings));
        QTemporaryDir dir;
        const QByteArray text = longProgram(5);
        const QString source = write(dir.filePath(QStringLiteral("p.orv")), text);
        const QString other = write(dir.filePath(QStringLiteral("other.inc")), "' other\n");
        CompilingIDE window;
        window.answers << QMessageBox::ButtonRole(answer);
        QVERIFY(window.loadFile(other, 0));
        window.currentEditor()->append(QStringLiteral("' changed\n"));
        QVERIFY(window.loadFile(source, 0));
        Ends ends(window);
        QVERIFY(compileAndWait(window, ends));
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(window.askedFiles, asked ? QList<QStringList>{{other}} : QList<QStringList>{});
        QCOMPARE(read(other) != "' other\n", saved);
    }
};

QTEST_MAIN(TestOrvanIDECompile)
#include "tst_orvanidecompile.moc"
