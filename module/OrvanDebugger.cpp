/*
 * Runs requests to the module as a queue of named steps. request appends them and
 * executeNextCommand works on the head: it expands a routine, does a local step itself or hands
 * the command to the StateMachine, which lives in the thread that run starts. The head stays
 * queued until slotIsReady removes it and starts the next; slotFinalTimeout and failRequest deal
 * with failures instead. Each reset of the state machine is counted until it is confirmed, and
 * answers that arrive in between are dropped as late.
 */
#include "module/OrvanDebugger.h"

#include "module/AbstractSerialIO.h"
#include "module/StateMachine.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>

namespace {

// Marks an ABORTRESET that follows a failed block, so that slotIsReady reports the failure once
// the reset is through.
const QString ackErrorText = QStringLiteral("ACK_ERROR");

bool is(const QString &name, const char *command)
{
    return name == QLatin1String(command);
}

// The parameter list holds a 0 unless given, so a step goes out with a first parameter in any
// case.
DebuggerCommand step(const char *command, const QString &attribute = QString(), QVector<quint32> parameter = {0})
{
    return DebuggerCommand{QLatin1String(command), attribute, parameter, QByteArray()};
}

} // namespace

OrvanDebugger::OrvanDebugger(AbstractSerialIO *serialIO, QObject *parent)
    : QThread(parent)
{
    setSerialConnection(serialIO);
    // Queued on purpose: a local step emits signalIsReady from within executeNextCommand, and a
    // direct call would run the next step inside the present one.
    connect(this, &OrvanDebugger::signalIsReady, this, &OrvanDebugger::slotIsReady, Qt::QueuedConnection);
}

OrvanDebugger::~OrvanDebugger()
{
    // A QThread must not be destroyed while it runs, so the event loop is ended and waited for.
    if (isRunning()) {
        shutdown();
        wait();
    }
}

// The new port may be null, which leaves the debugger without a line.
void OrvanDebugger::setSerialConnection(AbstractSerialIO *serialIO)
{
    detachSerialConnection();
    m_serialIO = serialIO;
    if (!m_serialIO)
        return;
    // Reads away what is already waiting, so that old bytes are not taken for an answer to the
    // first command.
    m_serialIO->readAll();
    attachStateMachine();
}

void OrvanDebugger::detachSerialConnection()
{
    // There is no state machine before run has created it or after it has deleted it. The port
    // itself is not deleted here.
    if (m_stateMachine)
        m_stateMachine->detachSerialIO();
    m_serialIO = nullptr;
}

void OrvanDebugger::attachStateMachine()
{
    // Before the thread runs there is nothing to attach; run then passes the port to the
    // constructor.
    if (m_stateMachine && m_serialIO)
        m_stateMachine->attachSerialIO(m_serialIO);
}

void OrvanDebugger::startThread()
{
    m_resetsInFlight = 0;
    start(QThread::InheritPriority);
    // Blocks the caller until run has made its connections. Without this a first command could be
    // emitted with nobody connected to receive it.
    while (m_starting)
        QThread::msleep(10);
    // From here on resets are counted, as there is now a state machine to confirm them.
    m_linkRunning = true;
}

void OrvanDebugger::shutdown()
{
    // Has to come before abortQueue: the reset that it triggers must not be counted, since the
    // loop may end before a confirmation is given.
    m_linkRunning = false;
    // Makes the next startThread wait for its run again.
    m_starting = true;
    emit signalReady(false);
    abortQueue();
    quit();
}

bool OrvanDebugger::isRunFinished()
{
    QMutexLocker lock(&m_runMutex);
    return m_runFinished;
}

