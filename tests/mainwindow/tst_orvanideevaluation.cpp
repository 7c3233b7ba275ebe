#include "ConsoleCompilerProcess.h"
#include "CopiedText.h"
#include "DebugSessionRig.h"
#include "IsolatedHome.h"
#include "ModuleRealBytes.h"
#include "app/theme/Theme.h"
#include "editor/OrvanEditor.h"
#include "views/MemoryViewer.h"
#include "views/OrvanViewMemory.h"
#include "views/OrvanViewString.h"
#include "views/OrvanViewVariableWatch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtEndian>

#include <cstring>

namespace {

// The example with a variable of each kind the watch shows, read while the program stands on
// "count = count + 1" (line 11, counted from 0).
const QByteArray watchedBlinky = "' Blinky: counts the blinks of a LED, one every 250 ms.\r\n"
                                 "TASK MAIN\r\n"
                                 "  LONG count\r\n"
                                 "  BYTE level\r\n"
                                 "  REAL volts\r\n"
                                 "  STRING name$(20)\r\n"
                                 "  FIFO bytes(16) OF BYTE\r\n"
                                 "  FIFO words(8) OF WORD\r\n"
                                 "  FIFO longs(4) OF LONG\r\n"
                                 "  count = 0\r\n"
                                 "  LOOP 1000\r\n"
                                 "    count = count + 1\r\n"
                                 "    WAIT_DURATION 250\r\n"
                                 "  ENDLOOP\r\n"
                                 "END\r\n";
constexpr int breakLine = 11;

// The bytes a viewer shows, as its copy gives them.
QByteArray shownBytes(MemoryViewer &viewer)
{
    return QByteArray::fromHex(copiedText(viewer).remove(QLatin1Char(' ')).toLatin1());
}

} // namespace

