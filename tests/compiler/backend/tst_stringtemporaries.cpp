// Where the string temporaries of a statement lie in RAM once the program is generated:
// inside the block of statement-local room, apart from each other and from the variables.
#include "../frontend/FrontendFixture.h"

#include "backend/BackendState.h"
#include "backend/RamAllocator.h"
#include "backend/SectionLinking.h"
#include "backend/SystemLinking.h"
#include "frontend/BuiltinDeclarations.h"
#include "frontend/DeclarationScan.h"
#include "frontend/DeviceDrivers.h"
#include "frontend/ParserStacks.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/Temporaries.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/InstructionRecords.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/SystemImage.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <vector>

namespace {

// A stretch of RAM that a symbol holds: its string and the length field before it.
struct Room
{
    // Name of the symbol, or a label for the whole block; it is used only in failure messages.
    QByteArray name;
    uint32_t start = 0;
    // First address after the room, so end minus start is the number of bytes held.
    uint32_t end = 0;
};

// The ranges are half open, so rooms that merely touch do not collide: [0, 10) and [10, 20) fail
// on 10 < 10.
bool overlap(const Room &a, const Room &b)
{
    return a.start < b.end && b.start < a.end;
}

// The bounds are printed in hexadecimal without a prefix, in the same half-open form that
// overlap() uses.
QString describe(const Room &room)
{
    return QStringLiteral("%1 [%2, %3)").arg(QString::fromLatin1(room.name)).arg(room.start, 0, 16).arg(room.end, 0, 16);
}

} // namespace

// Each test compiles a small program through compileSource(), picks out the symbols of its string
// temporaries while the pools still hold their names, and reads the addresses of those symbols
// once the link is done. The local block is then taken from the RAM state as one more Room, so
// containment and overlap are plain comparisons of bounds.
class TestStringTemporaries : public QObject
{
    Q_OBJECT

    std::unique_ptr<FrontendFixture> m_fixture;
    // Shared by all rows; each compile uses the same two paths in it for the program image and the
    // run file.
    QTemporaryDir m_dir;

    // Usable only after the link, since the start is the address left in the symbol's first value
    // word. The symbol must not be null. The length field is added for whatever symbol is passed,
    // so a caller has to correct the end for a variable that is no string.
    static Room roomOf(const SymbolEntry *symbol)
    {
        const uint32_t width = uint32_t(ModuleGenerations::stringLengthWidth(compilerState().options.generation));
        // A missing type or a size of zero or less counts as no characters. Without the check a
        // size of -1 would turn into a huge unsigned number and the room would wrap around.
        const uint32_t size = symbol->type && symbol->type->size > 0 ? uint32_t(symbol->type->size) : 0;
        const auto start = uint32_t(symbol->value.words[0]);
        return {symbol->name(), start, start + size + width};
    }

    // Compiles the program through the same phases as the core compile; `parsed` sees it
    // between the parse and the layout. False when a message stopped it.
    bool compileSource(const QByteArray &source, const std::function<void()> &parsed)
    {
        compilerState().options.systemPaths = ORVAN_PROGRAM_DIR "/Bin";
        return !FrontendFixture::stops([&] {
            if (!loadModuleSystemImage())
                throw 1;
            buildSystemFunctionTable();
            const TargetOptions target = targetOptionsOf(compilerState());
            if (!prepareProgramImage(m_dir.filePath("prog").toLatin1(), target, currentSystemImageFacts()))
                throw 1;
            initDriverTable();
            importDriverSymbols();
            openSourceData(FrontendFixture::framed(source));
            runFirstPass();
            initParserStacks();
            runParser();
            // The parser can come back with only the error flag set. Leaving here keeps the
            // callback and the layout from working on a program that did not parse.
            if (compilerState().errorFlag)
                throw 1;
            parsed();
            layoutProgram(globalTable());
            // The inputs are moved into the link and must not be read afterwards. The same global
            // table goes to the layout and to the link.
            LinkInputs inputs;
            inputs.globals = globalTable();
            inputs.linePoints = 64;
            inputs.runFilePath = m_dir.filePath("prog.ovr");
            linkSections(std::move(inputs), target, currentSystemImageFacts());
        });
    }

