#include "DebugSessionRig.h"
#include "IsolatedHome.h"
#include "app/SettingsStore.h"
#include "dialogs/GlobalSettingsDialog.h"
#include "views/OrvanViewVariableWatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtEndian>
#include <QtTest>

// Last: the X headers define names that Qt's headers use.
#include "XWindows.h"

namespace {

// The first steps as the README gives them: the program typed in and the switch typed into the
// simulator's terminal that puts a value into the program's counter.
struct FirstSteps
{
    QString text;
    QStringList program;
    QString poke;
    QByteArray pokedBytes;

    // Empty, or what the README lacks.
    QString read()
    {
        QFile file(QStringLiteral(ORVAN_SOURCE_DIR "/README.md"));
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        const QString readme = QString::fromUtf8(file.readAll());
        const int start = readme.indexOf(QLatin1String("## First steps"));
        if (start < 0)
            return QStringLiteral("no first steps");
        text = readme.mid(start, readme.indexOf(QLatin1String("\n## "), start) - start);
        // The program's code block: its lines as they stand within the list item's indentation.
        const QStringList lines = text.split(QLatin1Char('\n'));
        const int first = lines.indexOf(QRegularExpression(QStringLiteral("^\\s*TASK MAIN$")));
        if (first < 1 || !lines.at(first - 1).trimmed().startsWith(QLatin1String("```")))
            return QStringLiteral("no program block");
        const int indent = lines.at(first - 1).indexOf(QLatin1Char('`'));
        for (int line = first; line < lines.size() && lines.at(line).trimmed() != QLatin1String("```"); ++line)
            program << lines.at(line).mid(indent);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("`(poke [0-9a-f]+ ([0-9a-f]+))`")).match(text);
        if (!match.hasMatch())
            return QStringLiteral("no poke");
        poke = match.captured(1);
        pokedBytes = QByteArray::fromHex(match.captured(2).toLatin1());
        return QString();
    }
    int lineOf(const QString &statement) const { return program.indexOf(statement); }
};

} // namespace

