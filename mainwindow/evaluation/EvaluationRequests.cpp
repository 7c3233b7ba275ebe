/*
 * Works off a queue of expression, string and flash reads, one at a time. A request moves from the
 * queue to m_current, and the parser runs until it needs a symbol; the symbol's address is asked
 * for, then its bytes are read. Numbers are fed back to the parser, which may want another symbol,
 * until a result or a reason is delivered and the next request starts. m_phase tells which answer
 * is awaited, two counters how many are still owed, including those of forgotten requests, and
 * m_lock marks a string or flash read with a progress display.
 */
#include "mainwindow/evaluation/EvaluationRequests.h"

#include "app/settings/IdeSettings.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/evaluation/EvaluationLink.h"
#include "mainwindow/evaluation/EvaluationTexts.h"
#include "mainwindow/evaluation/VariableBytes.h"
#include "module/ErrorCodes.h"
#include "module/OrvanDebugger.h"
#include "module/WatchExpressionParser.h"
#include "views/EvaluateExpressionInterface.h"

#include <limits>

using namespace VariableBytes;

namespace {

// One more than the largest 32-bit address, 4294967296, so it needs 64 bits.
constexpr quint64 addressSpace = quint64(std::numeric_limits<quint32>::max()) + 1;

} // namespace

EvaluationRequests::EvaluationRequests(EvaluationLink &link, const ControlState &control, const IdeSettings &settings)
    : m_link(link)
    , m_control(control)
    , m_settings(settings)
{
    // Answers always come from the event loop, also those the link gives within a request.
    connect(&link, &EvaluationLink::signalVariableAddr, this, &EvaluationRequests::slotVariableAddress,
            Qt::QueuedConnection);
    connect(&link, &EvaluationLink::signalEvaluateVariableData, this, &EvaluationRequests::slotEvaluateVariableData,
            Qt::QueuedConnection);
    connect(&link, &EvaluationLink::signalEvaluateVariableProgress, this, &EvaluationRequests::slotEvaluatePercentage,
            Qt::QueuedConnection);
    connect(&link, &EvaluationLink::signalWrongSecurityCode, this,
            &EvaluationRequests::slotReadVariableWrongSecurityCode, Qt::QueuedConnection);
    connect(
        &link, &EvaluationLink::signalFinalTimeout, this,
        [this](const QString &error, bool) { slotEvaluateFlashTimeout(error); }, Qt::QueuedConnection);
    // Direct, so the counters are cleared within the call that dropped the queue. Queued, it could
    // wipe the count of a request made in the meantime.
    connect(&link, &EvaluationLink::signalQueueDropped, this, &EvaluationRequests::slotQueueDropped,
            Qt::DirectConnection);
}

bool EvaluationRequests::hasStopLocation() const
{
    return m_control.instructionPointerLine >= 0;
}

int EvaluationRequests::headerSize() const
{
    // The size of the length field in front of a string's characters, used both for reading the
    // header and for decoding it.
    return OrvanDebugger::deviceGeneration(m_control.moduleTypeChar) == 1 ? 2 : 4;
}

void EvaluationRequests::evaluate(EvaluateExpressionInterface *target, const QString &expression)
{
    if (!m_link.isDebugInfoValid() || expression.isEmpty())
        return;
    VariableRequest request;
    request.target = target;
    request.expression = expression;
    enqueue(request);
}

void EvaluationRequests::refreshWatch(const QVector<QString> &expressions, EvaluateExpressionInterface *target)
{
    // A refresh is skipped, not postponed, while a string or flash read holds the lock.
    if (m_lock != Lock::None)
        return;
    VariableRequest request;
    request.target = target;
    // All expressions are appended before the first one starts, so repeated ones are still in the
    // queue to be recognised.
    for (const QString &expression : expressions) {
        request.expression = expression;
        append(request);
    }
    readNextVariable();
}