    // Compiles MAIN with the string variables S$, T$ (20) and U$ (300), the global string array
    // G$ (100 elements of 100) and the local K$ (5 of 30) and the statement.
    bool compile(const QByteArray &statement, std::vector<SymbolEntry *> &temporaries, std::vector<SymbolEntry *> &variables)
    {
        // The statement goes in after the declarations and brings its own indentation. One that
        // spans several lines has to separate them with CR LF, as the rest of the source does.
        const QByteArray source = "ARRAY G$(100) OF STRING(100)\r\nTASK MAIN\r\n  LONG X\r\n  STRING S$(20), T$(20), U$(300)\r\n"
                                  "  ARRAY K$(5) OF STRING(30)\r\n"
                                  + statement + "\r\nEND\r\n";
        // Both lists are filled inside the callback, so they stay empty when an earlier phase
        // stops the compile.
        return compileSource(source, [&] {
            // Follows the declaration order past G$ and whatever else comes first until it reaches
            // the task, whose own table holds the locals.
            SymbolEntry *main = globalTable()->first;
            while (main && main->kind != SP_Process)
                main = main->orderLink;
            if (!main)
                throw 1;
            // The pools are emptied when the code is linked; their names are taken first.
            for (TempEntry *entry = frontendState().temporaries.strings.head; entry; entry = entry->next) {
                // The task's table is asked before the global one, so a local entry wins over a
                // global of the same name. A name found in neither is left out and shows up later
                // as a wrong count.
                SymbolEntry *symbol = symtabFind(main->routineTable, entry->name);
                if (!symbol)
                    symbol = symtabFind(globalTable(), entry->name);
                if (symbol)
                    temporaries.push_back(symbol);
            }
            // A failed lookup is stored as a null pointer, which the test has to check before use.
            // X is the one entry that is not a string.
            for (const char *name : {"S$", "T$", "U$", "X"})
                variables.push_back(symtabFind(main->routineTable, name));
        });
    }

private slots:
    // Qt Test skips the test functions when this check fails, so none of them runs without a
    // directory to write to.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    // Runs before every data row, so each program is compiled with a new fixture.
    void init()
    {
        m_fixture = std::make_unique<FrontendFixture>();
    }

    // The function table is released before the system image, the reverse of the order in which
    // compileSource() sets them up, and both go before the fixture.
    void cleanup()
    {
        releaseSystemFunctionTable();
        releaseSystemImage();
        m_fixture.reset();
    }

    void temporariesLieApartInsideTheLocalBlock_data()
    {
        QTest::addColumn<QByteArray>("statement");
        // Number of string temporaries the statement needs, which is also the number of names the
        // pool must hold after the parse.
        QTest::addColumn<int>("count");
        // Writing T$ straight into S$ would destroy the old S$ before it is appended, so the sum
        // is built in a temporary first.
        QTest::newRow("target used later in its value") << QByteArray("  S$ = T$ + S$") << 1;
        // Both sums must exist when they are compared, so they cannot share one temporary.
        QTest::newRow("both sides of a comparison") << QByteArray("  IF S$ + T$ = T$ + S$ THEN\r\n    X = 1\r\n  ENDIF") << 2;
        QTest::newRow("arguments of two calls") << QByteArray("  X = LEN(S$ + T$) + LEN(T$ + U$)") << 2;
        QTest::newRow("argument and value of a function") << QByteArray("  U$ = LEFT$(T$ + U$, 3) + U$") << 2;
        // Up to 300 + 300 characters stand against 20 + 20, so the two rooms differ widely in
        // size.
        QTest::newRow("long and short sides") << QByteArray("  IF U$ + U$ < S$ + T$ THEN\r\n    X = 1\r\n  ENDIF") << 2;
        QTest::newRow("element of a global array") << QByteArray("  S$ = G$(1) + S$") << 1;
        QTest::newRow("element of a global array beside a second temporary") << QByteArray("  IF G$(1) + T$ = S$ + T$ THEN\r\n    X = 1\r\n  ENDIF") << 2;
        QTest::newRow("elements of a local array in both temporaries") << QByteArray("  IF K$(2) + T$ = S$ + K$(3) THEN\r\n    X = 1\r\n  ENDIF") << 2;
        // The length of the FILL$ result depends on X at run time, so the compiler has to assume a
        // figure for it.
        QTest::newRow("value of unknown length") << QByteArray("  IF FILL$(X, 65) + S$ = T$ + S$ THEN\r\n    X = 1\r\n  ENDIF") << 2;
    }

