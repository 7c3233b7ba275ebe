/*
 * Starts the operations of a debugging session and turns the module's answers into signals.
 * Commands are normally refused with a nonzero code while others are pending, and otherwise go to
 * request() as a short list; the result arrives later in a slot. Some operations keep state in
 * members across several exchanges: a task step first fetches the process number, a long read
 * queues its next chunk from the answer to the last one, and a variable address may need a program
 * report and a calculation before it is emitted.
 */
#include "module/OrvanDebugger.h"

// The debugging session: run, steps, pause, breakpoints, program reports, stop positions,
// variable addresses and reads of variables and flash.

namespace {

constexpr quint32 readChunk = 256;

bool is(const QString &name, const char *command)
{
    return name == QLatin1String(command);
}

DebuggerCommand command(const char *name, const QString &attribute = QString(), QVector<quint32> parameter = {0})
{
    return DebuggerCommand{QLatin1String(name), attribute, parameter, QByteArray()};
}

// An answer up to its first ';', split at ','.
QList<QByteArray> fieldsOf(const QByteArray &answer)
{
    // An answer without ';' is used whole, and an empty one still yields a single empty field.
    const int end = answer.indexOf(';');
    return (end < 0 ? answer : answer.left(end)).split(',');
}

quint32 hexField(const QList<QByteArray> &fields, int index)
{
    // A missing field or one that is not hexadecimal reads as 0, so callers cannot tell it from a
    // real 0.
    return fields.value(index).trimmed().toUInt(nullptr, 16);
}

} // namespace

bool OrvanDebugger::isStepRunning() const
{
    // The command being carried out stays at the head of the queue until it is done, so the head
    // of a busy queue tells what the module is working on.
    if (!m_busy || m_commandQueue.isEmpty())
        return false;
    const QString &head = m_commandQueue.first().command;
    return is(head, "DEBUGSTEPALL") || is(head, "DEBUGSTEPOVER") || is(head, "DEBUGSTEPTASK");
}

int OrvanDebugger::startProgram()
{
    if (hasPendingCommands())
        return 1;
    return request({command("STARTPROGRAM")});
}

int OrvanDebugger::debugStepAll()
{
    if (hasPendingCommands())
        return 1;
    // Each new step re-arms the halt, so that pauseProgram() can send one for it.
    m_haltSent = false;
    return request({command("DEBUGSTEPALL")});
}

int OrvanDebugger::debugStepOver()
{
    if (hasPendingCommands())
        return 1;
    m_haltSent = false;
    return request({command("DEBUGSTEPOVER")});
}

int OrvanDebugger::debugStepTask()
{
    if (hasPendingCommands())
        return 1;
    m_haltSent = false;
    // The report must be answered first: its slot stores the process number, which
    // DEBUGSTEPTASKROUTINE reads only when it reaches the head.
    return request({command("ORVANPROGRAMREPORT"), command("DEBUGSTEPTASKROUTINE")});
}

int OrvanDebugger::pauseProgram()
{
    // A step waits for its stop without limit; only the immediate halt frame ends it early.
    if (isStepRunning()) {
        // Further pause calls during the same step succeed without sending a second halt.
        if (!m_haltSent) {
            m_haltSent = true;
            emit signalSendHaltNow();
        }
        return 0;
    }
    if (hasPendingCommands())
        return 1;
    return request({command("PAUSEPROGRAM")});
}

int OrvanDebugger::requestProgramReport()
{
    if (hasPendingCommands())
        return 9;
    // Task steps and address lookups also ask for reports. This flag marks the one whose content
    // the caller wants to see signalled.
    m_reportRequested = true;
    return request({command("ORVANPROGRAMREPORT")});
}

int OrvanDebugger::setIntPcMode(quint8 mode)
{
    if (hasPendingCommands())
        return 9;
    m_intPcMode = mode;
    return request({command("SETINTPCMODE", QString(), {mode})});
}

