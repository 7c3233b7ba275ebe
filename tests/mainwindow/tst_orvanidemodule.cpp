/*
 * Runs the window's module control against a simulated module and checks both ends: what the
 * window shows and logs, and which commands the module received. initTestCase() compiles blinky
 * once, and the two files it leaves serve the later downloads. A test usually opens its own rig
 * with switches that set the module's type and faults, waits for the connection, triggers an
 * action and waits for log lines, the bar or received commands. Many tests end by checking that
 * the ping resumes or that a further request is answered, since a request must leave the window
 * usable.
 */
#include "ExpectedFlash.h"
#include "HostileFiles.h"
#include "IsolatedHome.h"
#include "ModalAnswer.h"
#include "ModuleWindowRig.h"
#include "PipeWatchdog.h"
#include "ShownText.h"
#include "app/SettingsStore.h"
#include "app/theme/Theme.h"
#include "compiler/runfile/RunFile.h"
#include "dialogs/GlobalSettingsDialog.h"
#include "mainwindow/modulecontrol/ModuleStatusReport.h"
#include "views/FlashSectorMap.h"
#include "views/OrvanViewFlashSectors.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace CompileTestFiles;

// Lets a ModuleInfo travel through a QVariant-like test table: addColumn() and QFETCH need the
// type to be known to Qt's meta-type system.
Q_DECLARE_METATYPE(ModuleInfo)

// The window's module control against the module simulator on a pseudo-terminal: the link and
// its ping, the enable rules per link state, the status report and the sector view, downloads
// with their failures and abort, and the flash erase.
class TestOrvanIDEModule : public QObject
{
    Q_OBJECT
private:
    // The settings live here for the whole run, so what one test's window saves can be read by a
    // later one. A test that depends on a fresh start deletes the settings file itself.
    QTemporaryDir m_home;
    QTemporaryDir m_programs;
    // Paths of the two files that initTestCase() compiles for the module of profile T. Tests that
    // open another profile use the run file as a program of the wrong generation.
    QString m_runFile;
    QString m_downloadFile;

    // Icons are compared as images, because QImage compares pixels while QPixmap offers no
    // comparison by content.
    static QImage pixmapOf(const char *resource) { return Theme::loadPixmap(QLatin1String(resource)).toImage(); }
    static QImage shownIcon(ModuleWindowRig &rig)
    {
        return rig.window->findChild<QLabel *>(QStringLiteral("connectionIconLabel"))->pixmap(Qt::ReturnByValue).toImage();
    }

    // Starts the download of the run file from a module that answers every block late, so that
    // the test acts while blocks are still going out.
    bool startSlowDownload(ModuleWindowRig &rig) const
    {
        // The order counts: the delay is set as the module starts, so that the very first block is
        // already late. False means that the module was never connected or that the download never
        // got as far as its blocks.
        if (!rig.open({"profile T", "at !DA delay 300"}) || !rig.waitConnected())
            return false;
        // The window takes this path in place of a file dialog's answer, so it has to be set
        // before the action is triggered. An empty path stands for a dialog in which nothing was
        // chosen.
        rig.window->downloadFile = m_runFile;
        rig.action("actionDownload_program")->trigger();
        return ModuleWindowRig::waitFor([&] { return rig.logged(QStringLiteral("Downloading file...")); });
    }

    // The settings of a compile for the connected module that also writes the download file.
    static IdeSettings programSettings()
    {
        IdeSettings settings = compileSettings();
        // Without this flag only the run file would be sure to appear, and the tests of the second
        // download action need the other file.
        settings.createDownloaderFile = true;
        return settings;
    }

    // The rows of a status table as label → value.
    static QList<QPair<QString, QString>> tableRows(const QString &html)
    {
        QList<QPair<QString, QString>> rows;
        // Cells may hold no "<", so a match cannot run on into the next cell. A row of another
        // shape is not matched and is missing from the result, which the comparison with the full
        // list of expected rows then shows.
        const QRegularExpression row(QStringLiteral("<tr> <td[^>]*>([^<]*)</td> <td>([^<]*)</td> </tr>"));
        for (auto it = row.globalMatch(html); it.hasNext();) {
            const auto match = it.next();
            rows.append({match.captured(1), match.captured(2)});
        }
        return rows;
    }

