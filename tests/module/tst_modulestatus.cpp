/*
 * Checks what the simulated module reports about itself and whether the loader accepts a compiled
 * program against that report. One example is compiled before the tests, and they share its run
 * file and folder. The tests that need a status go through fetchStatus, which starts a fresh
 * simulator with the given switches, runs the three commands in order and parses the gathered text
 * into a ModuleInfo. The expected values are then compared with that structure, or it is handed to
 * Loader::check, whose result code is compared. The last test talks to the simulator through its
 * switch lines alone.
 */
#include "AnswerWaits.h"
#include "ConsoleCompilerProcess.h"
#include "OpenLine.h"
#include "RunFileFixture.h"
#include "SimulatorProcess.h"
#include "TestTimeouts.h"
#include "installation/generator/InstallationLayout.h"
#include "module/Loader.h"
#include "module/ModuleInfo.h"
#include "module/SerialConnection.h"
#include "module/StateMachine.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

// The status routine's three commands against the simulator's model of a module, parsed into
// the module information, and the loader's check of a compiled example against it.
class TestModuleStatus : public QObject
{
    Q_OBJECT
private:
    // Shared by the whole run: it holds the compiled example and the damaged copy made from it,
    // and is removed with the test object.
    QTemporaryDir m_dir;
    QString m_runFile;

    // Runs one command and waits for its end; false on a failure or when it takes too long.
    static bool run(StateMachine &machine, const QString &name, QVector<quint32> parameters = {})
    {
        // The handlers below capture these flags by reference, so they must be disconnected before
        // this function returns.
        bool ready = false, failed = false;
        QMetaObject::Connection done = connect(&machine, &StateMachine::signalIsReady, [&] { ready = true; });
        QMetaObject::Connection timeout = connect(&machine, &StateMachine::signalFinalTimeout, [&] {
            failed = true;
            qWarning("%s ran out of time", qPrintable(name));
        });
        QMetaObject::Connection error = connect(&machine, &StateMachine::signalErrorSM, [&](int code) {
            failed = true;
            qWarning("%s failed with %d", qPrintable(name), code);
        });
        // The handlers are connected before the command starts, so an outcome signalled during
        // this call is not missed.
        machine.slotExternhandler(name, QString(), parameters, QByteArray());
        QDeadlineTimer deadline(scaledTimeout(60000));
        // qWait keeps the event loop running, which lets queued signals and serial data arrive. If
        // the deadline passes first, ready is still false and the caller sees a failure.
        while (!ready && !failed && !deadline.hasExpired())
            QTest::qWait(5);
        // The same machine runs several commands in a row. A handler left connected would write to
        // flags of a call that has already ended.
        disconnect(done);
        disconnect(timeout);
        disconnect(error);
        return ready;
    }

    // Returns null when the simulator does not start, so callers must check the pointer before
    // using it.
    static std::unique_ptr<SimulatorProcess> startedModule()
    {
        auto module = std::make_unique<SimulatorProcess>();
        return module->start() ? std::move(module) : nullptr;
    }

    // The module's status over the line, as the debugger's status routine gathers it.
    static bool fetchStatus(const QStringList &switches, ModuleInfo &info)
    {
        // Declared before the serial connection and therefore destroyed after it, so the device
        // outlives its user on every return path.
        auto module = std::make_unique<SimulatorProcess>();
        if (!module->start(switches))
            return false;
        SerialConnection serial;
        if (!openLine(serial, module->devicePath()))
            return false;
        StateMachine machine(&serial);
        QString status;
        connect(&machine, &StateMachine::signalOrvanStatusReady, [&](const QString &text) { status = text; });
        // The first command that fails ends the chain, and later ones are not sent.
        const bool ok = run(machine, "ORVANIDENTIFY") && run(machine, "ORVANMEMORY", {0})
                        && run(machine, "ORVANBASICPROGRAM");
        serial.close();
        // Commands that all ended well are not enough: without a status text there is nothing to
        // parse, and info keeps its former content.
        if (!ok || status.isEmpty())
            return false;
        // Callers reuse one ModuleInfo for several fetches. Starting from an empty one keeps
        // fields of the previous module from passing as newly reported.
        info = ModuleInfo();
        applyStatusText(info, status);
        return true;
    }

private slots:
    // Qt Test calls this before each test function and each data row.
    void init() { StateMachine::setWaitScale(answerWaits()); }

