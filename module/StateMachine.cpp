#include "module/StateMachine.h"

#include "module/AbstractSerialIO.h"
#include "module/ModuleCommandSet.h"

#include <QRegularExpression>

#include <atomic>
#include <limits>

namespace {

const QByteArray dataPrefix("!M,");
constexpr int MaxResends = 3;
constexpr int ErrorUnfitEvent = 1;
constexpr int ErrorFlashWrite = 10;
constexpr int ErrorNoMoreRetries = 1001;
constexpr int ErrorResetIncomplete = 1005;
constexpr int ErrorDownloadCrc = 1006;
constexpr int ErrorCommandFailed = 1008;
// A token address table (256 entries of up to four bytes) or a variable read (at most 256 bytes,
// three characters each) fits one frame many times over: no real answer of theirs, however many
// parts it comes in, carries more than a single frame could.
constexpr int MostDataAnswer = LinkProtocol::LargestBody;
// The module information is read from the first 28 lines of the status text, and each part of an
// answer ends its line: a real status is far below 28 frames of the largest size.
constexpr int MostStatusText = 28 * (LinkProtocol::LargestBody + 1);
// Only the end of the hardware test is looked for in its text; the text itself is handed on.
const QLatin1String testEnd("Test end:");

std::atomic<double> waitScale{1.0};

void removeDataPrefix(QByteArray &bytes)
{
    if (bytes.startsWith(dataPrefix))
        bytes.remove(0, dataPrefix.size());
}

bool is(const QString &name, const char *command)
{
    return name == QLatin1String(command);
}

// The commands that the module carries out only for a valid security code, and the code itself:
// their "no valid authorisation" is the user's code refused, not a fault of the line.
bool needsSecurityCode(const QString &name)
{
    return is(name, "USERSECURITY") || is(name, "ERASE") || is(name, "DOWNLOADINIT") || is(name, "DOWNLOADSTART")
           || is(name, "DOWNLOADABS") || is(name, "DOWNLOADEND") || is(name, "DEBUGREADVARIABLE");
}

} // namespace

StateMachine::StateMachine(AbstractSerialIO *serialIO, QObject *parent)
    : QObject(parent)
    , m_timer(this)
    , m_receiver(m_protocol)
{
    qRegisterMetaType<QVector<quint32>>("QVector<quint32>");
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &StateMachine::slotTimeout);
    attachSerialIO(serialIO);
}

void StateMachine::setWaitScale(double scale)
{
    waitScale = scale;
}

void StateMachine::attachSerialIO(AbstractSerialIO *serialIO)
{
    QMutexLocker lock(&m_mutex);
    if (m_serialIO)
        disconnect(m_serialIO, nullptr, this, nullptr);
    m_serialIO = serialIO;
    if (m_serialIO) {
        m_serialIO->readAll();
        connect(m_serialIO, &AbstractSerialIO::signalReadyRead, this, &StateMachine::slotReadyRead);
    }
}

void StateMachine::detachSerialIO()
{
    QMutexLocker lock(&m_mutex);
    if (m_serialIO)
        disconnect(m_serialIO, nullptr, this, nullptr);
    m_serialIO = nullptr;
}

StateMachine::State StateMachine::state()
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

QChar StateMachine::typeChar()
{
    QMutexLocker lock(&m_mutex);
    return m_typeChar;
}

void StateMachine::slotExternhandler(QString command, QString attribute, QVector<quint32> parameter,
                                     QByteArray data)
{
    QMutexLocker lock(&m_mutex);
    m_incoming = ModuleCommand{command, attribute, parameter, data};
    handleEvent(Event::NewCommand);
}

void StateMachine::slotSendHaltNow()
{
    QMutexLocker lock(&m_mutex);
    m_halt = true;
    if (m_serialIO)
        m_serialIO->write(LinkProtocol::encodeFrame('H', 0, QString(), QByteArray()));
}

void StateMachine::slotResetValues()
{
    QMutexLocker lock(&m_mutex);
    dropCommandInProgress();
    resetValues();
    emit signalValuesReset();
}

void StateMachine::slotSetIsHardwareTest(bool isHardwareTest)
{
    QMutexLocker lock(&m_mutex);
    m_hardwareTest = isHardwareTest;
}

void StateMachine::slotSetInstanceName(QString instanceName)
{
    QMutexLocker lock(&m_mutex);
    m_protocol.setInstanceName(instanceName);
}