    void temporariesLieApartInsideTheLocalBlock()
    {
        QFETCH(QByteArray, statement);
        QFETCH(int, count);
        std::vector<SymbolEntry *> temporaries;
        std::vector<SymbolEntry *> variables;
        // When the compile fails, the first compiler message becomes the failure text; an empty
        // text is used if there was none.
        QVERIFY2(compile(statement, temporaries, variables), qPrintable(m_fixture->messageCount() ? m_fixture->messageText(0) : QString()));
        QCOMPARE(m_fixture->messageCount(), 0);
        QCOMPARE(int(temporaries.size()), count);

        const RamState &ram = ramState();
        const Room block{"local block", ram.localBase, ram.localEnd};
        // An empty block would mean that no room was set aside for the statement at all.
        QVERIFY(block.end > block.start);
        std::vector<Room> placed;
        uint32_t taken = 0;
        for (const SymbolEntry *temporary : temporaries) {
            const Room room = roomOf(temporary);
            // A temporary without a length would still have a room, made of its length field
            // alone, and could pass the checks on position.
            QVERIFY2(temporary->type && temporary->type->size > 0, qPrintable(describe(room)));
            QVERIFY2(room.start >= block.start && room.end <= block.end, qPrintable(describe(room) + " outside " + describe(block)));
            // Comparing with the rooms already placed covers each pair exactly once.
            for (const Room &other : placed)
                QVERIFY2(!overlap(room, other), qPrintable(describe(room) + " on " + describe(other)));
            placed.push_back(room);
            // The rooms lie inside the block and do not overlap, so a total equal to the block's
            // size means they fill it without a gap.
            taken += room.end - room.start;
        }
        // The block was sized for exactly these temporaries: none was shortened to fit.
        QCOMPARE(taken, block.end - block.start);
        for (const SymbolEntry *variable : variables) {
            QVERIFY(variable);
            Room room = roomOf(variable);
            // X holds a plain 4-byte value with no length field, so the end computed by roomOf()
            // is replaced.
            if (variable->type && variable->type->code != TypeString)
                room.end = room.start + 4;
            QVERIFY2(!overlap(room, block), qPrintable(describe(room) + " on " + describe(block)));
        }
    }