// A newcomer's first sitting as the README's first steps tell it, on a real X server under a
// window manager, with the module simulator on a pseudo-terminal as the module: the port typed
// into the options, the connection made, the README's program typed in with the keyboard, saved,
// compiled, downloaded and debugged to a breakpoint in its loop, the counter watched while the
// README's switch puts a value into it; the settings the closed window leaves on disk keep the
// breakpoint and the file. A picture of each step is kept.
class TestOrvanIDEJourney : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QProcess m_windowManager;
    Display *m_display = nullptr;
    int m_shot = 0;
    FirstSteps m_steps;

    void keep(QWidget &window, const char *step)
    {
        QCoreApplication::processEvents();
        keepScreenshot(grabFromScreen(window), QStringLiteral("orvanide-journey-%1-%2.png")
                                                   .arg(++m_shot, 2, 10, QLatin1Char('0'))
                                                   .arg(QLatin1String(step)));
    }

    // Keys as the X server delivers them to the window, which hands them to its focus widget.
    void press(QWidget &window, KeySym key, unsigned int state = 0)
    {
        XWindows::pressKey(m_display, Window(window.winId()), key, state);
    }

    static OrvanViewVariableWatch *watchOf(DebugSessionRig &rig)
    {
        for (auto *view : rig.window->findChildren<OrvanViewVariableWatch *>()) {
            if (!view->isQuickWatch())
                return view;
        }
        return nullptr;
    }
    // The counter's value in the watch once it has one; -1 before.
    static qint64 watchedCount(DebugSessionRig &rig)
    {
        OrvanViewVariableWatch *watch = watchOf(rig);
        if (!watch || watch->entries().isEmpty() || watch->entries().at(0).kind != int(ResultKind::Long))
            return -1;
        return watch->entries().at(0).value;
    }
    static QString lastMessages(DebugSessionRig &rig)
    {
        const QStringList messages = rig.messages();
        return messages.mid(qMax(0, messages.size() - 12)).join('\n');
    }
    static QAction *menuEntry(OrvanIDE &window, const char *menu, const QString &text)
    {
        for (QAction *action : window.findChild<QMenu *>(QLatin1String(menu))->actions()) {
            if (action->text().remove(QLatin1Char('&')) == text)
                return action;
        }
        return nullptr;
    }

    // Settings > Options as a user goes through it: the Communication page, the port typed over
    // what the box holds, the Debug page, its refresh box checked, OK. The dialog is modal, so
    // its steps run from a timer while the action waits for it; false when a step never came.
    bool setPortAndRefreshInOptions(OrvanIDE &window, const QString &port)
    {
        int step = 0;
        QElapsedTimer clock;
        clock.start();
        QTimer driver;
        driver.setInterval(50);
        connect(&driver, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<GlobalSettingsDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (clock.elapsed() > scaledTimeout(120000)) {
                dialog->reject();
                return;
            }
            auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            auto *ports = dialog->findChild<QComboBox *>(QStringLiteral("comportList"));
            auto *refresh = dialog->findChild<QCheckBox *>(QStringLiteral("RefreshWatchesCheckBox"));
            const auto clickPage = [&](const QString &name) {
                const QModelIndexList hits = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                                  Qt::MatchRecursive | Qt::MatchExactly);
                if (!hits.isEmpty())
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(hits.first()).center());
            };
            if (step == 0 && dialog->isActiveWindow()) {
                clickPage(QStringLiteral("Communication"));
                QTest::mouseClick(ports->lineEdit(), Qt::LeftButton);
                XWindows::pressKey(m_display, Window(dialog->winId()), XK_a, ControlMask);
                XWindows::typeText(m_display, Window(dialog->winId()), port);
                step = 1;
            } else if (step == 1 && ports->currentText() == port) {
                keep(*dialog, "options-port");
                clickPage(QStringLiteral("Debug"));
                if (refresh->isVisible()) {
                    QTest::mouseClick(refresh, Qt::LeftButton, {}, QPoint(8, refresh->height() / 2));
                    step = 2;
                }
            } else if (step == 2 && refresh->isChecked()) {
                keep(*dialog, "options-debug");
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
                step = 3;
            }
        });
        driver.start();
        menuEntry(window, "menuSettings", QStringLiteral("Options"))->trigger();
        driver.stop();
        return step == 3;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        const QString lacks = m_steps.read();
        QVERIFY2(lacks.isEmpty(), qPrintable(lacks));
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
        m_display = XOpenDisplay(nullptr);
        QVERIFY(m_display);
        m_windowManager.setProgram(QStringLiteral(ORVAN_OPENBOX));
        m_windowManager.start();
        QVERIFY2(m_windowManager.waitForStarted(30000), "tools/install-packages installs openbox");
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::windowManagerRuns(m_display), scaledTimeout(60000));
    }

    void cleanupTestCase()
    {
        XWindows::endWindowManager(m_display, m_windowManager);
    }

    void firstStepsOfTheReadme()
    {
        const QString source = m_home.filePath(QStringLiteral("first.orv"));
        const QString runFile = m_home.filePath(QStringLiteral("first.ovr"));
        // The settings file names no port, as at a fresh start, and a module of another generation;
        // the module type comes from the module's status. The installation's folders are those of
        // the build.
        IdeSettings settings = CompileTestFiles::compileSettings();
        settings.moduleTypeChar = QLatin1Char('p');
        settings.refreshWatch = false;
        DebugSessionRig rig;
        rig.portInSettings = false;
        // tools/module-simulator T first.ovr: the simulator takes the lines of a downloaded program
        // from its run file, which it cannot read from the flash image. The window pings at its
        // own pace, as for a user.
        QVERIFY(rig.open({"profile T", "runfile " + runFile}, 1000, settings));
        rig.window->saveFileName = source;
        rig.window->downloadFile = runFile;
        rig.window->resize(1180, 760);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get(), scaledTimeout(60000)));
        ModuleWindow &window = *rig.window;

        // 1. The machine's first serial port: whether it opens depends on the machine and on who
        // holds it, and the README names each outcome.
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        const QStringList freshStart =
            ports.isEmpty() ? QStringList{QStringLiteral("No ComPort!")}
                            : QStringList{"No " + ports.first().portName().toUpper() + "!", QStringLiteral("No Orvan connected!")};
        QTRY_VERIFY2_WITH_TIMEOUT(freshStart.contains(rig.portLabel()), qPrintable(rig.portLabel()), scaledTimeout(30000));
        QVERIFY2(m_steps.text.contains("\"" + rig.portLabel() + "\""), qPrintable(rig.portLabel()));
        keep(window, "started");
        const bool portWasOpen = rig.portLabel() == QLatin1String("No Orvan connected!");
        QVERIFY(setPortAndRefreshInOptions(window, rig.portPath()));
        QCOMPARE(window.settings().comPort, rig.portPath());
        QVERIFY(window.settings().refreshWatch);
        if (!portWasOpen) {
            QTRY_COMPARE_WITH_TIMEOUT(rig.portLabel(), QStringLiteral("No ComPort!"), scaledTimeout(30000));
            QVERIFY(m_steps.text.contains(QLatin1String("then says \"No ComPort!\"")));
            menuEntry(window, "menuOrvan", QStringLiteral("Connect"))->trigger();
        }
        QVERIFY(rig.waitConnected());
        QVERIFY(m_steps.text.contains(QLatin1String("\"Connected: Orvan\"")));
        keep(window, "connected");

        // 2. A new file, the README's program typed key by key as it stands: each line starts
        // where the README's starts.
        press(window, XK_n, ControlMask);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentEditor() != nullptr, scaledTimeout(10000));
        OrvanEditor *editor = window.currentEditor();
        QVERIFY(editor->text().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(editor->hasFocus(), scaledTimeout(10000));
        keep(window, "new-file");
        XWindows::typeText(m_display, Window(window.winId()), m_steps.program.join('\n') + '\n');
        const auto typed = [&] {
            QStringList lines;
            for (int line = 0; line < m_steps.program.size(); ++line)
                lines << editor->text(line).remove(QRegularExpression(QStringLiteral("[\r\n]+$")));
            return lines;
        };
        QTRY_COMPARE_WITH_TIMEOUT(typed(), m_steps.program, scaledTimeout(30000));
        keep(window, "typed");

        press(window, XK_s, ControlMask);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(source) && !editor->isModified(), scaledTimeout(10000));
        QVERIFY(WindowTestFiles::read(source).contains("count = count + 1"));
        keep(window, "saved");

        // 3. F4 compiles for the module the simulator says it is.
        QSignalSpy compiled(&window, &OrvanIDE::signalCompileFinished);
        press(window, XK_F4);
        QVERIFY2(rig.waitFor(
                     [&] {
                         return rig.logged(QStringLiteral("Compiling done. (Errors: 0 , Warnings: 0)"))
                                && rig.action("actionDownload_program")->isEnabled() && rig.atRest();
                     },
                     180000),
                 qPrintable(rig.messages().join('\n')));
        QVERIFY(QFile::exists(runFile));
        // The settings named a module of another generation, whose run file has another suffix.
        QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("first.opr"))));
        keep(window, "compiled");

        // 4. Ctrl+L onto the simulator's empty flash.
        press(window, XK_l, ControlMask);
        QVERIFY2(rig.waitFor([&] { return rig.logged(QStringLiteral("Download successfully finished.")); }, 120000),
                 qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.logged(QStringLiteral("Flash is already erased.")));
        QCOMPARE(rig.progressBar()->format(), QStringLiteral("Download successfully finished"));
        QVERIFY(rig.module->waitForLine(QStringLiteral("download ok"), scaledTimeout(10000)));
        QVERIFY(rig.waitAtRest());
        keep(window, "downloaded");

        // 5. The session debugs what F4 compiled and Ctrl+L downloaded: no compile, erase or
        // download of its own.
        QVERIFY(rig.waitFor([&] { return rig.action("actionStart_debug_session")->isEnabled() && rig.atRest(); }));
        const int compiles = compiled.count();
        const int beforeSession = rig.module->received().size();
        press(window, XK_d, ControlMask);
        QVERIFY2(rig.waitFor([&] { return rig.logged(QStringLiteral("Debug session started.")); }, 180000),
                 qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.waitAtRest());
        QCOMPARE(compiled.count(), compiles);
        QCOMPARE(rig.receivedSince(beforeSession).filter(QRegularExpression(QStringLiteral("^!(E,|DA,)"))), QStringList());
        QVERIFY(window.windowTitle().endsWith(QStringLiteral("    Debugging: first.orv")));
        keep(window, "session");

        // F2 on the loop's body, then F5 to it.
        const int loopLine = m_steps.lineOf(QStringLiteral("count = count + 1"));
        QVERIFY(loopLine > 0);
        editor->setCursorPosition(loopLine, 0);
        press(window, XK_F2);
        QTRY_VERIFY_WITH_TIMEOUT(editor->markersAtLine(loopLine) & (1 << OrvanEditor::BreakpointMarker),
                                 scaledTimeout(10000));
        QVERIFY(rig.waitFor([&] { return rig.action("actionRun")->isEnabled() && rig.atRest(); }));
        press(window, XK_F5);
        QVERIFY2(rig.waitFor([&] { return rig.pointerLine() == loopLine && rig.atRest(); }),
                 qPrintable(QStringLiteral("pointer %1, state %2\n").arg(rig.pointerLine()).arg(rig.programState())
                            + lastMessages(rig)));
        QCOMPARE(rig.programState(), QStringLiteral("Stopped"));
        keep(window, "at-breakpoint");

        // 6. The cursor on the counter, Debug > Add to watch.
        editor->setCursorPosition(loopLine, editor->text(loopLine).indexOf(QLatin1String("count")) + 2);
        menuEntry(window, "menuDebug", QStringLiteral("Add to watch"))->trigger();
        QVERIFY(rig.waitFor([&] { return watchedCount(rig) >= 0 && rig.atRest(); }) && rig.debuggerIdle());
        QVERIFY(watchOf(rig)->isVisible());
        QCOMPARE(watchOf(rig)->topLevelItem(0)->text(0), QStringLiteral("count"));
        keep(window, "watched");

        // The README's switch, as typed into the simulator's terminal, then a step.
        QCOMPARE(m_steps.pokedBytes.size(), 4);
        const qint32 poked = qFromLittleEndian<qint32>(m_steps.pokedBytes.constData());
        QVERIFY(poked != watchedCount(rig));
        QVERIFY2(rig.module->control(m_steps.poke),
                 qPrintable(QStringLiteral("count lies at %1").arg(rig.variableAddress(QStringLiteral("count"), loopLine, source), 0, 16)));
        const int reports = rig.reportCount();
        press(window, XK_F8);
        QVERIFY2(rig.waitFor([&] { return rig.reportCount() > reports && rig.atRest(); }), qPrintable(lastMessages(rig)));
        QVERIFY2(rig.waitFor([&] { return watchedCount(rig) == poked && rig.atRest(); }),
                 qPrintable(QStringLiteral("the watch shows %1; count lies at %2")
                                .arg(watchedCount(rig))
                                .arg(rig.variableAddress(QStringLiteral("count"), loopLine, source), 0, 16)));
        QCOMPARE(watchOf(rig)->topLevelItem(0)->text(1), QString::number(poked));
        QVERIFY(m_steps.text.contains(QStringLiteral("the watch shows %1").arg(poked)));
        keep(window, "stepped");

        // 7.
        press(window, XK_d, ControlMask | ShiftMask);
        QVERIFY(rig.waitFor([&] { return !window.debugger().isDebugInfoValid() && rig.atRest(); }));
        QVERIFY(rig.logged(QStringLiteral("Debug session stopped.")));
        QCOMPARE(rig.pointerLine(), -1);
        QVERIFY(!window.windowTitle().contains(QStringLiteral("Debugging")));
        keep(window, "stopped");

        // Closed as the window manager closes it; what it wrote is read from disk.
        const QString settingsPath = SettingsStore::xmlFilePath();
        QVERIFY(QFile::remove(settingsPath));
        XWindows::sendClose(m_display, Window(window.winId()));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), scaledTimeout(60000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settingsPath), scaledTimeout(30000));
        QDomDocument written;
        QVERIFY(SettingsStore::loadDocument(settingsPath, written));
        const QDomElement root = written.documentElement();
        const QDomElement breakpoint = root.firstChildElement(QStringLiteral("BreakpointsList")).firstChildElement();
        QVERIFY(!breakpoint.isNull());
        QCOMPARE(breakpoint.attribute(QStringLiteral("ABSOLUTEFILEPATH")), source);
        QCOMPARE(breakpoint.attribute(QStringLiteral("LINETEXT")).trimmed(), m_steps.program.at(loopLine));
        QVERIFY(breakpoint.nextSiblingElement().isNull());
        const QDomElement editors = root.firstChildElement(QStringLiteral("EditorFiles"));
        QCOMPARE(editors.firstChildElement(QStringLiteral("FILE0")).attribute(QStringLiteral("NAME")), source);
        QVERIFY(editors.firstChildElement(QStringLiteral("FILE1")).isNull());
        QCOMPARE(root.firstChildElement(QStringLiteral("Communications")).attribute(QStringLiteral("COMPORT")), rig.portPath());
    }
};

QTEST_MAIN(TestOrvanIDEJourney)
#include "tst_orvanidejourney.moc"