void StateMachine::slotReadyRead()
{
    QMutexLocker lock(&m_mutex);
    if (!m_serialIO)
        return;
    m_receiver.append(m_serialIO->readAll());
    LinkReceiver::Item item;
    while (m_receiver.next(&item, m_hardwareTest)) {
        switch (item.kind) {
        case LinkReceiver::Item::Acknowledge:
            m_acknowledge = LinkProtocol::Ack;
            handleEvent(Event::Acknowledge);
            break;
        case LinkReceiver::Item::NegativeAcknowledge:
            m_acknowledge = LinkProtocol::Nak;
            handleEvent(Event::Acknowledge);
            break;
        case LinkReceiver::Item::Reply:
            if (m_serialIO)
                m_serialIO->write(item.data);
            break;
        case LinkReceiver::Item::Answer:
            m_answer = item.data;
            if (m_hardwareTest)
                handleEvent(Event::Answer);
            else
                classifyAnswer();
            break;
        }
    }
}

void StateMachine::classifyAnswer()
{
    if (m_answer.size() < 5 || !m_answer.startsWith("!Q,")) {
        handleEvent(Event::Answer);
        return;
    }
    quint32 code = 0;
    if (!LinkProtocol::parseHex(m_answer.constData() + 3, 2, &code))
        code = 0;
    // No command can be failed by a module error code that comes before its acknowledge, or
    // when none is in progress: such a status belongs to a command given up before.
    if (code <= 0x0F || m_state == INAKTIVE || m_state == WAITQUITTANCE) {
        handleEvent(Event::Status);
        return;
    }
    if (code == 0x1F) {
        log(QStringLiteral("Flash Write-Error"));
        resetValues();
        emit signalErrorSM(ErrorFlashWrite);
        return;
    }
    if (code == 0x2D && needsSecurityCode(m_command.name))
        emit signalWrongSecurityCode();
    log(QStringLiteral("Timeout(0) %1, %2").arg(m_command.name).arg(m_currentWait));
    const QString codeText = QString::fromLatin1(m_answer.mid(3, 2)) + QLatin1Char('H');
    resetValues();
    emit signalFinalTimeout(codeText, false);
}

void StateMachine::handleEvent(Event event)
{
    bool quiet = false;
    if (event == Event::Answer || event == Event::Status) {
        if (m_answer.startsWith(LinkProtocol::Greeting))
            m_dropped = Dropped(); // the module started anew: nothing more comes of what it had
        if (m_answer.startsWith(LinkProtocol::Greeting) && !ModuleCommandSet::isResetFamily(m_command.name)) {
            m_answer.clear();
            emit signalWasReset();
            quiet = true;
        } else if (m_answer.startsWith("!AB,S")) {
            emit signalBreakpointOccurred();
            emit signalDebugData(m_answer);
            m_answer.clear();
            quiet = true;
        }
    }
    if (m_halt) {
        if (event == Event::Acknowledge && m_state != WAITQUITTANCE) {
            m_acknowledge = ' ';
            return;
        }
        if (event == Event::Status && m_state != WAITSTATUS) {
            m_halt = false;
            m_answer.clear();
            return;
        }
    }
    // A runtime error report is the program's own news unless a step or pause waits for it.
    if (event == Event::Answer && m_answer.startsWith("!AR,S") && !ModuleCommandSet::endsWithStopReport(m_command.name)) {
        emit signalDebugDataRuntimeError(m_answer);
        m_answer.clear();
        quiet = true;
    }
    dispatch(event, quiet);
}

void StateMachine::dispatch(Event event, bool quiet)
{
    if (event != Event::NewCommand) {
        // While late answers of a dropped or twice sent command may come, what does not fit is
        // theirs and no fault of the line.
        quiet = quiet || m_dropped.active || m_resent;
        if (m_holding)
            return onHeldEvent(event);
    }
    switch (m_state) {
    case INAKTIVE:
        if (event == Event::NewCommand)
            startCommand();
        else if (event == Event::Status)
            m_dropped.owesStatus = false;
        return;
    case WAITQUITTANCE:
        if (event == Event::Acknowledge)
            return onAcknowledge();
        break;
    case WAITSTATUS:
        if (event == Event::Status) {
            m_statusInDoubt = m_dropped.owesStatus;
            return onStatus();
        }
        break;
    case WAITANSWER:
        if (event == Event::Status && m_statusInDoubt) {
            // A second status: both the dropped command's and this one's are in, and the answer
            // that follows is this one's.
            m_statusInDoubt = false;
            m_dropped.owesStatus = false;
            restartFinalWait();
            return;
        }
        if (event == Event::Answer) {
            if (!ModuleCommandSet::canTakeAnswer(m_command.name, m_answer, m_answerParts == 0))
                return onStaleAnswer();
            ++m_answerParts;
            return onAnswer();
        }
        break;
    }
    if (!quiet)
        emit signalErrorSM(ErrorUnfitEvent);
}