void OrvanDebugger::run()
{
    // Created here rather than in the constructor so that it belongs to this thread; its signals
    // then reach the debugger queued, in the debugger's own thread.
    auto *machine = new StateMachine(m_serialIO);
    connect(machine, &StateMachine::signalErrorSM, this, &OrvanDebugger::slotErrorCode);
    connect(machine, &StateMachine::signalIsReady, this, &OrvanDebugger::slotIsReady);
    connect(machine, &StateMachine::signalComPortsInfoReady, this, &OrvanDebugger::slotComPortsInfo);
    connect(machine, &StateMachine::signalWasReset, this, &OrvanDebugger::slotWasReset);
    connect(machine, &StateMachine::signalFinalTimeout, this, &OrvanDebugger::slotFinalTimeout);
    connect(machine, &StateMachine::signalHardwareTestData, this, &OrvanDebugger::slotHardwareTestData);
    connect(machine, &StateMachine::signalProgramPaused, this, &OrvanDebugger::slotProgramPaused);
    connect(machine, &StateMachine::signalBreakpointOccurred, this, &OrvanDebugger::slotBreakpointOccurred);
    connect(machine, &StateMachine::signalWrongSecurityCode, this, &OrvanDebugger::slotWrongSecurityCode);
    connect(machine, &StateMachine::signalOrvanStatusReady, this, &OrvanDebugger::slotOrvanStatusReady);
    connect(machine, &StateMachine::signalTokenAddrListReady, this, &OrvanDebugger::slotTokenAddrListReady);
    connect(machine, &StateMachine::signalOrvanArtChar, this, &OrvanDebugger::slotSetOrvanArtChar);
    connect(machine, &StateMachine::signalLog, this, &OrvanDebugger::signalLog);
    connect(machine, &StateMachine::signalOrvanProgramReport, this, &OrvanDebugger::slotOrvanProgramReport);
    connect(machine, &StateMachine::signalDebugData, this, &OrvanDebugger::slotDebugData);
    connect(machine, &StateMachine::signalDebugDataRuntimeError, this, &OrvanDebugger::slotDebugDataRuntimeError);
    connect(machine, &StateMachine::signalVariableData, this, &OrvanDebugger::slotVariableData);
    connect(machine, &StateMachine::signalCalcSystemAddress, this, &OrvanDebugger::slotSystemAddressReceived);
    connect(machine, &StateMachine::signalValuesReset, this, &OrvanDebugger::slotValuesReset);

    // A queued connection copies its arguments by their registered type; without this the
    // parameter list of signalExternhandler could not be delivered.
    qRegisterMetaType<QVector<quint32>>("QVector<quint32>");
    connect(this, &OrvanDebugger::signalExternhandler, machine, &StateMachine::slotExternhandler);
    connect(this, &OrvanDebugger::signalSendHaltNow, machine, &StateMachine::slotSendHaltNow);
    connect(this, &OrvanDebugger::signalResetValues, machine, &StateMachine::slotResetValues);
    connect(this, &OrvanDebugger::signalSetIsHardwareTest, machine, &StateMachine::slotSetIsHardwareTest);
    connect(this, &OrvanDebugger::signalSetInstanceName, machine, &StateMachine::slotSetInstanceName);
    // Set once all connections exist, so that whoever finds the pointer finds a machine that is
    // wired up.
    m_stateMachine = machine;

    m_starting = false;
    emit signalReady(true);
    exec();

    // Cleared before the delete, so that detaching or attaching a port no longer goes to the dying
    // object.
    m_stateMachine = nullptr;
    delete machine;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // Works off what is still queued for this thread. The limit of 26 rounds keeps a source that
    // goes on posting events from holding up the end.
    for (int pass = 0; dispatcher && pass < 26; ++pass) {
        if (!dispatcher->processEvents(QEventLoop::ExcludeUserInputEvents))
            break;
    }
    // The flag is read from other threads through isRunFinished, hence the lock.
    QMutexLocker lock(&m_runMutex);
    m_runFinished = true;
}

void OrvanDebugger::setInstanceName(const QString &name)
{
    m_instanceName = name;
    emit signalSetInstanceName(name);
}

