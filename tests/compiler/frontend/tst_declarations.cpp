/*
 * Checks declarations in two ways: by the messages the compiler prints, and by searching the run
 * file for the bytes a declaration has to leave there. Each slot goes through compile(), which
 * deletes the old run file, and then reads the new one with runFile(), where an empty result
 * stands for "no program was produced". That order matters, because all compiles share one folder.
 * The byte patterns are written as hex in little-endian order and are searched for anywhere in the
 * file, so the tests fix contents and widths but not positions.
 */
#include "ConsoleCompilerProcess.h"

#include "sysfiles/OutputChecksum.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Declarations, pseudo-instructions and the memory layout, through whole compiles of the
// console compiler run as a child process on the generated installation.
class TestDeclarations : public QObject
{
    Q_OBJECT
private:
    // Shared by all slots and rows; compile() keeps them apart by removing the run file each time.
    QTemporaryDir m_dir;

    // The error and warning lines of the compile; the run file is removed first.
    QStringList compile(const QByteArray &source, const QByteArray &window = QByteArray())
    {
        QFile::remove(m_dir.filePath(QStringLiteral("prog.ovr")));
        return ConsoleCompilerProcess::compileProgram(m_dir.path(), source, window);
    }

    // A file that cannot be opened gives an empty array, the same as an empty file. After a
    // compile() this is how a test sees that a program was refused.
    QByteArray runFile()
    {
        QFile file(m_dir.filePath(QStringLiteral("prog.ovr")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Used both for the successful compile and for the RAM test, so it declares each kind of
    // constant, variable and array once, along with a subroutine and a task. A change here shifts
    // what those tests look for: the bytes of K, S$ and W, the key "abc", and the single LONG
    // variable in the globals and in T1.
    static QByteArray program()
    {
        return "CONST LONG K = 5\r\n"
               "CONST STRING S$ = \"ab\"\r\n"
               "CONST WORD W = 4660\r\n"
               "LONG G\r\n"
               "STRING T$(10)\r\n"
               "ARRAY AB(3) OF BYTE\r\n"
               "ARRAY AW(2, 3) OF WORD\r\n"
               "ARRAY AL(4) OF LONG\r\n"
               "ARRAY AR(2) OF REAL\r\n"
               "ARRAY AS$(3) OF STRING(8)\r\n"
               "USER_VAR_INIT\r\n"
               "USER_SECURITY \"abc\"\r\n"
               "USER_STACK_SIZE 1024\r\n"
               "SUB S1(LONG P; VAR LONG Q; STRING N$)\r\n"
               "  BYTE B1\r\n"
               "  STRING L$(5)\r\n"
               "END\r\n"
               "TASK T1\r\n"
               "  LONG TL\r\n"
               "END\r\n"
               "TASK MAIN\r\n"
               "END\r\n";
    }

private slots:
    void declarationsCompileIntoTheImage()
    {
        // The two window values lie 131072 apart, ample room for the variables and the stack of
        // 1024.
        QCOMPARE(compile(program(), "-Rb8388608\n-Rs8519680\n"), QStringList());
        const QByteArray bytes = runFile();
        QVERIFY(!bytes.isEmpty());
        // The flash constants in declaration order, each in its width, the string constant
        // with its length.
        QVERIFY(bytes.contains(QByteArray::fromHex("05000000"
                                                   "0200")
                               + "ab" + QByteArray::fromHex("3412")));
        // The security key and its two encoded copies are in the service record.
        uint8_t record[400] = {3, 0, 'a', 'b', 'c'};
        encodeSecurityCode(record);
        // Three fields of 34 bytes each, 102 in all. A field has room for the two length bytes and
        // the longest permitted key of 32 characters.
        const QByteArray fields(reinterpret_cast<const char *>(record), 102);
        QVERIFY(bytes.contains(fields.left(34)));
        QVERIFY(bytes.contains(fields.mid(34, 34)));
        QVERIFY(bytes.contains(fields.mid(68, 34)));
        // Had the encoder written nothing, the two copies would be zeros, and any run of zeros in
        // the file would satisfy the searches above.
        QVERIFY(fields.mid(34, 68) != QByteArray(68, '\0'));
        // The initialisation blocks of the globals and of task T1 each list one LONG.
        QCOMPARE(bytes.count(QByteArray::fromHex("02"
                                                 "0100"
                                                 "00000000")),
                 2);
    }

    void constantFromAnotherConstant()
    {
        // The value 7 goes from a LONG through a WORD into a LONG again, and each constant is
        // stored in its own declared width: four bytes, two bytes, four bytes. M shares L's line
        // and shows that a list of constants continues after such a value.
        QCOMPARE(compile("CONST LONG K = 7\r\nCONST WORD J = K\r\nCONST LONG L = J, M = 9\r\nTASK MAIN\r\nEND\r\n"), QStringList());
        QVERIFY(runFile().contains(QByteArray::fromHex("07000000"
                                                       "0700"
                                                       "07000000"
                                                       "09000000")));
    }

    // A name behind "=" is a value: a variable there is refused, a constant is not declared
    // again.
    void valuesNamedInDeclarations_data()
    {
        QTest::addColumn<QByteArray>("declarations");
        QTest::addColumn<QString>("message");
        QTest::newRow("variable as constant value") << QByteArray("LONG V\r\nCONST LONG J = V") << "Error[6028]: [28] Variable may not appear in this position";
        QTest::newRow("constant as variable value") << QByteArray("CONST LONG K = 5\r\nLONG V = K") << "Error[6213]: [212] Initialization of variable in declaration is illegal";
    }

    void valuesNamedInDeclarations()
    {
        QFETCH(QByteArray, declarations);
        QFETCH(QString, message);
        // Only the end of the line is compared, so the reported line number is left open here.
        // Exactly one message is expected: the refused value must not cause a second one.
        const QStringList lines = compile(declarations + "\r\nTASK MAIN\r\nEND\r\n");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(message), qPrintable(lines.first()));
        QVERIFY(runFile().isEmpty());
    }

    void tooSmallRamWindowIsReported()
    {
        // The window values are only 512 apart, while the program asks for a stack of 1024 alone.
        const QStringList lines = compile(program(), "-Rb8257536\n-Rs8258048\n");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("Error[6097]: [97] Module does not have enough RAM for this program ")), qPrintable(lines.first()));
        // The message goes on with figures that depend on the memory layout, so only its fixed
        // parts are compared.
        QVERIFY(lines.first().contains(QStringLiteral("( Modul RAM: ")));
        QVERIFY(runFile().isEmpty());
    }