void StateMachine::startCommand()
{
    // The module sends an answer again when it misses our acknowledge; a copy that comes after
    // this command has started still carries the number already seen and must not count as its answer.
    const int lastSequence = m_protocol.lastSequence();
    resetValues();
    m_protocol.setLastSequence(lastSequence);
    m_retryCount = 0;
    m_command = m_incoming;
    ModuleCommandSet::Body body;
    if (m_dropped.owesStatus && !m_dropped.statusDue.hasExpired()
        && ModuleCommandSet::buildBody(m_command, m_typeChar, &body) == 0) {
        // The module acknowledged the dropped command and owes its status, which would pass for
        // this command's: this one goes out once that status has come, or its time is up.
        m_holding = true;
        m_state = WAITQUITTANCE;
        m_timer.start(int(qMax<qint64>(1, m_dropped.statusDue.remainingTime())));
        return;
    }
    sendOrFail();
}

void StateMachine::sendOrFail()
{
    const int error = sendCurrentCommand();
    if (error != 0) {
        resetValues();
        emit signalErrorSM(error);
    }
}

void StateMachine::onHeldEvent(Event event)
{
    // The dropped command's acknowledge, status or answers: once its status is in (or the module
    // started anew, which forgets it), nothing of it can pass for the held command's status.
    if (event == Event::Status)
        m_dropped.owesStatus = false;
    m_acknowledge = ' ';
    m_answer.clear();
    if (!m_dropped.owesStatus) {
        m_holding = false;
        m_timer.stop();
        sendOrFail();
    }
}

int StateMachine::sendCurrentCommand()
{
    ModuleCommandSet::Body body;
    const int error = ModuleCommandSet::buildBody(m_command, m_typeChar, &body);
    if (error != 0)
        return error;
    if (is(m_command.name, "ORVANIDENTIFY"))
        m_statusText.clear();
    if (is(m_command.name, "DEBUGREADVARIABLE"))
        m_variableBuffer.clear();
    if (m_serialIO)
        m_serialIO->write(LinkProtocol::encodeFrame(body.first, body.second, body.parameters, body.data));
    m_state = WAITQUITTANCE;
    startWait(ModuleCommandSet::acknowledgeWait(m_command));
    if (m_serialIO && is(m_command.name, "ONLINESTATUS"))
        m_serialIO->waitForBytesWritten(200);
    return 0;
}

void StateMachine::onAcknowledge()
{
    m_timer.stop();
    const bool positive = m_acknowledge == LinkProtocol::Ack;
    m_acknowledge = ' ';
    if (positive) {
        m_state = WAITSTATUS;
        startWait(ModuleCommandSet::statusWait(m_command, m_typeChar));
        return;
    }
    if (m_retryCount >= MaxResends) {
        resetValues();
        emit signalErrorSM(ErrorNoMoreRetries);
        return;
    }
    ++m_retryCount;
    sendCurrentCommand();
}

void StateMachine::onStatus()
{
    m_timer.stop();
    switch (ModuleCommandSet::ending(m_command.name)) {
    case ModuleCommandSet::Ending::Status:
        finishCommand();
        break;
    case ModuleCommandSet::Ending::Speed:
        m_state = INAKTIVE;
        settleAfterCommand();
        emit signalIsReady(m_command.name);
        break;
    case ModuleCommandSet::Ending::HardwareTest:
        m_state = WAITANSWER;
        m_hardwareTest = true;
        startWait(ModuleCommandSet::finalWait(m_command, m_typeChar));
        break;
    case ModuleCommandSet::Ending::FinalAnswer:
        m_state = WAITANSWER;
        startWait(ModuleCommandSet::finalWait(m_command, m_typeChar));
        if (is(m_command.name, "DOWNLOADRESET") && m_command.parameters.size() >= 2 && m_serialIO)
            m_serialIO->setBaudRate(int(m_command.parameters.at(1)));
        break;
    }
}