// Commands given while others run are appended and 0 is returned; their outcome comes by signal.
// Otherwise the result is that of the first step: 0 when handed on, 5 for an empty queue, or an
// error code.
int OrvanDebugger::request(const QList<DebuggerCommand> &commands)
{
    const bool wasBusy = m_busy;
    m_commandQueue.append(commands);
    return wasBusy ? 0 : startQueue();
}

int OrvanDebugger::reset()
{
    if (hasPendingCommands())
        return 1;
    // The attribute selects the slow settle time, so the wait is 45 seconds for 4000000, long
    // enough for any module type.
    return request({step("RESET", QStringLiteral("Orvan1Speed"), {4000000})});
}

int OrvanDebugger::readModuleStatus()
{
    // Everything known is forgotten first, because a status text updates only the fields it
    // reaches.
    m_info = ModuleInfo();
    if (hasPendingCommands())
        return 1;
    return request({step("ORVANSTATUSROUTINE")});
}

int OrvanDebugger::queryOnlineStatus()
{
    if (hasPendingCommands())
        return 1;
    return request({step("ONLINESTATUS")});
}

int OrvanDebugger::detectModuleType()
{
    if (hasPendingCommands())
        return 1;
    // The type comes from ORVANIDENTIFY. When an online query before it fails, slotFinalTimeout
    // finds this step next and reports a blank type instead.
    return request({step("DETECTORVANTYPEROUTINE"), step("ORVANIDENTIFY")});
}

int OrvanDebugger::eraseFlash(quint8 mode)
{
    if (hasPendingCommands())
        return 1;
    return request({step("ORVANSTATUSROUTINE"), step("RESETROUTINE"), step("ERASEROUTINE", QString(), {mode})});
}

int OrvanDebugger::download(const QString &programFile, int speedType)
{
    m_downloadFileName = programFile;
    m_downloadSpeedType = speedType;
    if (hasPendingCommands())
        return 1;
    // 0 while the module has not been identified; the size limit is then the loader's general one
    // and the generation is not compared.
    const int generation = deviceGenerationOf(m_info.typeChar);
    // What the loader refuses unread is refused before the module is reset for it: a named pipe,
    // a device, a folder, or a file larger than any program for the module, once it is known.
    const quint64 largest = generation != 0 ? loader().largestFileFor(m_info) : Loader::largestReadable;
    if (const int refused = Loader::refusalOf(programFile, largest))
        return refused;
    // A file for another generation would be refused only after the module was reset.
    const int fileGeneration = Loader::fileGenerationOf(programFile);
    // -1 passes on to the loader, which gives the proper error. 0, a file that names no
    // generation, differs from every known one and is refused here.
    if (generation != 0 && fileGeneration >= 0 && fileGeneration != generation)
        return Loader::ErrorGeneration;
    QList<DebuggerCommand> commands{step("ORVANSTATUSROUTINE"), step("RESETROUTINE")};
    // Also true for an unidentified module, whose generation is 0: the status is read once more
    // after the reset.
    if (generation <= 2)
        commands << step("ORVANSTATUSROUTINE");
    // The file is checked after the status, so it is measured against fresh module data, and
    // before the erase, so a file that does not fit leaves the flash as it was.
    commands << step("READDOWNLOADFILE") << step("ERASEROUTINE", QString(), {2}) << step("GETTOKENADDRLIST");
    // The faster speed is set just before the blocks go out; the steps before it run at the first
    // speed.
    if (speedType == 1)
        commands << step("ORVANSPEEDROUTINE", QString(), {312500});
    else if (speedType == 2)
        commands << step("ORVANSPEEDROUTINE", QString(), {615000});
    commands << step("DOWNLOADROUTINE");
    // At the first speed there is nothing to return to. The second generation passes the speed to
    // the reset routine instead of changing it in a step of its own.
    if (speedType == 0)
        commands << step("DOWNLOADRESETROUTINE");
    else if (generation == 2)
        commands << step("DOWNLOADRESETROUTINE", QString(), {115200});
    else
        commands << step("ORVANSPEEDROUTINE", QString(), {115200}) << step("DOWNLOADRESETROUTINE");
    return request(commands);
}