    void messages_data()
    {
        QTest::addColumn<QByteArray>("declarations");
        QTest::addColumn<QStringList>("messages");
        auto row = [](const char *name, const QByteArray &line, const QStringList &messages) {
            QTest::newRow(name) << line << messages;
        };
        const QString at = QStringLiteral("prog.orv(1) : ");
        row("stack too small", "USER_STACK_SIZE 100", {at + "Error[6090]: [90] Minimum stack size is: 256"});
        row("stack too large", "USER_STACK_SIZE 40000", {at + "Error[6091]: [91] Maximum stack size is: 32767"});
        // Both limits are inclusive: 256 and 32767 pass.
        row("stack at the bounds", "USER_STACK_SIZE 256\r\nUSER_STACK_SIZE 32767", {});
        // Values past the 64-bit range meet the maximum like any other.
        const QByteArray huge = QByteArray(67, '9');
        row("stack of 67 digits", "USER_STACK_SIZE " + huge, {at + "Error[6091]: [91] Maximum stack size is: 32767"});
        // This is 2 to the power of 63, the first value a signed 64-bit number cannot hold;
        // wrapped, it would be negative and be reported as too small.
        row("stack just past 64 bits", "USER_STACK_SIZE 9223372036854775808", {at + "Error[6091]: [91] Maximum stack size is: 32767"});
        row("string size of 67 digits", "USER_STRING_SIZE " + huge, {at + "Error[6036]: [36] String too long. Maximum length of string: 32765"});
        row("temporary string size of 67 digits", "USER_TEMPSTR_SIZE " + huge, {at + "Error[6036]: [36] String too long. Maximum length of string: 32765"});
        row("eport function of 67 digits", "USER_EPORT " + huge + ", 1", {at + "Error[6095]: [95] Function with this number does not exist for this pseudo-instruction"});
        row("eport port of 67 digits", "USER_EPORT 2, " + huge, {at + "Error[6096]: [96] Logic port number invalid"});
        row("eport text start of 67 digits", "USER_EPORT 11, " + huge + ", \"x\"", {at + "Error[6211]: [210] Value should be lower than 256"});
        row("poweron function of 67 digits", "USER_POWERON " + huge + ", 1", {at + "Error[6095]: [95] Function with this number does not exist for this pseudo-instruction"});
        // The value of this function has no upper limit that is reported, so even 67 digits pass.
        // The row above shows that the function number is checked.
        row("poweron value of 67 digits", "USER_POWERON 103, " + huge, {});
        row("key too short", "USER_SECURITY \"ab\"", {at + "Error[6092]: [92] Security key too short; minimum length is 3"});
        row("key too long", "USER_SECURITY \"" + QByteArray(33, 'a') + "\"", {at + "Error[6093]: [93] Security key too long; maximum length is 32"});
        row("key with hyphen", "USER_SECURITY \"ab-c\"", {at + "Error[6094]: [94] Valid characters for Security key: [0-9][A-Z][a-z]"});
        // 0xE4 is negative where char is signed, so this row covers a character comparison that
        // must also refuse values outside the 7-bit range.
        row("key above 127", "USER_SECURITY \"ab\xe4\"", {at + "Error[6094]: [94] Valid characters for Security key: [0-9][A-Z][a-z]"});
        row("eport function 0", "USER_EPORT 0, 1", {at + "Error[6095]: [95] Function with this number does not exist for this pseudo-instruction"});
        row("eport function 11 numeric", "USER_EPORT 11, 1", {at + "Error[6029]: [29] Simple numeric constant expected as parameter"});
        row("eport port too high", "USER_EPORT 2, 241", {at + "Error[6096]: [96] Logic port number invalid"});
        // Port 4 is within the numeric range but is refused for another reason, with a message of
        // its own. The row above covers a number that is too high.
        row("eport port without eport", "USER_EPORT 3, 4", {at + "Error[6153]: [153] This port cannot be used by eport system"});
        row("eport text for function 5", "USER_EPORT 5, 0, \"x\"", {at + "Error[6031]: [31] String constants expected as parameter"});
        row("eport text beyond", "USER_EPORT 11, 256, \"x\"", {at + "Error[6211]: [210] Value should be lower than 256"});
        row("eport fine", "USER_EPORT 2, 3\r\nUSER_EPORT 11, 10, \"txt\"\r\nUSER_EPORT 7, 9", {});
        row("poweron function", "USER_POWERON 100, 1", {at + "Error[6095]: [95] Function with this number does not exist for this pseudo-instruction"});
        row("rom constant without value", "CONST LONG K", {at + "Error[6214]: [213] Numeric ROM-constant should be initialized K"});
        row("string constant without value", "CONST STRING S$", {at + "Error[6215]: [214] String ROM-constant should be initialized S$"});
        row("initialised variable", "LONG V = 3", {at + "Error[6213]: [212] Initialization of variable in declaration is illegal"});
        row("initialised string", "STRING V$ = \"x\"", {at + "Error[6216]: [215] Initialization of string in declaration is illegal"});
        row("array dimension 0", "ARRAY A(0) OF BYTE", {at + "Error[6240]: [239] Size of Dimensions( >0 ) should be specified in declaration of array"});
        // Only a warning, so the program is still written; messages() tells the two cases apart by
        // the word "Error[".
        row("string constant length", "CONST STRING S$(4) = \"abc\"", {at + "Warning[6263]: [263] String length for string constant will be ignored"});
        row("const before name", "CONST K = 3", {at + "Error[6212]: [211] Constant should be defined before initialization"});
        row("real dimension", "ARRAY A(2.5) OF BYTE", {at + "Error[6033]: [33] REAL constants invalid at this position"});
        row("string too long", "STRING V$(40000)", {at + "Error[6036]: [36] String too long. Maximum length of string: 32765"});
        // 65536 times 65536 is 2 to the power of 32, a count that would wrap to 0 in 32 bits.
        row("array too large", "ARRAY A(65536, 65536) OF LONG", {at + "Error[-1]: Array too large to be addressed: A"});
        // Dimensions whose product, or whose value itself, passes 64 bits.
        row("array past 64 bits", "ARRAY A(4, 4611686018427387904) OF BYTE", {at + "Error[-1]: Array too large to be addressed: A"});
        row("dimension past 64 bits", "ARRAY A(" + QByteArray(40, '7') + ") OF BYTE", {at + "Error[-1]: Array too large to be addressed: A"});
        // A parameter's dimensions take the same check, with the huge value in the middle and
        // small ones around it.
        row("parameter dimension past 64 bits", "SUB S(ARRAY A(1, " + QByteArray(40, '2') + ", 3) OF STRING(4); VAR LONG X)\r\nEND",
            {at + "Error[-1]: Array too large to be addressed: A"});
        row("rom constant as dimension", "CONST LONG K = 5\r\nARRAY A(K) OF BYTE", {});
        row("local constant from a global one", "CONST LONG K = 5\r\nSUB S1()\r\n  CONST LONG J = K\r\nEND", {});
    }