void StateMachine::onAnswer()
{
    const QString &name = m_command.name;
    if (ModuleCommandSet::isResetFamily(name)) {
        if (m_answer.startsWith(LinkProtocol::Greeting)) {
            m_timer.stop();
            m_answer.clear();
            finishCommand();
        } else {
            const int end = m_answer.indexOf('\0');
            log(QString::fromLatin1(end < 0 ? m_answer : m_answer.left(end)));
            emit signalErrorSM(ErrorResetIncomplete);
        }
    } else if (is(name, "GETTOKENADDRLIST")) {
        m_timer.stop();
        removeDataPrefix(m_answer);
        if (!partFits(m_tokenList.size(), MostDataAnswer))
            return;
        m_tokenList.append(m_answer);
        if (m_answer.endsWith(';')) {
            emit signalTokenAddrListReady(m_tokenList);
            finishCommand();
        } else {
            restartFinalWait();
        }
    } else if (is(name, "HARDWARETEST")) {
        m_timer.stop();
        const QString text = QString::fromLatin1(m_answer);
        emit signalHardwareTestData(text);
        // What is kept of the text before is just enough to find an end cut between two reads.
        const QString searched = m_testTextTail + text;
        m_testEndSeen = m_testEndSeen || searched.contains(testEnd);
        m_testTextTail = searched.right(testEnd.size() - 1);
        if (m_testEndSeen && m_answer.endsWith('\n')) {
            m_hardwareTest = false;
            finishCommand();
        } else {
            restartFinalWait();
        }
    } else if (is(name, "DOWNLOADEND")) {
        m_timer.stop();
        if (m_answer.startsWith("!MB")) {
            m_state = INAKTIVE;
            settleAfterCommand();
            emit signalIsReady(name);
        } else {
            emit signalErrorSM(ErrorDownloadCrc);
        }
    } else if (is(name, "ORVANIDENTIFY") || is(name, "ORVANMEMORY") || is(name, "ORVANBASICPROGRAM")) {
        onPartOfStatusText(is(name, "ORVANIDENTIFY"));
    } else if (is(name, "ORVANPROGRAMREPORT")) {
        m_timer.stop();
        emit signalOrvanProgramReport(m_answer);
        finishCommand();
    } else if (is(name, "DEBUGREADVARIABLE")) {
        m_timer.stop();
        if (!partFits(m_variableBuffer.size(), MostDataAnswer))
            return;
        m_variableBuffer.append(m_answer);
        if (!m_answer.endsWith(';')) {
            restartFinalWait();
            return;
        }
        removeDataPrefix(m_variableBuffer);
        finishCommand();
        emit signalVariableData(m_variableBuffer);
    } else if (is(name, "CALCSYSADDR")) {
        m_timer.stop();
        removeDataPrefix(m_answer);
        const QByteArray address = m_answer;
        finishCommand();
        emit signalCalcSystemAddress(address);
    } else if (is(name, "DEBUGSTEPALL") || is(name, "DEBUGSTEPOVER") || is(name, "DEBUGSTEPTASK")
               || is(name, "PAUSEPROGRAM")) {
        onStopReport();
    }
}

void StateMachine::onPartOfStatusText(bool identify)
{
    m_timer.stop();
    if (!partFits(m_statusText.size() + 1, MostStatusText))
        return;
    m_statusText += QString::fromLatin1(m_answer) + QLatin1Char('\n');
    if (!m_answer.endsWith(';')) {
        restartFinalWait();
        return;
    }
    if (identify) {
        const QStringList parts =
            QString::fromLatin1(m_answer).split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
        m_typeChar = parts.size() >= 8 ? parts.at(7).at(0) : QLatin1Char(' ');
        emit signalOrvanArtChar(m_typeChar);
    } else if (is(m_command.name, "ORVANBASICPROGRAM")) {
        emit signalOrvanStatusReady(m_statusText);
    }
    finishCommand();
}

bool StateMachine::partFits(int gathered, int most)
{
    if (gathered + m_answer.size() <= most)
        return true;
    // A module that does not end its answer would otherwise keep the command and the memory it
    // fills for as long as it sends; what it sends from now on is a dropped command's.
    log(QStringLiteral("Answer too long %1, %2").arg(m_command.name).arg(most));
    dropCommandInProgress();
    resetValues();
    m_statusText.clear();
    m_variableBuffer.clear();
    emit signalErrorSM(ErrorCommandFailed);
    return false;
}

void StateMachine::onStopReport()
{
    m_timer.stop();
    const bool pause = is(m_command.name, "PAUSEPROGRAM");
    if (m_answer.startsWith("!AR,S")) {
        emit signalDebugDataRuntimeError(m_answer);
    } else if (m_answer.startsWith("!AE,S")) {
        emit signalDebugData(m_answer);
    } else if (m_answer.startsWith("!AH,S") && !pause) {
        emit signalProgramPaused();
        emit signalDebugData(m_answer);
    }
    if (pause) {
        emit signalProgramPaused();
        emit signalDebugData(m_answer);
    }
    m_answer.clear();
    finishCommand();
}