int OrvanDebugger::hardwareTest()
{
    if (hasPendingCommands())
        return 1;
    const int result = request({step("HARDWARETEST")});
    emit signalHardwareTestStart();
    return result;
}

int OrvanDebugger::setDataTerminalReady(bool value)
{
    if (hasPendingCommands())
        return 1;
    // Goes through the queue like a module command, so the line changes in turn with the other
    // steps; runLocalStep carries it out.
    return request({step("SET", QStringLiteral("DATATERMINALREADY"), {quint32(value)})});
}

int OrvanDebugger::setRequestToSend(bool value)
{
    if (hasPendingCommands())
        return 1;
    return request({step("SET", QStringLiteral("REQUESTTOSEND"), {quint32(value)})});
}

int OrvanDebugger::setOrvan1Values()
{
    if (hasPendingCommands())
        return 1;
    return request({step("SETORVAN1VALUESROUTINE")});
}

int OrvanDebugger::setOrvan2Values()
{
    if (hasPendingCommands())
        return 1;
    return request({step("SETORVAN2VALUESROUTINE")});
}

int OrvanDebugger::continueQueue()
{
    // Starts whatever is waiting, but leaves a running queue alone.
    return m_busy ? 0 : startQueue();
}

bool OrvanDebugger::isProgramOnModuleCurrent(const QString &programFile) const
{
    // Both stamps are six digits; an empty or damaged one cannot match.
    if (m_info.compileDate.size() != 6 || m_info.compileTime.size() != 6)
        return false;
    const DebugIntelligence program(programFile, m_info);
    // A file that does not load has no compile stamp to compare.
    if (!program.compileDateTime().isValid())
        return false;
    // The date is day, month, year and the time hour, minute, second: "150324" and "093005" mean
    // 15 March 2024, 09:30:05.
    const auto two = [](const QString &text, int at) { return text.midRef(at, 2).toInt(); };
    const QDateTime onModule(QDate(2000 + two(m_info.compileDate, 4), two(m_info.compileDate, 2), two(m_info.compileDate, 0)),
                             QTime(two(m_info.compileTime, 0), two(m_info.compileTime, 2), two(m_info.compileTime, 4)),
                             Qt::LocalTime);
    return onModule == program.compileDateTime();
}

bool OrvanDebugger::isTargetRamTooLarge(const QString &programFile) const
{
    // A loader of its own, so that the file held by loader() for a download is not replaced. Only
    // the target RAM error gives true; a file failing for another reason gives false.
    Loader loader(windowBase, windowSize);
    return loader.check(programFile, m_info) == Loader::ErrorTargetRam;
}

int OrvanDebugger::startQueue()
{
    // Set before the first step runs, so that a request arriving meanwhile is appended and not
    // started a second time.
    m_busy = true;
    return executeNextCommand();
}

// Forgets the request and also that a report was asked for or a halt sent; abortQueue leaves those
// two flags alone but ends a running read and a hardware test.
void OrvanDebugger::clearQueue()
{
    m_commandQueue.clear();
    m_busy = false;
    m_reportRequested = false;
    m_haltSent = false;
    resetStateMachine();
}

void OrvanDebugger::abortQueue()
{
    m_commandQueue.clear();
    m_readRemaining = 0;
    m_busy = false;
    resetStateMachine();
    emit signalSetIsHardwareTest(false);
}

void OrvanDebugger::resetStateMachine()
{
    // Only a running link confirms a reset. Counting one that nobody confirms would leave the
    // counter above zero, and later answers would be dropped as late.
    if (m_linkRunning)
        ++m_resetsInFlight;
    emit signalResetValues();
}

void OrvanDebugger::slotValuesReset()
{
    // Resets given while the link was not counted as running may be confirmed too, so the counter
    // must not go below zero.
    if (m_resetsInFlight > 0)
        --m_resetsInFlight;
}

