/*
 * Plays a module at the master end of a pseudo-terminal. Bytes from the line go through the
 * receiver to handleCommand, which acknowledges a command, and then to answerCommand, which queues
 * a status and the answers made from the model and the program run. sendNext puts out one frame at
 * a time and waits for its acknowledgement before the next. Lines on standard input set up the
 * model or arm faults such as lost acknowledgements, bad sums and cut frames, and what happens is
 * reported on standard output.
 */
#include "ModuleSimulator.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Keeps a report on one line whatever bytes it holds: a carriage return becomes \x0d. The
// backslash is escaped too, as \x5c, so that text which looks like an escape cannot be mistaken
// for one.
QByteArray printable(const QByteArray &bytes)
{
    QByteArray text;
    for (const char c : bytes) {
        const auto u = quint8(c);
        if (u < 0x20 || u >= 0x7F || c == '\\')
            text += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            text += c;
    }
    return text;
}

} // namespace

// The path of the slave side is reported last, when both notifiers are in place, and tells the
// test where to connect.
bool ModuleSimulator::start()
{
    if (!m_pty.open())
        return false;
    auto *lineNotifier = new QSocketNotifier(m_pty.masterDescriptor(), QSocketNotifier::Read, this);
    connect(lineNotifier, &QSocketNotifier::activated, this, &ModuleSimulator::slotLineReadable);
    auto *controlNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(controlNotifier, &QSocketNotifier::activated, this, &ModuleSimulator::slotControlReadable);
    report("pty " + m_pty.slavePath().toLocal8Bit());
    return true;
}

