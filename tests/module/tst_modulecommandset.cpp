/*
 * Checks how a module command becomes wire text, which names are accepted and how long to wait for
 * its replies. command() fills a ModuleCommand, the table rows carry it to the test slots, and
 * each row starts from fresh values, so order does not matter. buildBody() returns 0 and fills a
 * Body of separate parts, or returns an error number; bodies() joins those parts between '!' and
 * ';' to compare whole texts. The wait functions take the same command but need no built body, so
 * they also answer for commands that buildBody() would refuse.
 */
#include "module/ModuleCommandSet.h"

#include <QtTest>

namespace {

// The braces fill ModuleCommand by position, so this order must follow its fields. Name and
// attribute are both strings; swapping them would still compile. Rows pass {} as the attribute to
// reach the parameters behind it.
ModuleCommand command(const QString &name, const QString &attribute = QString(),
                      const QVector<quint32> &parameters = {}, const QByteArray &data = QByteArray())
{
    return ModuleCommand{name, attribute, parameters, data};
}

} // namespace

// Qt Test pairs a slot with its table by name: bodies() runs once for each row of bodies_data().
// Rename both together, or QFETCH finds no data.
class TestModuleCommandSet : public QObject
{
    Q_OBJECT
private slots:
    void indexCoversTheFirst22Names()
    {
        QCOMPARE(ModuleCommandSet::commandIndex("RESET"), 1);
        QCOMPARE(ModuleCommandSet::commandIndex("ONLINESTATUS"), 16);
        QCOMPARE(ModuleCommandSet::commandIndex("SETINTPCMODE"), 22);
        // Index 0 does not mean unknown: CALCSYSADDR and CLEARALLBREAKPOINTS have none, yet
        // buildBody() accepts both below. isKnown() is the test for a valid name.
        QCOMPARE(ModuleCommandSet::commandIndex("CALCSYSADDR"), 0);
        QCOMPARE(ModuleCommandSet::commandIndex("CLEARALLBREAKPOINTS"), 0);
        QCOMPARE(ModuleCommandSet::commandIndex("reset"), 0);
        // Names match by exact case, and this one really has a lower-case 'o'. Folding the case
        // before a lookup would break it.
        QVERIFY(ModuleCommandSet::isKnown("NoBREAKONRUNTIMEERROR"));
        QVERIFY(!ModuleCommandSet::isKnown("NOBREAKONRUNTIMEERROR"));
        QVERIFY(ModuleCommandSet::isResetFamily("ABORTRESET"));
        QVERIFY(!ModuleCommandSet::isResetFamily("ORVANIDENTIFY"));
    }