bool OrvanDebugger::isLateLinkSignal() const
{
    // The state machine's signals reach this thread in the order they were given, so those that
    // come before it confirmed a reset are answers to the command that the reset dropped; the
    // queue has moved on, and they must not pass for the answers of its new head.
    return m_resetsInFlight > 0 && qobject_cast<StateMachine *>(sender()) != nullptr;
}

void OrvanDebugger::queueAbortReset(bool ackError)
{
    // The speed goes back before the reset, as the reset has to reach the module at the speed it
    // then listens to.
    if (m_downloadSpeedType != 0)
        m_commandQueue.append(step("ORVANSPEEDROUTINE", QString(), {115200}));
    m_commandQueue.append(step("ABORTRESET", ackError ? ackErrorText : QString(), {0}));
}

// Keeps the head, which may already be with the state machine and has to be found by slotIsReady,
// and drops the rest: three queued blocks become one block, the speed step and the reset. It does
// not start the queue itself.
void OrvanDebugger::abortWithReset()
{
    if (!m_commandQueue.isEmpty()) {
        DebuggerCommand head = m_commandQueue.first();
        head.data.clear();
        m_commandQueue = {head};
    }
    // An empty name stands for a block that ran out of time.
    m_abortCommand.clear();
    queueAbortReset(false);
}

// Loops until a step has to wait for an answer. The head is left in the queue then, and
// slotIsReady or slotFinalTimeout carries on from it.
int OrvanDebugger::executeNextCommand()
{
    while (!m_commandQueue.isEmpty()) {
        // A copy, because expanding or removing the head changes the list that a reference would
        // point into.
        const DebuggerCommand head = m_commandQueue.first();
        if (head.command.endsWith(QLatin1String("ROUTINE"))) {
            // The expansion has to replace the head by its steps, or the loop would meet the same
            // routine again.
            if (!expandRoutine(head))
                return 5;
            continue;
        }
        if (is(head.command, "READDOWNLOADFILE")) {
            m_commandQueue.removeFirst();
            Loader &programLoader = loader();
            const int error = programLoader.check(m_downloadFileName, m_info);
            if (error != 0) {
                // Empties the queue, so a refused file also stops the erase and download steps
                // behind it.
                failRequest(error);
                return error;
            }
            m_downloadPayload = programLoader.payload();
            continue;
        }
        if (is(head.command, "SENDACK") || is(head.command, "SET"))
            return runLocalStep(head);
        // Returning 0 after this means handed on, not done.
        emit signalExternhandler(head.command, head.attribute, head.parameter, head.data);
        return 0;
    }
    return 5;
}

int OrvanDebugger::runLocalStep(const DebuggerCommand &head)
{
    if (is(head.command, "SENDACK")) {
        // The byte 6 is the ASCII acknowledge character.
        if (m_serialIO)
            m_serialIO->write(QByteArray(1, '\x06'));
    } else {
        const int value = int(head.parameter.value(0));
        int error = 0;
        // Stays false without a port or for an unknown attribute, so both end in the failure
        // below. The error codes are set beforehand and count only then.
        bool done = false;
        const QString &what = head.attribute;
        if (!m_serialIO) {
            error = 1;
        } else if (what == QLatin1String("BAUDRATE")) {
            done = m_serialIO->setBaudRate(value);
            error = 1013;
        } else if (what == QLatin1String("DATABITS")) {
            done = m_serialIO->setDataBits(value);
            error = 1014;
        } else if (what == QLatin1String("STOPBITS")) {
            done = m_serialIO->setStopBits(value);
            error = 1015;
        } else if (what == QLatin1String("PARITY")) {
            done = m_serialIO->setParity(value);
            error = 1016;
        } else if (what == QLatin1String("FLOWCONTROL")) {
            done = m_serialIO->setFlowControl(value);
            error = 1017;
        } else if (what == QLatin1String("DATATERMINALREADY")) {
            done = m_serialIO->setDataTerminalReady(value != 0);
            error = 1;
        } else if (what == QLatin1String("REQUESTTOSEND")) {
            done = m_serialIO->setRequestToSend(value != 0);
            error = 1;
        } else {
            error = 5;
        }
        if (!done) {
            failRequest(error);
            return error;
        }
    }
    // Gives a text such as "SET BAUDRATE"; slotIsReady compares only the part before the blank.
    // Being queued, it arrives after this call has returned.
    emit signalIsReady(head.command + QLatin1Char(' ') + head.attribute);
    return 0;
}