void StateMachine::onStaleAnswer()
{
    const bool report = m_answer.isEmpty(); // the program's own report, handed on already
    m_answer.clear();
    if (!report && m_statusInDoubt && m_answerParts == 0) {
        // The dropped command's answer follows its status: the status just taken was that one's,
        // and this command's own is still to come.
        m_statusInDoubt = false;
        m_dropped.owesStatus = false;
        m_state = WAITSTATUS;
        startWait(ModuleCommandSet::statusWait(m_command, m_typeChar));
    }
}

void StateMachine::slotTimeout()
{
    QMutexLocker lock(&m_mutex);
    if (m_holding) {
        // The dropped command's status did not come in its time; it is not awaited any longer.
        m_holding = false;
        sendOrFail();
        return;
    }
    const QString name = m_command.name;
    if (is(name, "ONLINESTATUS")) {
        log(QStringLiteral("Timeout(1) %1, %2").arg(name).arg(m_currentWait));
        dropCommandInProgress();
        resetValues();
        emit signalFinalTimeout(name, true);
        return;
    }
    switch (m_state) {
    case INAKTIVE:
        return;
    case WAITQUITTANCE:
        if (is(name, "DOWNLOADABS")) {
            log(QStringLiteral("Timeout(2) %1, %2").arg(name).arg(m_currentWait));
            emit signalFinalTimeout(name, true);
        } else if (m_retryCount < MaxResends) {
            ++m_retryCount;
            m_resent = true;
            sendCurrentCommand();
        } else {
            failForGood("Timeout(3) %1, %2");
        }
        return;
    case WAITSTATUS:
    case WAITANSWER:
        failForGood("Timeout(4) %1, %2");
        return;
    }
}

void StateMachine::failForGood(const char *step)
{
    const QString name = m_command.name;
    log(QString::fromLatin1(step).arg(name).arg(m_currentWait));
    dropCommandInProgress();
    resetValues();
    // A frame cut off by the failed exchange would swallow the next command's acknowledge.
    m_receiver.clear();
    emit signalFinalTimeout(name, true);
    m_hardwareTest = false;
}

void StateMachine::resetValues()
{
    m_state = INAKTIVE;
    m_command = ModuleCommand();
    m_retryCount = 0;
    m_testEndSeen = false;
    m_testTextTail.clear();
    m_answer.clear();
    m_halt = false;
    m_tokenList.clear();
    m_timer.stop();
    m_protocol.reset();
    m_holding = false;
    m_statusInDoubt = false;
    m_resent = false;
    m_answerParts = 0;
}

void StateMachine::dropCommandInProgress()
{
    // A held command never went out; the record of the one dropped before it stays.
    if (m_state == INAKTIVE || m_holding)
        return;
    const bool acknowledged = m_state == WAITSTATUS;
    m_dropped.active = true;
    m_dropped.carried = false;
    m_dropped.owesStatus = m_dropped.owesStatus || m_state == WAITQUITTANCE || acknowledged || m_statusInDoubt;
    // Only an acknowledged command is known to answer: its status may come until its wait is up.
    m_dropped.statusDue = QDeadlineTimer(acknowledged && m_timer.isActive() ? m_timer.remainingTime() : 0);
}

void StateMachine::settleAfterCommand()
{
    // A status taken in doubt leaves one owed, the dropped command's or this one's own; a command
    // sent twice may be answered twice. One command later a status that has not come is lost.
    if (m_resent || (m_statusInDoubt && !m_dropped.carried))
        m_dropped = Dropped{true, true, QDeadlineTimer(0), true};
    else
        m_dropped = Dropped();
    m_statusInDoubt = false;
    m_resent = false;
}

void StateMachine::startWait(int msecs)
{
    m_currentWait = msecs;
    if (msecs <= 0)
        m_timer.stop();
    else
        m_timer.start(int(qBound(1.0, msecs * waitScale, double(std::numeric_limits<int>::max()))));
}

void StateMachine::restartFinalWait()
{
    startWait(ModuleCommandSet::finalWait(m_command, m_typeChar));
}

void StateMachine::finishCommand()
{
    m_halt = false;
    m_state = INAKTIVE;
    const QString name = m_command.name;
    m_command.name.clear();
    settleAfterCommand();
    emit signalIsReady(name);
}

void StateMachine::log(const QString &text)
{
    emit signalLog(1, text, 0);
}