namespace {

// The monotonic clock does not jump when the system time is set, and it is the clock holdLine
// sleeps on, so the two can be compared.
qint64 nowNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

void ModuleSimulator::report(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Standard output to a pipe is buffered in blocks; without the flush a waiting test would not
    // see the line in time.
    std::fflush(stdout);
}

void ModuleSimulator::slotControlReadable()
{
    char buffer[1024];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // The end of standard input, or an error on it, ends the simulator, so it does not outlive the
    // test that holds the other end.
    if (got <= 0) {
        QCoreApplication::quit();
        return;
    }
    m_controlBuffer.append(buffer, int(got));
    int end;
    // One read may bring several lines or part of one; an unfinished line stays in the buffer
    // until its line break arrives.
    while ((end = m_controlBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_controlBuffer.left(end).trimmed();
        m_controlBuffer.remove(0, end + 1);
        if (!line.isEmpty())
            control(line);
    }
}

// The name ends at the first space and the rest is the value, spaces included. A command that
// worked ends in "ok" with its line, the others return early after "unknown" or "failed".
// handleCommand also comes here for commands armed with "at".
void ModuleSimulator::control(const QByteArray &line)
{
    const int space = line.indexOf(' ');
    const QByteArray name = space < 0 ? line : line.left(space);
    const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
    // Gives 0 when the value is missing or not a number, which switches a counted fault off.
    const int number = value.toInt();
    if (name == "noack")
        m_noAck = number;
    else if (name == "nak")
        m_nak = number;
    else if (name == "badsum")
        m_badSum = number;
    else if (name == "repeat")
        m_repeat = number;
    else if (name == "split")
        m_split = number;
    else if (name == "delay")
        m_delay = number;
    else if (name == "lateack")
        m_lateAck = number;
    else if (name == "garbage")
        m_garbage = true;
    else if (name == "cut")
        m_cut = true;
    else if (name == "hold")
        m_hold = true;
    else if (name == "status")
        m_statusCode = value;
    else if (name == "answer")
        m_answerOverride = value;
    else if (name == "endless" && value.contains(' ')) {
        const int size = value.left(value.indexOf(' ')).toInt();
        const QByteArray text = value.mid(value.indexOf(' ') + 1);
        if (size <= 0 || size > LinkProtocol::LargestBody) {
            report("unknown " + line);
            return;
        }
        // The text is repeated and cut to the size: 5 with "abc" gives "abcab". Control lines
        // arrive trimmed, so a space in the value has text after it and the loop ends.
        m_endlessArmed.clear();
        while (m_endlessArmed.size() < size)
            m_endlessArmed += text;
        m_endlessArmed.truncate(size);
    } else if (name == "type")
        m_model.setType(value.isEmpty() ? ' ' : value.at(0));
    else if (name == "sectorsize")
        m_model.setSectorSize(value.toUInt());
    else if (name == "geometry" && value.count(' ') == 2) {
        // These three are hexadecimal, while "sectorsize" takes a decimal number.
        const QList<QByteArray> numbers = value.split(' ');
        m_model.setFlashGeometry(numbers.at(0).toUInt(nullptr, 16), numbers.at(1).toUInt(nullptr, 16),
                                 numbers.at(2).toUInt(nullptr, 16));
    } else if (name == "seq")
        m_sequence = number & 0xFF;
    else if (name == "security")
        m_model.setSecurityCode(value);
    else if (name == "runfile")
        m_model.setRunFile(QString::fromLocal8Bit(value));
    else if (name == "baud")
        m_baud = m_modelledBaud = number;
    else if (name == "poke" && value.contains(' '))
        m_run.poke(value.left(value.indexOf(' ')).toUInt(nullptr, 16), QByteArray::fromHex(value.mid(value.indexOf(' ') + 1)));
    else if (name == "runtime")
        m_run.armRuntimeError(quint16(value.toUInt(nullptr, 16)));
    else if (name == "at" && value.contains(' '))
        m_armed.append({value.left(value.indexOf(' ')), value.mid(value.indexOf(' ') + 1)});
    else if (name == "report") {
        // Sends a frame that no command asked for. While another frame waits for its
        // acknowledgement, this one stays in the queue and follows it.
        m_queue.append({false, value});
        if (!m_awaitingAck)
            sendNext();
    } else if (name == "profile") {
        if (value.size() != 1 || !m_model.setProfile(value.at(0))) {
            report("unknown " + line);
            return;
        }
    } else if (name == "load") {
        QString reason;
        if (!m_model.loadProgram(QString::fromLocal8Bit(value), &reason)) {
            report("failed " + line + ": " + reason.toLocal8Bit());
            return;
        }
    } else if (name == "vanish") {
        // Reported here because this branch returns before the common "ok" at the end.
        report("ok " + line);
        m_pty.close();
        QCoreApplication::exit(0);
        return;
    } else if (name == "clear") {
        // Disarms the faults and overrides and stops an endless answer; the model, the program
        // run, the line speed and the frames already queued stay.
        m_noAck = m_nak = m_badSum = m_repeat = m_split = m_delay = m_lateAck = 0;
        m_garbage = m_cut = m_hold = false;
        m_statusCode.clear();
        m_answerOverride.clear();
        m_endlessArmed.clear();
        m_endlessPart.clear();
        m_armed.clear();
    } else if (name == "linecount") {
        // The counts are those since the last "linecount", as reading them sets them back to zero.
        report("line " + QByteArray::number(m_bytesIn) + " " + QByteArray::number(m_bytesOut));
        m_bytesIn = m_bytesOut = 0;
    } else if (name != "ping") {
        report("unknown " + line);
        return;
    }
    report("ok " + line);
}

void ModuleSimulator::slotLineReadable()
{
    const QByteArray bytes = m_pty.readAvailable();
    // Taken right after the read, so that the time spent on the command counts towards the
    // modelled line time and is not added to it.
    m_trigger = nowNanoseconds();
    // Holds the moment the first byte of the present input came, or -1 when none is pending. A
    // frame that arrives in several reads is so timed from its start.
    if (m_receiveStart < 0 && !bytes.isEmpty())
        m_receiveStart = m_trigger;
    m_bytesIn += bytes.size();
    m_receiver.append(bytes);
    LinkReceiver::Item item;
    for (;;) {
        // Every command frame of the environment has the sequence 01; each one is new here.
        m_protocol.reset();
        if (!m_receiver.next(&item, false))
            break;
        switch (item.kind) {
        // The acknowledgement frees the line for the next queued frame.
        case LinkReceiver::Item::Acknowledge:
            m_awaitingAck = false;
            sendNext();
            break;
        case LinkReceiver::Item::NegativeAcknowledge:
            report("rx-nak");
            // Sends the kept good frame again, so a frame spoilt by "badsum" arrives whole the
            // second time. Nothing is sent when no frame is waiting.
            if (m_awaitingAck)
                sendFrame(m_lastFrame);
            break;
        case LinkReceiver::Item::Reply:
            // Only a refusal is passed on. Acknowledging is left to handleCommand, so that
            // "noack", "nak" and "lateack" can take effect.
            if (item.data.at(0) == LinkProtocol::Nak) {
                report("rx-bad");
                m_pty.write(item.data);
            }
            break;
        case LinkReceiver::Item::Answer:
            handleCommand(item.data);
            break;
        }
    }
    if (m_receiver.pending().isEmpty())
        m_receiveStart = -1;
}

void ModuleSimulator::handleCommand(const QByteArray &body)
{
    // A block's bytes would flood the report; its header says enough.
    const int dataStart = body.startsWith("!DA,") && body.size() > 64 ? body.indexOf(',', body.indexOf(",,") + 2) : -1;
    report("rx " + printable(dataStart < 0 ? body : body.left(dataStart + 1) + "..."));
    // The module answers once the frame's last byte is through, and not before its own last
    // answer was.
    m_sendFree = holdLine(qMax(m_receiveStart, m_sendFree), body.size() + LinkProtocol::FrameOverhead);
    // Armed commands run before the fault checks below, so one that arms a fault hits the very
    // frame that set it off. One entry is used up for each frame, and the loop stops there because
    // control may change the list.
    for (int i = 0; i < m_armed.size(); ++i) {
        if (body.startsWith(m_armed.at(i).first)) {
            control(m_armed.takeAt(i).second);
            break;
        }
    }
    // The command is dropped without an acknowledgement and is not carried out, so the copy the
    // sender repeats is the first to have an effect.
    if (m_noAck > 0) {
        --m_noAck;
        return;
    }
    if (m_nak > 0) {
        --m_nak;
        lineWrite(QByteArray(1, LinkProtocol::Nak));
        return;
    }
    if (m_lateAck > 0) {
        // The body is kept so that a copy arriving before the timer fires can be recognised and
        // its answers saved.
        m_lateBody = body;
        m_lateCopyAnswered = false;
        QTimer::singleShot(m_lateAck, this, [this, body] {
            m_trigger = nowNanoseconds();
            lineWrite(QByteArray(1, LinkProtocol::Ack));
            // A copy sent meanwhile was done already: the module does a command once, so the
            // first one gets the copy's answers, and a download's end does not end it twice.
            if (m_lateCopyAnswered && m_lateBody == body) {
                m_queue.append(m_lateCopyAnswers);
                sendNext();
            } else {
                answerCommand(body);
            }
            m_lateBody.clear();
            m_lateCopyAnswered = false;
            m_lateCopyAnswers.clear();
        });
        // Reset at once, so that a copy of the command is handled straight away and not held back
        // as well.
        m_lateAck = 0;
        return;
    }
    // A new command drops what is left of the last one's answers, an endless one included, and no
    // longer waits for their acknowledgement.
    m_queue.clear();
    m_endlessPart.clear();
    m_awaitingAck = false;
    lineWrite(QByteArray(1, LinkProtocol::Ack));
    // Only the answer is late here; the acknowledgement has gone out already.
    if (m_delay > 0) {
        QTimer::singleShot(m_delay, this, [this, body] {
            m_trigger = nowNanoseconds();
            answerCommand(body);
        });
        m_delay = 0;
    } else {
        answerCommand(body);
    }
}

// Queues the status first and then the answers, and starts sending. The download and debug
// handlers both see the command and may change the status.
void ModuleSimulator::answerCommand(const QByteArray &body)
{
    const QByteArray command = body.mid(1, body.size() - 2); // without "!" and ";"
    // Marks where this command's entries begin in the queue, for noteLateCopy.
    const int firstAnswer = m_queue.size();
    QByteArray status = "00";
    const QByteArray downloadAnswer = downloadCommand(command, &status);
    const QList<QByteArray> debugAnswers = debugCommand(command, &status);
    // A status set by control replaces the real one after the handlers have run, so the command
    // has had its effect on the model even when an error is reported.
    if (!m_statusCode.isEmpty())
        status = m_statusCode;
    m_statusCode.clear();
    m_queue.append({false, "!Q," + status + ";"});
    bool ok = false;
    // A hexadecimal status from 10 up, such as 2D, goes out alone; with a lower one the answers
    // follow.
    if (status.toInt(&ok, 16) >= 0x10 && ok) {
        noteLateCopy(body, firstAnswer);
        sendNext();
        return;
    }
    QList<QByteArray> answers;
    if (!downloadAnswer.isEmpty())
        answers << downloadAnswer;
    else if (command.startsWith('J'))
        answers << m_model.versionAnswer();
    else if (command == "I")
        answers << m_model.identifyAnswer();
    else if (command.startsWith("YE"))
        answers << m_model.memoryAnswers();
    else if (command == "X")
        answers << m_model.programAnswer();
    else if (command == "FT") {
        // The list comes in three frames, each with its own "!M," in front.
        const QByteArray list = m_model.tokenListAnswer().mid(3);
        // For tables of 1024 bytes the list has 1025 with its ";", cut into 341, 341 and 343, so
        // the last frame takes the remainder and the ";".
        const int third = list.size() / 3;
        answers << "!M," + list.left(third) << "!M," + list.mid(third, third) << "!M," + list.mid(2 * third);
    } else if (!debugAnswers.isEmpty())
        answers << debugAnswers;
    else if (command.startsWith('Z')) {
        // Raw entries go out as plain text, without a frame and without waiting for an
        // acknowledgement.
        m_queue.append({true, "RAM test ok\n"});
        m_queue.append({true, "Test end: 0 errors\n"});
    }
    // The status still goes out, but the framed answers are left out, for this one command.
    if (m_hold)
        answers.clear();
    m_hold = false;
    // The override takes the place of all answers but does not create one for a command that has
    // none. It is used up either way.
    if (!m_answerOverride.isEmpty() && !answers.isEmpty())
        answers = {m_answerOverride};
    m_answerOverride.clear();
    // Unlike the override, an endless answer stays armed until a command comes that has answers.
    if (!m_endlessArmed.isEmpty() && !answers.isEmpty()) {
        answers.clear();
        m_endlessPart = m_endlessArmed;
        m_endlessArmed.clear();
    }
    for (const QByteArray &answer : answers) {
        if (answer.startsWith("!A"))
            report("stop " + answer);
        m_queue.append({false, answer});
    }
    if (command == "S,7f,-1" && status == "00") {
        // A breakpoint or runtime error on the way reports itself once the start is confirmed.
        const QByteArray stop = m_run.start();
        if (!stop.isEmpty()) {
            report("stop " + stop);
            m_queue.append({false, stop});
        }
    }
    // Has to come before sendNext, which takes entries out of the queue.
    noteLateCopy(body, firstAnswer);
    sendNext();
    // Only a speed set with "baud" is modelled. A letter not listed here, like the "i" in "P,i,$",
    // keeps the present speed.
    if (command.startsWith("P,") && m_modelledBaud != 0 && command.size() >= 3) {
        // The module listens at the new speed once its status is out.
        m_baud = command.at(2) == 'Y' ? 312500 : command.at(2) == '[' ? 615000
                                             : command.at(2) == 'V'   ? 115200
                                                                      : m_baud;
    }
}

// Saves the answers of the first copy that arrives while the acknowledgement of the same command
// is still held back. An empty late body means that none is held back.
void ModuleSimulator::noteLateCopy(const QByteArray &body, int firstAnswer)
{
    if (m_lateCopyAnswered || m_lateBody.isEmpty() || body != m_lateBody)
        return;
    m_lateCopyAnswered = true;
    m_lateCopyAnswers = m_queue.mid(firstAnswer);
}

// Carries out resets, unlocking, erasing and the steps of a download. Only the end of a download
// returns an answer; the others report failure through the status, which stays as it was for
// commands not handled here.
QByteArray ModuleSimulator::downloadCommand(const QByteArray &command, QByteArray *status)
{
    const QList<QByteArray> fields = command.split(',');
    if (command.startsWith('J')) {
        // Every reset of the family starts the program again from its first line.
        m_run.reset();
        // A reset also takes back a change of speed made by a "P," command.
        if (m_modelledBaud != 0)
            m_baud = m_modelledBaud;
    } else if (command.startsWith("U,") && fields.size() >= 3) {
        // The code is everything after the second comma, so it may hold commas itself.
        if (!m_model.acceptsSecurityCode(command.mid(command.indexOf(',', 2) + 1)))
            *status = "2D";
    } else if (command.startsWith("E,") && fields.size() >= 4) {
        if (!m_model.isUnlocked())
            *status = "2D";
        else if (!m_model.erase(fields.at(2).toUInt(nullptr, 16), fields.at(3).toUInt(nullptr, 16)))
            *status = "2E";
    } else if (command == "DI,BA") {
        if (!m_model.isUnlocked())
            *status = "2D";
        m_model.beginDownload();
    } else if (command.startsWith("DS,") && fields.size() >= 2) {
        m_model.startRegion(fields.at(1).toUInt(nullptr, 16));
    } else if (command.startsWith("DA,") && fields.size() >= 5) {
        // "DA," length ",," block "," data: the data may hold any byte, commas too.
        const int length = int(fields.at(1).toUInt(nullptr, 16));
        // The data begin after four fields and their four commas: for "DA,40,,0," that is 2 + 2 +
        // 0 + 1 + 4 = 9.
        const int dataStart = fields.at(0).size() + fields.at(1).size() + fields.at(2).size() + fields.at(3).size() + 4;
        const QByteArray data = command.mid(dataStart);
        // A wrong length is found before appendBlock is called, so the block number does not
        // advance and the block can be sent again.
        if (data.size() != length || !m_model.appendBlock(fields.at(3).toUInt(nullptr, 16), data))
            *status = "11";
    } else if (command.startsWith("DE,") && fields.size() >= 2) {
        QString reason;
        const bool good = m_model.endDownload(fields.at(1).toUInt(nullptr, 16), &reason);
        for (const ModuleModel::Region &region : m_model.regions()) {
            // Each region is summed from weight 1, giving lines that match those of ExpectedFlash,
            // whereas the model's own sum runs through the whole download. The lines are reported
            // even when that sum is wrong.
            quint32 sum = 0, weight = 1;
            for (const char byte : region.bytes) {
                sum += weight * quint8(byte);
                weight = weight < 65534 ? weight + 2 : 1;
            }
            report("flash " + QByteArray::number(region.address, 16) + " " + QByteArray::number(region.bytes.size()) + " "
                   + QByteArray::number(sum, 16));
        }
        report(good ? QByteArray("download ok") : "download failed " + reason.toLocal8Bit());
        return good ? QByteArray("!MB,OK;") : QByteArray("!ME,CRC;");
    }
    return QByteArray();
}

// Turns debugger commands into calls of the program run. The list is empty for commands that are
// confirmed by the status alone and for those it does not know.
QList<QByteArray> ModuleSimulator::debugCommand(const QByteArray &command, QByteArray *status)
{
    const QList<QByteArray> fields = command.split(',');
    // Renewed with each command, because a load or a finished download may have changed the stored
    // program.
    m_run.setCodeAddresses(m_model.codeAddresses());
    if (command == "H")
        return {m_run.pause()};
    // "S,7f,-1" is the real start, which answerCommand handles once the status is queued; any
    // other "S," counts as a step.
    if ((command.startsWith("S,") && command != "S,7f,-1") || command.startsWith("T,"))
        return {m_run.step()};
    if (command == "YP")
        return {m_run.programReport(m_model.program().state.isEmpty() ? 'N' : m_model.program().state.at(0))};
    if (command.startsWith("P,i,$"))
        m_run.setIntPcMode(quint8(command.mid(5).toUInt(nullptr, 16)));
    else if (command == "BB" || command == "BN")
        m_run.setBreakOnRuntimeError(command == "BB");
    else if (command == "BE")
        m_run.enableBreakpoints();
    else if (command == "BX")
        m_run.clearBreakpoints();
    else if (command.startsWith("BS,") && fields.size() >= 3)
        m_run.setBreakpoint(fields.at(1).toUInt(nullptr, 16), fields.at(2).toUInt(nullptr, 16));
    else if (command.startsWith('F') && command.size() > 1 && command.at(1) != 'T' && fields.size() >= 2) {
        // The letter after "F" picks the kind of address, followed by two hexadecimal numbers.
        // "FT" is kept out above because it asks for the token list.
        const quint32 address = ProgramRun::systemAddress(command.at(1), fields.at(0).mid(2).toUInt(nullptr, 16),
                                                          fields.at(1).toUInt(nullptr, 16), m_model.profile().ramBase);
        return {"!M," + QByteArray::number(address, 16).toUpper() + ";"};
    } else if (command.startsWith('V') && fields.size() >= 2) {
        if (!m_model.isUnlocked()) {
            *status = "2D";
            return {};
        }
        // Two hexadecimal digits a byte, in frames of up to 64 bytes.
        const QByteArray bytes = m_run.peek(fields.at(0).mid(1).toUInt(nullptr, 16), fields.at(1).toUInt(nullptr, 16));
        QList<QByteArray> frames;
        QByteArray text = "!M";
        for (int i = 0; i < bytes.size(); ++i) {
            text += "," + QByteArray::number(quint8(bytes.at(i)), 16).toUpper().rightJustified(2, '0');
            // A new frame starts only when bytes remain: 64 bytes fit in one, 65 make two. Only
            // the first begins with "!M" and only the last ends in ";".
            if (i % 64 == 63 && i + 1 < bytes.size()) {
                frames << text;
                text.clear();
            }
        }
        frames << text + ";";
        return frames;
    }
    return {};
}

// Runs until a frame waits for its acknowledgement or nothing is left; raw text does not wait, so
// several pieces go out in one call. An endless part is queued again whenever the queue runs
// empty, one frame for each acknowledgement, until a new command or "clear" stops it.
void ModuleSimulator::sendNext()
{
    while (!m_awaitingAck && (!m_queue.isEmpty() || !m_endlessPart.isEmpty())) {
        if (m_queue.isEmpty())
            m_queue.append({false, m_endlessPart});
        const Outgoing next = m_queue.takeFirst();
        if (next.raw) {
            writeLine(next.bytes);
            QThread::msleep(20); // each part of the test text in a read of its own
            continue;
        }
        // Kept without any fault applied, for repeats and for sending again after a refusal.
        m_lastFrame = LinkProtocol::buildFrame(next.bytes, m_sequence);
        m_sequence = (m_sequence + 1) & 0xFF;
        m_awaitingAck = true;
        QByteArray frame = m_lastFrame;
        if (m_badSum > 0) {
            --m_badSum;
            // The character before the last is changed to a different one in either case, '0' to
            // '1' and anything else to '0', so the frame surely differs from the good one.
            frame[frame.size() - 2] = frame.at(frame.size() - 2) == '0' ? '1' : '0';
        }
        sendFrame(frame);
        // The copies carry the same sequence number, so the receiver can tell them from new
        // frames.
        for (; m_repeat > 0; --m_repeat)
            sendFrame(m_lastFrame);
    }
}

// The place where line noise is put in front of a frame, or where the line breaks off after half
// of one and the simulator ends.
void ModuleSimulator::sendFrame(const QByteArray &frame)
{
    if (m_garbage) {
        m_garbage = false;
        writeLine("\x01\x7fno:P0030ise\r\n");
    }
    if (m_cut) {
        writeLine(frame.left(frame.size() / 2));
        QThread::msleep(200); // closing the master at once would take the unread bytes with it
        report("cut");
        m_pty.close();
        QCoreApplication::exit(0);
        return;
    }
    writeLine(frame);
}

void ModuleSimulator::writeLine(const QByteArray &bytes)
{
    if (m_split <= 0) {
        lineWrite(bytes);
        return;
    }
    // The pause between the pieces gives the reader a chance to see a frame in several reads; the
    // last piece may be shorter.
    for (int offset = 0; offset < bytes.size(); offset += m_split) {
        lineWrite(bytes.mid(offset, m_split));
        QThread::msleep(3);
    }
}

// Sending begins when the command was in or the last bytes were out, whichever is later. The bytes
// are written once the line time has passed, when a real line would have delivered the last of
// them.
void ModuleSimulator::lineWrite(const QByteArray &bytes)
{
    m_sendFree = holdLine(qMax(m_trigger, m_sendFree), bytes.size());
    m_bytesOut += bytes.size();
    m_pty.write(bytes);
}

// Waits until the given number of bytes would have passed the line from the start time, and
// returns that end as the earliest start for what follows. Without a speed it returns the present
// time at once. The wait blocks the event loop.
qint64 ModuleSimulator::holdLine(qint64 start, int bytes)
{
    // A pseudo-terminal passes bytes at once; a serial line needs ten bit times for each.
    if (m_baud <= 0)
        return nowNanoseconds();
    // At 115200 baud, 1152 bytes take 1152 * 10 / 115200 s, which is 0.1 s or 100,000,000 ns.
    const qint64 end = start + qint64(bytes) * 10 * 1000000000 / m_baud;
    const timespec until{time_t(end / 1000000000), long(end % 1000000000)};
    // The sleep goes to an absolute time, so one broken off by a signal can be repeated without
    // growing longer, and a time already past returns at once.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    return end;
}