void OrvanDebugger::slotIsReady(QString command)
{
    if (m_commandQueue.isEmpty() || isLateLinkSignal())
        return;
    // A block whose acknowledge came after its wait had run out can still finish in the link
    // thread after the queue has moved on to the abort; that late completion must not take the
    // place of the new head, whose own outcome would then be lost. Local steps add their attribute.
    if (command.section(QLatin1Char(' '), 0, 0) != m_commandQueue.first().command)
        return;
    // Taken off before any signal is given, because a receiver may add requests of its own.
    const DebuggerCommand head = m_commandQueue.takeFirst();
    const quint32 finishedBlock = head.parameter.value(0);
    // The port follows only after the module has accepted the new speed; changed earlier, its
    // answer would be read at the wrong rate.
    if (is(head.command, "ORVANSPEED") && m_serialIO)
        m_serialIO->setBaudRate(int(head.parameter.value(0)));
    const bool ranEmpty = m_commandQueue.isEmpty();
    // Cleared before the signals below, so that a receiver can start a new request at once.
    if (ranEmpty)
        m_busy = false;

    if (is(command, "ORVANBASICPROGRAM")) {
        emit signalOrvanInfoReady();
    } else if (is(command, "RESET")) {
        emit signalWasReset();
    } else if (is(command, "ERASERESET")) {
        emit signalWasReset();
        emit signalEraseFlashReady();
    } else if (is(command, "DOWNLOADRESET")) {
        emit signalDownloadEndReady();
    } else if (is(command, "ABORTRESET")) {
        emit signalAbortResetReady();
        if (head.attribute == ackErrorText) {
            // An empty m_abortCommand means that the block timed out; otherwise it holds the error
            // text the module gave, which is reported in place of the block.
            const bool blockTimedOut = m_abortCommand.isEmpty();
            emit signalFinalTimeout(blockTimedOut ? QStringLiteral("DOWNLOADABS") : m_abortCommand, blockTimedOut);
        }
    } else if (is(command, "DOWNLOADABS")) {
        if (m_totalBlocks != 0) {
            // Blocks count from 0: after block 4 of 20 this gives 5 * 100 / 20 = 25.
            m_progressPercent = int((finishedBlock + 1) * 100 / m_totalBlocks);
            emit signalUpdateProgressBar(m_progressPercent);
        }
    } else if (is(command, "ORVANSPEED")) {
        // An attribute here is the name of a command that failed earlier; its report was held back
        // until the line was at the first speed again.
        if (!head.attribute.isEmpty())
            emit signalFinalTimeout(head.attribute, false);
    } else if (is(command, "HARDWARETEST")) {
        emit signalHardwareTestEnd();
    } else if (is(command, "ONLINESTATUS")) {
        if (ranEmpty) {
            emit signalOnlineStatus(true);
        } else if (m_commandQueue.size() >= 3 && is(m_commandQueue.at(0).command, "SETORVAN1VALUESROUTINE")
                   && is(m_commandQueue.at(1).command, "SENDACK") && is(m_commandQueue.at(2).command, "ONLINESTATUS")) {
            // The first query was answered, so the second try with other line values is dropped.
            m_commandQueue.erase(m_commandQueue.begin(), m_commandQueue.begin() + 3);
        }
    } else if (is(command, "ORVANIDENTIFY")) {
        // When the memory query comes next, the type is not reported on its own.
        const bool memoryFollows = !ranEmpty && is(m_commandQueue.first().command, "ORVANMEMORYROUTINE");
        if (!memoryFollows)
            emit signalOrvanTypeDetected(m_identifiedTypeChar);
        if (!memoryFollows)
            return;
    } else if (is(command, "STARTPROGRAM")) {
        emit signalStartProgramReady();
    } else if (is(command, "CLEARALLBREAKPOINTS") || is(command, "SETBREAKPOINT") || is(command, "ENABLEBREAKPOINTS")
               || is(command, "BREAKONRUNTIMEERROR") || is(command, "NoBREAKONRUNTIMEERROR")) {
        emit signalCommandReady(0);
    } else if (is(command, "ORVANPROGRAMREPORT")) {
        emit signalOrvanProgramReportFinished();
    }
    // If the queue had run empty and a receiver filled it, request has already started it, and a
    // second start here would send the head twice. If a receiver emptied it, the busy flag has to
    // go.
    if (!ranEmpty && !m_commandQueue.isEmpty())
        executeNextCommand();
    else if (m_commandQueue.isEmpty())
        m_busy = false;
}