    // Actions that run before the parser has read their line's end, placed at several lines.
    void messagesNameTheirOwnLine_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("message");
        const QList<QPair<QByteArray, QByteArray>> faults = {
            {"USER_STACK_SIZE 100", "Error[6090]: [90] Minimum stack size is: 256"},
            {"USER_SECURITY \"ab\"", "Error[6092]: [92] Security key too short; minimum length is 3"},
            {"USER_EPORT 2, 241", "Error[6096]: [96] Logic port number invalid"},
            {"STRING V$(40000)", "Error[6036]: [36] String too long. Maximum length of string: 32765"},
        };
        struct Placement
        {
            const char *name;
            QByteArray before;
            int line;
        };
        const QList<Placement> placements = {{"first line", "", 1},
                                             {"after two declarations", "LONG G1\r\nLONG G2\r\n", 3},
                                             {"after a blank and a comment line", "\r\n' a comment\r\n", 3},
                                             {"after a declaration, a blank and a comment line", "LONG G1\r\n\r\n' a comment\r\n", 4}};
        for (const auto &fault : faults) {
            for (const Placement &placement : placements) {
                QTest::addRow("%s, %s", fault.first.constData(), placement.name)
                    << placement.before + fault.first + "\r\nTASK MAIN\r\nEND\r\n"
                    << QStringLiteral("prog.orv(%1) : ").arg(placement.line) + QString::fromLatin1(fault.second);
            }
        }
        QByteArray switches = "TASK MAIN\r\n";
        for (int i = 0; i < 8; ++i)
            switches += "  SWITCH A\r\n  CASE 1:\r\n";
        // Nine ENDSWITCH lines match the nine SWITCH lines, so the nesting limit remains the only
        // fault in the source.
        const QByteArray closing = QByteArray("  ENDSWITCH\r\n").repeated(9) + "END\r\n";
        const QString deepSwitch = QStringLiteral("Error[6069]: [69] Maximum nesting level exceeded for SWITCH");
        QTest::newRow("ninth SWITCH at line 18") << switches + "  SWITCH A\r\n  CASE 1:\r\n" + closing << "prog.orv(18) : " + deepSwitch;
        QTest::newRow("ninth SWITCH after a blank and a comment line")
            << switches + "\r\n  ' a comment\r\n  SWITCH A\r\n  CASE 1:\r\n" + closing << "prog.orv(20) : " + deepSwitch;
    }

    void messagesNameTheirOwnLine()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, message);
        QCOMPARE(compile(source), QStringList{message});
    }

    void messages()
    {
        QFETCH(QByteArray, declarations);
        QFETCH(QStringList, messages);
        QCOMPARE(compile(declarations + "\r\nTASK MAIN\r\nEND\r\n"), messages);
        // The run file must be missing exactly when an error is expected. Looking at the first
        // message is enough, as no row expects more than one; rows with a warning or without
        // messages must produce the file.
        QCOMPARE(runFile().isEmpty(), !messages.isEmpty() && messages.first().contains(QStringLiteral("Error[")));
    }

    void initialisationBlocksAreSplit()
    {
        QByteArray source = "USER_VAR_INIT\r\n";
        // 20000 variables fill two blocks of 8190 and leave 20000 - 16380 = 3620 for the last one.
        // In the patterns below these counts appear as fe 1f (0x1FFE) and 24 0e (0x0E24), between
        // the type byte and the one-byte zero value of a BYTE.
        for (int i = 0; i < 20000; ++i)
            source += "BYTE V" + QByteArray::number(i) + "\r\n";
        QCOMPARE(compile(source + "TASK MAIN\r\nEND\r\n"), QStringList());
        const QByteArray bytes = runFile();
        // 8190 four-byte addresses fill a block; the rest go to a third.
        QCOMPARE(bytes.count(QByteArray::fromHex("00"
                                                 "fe1f"
                                                 "00")),
                 2);
        QCOMPARE(bytes.count(QByteArray::fromHex("00"
                                                 "240e"
                                                 "00")),
                 1);
    }

    // With a one-byte length field a block holds 61 four-byte addresses: its length counts the
    // start address, the entry head, the addresses and the end opcode.
    void initialisationBlocksFitAOneByteLengthField()
    {
        QByteArray source = "USER_VAR_INIT\r\n";
        // 200 variables make three full blocks of 61 and one of 17, since 3 * 61 + 17 = 200.
        for (int i = 0; i < 200; ++i)
            source += "BYTE V" + QByteArray::number(i) + "\r\n";
        QCOMPARE(compile(source + "TASK MAIN\r\nEND\r\n", "-v1\n"), QStringList());
        const QByteArray bytes = runFile();
        // The last byte of the pattern is the length, 0xFD or 253: four for the start address,
        // four for the entry head, 61 * 4 = 244 for the addresses and one for the end opcode. One
        // more address would make 257, too much for a single byte.
        QCOMPARE(bytes.count(QByteArray::fromHex("8005fd")), 3);
        QCOMPARE(bytes.count(QByteArray::fromHex("00"
                                                 "3d00"
                                                 "00")),
                 3);
        // The same sum for the last block: 4 + 4 + 17 * 4 + 1 = 77, or 0x4D. The count 17 follows
        // as 11 00.
        QCOMPARE(bytes.count(QByteArray::fromHex("80054d")), 1);
        QCOMPARE(bytes.count(QByteArray::fromHex("00"
                                                 "1100"
                                                 "00")),
                 1);
    }

    void manyDeclarationsCompile()
    {
        // Without USER_VAR_INIT here, so the row is about the number of names alone; only the
        // absence of messages is checked.
        QByteArray source;
        for (int i = 0; i < 10000; ++i)
            source += "BYTE V" + QByteArray::number(i) + "\r\n";
        QCOMPARE(compile(source + "TASK MAIN\r\nEND\r\n"), QStringList());
    }
};

// The tests need an application object but no graphical interface.
QTEST_GUILESS_MAIN(TestDeclarations)
#include "tst_declarations.moc"
