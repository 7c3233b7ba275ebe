#pragma once

#include "ModuleModel.h"
#include "ProgramRun.h"
#include "PseudoTerminal.h"
#include "module/LinkProtocol.h"
#include "module/LinkReceiver.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

// The module's side of the link on the master end of a pseudo-terminal. It answers command
// frames as the module does and takes switches, one per line, on its standard input; it
// reports "pty <path>", "ok <switch>", "rx <body>", "rx-nak" and "rx-bad" on its standard output.
// Switches: noack N, nak N (next N commands), badsum N, repeat N (next frames), split N (bytes
// per write), delay MS (before the next answers), garbage, cut (half of the next frame, then the
// line closes), lateack MS (the next command is acknowledged and answered only after MS; a copy
// of it sent meanwhile is done at once, and the first one then gets the copy's answers), vanish, status XX (next status code), answer TEXT (next final answer), hold
// (next command gets its status only), report TEXT (a frame now), type C, seq N, ping,
// security CODE, runfile PATH (the program a download brings), geometry SIZE SECTOR COUNT (the
// flash reported, numbers in hexadecimal, even those of no real flash), baud N (hold every byte for
// its line time at N baud; 0 turns the model off), at PREFIX SWITCH (takes the switch when the
// next command whose body starts with PREFIX arrives, before answering it), linecount (reports
// "line <received> <sent>" bytes since the last linecount), clear (drops every fault switch,
// armed ones too), poke ADDRESS HEX (bytes into RAM, address in hexadecimal), runtime CODE (the
// running program fails with the hexadecimal code at its next line), endless SIZE TEXT (the next
// command's final answer never ends: parts of SIZE bytes, TEXT over and over, follow each other
// until another command comes). Every stop or program report it sends is also reported as
// "stop <body>". After a download's end it reports
// "flash <address> <length> <sum>" per region and "download ok" or "download failed <why>".
class ModuleSimulator : public QObject
{
    Q_OBJECT
public:
    bool start();

private slots:
    void slotLineReadable();
    void slotControlReadable();

private:
    struct Outgoing
    {
        bool raw; // hardware-test text goes out without a frame
        QByteArray bytes;
    };

    void handleCommand(const QByteArray &body);
    void answerCommand(const QByteArray &body);
    // Keeps the answers just queued from firstAnswer on when body is a copy of the command that
    // waits for its late acknowledge.
    void noteLateCopy(const QByteArray &body, int firstAnswer);
    void control(const QByteArray &line);
    void sendNext();
    void sendFrame(const QByteArray &frame);
    void writeLine(const QByteArray &bytes);
    void lineWrite(const QByteArray &bytes);
    // The line's own time: `bytes` take ten bit times each from `start` on (a point of the
    // monotonic clock in nanoseconds); waits until they have passed and returns that point.
    qint64 holdLine(qint64 start, int bytes);
    QByteArray downloadCommand(const QByteArray &command, QByteArray *status);
    QList<QByteArray> debugCommand(const QByteArray &command, QByteArray *status);
    static void report(const QByteArray &line);

    PseudoTerminal m_pty;
    QByteArray m_controlBuffer;
    LinkProtocol m_protocol;
    LinkReceiver m_receiver{m_protocol};

    QList<Outgoing> m_queue;
    QByteArray m_lastFrame;
    bool m_awaitingAck = false;
    int m_sequence = 1;

    ModuleModel m_model;
    ProgramRun m_run;

    // Fault switches; counts apply to the next frames.
    int m_noAck = 0;
    int m_nak = 0;
    int m_badSum = 0;
    int m_repeat = 0;
    int m_split = 0;
    int m_delay = 0;
    int m_lateAck = 0;
    // The command whose acknowledge is late, and the answers a copy of it got meanwhile.
    QByteArray m_lateBody;
    bool m_lateCopyAnswered = false;
    QList<Outgoing> m_lateCopyAnswers;
    bool m_garbage = false;
    bool m_cut = false;
    bool m_hold = false; // next command gets its status answer only
    QByteArray m_statusCode;
    QByteArray m_answerOverride;
    QByteArray m_endlessArmed; // the part that the next final answer repeats
    QByteArray m_endlessPart;  // the part sent again for as long as no other command comes
    QList<QPair<QByteArray, QByteArray>> m_armed;
    int m_baud = 0;
    // Where the line stands: when the first bytes of the frame being received came, and when
    // the module's last bytes were through. Kept against the clock, so that a late wake-up of
    // this process does not lengthen the next transfer.
    qint64 m_receiveStart = -1;
    qint64 m_sendFree = 0;
    // When what the module does next was set off: bytes that came, or its own timer.
    qint64 m_trigger = 0;
    qint64 m_bytesIn = 0;
    qint64 m_bytesOut = 0;
    int m_modelledBaud = 0;
};
