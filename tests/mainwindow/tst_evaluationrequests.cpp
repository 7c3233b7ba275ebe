/*
 * Drives the evaluation requests through a fake module link and compares the complete text log of
 * what reaches the views. Each test builds a fresh rig, prepares the link's memory or its next
 * fault, issues requests, and then lets the owed answers arrive one by one from the event loop.
 * The recording views and the flash signal append to one shared list, so a comparison of that list
 * checks content and order together. Signal spies beside it watch the log messages, the progress
 * bar format and the balance of window locks and unlocks. Requests issued with no answer taken
 * between them are the ones that meet in the queue.
 */
#include "FakeEvaluationLink.h"
#include "ModuleRealBytes.h"
#include "WatchProgramFixture.h"
#include "app/settings/IdeSettings.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/evaluation/EvaluationRequests.h"
#include "views/EvaluateExpressionInterface.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>

// QSignalSpy keeps signal arguments as QVariants, so an enum carried by a signal must be known to
// the meta-type system. The run-time half of this is the registration in initTestCase().
Q_DECLARE_METATYPE(EvaluationRequests::Lock)

namespace {

// A view that writes down what reaches it: "name EXPRESSION=value kind", "name EXPRESSION='text'
// length/max@offset", "name EXPRESSION fifo kind HEX", "name obsolete".
class RecordingView : public EvaluateExpressionInterface
{
public:
    // The list is taken by reference and not copied: several views write into the same one, which
    // makes the order between views testable. It has to outlive the view.
    RecordingView(const QString &name, QStringList &log)
        : m_name(name)
        , m_log(log)
    { }

    void setResult(const QString &expression, int value, int kind, const QString &argument) override
    {
        // The two-string arg() fills %1 and %2 in one pass, and each later call fills the lowest
        // marker left, so the calls must stay in the order of the numbers. An argument brings its
        // own leading space; without one the line ends after the kind, as in "watch B=254 0"
        // against "watch NOSUCH=0 14 NOSUCH".
        m_log << QStringLiteral("%1 %2=%3 %4%5")
                     .arg(m_name, expression)
                     .arg(value)
                     .arg(kind)
                     .arg(argument.isEmpty() ? QString() : QStringLiteral(" ") + argument);
    }
    void setRealResult(const QString &expression, double value) override
    {
        // The default number format drops trailing zeros, so -2.5 is logged as "-2.5" and a zero
        // as plain "0". The expected lines such as "watch I=0 real" depend on that.
        m_log << QStringLiteral("%1 %2=%3 real").arg(m_name, expression).arg(value);
    }
    void setStringResult(const QString &expression, const QString &text, int length, int maxLength, int offset) override
    {
        m_log << QStringLiteral("%1 %2='%3' %4/%5@%6").arg(m_name, expression, text).arg(length).arg(maxLength).arg(offset);
    }
    void setFifoResult(const QString &expression, const QByteArray &data, int kind) override
    {
        // The bytes are logged in the order they came, without decoding: a little-endian word of 1
        // shows as "0100".
        m_log << QStringLiteral("%1 %2 fifo %3 %4").arg(m_name, expression).arg(kind).arg(QString::fromLatin1(data.toHex()));
    }
    // The mark carries no expression; it applies to the view as a whole and so appears as a line
    // of its own after the value.
    void slotSetObsolete() override { m_log << m_name + QStringLiteral(" obsolete"); }

private:
    QString m_name;
    QStringList &m_log;
};

// Builds the four bytes as the module would hold them, whatever the byte order of the host:
// 0xFFFFFFFE becomes fe ff ff ff. Used for longs and for the length header of strings.
QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

// The evaluation requests against a module link the test steers: which result of which kind
// reaches which view, in which order requests that meet are served, and that every failure of
// the module ends the request in work instead of leaving the queue waiting.
class TestEvaluationRequests : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_program;
    QString m_source;