void EvaluationRequests::evaluateString(EvaluateExpressionInterface *stringView, const QString &expression,
                                        quint32 start, quint32 length, bool useMaxLength, bool wholeString)
{
    // Later steps recognise the string view by comparing a request's target with this pointer.
    m_stringTarget = stringView;
    VariableRequest request;
    request.type = VariableRequest::stringType;
    request.target = stringView;
    request.expression = expression;
    request.useMaxLength = useMaxLength;
    if (!wholeString) {
        request.offset = start;
        request.readLength = length;
    }
    enqueue(request);
}

void EvaluationRequests::evaluateFlash(quint32 offset, quint32 length)
{
    VariableRequest request;
    request.type = VariableRequest::flashType;
    // The address field carries the flash offset, which signalFlashData hands back along with the
    // bytes.
    request.address = offset;
    request.readLength = length;
    enqueue(request);
}

void EvaluationRequests::append(const VariableRequest &request)
{
    // Only waiting requests are compared. The one in work has left the queue, so the same
    // expression can be queued once more behind it.
    for (const VariableRequest &queued : qAsConst(m_queue)) {
        if (queued.sameAs(request))
            return;
    }
    m_queue.append(request);
}

void EvaluationRequests::enqueue(const VariableRequest &request)
{
    append(request);
    readNextVariable();
}

void EvaluationRequests::readNextVariable()
{
    // The single gate for starting work: calls made while an answer is awaited do nothing, and the
    // end of that request calls again.
    if (m_phase != Phase::Idle || m_queue.isEmpty())
        return;
    // Flash reads need no debug tables, so they start ahead of the test for them.
    if (m_queue.first().type == VariableRequest::flashType) {
        startFlashRead();
        return;
    }
    if (!m_link.isDebugInfoValid()) {
        emit signalLogInfo(OrvanIDE::tr("Reading variable error: Active debug session needed."), true, 2);
        m_queue.clear();
        return;
    }
    m_current = m_queue.takeFirst();
    // The number tells this request from later ones when a delayed failure arrives, see
    // failIfStillInWork.
    ++m_serial;
    if (m_current.target && m_current.target == m_stringTarget && m_lock == Lock::None) {
        m_lock = Lock::String;
        emit signalLockStarted(m_lock);
        emit signalProgressFormat(OrvanIDE::tr("Reading string...") + QStringLiteral(" %p%"));
        emit signalProgress(0);
    }
    WatchExpressionParser &parser = m_link.parser();
    if (hasStopLocation())
        parser.parse(m_current.expression, nativeFilePath(m_control.instructionPointerFile),
                     m_control.instructionPointerLine, false);
    else
        parser.parse(m_current.expression, nativeFilePath(m_control.programFileInfo), 0, true);
    // If the parser is already done, the result is delivered inside this call and the next request
    // starts from there, with the module never asked.
    requestVariableAddress(parser.run());
}

void EvaluationRequests::startFlashRead()
{
    m_current = m_queue.takeFirst();
    ++m_serial;
    const int result = m_link.readFlashMemory(m_current.address, m_current.readLength);
    // A refused read never left the idle phase, so the next request can start at once.
    if (result != 0) {
        const QString why = EvaluationTexts::flashRefusal(result);
        if (!why.isEmpty())
            emit signalLogInfo(why, true, 2);
        readNextVariable();
        return;
    }
    m_phase = Phase::FlashWait;
    ++m_dataAnswersDue;
    m_lock = Lock::Flash;
    emit signalLockStarted(m_lock);
    emit signalProgressFormat(OrvanIDE::tr("Reading flash...") + QStringLiteral(" %p%"));
    emit signalProgress(0);
}

