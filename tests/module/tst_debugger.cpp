#include "AnswerWaits.h"
#include "ConsoleCompilerProcess.h"
#include "DebuggerLink.h"
#include "ExpectedFlash.h"
#include "HostileFiles.h"
#include "ModuleModel.h"
#include "PipeWatchdog.h"
#include "RunFileFixture.h"
#include "SimulatorProcess.h"
#include "module/OrvanDebugger.h"
#include "module/SerialConnection.h"
#include "module/StateMachine.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs an action when the first queued call is due at the watched object, before it is delivered.
class BeforeFirstCall : public QObject
{
public:
    BeforeFirstCall(QObject *watched, std::function<void()> action)
        : m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }
    bool done = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!done && event->type() == QEvent::MetaCall) {
            done = true;
            m_action();
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

// The debugger's queue and routines against the simulated module: type detection, status,
// erase and the download with its failure paths.
class TestDebugger : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_runFile;
    QString m_downloadFile;
    QString m_otherProgram;

    bool readStatus(Link &link)
    {
        QSignalSpy ready(link.debugger.get(), &OrvanDebugger::signalOrvanInfoReady);
        return link.debugger->readModuleStatus() == 0 && waitFor([&] { return ready.count() == 1; })
               && waitFor([&] { return !link.debugger->isBusy(); });
    }

private slots:
    void init() { StateMachine::setWaitScale(answerWaits()); }

    void initTestCase()
    {
        const ConsoleCompilerProcess::Result result = ConsoleCompilerProcess::compileExample("blinky", m_dir.path());
        QVERIFY2(result.output.contains("Total number of errors: 0"), qPrintable(result.output));
        // The same compile once more, now with its download file beside the run file.
        QFile makefile(m_dir.filePath("blinky.omf"));
        QVERIFY(makefile.open(QIODevice::Append));
        makefile.write("-u\n");
        makefile.close();
        const ConsoleCompilerProcess::Result again = ConsoleCompilerProcess::run(m_dir.path(), {"blinky.omf"});
        QVERIFY2(again.output.contains("Total number of errors: 0"), qPrintable(again.output));
        m_runFile = m_dir.filePath("blinky.ovr");
        m_downloadFile = m_dir.filePath("blinky.ovu");
        QVERIFY(QFile::exists(m_downloadFile));
        // Another program in the module's flash before the download, from another day.
        RunFile::Contents other = RunFileFixture::contents(1, {{".OVDATA", 0x400000, QByteArray(5000, 'x')}});
        m_otherProgram = m_dir.filePath("other.ovr");
        QVERIFY(RunFileFixture::write(m_otherProgram, other));
    }

    void typeDetection_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QChar>("type");
        QTest::addColumn<double>("waits");
        QTest::newRow("answers at once") << QStringList{"profile G"} << QChar('G') << answerWaits();
        QTest::newRow("second attempt after a lost ping")
            << QStringList{"profile Q", "noack 1"} << QChar('Q') << answerWaits();
        QTest::newRow("no module") << QStringList{"profile G", "noack 2"} << QChar(' ') << 1.0;
    }
    void typeDetection()
    {
        QFETCH(QStringList, switches);
        QFETCH(QChar, type);
        QFETCH(double, waits);
        StateMachine::setWaitScale(waits);
        Link link;
        QVERIFY(link.open(switches));
        QSignalSpy detected(link.debugger.get(), &OrvanDebugger::signalOrvanTypeDetected);
        QSignalSpy online(link.debugger.get(), &OrvanDebugger::signalOnlineStatus);
        QCOMPARE(link.debugger->detectModuleType(), 0);
        QVERIFY(waitFor([&] { return detected.count() == 1; }));
        QCOMPARE(detected.at(0).at(0).value<QChar>(), type);
        QVERIFY(!link.debugger->isBusy());
        QCOMPARE(online.count(), 0);
        // The queue takes the next request.
        StateMachine::setWaitScale(answerWaits());
        QCOMPARE(link.debugger->queryOnlineStatus(), 0);
        QVERIFY(waitFor([&] { return online.count() == 1; }));
        QCOMPARE(online.at(0).at(0).toBool(), true);
        QVERIFY(link.close());
    }

    void busyRequestsWaitOrAreRefused()
    {
        Link link;
        QVERIFY(link.open({"profile G"}));
        QSignalSpy online(link.debugger.get(), &OrvanDebugger::signalOnlineStatus);
        QCOMPARE(link.debugger->queryOnlineStatus(), 0);
        QCOMPARE(link.debugger->queryOnlineStatus(), 0); // waits behind the running ping
        QCOMPARE(link.debugger->queryOnlineStatus(), 1);
        QVERIFY(waitFor([&] { return online.count() == 1 && !link.debugger->isBusy(); }));
        QCOMPARE(online.at(0).at(0).toBool(), true);
        QVERIFY(link.close());
    }

    void downloadWritesTheProgram()
    {
        Link link;
        QVERIFY(link.open({"profile T", "load " + m_otherProgram, "runfile " + m_runFile}));
        QVERIFY(readStatus(link));
        QVERIFY(!link.debugger->isProgramOnModuleCurrent(m_runFile));

        OrvanDebugger &debugger = *link.debugger;
        QSignalSpy erasing(&debugger, &OrvanDebugger::signalEraseFlashStart);
        QSignalSpy progress(&debugger, &OrvanDebugger::signalUpdateProgressBar);
        QSignalSpy done(&debugger, &OrvanDebugger::signalDownloadEndReady);
        QSignalSpy errors(&debugger, &OrvanDebugger::signalErrorCode);
        QSignalSpy failures(&debugger, &OrvanDebugger::signalFinalTimeout);
        QCOMPARE(debugger.download(m_runFile, 0), 0);
        QVERIFY(waitFor([&] { return done.count() + errors.count() + failures.count() > 0; }, 120000));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(failures.count(), 0);
        QCOMPARE(done.count(), 1);
        QCOMPARE(erasing.count(), 1);
        QCOMPARE(erasing.at(0).at(0).toString(), QString("Erasing flash. This takes a while..."));
        QVERIFY(progress.count() >= 1);
        for (int i = 1; i < progress.count(); ++i)
            QVERIFY(progress.at(i).at(0).toInt() > progress.at(i - 1).at(0).toInt());
        QCOMPARE(progress.last().at(0).toInt(), 100);

        QVERIFY(link.module().waitForLine("download ok", scaledTimeout(60000)));
        QStringList flash = link.module().linesStartingWith("flash ");
        flash.sort();
        const QStringList expected = ExpectedFlash::linesFor(m_runFile, debugger.moduleInfo());
        QVERIFY(!expected.isEmpty());
        QCOMPARE(flash, expected);
        // Erase and blocks carry the module's own words.
        QVERIFY(link.module().received().contains("!E,71CA3,400000,500000;"));
        QVERIFY(link.module().received().contains("!FT;"));

        QVERIFY(readStatus(link));
        QVERIFY(debugger.isProgramOnModuleCurrent(m_runFile));
        QVERIFY(!debugger.isTargetRamTooLarge(m_runFile));
        QVERIFY(link.close());
    }

    // The download file brings the module the same flash as the run file of its compile.
    void downloadFileWritesTheRunFilesFlash()
    {
        Link link;
        QVERIFY(link.open({"profile T", "load " + m_otherProgram, "runfile " + m_runFile}));
        QVERIFY(readStatus(link));
        OrvanDebugger &debugger = *link.debugger;
        QSignalSpy done(&debugger, &OrvanDebugger::signalDownloadEndReady);
        QSignalSpy errors(&debugger, &OrvanDebugger::signalErrorCode);
        QSignalSpy failures(&debugger, &OrvanDebugger::signalFinalTimeout);
        QCOMPARE(debugger.download(m_downloadFile, 0), 0);
        QVERIFY(waitFor([&] { return done.count() + errors.count() + failures.count() > 0; }, 120000));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(failures.count(), 0);
        QCOMPARE(done.count(), 1);
        QVERIFY(link.module().waitForLine("download ok", scaledTimeout(60000)));
        QStringList flash = link.module().linesStartingWith("flash ");
        flash.sort();
        QCOMPARE(flash, ExpectedFlash::linesFor(m_runFile, debugger.moduleInfo()));
        QVERIFY(readStatus(link));
        QVERIFY(debugger.isProgramOnModuleCurrent(m_runFile));
        QVERIFY(link.close());
    }

    void otherGenerationRefusedBeforeAnythingIsSent()
    {
        Link link;
        QVERIFY(link.open({"profile Q"}));
        QVERIFY(readStatus(link));
        OrvanDebugger &debugger = *link.debugger;
        const int heard = link.module().received().size();
        QCOMPARE(debugger.download(m_downloadFile, 0), 2003);
        QCOMPARE(debugger.download(m_runFile, 0), 2003);
        QVERIFY(!debugger.isBusy());
        // The next request is the first the module hears of.
        QSignalSpy online(&debugger, &OrvanDebugger::signalOnlineStatus);
        QCOMPARE(debugger.queryOnlineStatus(), 0);
        QVERIFY(waitFor([&] { return online.count() == 1 && link.module().received().size() > heard; }));
        QCOMPARE(link.module().received().mid(heard), QStringList{"!M;"});
        QVERIFY(link.close());
    }

    // A file the loader refuses unread goes no further than the request: the module is not reset
    // for it, and the caller hears the loader's code, not the end of a queue.
    void unreadableFileRefusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("statusRead");
        QTest::addColumn<int>("code");
        QTest::newRow("named pipe") << "pipe" << false << 2010;
        QTest::newRow("device") << "/dev/zero" << false << 2010;
        QTest::newRow("folder") << "folder" << true << 2010;
        // The module's flash is known only once its status was read.
        QTest::newRow("larger than the module takes") << "large" << true << 2005;
    }
    void unreadableFileRefusedBeforeAnythingIsSent()
    {
        QFETCH(QString, kind);
        QFETCH(bool, statusRead);
        QFETCH(int, code);
        QTemporaryDir folder;
        QString path = kind;
        if (kind == "pipe")
            path = HostileFiles::namedPipe(folder.filePath("pipe.ovr"));
        else if (kind == "folder")
            path = QDir(folder.path()).mkdir("folder.ovr") ? folder.filePath("folder.ovr") : QString();
        else if (kind == "large")
            path = HostileFiles::sparseFile(folder.filePath("large.ovr"), qint64(64) << 20, "GI");
        QVERIFY(!path.isEmpty());
        const PipeWatchdog watchdog(folder.filePath("pipe.ovr"), scaledTimeout(10000));
        Link link;
        QVERIFY(link.open({"profile T"}));
        if (statusRead)
            QVERIFY(readStatus(link));
        OrvanDebugger &debugger = *link.debugger;
        QSignalSpy errors(&debugger, &OrvanDebugger::signalErrorCode);
        const int heard = link.module().received().size();
        QCOMPARE(debugger.download(path, 0), code);
        QVERIFY(!debugger.isBusy());
        QSignalSpy online(&debugger, &OrvanDebugger::signalOnlineStatus);
        QCOMPARE(debugger.queryOnlineStatus(), 0);
        QVERIFY(waitFor([&] { return online.count() == 1 && link.module().received().size() > heard; }));
        QCOMPARE(link.module().received().mid(heard), QStringList{"!M;"});
        QCOMPARE(errors.count(), 0);
        QVERIFY(link.close());
    }

    // The sectors a module describes are believed as far as a flash could have them; beyond, the
    // record keeps no sector information and the refusal names what was described.
    void flashSectorsOfTheModule_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<quint32>("sectorSize");
        QTest::addColumn<quint32>("sectorCount");
        QTest::addColumn<qulonglong>("refusedSectors");
        QTest::addColumn<quint32>("refusedSize");
        for (const char type : QByteArray("TSQGP")) {
            ModuleModel::Profile profile;
            QVERIFY(ModuleModel::profileOf(type, profile));
            QTest::addRow("profile %c", type) << QStringList{QStringLiteral("profile %1").arg(type)} << profile.sectorSize
                                              << profile.sectorCount << qulonglong(0) << 0u;
        }
        const auto geometry = [](const char *numbers) { return QStringList{"profile T", QStringLiteral("geometry ") + numbers}; };
        QTest::newRow("the most sectors") << geometry("1000000 100 10000") << 0x100u << 0x10000u << qulonglong(0) << 0u;
        QTest::newRow("one sector more") << geometry("1000000 100 10001") << 0u << 0u << qulonglong(0x10001) << 0x100u;
        QTest::newRow("the smallest sectors") << geometry("10000 100 100") << 0x100u << 0x100u << qulonglong(0) << 0u;
        QTest::newRow("sectors one byte smaller") << geometry("10000 FF 100") << 0u << 0u << qulonglong(0x101) << 0xFFu;
        QTest::newRow("4194304 sectors of 16 bytes") << geometry("4000000 10 400000") << 0u << 0u << qulonglong(0x400000)
                                                     << 0x10u;
        QTest::newRow("4 GB in sectors of a byte") << geometry("FFFFFFFF 1 FFFFFFFF") << 0u << 0u
                                                   << qulonglong(0xFFFFFFFF) << 1u;
    }
    void flashSectorsOfTheModule()
    {
        QFETCH(QStringList, switches);
        QFETCH(quint32, sectorSize);
        QFETCH(quint32, sectorCount);
        QFETCH(qulonglong, refusedSectors);
        QFETCH(quint32, refusedSize);
        Link link;
        QVERIFY(link.open(switches));
        QSignalSpy refused(link.debugger.get(), &OrvanDebugger::signalFlashSectorsRefused);
        QVERIFY(readStatus(link));
        const ModuleInfo info = link.debugger->moduleInfo();
        QCOMPARE(info.flashSectorSize, sectorSize);
        QCOMPARE(info.flashSectorCount, sectorCount);
        QCOMPARE(info.sectorMap.isEmpty(), sectorSize == 0);
        QCOMPARE(refused.count(), refusedSectors != 0 ? 1 : 0);
        if (refusedSectors != 0) {
            QCOMPARE(refused.at(0).at(0).toULongLong(), refusedSectors);
            QCOMPARE(refused.at(0).at(1).toUInt(), refusedSize);
        }
        QVERIFY(link.close());
    }

    // A status answer that never ends fails the request with the link's error, and the queue
    // takes the next one.
    void statusAnswerWithoutEnd()
    {
        Link link;
        QVERIFY(link.open({"profile G", "endless 60000 !AI,1,2,3,"}));
        QSignalSpy errors(link.debugger.get(), &OrvanDebugger::signalErrorCode);
        QSignalSpy ready(link.debugger.get(), &OrvanDebugger::signalOrvanInfoReady);
        QCOMPARE(link.debugger->readModuleStatus(), 0);
        QVERIFY(waitFor([&] { return errors.count() == 1; }));
        QCOMPARE(errors.at(0).at(0).toInt(), 1008);
        QVERIFY(waitFor([&] { return !link.debugger->isBusy(); }));
        QCOMPARE(ready.count(), 0);
        QVERIFY(readStatus(link));
        QCOMPARE(link.debugger->moduleInfo().typeChar, QChar('G'));
        QCOMPARE(errors.count(), 1);
        QVERIFY(link.close());
    }

    void eraseOfAnErasedFlash()
    {
        Link link;
        QVERIFY(link.open({"profile T"}));
        QSignalSpy erasing(link.debugger.get(), &OrvanDebugger::signalEraseFlashStart);
        QSignalSpy ready(link.debugger.get(), &OrvanDebugger::signalEraseFlashReady);
        QCOMPARE(link.debugger->eraseFlash(2), 0);
        QVERIFY(waitFor([&] { return ready.count() == 1 && !link.debugger->isBusy(); }));
        QCOMPARE(erasing.count(), 1);
        QCOMPARE(erasing.at(0).at(0).toString(), QString("Flash is already erased!"));
        for (const QString &body : link.module().received())
            QVERIFY2(!body.startsWith("!E,"), qPrintable(body));
        QVERIFY(link.close());
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("timeout");
        QTest::addColumn<bool>("abortReset");
        QTest::newRow("module error on a block") << "at !DA status 12"
                                                 << "12H" << false << true;
        QTest::newRow("block not acknowledged") << "at !DA noack 1"
                                                << "DOWNLOADABS" << true << true;
        QTest::newRow("flash write error") << "at !DA status 1F" << QString() << false << false;
        QTest::newRow("garbage between frames") << "at !DA garbage" << QString() << false << false;
        QTest::newRow("late answer") << "at !DA delay 300" << QString() << false << false;
        QTest::newRow("block refused once") << "at !DA nak 1" << QString() << false << false;
        QTest::newRow("answer with a bad sum") << "at !DA badsum 1" << QString() << false << false;
        QTest::newRow("answer sent twice") << "at !DA repeat 1" << QString() << false << false;
    }
    void downloadFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reported);
        QFETCH(bool, timeout);
        QFETCH(bool, abortReset);
        // The lost acknowledge runs out at its real length; the steps before it and the reset
        // after it are answered.
        const auto waits = timeout ? waitsFrom({{"DOWNLOADSTART", double(timeoutScale())}, {"ABORTRESET", answerWaits()}})
                                   : std::function<void(OrvanDebugger &)>();
        Link link;
        QVERIFY(link.open({"profile T", "load " + m_otherProgram, fault}, waits));
        OrvanDebugger &debugger = *link.debugger;
        QSignalSpy done(&debugger, &OrvanDebugger::signalDownloadEndReady);
        QSignalSpy errors(&debugger, &OrvanDebugger::signalErrorCode);
        QSignalSpy failures(&debugger, &OrvanDebugger::signalFinalTimeout);
        QSignalSpy aborted(&debugger, &OrvanDebugger::signalAbortResetReady);
        QCOMPARE(debugger.download(m_runFile, 0), 0);
        QVERIFY(waitFor([&] { return done.count() + errors.count() + failures.count() > 0; }, 120000));
        QVERIFY(waitFor([&] { return !debugger.isBusy(); }));
        if (reported.isEmpty() && !abortReset && fault.contains("1F")) {
            QCOMPARE(errors.count(), 1);
            QCOMPARE(errors.at(0).at(0).toInt(), 10);
        } else if (reported.isEmpty()) {
            // Garbage, a slow, refused or damaged answer are survived: the download completes.
            QCOMPARE(done.count(), 1);
            QVERIFY(link.module().waitForLine("download ok", scaledTimeout(60000)));
        } else {
            QCOMPARE(failures.count(), 1);
            QCOMPARE(failures.at(0).at(0).toString(), reported);
            QCOMPARE(failures.at(0).at(1).toBool(), timeout);
            QCOMPARE(aborted.count(), 1);
            QCOMPARE(done.count(), 0);
        }
        // The queue takes the next request.
        StateMachine::setWaitScale(answerWaits());
        QSignalSpy online(&debugger, &OrvanDebugger::signalOnlineStatus);
        QCOMPARE(debugger.queryOnlineStatus(), 0);
        QVERIFY(waitFor([&] { return online.count() == 1; }));
        QCOMPARE(online.at(0).at(0).toBool(), true);
        QVERIFY(link.close());
    }

    void lateCompletionKeepsTheNewHead_data()
    {
        QTest::addColumn<bool>("aborting");
        QTest::addColumn<QString>("late");
        QTest::newRow("ping, late identify") << false << "ORVANIDENTIFY";
        QTest::newRow("ping, late local step") << false << "SENDACK ";
        QTest::newRow("reset after an abort, late block") << true << "DOWNLOADABS";
    }
    void lateCompletionKeepsTheNewHead()
    {
        QFETCH(bool, aborting);
        QFETCH(QString, late);
        // Without a link thread the completions arrive one by one, in an order that a loaded
        // machine can bring: a block answered after its wait ran out finishes after the abort.
        OrvanDebugger debugger(nullptr);
        QSignalSpy online(&debugger, &OrvanDebugger::signalOnlineStatus);
        QSignalSpy failures(&debugger, &OrvanDebugger::signalFinalTimeout);
        QCOMPARE(debugger.queryOnlineStatus(), 0);
        QString head = "ONLINESTATUS";
        if (aborting) {
            debugger.abortWithReset();
            debugger.slotIsReady(head);
            head = "ABORTRESET";
        }
        QCOMPARE(debugger.commandQueue().size(), 1);
        QCOMPARE(debugger.commandQueue().first().command, head);

        debugger.slotIsReady(late);
        QVERIFY(debugger.isBusy());
        QCOMPARE(debugger.commandQueue().size(), 1);
        QCOMPARE(debugger.commandQueue().first().command, head);
        QCOMPARE(online.count() + failures.count(), 0);

        // The head's own outcome is still reported.
        if (aborting)
            debugger.slotFinalTimeout(head, true);
        else
            debugger.slotIsReady(head);
        QVERIFY(!debugger.isBusy());
        QCOMPARE(online.count(), aborting ? 0 : 1);
        QCOMPARE(failures.count(), aborting ? 1 : 0);
        if (aborting)
            QCOMPARE(failures.at(0), (QList<QVariant>{QString("Orvan module does not respond"), true}));
    }

    // However the queue is emptied while the module still works on a request, the next request
    // gets its own answer: the module answers the dropped program report two seconds late, and
    // the address request four seconds after it came, so that the late answers come first.
    void lateAnswersOfADroppedRequest_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::newRow("reset or stopped session") << "clear";
        QTest::newRow("communication error") << "error";
        QTest::newRow("the report's status did not come in time") << "timeout";
    }
    void lateAnswersOfADroppedRequest()
    {
        QFETCH(QString, drop);
        Link link;
        const bool timeout = drop == "timeout";
        QVERIFY(link.open({"profile G"}, timeout ? waitsFrom({{"ORVANPROGRAMREPORT", 1.0 / 5}, {"CALCSYSADDR", answerWaits()}})
                                                 : std::function<void(OrvanDebugger &)>()));
        OrvanDebugger &debugger = *link.debugger;
        QSignalSpy address(&debugger, &OrvanDebugger::signalVariableAddr);
        QSignalSpy reports(&debugger, &OrvanDebugger::signalProgramReport);
        QSignalSpy failures(&debugger, &OrvanDebugger::signalFinalTimeout);
        QSignalSpy errors(&debugger, &OrvanDebugger::signalErrorCode);
        // The address as the module gives it when nothing is in the way.
        QCOMPARE(debugger.calcSystemAddress(0x40, 1, 1), 0);
        QVERIFY(waitFor([&] { return address.count() == 1 && !debugger.isBusy(); }));
        const QList<QVariant> own = address.takeFirst();

        QVERIFY(link.module().control("delay 2000"));
        QVERIFY(link.module().control("at !FD delay 4000"));
        QCOMPARE(debugger.requestProgramReport(), 0);
        QVERIFY(link.module().waitForLine("rx !YP;", scaledTimeout(10000)));
        if (drop == "clear")
            debugger.clearQueue();
        else if (drop == "error")
            debugger.slotErrorCode(1);
        else
            QVERIFY(waitFor([&] { return failures.count() == 1 && !debugger.isBusy(); }));
        const int failed = failures.count() + errors.count();
        QCOMPARE(debugger.calcSystemAddress(0x40, 1, 1), 0);
        QVERIFY(waitFor([&] { return address.count() + failures.count() + errors.count() > failed && !debugger.isBusy(); }));
        QCOMPARE(failures.count() + errors.count(), failed);
        QCOMPARE(address.count(), 1);
        QCOMPARE(address.at(0), own);
        QCOMPARE(reports.count(), 0);
        QVERIFY(link.close());
    }

    // The link thread may have given the answer of a command just before the debugger dropped
    // it; those signals come after the next request went out and must not pass for its answer.
    void signalsOfADroppedCommandComeTooLate_data()
    {
        QTest::addColumn<bool>("error");
        QTest::newRow("reset or stopped session") << false;
        QTest::newRow("communication error") << true;
    }
    void signalsOfADroppedCommandComeTooLate()
    {
        QFETCH(bool, error);
        Link link;
        QVERIFY(link.open({"profile G"}));
        OrvanDebugger &debugger = *link.debugger;
        QSignalSpy address(&debugger, &OrvanDebugger::signalVariableAddr);
        QSignalSpy online(&debugger, &OrvanDebugger::signalOnlineStatus);
        QCOMPARE(debugger.calcSystemAddress(0x80, 1, 1), 0);
        QVERIFY(waitFor([&] { return address.count() == 1 && !debugger.isBusy(); }));
        const QList<QVariant> next = address.takeFirst();

        // The queue is emptied and the next request made the moment the first signal of the
        // link thread is due here, before it is delivered.
        BeforeFirstCall dropThenAsk(&debugger, [&] {
            if (error)
                debugger.slotErrorCode(1);
            else
                debugger.clearQueue();
            debugger.calcSystemAddress(0x80, 1, 1);
        });
        QCOMPARE(debugger.calcSystemAddress(0x40, 1, 1), 0);
        QVERIFY(waitFor([&] { return dropThenAsk.done && address.count() > 0 && !debugger.isBusy(); }));
        // A ping behind it: its answer comes after anything the link thread gave before.
        QCOMPARE(debugger.queryOnlineStatus(), 0);
        QVERIFY(waitFor([&] { return online.count() == 1; }));
        QCOMPARE(address.count(), 1);
        QCOMPARE(address.at(0), next);
        QVERIFY(link.close());
    }

    void lineGoneDuringADownload_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("line cut mid-frame") << "at !DA cut";
        QTest::newRow("device vanished") << "at !DA vanish";
        QTest::newRow("module silent, line still there") << "at !DA noack 1000";
    }
    void lineGoneDuringADownload()
    {
        QFETCH(QString, fault);
        // The steps up to the block are answered; from the block on, the waits for a line that is
        // gone are cut short. Starting every step with short waits would let a loaded machine
        // miss answers before the line goes and end the download for another reason.
        Link link;
        QVERIFY(link.open({"profile T", "load " + m_otherProgram, fault}, waitsFrom({{"DOWNLOADABS", 1.0 / 5}})));
        OrvanDebugger &debugger = *link.debugger;
        QSignalSpy done(&debugger, &OrvanDebugger::signalDownloadEndReady);
        QSignalSpy failures(&debugger, &OrvanDebugger::signalFinalTimeout);
        QSignalSpy errors(&debugger, &OrvanDebugger::signalErrorCode);
        QCOMPARE(debugger.download(m_runFile, 0), 0);
        // Either report ends the wait, so that a wrong one fails at once instead of at the bound.
        QVERIFY(waitFor([&] { return failures.count() + errors.count() > 0 && !debugger.isBusy(); }, 120000));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(done.count(), 0);
        // The reset that ends the aborted download finds no module either: the reason is the
        // module that no longer responds, not the reset's command name.
        QCOMPARE(failures.count(), 1);
        QCOMPARE(failures.at(0).at(0).toString(), QString("Orvan module does not respond"));
        QCOMPARE(failures.at(0).at(1).toBool(), true);
        QVERIFY(link.module().received().filter(QRegularExpression("^!DA,")).size() == 1);
        QVERIFY(link.close());
    }
};

QTEST_GUILESS_MAIN(TestDebugger)
#include "tst_debugger.moc"