    // The order of the members matters. The link, the control state and the settings are passed to
    // the requests object, and the log to the views, so they are constructed earlier and destroyed
    // later than their users. The spies follow the requests object because they attach to it.
    struct Rig
    {
        FakeEvaluationLink link;
        ControlState control;
        IdeSettings settings;
        QStringList log;
        RecordingView watch{QStringLiteral("watch"), log};
        RecordingView quick{QStringLiteral("quick"), log};
        RecordingView string{QStringLiteral("string"), log};
        EvaluationRequests requests{link, control, settings};
        QSignalSpy logged{&requests, &EvaluationRequests::signalLogInfo};
        QSignalSpy locks{&requests, &EvaluationRequests::signalLockStarted};
        QSignalSpy unlocks{&requests, &EvaluationRequests::signalLockEnded};
        QSignalSpy flash{&requests, &EvaluationRequests::signalFlashData};
        QSignalSpy formats{&requests, &EvaluationRequests::signalProgressFormat};

        // The program stands at line 1 of the fixture's source, where every item is visible.
        Rig(const QString &program, const QString &source)
        {
            link.tables.load(program, WatchProgramFixture::plusModule());
            link.tables.setValid(true);
            control.moduleTypeChar = QLatin1Char('P');
            control.instructionPointerFile = ExactCaseFileInfo(source);
            // A line of 1 gives names a stop location to be looked up from; withoutStopLocation()
            // sets -1 to take it away.
            control.instructionPointerLine = 1;
            control.programFileInfo = ExactCaseFileInfo(source);
            // The path is captured by value, so the provider does not depend on the constructor's
            // parameter staying alive. Tests may replace it later.
            requests.setCurrentFileProvider([source] { return source; });
            // Flash data goes to a signal and not to a view. Writing it into the same log keeps
            // its position relative to the view results visible.
            QObject::connect(&requests, &EvaluationRequests::signalFlashData, [this](quint32 offset, const QByteArray &data) {
                log << QStringLiteral("memory %1 %2").arg(offset).arg(QString::fromLatin1(data.toHex()));
            });
            // Each place is an address, a kind and a length in bytes. For plain values the kind
            // comes back in the result: 2 for COUNT, 0 for B, 1 for an element of V, 6 for the
            // whole of BLK. The addresses must agree with the ones the tests poke.
            link.places = {{"COUNT", {0x20001000, 2, 4}}, {"B", {0x20001004, 0, 1}}, {"I", {0x20001008, 3, 8}}, {"V", {0x20003000, 1, 20}}, {"S$", {0x20005000, 4, 20}}, {"BLK", {0x20006000, 6, 16}}, {"A", {0x20002000, 2, 400}}};
        }
        // Every answer the module owes, each taken from the event loop, until nothing is due.
        void settle()
        {
            // Events run before each look at the link, because handling one answer may issue the
            // next request: an address answer leads to a data read. Asking the link first could
            // end the loop while a follow-up request was still on its way.
            do
                QCoreApplication::processEvents();
            while (link.answerNext());
            // Delivers whatever was posted after the loop's last pass, so that the checks after
            // settle() see the final state.
            QCoreApplication::processEvents();
        }
        void answer()
        {
            // Takes exactly one answer and fails if none is owed. Tests use it to stop between the
            // address answer and the data answer of a single read.
            QVERIFY(link.answerNext());
            QCoreApplication::processEvents();
        }
        QStringList messages() const
        {
            // Only the first argument of each log signal is kept, in the order of emission.
            QStringList texts;
            for (const QList<QVariant> &entry : logged)
                texts << entry.at(0).toString();
            return texts;
        }
    };

private slots:
    void initTestCase()
    {
        qRegisterMetaType<EvaluationRequests::Lock>();
        // The fixture is written once and shared; each test loads it into its own rig, so no
        // request state passes from one row to the next.
        QVERIFY(WatchProgramFixture::write(m_dir.path(), &m_program, &m_source));
    }