// Carries out what the parser's code asks for: deliver a value or a reason, or request the address
// of the symbol it needs. It is called for the first run and again after each number fed to the
// parser.
void EvaluationRequests::requestVariableAddress(int code)
{
    WatchExpressionParser &parser = m_link.parser();
    switch (code) {
    case WatchExpressionParser::Complete: {
        const WatchExpressionParser::NumericResult result = parser.numericResult();
        // Codes 0 to 2 go out as whole numbers. Code 3 keeps its fraction through setRealResult,
        // which bypasses deliver, so the request is finished here by hand.
        if (result.typeCode >= 0 && result.typeCode <= 2) {
            deliver(truncated(result.value), result.typeCode);
        } else if (result.typeCode == 3) {
            if (m_current.target)
                m_current.target->setRealResult(m_current.expression, result.value);
            finishRequest();
        } else {
            // 35 is the parser's own "no such value"; a type it never gives ends alike.
            deliver(truncated(result.value), ResultKind::NoSuchValue);
        }
        return;
    }
    case WatchExpressionParser::Failed: {
        const int flags = parser.resultFlags();
        const int value = truncated(parser.numericResult().value);
        if (flags == WatchExpressionParser::FailedRange)
            deliver(value, ResultKind::IndexOverflow);
        else if (flags == WatchExpressionParser::FailedSyntax)
            deliver(value, ResultKind::SyntaxError);
        else if (flags == WatchExpressionParser::FailedToken)
            deliver(value, ResultKind::UndefinedSymbol, m_current.expression);
        else
            deliver(value, ResultKind::NoSuchValue);
        return;
    }
    // All four need a symbol's address first; the offset of an element is added once the address
    // is known.
    case WatchExpressionParser::NeedValue:
    case WatchExpressionParser::StringElement:
    case WatchExpressionParser::ArrayElement:
    case WatchExpressionParser::BlockItem: {
        const QString symbol = parser.symbolName();
        int result = -1;
        // At a stop the name is looked up from the stopped line and file, otherwise as a global of
        // the current file. With no current file, -1 stands and is handled like a refusal.
        if (hasStopLocation()) {
            result = m_link.requestVariableAddress(symbol, m_control.instructionPointerLine,
                                                   nativeFilePath(m_control.instructionPointerFile), false);
        } else {
            const QString file = m_currentFile ? m_currentFile() : QString();
            if (!file.isEmpty())
                result = m_link.requestVariableAddress(symbol, 0, file, true);
        }
        if (result != 0) {
            // Refused, or no file to look the name up in: no address answer will come.
            deliver(0, ResultKind::NoSuchValue);
            return;
        }
        m_phase = Phase::AddressWait;
        ++m_addressAnswersDue;
        return;
    }
    default:
        deliver(0, ResultKind::NoSuchValue);
        return;
    }
}

// Answers are matched by counting. If one request was forgotten and a new one made, two are due:
// the first answer lowers the count to 1 and is skipped, the second lowers it to 0 and is used.
void EvaluationRequests::slotVariableAddress(uint addr, int type, uint length)
{
    // An answer owed to a forgotten request is passed over.
    if (m_addressAnswersDue == 0 || --m_addressAnswersDue > 0 || m_phase != Phase::AddressWait)
        return;
    m_current.address = addr;
    m_current.length = length;
    if (m_current.target && m_current.target == m_stringTarget) {
        if (type != VariableRequest::stringType) {
            // The string view asked for a variable that is not a string: its type says what it is.
            deliver(0, type);
            return;
        }
    } else {
        // Each variable of an expression has a type of its own: "COUNT+B" adds a byte to a long.
        m_current.type = type;
        // Strings and fifos outside the string view are limited to 64 bytes; the string view keeps
        // the length it asked for.
        m_current.readLength =
            type == VariableRequest::stringType || type == VariableRequest::fifoType ? 64 : length;
    }
    if (addr == 0) {
        // The tables know no place of the variable: nothing can be read.
        deliver(0, ResultKind::NoSuchValue);
        return;
    }
    // The parser's result size serves as the element's distance in bytes from the start of the
    // variable. The sum is made in 64 bits so that it cannot wrap: address 4294967280 plus 15
    // passes, plus 16 reaches the limit and is refused.
    const qint32 elementOffset = m_link.parser().resultSize();
    if (elementOffset < 0 || quint64(m_current.address) + quint64(elementOffset) >= addressSpace) {
        deliver(0, ResultKind::IndexOverflow);
        return;
    }
    m_current.address += quint32(elementOffset);
    m_link.setSecurityCode(m_settings.securityCode);
    quint32 count = length;
    if (type == VariableRequest::stringType) {
        // A string takes two reads: only the header now, the characters once the header has given
        // their place.
        count = quint32(headerSize());
    } else if (type == VariableRequest::fifoType) {
        const WatchExpressionParser::ValueInfo info = m_link.parser().valueInfo();
        // A layout count of 1 means one element of its width, any other count is taken as bytes.
        // Width 4 with count 1 reads 4 bytes, count 20 reads 20, count 100 stays at the 64 set
        // above, and a negative count reads none.
        const quint32 wanted = info.layoutCount == 1 ? info.elementWidth : quint32(qMax(info.layoutCount, 0));
        if (wanted < 64)
            m_current.readLength = wanted;
        count = m_current.readLength;
    }
    readBytes(m_current.address, count);
}

