/*
 * Drives the state machine of the serial link against a simulated module in a process of its own
 * and checks two things: the signals it emits, in order, and the frame bodies the module received.
 * A Link ties simulator, connection, machine and recorder together, and init() builds a new one
 * for each test row. A test first tells the simulator through control() how to misbehave, then
 * starts a command with send() or run(), and the recorder turns the signals into text lines until
 * one of them ends the command. The wait scale is shared by the whole StateMachine class and is
 * read when a wait starts, so it has to be set before the command it is meant for. Many tests
 * finish with a plain command to show that the machine is still usable.
 */
#include "AnswerWaits.h"
#include "OpenLine.h"
#include "SimulatorProcess.h"
#include "TestTimeouts.h"
#include "module/LinkProtocol.h"
#include "module/SerialConnection.h"
#include "module/StateMachine.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {

// The machine's waits as the tests set them: rows that expect a time-out cut the waits short to
// keep the suite quick; a lost acknowledge runs out at its real length, and the answers to the
// resend get room. One test runs a real time-out at full length.
constexpr double ShortWaits = 1.0 / 5;
// The scale multiplies the nominal waits: an acknowledge wait of 2500 ms lasts 500 ms under
// ShortWaits and 2500 ms times timeoutScale() here. The log lines go on naming the nominal 2500.
double realWaits()
{
    return timeoutScale();
}

// Every signal of the state machine as one line, in the order they came.
class Recorder : public QObject
{
public:
    // Passing this as context makes the lambdas run in the recorder's thread, even when the
    // machine lives in another one, and drops the connections when the recorder goes.
    explicit Recorder(StateMachine *machine)
    {
        // An event is a prefix followed by the signal's arguments, so signalIsReady with RESET
        // becomes ready:RESET. The prefixes ready:, final: and error: are the ones ended() looks
        // for; renaming one here makes waits run to their limit.
        connect(machine, &StateMachine::signalIsReady, this, [this](QString c) { add("ready:" + c); });
        connect(machine, &StateMachine::signalWasReset, this, [this] { add("reset"); });
        // The flag tells a wait that ran out (final:ORVANIDENTIFY:true) from a code the module
        // sent (final:2DH:false).
        connect(machine, &StateMachine::signalFinalTimeout, this,
                [this](QString c, bool t) { add("final:" + c + (t ? ":true" : ":false")); });
        connect(machine, &StateMachine::signalHardwareTestData, this, [this](QString t) { add("hw:" + t); });
        connect(machine, &StateMachine::signalDebugData, this, [this](QByteArray d) { add("debug:" + d); });
        connect(machine, &StateMachine::signalDebugDataRuntimeError, this,
                [this](QByteArray d) { add("runtime:" + d); });
        connect(machine, &StateMachine::signalVariableData, this, [this](QByteArray d) { add("variable:" + d); });
        connect(machine, &StateMachine::signalOrvanProgramReport, this,
                [this](QByteArray d) { add("report:" + d); });
        connect(machine, &StateMachine::signalProgramPaused, this, [this] { add("paused"); });
        connect(machine, &StateMachine::signalBreakpointOccurred, this, [this] { add("breakpoint"); });
        connect(machine, &StateMachine::signalWrongSecurityCode, this, [this] { add("security"); });
        connect(machine, &StateMachine::signalErrorSM, this, [this](int e) { add("error:" + QString::number(e)); });
        connect(machine, &StateMachine::signalCalcSystemAddress, this,
                [this](QByteArray d) { add("address:" + d); });
        connect(machine, &StateMachine::signalOrvanArtChar, this, [this](QChar c) { add(QString("type:") + c); });
        connect(machine, &StateMachine::signalOrvanStatusReady, this, [this](QString s) { add("status:" + s); });
        // The token table is binary, so it is kept as hex digits to survive as text.
        connect(machine, &StateMachine::signalTokenAddrListReady, this,
                [this](QByteArray d) { add("tokens:" + d.toHex()); });
        // The second number is the signal's last argument, moved in front of the text. The text is
        // added after arg() has run, so a percent sign in it is not taken for a placeholder.
        connect(machine, &StateMachine::signalLog, this, [this](int s, QString t, int l) {
            add(QString("log:%1:%2:").arg(s).arg(l) + t);
        });
    }
    QStringList events;
    // Waits until a line that ends a command has come, then a little for stray events.
    bool waitForEnd(int msecs = scaledTimeout(20000))
    {
        // The whole list is searched, so an end line left from an earlier command would stop the
        // wait at once; send() clears the list for that reason.
        QElapsedTimer clock;
        clock.start();
        // qWait runs the event loop, without which neither the serial data nor the machine's
        // timers would be served.
        while (!ended() && clock.elapsed() < msecs)
            QTest::qWait(2);
        // Some results follow the end line: CALCSYSADDR emits ready: first and address: after it.
        QTest::qWait(30);
        return ended();
    }

private:
    // Any error: line counts, also one from a second command that was refused while the first
    // still runs.
    bool ended() const
    {
        for (const QString &e : events)
            if (e.startsWith("ready:") || e.startsWith("final:") || e.startsWith("error:"))
                return true;
        return false;
    }
    void add(const QString &e) { events << e; }
};

// Hardware-test text is reported as it arrives, so how it is cut depends on the reads of a
// loaded machine; the text itself does not.
QStringList withTestTextJoined(const QStringList &events)
{
    // For example hw:RAM te and hw:st ok become hw:RAM test ok. A different event in between keeps
    // the pieces apart, so the order of events is still checked.
    QStringList joined;
    for (const QString &event : events) {
        if (event.startsWith("hw:") && !joined.isEmpty() && joined.last().startsWith("hw:"))
            joined.last() += event.mid(3);
        else
            joined << event;
    }
    return joined;
}

// The order of the members matters: the machine takes the address of the connection and the
// recorder that of the machine, so they are built in this order and destroyed in reverse.
struct Link
{
    std::unique_ptr<SimulatorProcess> module = std::make_unique<SimulatorProcess>();
    SerialConnection serial;
    StateMachine machine{&serial};
    Recorder recorder{&machine};

