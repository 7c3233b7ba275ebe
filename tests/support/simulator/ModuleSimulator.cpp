#include "ModuleSimulator.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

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

void ModuleSimulator::report(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ModuleSimulator::slotControlReadable()
{
    char buffer[1024];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        QCoreApplication::quit();
        return;
    }
    m_controlBuffer.append(buffer, int(got));
    int end;
    while ((end = m_controlBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_controlBuffer.left(end).trimmed();
        m_controlBuffer.remove(0, end + 1);
        if (!line.isEmpty())
            control(line);
    }
}

void ModuleSimulator::control(const QByteArray &line)
{
    const int space = line.indexOf(' ');
    const QByteArray name = space < 0 ? line : line.left(space);
    const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
    const int number = value.toInt();
    if (name == "noack") m_noAck = number;
    else if (name == "nak") m_nak = number;
    else if (name == "badsum") m_badSum = number;
    else if (name == "repeat") m_repeat = number;
    else if (name == "split") m_split = number;
    else if (name == "delay") m_delay = number;
    else if (name == "garbage") m_garbage = true;
    else if (name == "cut") m_cut = true;
    else if (name == "hold") m_hold = true;
    else if (name == "status") m_statusCode = value;
    else if (name == "answer") m_answerOverride = value;
    else if (name == "type") m_model.setType(value.isEmpty() ? ' ' : value.at(0));
    else if (name == "sectorsize") m_model.setSectorSize(value.toUInt());
    else if (name == "seq") m_sequence = number & 0xFF;
    else if (name == "report") {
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
        report("ok " + line);
        m_pty.close();
        QCoreApplication::exit(0);
        return;
    } else if (name != "ping") {
        report("unknown " + line);
        return;
    }
    report("ok " + line);
}

void ModuleSimulator::slotLineReadable()
{
    m_receiver.append(m_pty.readAvailable());
    LinkReceiver::Item item;
    for (;;) {
        // Every command frame of the environment has the sequence 01; each one is new here.
        m_protocol.reset();
        if (!m_receiver.next(&item, false))
            break;
        switch (item.kind) {
        case LinkReceiver::Item::Acknowledge:
            m_awaitingAck = false;
            sendNext();
            break;
        case LinkReceiver::Item::NegativeAcknowledge:
            report("rx-nak");
            if (m_awaitingAck)
                sendFrame(m_lastFrame);
            break;
        case LinkReceiver::Item::Reply:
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
}

void ModuleSimulator::handleCommand(const QByteArray &body)
{
    report("rx " + printable(body));
    if (m_noAck > 0) {
        --m_noAck;
        return;
    }
    if (m_nak > 0) {
        --m_nak;
        m_pty.write(QByteArray(1, LinkProtocol::Nak));
        return;
    }
    m_queue.clear();
    m_awaitingAck = false;
    m_pty.write(QByteArray(1, LinkProtocol::Ack));
    if (m_delay > 0) {
        QTimer::singleShot(m_delay, this, [this, body] { answerCommand(body); });
        m_delay = 0;
    } else {
        answerCommand(body);
    }
}

void ModuleSimulator::answerCommand(const QByteArray &body)
{
    const QByteArray status = m_statusCode.isEmpty() ? QByteArray("00") : m_statusCode;
    m_statusCode.clear();
    m_queue.append({false, "!Q," + status + ";"});
    bool ok = false;
    if (status.toInt(&ok, 16) >= 0x10 && ok) {
        sendNext();
        return;
    }
    QList<QByteArray> answers;
    const QByteArray command = body.mid(1, body.size() - 2); // without "!" and ";"
    if (command.startsWith('J'))
        answers << m_model.versionAnswer();
    else if (command == "I")
        answers << m_model.identifyAnswer();
    else if (command.startsWith("YE"))
        answers << m_model.memoryAnswers();
    else if (command == "X")
        answers << m_model.programAnswer();
    else if (command == "FT")
        answers << "!M,0100,0200," << "!M,0300,0400," << "!M,0500;";
    else if (command.startsWith('V'))
        answers << "!M,0102" << "0304;";
    else if (command.startsWith('F'))
        answers << "!M,00012345;";
    else if (command.startsWith("DE"))
        answers << "!MB,OK;";
    else if (command == "YP")
        answers << "!AP,REPORT,1,2,3;";
    else if (command == "H")
        answers << "!AH,S,0001,0120;";
    else if ((command.startsWith('S') && command != "S,7f,-1") || command.startsWith('T'))
        answers << "!AE,S,0001,0120;";
    else if (command.startsWith('Z')) {
        m_queue.append({true, "RAM test ok\n"});
        m_queue.append({true, "Test end: 0 errors\n"});
    }
    if (m_hold)
        answers.clear();
    m_hold = false;
    if (!m_answerOverride.isEmpty() && !answers.isEmpty())
        answers = {m_answerOverride};
    m_answerOverride.clear();
    for (const QByteArray &answer : answers)
        m_queue.append({false, answer});
    sendNext();
}

void ModuleSimulator::sendNext()
{
    while (!m_awaitingAck && !m_queue.isEmpty()) {
        const Outgoing next = m_queue.takeFirst();
        if (next.raw) {
            writeLine(next.bytes);
            QThread::msleep(20); // each part of the test text in a read of its own
            continue;
        }
        m_lastFrame = LinkProtocol::buildFrame(next.bytes, m_sequence);
        m_sequence = (m_sequence + 1) & 0xFF;
        m_awaitingAck = true;
        QByteArray frame = m_lastFrame;
        if (m_badSum > 0) {
            --m_badSum;
            frame[frame.size() - 2] = frame.at(frame.size() - 2) == '0' ? '1' : '0';
        }
        sendFrame(frame);
        for (; m_repeat > 0; --m_repeat)
            sendFrame(m_lastFrame);
    }
}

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
        m_pty.write(bytes);
        return;
    }
    for (int offset = 0; offset < bytes.size(); offset += m_split) {
        m_pty.write(bytes.mid(offset, m_split));
        QThread::msleep(3);
    }
}