int OrvanDebugger::setBreakOnRuntimeError()
{
    if (hasPendingCommands())
        return 1;
    return request({command("BREAKONRUNTIMEERROR")});
}

int OrvanDebugger::clearBreakOnRuntimeError()
{
    if (hasPendingCommands())
        return 1;
    return request({command("NoBREAKONRUNTIMEERROR")});
}

int OrvanDebugger::setBreakpoint(quint32 address, quint32 passCount)
{
    if (hasPendingCommands())
        return 1;
    return request({command("SETBREAKPOINT", QString(), {address, passCount})});
}

int OrvanDebugger::enableBreakpoints()
{
    if (hasPendingCommands())
        return 1;
    return request({command("ENABLEBREAKPOINTS")});
}

int OrvanDebugger::clearAllBreakpoints()
{
    // A task step in flight with its report waiting: the breakpoints go before the report.
    if (m_busy && m_commandQueue.size() == 2 && is(m_commandQueue.at(0).command, "DEBUGSTEPTASK")
        && is(m_commandQueue.at(1).command, "ORVANPROGRAMREPORT")) {
        m_commandQueue.insert(1, command("CLEARALLBREAKPOINTS"));
        return 0;
    }
    if (hasPendingCommands())
        return 1;
    return request({command("CLEARALLBREAKPOINTS")});
}

// Reads in chunks of up to 256 bytes. m_readRemaining counts the bytes not yet asked for, so 600
// bytes are fetched as 256, 256 and 88, with 344, 88 and finally 0 remaining. slotVariableData()
// queues each chunk after the first.
int OrvanDebugger::readVariable(quint32 address, quint32 length)
{
    if (hasPendingCommands())
        return 9;
    m_readTotalLength = length;
    m_readAddress = address;
    m_readData.clear();
    if (length == 0) {
        // Nothing to fetch: the caller still gets its answer rather than a read that never ends.
        m_readRemaining = 0;
        emit signalEvaluateVariableProgress(100);
        emit signalEvaluateVariableData(m_readData);
        return 0;
    }
    const quint32 chunk = qMin(length, readChunk);
    m_readRemaining = length - chunk;
    return request({command("DEBUGREADVARIABLEROUTINE", QString(), {address, chunk})});
}

// Reads from the data area of the flash, with offset counted from its start. It returns 8 without
// valid debug data and 7 when the offset lies beyond the area or the address does not fit 32 bits.
int OrvanDebugger::readFlashMemory(quint32 offset, quint32 length)
{
    if (!isValid())
        return 8;
    const int generation = deviceGenerationOf(m_info.typeChar);
    quint64 start = 0;
    quint64 areaSize = 0;
    if (generation == 4 || generation == 5) {
        start = m_info.dataFlashBase;
        areaSize = m_info.dataFlashSize;
    } else {
        start = loader().flashDataBase(m_info);
        // The area is as large as the flash but ends with the program flash.
        const quint64 flashEnd = quint64(m_info.programFlashBase) + m_info.flashSize;
        // A start at or past the end of the flash gives an area of 0 rather than an unsigned
        // wrap-around.
        areaSize = start < flashEnd ? flashEnd - start : 0;
    }
    // An offset equal to the area size passes; the length is then cut to 0 and readVariable()
    // answers at once with no data.
    if (offset > areaSize)
        return 7;
    const quint64 available = areaSize - offset;
    const quint64 address = start + offset;
    if (address > 0xFFFFFFFFu)
        return 7;
    // The length is cut at the end of the area: with 0x1000 bytes, offset 0xF00 and length 0x200,
    // only 0x100 bytes are read.
    return readVariable(quint32(address), quint32(qMin<quint64>(length, available)));
}