    // A new module on a new line; the machine stays as the failure left it.
    bool replug()
    {
        // The old line is closed first, but the old simulator is kept until the new one has
        // started. If the start fails, module still points to a valid object, with the line
        // closed.
        serial.close();
        auto next = std::make_unique<SimulatorProcess>();
        if (!next->start())
            return false;
        // From here on received() tells what the new simulator got; the frames of the old one are
        // gone with it.
        module = std::move(next);
        return openLine(serial, module->devicePath());
    }
    void send(const QString &name, const QString &attribute = QString(), const QVector<quint32> &p = {},
              const QByteArray &data = QByteArray())
    {
        recorder.events.clear();
        // A direct call runs in the caller's thread, so this fits only while the machine lives in
        // the test's thread.
        machine.slotExternhandler(name, attribute, p, data);
    }
    QStringList run(const QString &name, const QString &attribute = QString(), const QVector<quint32> &p = {})
    {
        send(name, attribute, p);
        // The result of the wait is not looked at: when it runs out, the caller's comparison shows
        // which events are missing.
        recorder.waitForEnd();
        return recorder.events;
    }
};

// The token list of the simulated fourth-generation module: 256 little-endian addresses.
QString tokensEvent()
{
    QByteArray table;
    for (quint32 t = 0; t < 256; ++t) {
        // Token 1 has the address 0x00200010, which the loop below writes low byte first as 10 00
        // 20 00.
        const quint32 address = 0x00200000 + 16 * t;
        for (int i = 0; i < 4; ++i)
            table += char(address >> (8 * i));
    }
    // The closing semicolon of the answer stays in the data, so 1025 bytes or 2050 hex digits are
    // expected.
    return "tokens:" + (table + ";").toHex();
}

} // namespace

class TestStateMachine : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<Link> link;

    // The bytes the module has sent since this was asked the last time.
    qint64 sentSinceLastCount()
    {
        // A failed request counts as nothing sent, so a caller that adds up the counts just keeps
        // waiting. The number is the third field, split at blanks, of the last line that starts
        // with the word line.
        if (!link->module->control("linecount"))
            return 0;
        return link->module->linesStartingWith("line ").last().section(' ', 2, 2).toLongLong();
    }