    void everyResultKindReachesItsView_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<quint32>("address");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("result");
        // A byte is unsigned: fe gives 254, not -2.
        QTest::newRow("byte") << "B" << 0x20001004u << QByteArray::fromHex("fe") << "watch B=254 0";
        // Elements count from 0 and are two bytes wide, so V(3) lies at 0x20003000 + 3 * 2 =
        // 0x20003006. The bytes 34 12 are 0x1234, which is 4660.
        QTest::newRow("word element") << "V(3)" << 0x20003006u << QByteArray::fromHex("3412") << "watch V(3)=4660 1";
        // A long is signed: 0xFFFFFFFE must arrive as -2.
        QTest::newRow("signed long") << "COUNT" << 0x20001000u << littleEndian32(0xFFFFFFFE) << "watch COUNT=-2 2";
        QTest::newRow("real") << "I" << 0x20001008u << realBytes(-2.5) << "watch I=-2.5 real";
        // The header gives the current length, the characters follow it.
        QTest::newRow("string") << "S$" << 0x20005000u << littleEndian32(3) + "abcdef"
                                << "watch S$='abc' 3/20@0";
        // Named without an index, BLK is delivered as one block of 16 bytes, which is eight words,
        // through the fifo call.
        QTest::newRow("fifo of words") << "BLK" << 0x20006000u << QByteArray::fromHex("01000200030004000500060007000800")
                                       << "watch BLK fifo 6 01000200030004000500060007000800";
        // With an index the same variable yields a plain word of kind 1 through setResult(), read
        // at 0x20006000 + 3 * 2.
        QTest::newRow("one fifo element") << "BLK(3)" << 0x20006006u << QByteArray::fromHex("0900") << "watch BLK(3)=9 1";
        // The first four bytes are COUNT = 40 and the fifth is B = 2. The result appears once,
        // after both reads, with the kind of the long.
        QTest::newRow("sum of two reads") << "COUNT+B" << 0x20001000u << littleEndian32(40) + QByteArray::fromHex("02")
                                          << "watch COUNT+B=42 2";
        // The header says 21 while the declared length is 20, so the characters are not shown and
        // the view gets kind 10 with the value 0.
        QTest::newRow("string longer than declared") << "S$" << 0x20005000u << littleEndian32(21) << "watch S$=0 10";
        // A string the program has not filled yet is empty, not out of bounds.
        QTest::newRow("empty string") << "S$" << 0x20005000u << littleEndian32(0) + "abcdef"
                                      << "watch S$='' 0/20@0";
        QTest::newRow("string element beyond the count") << "NAMES$(3)" << 0u << QByteArray() << "watch NAMES$(3)=0 12";
        QTest::newRow("syntax error") << "COUNT+)" << 0u << QByteArray() << "watch COUNT+)=0 13";
        // The name that was not found travels in the argument, so the view can tell the user which
        // part of an expression failed.
        QTest::newRow("unknown name") << "NOSUCH" << 0u << QByteArray() << "watch NOSUCH=0 14 NOSUCH";
    }
    void everyResultKindReachesItsView()
    {
        QFETCH(QString, expression);
        QFETCH(quint32, address);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, result);
        Rig rig(m_program, m_source);
        rig.link.poke(address, bytes);
        // "COUNT+B" reads two variables.
        rig.link.poke(0x20001004, bytes.mid(4, 1));
        rig.requests.evaluate(&rig.watch, expression);
        rig.settle();
        // Comparing the whole list also proves that no second line came: with a stop location the
        // view must not be marked obsolete.
        QCOMPARE(rig.log, QStringList{result});
        QVERIFY(!rig.requests.isReading());
        QCOMPARE(rig.logged.count(), 0);
    }

    // What a module cannot give ends the request with "no such value"; nothing is read past the
    // bytes that came.
    void failuresDeliverNoSuchValue_data()
    {
        QTest::addColumn<QString>("expression");
        // The first word selects what the link does wrong and the number after it is the result
        // code or the byte count for that fault.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("address refused") << "COUNT"
                                         << "address 1" << QStringList();
        QTest::newRow("read refused as busy") << "COUNT"
                                              << "read 9" << QStringList{"ERROR: Orvan is busy!"};
        QTest::newRow("no place") << "COUNT"
                                  << "place 0" << QStringList();
        QTest::newRow("long of two bytes") << "COUNT"
                                           << "cut 2" << QStringList();
        QTest::newRow("real of four bytes") << "I"
                                            << "cut 4" << QStringList();
        QTest::newRow("string header of two bytes") << "S$"
                                                    << "cut 2" << QStringList();
        QTest::newRow("no bytes at all") << "COUNT"
                                         << "cut 0" << QStringList();
        QTest::newRow("timed out") << "COUNT"
                                   << "timeout" << QStringList{"Error: Timeout during reading variable. (DEBUGREADVARIABLE)"};
    }
    void failuresDeliverNoSuchValue()
    {
        QFETCH(QString, expression);
        QFETCH(QString, fault);
        QFETCH(QStringList, messages);
        Rig rig(m_program, m_source);
        // The link's places are keyed by upper-case names, so the expression is converted before
        // its entry is changed.
        const QString name = expression.toUpper();
        const int value = fault.section(' ', 1).toInt();
        // These faults meet just the first expression, and B behind it still reads as 0. The
        // timeout in the last branch stays in force, which is why B then fails too.
        if (fault.startsWith("address"))
            rig.link.addressResults << value;
        else if (fault.startsWith("read"))
            rig.link.readResults << value;
        else if (fault.startsWith("place"))
            rig.link.places[name].address = 0;
        else if (fault.startsWith("cut"))
            rig.link.cutAnswer = value;
        else
            rig.link.timeOut = true;
        // B is queued behind the failing expression as a probe: its result shows that the failure
        // ended that request and the queue moved on.
        rig.requests.refreshWatch({expression, "B"}, &rig.watch);
        rig.settle();
        // A timed out module owes nothing more: the next expression fails alike.
        const QStringList expected = fault == "timeout"
                                         ? QStringList{"watch " + expression + "=0 9", "watch B=0 9"}
                                         : QStringList{"watch " + expression + "=0 9", "watch B=0 0"};
        QCOMPARE(rig.log, expected);
        QCOMPARE(rig.messages(), messages);
        QVERIFY(!rig.requests.isReading());
    }

    // The string view's reads: the header, then exactly the characters wanted, within the
    // current length (or the declared one when asked); the window is held meanwhile.
    void stringReads_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("length");
        QTest::addColumn<bool>("useMaxLength");
        QTest::addColumn<bool>("wholeString");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("lastRead");
        // The string's current length in its header.
        QTest::addColumn<quint32>("current");
        // The characters begin four bytes after the address of the string, behind the header:
        // 0x20005000 + 4 = 0x20005004.
        QTest::newRow("whole") << "S$" << 0u << 0u << false << true << "string S$='hello' 5/20@0"
                               << "read 20005004 5" << 5u;
        QTest::newRow("part") << "S$" << 1u << 3u << false << false << "string S$='ell' 5/20@1"
                              << "read 20005005 3" << 5u;
        // The current length is 5 and the start is 3, so of the 10 characters asked for 5 - 3 = 2
        // are read.
        QTest::newRow("part cut at the current length") << "S$" << 3u << 10u << false << false << "string S$='lo' 5/20@3"
                                                        << "read 20005007 2" << 5u;
        // With the declared length of 20 as the bound, 3 + 4 = 7 fits and all four characters are
        // read, two of them beyond the current length. The view is still told the current length,
        // 5.
        QTest::newRow("part within the declared length") << "S$" << 3u << 4u << true << false << "string S$='loXY' 5/20@3"
                                                         << "read 20005007 4" << 5u;
        QTest::newRow("whole declared length") << "S$" << 0u << 0u << true << true
                                               << "string S$='helloXYZABCDEFGHIJKL' 5/20@0"
                                               << "read 20005004 20" << 5u;
        // A start equal to the current length leaves nothing to read. The last request is
        // therefore the header's four bytes, and the view gets kind 12.
        QTest::newRow("start at the end") << "S$" << 5u << 1u << false << false << "string S$=0 12"
                                          << "read 20005000 4" << 5u;
        // In 32 bits 0xFFFFFFF0 + 0x20 wraps round to 0x10, which is 16 and would pass as within
        // 20. The start has to be refused before such a sum is trusted.
        QTest::newRow("start and length past 32 bits") << "S$" << 0xFFFFFFF0u << 0x20u << true << false << "string S$=0 12"
                                                       << "read 20005000 4" << 5u;
        // Start 0 of an empty string is the exception to the rule that the start must lie below
        // the length: it gives an empty text, and a read of zero characters is still issued.
        QTest::newRow("part from the start of an empty string") << "S$" << 0u << 3u << false << false
                                                                << "string S$='' 0/20@0"
                                                                << "read 20005004 0" << 0u;
        QTest::newRow("part past the end of an empty string") << "S$" << 1u << 3u << false << false << "string S$=0 12"
                                                              << "read 20005000 4" << 0u;
        QTest::newRow("whole empty string") << "S$" << 0u << 0u << false << true << "string S$='' 0/20@0"
                                            << "read 20005004 0" << 0u;
        // The lookup already shows that COUNT is no string, so the address request remains the
        // last one and no bytes are read.
        QTest::newRow("not a string") << "COUNT" << 0u << 0u << false << true << "string COUNT=0 2"
                                      << "address COUNT 1 " + QString() + " 0" << 5u;
    }
    void stringReads()
    {
        QFETCH(QString, expression);
        QFETCH(quint32, start);
        QFETCH(quint32, length);
        QFETCH(bool, useMaxLength);
        QFETCH(bool, wholeString);
        QFETCH(QString, result);
        QFETCH(QString, lastRead);
        QFETCH(quint32, current);
        Rig rig(m_program, m_source);
        rig.link.poke(0x20005000, littleEndian32(current) + "helloXYZABCDEFGHIJKL");
        rig.requests.evaluateString(&rig.string, expression, start, length, useMaxLength, wholeString);
        // The lock and the bar's format are checked before any event is processed: both must be in
        // place when evaluateString() returns, not when the first answer comes.
        QCOMPARE(rig.requests.lock(), EvaluationRequests::Lock::String);
        QCOMPARE(rig.formats.at(0).at(0).toString(), QString("Reading string... %p%"));
        rig.settle();
        QCOMPARE(rig.log, QStringList{result});
        const QString last = rig.link.requests.last();
        // An address request names the source file, whose path lies in a temporary directory. For
        // those requests only the first three words are compared; read requests are compared in
        // full.
        QCOMPARE(last.startsWith("address") ? last.section(' ', 0, 2) + " 0" : last,
                 lastRead.startsWith("address") ? lastRead.section(' ', 0, 2) + " 0" : lastRead);
        // One lock and one unlock for each read, including the rows that end in an error; a
        // missing unlock would leave the window held.
        QCOMPARE(rig.locks.count(), 1);
        QCOMPARE(rig.unlocks.count(), 1);
        QCOMPARE(rig.requests.lock(), EvaluationRequests::Lock::None);
    }

    // A string read that brings no string leaves the bar saying so, not the percentage it had
    // reached; one that does ends on its percentage.
    void stringReadEndsTheBarWithItsOutcome_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("format");
        QTest::newRow("read") << "S$"
                              << ""
                              << "Reading string... %p%";
        QTest::newRow("not a string") << "COUNT"
                                      << ""
                                      << "Error: reading string";
        QTest::newRow("unknown name") << "NOSUCH$"
                                      << ""
                                      << "Error: reading string";
        QTest::newRow("timed out") << "S$"
                                   << "timeout"
                                   << "Error: reading string";
        QTest::newRow("wrong security code") << "S$"
                                             << "wrong-code"
                                             << "Error: Wrong security code.";
        QTest::newRow("queue dropped") << "S$"
                                       << "dropped"
                                       << "Error: reading string";
    }
    void stringReadEndsTheBarWithItsOutcome()
    {
        QFETCH(QString, expression);
        QFETCH(QString, fault);
        QFETCH(QString, format);
        Rig rig(m_program, m_source);
        rig.link.poke(0x20005000, littleEndian32(5) + "helloXYZ");
        rig.link.timeOut = fault == "timeout";
        rig.link.refuseSecurityCode = fault == "wrong-code";
        rig.requests.evaluateString(&rig.string, expression, 0, 0, false, true);
        // One answer is taken first, so that the queue is dropped in the middle of the read and
        // not before it has begun.
        if (fault == "dropped") {
            rig.answer();
            rig.link.abortQueue();
        }
        rig.settle();
        QCOMPARE(rig.formats.first().at(0).toString(), QString("Reading string... %p%"));
        QCOMPARE(rig.formats.last().at(0).toString(), format);
        QCOMPARE(rig.unlocks.count(), 1);
        // The quote after the equals sign marks a delivered text. A refusal such as "string
        // COUNT=0 2" has none and is not counted, so only the successful row expects a match.
        QCOMPARE(rig.log.filter(QRegularExpression("^string .*='")).size(), fault.isEmpty() && format.startsWith("Reading") ? 1 : 0);
    }

    // Tables that give a string no declared length: the current length bounds the read, and
    // one past what a module keeps shows an uninitialised string.
    void stringWithoutDeclaredLength()
    {
        Rig rig(m_program, m_source);
        rig.link.places["S$"].length = 0;
        rig.link.poke(0x20005000, littleEndian32(5) + "helloXYZ");
        // The caller asks for the declared length as the bound, but it is 0 here, so the current
        // length of 5 is used: from start 1 that leaves four characters, "ello". The watch request
        // behind it waits for the string read to finish.
        rig.requests.evaluateString(&rig.string, "S$", 1, 10, true, false);
        rig.requests.evaluate(&rig.watch, "S$");
        rig.settle();
        QCOMPARE(rig.log, QStringList({"string S$='ello' 5/0@1", "watch S$='hello' 5/0@0"}));
        rig.log.clear();
        // A header of 65536 is taken as garbage in a string that was never set; the result is kind
        // 10, as for a string longer than declared.
        rig.link.poke(0x20005000, littleEndian32(65536));
        rig.requests.evaluate(&rig.watch, "S$");
        rig.settle();
        QCOMPARE(rig.log, QStringList{"watch S$=0 10"});
    }

    // A flash read the debugger refuses says why and holds nothing; one that fails on the way
    // says so in the log and on the bar and lets the window go.
    void flashReads_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("locks");
        QTest::newRow("read") << "" << QStringList() << "Reading flash... %p%" << 1;
        // The refusal comes back at once, so neither a lock nor a bar format is expected; an empty
        // format here means that none was signalled.
        QTest::newRow("no debug session") << "refused 8" << QStringList{"Reading flash error: Active debug session needed."}
                                          << "" << 0;
        QTest::newRow("beyond the flash") << "refused 7" << QStringList{"Reading flash error: Invalid flash address."} << ""
                                          << 0;
        QTest::newRow("busy") << "refused 9" << QStringList{"Reading flash error: Orvan busy."} << "" << 0;
        // A refusal code without a text of its own is passed over silently, and the evaluation
        // behind it still runs.
        QTest::newRow("other refusal") << "refused 3" << QStringList() << "" << 0;
        QTest::newRow("timed out") << "timeout" << QStringList{"Error: Timeout during reading flash. (DEBUGREADVARIABLE)"}
                                   << "Error: Timeout reading flash" << 1;
        QTest::newRow("flash write error") << "error 10" << QStringList{"Error: writing flash."} << "Error: writing flash"
                                           << 1;
        QTest::newRow("link error") << "error 3" << QStringList{"Error: reading flash."} << "Error: reading flash" << 1;
        QTest::newRow("wrong security code") << "wrong-code"
                                             << QStringList{"Error: Could not read variable. Wrong security code set."}
                                             << "Error: Wrong security code." << 1;
    }
    void flashReads()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, messages);
        QFETCH(QString, format);
        QFETCH(int, locks);
        Rig rig(m_program, m_source);
        // 300 bytes cover the range read below, which ends at 16 + 256 = 272.
        rig.link.flash = QByteArray(300, '\x5a');
        if (fault.startsWith("refused"))
            rig.link.flashResults << fault.section(' ', 1).toInt();
        else if (fault == "timeout")
            rig.link.timeOut = true;
        else if (fault == "wrong-code")
            rig.link.refuseSecurityCode = true;
        rig.requests.evaluateFlash(16, 256);
        rig.requests.evaluate(&rig.quick, "B");
        if (fault.startsWith("error")) {
            // The queue is dropped before the error is reported, so the flash answer cannot arrive
            // as well and fill the memory view after the failure.
            rig.link.abortQueue();
            rig.requests.slotEvaluateFlashError(fault.section(' ', 1).toInt());
        }
        rig.settle();
        QCOMPARE(rig.messages(), messages);
        QCOMPARE(rig.formats.isEmpty() ? QString() : rig.formats.last().at(0).toString(), format);
        QCOMPARE(rig.locks.count(), locks);
        // As many unlocks as locks: one for a read that started, none for one that was refused.
        QCOMPARE(rig.unlocks.count(), locks);
        // Only a read that came fills the memory view; the evaluation behind it is served either way.
        QCOMPARE(rig.log.filter("memory").size(), fault.isEmpty() ? 1 : 0);
        // 256 bytes give 512 hex digits. Replacing each pair "55" by "5a" builds the expected text
        // of 256 times 5a.
        if (fault.isEmpty())
            QCOMPARE(rig.log.first(), "memory 16 " + QString(512, '5').replace("55", "5a"));
        // A wrong security code also ends the requests waiting behind the read, so B gets kind 11
        // in that row; after the other faults it is read normally.
        QCOMPARE(rig.log.last(), QString(fault == "wrong-code" ? "quick B=0 11" : "quick B=0 0"));
        QCOMPARE(rig.link.requests.first(), QString("flash 16 256"));
    }

    // Without a stop location names are looked up globally in the current editor's file, and
    // every value is marked as not current; with neither, nothing can be looked up.
    void withoutStopLocation()
    {
        Rig rig(m_program, m_source);
        rig.control.instructionPointerLine = -1;
        rig.link.poke(0x20001000, littleEndian32(7));
        rig.requests.evaluate(&rig.watch, "COUNT");
        rig.settle();
        QCOMPARE(rig.log, QStringList({"watch COUNT=7 2", "watch obsolete"}));
        // The third word is 0 here where a lookup from a stop location has 1, and the file is the
        // one the provider names.
        QCOMPARE(rig.link.requests.first(), QString("address COUNT 0 %1 1").arg(m_source));

        rig.log.clear();
        rig.requests.setCurrentFileProvider([] { return QString(); });
        rig.requests.evaluate(&rig.watch, "COUNT");
        rig.settle();
        // Even with nothing to look names up in, the view gets an answer, kind 9, so that it does
        // not go on waiting.
        QCOMPARE(rig.log, QStringList({"watch COUNT=0 9", "watch obsolete"}));
    }

    // Without debug tables nothing is asked; a queued refresh says why and is dropped.
    void withoutDebugTables()
    {
        Rig rig(m_program, m_source);
        rig.link.valid = false;
        rig.requests.evaluate(&rig.watch, "COUNT");
        // Checked before the refresh is issued, to show that a single evaluation stays silent and
        // that the message below belongs to the refresh.
        QCOMPARE(rig.messages(), QStringList());
        rig.requests.refreshWatch({"COUNT", "B"}, &rig.watch);
        rig.settle();
        QCOMPARE(rig.messages(), QStringList{"Reading variable error: Active debug session needed."});
        QCOMPARE(rig.log, QStringList());
        QCOMPARE(rig.link.requests, QStringList());
        QCOMPARE(rig.requests.queuedCount(), 0);
    }

    // The user's abort drops the module's queue, lets the window go, and the next request runs.
    void abortEndsTheStringRead()
    {
        Rig rig(m_program, m_source);
        rig.link.poke(0x20005000, littleEndian32(2) + "ab");
        rig.requests.evaluateString(&rig.string, "S$", 0, 0, false, true);
        rig.requests.evaluate(&rig.quick, "B");
        // This answers the address request only. The string's bytes are then still owed, which is
        // the state the abort has to deal with.
        rig.answer();
        QCOMPARE(rig.requests.phase(), EvaluationRequests::Phase::DataWait);
        rig.requests.abortFlashAndString();
        // The window is released by the abort itself; no event has been processed since.
        QCOMPARE(rig.unlocks.count(), 1);
        rig.settle();
        // The aborted read delivers nothing to its view, not even an error, and the request queued
        // behind it is served.
        QCOMPARE(rig.log, QStringList{"quick B=0 0"});
        QVERIFY(!rig.requests.isReading());
    }

    // Requests that meet: each answer lands on the request that asked for it, and the order of
    // arrival is the order of service.
    void requestsThatMeet_data()
    {
        // Each step is a verb with its arguments. Apart from "answer" and "settle" no step
        // processes events, so the steps between those meet in the queue.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        // The COUNT in work no longer counts as waiting, so the second refresh may queue it again.
        // B keeps its place, and the order is COUNT, B, I, COUNT.
        QTest::newRow("refresh while reading appends")
            << QStringList{"watch COUNT B", "answer", "watch I COUNT", "settle"}
            << QStringList{"watch COUNT=7 2", "watch B=1 0", "watch I=0 real", "watch COUNT=7 2"};
        // A duplicate is recognised by expression and view together: three requests for COUNT by
        // the watch view give one result, while the quick view gets its own.
        QTest::newRow("an expression waits once per view")
            << QStringList{"watch B", "watch COUNT COUNT", "quick COUNT", "watch COUNT", "settle"}
            << QStringList{"watch B=1 0", "watch COUNT=7 2", "quick COUNT=7 2"};
        QTest::newRow("evaluate during a read waits its turn")
            << QStringList{"watch COUNT", "answer", "evaluate B", "settle"}
            << QStringList{"watch COUNT=7 2", "quick B=1 0"};
        QTest::newRow("flash during a read waits its turn")
            << QStringList{"watch COUNT", "flash 2 3", "answer", "settle"}
            << QStringList{"watch COUNT=7 2", "memory 2 020304"};
        // The single evaluation is queued behind the flash read, but the refresh is dropped: no
        // line for the watch view is expected.
        QTest::newRow("a read during a flash read waits its turn")
            << QStringList{"flash 0 2", "evaluate COUNT", "watch B", "settle"}
            << QStringList{"memory 0 0001", "quick COUNT=7 2"};
        // COUNT is still being read when the quick view's refresh arrives, so the refresh is
        // accepted behind the waiting string. The next row shows it refused once the string read
        // is the one in work.
        QTest::newRow("a string read leaves the queue behind it")
            << QStringList{"watch COUNT", "string S$", "quick B", "settle"}
            << QStringList{"watch COUNT=7 2", "string S$='ab' 2/20@0", "quick B=1 0"};
        QTest::newRow("refresh during a string read is refused")
            << QStringList{"string S$", "watch COUNT", "settle"} << QStringList{"string S$='ab' 2/20@0"};
        QTest::newRow("refused address, the queue goes on")
            << QStringList{"refuse-address", "watch COUNT B", "settle"} << QStringList{"watch COUNT=0 9", "watch B=1 0"};
        // The module still owes COUNT's bytes after the queue is cleared. They must not be taken
        // for I, which reads as 0 from memory no step has filled.
        QTest::newRow("cleared while reading: the late answer is passed over")
            << QStringList{"watch COUNT B", "answer", "clear", "quick I", "settle"} << QStringList{"quick I=0 real"};
        QTest::newRow("cleared before the address came")
            << QStringList{"watch COUNT", "clear", "quick B", "settle"} << QStringList{"quick B=1 0"};
        // The first settle tells all three waiting requests the code was wrong and leaves the
        // queue empty. The link refuses once, so the later read of B succeeds.
        QTest::newRow("wrong code: every waiting view learns it")
            << QStringList{"wrong-code", "watch COUNT B", "quick I", "settle", "watch B", "settle"}
            << QStringList{"watch COUNT=0 11", "watch B=0 11", "quick I=0 11", "watch B=1 0"};
    }
    void requestsThatMeet()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        Rig rig(m_program, m_source);
        rig.link.poke(0x20001000, littleEndian32(7));
        rig.link.poke(0x20001004, QByteArray::fromHex("01"));
        rig.link.poke(0x20005000, littleEndian32(2) + "ab");
        rig.link.flash = QByteArray::fromHex("0001020304");
        for (const QString &step : steps) {
            const QStringList words = step.split(' ');
            const QString verb = words.first();
            if (verb == "watch" || verb == "quick")
                rig.requests.refreshWatch(words.mid(1).toVector(), verb == "watch" ? &rig.watch : &rig.quick);
            else if (verb == "evaluate")
                rig.requests.evaluate(&rig.quick, words.at(1));
            else if (verb == "string")
                rig.requests.evaluateString(&rig.string, words.at(1), 0, 0, false, true);
            else if (verb == "flash")
                rig.requests.evaluateFlash(words.at(1).toUInt(), words.at(2).toUInt());
            else if (verb == "answer")
                rig.answer();
            else if (verb == "settle")
                rig.settle();
            else if (verb == "clear")
                rig.requests.clearVariableReadQueue();
            else if (verb == "refuse-address")
                rig.link.addressResults << 1;
            else if (verb == "wrong-code")
                rig.link.refuseSecurityCode = true;
            else
                QFAIL(qPrintable(step));
        }
        QCOMPARE(rig.log, expected);
        QVERIFY(!rig.requests.isReading());
        QCOMPARE(rig.requests.queuedCount(), 0);
        // Rows without a string or flash read have no locks at all, so the two counts are compared
        // with each other and not with a fixed number.
        QCOMPARE(rig.locks.count(), rig.unlocks.count());
        QCOMPARE(rig.requests.lock(), EvaluationRequests::Lock::None);
    }
};

// The recording views draw nothing, so an application object without a GUI is enough: it supplies
// the event loop the answers come from and needs no display.
QTEST_GUILESS_MAIN(TestEvaluationRequests)
#include "tst_evaluationrequests.moc"