void OrvanDebugger::slotFinalTimeout(QString command, bool timeout)
{
    if (m_commandQueue.isEmpty() || isLateLinkSignal())
        return;
    const QString head = m_commandQueue.first().command;
    // No answer to an online query is a result, not an error, so the queue goes on.
    if (is(head, "ONLINESTATUS")) {
        m_commandQueue.removeFirst();
        if (m_commandQueue.isEmpty()) {
            m_busy = false;
            emit signalOnlineStatus(false);
            return;
        }
        const QString next = m_commandQueue.first().command;
        if (is(next, "ORVANIDENTIFY")) {
            m_commandQueue.removeFirst();
            if (m_commandQueue.isEmpty())
                m_busy = false;
            // A blank type says that no module was found.
            emit signalOrvanTypeDetected(QLatin1Char(' '));
        } else if (!is(next, "SETORVAN1VALUESROUTINE")) {
            // Silent when the second set of line values comes next, since the question is still
            // open.
            emit signalOnlineStatus(false);
        }
        executeNextCommand();
        return;
    }
    if (is(head, "DOWNLOADABS")) {
        // A module error code names the failure better than the refused block does.
        m_abortCommand = timeout ? QString() : command;
        // Comes before the abort steps are queued: the block's late answers are then dropped until
        // the reset is confirmed.
        resetStateMachine();
        m_commandQueue.clear();
        queueAbortReset(true);
        executeNextCommand();
        return;
    }
    if (timeout && isAbortResetStep()) {
        // The module answers neither the download nor the reset meant to end it: that it no
        // longer responds is the reason, not the name of the step that found it out. A speed
        // change it did not take leaves the line at its first speed.
        const bool speedChange = is(head, "ORVANSPEED");
        // The head's name was copied and both tests made beforehand, since they read the queue
        // that is emptied here.
        m_commandQueue.clear();
        if (speedChange) {
            m_commandQueue.append(step("SET", QStringLiteral("BAUDRATE"), {115200}));
            executeNextCommand();
        } else {
            m_busy = false;
        }
        emit signalFinalTimeout(QCoreApplication::translate("QObject", "Orvan module does not respond"), true);
        return;
    }
    // Copied before the queue is cleared; it names the command whose failure led to the speed
    // change.
    const QString headAttribute = m_commandQueue.first().attribute;
    if (is(head, "ORVANSPEED") && !headAttribute.isEmpty()) {
        m_commandQueue.clear();
        m_commandQueue.append(step("SET", QStringLiteral("BAUDRATE"), {115200}));
        executeNextCommand();
        emit signalFinalTimeout(headAttribute, timeout);
        return;
    }
    m_commandQueue.clear();
    const QChar type = m_info.typeChar;
    // These types, and downloads at the first speed, have no faster speed to leave, so the failure
    // is reported at once.
    if (type == QLatin1Char('T') || type == QLatin1Char('t') || type == QLatin1Char(' ') || m_downloadSpeedType == 0) {
        m_busy = false;
        emit signalFinalTimeout(command, timeout);
        return;
    }
    // The failed command travels as the attribute and is reported when this speed step ends,
    // either by slotIsReady or by the branch above.
    m_commandQueue.append(step("ORVANSPEEDROUTINE", command, {115200}));
    executeNextCommand();
}