    // The temporaries' length can change between statements: each statement's temporaries
    // keep the room that was counted for them when it was read, inside the block. A figure
    // read again when the code is made shortens them, or runs them past the block.
    void temporariesKeepTheLengthOfTheirStatement_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("routine");
        // The length counted for the second temporary of the routine's first statement: its
        // characters, and the length fields of the strings in it.
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("fields");
        const QByteArray task = "TASK MAIN\r\n  LONG X\r\n  STRING S$(20), T$(20)\r\n";
        // The left sum takes the first temporary and the right one the second. FILL$ has no known
        // length, so the second depends on the setting in force when this statement is read.
        const QByteArray firstStatement = "  IF S$ + T$ = FILL$(X, 65) + S$ THEN\r\n    X = 1\r\n  ENDIF\r\n";
        // With no setting made, an unknown length counts as 2048 characters. FILL$ + S$ therefore
        // gives 2048 + 20 and one length field, that of S$; the later 4000 must not change it.
        QTest::newRow("raised between statements of a task")
            << task + firstStatement + "  USER_TEMPSTR_SIZE 4000\r\n  S$ = FILL$(X, 66) + S$\r\nEND\r\n"
            << QByteArray("MAIN") << 2048 + 20 << 1;
        // Here the second temporary is T$ + S$, both of known length: 20 + 20 characters and two
        // length fields, whatever the setting.
        QTest::newRow("raised between statements of a task, the longer temporary first")
            << task + "  IF FILL$(X, 65) + S$ = T$ + S$ THEN\r\n    X = 1\r\n  ENDIF\r\n  USER_TEMPSTR_SIZE 4000\r\n  S$ = T$ + S$\r\nEND\r\n"
            << QByteArray("MAIN") << 20 + 20 << 2;
        // The first statement is read while 3000 is in force, so its second temporary counts 3000
        // + 20. Lowering the setting to 100 afterwards must not shorten it.
        QTest::newRow("lowered between statements of a task")
            << task + "  USER_TEMPSTR_SIZE 3000\r\n" + firstStatement + "  USER_TEMPSTR_SIZE 100\r\n  S$ = FILL$(X, 66) + S$\r\nEND\r\n"
            << QByteArray("MAIN") << 3000 + 20 << 1;
        // MAIN has been read completely before the setting changes, so its temporary keeps 2048 +
        // 20 although P is read with 4000.
        QTest::newRow("raised outside the routines, between a task and a subroutine")
            << task + "  CALL P()\r\n" + firstStatement + "END\r\nUSER_TEMPSTR_SIZE 4000\r\n"
                                                          "SUB P()\r\n  STRING A$(20)\r\n  A$ = FILL$(1, 66) + A$\r\nEND\r\n"
            << QByteArray("MAIN") << 2048 + 20 << 1;
        // A string handed over by reference has no known length: it counts as a temporary.
        QTest::newRow("lowered inside a subroutine, a string of unknown length")
            << task + "  CALL P(S$)\r\nEND\r\n"
                      "SUB P(VAR STRING R$)\r\n  LONG X\r\n  STRING A$(20)\r\n"
                      "  IF A$ + A$ = R$ + A$ THEN\r\n    X = 1\r\n  ENDIF\r\n"
                      "  USER_TEMPSTR_SIZE 100\r\n  A$ = FILL$(1, 66) + A$\r\nEND\r\n"
            << QByteArray("P") << 2048 + 20 << 1;
    }

    void temporariesKeepTheLengthOfTheirStatement()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, routine);
        QFETCH(int, length);
        QFETCH(int, fields);
        struct Counted
        {
            QByteArray routine;
            SymbolEntry *symbol;
            // The size is copied during the parse, so a later change to the symbol's type can be
            // noticed.
            int32_t length;
        };
        std::vector<Counted> counted;
        const bool compiled = compileSource(program, [&] {
            // The last statement that takes a temporary's name leaves its length on it.
            for (SymbolEntry *owner = globalTable()->first; owner; owner = owner->orderLink) {
                // Only tasks and subroutines are searched for temporaries; other globals are
                // passed over.
                if (owner->kind != SP_Process && owner->kind != SP_Subroutine)
                    continue;
                // The names in the pool are looked up in every routine, since the same name can
                // stand for a separate symbol in each of them.
                for (TempEntry *entry = frontendState().temporaries.strings.head; entry; entry = entry->next) {
                    if (SymbolEntry *symbol = symtabFind(owner->routineTable, entry->name))
                        counted.push_back({owner->name(), symbol, symbol->type ? symbol->type->size : 0});
                }
            }
        });
        QVERIFY2(compiled, qPrintable(m_fixture->messageCount() ? m_fixture->messageText(0) : QString()));
        QCOMPARE(m_fixture->messageCount(), 0);

        const RamState &ram = ramState();
        const Room block{"local block", ram.localBase, ram.localEnd};
        const int32_t width = ModuleGenerations::stringLengthWidth(compilerState().options.generation);
        // Without this flag the length check could be skipped silently if no temporary had the
        // expected name.
        bool seen = false;
        for (const Counted &temporary : counted) {
            const Room room = roomOf(temporary.symbol);
            const QString where = QString::fromLatin1(temporary.routine) + ": " + describe(room);
            QVERIFY2(room.start >= block.start && room.end <= block.end, qPrintable(where + " outside " + describe(block)));
            QVERIFY2(temporary.symbol->type, qPrintable(where));
            // The size after the link must still be the one recorded when the program was parsed.
            QCOMPARE(temporary.symbol->type->size, temporary.length);
            // The routine is compared as well, because MAIN and P can both own a temporary of this
            // name.
            if (temporary.routine == routine && qstrcmp(temporary.symbol->name(), "$MTEMP_$$2") == 0) {
                seen = true;
                // With a 2-byte length field, for example, the first row expects 2048 + 20 + 1 * 2
                // = 2070.
                QCOMPARE(temporary.length, length + fields * width);
            }
        }
        QVERIFY2(seen, "no second temporary in " + routine);
    }
};

QTEST_GUILESS_MAIN(TestStringTemporaries)
#include "tst_stringtemporaries.moc"