// Answers through signalVariableAddr(). With storage kind 0 the address is final and is emitted
// before the return, as 0 when the variable is not found. Other kinds depend on the task, so a
// report is fetched for its number and calcSystemAddress() asks the module; type and length wait
// in the members until that answer comes.
int OrvanDebugger::requestVariableAddress(const QString &name, int line, const QString &sourceFile, quint8 flag)
{
    m_variableAddress = 0;
    m_variableType = 0;
    m_variableLength = 0;
    m_variableKind = 0;
    if (isValid()) {
        const bool globalOnly = flag == 1;
        const VariableAddress found = variableAddress(name, line, sourceFile, globalOnly);
        m_variableAddress = found.address;
        m_variableKind = found.storageKind;
        if (found.address != 0) {
            m_variableType = variableType(name, line, sourceFile, globalOnly);
            m_variableLength = variableLength(name, line, sourceFile, globalOnly);
        }
    }
    if (m_variableKind != 0) {
        if (hasPendingCommands())
            return 1;
        // The unique connection keeps the slot from running twice for one report if an earlier
        // connection still exists.
        connect(this, &OrvanDebugger::signalOrvanProgramReportFinished, this,
                &OrvanDebugger::slotVariableAddressTasknumReceived, Qt::UniqueConnection);
        return request({command("ORVANPROGRAMREPORT")});
    }
    emit signalVariableAddr(m_variableAddress, m_variableType, m_variableLength);
    return 0;
}

int OrvanDebugger::calcSystemAddress(quint32 address, int kind, quint32 taskNumber)
{
    if (hasPendingCommands())
        return 1;
    // Only kinds 1 and 2 have a calculation, sent as "D" and "V"; for any other kind nothing is
    // queued.
    if (kind != 1 && kind != 2)
        return 0;
    return request({command("CALCSYSADDR", kind == 1 ? QStringLiteral("D") : QStringLiteral("V"), {address, taskNumber})});
}

void OrvanDebugger::loadDebugInfo(const QString &programFile)
{
    // The old tables are declared invalid before loading, so a failed load leaves the session
    // inactive instead of working on the previous program.
    setValid(false);
    emit signalDebugSessionActive(false);
    load(programFile, m_info);
    if (isValid())
        emit signalDebugSessionActive(true);
}

void OrvanDebugger::clearDebugInfo()
{
    setValid(false);
    emit signalDebugSessionActive(false);
}

QList<DebuggerCommand> OrvanDebugger::sessionRoutine(const DebuggerCommand &routine) const
{
    QList<DebuggerCommand> list;
    if (is(routine.command, "DEBUGSTEPTASKROUTINE")) {
        // The process number is passed on as the module wrote it, cut at the first zero byte.
        const int end = m_processNumberText.indexOf('\0');
        const QByteArray task = end < 0 ? m_processNumberText : m_processNumberText.left(end);
        list << command("DEBUGSTEPTASK", QString::fromLatin1(task));
    } else if (is(routine.command, "DEBUGREADVARIABLEROUTINE")) {
        // The code is repeated before every chunk, because each chunk is a routine of its own.
        if (!m_securityCode.isEmpty())
            list << command("USERSECURITY", m_securityCode);
        list << command("DEBUGREADVARIABLE", QString(), routine.parameter);
    }
    return list;
}

void OrvanDebugger::slotOrvanProgramReport(QByteArray report)
{
    if (isLateLinkSignal())
        return;
    const QList<QByteArray> fields = fieldsOf(report);
    // This is stored for every report, requested or not, since task steps and address lookups
    // depend on it.
    if (fields.size() > 3)
        m_processNumberText = fields.at(3).trimmed();
    if (!m_reportRequested)
        return;
    m_reportRequested = false;
    const QByteArray state = fields.value(1).trimmed();
    const char letter = state.isEmpty() ? 0 : state.at(0);
    const auto processNumber = uchar(hexField(fields, 3) & 0xFF);
    const quint32 bip = hexField(fields, 4);
    const bool running = letter == 'L';
    // State L means a running program and S a stopped one; with any other letter there is no valid
    // program. A source position is looked up only for a stopped program with a nonzero
    // instruction pointer.
    const bool validProgram = letter == 'L' || letter == 'S';
    emit signalProgramReport(running, validProgram, processNumber, bip);
    if (isValid() && validProgram && !running && bip != 0) {
        const SourcePosition position = sourceLocation(bip);
        emit signalBasicInstructionPointerChanged(position.fileName, int(position.line));
    }
}