void EvaluationRequests::readBytes(quint32 address, quint32 count)
{
    const int result = m_link.readVariable(address, count);
    if (result != 0) {
        // The debugger refuses a read with 9 while it is busy; the text of being busy is that of 1.
        emit signalLogInfo(ErrorCodes::errorText(result == 9 ? 1 : result), true, 1);
        deliver(0, ResultKind::NoSuchValue);
        return;
    }
    // Set only for an accepted read. An answer given within the call is queued, so it still finds
    // this phase.
    m_phase = Phase::DataWait;
    ++m_dataAnswersDue;
}

void EvaluationRequests::slotEvaluateVariableData(const QByteArray &variableData)
{
    // Counted like the addresses; flash and variable reads share this counter.
    if (m_dataAnswersDue == 0 || --m_dataAnswersDue > 0)
        return;
    if (m_phase == Phase::FlashWait) {
        m_phase = Phase::Idle;
        emit signalFlashData(m_current.address, variableData);
        endLock();
        readNextVariable();
        return;
    }
    if (m_phase != Phase::DataWait)
        return;
    if (m_current.type == VariableRequest::fifoType) {
        const int elementWidth = m_link.parser().valueInfo().elementWidth;
        const int kind = fifoKind(elementWidth);
        if (kind == 0) {
            deliver(0, ResultKind::NoSuchValue);
            return;
        }
        // Several elements go to the view as raw bytes with their kind. With a width of 2, 8 bytes
        // take this way, while 2 bytes go on below and are decoded and fed to the parser like a
        // plain variable.
        if (m_current.readLength > quint32(elementWidth)) {
            if (m_current.target)
                m_current.target->setFifoResult(m_current.expression, variableData, kind);
            finishRequest();
            return;
        }
        // One element is a number of its size.
        m_current.type = kind - ResultKind::FifoOfByte;
    }
    // A string's two answers are told apart by stringLength, which is negative as long as the
    // header is awaited.
    if (m_current.type >= 0 && m_current.type <= 3)
        decodeNumber(variableData);
    else if (m_current.type == VariableRequest::stringType && m_current.stringLength < 0)
        readStringHeader(variableData);
    else if (m_current.type == VariableRequest::stringType)
        deliverString(variableData);
    else
        deliver(0, ResultKind::NoSuchValue);
}

void EvaluationRequests::decodeNumber(const QByteArray &data)
{
    double value = 0;
    if (!number(data, m_current.type, &value)) {
        deliver(0, ResultKind::NoSuchValue);
        return;
    }
    // Idle again before the parser goes on; the phase is set anew only if another address is
    // needed.
    m_phase = Phase::Idle;
    // For "COUNT+B" the value of COUNT makes the parser ask for B, which starts a second round of
    // address and data; the value of B then completes the expression.
    requestVariableAddress(m_link.parser().feedValue(value, m_current.type));
}