bool OrvanDebugger::isAbortResetStep() const
{
    // The reset itself, or the return to the first speed that goes before it.
    const QString &head = m_commandQueue.first().command;
    // The queue must not be empty here. A speed step counts only when an ABORTRESET waits behind
    // it; the one that opens a download does not.
    return is(head, "ABORTRESET")
           || (is(head, "ORVANSPEED")
               && std::any_of(m_commandQueue.cbegin(), m_commandQueue.cend(),
                              [](const DebuggerCommand &queued) { return is(queued.command, "ABORTRESET"); }));
}

void OrvanDebugger::slotErrorCode(int error)
{
    if (!isLateLinkSignal())
        failRequest(error);
}

void OrvanDebugger::failRequest(int error)
{
    // Read before abortQueue empties the queue, otherwise the log could not name the failed step.
    const QString name = m_commandQueue.isEmpty() ? QStringLiteral("(no command)") : m_commandQueue.first().command;
    emit signalLog(1, QStringLiteral("slotErrorCode: %1, %2").arg(name).arg(error), 0);
    abortQueue();
    m_lastError = error;
    // Comes last, when the queue is idle and the error stored, so that a receiver can ask for it
    // or start anew.
    emit signalErrorCode(error);
}

void OrvanDebugger::slotOrvanStatusReady(QString statusText)
{
    if (isLateLinkSignal())
        return;
    applyStatusText(m_info, statusText);
    // Sectors that no flash has would have the sector view and the erase of the used sectors
    // work through millions of them: the module is taken to give no sector information.
    if (!hasPlausibleFlashSectors(m_info)) {
        // Both values are read before they are set to 0, because the signal reports what was
        // refused.
        const quint64 sectors = describedFlashSectors(m_info);
        const quint32 size = m_info.flashSectorSize;
        m_info.flashSectorCount = 0;
        m_info.flashSectorSize = 0;
        m_info.sectorMap.clear();
        emit signalFlashSectorsRefused(sectors, size);
    }
}

void OrvanDebugger::slotTokenAddrListReady(QByteArray answer)
{
    if (isLateLinkSignal())
        return;
    // The type character decides how the answer is read, so a status has to come first, as
    // download sees to.
    m_tokenAddressTable = DownloadBlocks::tokenTableFrom(answer, m_info.typeChar);
}

void OrvanDebugger::slotWasReset()
{
    emit signalWasReset();
}

void OrvanDebugger::slotProgramPaused()
{
    if (isLateLinkSignal())
        return;
    emit signalProgramPaused();
}

void OrvanDebugger::slotBreakpointOccurred()
{
    // Not tested for lateness: a running program can hit a breakpoint at any time, whatever
    // command a reset dropped.
    emit signalBreakpointOccurred();
}

void OrvanDebugger::slotWrongSecurityCode()
{
    if (isLateLinkSignal())
        return;
    emit signalWrongSecurityCode();
}

void OrvanDebugger::slotHardwareTestData(QString text)
{
    if (isLateLinkSignal())
        return;
    emit signalHardwareTestData(text);
}

void OrvanDebugger::slotComPortsInfo(QString info)
{
    m_comPortsInfo = info;
}

void OrvanDebugger::slotSetOrvanArtChar(QChar typeChar)
{
    if (isLateLinkSignal())
        return;
    // Only stored here; slotIsReady reports it when ORVANIDENTIFY ends.
    m_identifiedTypeChar = typeChar;
}