    void bodies_data()
    {
        QTest::addColumn<ModuleCommand>("cmd");
        QTest::addColumn<QChar>("type");
        QTest::addColumn<QByteArray>("body");
        const QChar blank(' ');
        // The bodies are wrapped in QByteArray because a row value must have its column's exact
        // type; a bare literal would be stored as a QString.
        QTest::newRow("RESET") << command("RESET") << blank << QByteArray("!J,71CA3;");
        // The two parameters leave no trace in the text, which equals that of RESET.
        QTest::newRow("DOWNLOADRESET") << command("DOWNLOADRESET", {}, {1, 312500}) << blank << QByteArray("!J,71CA3;");
        QTest::newRow("ORVANIDENTIFY") << command("ORVANIDENTIFY") << blank << QByteArray("!I;");
        // A non-zero p0 is sent as ",1". With p0 at 0 the module type decides: 'G' gets ",2", the
        // others here get no suffix. A missing p0, as in the 'T' row, must not be read out of
        // range.
        QTest::newRow("ORVANMEMORY p0 set") << command("ORVANMEMORY", {}, {1}) << blank << QByteArray("!YE,1;");
        QTest::newRow("ORVANMEMORY type G") << command("ORVANMEMORY", {}, {0}) << QChar('G') << QByteArray("!YE,2;");
        QTest::newRow("ORVANMEMORY type blank") << command("ORVANMEMORY", {}, {0}) << blank << QByteArray("!YE;");
        QTest::newRow("ORVANMEMORY type T") << command("ORVANMEMORY") << QChar('T') << QByteArray("!YE;");
        QTest::newRow("ORVANBASICPROGRAM") << command("ORVANBASICPROGRAM") << blank << QByteArray("!X;");
        QTest::newRow("ERASE") << command("ERASE", "A", {0x3ff00}) << blank << QByteArray("!E,71CA3,A,3ff00;");
        QTest::newRow("GETTOKENADDRLIST") << command("GETTOKENADDRLIST") << blank << QByteArray("!FT;");
        QTest::newRow("DOWNLOADINIT") << command("DOWNLOADINIT") << blank << QByteArray("!DI,BA;");
        QTest::newRow("DOWNLOADSTART") << command("DOWNLOADSTART", "1F") << blank << QByteArray("!DS,1F;");
        // Both lengths are explicit because the data starts with a zero byte, where a plain
        // literal would end. The expected text is 11 bytes up to the last comma, 3 of data and the
        // closing ';', so 15. The ';' inside the data goes out unescaped.
        QTest::newRow("DOWNLOADABS") << command("DOWNLOADABS", "2", {0x1A0}, QByteArray("\x00;\xff", 3)) << blank
                                     << QByteArray("!DA,2,,1a0,\x00;\xff;", 15);
        QTest::newRow("DOWNLOADEND") << command("DOWNLOADEND", "77") << blank << QByteArray("!DE,77;");
        // The speed travels as one character, not as a number: 115200 gives 'V', 312500 gives 'Y'
        // and 615000 gives '['.
        QTest::newRow("ORVANSPEED 115200") << command("ORVANSPEED", {}, {115200}) << blank << QByteArray("!P,V,d;");
        QTest::newRow("ORVANSPEED 312500") << command("ORVANSPEED", {}, {312500}) << blank << QByteArray("!P,Y,d;");
        QTest::newRow("ORVANSPEED 615000") << command("ORVANSPEED", {}, {615000}) << blank << QByteArray("!P,[,d;");
        QTest::newRow("HARDWARETEST") << command("HARDWARETEST") << blank << QByteArray("!Z,71CA3,0x88;");
        QTest::newRow("ONLINESTATUS") << command("ONLINESTATUS") << blank << QByteArray("!M;");
        QTest::newRow("STARTPROGRAM") << command("STARTPROGRAM") << blank << QByteArray("!S,7f,-1;");
        QTest::newRow("DEBUGSTEPALL") << command("DEBUGSTEPALL") << blank << QByteArray("!S,7f,1;");
        QTest::newRow("DEBUGSTEPOVER") << command("DEBUGSTEPOVER") << blank << QByteArray("!T,0,1;");
        QTest::newRow("DEBUGSTEPTASK") << command("DEBUGSTEPTASK", "3") << blank << QByteArray("!S,3,1;");
        QTest::newRow("PAUSEPROGRAM") << command("PAUSEPROGRAM") << blank << QByteArray("!H;");
        // Just the low byte is sent: 0x1234 becomes "$34".
        QTest::newRow("SETINTPCMODE") << command("SETINTPCMODE", {}, {0x1234}) << blank << QByteArray("!P,i,$34;");
        // The attribute gives its first letter alone, so "Kx" adds 'K'. Both parameters are
        // lower-case hexadecimal without a prefix: 0xAB is "ab" and 16 is "10".
        QTest::newRow("CALCSYSADDR") << command("CALCSYSADDR", "Kx", {0xAB, 16}) << blank << QByteArray("!FKab,10;");
        QTest::newRow("ORVANPROGRAMREPORT") << command("ORVANPROGRAMREPORT") << blank << QByteArray("!YP;");
        // The length before the text is hexadecimal too, so 12 characters give 'c'.
        QTest::newRow("USERSECURITY 12 chars") << command("USERSECURITY", "ABCDEFGHIJKL") << blank
                                               << QByteArray("!U,c,ABCDEFGHIJKL;");
        QTest::newRow("DEBUGREADVARIABLE") << command("DEBUGREADVARIABLE", {}, {0x8000, 4}) << blank
                                           << QByteArray("!V8000,4;");
        QTest::newRow("NoBREAKONRUNTIMEERROR") << command("NoBREAKONRUNTIMEERROR") << blank << QByteArray("!BN;");
        QTest::newRow("BREAKONRUNTIMEERROR") << command("BREAKONRUNTIMEERROR") << blank << QByteArray("!BB;");
        QTest::newRow("ENABLEBREAKPOINTS") << command("ENABLEBREAKPOINTS") << blank << QByteArray("!BE;");
        QTest::newRow("SETBREAKPOINT") << command("SETBREAKPOINT", {}, {300, 2}) << blank << QByteArray("!BS,12c,2;");
        QTest::newRow("CLEARALLBREAKPOINTS") << command("CLEARALLBREAKPOINTS") << blank << QByteArray("!BX;");
    }
    void bodies()
    {
        QFETCH(ModuleCommand, cmd);
        QFETCH(QChar, type);
        QFETCH(QByteArray, body);
        ModuleCommandSet::Body built;
        // A failed QCOMPARE leaves the slot, so the parts are read only after a successful build.
        QCOMPARE(ModuleCommandSet::buildBody(cmd, type, &built), 0);
        QByteArray text("!");
        text.append(built.first);
        // A command letter may stand alone, as in "!I;". The second is then zero, and appending it
        // would put a zero byte into the text.
        if (built.second)
            text.append(built.second);
        // The data is appended as raw bytes after the parameters; passing it through a string
        // conversion could alter bytes such as 0xff.
        text.append(built.parameters.toUtf8()).append(built.data).append(';');
        QCOMPARE(text, body);
    }