private slots:
    void init()
    {
        // The scale is static and outlives a Link, so whatever the row before left behind is
        // replaced before anything is sent.
        StateMachine::setWaitScale(answerWaits());
        link = std::make_unique<Link>();
        QVERIFY2(link->module->start(), "the simulator gave no device path");
        // The device path is known only after the simulator has started, hence the order of the
        // two checks.
        QVERIFY2(openLine(link->serial, link->module->devicePath()), "the device path did not open");
    }
    // Runs after a failed row too, so the next one does not inherit a half-finished command.
    void cleanup() { link.reset(); }

    void commandsAndTheirResults_data()
    {
        // The column sent is the body of the one frame the module must receive; events lists the
        // signals in their order.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QVector<quint32>>("parameters");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("RESET") << "RESET"
                               << "" << QVector<quint32>{0} << "!J,71CA3;" << QStringList{"ready:RESET"};
        QTest::newRow("ORVANIDENTIFY") << "ORVANIDENTIFY"
                                       << "" << QVector<quint32>{} << "!I;"
                                       << QStringList{"type:G", "ready:ORVANIDENTIFY"};
        // Numbers go out in hex without a prefix, so 0x20000 becomes 20000, while the attribute is
        // passed through as text.
        QTest::newRow("ERASE") << "ERASE"
                               << "90000000" << QVector<quint32>{0x20000} << "!E,71CA3,90000000,20000;"
                               << QStringList{"ready:ERASE"};
        // The table comes in several frames but is reported as one event.
        QTest::newRow("token list in three frames")
            << "GETTOKENADDRLIST"
            << "" << QVector<quint32>{} << "!FT;"
            << QStringList{tokensEvent(), "ready:GETTOKENADDRLIST"};
        QTest::newRow("variable")
            << "DEBUGREADVARIABLE"
            << "" << QVector<quint32>{0x8000, 4} << "!V8000,4;"
            << QStringList{"ready:DEBUGREADVARIABLE", "variable:00,00,00,00;"};
        // The attribute stands directly behind !F with no comma, and the result is reported after
        // ready:, unlike the reports and debug data below.
        QTest::newRow("CALCSYSADDR") << "CALCSYSADDR"
                                     << "K" << QVector<quint32>{1, 2} << "!FK1,2;"
                                     << QStringList{"ready:CALCSYSADDR", "address:C0008801;"};
        // The rate is not sent in figures: 115200 goes out as the code d.
        QTest::newRow("ORVANSPEED") << "ORVANSPEED"
                                    << "" << QVector<quint32>{115200} << "!P,V,d;"
                                    << QStringList{"ready:ORVANSPEED"};
        QTest::newRow("ORVANPROGRAMREPORT") << "ORVANPROGRAMREPORT"
                                            << "" << QVector<quint32>{} << "!YP;"
                                            << QStringList{"report:!AP,S,0000,01,00000000;", "ready:ORVANPROGRAMREPORT"};
        QTest::newRow("DEBUGSTEPALL") << "DEBUGSTEPALL"
                                      << "" << QVector<quint32>{} << "!S,7f,1;"
                                      << QStringList{"debug:!AE,S,0000,01,00000000;", "ready:DEBUGSTEPALL"};
        QTest::newRow("PAUSEPROGRAM") << "PAUSEPROGRAM"
                                      << "" << QVector<quint32>{} << "!H;"
                                      << QStringList{"paused", "debug:!AH,S,0000,01,00000000;", "ready:PAUSEPROGRAM"};
        // 300 shows the hex form, 12c in small letters.
        QTest::newRow("SETBREAKPOINT") << "SETBREAKPOINT"
                                       << "" << QVector<quint32>{300, 2} << "!BS,12c,2;"
                                       << QStringList{"ready:SETBREAKPOINT"};
        QTest::newRow("HARDWARETEST")
            << "HARDWARETEST"
            << "" << QVector<quint32>{} << "!Z,71CA3,0x88;"
            << QStringList{"hw:RAM test ok\n", "hw:Test end: 0 errors\n", "ready:HARDWARETEST"};
    }
    void commandsAndTheirResults()
    {
        QFETCH(QString, name);
        QFETCH(QString, attribute);
        QFETCH(QVector<quint32>, parameters);
        QFETCH(QString, sent);
        QFETCH(QStringList, events);
        // The returned events are left unused, since the wait below may still add to them.
        link->run(name, attribute, parameters);
        // Results that follow the end of the command, and the simulator's own report of what it
        // received, come through other reads that a loaded machine can hold back; the comparisons
        // below say what is missing when the wait runs out.
        (void)QTest::qWaitFor(
            [&] {
                return withTestTextJoined(link->recorder.events).size() >= withTestTextJoined(events).size()
                       && !link->module->received().isEmpty();
            },
            scaledTimeout(10000));
        // The wait above compares numbers of events and not their contents, so a wrong event ends
        // it early and is shown here.
        QCOMPARE(withTestTextJoined(link->recorder.events), withTestTextJoined(events));
        QCOMPARE(link->module->received(), QStringList{sent});
        QCOMPARE(link->machine.state(), StateMachine::INAKTIVE);
    }

    void statusRoutineCollectsThreeAnswers()
    {
        QVERIFY(link->module->control("type P"));
        QCOMPARE(link->run("ORVANIDENTIFY"), (QStringList{"type:P", "ready:ORVANIDENTIFY"}));
        // A memory request alone reports no status; its text is kept until the program request has
        // been answered as well.
        QCOMPARE(link->run("ORVANMEMORY", {}, {0}), QStringList{"ready:ORVANMEMORY"});
        link->run("ORVANBASICPROGRAM");
        // run() clears the events, so these two, the collected status and the end line, belong to
        // the last of the three commands.
        QCOMPARE(link->recorder.events.size(), 2);
        QCOMPARE(link->recorder.events.at(1), QString("ready:ORVANBASICPROGRAM"));
        // One text of identity, memory and program, each frame followed by a line feed.
        const QStringList lines =
            link->recorder.events.at(0).mid(7).remove('\r').split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 27);
        QCOMPARE(lines.at(0), QString("!AI"));
        // Index 7, counting !AI as 0, is the field whose first letter becomes the type character,
        // here P.
        QCOMPARE(lines.at(6).split(',').at(7), QString("P-Series"));
        QCOMPARE(lines.at(8), QString("!AY2,0,0,0,1000;"));
        QCOMPARE(lines.at(9), QString("S"));
        QCOMPARE(lines.at(19), QString(" test.orv "));
        QVERIFY(link->recorder.events.at(0).endsWith("-;\n"));
        // The type character learnt from the identity chooses the memory request.
        QCOMPARE(link->module->received().at(1), QString("!YE,2;"));
        QCOMPARE(link->machine.typeChar(), QChar('P'));
    }

    void identityWithoutTypeField()
    {
        // This identity stops at index 6, so the type field is missing; the machine then reports a
        // blank instead of failing.
        QVERIFY(link->module->control("answer !AI,1,2,3,4,5,6;"));
        QCOMPARE(link->run("ORVANIDENTIFY"), (QStringList{"type: ", "ready:ORVANIDENTIFY"}));
        QCOMPARE(link->machine.typeChar(), QChar(' '));
    }

    void resendsAfterNakOrMissingAcknowledge_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<double>("waits");
        // Here lost is the number of frames whose acknowledge wait must run out at full length
        // before the scale is raised, and sends is the number of times the same frame goes out.
        QTest::addColumn<int>("lost");
        QTest::addColumn<int>("sends");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("one NAK") << QStringList{"nak 1"} << answerWaits() << 0 << 2
                                 << QStringList{"type:G", "ready:ORVANIDENTIFY"};
        // Three resends are allowed: the fourth frame is taken and the command succeeds.
        QTest::newRow("three NAKs") << QStringList{"nak 3"} << answerWaits() << 0 << 4
                                    << QStringList{"type:G", "ready:ORVANIDENTIFY"};
        // The NAK to the fourth frame uses up the last try, so there is no fifth and the command
        // ends with an error.
        QTest::newRow("four NAKs") << QStringList{"nak 4"} << answerWaits() << 0 << 4 << QStringList{"error:1001"};
        QTest::newRow("one acknowledge lost")
            << QStringList{"noack 1"} << realWaits() << 1 << 2 << QStringList{"type:G", "ready:ORVANIDENTIFY"};
        // Time-outs and NAKs draw on the same three resends. What happens to the last frame
        // decides the ending: a NAK gives error:1001, silence the final time-out of the next row.
        QTest::newRow("acknowledge lost three times, then NAK")
            << QStringList{"nak 1", "noack 3"} << realWaits() << 3 << 4 << QStringList{"error:1001"};
        // lost is 0 because the short scale holds for the whole command, so there is no moment at
        // which it has to change.
        QTest::newRow("no acknowledge at all")
            << QStringList{"noack 4"} << ShortWaits << 0 << 4
            << QStringList{"log:1:0:Timeout(3) ORVANIDENTIFY, 2500", "final:ORVANIDENTIFY:true"};
    }
    void resendsAfterNakOrMissingAcknowledge()
    {
        QFETCH(QStringList, faults);
        QFETCH(double, waits);
        QFETCH(int, lost);
        QFETCH(int, sends);
        QFETCH(QStringList, events);
        for (const QString &fault : faults)
            QVERIFY(link->module->control(fault));
        // Set before the command goes out, as the first acknowledge wait takes its length at that
        // point.
        StateMachine::setWaitScale(waits);
        link->send("ORVANIDENTIFY");
        if (lost > 0) {
            // Each wait takes the factor when it starts: once the last frame whose acknowledge is
            // lost has gone out, the waits for the answers to the next one get room.
            QVERIFY(QTest::qWaitFor([&] { return link->module->received().size() >= lost; }, scaledTimeout(10000)));
            StateMachine::setWaitScale(answerWaits());
        }
        link->recorder.waitForEnd();
        QCOMPARE(link->recorder.events, events);
        // A resend repeats the same body, so the list is a number of equal entries: four for three
        // NAKs.
        QCOMPARE(link->module->received(), QVector<QString>(sends, "!I;").toList());
        // The machine takes the next command as if nothing had happened.
        StateMachine::setWaitScale(answerWaits());
        QCOMPARE(link->run("ENABLEBREAKPOINTS"), QStringList{"ready:ENABLEBREAKPOINTS"});
    }

    void moduleErrorCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("events");
        // The code comes back as text with an H added. The log line speaks of a time-out, but the
        // false at the end of the final: event marks it as an answer of the module.
        QTest::newRow("2D for a variable") << "2D"
                                           << "DEBUGREADVARIABLE"
                                           << QStringList{"security", "log:1:0:Timeout(0) DEBUGREADVARIABLE, 500",
                                                          "final:2DH:false"};
        // The security code itself, and the commands of an erase and a download that need it.
        QTest::newRow("2D for the security code") << "2D"
                                                  << "USERSECURITY"
                                                  << QStringList{"security", "log:1:0:Timeout(0) USERSECURITY, 500",
                                                                 "final:2DH:false"};
        QTest::newRow("2D for a download") << "2D"
                                           << "DOWNLOADINIT"
                                           << QStringList{"security", "log:1:0:Timeout(0) DOWNLOADINIT, 500",
                                                          "final:2DH:false"};
        // Same code, but for this command no security event is emitted before the log and the
        // final event.
        QTest::newRow("2D elsewhere") << "2D"
                                      << "CALCSYSADDR"
                                      << QStringList{"log:1:0:Timeout(0) CALCSYSADDR, 500", "final:2DH:false"};
        // This code ends in an error: event with a log text of its own, not in a final: event.
        QTest::newRow("1F flash write") << "1F"
                                        << "DEBUGREADVARIABLE"
                                        << QStringList{"log:1:0:Flash Write-Error", "error:10"};
        // A nonzero code does not have to fail a command: after 0F the result is awaited and
        // reported as usual.
        QTest::newRow("0F is accepted") << "0F"
                                        << "CALCSYSADDR"
                                        << QStringList{"ready:CALCSYSADDR", "address:C0008801;"};
        QTest::newRow("not hexadecimal is accepted") << "G1"
                                                     << "CALCSYSADDR"
                                                     << QStringList{"ready:CALCSYSADDR", "address:C0008801;"};
    }
    void moduleErrorCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, events);
        QVERIFY(link->module->control("status " + code));
        // One attribute and one pair of parameters serve all rows, as the status code decides the
        // outcome.
        QCOMPARE(link->run(name, "K", {1, 2}), events);
        QCOMPARE(link->run("ENABLEBREAKPOINTS"), QStringList{"ready:ENABLEBREAKPOINTS"});
    }

    void damagedLineIsSurvived_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("wrong sum, sent again") << "badsum 1";
        QTest::newRow("every frame twice") << "repeat 4";
        QTest::newRow("answers split over many reads") << "split 64";
        QTest::newRow("garbage before a frame") << "garbage";
        QTest::newRow("slow answer") << "delay 40";
        // The token answer takes several frames, so numbers that start near 254 go past 255 and on
        // from 00 within one command.
        QTest::newRow("sequence wraps through 00") << "seq 254";
    }
    void damagedLineIsSurvived()
    {
        QFETCH(QString, fault);
        QVERIFY(link->module->control(fault));
        // The longest answer is used because it gives the damage several frames to hit.
        QCOMPARE(link->run("GETTOKENADDRLIST"),
                 (QStringList{tokensEvent(), "ready:GETTOKENADDRLIST"}));
        // Damage to an answer is repaired by the module sending it again; the command itself must
        // go out once.
        QCOMPARE(link->module->received(), QStringList{"!FT;"});
        QVERIFY(link->module->control("ping"));
        // A wrong sum has to be refused with a NAK, which the simulator reports in a line of its
        // own.
        if (fault.startsWith("badsum"))
            QVERIFY(link->module->waitForLine("rx-nak", 1000));
    }

    // The module sends its answer again when it misses our acknowledge; on a loaded machine the
    // copy can come after the next command has gone out, and must not be taken as its answer.
    void repeatedAnswerAfterTheNextCommandStarted()
    {
        // Fixes the number of the first answer frame, so that the copy made below can carry the
        // same one.
        QVERIFY(link->module->control("seq 40"));
        QCOMPARE(link->run("ENABLEBREAKPOINTS"), QStringList{"ready:ENABLEBREAKPOINTS"});
        link->send("ENABLEBREAKPOINTS");
        // Fed straight into the connection as if just read from the line. The body is a valid
        // status, so the repeated number 40 is what gives it away as a copy.
        link->serial.slotDataReceived(LinkProtocol::buildFrame("!Q,00;", 40));
        QVERIFY(link->recorder.waitForEnd());
        QCOMPARE(link->recorder.events, QStringList{"ready:ENABLEBREAKPOINTS"});
        QCOMPARE(link->module->received(), (QStringList{"!BE;", "!BE;"}));
    }

    // A command is given up while the module still works on it (the debugger empties its queue,
    // or the status does not come in its time); the module's late answers to it must not pass for
    // those of the next command, whose own answers come later still.
    void lateAnswersOfADroppedCommand_data()
    {
        // Chooses how the first command is dropped: true lets its own wait run out, false resets
        // the machine while it waits for the status.
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QVector<quint32>>("firstParameters");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("nextAttribute");
        QTest::addColumn<QVector<quint32>>("nextParameters");
        QTest::addColumn<QString>("nextBody");
        QTest::addColumn<QStringList>("events");
        const QStringList address{"ready:CALCSYSADDR", "address:C0008801;"};
        // Both commands are reads, so the kind of answer cannot tell them apart. The two addresses
        // hold different bytes: C3,D4 is right, and A1,B2 would be the late answer of the first
        // read.
        QTest::newRow("reset while the status is awaited, a read after a read")
            << false << "DEBUGREADVARIABLE" << QVector<quint32>{0x8000, 2} << "DEBUGREADVARIABLE"
            << ""
            << QVector<quint32>{0x9000, 2} << "!V9000,2;" << QStringList{"ready:DEBUGREADVARIABLE", "variable:C3,D4;"};
        QTest::newRow("reset while the status is awaited, an address after a report")
            << false << "ORVANPROGRAMREPORT" << QVector<quint32>{} << "CALCSYSADDR"
            << "K" << QVector<quint32>{1, 2} << "!FK1,2;" << address;
        QTest::newRow("reset of the module after a step")
            << false << "DEBUGSTEPALL" << QVector<quint32>{} << "RESET"
            << "" << QVector<quint32>{0} << "!J,71CA3;" << QStringList{"ready:RESET"};
        QTest::newRow("status wait ran out, an address after a report")
            << true << "ORVANPROGRAMREPORT" << QVector<quint32>{} << "CALCSYSADDR"
            << "K" << QVector<quint32>{1, 2} << "!FK1,2;" << address;
        QTest::newRow("status wait of a ping ran out, then an address")
            << true << "ONLINESTATUS" << QVector<quint32>{} << "CALCSYSADDR"
            << "K" << QVector<quint32>{1, 2} << "!FK1,2;" << address;
    }
    void lateAnswersOfADroppedCommand()
    {
        QFETCH(bool, timedOut);
        QFETCH(QString, first);
        QFETCH(QVector<quint32>, firstParameters);
        QFETCH(QString, next);
        QFETCH(QString, nextAttribute);
        QFETCH(QVector<quint32>, nextParameters);
        QFETCH(QString, nextBody);
        QFETCH(QStringList, events);
        QVERIFY(link->module->control("poke 8000 A1B2"));
        QVERIFY(link->module->control("poke 9000 C3D4"));
        // The first command is acknowledged at once and answered two seconds later; the next
        // one is answered four seconds after it came, so that the late answers come first.
        QVERIFY(link->module->control("delay 2000"));
        // The part of the body before the first comma selects the command: !V9000,2; gives !V9000
        // and !FK1,2; gives !FK1.
        QVERIFY(link->module->control("at " + nextBody.left(nextBody.indexOf(',')) + " delay 4000"));
        if (timedOut) {
            // Cut short, the wait ends well before the answer that is due after two seconds.
            StateMachine::setWaitScale(ShortWaits);
            QCOMPARE(link->run(first, {}, firstParameters).last(), "final:" + first + ":true");
            StateMachine::setWaitScale(answerWaits());
        } else {
            link->send(first, {}, firstParameters);
            // The reset has to fall between acknowledge and status. An event already recorded
            // means the answer came first and that moment has passed.
            QTRY_VERIFY_WITH_TIMEOUT(link->machine.state() == StateMachine::WAITSTATUS || !link->recorder.events.isEmpty(),
                                     scaledTimeout(10000));
            if (!link->recorder.events.isEmpty())
                QSKIP("the machine was too busy to take the acknowledge before the answer came");
            link->machine.slotResetValues();
        }
        // The late answers arrive about two seconds before the right ones, so taking the first
        // that comes would show up here.
        QCOMPARE(link->run(next, nextAttribute, nextParameters), events);
        QCOMPARE(link->module->received().last(), nextBody);
        // Whatever else the first command sends is dropped without a word.
        QVERIFY(link->module->control("ping"));
        // Compared a second time, since a late answer could still have added an event after the
        // command ended.
        QCOMPARE(link->recorder.events, events);
        QCOMPARE(link->run("ENABLEBREAKPOINTS"), QStringList{"ready:ENABLEBREAKPOINTS"});
    }

    // The module takes a command so late that it is sent again; the copy is answered at once,
    // and the answers to the first one come while the next command waits for its own.
    void lateAnswersToTheFirstCopyOfAResentCommand()
    {
        // Three seconds is longer than the one second the first acknowledge is awaited, so the
        // frame is sent again.
        QVERIFY(link->module->control("lateack 3000"));
        // Keeps the report command waiting long enough for the answers to the first copy to fall
        // into its wait.
        QVERIFY(link->module->control("at !YP delay 3000"));
        // The first acknowledge is awaited one second; the resend's answers get room.
        StateMachine::setWaitScale(0.4);
        link->send("CALCSYSADDR", "K", {1, 2});
        // Once the first frame has arrived, its wait is already running with the short factor, and
        // raising the scale affects only later waits.
        QVERIFY(QTest::qWaitFor([&] { return link->module->received().size() >= 1; }, scaledTimeout(10000)));
        StateMachine::setWaitScale(answerWaits());
        QVERIFY(link->recorder.waitForEnd());
        QCOMPARE(link->recorder.events, (QStringList{"ready:CALCSYSADDR", "address:C0008801;"}));
        QCOMPARE(link->run("ORVANPROGRAMREPORT"),
                 (QStringList{"report:!AP,S,0000,01,00000000;", "ready:ORVANPROGRAMREPORT"}));
        // Two equal frames prove that the resend took place; without it the test would show
        // nothing about late copies.
        QCOMPARE(link->module->received(), (QStringList{"!FK1,2;", "!FK1,2;", "!YP;"}));
    }

    // While a command waits for its final answer, an answer of a kind that only other commands
    // get (a late one of a command given up before) is dropped, and the command's own is taken.
    void answersOfAnotherKindAreNotTaken_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QVector<quint32>>("parameters");
        // stale is sent first and must leave the command waiting; own is the answer that ends it.
        QTest::addColumn<QString>("stale");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QStringList>("events");
        const QString stop = "!AE,S,0000,01,00000010;";
        QTest::newRow("program report to an address request")
            << "CALCSYSADDR"
            << "K" << QVector<quint32>{1, 2} << "!AP,S,0000,01,00000010;"
            << "!M,1234;"
            << QStringList{"ready:CALCSYSADDR", "address:1234;"};
        QTest::newRow("stop report to a variable read")
            << "DEBUGREADVARIABLE"
            << "" << QVector<quint32>{0x8000, 2} << stop << "!M,01,02;"
            << QStringList{"ready:DEBUGREADVARIABLE", "variable:01,02;"};
        // Here the kinds are the other way round: data is foreign to a step, and the stop report
        // is its answer.
        QTest::newRow("data to a step") << "DEBUGSTEPALL"
                                        << "" << QVector<quint32>{} << "!M,01,02;" << stop
                                        << QStringList{"debug:" + stop, "ready:DEBUGSTEPALL"};
        const QString halted = "!AH,S,0000,01,00000010;";
        QTest::newRow("data to a pause") << "PAUSEPROGRAM"
                                         << "" << QVector<quint32>{} << "!M,01,02;" << halted
                                         << QStringList{"paused", "debug:" + halted, "ready:PAUSEPROGRAM"};
        QTest::newRow("stop report to the identity")
            << "ORVANIDENTIFY"
            << "" << QVector<quint32>{} << "!AH,S,0000,01,00000010;"
            << "!AI,1,2,3,4,5,6,G;"
            << QStringList{"type:G", "ready:ORVANIDENTIFY"};
        // A greeting that answers a RESET ends the command with ready:RESET; one that comes
        // unasked is reported as reset.
        QTest::newRow("stop report to a reset") << "RESET"
                                                << "" << QVector<quint32>{0} << stop
                                                << "!AJ,BASIC-Orvan V6.20;" << QStringList{"ready:RESET"};
        QTest::newRow("data to a program report")
            << "ORVANPROGRAMREPORT"
            << "" << QVector<quint32>{} << "!M,01,02;"
            << "!AP,S,0000,01,00000010;"
            << QStringList{"report:!AP,S,0000,01,00000010;", "ready:ORVANPROGRAMREPORT"};
        QTest::newRow("data to the end of a download")
            << "DOWNLOADEND"
            << "7" << QVector<quint32>{0} << "!M,01,02;"
            << "!MB,OK;"
            << QStringList{"ready:DOWNLOADEND"};
        // The program's own reports are handed on as such, not as the answer.
        QTest::newRow("runtime error during an address request")
            << "CALCSYSADDR"
            << "K" << QVector<quint32>{1, 2} << "!AR,S,0003,01,00000010;"
            << "!M,1234;"
            << QStringList{"runtime:!AR,S,0003,01,00000010;", "ready:CALCSYSADDR", "address:1234;"};
        // Both breakpoint events come out at once and the address request goes on waiting, whereas
        // the same kind of report ends a step.
        QTest::newRow("breakpoint during an address request")
            << "CALCSYSADDR"
            << "K" << QVector<quint32>{1, 2} << "!AB,S,0002,01,00000010;"
            << "!M,1234;"
            << QStringList{"breakpoint", "debug:!AB,S,0002,01,00000010;", "ready:CALCSYSADDR", "address:1234;"};
    }
    void answersOfAnotherKindAreNotTaken()
    {
        QFETCH(QString, name);
        QFETCH(QString, attribute);
        QFETCH(QVector<quint32>, parameters);
        QFETCH(QString, stale);
        QFETCH(QString, own);
        QFETCH(QStringList, events);
        // Holds back the final answer, so the command stays in WAITANSWER until the test supplies
        // one itself.
        QVERIFY(link->module->control("hold"));
        link->send(name, attribute, parameters);
        // The foreign answer must arrive in this state; sent earlier, it would meet the waits for
        // acknowledge or status instead.
        QTRY_COMPARE_WITH_TIMEOUT(link->machine.state(), StateMachine::WAITANSWER, scaledTimeout(10000));
        QVERIFY(link->module->control("report " + stale));
        QVERIFY(link->module->control("report " + own));
        QVERIFY(link->recorder.waitForEnd());
        // The end line may come before the result, so the list gets more time to fill up.
        QTRY_COMPARE_WITH_TIMEOUT(link->recorder.events, events, scaledTimeout(10000));
        QCOMPARE(link->machine.state(), StateMachine::INAKTIVE);
    }

    void unsolicitedReports_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("breakpoint") << "!AB,S,0002,0010;"
                                    << QStringList{"breakpoint", "debug:!AB,S,0002,0010;"};
        QTest::newRow("greeting") << "!AJ,BASIC-Orvan V6.20;" << QStringList{"reset"};
        QTest::newRow("runtime error") << "!AR,S,03,0010;" << QStringList{"runtime:!AR,S,03,0010;"};
        // A status with no command waiting for it must not lead to any event.
        QTest::newRow("stray status") << "!Q,00;" << QStringList{};
    }
    void unsolicitedReports()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, events);
        // No command is sent before the report, so send() has not cleared the list.
        link->recorder.events.clear();
        QVERIFY(link->module->control("report " + report));
        if (events.isEmpty()) {
            // Nothing is to come of the report; a greeting behind it shows when it has been taken.
            QVERIFY(link->module->control("report !AJ,BASIC-Orvan V6.20;"));
            // Frames are taken in order, so if reset is the first and only event, the report
            // before it gave none.
            events << "reset";
        }
        QTRY_COMPARE_WITH_TIMEOUT(link->recorder.events, events, scaledTimeout(10000));
        QCOMPARE(link->recorder.events, events);
        QCOMPARE(link->run("ENABLEBREAKPOINTS"), QStringList{"ready:ENABLEBREAKPOINTS"});
    }

    void breakpointEndsAStep()
    {
        // Replaces the simulator's stop report by a breakpoint report, which must end the step as
        // well.
        QVERIFY(link->module->control("answer !AB,S,0001,0099;"));
        QCOMPARE(link->run("DEBUGSTEPALL"),
                 (QStringList{"breakpoint", "debug:!AB,S,0001,0099;", "ready:DEBUGSTEPALL"}));
    }

    void wrongFinalAnswers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("events");
        // The text that does not fit is logged before the error; the CRC row below has the error
        // alone.
        QTest::newRow("reset without greeting")
            << "RESET"
            << "!XX,nonsense;" << QStringList{"log:1:0:!XX,nonsense;", "error:1005"};
        QTest::newRow("download with CRC error") << "DOWNLOADEND"
                                                 << "!MX;" << QStringList{"error:1006"};
    }
    void wrongFinalAnswers()
    {
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(QStringList, events);
        QVERIFY(link->module->control("answer " + answer));
        // The attribute and parameter are there for DOWNLOADEND, which shares this call with
        // RESET.
        QCOMPARE(link->run(name, "7", {0}), events);
        // The debugger answers every error by resetting the machine.
        link->machine.slotResetValues();
        QCOMPARE(link->run("ENABLEBREAKPOINTS"), QStringList{"ready:ENABLEBREAKPOINTS"});
    }

    // A module that keeps sending parts of an answer and never its last one: past what a real
    // answer carries, the command fails, and the parts still coming are dropped without a word.
    void answerWithoutEndFailsTheCommand_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVector<quint32>>("parameters");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("most");
        // Status texts may grow to 28 bodies of the largest size, with one byte more for the line
        // feed added to each. Variable and token data may not exceed a single LargestBody.
        const int status = 28 * (LinkProtocol::LargestBody + 1);
        const int data = LinkProtocol::LargestBody;
        // None of the parts ends in a semicolon, so none of them closes the answer.
        QTest::newRow("identity") << "ORVANIDENTIFY" << QVector<quint32>{} << "!AI,1,2,3," << status;
        QTest::newRow("memory") << "ORVANMEMORY" << QVector<quint32>{0} << "!AY,0,10,20," << status;
        QTest::newRow("program") << "ORVANBASICPROGRAM" << QVector<quint32>{} << "S,1A00,0," << status;
        QTest::newRow("token list") << "GETTOKENADDRLIST" << QVector<quint32>{} << "!M,0123" << data;
        QTest::newRow("variable") << "DEBUGREADVARIABLE" << QVector<quint32>{0x8000, 4} << "!M,00" << data;
    }
    void answerWithoutEndFailsTheCommand()
    {
        QFETCH(QString, name);
        QFETCH(QVector<quint32>, parameters);
        QFETCH(QString, part);
        QFETCH(int, most);
        QVERIFY(link->module->control("endless 60000 " + part));
        // The log names the command and the limit that was passed, which ties each row to its own
        // limit.
        QCOMPARE(link->run(name, {}, parameters),
                 (QStringList{QStringLiteral("log:1:0:Answer too long %1, %2").arg(name).arg(most), "error:1008"}));
        QCOMPARE(link->machine.state(), StateMachine::INAKTIVE);
        // More parts come and are taken without a word until the module is asked something else.
        sentSinceLastCount();
        // The count fetched just before is thrown away, so the sum covers only bytes sent after
        // the command had failed.
        qint64 sent = 0;
        // Each poll adds what came since the poll before, until more than 120000 bytes have been
        // dropped.
        QVERIFY(QTest::qWaitFor([&] { return (sent += sentSinceLastCount()) > 2 * 60000; }, scaledTimeout(20000)));
        // Still just the log and the error: the bytes dropped meanwhile raised no event.
        QCOMPARE(link->recorder.events.size(), 2);
        QCOMPARE(link->run("ENABLEBREAKPOINTS"), QStringList{"ready:ENABLEBREAKPOINTS"});
    }

    // The test text is not kept; its end is still found when it comes cut into pieces (a loaded
    // machine may read some of them at once).
    void hardwareTestEndCutBetweenReads()
    {
        QVERIFY(link->module->control("split 4"));
        // Where the pieces are cut must not matter, so both lines of text are expected as one
        // joined event.
        QCOMPARE(withTestTextJoined(link->run("HARDWARETEST")),
                 (QStringList{"hw:RAM test ok\nTest end: 0 errors\n", "ready:HARDWARETEST"}));
    }

    void downloadBlockIsNotSentAgain()
    {
        // One lost acknowledge is enough to bring out the difference: ORVANIDENTIFY would be sent
        // again, a download block gives up at once.
        QVERIFY(link->module->control("noack 1"));
        StateMachine::setWaitScale(ShortWaits);
        link->send("DOWNLOADABS", "2", {0x100}, QByteArray("\x01\x02", 2));
        QVERIFY(link->recorder.waitForEnd());
        QCOMPARE(link->recorder.events,
                 (QStringList{"log:1:0:Timeout(2) DOWNLOADABS, 2500", "final:DOWNLOADABS:true"}));
        // The time-out is reported, but the machine does not go back to INAKTIVE by itself.
        QCOMPARE(link->machine.state(), StateMachine::WAITQUITTANCE);
        // Waits through one more acknowledge time, 500 ms at this scale, plus a margin, so that a
        // resend would be caught by the next check.
        QTest::qWait(int(2500 * ShortWaits) + 100);
        // The simulator prints the two data bytes in escaped form.
        QCOMPARE(link->module->received(), QStringList{"!DA,2,,100,\\x01\\x02;"});
        // Needed before the next command, as the machine is still in WAITQUITTANCE.
        link->machine.slotResetValues();
        StateMachine::setWaitScale(answerWaits());
        QCOMPARE(link->run("DOWNLOADINIT"), QStringList{"ready:DOWNLOADINIT"});
    }

    void commandsThatCannotStart()
    {
        // An unknown name and a missing parameter, two lines down, share one error code; the ERASE
        // attribute has another.
        QCOMPARE(link->run("FLASHIT"), QStringList{"error:1008"});
        QCOMPARE(link->run("ERASE", "MODE:1", {1}), QStringList{"error:1009"});
        QCOMPARE(link->run("SETBREAKPOINT", {}, {1}), QStringList{"error:1008"});
        // Slows the answer down so that the second command meets a busy machine.
        QVERIFY(link->module->control("delay 60"));
        link->send("ORVANIDENTIFY");
        // Called directly because send() would clear the events of the command that is still
        // running.
        link->machine.slotExternhandler("ENABLEBREAKPOINTS", {}, {}, {});
        // Ends at the refusal already, so the end of the first command is awaited separately
        // below.
        QVERIFY(link->recorder.waitForEnd());
        QCOMPARE(link->recorder.events.first(), QString("error:1"));
        QTRY_COMPARE_WITH_TIMEOUT(link->recorder.events.last(), QString("ready:ORVANIDENTIFY"), scaledTimeout(10000));
        // Neither the refused command nor the three calls at the top put anything on the line, and
        // the running command was not disturbed.
        QCOMPARE(link->module->received(), QStringList{"!I;"});
    }

    void onlineStatusTimesOutAtItsRealLength()
    {
        // Scale 1 makes the nominal 100 ms the real wait, which the clock then checks as a lower
        // bound.
        StateMachine::setWaitScale(1);
        QVERIFY(link->module->control("noack 1"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(link->run("ONLINESTATUS"),
                 (QStringList{"log:1:0:Timeout(1) ONLINESTATUS, 100", "final:ONLINESTATUS:true"}));
        QVERIFY(clock.elapsed() >= 100);
        // A single frame: a status request is not repeated when its acknowledge is missing.
        QCOMPARE(link->module->received(), QStringList{"!M;"});
        StateMachine::setWaitScale(answerWaits());
        // The simulator was told to drop one acknowledge, so the second request goes through.
        QCOMPARE(link->run("ONLINESTATUS"), QStringList{"ready:ONLINESTATUS"});
    }

    void lineClosedMidFrame()
    {
        QVERIFY(link->module->control("cut"));
        StateMachine::setWaitScale(ShortWaits);
        // The command was acknowledged and half answered, so this is a different wait from a
        // missing acknowledge, with a nominal length of 500 ms.
        QCOMPARE(link->run("ORVANPROGRAMREPORT"),
                 (QStringList{"log:1:0:Timeout(4) ORVANPROGRAMREPORT, 500", "final:ORVANPROGRAMREPORT:true"}));
        QVERIFY(link->module->waitForExit(2000));
        // The half frame of the old line must not spoil the next command.
        QVERIFY(link->replug());
        StateMachine::setWaitScale(answerWaits());
        QCOMPARE(link->run("ORVANIDENTIFY"), (QStringList{"type:G", "ready:ORVANIDENTIFY"}));
        // The new simulator got this one frame and nothing left over from the command before.
        QCOMPARE(link->module->received(), QStringList{"!I;"});
    }

    void deviceDisappears()
    {
        QVERIFY(link->module->control("vanish"));
        QVERIFY(link->module->waitForExit(2000));
        StateMachine::setWaitScale(ShortWaits);
        // A device that is gone looks the same as a module that does not answer: the usual
        // acknowledge time-out, with no error of its own.
        QCOMPARE(link->run("ORVANIDENTIFY"),
                 (QStringList{"log:1:0:Timeout(3) ORVANIDENTIFY, 2500", "final:ORVANIDENTIFY:true"}));
        QVERIFY(link->replug());
        StateMachine::setWaitScale(answerWaits());
        QCOMPARE(link->run("ENABLEBREAKPOINTS"), QStringList{"ready:ENABLEBREAKPOINTS"});
    }
    void greetingWhileWaitingForTheAcknowledge()
    {
        QVERIFY(link->module->control("noack 1"));
        // The greeting is to come while the lost acknowledge is awaited: that wait gets ten
        // seconds, and the answers to the resend get room.
        StateMachine::setWaitScale(4 * realWaits());
        link->send("ORVANIDENTIFY");
        // The wait that has just started keeps its long factor; the resend and its answers get
        // this one.
        StateMachine::setWaitScale(answerWaits());
        // Makes sure the command has reached the module before the greeting is sent, so the
        // greeting falls into the acknowledge wait.
        QTRY_COMPARE_WITH_TIMEOUT(link->module->received().size(), 1, scaledTimeout(10000));
        QVERIFY(link->module->control("report !AJ,BASIC-Orvan V6.20;"));
        QTRY_COMPARE_WITH_TIMEOUT(link->recorder.events, QStringList{"reset"}, scaledTimeout(10000));
        // The greeting is reported but does not count as the acknowledge, so the wait goes on and
        // ends in a resend.
        QCOMPARE(link->machine.state(), StateMachine::WAITQUITTANCE);
        QVERIFY(link->recorder.waitForEnd());
        QCOMPARE(link->recorder.events, (QStringList{"reset", "type:G", "ready:ORVANIDENTIFY"}));
    }

    void haltEndsAStepThatWaitsWithoutLimit()
    {
        QVERIFY(link->module->control("hold"));
        link->send("DEBUGSTEPOVER");
        QTRY_COMPARE_WITH_TIMEOUT(link->machine.state(), StateMachine::WAITANSWER, scaledTimeout(10000));
        // Gives a wrongly set limit or a stray event time to show; a step may stay in this state
        // as long as the program runs.
        QTest::qWait(100);
        QVERIFY(link->recorder.events.isEmpty());
        // Goes around slotExternhandler, which refuses a new command while one is running.
        link->machine.slotSendHaltNow();
        QVERIFY(link->recorder.waitForEnd());
        // The halt's own acknowledge and status are dropped, not reported as unfit events.
        QCOMPARE(link->recorder.events, (QStringList{"paused", "debug:!AH,S,0000,01,00000000;", "ready:DEBUGSTEPOVER"}));
        // The halt was sent while the step was open, and its report ended the step, so the end
        // line above names DEBUGSTEPOVER and not the halt.
        QCOMPARE(link->module->received(), (QStringList{"!T,0,1;", "!H;"}));
    }

    void downloadResetSwitchesTheBaudRate()
    {
        QCOMPARE(link->run("DOWNLOADRESET", {}, {0, 57600}), QStringList{"ready:DOWNLOADRESET"});
        // A second descriptor on the same device. O_NOCTTY keeps it from becoming the controlling
        // terminal of the test, and O_NONBLOCK keeps open() from waiting for a carrier.
        const int line = ::open(qPrintable(link->module->devicePath()), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        QVERIFY(line >= 0);
        termios settings{};
        // Terminal settings belong to the device and not to the descriptor, so this reads what the
        // connection has set.
        QCOMPARE(tcgetattr(line, &settings), 0);
        ::close(line);
        QCOMPARE(cfgetospeed(&settings), speed_t(B57600));
    }

    // As in the environment: connection and machine in the link thread, calls by queued signal.
    void runsInTheLinkThread()
    {
        QThread linkThread;
        // An object can be pushed only from the thread it lives in, so both moves happen here,
        // before the thread starts. The recorder stays behind and gets the signals queued, so its
        // list is touched by one thread alone.
        link->serial.moveToThread(&linkThread);
        link->machine.moveToThread(&linkThread);
        linkThread.start();
        link->recorder.events.clear();
        // send() would run the slot in the test's thread; the queued call runs it in the thread
        // that owns the machine and its timers.
        QMetaObject::invokeMethod(&link->machine, "slotExternhandler", Qt::QueuedConnection,
                                  Q_ARG(QString, "GETTOKENADDRLIST"), Q_ARG(QString, QString()),
                                  Q_ARG(QVector<quint32>, {}), Q_ARG(QByteArray, QByteArray()));
        QVERIFY(link->recorder.waitForEnd());
        QCOMPARE(link->recorder.events, (QStringList{tokensEvent(), "ready:GETTOKENADDRLIST"}));
        // The thread has to be finished before its QThread object is destroyed and before
        // cleanup() deletes connection and machine from the test's thread.
        linkThread.quit();
        QVERIFY(linkThread.wait(scaledTimeout(60000)));
    }
};

// Needs an event loop for timers and serial data but no display.
QTEST_GUILESS_MAIN(TestStateMachine)
#include "tst_statemachine.moc"