    // Runs once, ahead of the tests. If the compilation fails here, no test runs, since they
    // depend on m_runFile.
    void initTestCase()
    {
        const ConsoleCompilerProcess::Result result = ConsoleCompilerProcess::compileExample("blinky", m_dir.path());
        QVERIFY2(result.output.contains("Total number of errors: 0"), qPrintable(result.output));
        m_runFile = m_dir.filePath("blinky.ovr");
        QVERIFY(QFileInfo::exists(m_runFile));
    }

    void statusDescribesTheModelAndTheLoadedProgram()
    {
        ModuleInfo info;
        QVERIFY(fetchStatus({"profile T", "load " + m_runFile}, info));
        QCOMPARE(info.typeChar, QChar('T'));
        QCOMPARE(info.modelName, QString("Orvan"));
        QCOMPARE(info.ramBase, 0x7E0000u);
        QCOMPARE(info.ramSize, 0x40000u);
        QCOMPARE(info.relocationBase, 0x800400u);
        QCOMPARE(info.programFlashBase, 0x400000u);
        QCOMPARE(info.flashSize, 0x500000u);
        QCOMPARE(info.flashSectorSize, 0x10000u);
        // The count follows from the two sizes above: 0x500000 / 0x10000 = 80, and the sector map
        // has one character for each.
        QCOMPARE(info.flashSectorCount, 80u);
        QCOMPARE(info.programState, QString("S"));
        QCOMPARE(info.programFileName, QString("blinky.ovr"));
        QCOMPARE(info.sectorMap.size(), 80);
        QVERIFY(info.sectorMap.startsWith('n'));
        QVERIFY(info.sectorMap.endsWith('s'));

        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.check(m_runFile, info), 0);
        // The example's variable lies in the RAM the module reports.
        DebugTables tables;
        QVERIFY(loader.readDebugTables(tables));
        // Matches by prefix, so a name that carries a suffix after COUNT is found too.
        const auto count = std::find_if(tables.variables.begin(), tables.variables.end(),
                                        [](const DebugVariableRecord &r) { return r.name.startsWith("COUNT"); });
        QVERIFY(count != tables.variables.end());
        // The four bytes from the address on must fit as well. With RAM from 0x7E0000 and a size
        // of 0x40000 the end is 0x820000, so 0x81FFFC is the highest address that passes. The
        // 64-bit sums cannot wrap around.
        QVERIFY2(count->address >= info.ramBase && quint64(count->address) + 4 <= quint64(info.ramBase) + info.ramSize,
                 qPrintable(QString::number(count->address, 16)));
        // The module's compile stamp is the one of the file it holds.
        QCOMPARE(loader.compileDateTime().toString("ddMMyyhhmmss"), info.compileDate + info.compileTime);
    }

    void secondAndThirdGenerationStatus()
    {
        ModuleInfo info;
        QVERIFY(fetchStatus({"profile S"}, info));
        QCOMPARE(info.systemVersion, QString("1.16"));
        // No program was loaded here, so the state is a dash and the sector map has no 'n', unlike
        // in the test with the loaded example.
        QCOMPARE(info.programState, QString("-"));
        QVERIFY(!info.sectorMap.contains('n'));

        QVERIFY(fetchStatus({"profile Q"}, info));
        QCOMPARE(info.typeChar, QChar('Q'));
        QCOMPARE(info.virtualSectorSize, 0x1000u);
        QCOMPARE(info.programFlashSize, 0xC0000u);
        QCOMPARE(info.programState, QString("-"));
    }

    // A simulator told only its module type reports the windows of that type's generation: those
    // of generations 4 and 5 are where the environment's makefiles and the installed system files
    // put them. An explicit profile keeps its own layout whatever type follows.
    void windowsFollowTheTypeUnlessAProfileIsGiven_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<quint32>("flashBase");
        QTest::addColumn<quint32>("ramBase");
        QTest::addColumn<quint32>("dataFlashBase");
        QTest::addColumn<quint32>("auxAreaBase");
        namespace Layout = InstallationLayout;
        // Upper and lower case are distinct types, so G and g get a row each.
        for (const char *type : {"G", "g", "P", "p", "e", "i"})
            QTest::addRow("type %s", type) << QStringList{QStringLiteral("type ") + type} << Layout::plusImageBase
                                           << Layout::plusRamBase << 0xA0000000u << Layout::plusInternalFlashBase;
        QTest::newRow("type T") << QStringList{"type T"} << Layout::imageBase << Layout::ramBase << 0u << 0u;
        // Without a profile the last type decides: the layout that P brought is replaced by the
        // one for t.
        QTest::newRow("back to the first generation") << QStringList{"type P", "type t"} << Layout::imageBase
                                                      << Layout::ramBase << 0u << 0u;
        // The profile fixes the windows, yet the reported type character still becomes P.
        QTest::newRow("profile T, then type P") << QStringList{"profile T", "type P"} << Layout::imageBase
                                                << Layout::ramBase << 0u << 0u;
    }

    void windowsFollowTheTypeUnlessAProfileIsGiven()
    {
        QFETCH(QStringList, switches);
        QFETCH(quint32, flashBase);
        QFETCH(quint32, ramBase);
        QFETCH(quint32, dataFlashBase);
        QFETCH(quint32, auxAreaBase);
        ModuleInfo info;
        QVERIFY(fetchStatus(switches, info));
        // The type is the last character of the last switch, for example P in "type P", so a row
        // must end with its type switch.
        QCOMPARE(info.typeChar, QChar(switches.last().back()));
        QCOMPARE(info.programFlashBase, flashBase);
        QCOMPARE(info.ramBase, ramBase);
        QCOMPARE(info.dataFlashBase, dataFlashBase);
        QCOMPARE(info.auxAreaBase, auxAreaBase);
        // The flash map covers the layout's sectors.
        QCOMPARE(quint32(info.sectorMap.size()), info.flashSectorCount);
    }

    void loaderCodesAgainstTheModule_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        QTest::newRow("another module type") << QStringList{"profile P"} << "blinky.ovr" << 2003;
        // 131072 is 0x20000, twice the sector size that profile T reports by itself.
        QTest::newRow("wrong sector size") << QStringList{"profile T", "sectorsize 131072"} << "blinky.ovr" << 2008;
        QTest::newRow("corrupt copy") << QStringList{"profile T"} << "corrupt.ovr" << 2001;
        QTest::newRow("missing file") << QStringList{"profile T"} << "missing.ovr" << 2004;
    }
    void loaderCodesAgainstTheModule()
    {
        QFETCH(QStringList, switches);
        QFETCH(QString, file);
        QFETCH(int, code);
        QByteArray corrupt = RunFileFixture::readFile(m_runFile);
        // Flipping one bit in the middle keeps the file's length and is certain to change the
        // byte, so only the content differs.
        corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x20);
        RunFileFixture::writeFile(m_dir.filePath("corrupt.ovr"), corrupt);
        ModuleInfo info;
        QVERIFY(fetchStatus(switches, info));
        Loader loader(0xFA0000, 0x50000);
        QCOMPARE(loader.check(m_dir.filePath(file), info), code);
    }

    void simulatorRefusesWhatDoesNotRead()
    {
        const std::unique_ptr<SimulatorProcess> module = startedModule();
        QVERIFY(module);
        QVERIFY(module->control("profile T"));
        // The file is the one loaderCodesAgainstTheModule leaves in the shared folder, so that
        // test has to run first. The refusal is judged by the line awaited below, not by this
        // call's result.
        module->control("load " + m_dir.filePath("corrupt.ovr"));
        QVERIFY(module->waitForLine("failed load " + m_dir.filePath("corrupt.ovr") + ": checksum does not match",
                                    scaledTimeout(60000)));
    }
};

QTEST_GUILESS_MAIN(TestModuleStatus)
#include "tst_modulestatus.moc"