    // Downloads the file with the action and waits for the request's end in the log.
    static bool download(ModuleWindowRig &rig, const QString &file, const char *actionName = "actionDownload_program")
    {
        // Returns true for any end of the request, also a failed or aborted one, so callers check
        // the log for the outcome they expect. It searches the whole log of the rig: an end line
        // left by an earlier download in the same rig would satisfy it at once.
        rig.window->downloadFile = file;
        rig.action(actionName)->trigger();
        return ModuleWindowRig::waitFor(
            [&] {
                const QStringList messages = rig.messages();
                for (const QString &message : messages) {
                    // The abort is compared as a whole line and not by its beginning or end: the
                    // refusal of a file for another generation also closes with "Download
                    // aborted." but belongs to a request that never started. The comparison is
                    // case-sensitive, so lines that begin with "ERROR:" do not count as an end
                    // either.
                    if (message.startsWith(QLatin1String("Download successfully finished"))
                        || message.startsWith(QLatin1String("Error:")) || message.startsWith(QLatin1String("Communication error"))
                        || message == QLatin1String("Download aborted."))
                        return true;
                }
                return false;
            },
            120000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
        // The options dialog reads the module types beside the program.
        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
        // One blinky compiled for the simulated module from the window, as a user does it: the
        // compile for the connected module reads the module's status first.
        const QString source = write(m_programs.filePath(QStringLiteral("blinky.orv")),
                                     read(QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky/blinky.orv")));
        QVERIFY(!source.isEmpty());
        ModuleWindowRig rig;
        // The second argument is the ping interval in milliseconds; a short one makes the
        // connection and the return of the ping show quickly.
        QVERIFY(rig.open({"profile T"}, 100, programSettings()));
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.window->loadFile(source, 0));
        QVERIFY(rig.compile());
        m_runFile = m_programs.filePath(QStringLiteral("blinky.ovr"));
        m_downloadFile = m_programs.filePath(QStringLiteral("blinky.ovu"));
        // The existence of the files is checked here, because an empty or missing one would
        // otherwise appear as a puzzling download failure in many later tests.
        QVERIFY(QFileInfo(m_runFile).size() > 0);
        QVERIFY(QFileInfo(m_downloadFile).size() > 0);
        // The compile's status request went out, and the ping came back after the compile.
        QVERIFY(rig.module->received().filter(QRegularExpression(QStringLiteral("^!I"))).size() >= 2);
        QVERIFY(rig.pingResumes());
    }

    // Each row pairs a module profile with the name in the window's label and with the run file's
    // extension, which differs per generation. A compile for the wrong generation would write
    // another file name and the read in the test would fail.
    void compileForLaterGenerationModule_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("runFile");
        QTest::newRow("fourth generation") << "profile G"
                                           << "Orvan 4 Max Beta"
                                           << "blinky.o4r";
        QTest::newRow("plus") << "profile P"
                              << "Orvan Plus"
                              << "blinky.opr";
    }

    // The compile for a connected module writes the windows its status reports; the installed
    // system files of its generation must fit them as they fit the compile without a module.
    void compileForLaterGenerationModule()
    {
        QFETCH(QString, profile);
        QFETCH(QString, model);
        QFETCH(QString, runFile);
        // A folder per row keeps the compiled files apart from those in m_programs, which later
        // downloads use.
        QTemporaryDir programs;
        const QString source = write(QDir(programs.path()).filePath(QStringLiteral("blinky.orv")),
                                     read(QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky/blinky.orv")));
        QVERIFY(!source.isEmpty());
        ModuleWindowRig rig;
        QVERIFY(rig.open({profile}, 100, compileSettings()));
        QVERIFY(rig.waitConnected(model));
        QVERIFY(rig.window->loadFile(source, 0));
        QVERIFY(rig.compile());
        RunFile::Contents contents;
        QString reason;
        // Reading the run file back through RunFile checks its format as well as its presence; on
        // failure the reader's reason becomes the test's message. front() is reached only after a
        // successful read.
        QVERIFY2(RunFile::read(read(QDir(programs.path()).filePath(runFile)), contents, &reason), qPrintable(reason));
        QCOMPARE(contents.sections.front().address, 0x90000000u);
    }

    // Capital and small letters are different types: "T" and "t" give different names, so the
    // look-up must not fold case. The last row uses a letter outside the table to reach the other
    // branch of the test.
    void labelPerModuleType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("T") << "T"
                           << "Connected: Orvan";
        QTest::newRow("t") << "t"
                           << "Connected: Lumo Orvan";
        QTest::newRow("S") << "S"
                           << "Connected: Lumo Orvan 2";
        QTest::newRow("G") << "G"
                           << "Connected: Orvan 4 Max Beta";
        QTest::newRow("g") << "g"
                           << "Connected: Orvan 4 Beta";
        QTest::newRow("Q") << "Q"
                           << "Connected: Lumo Sparo 3V";
        QTest::newRow("P") << "P"
                           << "Connected: Orvan Plus";
        QTest::newRow("p") << "p"
                           << "Connected: Lumo Orvan Plus";
        QTest::newRow("i") << "i"
                           << "Connected: Lumo Orvan 2 Plus";
        QTest::newRow("e") << "e"
                           << "Connected: Sparo Orvan Plus";
        QTest::newRow("unknown type") << "x"
                                      << "No Orvan connected!";
    }
    void labelPerModuleType()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        ModuleWindowRig rig;
        // Only the type letter is set here and not a whole profile, so the label depends on that
        // letter alone.
        QVERIFY(rig.open({"type " + type}));
        QVERIFY(rig.logged(QStringLiteral("ComPort \"%1\" successfully opened.").arg(rig.module->devicePath())));
        QVERIFY2(ModuleWindowRig::waitFor([&] { return rig.portLabel() == label; }), qPrintable(rig.portLabel()));
        const bool known = type != QLatin1String("x");
        if (known) {
            // Waited for separately from the label, as the icon need not change in the same
            // moment.
            QVERIFY(ModuleWindowRig::waitFor([&] { return shownIcon(rig) == pixmapOf(":/on_smile.png"); }));
            QVERIFY(rig.action("actionOrvan_status")->isEnabled());
            // The ampersand marks the shortcut letter within the action's text, which is why the
            // expected strings carry it in the middle of the word.
            QCOMPARE(rig.action("actionConnect")->text(), QStringLiteral("Disco&nnect"));
        } else {
            // A type outside the table is asked for again at the next tick; nothing is logged.
            const int before = rig.module->received().count(QStringLiteral("!I;"));
            // Two further queries are required, not one: the first might have been under way when
            // the count was taken, while the second shows that the window keeps asking.
            QVERIFY(ModuleWindowRig::waitFor([&] { return rig.module->received().count(QStringLiteral("!I;")) >= before + 2; }));
            QCOMPARE(rig.portLabel(), label);
            QCOMPARE(shownIcon(rig), pixmapOf(":/off_smile.png"));
            QVERIFY(!rig.action("actionOrvan_status")->isEnabled());
        }
    }

    void pingRunsAtItsInterval()
    {
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile G"}, 200));
        QVERIFY(rig.waitConnected(QStringLiteral("Orvan 4 Max Beta")));
        // Counted only after the connection stands, so that the exchange of the first contact does
        // not count as part of the beat.
        const int before = rig.pings();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.pings() >= before + 5; }));
        const qint64 elapsed = clock.elapsed();
        // Five pings take four intervals. The ping's timer keeps its beat, so one ping that a loaded
        // machine makes late is followed by the next one on time: at least three intervals remain.
        QVERIFY2(elapsed >= 3 * 200 - 50, qPrintable(QString::number(elapsed)));
        // The upper bound guards against a ping that runs too fast or twice at once. After 800 ms
        // it allows 2 + 800 / 200 + 1 = 7 pings above the first count, a margin for those that
        // fall on either edge of the measured time.
        QVERIFY(rig.pings() <= before + 2 + int(clock.elapsed() / 200) + 1);
        QCOMPARE(rig.portLabel(), QStringLiteral("Connected: Orvan 4 Max Beta"));
    }

    void vanishedModuleShowsThePort()
    {
        ModuleWindowRig rig;
        // Must be set before open(): it gives the port a path in a folder of the test, which can
        // be deleted later as a device that is unplugged disappears.
        rig.linkDir = std::make_unique<QTemporaryDir>();
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(rig.waitConnected());
        // Two steps imitate the loss of the port: the module goes away, then its path. The
        // window's text names the path, so the path is still read from the rig after the file is
        // gone.
        QVERIFY(rig.module->control(QStringLiteral("vanish")));
        QVERIFY(QFile::remove(rig.portPath()));
        const QString portText = QStringLiteral("No %1!").arg(rig.portPath());
        QVERIFY2(ModuleWindowRig::waitFor([&] { return rig.portLabel() == portText; }), qPrintable(rig.portLabel()));
        QCOMPARE(shownIcon(rig), pixmapOf(":/off_smile.png"));
        QCOMPARE(rig.action("actionConnect")->text(), QStringLiteral("Co&nnect"));
        // These actions need a module, whereas the compile without one must stay available when
        // the port is lost. The action's name serves as the message, so a failure says which one
        // was left enabled.
        for (const char *off : {"actionOrvan_status", "actionDownload_program", "actionDownload_OVU", "actionErase_flash",
                                "actionCompile"})
            QVERIFY2(!rig.action(off)->isEnabled(), off);
        QVERIFY(rig.action("actionCompile_without_module")->isEnabled());
    }

    // A port that goes away under a download or an erase ends it at once with the port's text,
    // not at the module's time-out (stretched far beyond the bound here), and the log says that
    // it failed and why; one that goes away after it takes the finished download's text off the
    // bar.
    void portGoneDuringOrAfterARequest_data()
    {
        // Two flags span the cases; "erase" has a meaning only together with "during", as there is
        // no row for a port lost after an erase.
        QTest::addColumn<bool>("erase");
        QTest::addColumn<bool>("during");
        QTest::newRow("during the write") << false << true;
        QTest::newRow("during an erase") << true << true;
        QTest::newRow("after the download") << false << false;
    }
    void portGoneDuringOrAfterARequest()
    {
        QFETCH(bool, erase);
        QFETCH(bool, during);
        ModuleWindowRig rig;
        rig.linkDir = std::make_unique<QTemporaryDir>();
        // During: the module takes the first block and stays silent, or takes the erase and is
        // still at it, so the window waits on it.
        QStringList switches{"profile T"};
        if (during)
            switches << (erase ? "at !E, delay 600000" : "at !DA hold");
        QVERIFY(rig.open(switches));
        QVERIFY(rig.waitConnected());
        // Taken before the request goes out, so that the search for its command does not find
        // lines from the connection phase.
        const int before = rig.module->received().size();
        if (erase) {
            rig.window->eraseMode = 1;
            rig.action("actionErase_flash")->trigger();
        } else {
            rig.window->downloadFile = m_runFile;
            rig.action("actionDownload_program")->trigger();
        }
        if (during) {
            const QString sent = erase ? QStringLiteral("^!E,") : QStringLiteral("^!DA");
            // Both waits are needed before the port is taken away: the command must have reached
            // the module, and the bar must show the running phase. Otherwise the loss could hit an
            // earlier step and the test would check a different case from its name.
            QVERIFY(ModuleWindowRig::waitFor(
                [&] { return !rig.receivedSince(before).filter(QRegularExpression(sent)).isEmpty(); }));
            // format() gives the text with its placeholder, so the expected string holds %p% and
            // not a percentage that changes.
            const QString going = erase ? QStringLiteral("Erasing flash") : QStringLiteral("Downloading file... %p%");
            QVERIFY2(ModuleWindowRig::waitFor([&] { return rig.progressBar()->format() == going; }),
                     qPrintable(rig.progressBar()->format()));
        } else {
            QVERIFY(ModuleWindowRig::waitFor([&] { return rig.logged(QStringLiteral("Download successfully finished.")); }, 120000));
            // The ping must be running again before the port vanishes, which puts the loss clearly
            // after the download and not into its last steps.
            QVERIFY(rig.pingResumes());
            QCOMPARE(rig.progressBar()->format(), QStringLiteral("Download successfully finished"));
            QVERIFY(!rig.progressBar()->isHidden());
        }
        QVERIFY(rig.module->control(QStringLiteral("vanish")));
        QVERIFY(QFile::remove(rig.portPath()));
        const QString portText = QStringLiteral("No %1!").arg(rig.portPath());
        QVERIFY2(ModuleWindowRig::waitFor([&] { return rig.portLabel() == portText; }, 10000), qPrintable(rig.portLabel()));
        if (during) {
            QVERIFY2(ModuleWindowRig::waitFor([&] { return rig.progressBar()->format() == portText; }, 10000),
                     qPrintable(rig.progressBar()->format()));
            QVERIFY(!rig.progressBar()->isHidden());
            QVERIFY(!rig.logged(QStringLiteral("Download successfully finished.")));
            QVERIFY(!rig.logged(QStringLiteral("Erase flash finished.")));
            QVERIFY(!rig.window->debugger().isBusy());
            const QString failed = (erase ? QStringLiteral("Erase flash failed. (%1)") : QStringLiteral("Download failed. (%1)"))
                                       .arg(portText);
            // The failure has to be the last line of the log and, by the next check, appear
            // exactly once. The loss may be noticed in more than one place, for instance by the
            // link and by the waiting request, but the user should read about it once.
            QVERIFY2(ModuleWindowRig::waitFor([&] { return rig.messages().last() == failed; }, 10000),
                     qPrintable(rig.messages().join('\n')));
            QCOMPARE(rig.messages().count(failed), 1);
        } else {
            // After a finished download the bar is hidden rather than given the port's text, since
            // no request was broken off. The log must hold no line with "failed" either.
            QVERIFY(ModuleWindowRig::waitFor([&] { return rig.progressBar()->isHidden(); }, 10000));
            QVERIFY2(rig.messages().filter(QStringLiteral("failed")).isEmpty(), qPrintable(rig.messages().join('\n')));
        }
        QVERIFY(rig.messages().filter(QStringLiteral("Timeout")).isEmpty());
        QCOMPARE(rig.action("actionConnect")->text(), QStringLiteral("Co&nnect"));
        QVERIFY(rig.action("actionCompile_without_module")->isEnabled());
    }

    // The actions the link state rules, taken out of the group of actions without a handler so that
    // the rules themselves show: 1 enabled, 0 disabled.
    void enableTablePerState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QList<int>>("expected");
        // In the order of the list in the test below.
        QTest::newRow("online") << "online" << QList<int>{1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // In a busy state even the compile without a module is off, unlike in the two states
        // below, where it is the only action left.
        QTest::newRow("busy, no session")
            << "busy" << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("port closed") << "closed" << QList<int>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("no module answers")
            << "offline" << QList<int>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    }
    void enableTablePerState()
    {
        QFETCH(QString, state);
        QFETCH(QList<int>, expected);
        const QList<const char *> names{"actionOrvan_status",
                                        "actionDownload_program",
                                        "actionDownload_OVU",
                                        "actionErase_flash",
                                        "actionCompile",
                                        "actionCompile_without_module",
                                        "actionAbort_download",
                                        "actionStart_debug_session",
                                        "actionAttach_to_running_system",
                                        "actionStop_debug_session",
                                        "actionRun",
                                        "actionRun_to_cursor",
                                        "actionStep_in_task",
                                        "actionStep_over",
                                        "actionStep",
                                        "actionPause",
                                        "actionReset",
                                        "actionRestart",
                                        "actionEvaluate_expression",
                                        "actionAdd_to_watch",
                                        "actionEvaluate_string",
                                        "actionAbort_compile"};
        // The two lists are matched by position, so an action added to one alone would shift the
        // meaning of the rest; the equal sizes catch that before any value is read.
        QCOMPARE(expected.size(), names.size());
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(rig.waitConnected());
        // A disabled group keeps its actions disabled whatever is set on them. Without the removal
        // a 0 in the table could come from the group and hide a wrong rule.
        auto *withoutHandler = rig.window->findChild<QActionGroup *>(QStringLiteral("actionsWithoutHandler"));
        QVERIFY(withoutHandler);
        for (const char *name : names)
            withoutHandler->removeAction(rig.action(name));
        // Every state is entered afresh, from busy, so that its rules run on the freed actions.
        rig.window->stopPing();
        if (state == QLatin1String("online")) {
            rig.window->startPing(true);
            QVERIFY(ModuleWindowRig::waitFor([&] { return rig.action("actionOrvan_status")->isEnabled(); }));
        } else if (state == QLatin1String("closed")) {
            rig.action("actionConnect")->trigger();
            QCOMPARE(rig.portLabel(), QStringLiteral("No ComPort!"));
            QVERIFY(rig.logged(QStringLiteral("ComPort \"%1\" closed.").arg(rig.module->devicePath())));
        } else if (state == QLatin1String("offline")) {
            // The module stops answering the ping: offline, and the type is asked for again.
            QVERIFY(rig.module->control(QStringLiteral("noack 100")));
            // Gives the wait for the ping's answer its plain length, so that the missing answers
            // are noticed soon and the test does not sit through a stretched time-out.
            rig.waitsFrom({{"ONLINESTATUS", 1.0}});
            rig.window->startPing(true);
            QVERIFY(ModuleWindowRig::waitFor([&] { return rig.portLabel() == QLatin1String("No Orvan connected!"); }));
        }
        // Collects the names of the wrong actions instead of stopping at the first, so one run
        // shows how far a state's rules are off.
        QString wrong;
        for (int i = 0; i < names.size(); ++i) {
            if (rig.action(names.at(i))->isEnabled() != (expected.at(i) == 1))
                wrong += QLatin1String(names.at(i)) + QLatin1Char(' ');
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY(!rig.window->findChild<QToolBar *>(QStringLiteral("debugToolBar"))->isVisible());
    }

    void reconnectAfterDisconnect()
    {
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(rig.waitConnected());
        // Watches the debugger's error signal across the whole cycle: closing a port on purpose
        // must not be reported as a lost link.
        QSignalSpy errors(rig.window.get(), &OrvanIDE::signalDbgErrorCode);
        rig.action("actionConnect")->trigger();
        QCOMPARE(rig.portLabel(), QStringLiteral("No ComPort!"));
        const int pingsClosed = rig.pings();
        rig.action("actionConnect")->trigger();
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.pings() >= pingsClosed);
        QVERIFY(rig.pingResumes());
        // A status report still arrives exactly once after the connections were made anew.
        rig.action("actionOrvan_status")->trigger();
        // Exactly one report is asked for. If reconnecting added a second set of signal
        // connections beside the first, one answer would be logged twice; the count is checked
        // again after the ping has resumed, when a late duplicate would have arrived.
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.messages().filter(QStringLiteral("Orvan status:")).size() == 1; }));
        QVERIFY(rig.pingResumes());
        QCOMPARE(rig.messages().filter(QStringLiteral("Orvan status:")).size(), 1);
        QCOMPARE(errors.count(), 0);
        QVERIFY(rig.window->boxes.isEmpty());
    }

    void portThatDoesNotOpen()
    {
        ModuleWindowRig rig;
        rig.linkDir = std::make_unique<QTemporaryDir>();
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(rig.waitConnected());
        rig.action("actionConnect")->trigger();
        QVERIFY(rig.module->control(QStringLiteral("vanish")));
        // Waits for the simulator's end, so that nothing can still hold or serve the port when the
        // window tries to open it again.
        QVERIFY(rig.module->waitForExit(scaledTimeout(30000)));
        QVERIFY(QFile::remove(rig.portPath()));
        rig.action("actionConnect")->trigger();
        // The window of the rig records its message boxes as text instead of showing them, so the
        // whole list is compared: one box, with this wording and no other.
        QCOMPARE(rig.window->boxes,
                 QStringList{QStringLiteral("Open port: ComPort %1 could not be opened, maybe occupied by other application.")
                                 .arg(rig.portPath())});
        QCOMPARE(rig.portLabel(), QStringLiteral("No %1!").arg(rig.portPath()));
    }

    // The options name a port that does not open while the link is up: the user keeps it or goes
    // back to the port that worked, which the dialog then shows.
    void comPortChangeThatDoesNotOpen_data()
    {
        // The button's value is stored as an int to fit the table and is turned back into a
        // StandardButton before use.
        QTest::addColumn<int>("answer");
        QTest::newRow("discard") << int(QMessageBox::Discard);
        QTest::newRow("save") << int(QMessageBox::Save);
    }
    void comPortChangeThatDoesNotOpen()
    {
        QFETCH(int, answer);
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(rig.waitConnected());
        // Kept before the dialog opens, as the port that worked is needed later both as part of
        // the question and as the value to return to.
        const QString port = rig.module->devicePath();
        const QString missing = QStringLiteral("/dev/orvan-no-such-port");
        // Set before the dialog is opened: the question appears inside the click on Apply, when
        // the test has no chance to act.
        rig.window->boxAnswer = QMessageBox::StandardButton(answer);
        QString shown;
        // Registered before the action, because trigger() does not return while the modal dialog
        // is open. The function then runs inside that call, and the flag it returns proves
        // afterwards that the dialog appeared at all.
        const auto answered = answerNextModal<GlobalSettingsDialog>([&](GlobalSettingsDialog *dialog) {
            auto *ports = dialog->findChild<QComboBox *>(QStringLiteral("comportList"));
            QCOMPARE(ports->currentText(), port);
            ports->addItem(missing);
            ports->setCurrentIndex(ports->count() - 1);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Apply)->click();
            // Read after the click and before reject(): by then the question has been answered, so
            // the box shows either the old port again or the missing one.
            shown = ports->currentText();
            dialog->reject();
        });
        rig.action("actionOptions")->trigger();
        QVERIFY(*answered);
        QCOMPARE(rig.window->boxes,
                 QStringList{QStringLiteral("Open port: ComPort %1 could not be opened, maybe occupied by other application.\n"
                                            "Do you want to save %1, retry or discard the ComPort setting and open %2 again?")
                                 .arg(missing, port)});
        // Discard has to restore three things: the dialog's entry, the connection and the stored
        // setting. Save keeps the missing port in each of these places although it does not open.
        if (answer == QMessageBox::Discard) {
            QCOMPARE(shown, port);
            QVERIFY(rig.waitConnected());
            QCOMPARE(rig.window->settings().comPort, port);
        } else {
            QCOMPARE(shown, missing);
            QCOMPARE(rig.portLabel(), QStringLiteral("No %1!").arg(missing));
            QCOMPARE(rig.window->settings().comPort, missing);
        }
    }

    void statusTable_data()
    {
        QTest::addColumn<ModuleInfo>("info");
        QTest::addColumn<QStringList>("rows");
        ModuleInfo first;
        first.typeChar = QLatin1Char('T');
        first.modelName = QStringLiteral("Orvan");
        first.systemVersion = QStringLiteral("V6.20");
        // Sizes are given in bytes and shown in the largest fitting unit: 262144 / 1024 gives 256
        // KByte, 524288 gives 512 KByte, and the 900 bytes of the program stay "900 Byte".
        first.ramSize = 262144;
        first.flashSize = 524288;
        first.flashSectorCount = 8;
        first.flashSectorSize = 65536;
        first.programState = QStringLiteral("S");
        first.programSize = 900;
        // Date and time are six digits without separators; the report inserts them after each
        // pair, so 010224 becomes 01.02.24 and 093005 becomes 09:30:05.
        first.compileDate = QStringLiteral("010224");
        first.compileTime = QStringLiteral("093005");
        first.compilerVersion = QStringLiteral("6.2.0");
        first.programFileName = QStringLiteral("blinky.orv");
        QTest::newRow("first generation") << first
                                          << QStringList{"Type:|Orvan",
                                                         "Version:|V6.20",
                                                         "RAM size:|256 KByte",
                                                         "Flash size:|512 KByte",
                                                         "Flash sectors:|8",
                                                         "Flash sector size:|64 KByte",
                                                         "Program status:|Stopped",
                                                         "Compiler version:|6.2.0",
                                                         "Filename:|blinky.orv",
                                                         "Program size:|900 Byte",
                                                         "Compile date:|01.02.24",
                                                         "Compile time:|09:30:05"};
        // A flash that is split within its own size: the data part is the rest, 524288 - 262144 =
        // 262144 bytes or 256 KByte. Each part holds 262144 / 16384 = 16 sectors, or 262144 / 4096
        // = 64 virtual ones. The RAM shows a fraction: 1572864 / 1048576 is 1.5 MByte. Fields that
        // the module left empty appear as "-", except the version, which stays blank.
        ModuleInfo third;
        third.typeChar = QLatin1Char('Q');
        third.modelName = QStringLiteral("Sparo");
        third.ramSize = 1572864;
        third.flashSize = 524288;
        third.programFlashSize = 262144;
        third.flashSectorSize = 16384;
        third.virtualSectorSize = 4096;
        third.programState = QStringLiteral("L");
        third.programSize = 2048;
        QTest::newRow("third generation") << third
                                          << QStringList{"Type:|Sparo",
                                                         "Version:|",
                                                         "RAM size:|1.5 MByte",
                                                         "Program flash size:|256 KByte",
                                                         "Data flash size:|256 KByte",
                                                         "Program flash sectors:|16",
                                                         "Program flash sectors virtual:|64",
                                                         "Data flash sectors:|16",
                                                         "Data flash sectors virtual:|64",
                                                         "Flash sector size:|16 KByte",
                                                         "Flash sector size virtual:|4 KByte",
                                                         "Program status:|Running",
                                                         "Compiler version:|-",
                                                         "Filename:|-",
                                                         "Program size:|2 KByte",
                                                         "Compile date:|-",
                                                         "Compile time:|-"};
        // A record without sector sizes, and a flash smaller than its program flash, divide by
        // nothing and wrap nothing.
        ModuleInfo broken = third;
        // The program flash of 262144 bytes, taken over from the record above, is now larger than
        // the whole flash of 131072. The data part would be negative, so its size and its sectors
        // read "-", and the sector sizes of 0 turn the program flash's counts into "-" as well.
        broken.flashSize = 131072;
        broken.flashSectorSize = 0;
        broken.virtualSectorSize = 0;
        broken.programState = QStringLiteral("-");
        QTest::newRow("third generation, no sector size, flash below program flash")
            << broken
            << QStringList{"Type:|Sparo",
                           "Version:|",
                           "RAM size:|1.5 MByte",
                           "Program flash size:|256 KByte",
                           "Data flash size:|-",
                           "Program flash sectors:|-",
                           "Program flash sectors virtual:|-",
                           "Data flash sectors:|-",
                           "Data flash sectors virtual:|-",
                           "Flash sector size:|0 KByte",
                           "Flash sector size virtual:|0 KByte",
                           "Program status:|No program",
                           "Compiler version:|-",
                           "Filename:|-",
                           "Program size:|2 KByte",
                           "Compile date:|-",
                           "Compile time:|-"};
        // Here the data flash has a size of its own and is not cut out of the flash: 4194304 bytes
        // are shown in full as 4 MByte beside 524288 bytes as 512 KByte. There are no rows for
        // virtual sectors. The program state is never set, which reads as "No program".
        ModuleInfo plus;
        plus.typeChar = QLatin1Char('P');
        plus.modelName = QStringLiteral("Plus");
        plus.ramSize = 1048576;
        plus.flashSize = 4194304;
        plus.dataFlashSize = 524288;
        plus.flashSectorSize = 0;
        QTest::newRow("plus, no sector size") << plus
                                              << QStringList{"Type:|Plus",
                                                             "Version:|",
                                                             "RAM size:|1 MByte",
                                                             "Program flash size:|4 MByte",
                                                             "Data flash size:|512 KByte",
                                                             "Program flash sectors:|-",
                                                             "Data flash sectors:|-",
                                                             "Flash sector size:|0 KByte",
                                                             "Program status:|No program",
                                                             "Compiler version:|-",
                                                             "Filename:|-",
                                                             "Program size:|0 Byte",
                                                             "Compile date:|-",
                                                             "Compile time:|-"};
    }
    void statusTable()
    {
        QFETCH(ModuleInfo, info);
        QFETCH(QStringList, rows);
        // Works on a filled record alone, without a window or a module, so odd values can be
        // tested that a simulated module would not report.
        const QString html = ModuleStatusReport::statusTable(info);
        QVERIFY(html.startsWith(QStringLiteral("<b><u>Orvan status:</u></b><table border=0>")));
        QVERIFY(html.endsWith(QStringLiteral("</table>")));
        QStringList shown;
        // Joining label and value into one string lets a single comparison cover the text, the
        // number and the order of the rows.
        for (const auto &row : tableRows(html))
            shown << row.first + QLatin1Char('|') + row.second;
        QCOMPARE(shown, rows);
    }

    void sectorGroups_data()
    {
        QTest::addColumn<ModuleInfo>("info");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("states"); // per sector: e erased, n not erased, u unknown
        QTest::addColumn<QString>("openable");
        // The flash has 4 sectors but the map only 2 letters. "n" is a sector in use and "S" an
        // erased one; the two without a letter are unknown and do not count as used, hence "1 of
        // 4" and the states "neuu".
        ModuleInfo one;
        one.flashSize = 4 * 65536;
        one.flashSectorSize = 65536;
        one.sectorMap = QStringLiteral("nS"); // shorter than the flash, lower case like capitals
        QTest::newRow("one flash, short state text") << one << QStringList{"Flash:  1 of 4 sectors used"} << "neuu"
                                                     << "0000";
        // 512 KByte in sectors of 128 KByte make 4, cut after 256 KByte into two groups of 2. The
        // map runs on across the cut: "sn" belongs to the program flash and "ns" to the data
        // flash, with one used sector in each.
        ModuleInfo split;
        split.flashSize = 512 * 1024;
        split.programFlashSize = 256 * 1024;
        split.flashSectorSize = 128 * 1024;
        split.sectorMap = QStringLiteral("snns");
        QTest::newRow("program flash within the flash")
            << split << QStringList{"Program flash:  1 of 2 sectors used", "Data flash:  1 of 2 sectors used"} << "enne"
            << "0000";
        // The data flash lies beside the flash, so its sectors follow the first 2 in the map. Its
        // size is one sector and 100 bytes; the remainder makes no sector, hence "1 of 1". Only
        // the sector of this separate data flash can be opened, which gives "001".
        ModuleInfo data;
        data.flashSize = 2 * 65536;
        data.dataFlashSize = 65536 + 100;
        data.flashSectorSize = 65536;
        data.sectorMap = QStringLiteral("nnn");
        QTest::newRow("separate data flash") << data
                                             << QStringList{"Program flash:  2 of 2 sectors used", "Data flash:  1 of 1 sectors used"}
                                             << "nnn"
                                             << "001";
        ModuleInfo none = one;
        none.flashSectorSize = 0;
        QTest::newRow("no sector size") << none << QStringList() << QString() << QString();
        // 1000 / 65536 is 0 whole sectors, so no group is made, rather than an empty one.
        ModuleInfo small;
        small.flashSize = 1000;
        small.flashSectorSize = 65536;
        QTest::newRow("flash smaller than a sector") << small << QStringList() << QString() << QString();
        // The pair of rows marks the lower limit from both sides: sectors of 256 bytes are
        // accepted, sectors of 255 give no groups.
        ModuleInfo smallest;
        smallest.flashSize = 4 * 256;
        smallest.flashSectorSize = 256;
        smallest.sectorMap = QStringLiteral("n");
        QTest::newRow("the smallest sectors") << smallest << QStringList{"Flash:  1 of 4 sectors used"} << "nuuu"
                                              << "0000";
        ModuleInfo tooSmall = smallest;
        tooSmall.flashSectorSize = 255;
        QTest::newRow("sectors smaller than a flash has") << tooSmall << QStringList() << QString() << QString();
        // 0x4000000 is 67108864, which in sectors of 16 bytes would be 4194304 sectors. The
        // builder must refuse before it fills a list of that length.
        ModuleInfo tooMany;
        tooMany.flashSize = 0x4000000;
        tooMany.flashSectorSize = 16;
        QTest::newRow("more sectors than a flash has") << tooMany << QStringList() << QString() << QString();
    }
    void sectorGroups()
    {
        QFETCH(ModuleInfo, info);
        QFETCH(QStringList, titles);
        QFETCH(QString, states);
        QFETCH(QString, openable);
        const QVector<FlashSectorGroup> groups = ModuleStatusReport::buildFlashSectorGroups(info);
        QStringList shownTitles;
        QString shownStates;
        QString shownOpenable;
        for (const FlashSectorGroup &group : groups) {
            shownTitles << group.title;
            for (int i = 0; i < group.sectors.size(); ++i) {
                const FlashSector &sector = group.sectors.at(i);
                // Numbers and offsets start again at 0 in each group. In the split flash above,
                // the first sector of the data part therefore has the number 0 and the offset 0,
                // not 2 and 256 KByte.
                QCOMPARE(sector.number, i);
                QCOMPARE(sector.offset, quint32(i) * info.flashSectorSize);
                QCOMPARE(sector.size, info.flashSectorSize);
                // The state is used as an index into the literal: 0 gives u, 1 gives e and 2 gives
                // n. Reordering the values of the state would change the letters without a compile
                // error.
                shownStates += QLatin1Char("uen"[sector.state]);
                shownOpenable += sector.openable ? QLatin1Char('1') : QLatin1Char('0');
            }
        }
        // The states are joined over the groups before the comparison, so the titles are what
        // shows where one group ends and the next begins.
        QCOMPARE(shownTitles, titles);
        QCOMPARE(shownStates, states);
        QCOMPARE(shownOpenable, openable);
    }

    void statusReportAndSectorView()
    {
        ModuleWindowRig rig;
        // The module starts with the program already in its flash; on an empty one the report
        // would have no file name, and no sector would be in use.
        QVERIFY(rig.open({"profile T", "load " + m_runFile}));
        QVERIFY(rig.waitConnected());
        rig.window->show();
        // The status is asked for by its shortcut below, and a key press needs a window that is
        // really shown.
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        rig.window->showFlashSectorsView(true);
        auto *view = rig.window->findChild<OrvanViewFlashSectors *>();
        QVERIFY(view);
        QTest::keyClick(rig.window.get(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(rig.logged(QStringLiteral("Getting Orvan status...")));
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.messages().filter(QStringLiteral("Orvan status:")).size() == 1; }));
        // The table's cells as the log shows them, each on a line of its own; the module's
        // layout and program as the simulator holds them.
        const QStringList lines = rig.log();
        // QStringList matches a regular expression against the whole entry, so the leading ".*" is
        // needed for whatever stands before the title in the log line.
        const int start = lines.indexOf(QRegularExpression(QStringLiteral(".*Orvan status:$")));
        QVERIFY(start >= 0);
        // 12 rows with a label and a value each make 24 lines; labels sit at even places and
        // values at odd ones. So 20 is the label of the compile date, 21 its value and 23 the
        // compile time.
        const QStringList cells = lines.mid(start + 1, 24);
        const QStringList expected{"Type:", "Orvan", "Version:", "V6.20", "RAM size:", "256 KByte", "Flash size:", "5 MByte",
                                   "Flash sectors:", "80", "Flash sector size:", "64 KByte", "Program status:", "Stopped"};
        // Only the first 14 cells are compared in full. Those after them depend on the compile,
        // such as its date and time, and are checked by label or by form. The sector count follows
        // from the sizes: 5 MByte / 64 KByte = 80.
        QCOMPARE(cells.mid(0, expected.size()), expected);
        QCOMPARE(cells.at(14), QStringLiteral("Compiler version:"));
        QCOMPARE(cells.at(16), QStringLiteral("Filename:"));
        QCOMPARE(cells.at(20), QStringLiteral("Compile date:"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d$")).match(cells.at(21)).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(cells.at(23)).hasMatch());
        // The sector view follows every answer: the program's sectors used, the rest erased.
        const ModuleInfo info = rig.window->debugger().moduleInfo();
        const QVector<FlashSectorGroup> groups = ModuleStatusReport::buildFlashSectorGroups(info);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().sectors.size(), 80);
        // The count is taken from the module's map instead of being written down, because the
        // number of used sectors depends on the size of the compiled program.
        const int used = info.sectorMap.count(QLatin1Char('n'));
        QVERIFY(used >= 1);
        QCOMPARE(groups.first().title, QStringLiteral("Flash:  %1 of 80 sectors used").arg(used));
        bool summaryShown = false;
        for (QLabel *label : view->findChildren<QLabel *>())
            summaryShown = summaryShown || label->text().contains(QStringLiteral("status of"));
        QVERIFY(summaryShown);
        // The ping comes back after the answer.
        QVERIFY(rig.pingResumes());
    }

    // A module whose status answer never ends: the request fails with the link's error in the
    // log, and the next one is answered.
    void statusAnswerWithoutEnd()
    {
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(rig.waitConnected());
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        // Sent only after the connection stands: the beginning of an answer followed by no end is
        // meant for the status request, not for the query that finds the module.
        QVERIFY(rig.module->control(QStringLiteral("endless 60000 !AI,1,2,3,")));
        QTest::keyClick(rig.window.get(), Qt::Key_M, Qt::ControlModifier);
        const QString failed = QStringLiteral("ERROR: Executing command failed!");
        // The link's failure and the request's failure are two lines with the same reason in
        // brackets. The first is waited for, and by then the second has to be there too.
        QVERIFY2(ModuleWindowRig::waitFor([&] {
                     return rig.logged(QStringLiteral("Communication error, the debug session was ended. (%1)").arg(failed));
                 }),
                 qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.logged(QStringLiteral("Error during Orvan status. (%1)").arg(failed)));
        QCOMPARE(rig.messages().filter(QStringLiteral("Orvan status:")).size(), 0);
        // The connection has to come back without any action of the user before the second request
        // can be sent; a single report in the log then belongs to that request alone.
        QVERIFY(rig.waitConnected());
        QTest::keyClick(rig.window.get(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.messages().filter(QStringLiteral("Orvan status:")).size() == 1; }));
    }

    // A module that describes more or smaller sectors than a flash has: the log says so, and the
    // view builds and shows none of them.
    void flashSectorsNoFlashHas_data()
    {
        // The geometry holds hexadecimal numbers: the size of the flash, the size of a sector and
        // their quotient. 4000000 is 67108864 bytes, which in sectors of 10, that is 16 bytes,
        // gives 400000 or 4194304 sectors. The refusal names the last two in decimal.
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<QString>("refusal");
        const QString refusal = QStringLiteral(
            "The module reports %1 flash sectors of %2 Byte, which no flash has: its sector information is not used.");
        QTest::newRow("4194304 sectors of 16 bytes") << "4000000 10 400000" << refusal.arg(4194304).arg(16);
        // The number carries a "u" because 4294967295 does not fit a signed int; it has to appear
        // in the message as the large positive value.
        QTest::newRow("4 GB in sectors of a byte") << "FFFFFFFF 1 FFFFFFFF" << refusal.arg(4294967295u).arg(1);
    }
    void flashSectorsNoFlashHas()
    {
        QFETCH(QString, geometry);
        QFETCH(QString, refusal);
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T", "geometry " + geometry}));
        QVERIFY(rig.waitConnected());
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        rig.window->showFlashSectorsView(true);
        auto *view = rig.window->findChild<OrvanViewFlashSectors *>();
        QVERIFY(view);
        QPushButton *refresh = view->findChild<QPushButton *>();
        // The button is clicked only once it is enabled; a click on a disabled button does
        // nothing, and the wait for the refusal would then run out.
        QVERIFY(ModuleWindowRig::waitFor([&] { return refresh->isEnabled(); }));
        refresh->click();
        QVERIFY2(ModuleWindowRig::waitFor([&] { return rig.logged(refusal); }), qPrintable(rig.messages().join('\n')));
        // The view reads as if nothing had been reported, and the minimum height of 12 shows that
        // the map reserved no room for sectors.
        QCOMPARE(view->findChildren<QLabel *>().first()->text(),
                 QStringLiteral("No flash information available. Please read the orvan status."));
        QCOMPARE(view->findChild<FlashSectorMap *>()->minimumHeight(), 12);
        // The refusal appears once for one refresh, although the answer serves both the log and
        // the view.
        QCOMPARE(rig.messages().filter(QStringLiteral("no flash has")).size(), 1);
        QVERIFY(rig.pingResumes());
    }

    // Ctrl+L of a file that is no program file: the window never waits on it, the module is not
    // reset for it, and the log gives the loader's refusal, not the end of a link.
    void downloadOfAPipeOrADevice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("device") << "/dev/zero";
    }
    void downloadOfAPipeOrADevice()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString pipe = folder.filePath("pipe.ovr");
        // The device needs no preparation; the pipe has to be created, and an empty path would
        // mean that this failed. Neither is a regular file: opening a pipe waits for a writer, and
        // /dev/zero can be read without end.
        const QString path = kind == "pipe" ? HostileFiles::namedPipe(pipe) : kind;
        QVERIFY(!path.isEmpty());
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(rig.waitConnected());
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QStringList sent;
        // Records the names of the debugger's commands as they are handed on. The window is the
        // context object, so the connection ends with it and cannot write into the list
        // afterwards.
        QObject::connect(&rig.debugger(), &OrvanDebugger::signalExternhandler, rig.window.get(),
                         [&sent](QString name, QString, QVector<quint32>, QByteArray) { sent << name; });
        // Armed before the key press, with the same limit that the press itself is held to below.
        // If the window did open the pipe and wait, the key press would not return and no check
        // after it could run.
        const PipeWatchdog watchdog(pipe, scaledTimeout(10000));
        rig.window->downloadFile = path;
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(rig.window.get(), Qt::Key_L, Qt::ControlModifier);
        // The key press runs the action before it returns, so this time covers the opening of the
        // file. The message in the log may come later and is waited for separately.
        QVERIFY(clock.elapsed() < scaledTimeout(10000));
        QTRY_VERIFY_WITH_TIMEOUT(rig.logged(QStringLiteral("ERROR: OrvanFile is not a regular file!")), scaledTimeout(10000));
        QVERIFY(rig.pingResumes());
        // A reset would stop the program on the module for a file that could never be loaded, so
        // the refusal has to come before that command.
        QVERIFY2(!sent.contains(QStringLiteral("RESET")), qPrintable(sent.join(' ')));
        QVERIFY2(rig.messages().filter(QStringLiteral("Communication error")).isEmpty(), qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.action("actionDownload_program")->isEnabled());
    }

    void downloadWritesTheFlash()
    {
        ModuleWindowRig rig;
        // The erase takes a moment, as on a module, so that its sweep shows.
        QVERIFY(rig.open({"profile T", "load " + m_runFile, "runfile " + m_runFile, "at !E, delay 300"}));
        QVERIFY(rig.waitConnected());
        // Keeps the bar's texts in the order they appeared, without repeating one that stays while
        // the value moves. It starts before the download, as the erase phase is over by the time
        // download() returns.
        QStringList formats;
        QObject::connect(rig.progressBar(), &QProgressBar::valueChanged, rig.window.get(), [&] {
            if (formats.isEmpty() || formats.last() != rig.progressBar()->format())
                formats << rig.progressBar()->format();
        });
        const int before = rig.module->received().size();
        QVERIFY(download(rig, m_runFile));
        QVERIFY2(rig.logged(QStringLiteral("Download successfully finished.")), qPrintable(rig.messages().join('\n')));
        // The window's own success message is not enough; the module has to confirm the download,
        // and its flash lines are read only after that.
        QVERIFY(rig.module->waitForLine(QStringLiteral("download ok"), scaledTimeout(60000)));
        QStringList flash = rig.module->linesStartingWith(QStringLiteral("flash "));
        // Sorted because the lines are compared as a list and the module need not print them in
        // the order of the expected ones.
        flash.sort();
        QCOMPARE(flash, ExpectedFlash::linesFor(m_runFile, rig.window->debugger().moduleInfo()));
        const QStringList sent = rig.receivedSince(before);
        QVERIFY(!sent.filter(QRegularExpression(QStringLiteral("^!E,"))).isEmpty());
        QVERIFY(!sent.filter(QRegularExpression(QStringLiteral("^!DA,"))).isEmpty());
        QCOMPARE(formats.first(), QStringLiteral("Erasing flash"));
        QVERIFY(formats.contains(QStringLiteral("Downloading file... %p%")));
        QCOMPARE(rig.progressBar()->format(), QStringLiteral("Download successfully finished"));
        QCOMPARE(rig.progressBar()->value(), 100);
        // isVisible() is false for a child of a window that is not shown, and this test does not
        // show it. The condition therefore says something only when the window is visible.
        QVERIFY(rig.progressBar()->isVisible() || !rig.window->isVisible());
        const QStringList messages = rig.messages();
        const int erasing = messages.indexOf(QStringLiteral("Erasing flash..."));
        QVERIFY(erasing >= 0);
        // The three lines have to follow each other directly, so a message slipped in between the
        // erase and the blocks fails the test too.
        QCOMPARE(messages.mid(erasing, 3), (QStringList{"Erasing flash...", "Erase flash finished.", "Downloading file..."}));
        QVERIFY(rig.pingResumes());
        QVERIFY(rig.action("actionDownload_program")->isEnabled());
        QVERIFY(rig.window->askedDownloadFilters.contains(QStringLiteral("Orvan1 (*.ovr)")));
    }

    // Before any download file was chosen, both download dialogs start beside the current source,
    // where its compiled files are, not in the program folder.
    void downloadDialogsStartBesideTheSource()
    {
        // Must come before open(): the settings may hold the folder of a file that an earlier test
        // downloaded, and the window would start its dialogs there.
        QFile::remove(SettingsStore::xmlFilePath());
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T", "runfile " + m_runFile}));
        QVERIFY(rig.waitConnected());
        QTemporaryDir sources;
        const QString source = sources.filePath(QStringLiteral("blinky.orv"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Print 1\r\n");
        file.close();
        QVERIFY(rig.window->loadFile(source, 0));
        // An empty answer counts as nothing chosen. The first dialog therefore leaves no folder
        // behind that the second one could start in.
        rig.window->downloadFile.clear();
        rig.action("actionDownload_program")->trigger();
        rig.action("actionDownload_OVU")->trigger();
        QCOMPARE(rig.window->askedDownloadFolders, QStringList({sources.path(), sources.path()}));
    }

    void downloadOvu()
    {
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T", "runfile " + m_runFile}));
        QVERIFY(rig.waitConnected());
        // A file for another generation is refused before anything goes out.
        const int before = rig.module->received().size();
        rig.window->downloadFile = m_programs.filePath(QStringLiteral("blinky.o2u"));
        rig.action("actionDownload_OVU")->trigger();
        // Checked without waiting: the extension alone decides, so the refusal is in the log when
        // trigger() returns. The file with this name is not created anywhere in these tests.
        QVERIFY(rig.logged(
            QStringLiteral("Selected file was not compiled for the connected Orvan module. Download aborted.")));
        QVERIFY(rig.receivedSince(before).filter(QRegularExpression(QStringLiteral("^!(E|D|I|Y|X|J)"))).isEmpty());
        QVERIFY(rig.window->askedDownloadFilters.contains(QStringLiteral("Orvan1 (*.ovu)")));
        // The dialogs start in the folder of the download file chosen last; a run file chosen
        // (here: none) leaves it.
        rig.window->downloadFile.clear();
        rig.action("actionDownload_program")->trigger();
        // The refused file still counts as the one chosen last, so the next dialog opens in its
        // folder.
        QCOMPARE(rig.window->askedDownloadFolders.last(), QFileInfo(m_programs.filePath("blinky.o2u")).absolutePath());

        // The freshly compiled download file, its extension in capitals.
        const QString loud = m_programs.filePath(QStringLiteral("BLINKY.OVU"));
        // QFile::copy() does not overwrite; a copy left from before would make it fail. The name
        // in capitals checks that the extension is compared without regard to case.
        QFile::remove(loud);
        QVERIFY(QFile::copy(m_downloadFile, loud));
        QVERIFY(download(rig, loud, "actionDownload_OVU"));
        QVERIFY(rig.logged(QStringLiteral("Download BLINKY.OVU started.")));
        QVERIFY2(rig.logged(QStringLiteral("Download successfully finished.")), qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.module->waitForLine(QStringLiteral("download ok"), scaledTimeout(60000)));
        QStringList flash = rig.module->linesStartingWith(QStringLiteral("flash "));
        flash.sort();
        // The expectation is computed from the run file although the other file was sent: both
        // come from one compile and have to leave the same contents in the flash.
        QCOMPARE(flash, ExpectedFlash::linesFor(m_runFile, rig.window->debugger().moduleInfo()));
        QVERIFY(rig.pingResumes());
    }

    // Names from outside that look like markup read as written: the port's in the log as it opens
    // and closes and in the status bar, the download file's in the log, and the port's again in
    // the status request that the lost port ends. Every place that shows a name otherwise is
    // listed.
    void markupInNamesReadsAsWritten()
    {
        // The tags are left open on purpose of the name: a closing tag needs a slash, which no
        // file name can contain. Read as markup, the text would lose its tags and change size and
        // colour.
        const QString markup = QStringLiteral("<font size=7 color=red>FLASH ERASED<font size=1>");
        QStringList misread;
        // Collects misreadings instead of stopping at the first, so one run lists each place that
        // shows a name wrongly.
        const auto expectLogged = [&misread](const ModuleWindowRig &rig, const QString &line) {
            if (!rig.logged(line))
                misread << QStringLiteral("log: ") + line;
        };
        ModuleWindowRig rig;
        rig.linkDir = std::make_unique<QTemporaryDir>();
        // Folder and name are set before open(), as the port is opened under them and the window
        // takes its texts from that path.
        rig.linkName = markup + QStringLiteral("tty");
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(rig.waitConnected());
        expectLogged(rig, QStringLiteral("ComPort \"%1\" successfully opened.").arg(rig.portPath()));
        rig.action("actionConnect")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.portLabel() == QLatin1String("No ComPort!"); }));
        expectLogged(rig, QStringLiteral("ComPort \"%1\" closed.").arg(rig.portPath()));
        rig.action("actionConnect")->trigger();
        QVERIFY(rig.waitConnected());

        const QString file = m_programs.filePath(markup + QStringLiteral(".ovu"));
        QFile::remove(file);
        QVERIFY(QFile::copy(m_downloadFile, file));
        QVERIFY(download(rig, file, "actionDownload_OVU"));
        QVERIFY2(rig.logged(QStringLiteral("Download successfully finished.")), qPrintable(rig.messages().join('\n')));
        expectLogged(rig, QStringLiteral("Download %1.ovu started.").arg(markup));
        QVERIFY(rig.waitConnected());

        // From here on the module takes the status query and does not answer. The request is then
        // still open when the port goes away, which is the only way to get a log line that names
        // the port as the reason.
        QVERIFY(rig.module->control(QStringLiteral("at !I hold")));
        const int before = rig.module->received().size();
        rig.action("actionOrvan_status")->trigger();
        QVERIFY(ModuleWindowRig::waitFor(
            [&] { return !rig.receivedSince(before).filter(QRegularExpression(QStringLiteral("^!I"))).isEmpty(); }));
        QVERIFY(rig.module->control(QStringLiteral("vanish")));
        QVERIFY(QFile::remove(rig.portPath()));
        const QString portText = QStringLiteral("No %1!").arg(rig.portPath());
        auto *label = rig.window->findChild<QLabel *>(QStringLiteral("comPortLabel"));
        QVERIFY2(ModuleWindowRig::waitFor([&] { return label->text() == portText; }, 10000), qPrintable(label->text()));
        // Two views of one label: text() returns the string that was set, shownText() what a
        // reader sees. The first can be right while the second has lost its tags to the rich text
        // display.
        if (shownText(label) != portText)
            misread << QStringLiteral("status bar: ") + shownText(label);
        expectLogged(rig, QStringLiteral("Error during Orvan status. (%1)").arg(portText));
        QVERIFY2(misread.isEmpty(), qPrintable(misread.join('\n') + QStringLiteral("\nThe log:\n") + rig.messages().join('\n')));
    }

    // A speed the module cannot take is named in a warning; the request goes out all the same,
    // with the speed of the settings.
    void speedWarnings_data()
    {
        // Speeds are 0 for normal, 1 for fast and 2 for ultrafast. Each generation has its own
        // highest speed, and a warning names the one used instead: fast on the first falls back to
        // normal, ultrafast on the second or third falls back to fast. An empty warning means that
        // none may appear.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QString>("warning");
        const QString none;
        const QString normal = QStringLiteral("Orvan module doesn't support (ultra-)fast download mode.\nUsing normal download mode.");
        const QString fast = QStringLiteral("Orvan module doesn't support ultrafast download mode.\nUsing fast download mode.");
        QTest::newRow("first generation, normal") << "T" << 0 << none;
        QTest::newRow("first generation, fast") << "T" << 1 << normal;
        QTest::newRow("second generation, fast") << "S" << 1 << none;
        QTest::newRow("second generation, ultrafast") << "S" << 2 << fast;
        QTest::newRow("third generation, ultrafast") << "Q" << 2 << fast;
        QTest::newRow("fourth generation, ultrafast") << "G" << 2 << none;
    }
    void speedWarnings()
    {
        QFETCH(QString, profile);
        QFETCH(int, speed);
        QFETCH(QString, warning);
        IdeSettings settings = compileSettings();
        settings.downloadSpeed = speed;
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile " + profile}, 100, settings));
        // Waits for the action instead of the label, because the label's text differs from profile
        // to profile.
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.action("actionDownload_program")->isEnabled(); }));
        const int before = rig.module->received().size();
        rig.window->downloadFile = m_runFile;
        rig.action("actionDownload_program")->trigger();
        // Right after the trigger the request has to be running: a speed that is too high brings a
        // warning but no refusal.
        QVERIFY(rig.action("actionAbort_download")->isEnabled());
        const QStringList warnings = rig.messages().filter(QStringLiteral("download mode"));
        // The log shows the warning's two lines as one.
        QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList{QString(warning).replace('\n', ' ')});
        QVERIFY(ModuleWindowRig::waitFor([&] { return !rig.receivedSince(before).filter(QRegularExpression("^!I")).isEmpty(); }));
        // Whatever becomes of it, the request ends and the window takes the next one.
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.action("actionDownload_program")->isEnabled(); }, 120000));
    }

    // "line" is the log entry with its reason in brackets and "format" the bar's shorter text
    // without it. "timeout" marks the one row that really waits for a missing answer; in the
    // others the module answers with a refusal.
    void downloadFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("timeout");
        QTest::addColumn<QString>("securityCode");
        // One lost acknowledge only: the reset that follows is answered, so the reason is the
        // aborted block and not a module that does not respond.
        QTest::newRow("block not acknowledged") << "at !DA noack 1"
                                                << "Error: Timeout during download (DOWNLOADABS)"
                                                << "Error: Timeout during download" << true << QString();
        // A module error code comes with what it means.
        QTest::newRow("module error on a block") << "at !DA status 12"
                                                 << "Error: Timeout during download (12H: faultive / invalid parameter)"
                                                 << "Error: Timeout during download" << false << QString();
        QTest::newRow("module error on the erase") << "at !E, status 12"
                                                   << "Error: Timeout during erase. (12H: faultive / invalid parameter)"
                                                   << "Error: Timeout during erase" << false << QString();
        // The module's "no valid authorisation" is a security code refused, in either phase.
        QTest::newRow("security code missing at the erase") << "security 1234"
                                                            << "Error: Wrong security code."
                                                            << "Error: Wrong security code." << false << QString();
        QTest::newRow("wrong security code") << "security 1234"
                                             << "Error: Wrong security code."
                                             << "Error: Wrong security code." << false << "4711";
        // Here the erase goes through and the refusal comes at the start of the download. The
        // texts must equal those of the erase phase, so the user reads one message for one cause.
        QTest::newRow("download refused for the security code") << "at !DI status 2D"
                                                                << "Error: Wrong security code."
                                                                << "Error: Wrong security code." << false << QString();
    }
    void downloadFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, line);
        QFETCH(QString, format);
        QFETCH(bool, timeout);
        QFETCH(QString, securityCode);
        IdeSettings settings = compileSettings();
        // Part of the settings that open() receives, so the code is in place before the window
        // sends its first request.
        settings.securityCode = securityCode;
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T", "load " + m_runFile, fault}, 100, settings));
        QVERIFY(rig.waitConnected());
        // The lost acknowledge runs out at its real length; the reset after it is answered. The
        // real length is set when the command before the block is handed on: set at the block's
        // own hand-over it could come after the block's wait had started, 50 times as long.
        if (timeout)
            rig.waitsFrom({{"DOWNLOADSTART", double(timeoutScale())}, {"ABORTRESET", ModuleWindowRig::answerWaits()}});
        // Passes for a failed download too, since download() waits for an end of any kind. On a
        // time-out the message adds the last 3000 characters of what the module heard.
        QVERIFY2(download(rig, m_runFile), qPrintable(rig.messages().join('\n') + "\nmodule heard:\n" + rig.module->received().join('\n').right(3000)));
        QVERIFY2(rig.logged(line), qPrintable(rig.messages().join('\n')));
        QVERIFY(!rig.logged(QStringLiteral("Download successfully finished.")));
        QCOMPARE(rig.progressBar()->format(), format);
        // The bar goes back to 0, so a failure does not look like a download that stopped part of
        // the way.
        QCOMPARE(rig.progressBar()->value(), 0);
        // The scale is set through a static function and outlives the request, so it is put back
        // before the ping and the status report are waited for.
        StateMachine::setWaitScale(ModuleWindowRig::answerWaits());
        QVERIFY(rig.pingResumes());
        QVERIFY(rig.waitConnected());
        // The window takes the next request: a status report.
        rig.action("actionOrvan_status")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.messages().filter(QStringLiteral("Orvan status:")).size() == 1; }));
    }

    // A module that stops answering in the middle of a download answers the reset after the
    // refused block no more: the user learns that the module does not respond.
    void moduleSilentDuringDownload()
    {
        ModuleWindowRig rig;
        // The count of 1000 makes the difference from the row with 1 above: the reset gets no
        // answer either, and the reason in the message changes from the aborted block to the
        // silent module.
        QVERIFY(rig.open({"profile T", "load " + m_runFile, "at !DA noack 1000"}));
        QVERIFY(rig.waitConnected());
        // Only the wait that starts the blocks gets its real length; as the module never answers
        // again, there is nothing to restore for the reset here.
        rig.waitsFrom({{"DOWNLOADSTART", double(timeoutScale())}});
        QVERIFY2(download(rig, m_runFile), qPrintable(rig.messages().join('\n')));
        QVERIFY2(rig.logged(QStringLiteral("Error: Timeout during download (Orvan module does not respond)")),
                 qPrintable(rig.messages().join('\n')));
        QCOMPARE(rig.progressBar()->format(), QStringLiteral("Error: Timeout during download"));
        // The reset was tried, and the module is found again once it answers.
        QVERIFY(rig.module->received().filter(QRegularExpression(QStringLiteral("^!J"))).size() >= 1);
        // Takes the fault away, and the window has to find the module by itself with its regular
        // queries, without a new connection by the user.
        QVERIFY(rig.module->control(QStringLiteral("clear")));
        StateMachine::setWaitScale(ModuleWindowRig::answerWaits());
        QVERIFY(rig.waitConnected());
    }

    // The options dialog's Auto request that gets no sizes: through a closed port it is answered
    // before anything is sent, and a module that stays silent is not named by a command.
    void autoRequestWithoutAnswer_data()
    {
        // An empty reason is itself an expectation: the dialog is told that the request failed,
        // without the name of an internal command that would mean nothing to the user.
        QTest::addColumn<bool>("closePort");
        QTest::addColumn<QString>("reason");
        QTest::newRow("port closed") << true << "No ComPort!";
        QTest::newRow("module silent") << false << QString();
    }
    void autoRequestWithoutAnswer()
    {
        QFETCH(bool, closePort);
        QFETCH(QString, reason);
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(rig.waitConnected());
        if (closePort) {
            rig.action("actionConnect")->trigger();
            QVERIFY(ModuleWindowRig::waitFor([&] { return rig.portLabel() == QLatin1String("No ComPort!"); }));
        } else {
            QVERIFY(rig.module->control(QStringLiteral("noack 1000")));
            // Nothing is answered: the acknowledge waits may as well be short.
            StateMachine::setWaitScale(timeoutScale() / 5.0);
        }
        const int sent = rig.module->received().size();
        QSignalSpy autoValues(rig.window.get(), &OrvanIDE::signalSetCompilerOptionsAutoValues);
        QSignalSpy autoError(rig.window.get(), &OrvanIDE::signalSetCompilerOptionsAutoError);
        // The slot is called by name because the request normally comes from the options dialog,
        // which this test does not open.
        QVERIFY(QMetaObject::invokeMethod(rig.window.get(), "slotStartOrvanStatusCompilerOptions"));
        if (closePort) {
            // With the port closed the answer has to be there as soon as the call returns, and the
            // number of received commands must not change. The wait below is then already
            // fulfilled, and serves the silent module.
            QCOMPARE(autoError.count(), 1);
            QCOMPARE(rig.module->received().size(), sent);
        }
        QVERIFY(ModuleWindowRig::waitFor([&] { return autoError.count() == 1; }));
        QCOMPARE(autoError.at(0).at(0).toString(), reason);
        // Error and values exclude each other: a request without an answer must not also deliver
        // sizes, or the dialog would take them over.
        QCOMPARE(autoValues.count(), 0);
    }

    void abortDuringDownload()
    {
        ModuleWindowRig rig;
        // Every block waits a little, so that the abort comes while blocks are still going out.
        QVERIFY(rig.open({"profile T", "at !DA delay 300"}));
        QVERIFY(rig.waitConnected());
        // Nothing to abort yet: the action does nothing.
        QVERIFY(QMetaObject::invokeMethod(rig.window.get(), "on_actionAbort_download_triggered"));
        QVERIFY(!rig.logged(QStringLiteral("Download aborted.")));
        rig.window->downloadFile = m_runFile;
        rig.action("actionDownload_program")->trigger();
        QVERIFY(rig.action("actionAbort_download")->isEnabled());
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.logged(QStringLiteral("Downloading file...")); }));
        // Counted at the moment before the abort; the single reset expected below is therefore the
        // abort's and not one from the start of the download.
        const int before = rig.module->received().size();
        rig.action("actionAbort_download")->trigger();
        // Disabled at once and not only when the abort is complete, so a second click cannot send
        // a second reset.
        QVERIFY(!rig.action("actionAbort_download")->isEnabled());
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.logged(QStringLiteral("Download aborted.")); }));
        QCOMPARE(rig.progressBar()->format(), QStringLiteral("Download aborted."));
        QVERIFY(rig.receivedSince(before).filter(QRegularExpression(QStringLiteral("^!J"))).size() == 1);
        QVERIFY(!rig.logged(QStringLiteral("Download successfully finished.")));
        // Removes the delay on blocks, which is no longer needed for the ping and the status
        // report that follow.
        QVERIFY(rig.module->control(QStringLiteral("clear")));
        QVERIFY(rig.pingResumes());
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.action("actionDownload_program")->isEnabled());
        // Nothing of the aborted request answers a later one: a status answer is only a status.
        rig.action("actionOrvan_status")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.messages().filter(QStringLiteral("Orvan status:")).size() == 1; }));
        QCOMPARE(rig.messages().filter(QStringLiteral("Error")).size(), 0);
    }

    // An import ends in a restart: it waits until the module is no longer being written.
    void importWaitsForTheDownload()
    {
        ModuleWindowRig rig;
        QVERIFY(startSlowDownload(rig));
        // The attempt is made while blocks are still going out. It must end in the one message
        // box, and the counter at 0 shows that the user was not even asked for a file.
        rig.window->importSettings();
        QCOMPARE(rig.window->boxes, QStringList{QStringLiteral("Import settings: Please finish the debug session and the compilation first.")});
        QCOMPARE(rig.window->transferFilesAsked, 0);
        rig.action("actionAbort_download")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.logged(QStringLiteral("Download aborted.")); }));
        QVERIFY(rig.module->control(QStringLiteral("clear")));
        QVERIFY(rig.waitConnected());
        rig.window->importSettings();
        // The same call now gets as far as asking for the file, and no second box was added. So
        // the refusal depended on the running download and left no lasting lock.
        QCOMPARE(rig.window->transferFilesAsked, 1);
        QCOMPARE(rig.window->boxes.size(), 1);
    }

    // Disconnecting breaks the download off: the bar no longer reads as if it went on.
    void disconnectDuringDownload()
    {
        ModuleWindowRig rig;
        QVERIFY(startSlowDownload(rig));
        // The action reads as disconnect while the link is up, so this closes the port in the
        // middle of the write, without the abort action.
        rig.action("actionConnect")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.portLabel() == QLatin1String("No ComPort!"); }));
        QVERIFY(!rig.logged(QStringLiteral("Download successfully finished.")));
        // The bar takes the text of the port label. If it kept the download's text, it would look
        // as if blocks were still being sent.
        QCOMPARE(rig.progressBar()->format(), QStringLiteral("No ComPort!"));
        QVERIFY(!rig.action("actionAbort_download")->isEnabled());
    }

    void refusedRequestLeavesNothingBehind()
    {
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(rig.waitConnected());
        QSignalSpy autoValues(rig.window.get(), &OrvanIDE::signalSetCompilerOptionsAutoValues);
        QSignalSpy autoError(rig.window.get(), &OrvanIDE::signalSetCompilerOptionsAutoError);
        // The download is started first and holds the debugger; the refusal of the second request
        // must neither disturb it nor stay behind for the third.
        rig.window->downloadFile = m_runFile;
        rig.action("actionDownload_program")->trigger();
        // The options dialog's Auto button while the download fills the debugger's queue.
        QVERIFY(QMetaObject::invokeMethod(rig.window.get(), "slotStartOrvanStatusCompilerOptions"));
        // Answered within the call: the request is refused, not queued, so the dialog does not
        // wait for the download to end.
        QCOMPARE(autoError.count(), 1);
        QCOMPARE(autoError.at(0).at(0).toString(), QStringLiteral("Orvan busy."));
        QVERIFY(ModuleWindowRig::waitFor([&] { return !rig.messages().filter(QRegularExpression("^(Download successfully|Error)")).isEmpty(); }, 120000));
        QVERIFY2(rig.logged(QStringLiteral("Download successfully finished.")), qPrintable(rig.messages().join('\n')));
        // Still no values after the download has finished, so none of its own status answers was
        // handed to the refused request.
        QCOMPARE(autoValues.count(), 0);
        QVERIFY(rig.waitConnected());
        // The reason went with the refusal: the next request is answered for itself.
        QVERIFY(QMetaObject::invokeMethod(rig.window.get(), "slotStartOrvanStatusCompilerOptions"));
        QVERIFY(ModuleWindowRig::waitFor([&] { return autoValues.count() == 1; }));
        // The sizes are those the status report shows in other tests: 0x500000 is 5242880 bytes or
        // 5 MByte of flash, and 0x40000 is 262144 bytes or 256 KByte of RAM. The value between
        // them is 0 for this module, and the letter is its type.
        QCOMPARE(autoValues.at(0).at(0).toUInt(), 0x500000u);
        QCOMPARE(autoValues.at(0).at(1).toUInt(), 0u);
        QCOMPARE(autoValues.at(0).at(2).toUInt(), 0x40000u);
        QCOMPARE(autoValues.at(0).at(3).toChar(), QChar(QLatin1Char('T')));
        // Still 1, the refusal from the beginning: the answered request raised no error of its
        // own.
        QCOMPARE(autoError.count(), 1);
        QVERIFY(rig.pingResumes());
    }

    void fileTheModuleRejectsEndsTheDownload()
    {
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile G"}));
        QVERIFY(rig.waitConnected(QStringLiteral("Orvan 4 Max Beta")));
        // Counts the debugger's errors over both attempts. The first raises one, the second must
        // not raise another, although the same file is refused.
        QSignalSpy errors(rig.window.get(), &OrvanIDE::signalDbgErrorCode);
        // A first-generation program for a fourth-generation module: the loader refuses it.
        QVERIFY(download(rig, m_runFile));
        QVERIFY2(rig.messages().filter(QStringLiteral("Communication error, the debug session was ended.")).size() == 1,
                 qPrintable(rig.messages().join('\n')));
        QCOMPARE(errors.count(), 1);
        // Searched from the first received line on: no block of the wrong program may have reached
        // the module at any time.
        QVERIFY(rig.receivedSince(0).filter(QRegularExpression(QStringLiteral("^!DA"))).isEmpty());
        // The download ended with it: the window takes the next one.
        QVERIFY(rig.waitConnected(QStringLiteral("Orvan 4 Max Beta")));
        QVERIFY(rig.action("actionDownload_program")->isEnabled());
        QVERIFY(rig.action("actionCompile")->isEnabled());
        // Now that the debugger knows the module, it refuses the file before anything goes out;
        // the refusal says why and leaves nothing behind.
        const int sentBefore = rig.module->received().size();
        rig.window->downloadFile = m_runFile;
        rig.action("actionDownload_program")->trigger();
        // The last message is read without a wait, since this refusal is made before the request
        // starts. That is also why the abort action is off straight afterwards.
        QCOMPARE(rig.messages().last(), QStringLiteral("ERROR: Orvan type is different to file type!"));
        QVERIFY(!rig.action("actionAbort_download")->isEnabled());
        QVERIFY(rig.waitConnected(QStringLiteral("Orvan 4 Max Beta")));
        // Only the letters of commands that would erase, load or reset are looked for; the ping
        // goes on and may appear among the received lines.
        QVERIFY(rig.receivedSince(sentBefore).filter(QRegularExpression(QStringLiteral("^!(E|D|J|Y|X)"))).isEmpty());
        QCOMPARE(errors.count(), 1);
        // A later status report has to come exactly once, which shows that neither refusal left a
        // request open.
        rig.action("actionOrvan_status")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.messages().filter(QStringLiteral("Orvan status:")).size() == 1; }));
    }

    // The erase on its own ends like the download's erase when the module refuses the code.
    void eraseRefusedForTheSecurityCode()
    {
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T", "load " + m_runFile, "security 1234"}));
        QVERIFY(rig.waitConnected());
        // Mode 1 erases the complete flash. With a mode that looks for used sectors, the refusal
        // would also depend on what the flash holds.
        rig.window->eraseMode = 1;
        rig.action("actionErase_flash")->trigger();
        // Waits for either ending, so a wrongly reported success fails at the next check with the
        // log as its message and not by running out of time.
        QVERIFY(ModuleWindowRig::waitFor([&] { return !rig.messages().filter(QRegularExpression("^(Erase flash finished|Error)")).isEmpty(); }));
        QVERIFY2(rig.logged(QStringLiteral("Error: Wrong security code.")), qPrintable(rig.messages().join('\n')));
        QVERIFY(!rig.logged(QStringLiteral("Erase flash finished.")));
        QCOMPARE(rig.progressBar()->format(), QStringLiteral("Error: Wrong security code."));
        QCOMPARE(rig.progressBar()->value(), 0);
        QVERIFY(rig.pingResumes());
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.action("actionErase_flash")->isEnabled());
    }

    // The last two rows use the same mode and differ in the flash alone: with a program there is
    // something to erase, without one the request ends before any erase command. A mode of 0, used
    // inside the test, stands for a cancelled dialog.
    void eraseModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("programLoaded");
        QTest::addColumn<bool>("erases");
        QTest::newRow("complete") << 1 << true << true;
        QTest::newRow("used sectors") << 2 << true << true;
        // Nothing was erased, and the log and the bar do not say otherwise.
        QTest::newRow("used sectors of an erased flash") << 2 << false << false;
    }
    void eraseModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, programLoaded);
        QFETCH(bool, erases);
        ModuleWindowRig rig;
        QStringList switches{"profile T"};
        if (programLoaded)
            switches << "load " + m_runFile;
        QVERIFY(rig.open(switches));
        QVERIFY(rig.waitConnected());
        rig.window->showFlashSectorsView(true);
        auto *view = rig.window->findChild<OrvanViewFlashSectors *>();
        // Looks through the labels for one with exactly this text, so the test does not depend on
        // which label of the view holds the message.
        const auto viewSays = [view](const char *text) {
            for (QLabel *label : view->findChildren<QLabel *>())
                if (label->text() == QLatin1String(text))
                    return true;
            return false;
        };
        // The view shows states read from the module, which the erase makes stale.
        rig.action("actionOrvan_status")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return !rig.messages().filter(QStringLiteral("Orvan status:")).isEmpty(); }));
        // The status request has to be over, not just logged, before the erase action can be used;
        // it is disabled while a request runs.
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.action("actionErase_flash")->isEnabled(); }));
        QVERIFY(!viewSays("No flash information available. Please refresh."));
        // Cancelled: nothing happens.
        rig.window->eraseMode = 0;
        int before = rig.module->received().size();
        const auto gettingStatus = [&] { return rig.messages().count(QStringLiteral("Getting Orvan status...")); };
        // An erase begins by reading the module's status, so this count tells whether one was
        // started: it stays the same after the cancelled dialog and rises by 1 after the real one.
        const int statusReads = gettingStatus();
        rig.action("actionErase_flash")->trigger();
        QCOMPARE(gettingStatus(), statusReads);
        rig.window->eraseMode = mode;
        before = rig.module->received().size();
        rig.action("actionErase_flash")->trigger();
        QCOMPARE(gettingStatus(), statusReads + 1);
        // While the flash is erased no compile starts.
        const int logSize = rig.messages().size();
        // The slots are called by name to reach their own checks. An unchanged log means that
        // neither a compile nor a download was started while the erase was busy.
        QVERIFY(QMetaObject::invokeMethod(rig.window.get(), "on_actionCompile_without_module_triggered"));
        QVERIFY(QMetaObject::invokeMethod(rig.window.get(), "on_actionDownload_OVU_triggered"));
        QCOMPARE(rig.messages().size(), logSize);
        const QString ended = erases ? QStringLiteral("Erase flash finished.") : QStringLiteral("Flash is already erased.");
        QVERIFY2(ModuleWindowRig::waitFor([&] { return rig.logged(ended); }), qPrintable(rig.messages().join('\n')));
        QCOMPARE(rig.logged(QStringLiteral("Erasing flash...")), erases);
        QVERIFY(!rig.logged(erases ? QStringLiteral("Flash is already erased.") : QStringLiteral("Erase flash finished.")));
        // The bar shows the log's sentence without its full stop; chopped(1) removes it, so "Erase
        // flash finished." is expected as "Erase flash finished".
        QCOMPARE(rig.progressBar()->format(), ended.chopped(1));
        QCOMPARE(rig.progressBar()->value(), 100);
        const QStringList erased = rig.receivedSince(before).filter(QRegularExpression(QStringLiteral("^!E,")));
        // True on both sides when nothing was to be erased: the list of erase commands is then
        // empty and "erases" is false. In the other rows at least one command must have gone out.
        QCOMPARE(erased.isEmpty(), !erases);
        // Holds for the erased flash too: the view asks for a refresh after the request, whether
        // or not a sector was changed.
        QVERIFY(viewSays("Sector states are outdated, please refresh."));
        QVERIFY(rig.pingResumes());
        QVERIFY(rig.waitConnected());
        // The resumed ping must not bring the stale states back.
        QVERIFY(viewSays("Sector states are outdated, please refresh."));
        QVERIFY(rig.action("actionCompile")->isEnabled());
    }

    // The sector view opened only after an erase must not show the states read before it as
    // current; its Refresh reads them anew.
    void sectorViewOpenedAfterAnErase()
    {
        ModuleWindowRig rig;
        // The program makes the states before and after differ: the status read first reports
        // sectors in use, so a view that still showed them would be visibly wrong.
        QVERIFY(rig.open({"profile T", "load " + m_runFile}));
        QVERIFY(rig.waitConnected());
        rig.action("actionOrvan_status")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return !rig.messages().filter(QStringLiteral("Orvan status:")).isEmpty(); }));
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.action("actionErase_flash")->isEnabled(); }));
        rig.window->eraseMode = 1;
        rig.action("actionErase_flash")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.logged(QStringLiteral("Erase flash finished.")); }));
        QVERIFY(rig.pingResumes());
        // The order is the point of the test: the view is created only now, so it cannot have
        // heard of the erase by itself. The window has to tell it that the states it holds are
        // old.
        rig.window->showFlashSectorsView(true);
        auto *view = rig.window->findChild<OrvanViewFlashSectors *>();
        QVERIFY(view);
        // Asks the view for its first label on each call, so the wait below reads the current text
        // and does not keep an old one.
        const auto status = [view] { return view->findChildren<QLabel *>().first()->text(); };
        QCOMPARE(status(), QStringLiteral("Sector states are outdated, please refresh."));
        QPushButton *refresh = view->findChild<QPushButton *>();
        QVERIFY(ModuleWindowRig::waitFor([&] { return refresh->isEnabled(); }));
        refresh->click();
        // After the complete erase the sector count stays at 80, the 5 MByte in sectors of 64
        // KByte, and each of them has to be counted as erased.
        QVERIFY(ModuleWindowRig::waitFor([&] { return status().startsWith(QStringLiteral("80 sectors, 80 erased, 0 used")); }));
    }
};

QTEST_MAIN(TestOrvanIDEModule)
#include "tst_orvanidemodule.moc"