    void commandsThatCannotBeSent_data()
    {
        QTest::addColumn<ModuleCommand>("cmd");
        QTest::addColumn<int>("error");
        QTest::newRow("unknown name") << command("FLASHIT") << 1008;
        QTest::newRow("name in lower case") << command("reset") << 1008;
        // The same command with attribute "A" builds above, so it is the "MODE:2" attribute that
        // brings 1009 instead of 1008.
        QTest::newRow("erase mode") << command("ERASE", "MODE:2", {1}) << 1009;
        QTest::newRow("read variable, one parameter") << command("DEBUGREADVARIABLE", {}, {1}) << 1008;
        QTest::newRow("breakpoint, no parameter") << command("SETBREAKPOINT") << 1008;
        // CALCSYSADDR needs an attribute and two parameters; this row and the next each lack one
        // of them.
        QTest::newRow("system address, one parameter") << command("CALCSYSADDR", "K", {1}) << 1008;
        QTest::newRow("system address, no attribute") << command("CALCSYSADDR", {}, {1, 2}) << 1008;
    }
    void commandsThatCannotBeSent()
    {
        QFETCH(ModuleCommand, cmd);
        QFETCH(int, error);
        ModuleCommandSet::Body built;
        QCOMPARE(ModuleCommandSet::buildBody(cmd, QChar(' '), &built), error);
    }

    void waits_data()
    {
        QTest::addColumn<ModuleCommand>("cmd");
        QTest::addColumn<QChar>("type");
        QTest::addColumn<int>("acknowledge");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("final");
        QTest::newRow("ONLINESTATUS") << command("ONLINESTATUS") << QChar(' ') << 100 << 500 << 2000;
        QTest::newRow("ORVANMEMORY") << command("ORVANMEMORY") << QChar(' ') << 2500 << 500 << 5000;
        // A name without an index gets the general waits. The command has no parameters, which
        // buildBody() refuses, but the waits must still be answered.
        QTest::newRow("index 0") << command("SETBREAKPOINT") << QChar(' ') << 2500 << 500 << 2000;
        // The erase wait grows with p0. The rows fit (p0 >> 16) + 1 steps plus 5000: 3 << 16 gives
        // 4 steps, so 4 * 3000 + 5000 = 17000 on 'G' and 4 * 8000 + 5000 = 37000 on 'T'.
        QTest::newRow("ERASE on G") << command("ERASE", "A", {3u << 16}) << QChar('G') << 2500 << 17000 << 2000;
        QTest::newRow("ERASE on T") << command("ERASE", "A", {3u << 16}) << QChar('T') << 2500 << 37000 << 2000;
        // 0xFFFFFFFF gives 65535 + 1 = 65536 steps, and the result still fits an int. Adding
        // 0x10000 before the shift would wrap in 32 bits and give 0 steps.
        QTest::newRow("ERASE, largest p0") << command("ERASE", "A", {0xFFFFFFFFu}) << QChar('T') << 2500
                                           << 65536 * 8000 + 5000 << 2000;
        QTest::newRow("DOWNLOADABS") << command("DOWNLOADABS") << QChar(' ') << 2500 << 10000 << 2000;
        QTest::newRow("RESET on T") << command("RESET", {}, {2 * 102400}) << QChar('T') << 2500 << 500 << 8000;
        QTest::newRow("RESET on G") << command("RESET", {}, {3u << 20}) << QChar('G') << 2500 << 500 << 3000;
        // The attribute takes a 'G' module back to the 'T' timing: p0 of 204800 gives 8000 in both
        // rows.
        QTest::newRow("RESET on G, first speed") << command("RESET", "Orvan1Speed", {2 * 102400}) << QChar('G')
                                                 << 2500 << 500 << 8000;
        QTest::newRow("DOWNLOADEND on p") << command("DOWNLOADEND", "1", {0}) << QChar('p') << 2500 << 500 << 1500;
        QTest::newRow("HARDWARETEST") << command("HARDWARETEST") << QChar(' ') << 2500 << 500 << 10000;
        // A final wait of 0 stands for no limit, so a caller must not treat it as a timeout that
        // has already run out.
        QTest::newRow("DEBUGSTEPOVER no limit") << command("DEBUGSTEPOVER") << QChar(' ') << 2500 << 500 << 0;
        QTest::newRow("PAUSEPROGRAM") << command("PAUSEPROGRAM") << QChar(' ') << 2500 << 500 << 2000;
    }
    void waits()
    {
        QFETCH(ModuleCommand, cmd);
        QFETCH(QChar, type);
        QFETCH(int, acknowledge);
        QFETCH(int, status);
        QFETCH(int, final);
        QCOMPARE(ModuleCommandSet::acknowledgeWait(cmd), acknowledge);
        QCOMPARE(ModuleCommandSet::statusWait(cmd, type), status);
        QCOMPARE(ModuleCommandSet::finalWait(cmd, type), final);
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included below the class; without
// it the meta-object code is missing at link time.
QTEST_GUILESS_MAIN(TestModuleCommandSet)
#include "tst_modulecommandset.moc"