void EvaluationRequests::readStringHeader(const QByteArray &data)
{
    const int header = headerSize();
    quint32 current = 0;
    if (!stringHeader(data, header, &current)) {
        deliver(0, ResultKind::NoSuchValue);
        return;
    }
    quint32 first = 0;
    // Sets the request's lengths from the header and gives the address of the first character
    // wanted; a result other than 0 is the reason why nothing can be read.
    const int kind = m_current.takeStringHeader(current, header, &first);
    if (kind == ResultKind::IndexOverflow)
        deliver(truncated(m_link.parser().numericResult().value), kind);
    else if (kind != 0)
        deliver(0, kind);
    else
        readBytes(first, m_current.readLength);
}

void EvaluationRequests::deliverString(const QByteArray &data)
{
    // The module may send fewer bytes than asked for: 20 of 64 give a text of 20 characters, one
    // for each byte.
    const int count = int(qMin<quint64>(m_current.readLength, quint64(data.size())));
    m_current.readLength = quint32(count);
    // The view takes signed numbers, so larger lengths and offsets are capped at 2147483647
    // instead of turning negative.
    constexpr quint32 largest = quint32(std::numeric_limits<int>::max());
    if (m_current.target)
        m_current.target->setStringResult(m_current.expression, QString::fromLatin1(data.constData(), count),
                                          m_current.stringLength, int(qMin(m_current.length, largest)),
                                          int(qMin(m_current.offset, largest)));
    finishRequest();
}

// Ends the request in work with a value or, by its kind, with a reason for having none. The next
// request may start before this returns, so callers must return right after it: m_current can be a
// different request by then.
void EvaluationRequests::deliver(int value, int kind, const QString &argument)
{
    // The string view gets a reason instead of a string: the bar says the read failed.
    if (m_lock == Lock::String && m_current.target == m_stringTarget)
        emit signalProgressFormat(OrvanIDE::tr("Error: reading string"));
    if (m_current.target)
        m_current.target->setResult(m_current.expression, value, kind, argument);
    finishRequest();
}

void EvaluationRequests::finishRequest()
{
    // Must come first, since readNextVariable does nothing outside the idle phase.
    m_phase = Phase::Idle;
    // Marked after the result was set: a value read without a stop is shown but not as current.
    if (!hasStopLocation() && m_current.target)
        m_current.target->slotSetObsolete();
    if (m_lock == Lock::String && m_current.target == m_stringTarget)
        endLock();
    readNextVariable();
}

// Fails the request in work and all waiting ones with the same reason, unlike endFlashRead, which
// lets the queue go on.
void EvaluationRequests::failAll(int kind)
{
    const bool flash = m_phase == Phase::FlashWait;
    m_phase = Phase::Idle;
    QVector<VariableRequest> failed;
    // A flash read has no target to tell, so only the waiting requests are reported.
    if (!flash)
        failed << m_current;
    failed << m_queue;
    // Emptied before the targets are told, so a request that one of them makes in response is
    // neither lost nor failed along with the rest.
    m_queue.clear();
    for (const VariableRequest &request : qAsConst(failed)) {
        if (!request.target)
            continue;
        request.target->setResult(request.expression, 0, kind, QString());
        if (!hasStopLocation())
            request.target->slotSetObsolete();
    }
    // Sent before endLock, because the text depends on which read held the lock.
    if (m_lock != Lock::None)
        emit signalProgressFormat(EvaluationTexts::readFailure(kind, m_lock == Lock::Flash));
    endLock();
}

void EvaluationRequests::endLock()
{
    // Makes the call harmless without a lock, so signalLockEnded follows each started lock once.
    if (m_lock == Lock::None)
        return;
    m_lock = Lock::None;
    emit signalLockEnded();
}