void OrvanDebugger::reportStop(const QByteArray &report, bool runtimeError)
{
    if (!isValid())
        return;
    const QList<QByteArray> fields = fieldsOf(report);
    // The error number goes out before the position, so receivers know the reason when the
    // position changes.
    if (runtimeError)
        emit signalBreakOnRuntimeErrorOccurred(int(hexField(fields, 2) & 0xFFFF));
    const SourcePosition position = sourceLocation(hexField(fields, 4));
    emit signalBasicInstructionPointerChanged(position.fileName, int(position.line));
}

void OrvanDebugger::slotDebugData(QByteArray report)
{
    // A breakpoint is where the program stands whichever command waited; the stop that ends a
    // step or pause is that command's answer.
    if (!report.startsWith("!AB,S") && isLateLinkSignal())
        return;
    reportStop(report, false);
}

void OrvanDebugger::slotDebugDataRuntimeError(QByteArray report)
{
    reportStop(report, true);
}

void OrvanDebugger::slotVariableData(QByteArray data)
{
    if (!isValid() || isLateLinkSignal())
        return;
    // Bytes beyond those asked for are none of the read's: a read of the whole flash must not
    // become many times its size.
    const qint64 asked = qint64(m_readTotalLength) - m_readRemaining;
    for (const QByteArray &field : fieldsOf(data)) {
        if (m_readData.size() >= asked)
            break;
        const QByteArray byte = field.trimmed();
        // A byte is one or two hex digits; empty, longer or unreadable fields are skipped.
        if (byte.isEmpty() || byte.size() > 2)
            continue;
        bool ok = false;
        const uint value = byte.toUInt(&ok, 16);
        if (ok)
            m_readData.append(char(value));
    }
    if (m_readRemaining != 0) {
        // For 600 bytes the progress goes 43, 86 and then 100.
        emit signalEvaluateVariableProgress(
            uint(100 - quint64(m_readRemaining) * 100 / qMax<quint32>(m_readTotalLength, 1)));
        // A full step is right here because a chunk shorter than readChunk can only be the last.
        m_readAddress += readChunk;
        const quint32 chunk = qMin(m_readRemaining, readChunk);
        m_readRemaining -= chunk;
        // This must be taken before the append, which makes the queue non-empty in every case.
        const bool idle = m_commandQueue.isEmpty();
        m_commandQueue.append(command("DEBUGREADVARIABLEROUTINE", QString(), {m_readAddress, chunk}));
        // A queue that still runs takes the next chunk in its turn.
        if (idle)
            startQueue();
        return;
    }
    emit signalEvaluateVariableProgress(100);
    emit signalEvaluateVariableData(m_readData);
}

void OrvanDebugger::slotVariableAddressTasknumReceived()
{
    // The connection serves one lookup; left in place, every later report would start another
    // address calculation.
    disconnect(this, &OrvanDebugger::signalOrvanProgramReportFinished, this,
               &OrvanDebugger::slotVariableAddressTasknumReceived);
    bool ok = false;
    const qint64 task = m_processNumberText.trimmed().toLongLong(&ok, 16);
    // Without a readable task number the lookup ends here, and no address is signalled.
    if (!ok || task < 0)
        return;
    calcSystemAddress(m_variableAddress, m_variableKind, quint32(task));
}

void OrvanDebugger::slotSystemAddressReceived(QByteArray answer)
{
    if (isLateLinkSignal())
        return;
    const int end = answer.indexOf(';');
    const quint32 address = (end < 0 ? answer : answer.left(end)).trimmed().toUInt(nullptr, 16);
    emit signalVariableAddr(address, m_variableType, m_variableLength);
}