// Watch, string and flash reads of the window against the simulated module, with the program
// stopped at a breakpoint of a debug session the window runs.
class TestOrvanIDEEvaluation : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_dir;
    QString m_runFile;
    QString m_source;

    // The program downloaded, a breakpoint set, a session started and the program run to the
    // breakpoint, each with the window's action.
    bool stopAtBreakpoint(DebugSessionRig &rig)
    {
        if (!rig.open({"profile T", "runfile " + m_runFile}) || !rig.waitConnected())
            return false;
        rig.window->downloadFile = m_runFile;
        rig.action("actionDownload_program")->trigger();
        if (!ModuleWindowRig::waitFor([&] { return rig.logged(QStringLiteral("Download successfully finished.")); }, 120000))
            return false;
        if (!rig.waitAtRest() || !rig.window->loadFile(m_source, 0))
            return false;
        rig.window->currentEditor()->setCursorPosition(breakLine, 0);
        rig.action("actionToggle_breakpoint")->trigger();
        if (!rig.start() || !rig.logged(QStringLiteral("Debug session started.")) || !rig.waitAtRest()) {
            qWarning("no session: %s", qPrintable(rig.messages().join('\n')));
            return false;
        }
        rig.action("actionRun")->trigger();
        return ModuleWindowRig::waitFor([&] { return rig.pointerLine() == breakLine && rig.atRest(); }) && rig.debuggerIdle();
    }

    static OrvanViewVariableWatch *watchOf(ModuleWindowRig &rig)
    {
        for (auto *view : rig.window->findChildren<OrvanViewVariableWatch *>()) {
            if (!view->isQuickWatch())
                return view;
        }
        return nullptr;
    }

    // Selects the word on the line of the window's editor and adds it to the watch.
    static void addToWatch(ModuleWindowRig &rig, int line, const QString &word)
    {
        OrvanEditor *editor = rig.window->currentEditor();
        const int index = editor->text(line).indexOf(word);
        editor->setSelection(line, index, line, index + word.size());
        rig.window->slotAddToWatch();
    }

    static bool watchSettled(ModuleWindowRig &rig, int rows)
    {
        return ModuleWindowRig::waitFor([&] {
            OrvanViewVariableWatch *watch = watchOf(rig);
            if (!watch || watch->entries().size() < rows)
                return false;
            for (int i = 0; i < rows; ++i) {
                if (watch->entries().at(i).kind == ResultKind::NoValue)
                    return false;
            }
            return true;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_dir.isValid());
        useIsolatedHome(m_home);
        const ConsoleCompilerProcess::Result example = ConsoleCompilerProcess::compileExample("blinky", m_dir.path());
        QVERIFY2(example.output.contains("Total number of errors: 0"), qPrintable(example.output));
        m_source = m_dir.filePath("blinky.orv");
        m_runFile = m_dir.filePath("blinky.ovr");
        QFile source(m_source);
        QVERIFY(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
        source.write(watchedBlinky);
        source.close();
        const ConsoleCompilerProcess::Result result = ConsoleCompilerProcess::run(m_dir.path(), {"blinky.omf"});
        QVERIFY2(result.output.contains("Total number of errors: 0"), qPrintable(result.output));
    }

    // A byte, a real and a string added to the watch show what the module's RAM holds; after a
    // step the refresh redraws only the value that changed in the error colour.
    void watchShowsTheModulesValues()
    {
        DebugSessionRig rig;
        QVERIFY(stopAtBreakpoint(rig));
        const quint32 level = rig.variableAddress("LEVEL", breakLine, m_source);
        const quint32 volts = rig.variableAddress("VOLTS", breakLine, m_source);
        const quint32 name = rig.variableAddress("NAME$", breakLine, m_source);
        QVERIFY(level != 0 && volts != 0 && name != 0);
        QVERIFY(rig.poke(level, QByteArray::fromHex("c8")));
        QVERIFY(rig.poke(volts, realBytes(3.25)));
        // A module of the first generation keeps a string's current length in two bytes.
        QVERIFY(rig.poke(name, QByteArray::fromHex("0500") + "hello"));

        addToWatch(rig, 3, "level");
        addToWatch(rig, 4, "volts");
        addToWatch(rig, 5, "name$");
        QVERIFY(watchSettled(rig, 3));
        OrvanViewVariableWatch *watch = watchOf(rig);
        QCOMPARE(watch->entries().at(0).kind, int(ResultKind::Byte));
        QCOMPARE(watch->entries().at(0).value, 200);
        QCOMPARE(watch->entries().at(1).kind, int(ResultKind::Real));
        QCOMPARE(watch->entries().at(1).realValue, 3.25);
        QCOMPARE(watch->entries().at(2).kind, int(ResultKind::String));
        QCOMPARE(watch->entries().at(2).data, QByteArray("hello"));
        QCOMPARE(watch->topLevelItem(0)->text(1), QStringLiteral("200"));
        const QStringList reads = rig.module->received().filter(QRegularExpression("^!V"));
        // The string: its header, then exactly its five characters.
        QVERIFY2(reads.contains(QStringLiteral("!V%1,5;").arg(name + 2, 0, 16)), qPrintable(reads.join(' ')));

        const int reports = rig.reportCount();
        rig.action("actionStep")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.reportCount() > reports && rig.atRest(); }) && rig.debuggerIdle());
        QVERIFY(rig.poke(level, QByteArray::fromHex("c9")));
        watch->slotRefresh();
        QVERIFY(ModuleWindowRig::waitFor([&] { return watch->entries().at(0).value == 201; }));
        QVERIFY(rig.debuggerIdle());
        QCOMPARE(watch->topLevelItem(0)->foreground(1).color(), Theme::errorColor());
        QCOMPARE(watch->topLevelItem(1)->foreground(1).color(), Theme::textColor());
        QCOMPARE(watch->topLevelItem(2)->foreground(1).color(), Theme::textColor());
        QCOMPARE(watch->entries().at(1).realValue, 3.25);
    }

    // A FIFO shows its elements at their own width, whatever the type of its elements, and one
    // element of it is a number of that type.
    void fifosOfEveryElementType()
    {
        DebugSessionRig rig;
        QVERIFY(stopAtBreakpoint(rig));
        const quint32 words = rig.variableAddress("WORDS", breakLine, m_source);
        QVERIFY(words != 0);
        QVERIFY(rig.poke(words, QByteArray::fromHex("0100020003000400")));
        addToWatch(rig, 6, "bytes");
        addToWatch(rig, 7, "words");
        addToWatch(rig, 8, "longs");
        QVERIFY(watchSettled(rig, 3));
        OrvanViewVariableWatch *watch = watchOf(rig);
        QCOMPARE(watch->entries().at(0).kind, int(ResultKind::FifoOfByte));
        QCOMPARE(watch->entries().at(0).data.size(), 16);
        QCOMPARE(watch->entries().at(1).kind, int(ResultKind::FifoOfWord));
        QCOMPARE(watch->entries().at(1).data.size(), 16);
        QCOMPARE(watch->topLevelItem(1)->childCount(), 8);
        QCOMPARE(watch->entries().at(2).kind, int(ResultKind::FifoOfLong));
        QCOMPARE(watch->entries().at(2).data.size(), 16);
        QCOMPARE(watch->topLevelItem(2)->childCount(), 4);
        rig.window->refreshWatch({QStringLiteral("words(2)")}, watch);
        QVERIFY(watchSettled(rig, 4));
        QCOMPARE(watch->entries().at(3).kind, int(ResultKind::Word));
        QCOMPARE(watch->entries().at(3).value, 3);
    }

    // A string read holds the eleven actions and shows its progress; a flash read of 256 bytes
    // fills the memory view with what the module's flash holds there.
    void stringAndFlashReads()
    {
        DebugSessionRig rig;
        QVERIFY(stopAtBreakpoint(rig));
        const quint32 name = rig.variableAddress("NAME$", breakLine, m_source);
        QVERIFY(rig.poke(name, QByteArray::fromHex("0300") + "abc"));

        rig.window->showEvaluateStringView(true);
        auto *strings = rig.window->findChild<OrvanViewString *>();
        QVERIFY(strings);
        // The actions a read holds, as run control left them at the stop; the read gives them back so.
        const QStringList held{"actionRun", "actionStep_in_task", "actionStep_over",
                               "actionStep", "actionPause", "actionReset",
                               "actionRestart", "actionEvaluate_expression", "actionAdd_to_watch",
                               "actionEvaluate_string", "actionToggle_breakpoint"};
        const auto states = [&](const QStringList &names) {
            QList<bool> enabled;
            for (const QString &name : names)
                enabled << rig.action(qPrintable(name))->isEnabled();
            return enabled;
        };
        const QList<bool> before = states(held + QStringList{"actionRun_to_cursor"});
        QVERIFY(before.count(true) >= 8);
        QSignalSpy allowed(rig.window.get(), &OrvanIDE::signalAllowEvaluateExpression);
        emit strings->signalEvaluateString(QStringLiteral("name$"), 0, 0, false, true);
        QCOMPARE(states(held).count(true), 0);
        QCOMPARE(rig.progressBar()->format(), QStringLiteral("Reading string... %p%"));
        QCOMPARE(allowed.count(), 1);
        QCOMPARE(allowed.at(0).at(0).toBool(), false);
        QVERIFY(ModuleWindowRig::waitFor([&] { return allowed.count() == 2; }));
        QCOMPARE(allowed.at(1).at(0).toBool(), true);
        QCOMPARE(rig.progressBar()->value(), 100);
        QCOMPARE(states(held + QStringList{"actionRun_to_cursor"}), before);
        auto *stringViewer = strings->findChild<MemoryViewer *>();
        QCOMPARE(shownBytes(*stringViewer), QByteArray("abc"));
        QVERIFY(rig.debuggerIdle());

        // Where the flash view's offset 0 lies, from the first read; the second shows the bytes put there.
        rig.window->showFlashMemoryView(true);
        auto *memory = rig.window->findChild<OrvanViewMemory *>();
        const int framesBefore = rig.module->received().size();
        emit memory->signalEvaluateMemory(0, 256);
        QCOMPARE(rig.progressBar()->format(), QStringLiteral("Reading flash... %p%"));
        QCOMPARE(states(held + QStringList{"actionRun_to_cursor"}).count(true), 0);
        QVERIFY(ModuleWindowRig::waitFor([&] { return allowed.count() == 4; }) && rig.debuggerIdle());
        const QStringList reads = rig.receivedSince(framesBefore).filter(QRegularExpression("^!V"));
        QCOMPARE(reads.size(), 1);
        const quint32 flashStart = reads.first().mid(2).section(',', 0, 0).toUInt(nullptr, 16);
        QCOMPARE(reads.first(), QStringLiteral("!V%1,100;").arg(flashStart, 0, 16));
        QByteArray pattern;
        for (int i = 0; i < 256; ++i)
            pattern.append(char(255 - i));
        QVERIFY(rig.poke(flashStart, pattern));
        emit memory->signalEvaluateMemory(0, 256);
        QVERIFY(ModuleWindowRig::waitFor([&] { return allowed.count() == 6; }) && rig.debuggerIdle());
        QCOMPARE(shownBytes(*memory->findChild<MemoryViewer *>()), pattern);
        QCOMPARE(states(held + QStringList{"actionRun_to_cursor"}), before);
    }

    // A module that wants another security code refuses the read: the watch says so.
    void wrongSecurityCode()
    {
        DebugSessionRig rig;
        QVERIFY(stopAtBreakpoint(rig));
        QVERIFY(rig.module->control(QStringLiteral("security 4711")));
        addToWatch(rig, 2, "count");
        QVERIFY(watchSettled(rig, 1));
        OrvanViewVariableWatch *watch = watchOf(rig);
        QCOMPARE(watch->entries().at(0).kind, int(ResultKind::WrongSecurityCode));
        QCOMPARE(watch->topLevelItem(0)->text(1), QStringLiteral("<wrong security code>"));
        QVERIFY(rig.logged(QStringLiteral("Error: Could not read variable. Wrong security code set.")));
        QVERIFY(rig.debuggerIdle());
    }
};

QTEST_MAIN(TestOrvanIDEEvaluation)
#include "tst_orvanideevaluation.moc"