void EvaluationRequests::slotReadVariableWrongSecurityCode()
{
    if (m_phase != Phase::DataWait && m_phase != Phase::FlashWait)
        return;
    // The module refuses every read with this code: the waiting requests learn it too.
    m_dataAnswersDue = 0;
    emit signalLogInfo(QStringLiteral("Error: Could not read variable. Wrong security code set."), true, 2);
    failAll(ResultKind::WrongSecurityCode);
}

// Ends a failed flash read alone: one text for the log, one for the progress bar, then the waiting
// requests continue.
void EvaluationRequests::endFlashRead(const QString &message, const QString &format)
{
    emit signalLogInfo(message, true, 2);
    emit signalProgressFormat(format);
    m_phase = Phase::Idle;
    endLock();
    readNextVariable();
}

void EvaluationRequests::slotEvaluateFlashTimeout(const QString &error)
{
    if (m_phase == Phase::Idle)
        return;
    // The debugger has dropped its queue: nothing that was asked comes any more.
    m_addressAnswersDue = m_dataAnswersDue = 0;
    if (m_phase == Phase::FlashWait) {
        endFlashRead(OrvanIDE::tr("Error: Timeout during reading flash. (%1)").arg(error),
                     OrvanIDE::tr("Error: Timeout reading flash"));
        return;
    }
    emit signalLogInfo(OrvanIDE::tr("Error: Timeout during reading variable. (%1)").arg(error), true, 2);
    failAll(ResultKind::NoSuchValue);
}

void EvaluationRequests::slotEvaluateFlashError(int error)
{
    if (m_phase == Phase::Idle)
        return;
    m_addressAnswersDue = m_dataAnswersDue = 0;
    // The error ends just the flash read if one is in work; during a variable read it fails the
    // whole queue.
    if (m_phase != Phase::FlashWait)
        failAll(ResultKind::NoSuchValue);
    else
        endFlashRead(EvaluationTexts::flashError(error, false), EvaluationTexts::flashError(error, true));
}

void EvaluationRequests::slotEvaluatePercentage(uint percentage)
{
    // Reads of plain variables hold no lock and show no progress; values above 100 are capped.
    if (m_lock != Lock::None)
        emit signalProgress(int(qMin(percentage, 100u)));
}

void EvaluationRequests::slotQueueDropped()
{
    // Cleared even when idle, since answers of forgotten requests may still be counted.
    m_addressAnswersDue = m_dataAnswersDue = 0;
    if (m_phase == Phase::Idle)
        return;
    // Within the link's own call: the request in work fails once the call has returned.
    const quint64 serial = m_serial;
    QMetaObject::invokeMethod(
        this, [this, serial] { failIfStillInWork(serial); }, Qt::QueuedConnection);
}

void EvaluationRequests::failIfStillInWork(quint64 serial)
{
    // If request 7 was in work at the drop but 8 is by now, the numbers differ and 8 is left
    // alone.
    if (m_phase == Phase::Idle || serial != m_serial)
        return;
    failAll(ResultKind::NoSuchValue);
}

void EvaluationRequests::abortFlashAndString()
{
    // The read ends without a value: the views keep what they showed.
    m_phase = Phase::Idle;
    // The phase is already idle here, so the drop signal that this call causes does not schedule a
    // failure for the aborted read.
    m_link.abortQueue();
    endLock();
    readNextVariable();
}

void EvaluationRequests::clearVariableReadQueue()
{
    m_queue.clear();
    // The module is not told, so its answer still comes; the counters stay as they are in order to
    // skip it. A flash read in work carries on with its lock.
    if (m_phase == Phase::AddressWait || m_phase == Phase::DataWait) {
        m_phase = Phase::Idle;
        if (m_lock == Lock::String)
            endLock();
    }
}
