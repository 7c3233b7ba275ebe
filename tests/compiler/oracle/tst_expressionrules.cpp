// The records of small expressions, read back through the decoder and compared with sequences
// that the test builds from the rules of expression code and the lookup tables of the system
// image, never from what the compiler wrote.
#include "ProgramCompile.h"
#include "RecordNames.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The lookups of the system image, each giving the name of the entry it reads.
namespace Lookup {

QString entry(char table, int index)
{
    return QStringLiteral("%1%2").arg(QLatin1Char(table)).arg(index);
}

// b's part of an entry: b - 2 from b = 2 on, nothing below.
int fromLong(int b)
{
    return b >= 2 ? b - 2 : 0;
}

// The load table: the start by the operand kind (0-2 a storage class, 3 a constant, 5 an array
// element), whether a is LONG and the flag (1: into the second register); a constant adds a,
// every other kind b.
QString load(int a, int b, int kind, int flag)
{
    static const int start[4][4] = {{4, 40, 20, 56}, {8, 44, 24, 60}, {12, 48, 28, 64}, {16, 52, 32, 68}};
    const int column = (flag ? 2 : 0) + (a == 2 ? 0 : 1);
    const int first = kind == 5 ? (a == 2 ? 0 : 36) : start[kind][column];
    return entry('L', first + (kind == 3 ? a : b));
}

// The load table's records by type alone: the LONG load record is (2, flag 1), the save
// record of an index (2, flag 0).
QString loadStore(int type, int flag)
{
    return entry('L', (type <= 2 ? 78 : type == 3 ? 80
                                                  : 82)
                          + (flag ? 1 : 0));
}

// The typed access of a string variable or constant, read.
QString typedLoad(int storageClass)
{
    return entry('L', 72 + storageClass);
}

// The store table, kind 4 (a register), flag 0: the work register saved.
QString saveRegister(int t)
{
    return entry('S', (t == 2 ? 16 : 39) + fromLong(t));
}

// Element table A (selector 4), by the element type a and the kind c (a storage class, or 5
// for an array element).
QString elementA(int a, int b, int c)
{
    static const int start[4][6] = {{8, 16, 24, 0, 0, 0}, {10, 18, 26, 0, 0, 2}, {12, 20, 28, 0, 0, 4}, {14, 22, 30, 0, 0, 6}};
    return entry('A', start[a][c] + fromLong(b));
}

// Element table B with c = 4, the only c that expression operands use.
QString elementB(int a, int b, int flag)
{
    const int first = flag == 1 ? (a == 2 ? 14 : 30) : (a == 2 ? 12 : a == 3 ? 28
                                                                  : a == 4   ? 32
                                                                             : 0);
    return entry('B', first + fromLong(b));
}

QString indexed(int n)
{
    return entry('I', n);
}

// An operator on the second register: entry 2 of its record table, 3 for REAL.
QString registerForm(int position, int t)
{
    return QStringLiteral("O%1.%2").arg(position).arg(t == 3 ? 3 : 2);
}

QString function(int number)
{
    return entry('F', number);
}

} // namespace Lookup

using namespace Lookup;

// Positions of the operator list.
enum Operator {
    Plus = 0,
    Minus = 1,
    Times = 2,
    Divide = 3,
    BitXor = 5,
    BitOr = 6,
    BitAnd = 7
};

// The program's variables, all global (storage class 0), with their type codes.
constexpr int byteType = 0;
constexpr int wordType = 1;
constexpr int longType = 2;
constexpr int realType = 3;
constexpr int global = 0;
constexpr int constant = 3;
constexpr int elementKind = 5;
constexpr int statementLine = 11;

QByteArray program(const QByteArray &statement)
{
    return QByteArray("BYTE V\r\nWORD W\r\nLONG L, A, B, C\r\nREAL R, X\r\nARRAY E(4) OF LONG\r\nARRAY RE(4) OF REAL\r\n"
                      "ARRAY BE(4) OF BYTE\r\nSTRING S$\r\nTASK MAIN\r\n  FIFO F(16) OF LONG\r\n  ")
           + statement + "\r\nEND\r\n";
}

// The records of expression code, as the rules lay them down.
class Expected
{
public:
    QStringList records;
    bool frameReady = false;
    // The records whose first field holds the place of the statement's temporary.
    QList<int> places;

    // The leftmost leaf, a variable, loaded into the work register in the working type (never
    // narrower than LONG).
    Expected &firstVariable(int type, int t)
    {
        records << load(qMax(t, 2), type, global, 0);
        return *this;
    }
    // A later variable or constant: into the second register, then the operator's register form.
    Expected &operand(int type, int kind, int t, Operator op)
    {
        records << load(t, type, kind, 1) << registerForm(op, t);
        return *this;
    }
    // An array element with one index: a constant (kind 3) or a variable of the type (kind 0).
    Expected &arrayIndex(int elementType, int indexKind = constant, int indexType = byteType)
    {
        records << load(2, indexType, indexKind, 0) << loadStore(2, 0) << indexed(9) << indexed(10 + elementType) << indexed(15);
        return *this;
    }
    Expected &frame()
    {
        if (!frameReady)
            records << indexed(0);
        frameReady = true;
        return *this;
    }
    // An element as an operand: the frame set up if needed, the work register saved, the
    // element's address, its load (in target mode the LONG load record instead), the
    // load/store-table record for a later operand of - and /, the element record (flag 0 after
    // that record, else 1), and the operator's register form for a later operand.
    Expected &element(int e, int t, int op = -1, bool target = false)
    {
        frame();
        records << saveRegister(t);
        arrayIndex(e);
        records << (target ? loadStore(2, 1) : load(qMax(e, 2), e, elementKind, 0));
        const bool turned = op == Minus || op == Divide;
        if (turned)
            records << loadStore(t, 0);
        records << elementB(e, e, turned ? 0 : 1);
        if (op >= 0)
            records << registerForm(op, t);
        return *this;
    }
    // The store into a variable or temporary: element record A of its type code and class.
    Expected &store(int a, int t)
    {
        records << elementA(a, t, global);
        return *this;
    }
    // The store into a temporary, whose own type code is LONG.
    Expected &storeTemporary(int t)
    {
        places << records.size();
        return store(longType, t);
    }
    // The temporary loaded as the leftmost leaf, a variable.
    Expected &loadTemporary()
    {
        places << records.size();
        return firstVariable(longType, 2);
    }
    // The temporary's place handed to the instruction: the access record of a LONG constant
    // with the carrier holding the place.
    Expected &handOverTemporary()
    {
        places << records.size();
        records << load(2, 2, constant, 0);
        return *this;
    }
    // A call of one STRING argument, a global string variable.
    Expected &stringCall(int number)
    {
        records << typedLoad(global) << function(number);
        return *this;
    }
    Expected &publish(bool pushed = true)
    {
        records << indexed(3);
        if (pushed)
            records << indexed(6);
        return *this;
    }
    QStringList end()
    {
        return records << indexed(7);
    }
};

// The value that a line's indexed instruction 3 hands over, -1 when there is none.
int publishedType(const ProgramCompile &compile, int line)
{
    for (const RecordUse &use : lineRecordUses(compile, line)) {
        if (use.record->table == InstalledRecords::Table::Indexed && use.record->index == 3)
            return int(use.values[0]);
    }
    return -1;
}

void compareRecords(const ProgramCompile &compile, const QStringList &records, int typeByte)
{
    QCOMPARE(compile.errors, 0);
    QCOMPARE(compile.failure, QString());
    // Whole sequences, so that a failure shows where they part.
    QCOMPARE(lineRecords(compile, statementLine).join(QLatin1Char(' ')), records.join(QLatin1Char(' ')));
    QCOMPARE(publishedType(compile, statementLine), typeByte);
}

} // namespace

class TestExpressionRules : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    ProgramCompile compile(const QByteArray &statement) const
    {
        return ProgramCompile::run(m_dir.path(), program(statement), ProgramCompile::Settings());
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void records_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("typeByte");
        const int none = -1;

        // An assignment to a variable is a work-register step that stores: it computes in the
        // type the statement offers (LONG, REAL for a REAL target) and the store converts.
        QTest::newRow("REAL target") << QByteArray("R = A + B")
                                     << Expected().firstVariable(longType, 3).operand(longType, global, 3, Plus).store(realType, 3).end()
                                     << none;

        // An array element as an operand.
        QTest::newRow("element after +") << QByteArray("L = A + E(2)")
                                         << Expected().firstVariable(longType, 2).element(longType, 2, Plus).store(longType, 2).end() << none;
        QTest::newRow("element after -") << QByteArray("L = A - E(2)")
                                         << Expected().firstVariable(longType, 2).element(longType, 2, Minus).store(longType, 2).end() << none;
        QTest::newRow("element after *") << QByteArray("L = A * E(2)")
                                         << Expected().firstVariable(longType, 2).element(longType, 2, Times).store(longType, 2).end() << none;
        QTest::newRow("element after /") << QByteArray("L = A / E(2)")
                                         << Expected().firstVariable(longType, 2).element(longType, 2, Divide).store(longType, 2).end() << none;
        QTest::newRow("BYTE element after -") << QByteArray("L = A - BE(2)")
                                              << Expected().firstVariable(longType, 2).element(byteType, 2, Minus).store(longType, 2).end() << none;
        QTest::newRow("REAL element after +") << QByteArray("R = X + RE(2)")
                                              << Expected().firstVariable(realType, 3).element(realType, 3, Plus).store(realType, 3).end() << none;
        QTest::newRow("REAL element after /") << QByteArray("R = X / RE(2)")
                                              << Expected().firstVariable(realType, 3).element(realType, 3, Divide).store(realType, 3).end()
                                              << none;
        QTest::newRow("LONG element in REAL") << QByteArray("R = X + E(2)")
                                              << Expected().firstVariable(realType, 3).element(longType, 3, Plus).store(realType, 3).end() << none;
        QTest::newRow("element first") << QByteArray("L = E(2) + A")
                                       << Expected().element(longType, 2).operand(longType, global, 2, Plus).store(longType, 2).end() << none;
        // The frame is set up once in a block.
        QTest::newRow("two elements") << QByteArray("L = E(1) + E(2)")
                                      << Expected().element(longType, 2).element(longType, 2, Plus).store(longType, 2).end() << none;

        // A bitwise left operand: a REAL working type becomes the type of the value, here
        // LONG; the store converts to REAL.
        const struct
        {
            const char *name;
            Operator bitwise;
            const char *then;
            Operator next;
        } bitwise[] = {{"BITAND", BitAnd, "+", Plus}, {"BITOR", BitOr, "-", Minus}, {"BITXOR", BitXor, "+", Plus}};
        for (const auto &b : bitwise) {
            QTest::addRow("%s left of %s", b.name, b.then)
                << QByteArray("R = A ") + b.name + " B " + b.then + " C"
                << Expected().firstVariable(longType, 2).operand(longType, global, 2, b.bitwise).operand(longType, global, 2, b.next).store(realType, 2).end()
                << none;
        }

        // A temporary is stored with its own type code, LONG, also when its value is a call
        // declared BYTE or WORD: ASC is function 7 of the installation, declared BYTE, LEN 19,
        // declared WORD; RND 23 takes and gives LONG. A temporary's working type is its
        // value's. A variable takes the call's declared type in its store.
        QTest::newRow("BYTE call into a temporary")
            << QByteArray("L = ASC(S$)") << Expected().stringCall(7).store(longType, byteType).firstVariable(longType, 2).store(longType, 2).end()
            << none;
        QTest::newRow("BYTE call as an index") << QByteArray("E(ASC(S$)) = 1")
                                               << [] {
                                                      Expected e;
                                                      e.stringCall(7).store(longType, byteType);
                                                      e.records << load(2, byteType, constant, 0);
                                                      e.frame().records << indexed(18);
                                                      e.arrayIndex(longType, global, longType);
                                                      e.records << indexed(21) << indexed(19) << elementA(longType, 2, elementKind);
                                                      return e.end();
                                                  }()
                                               << none;
        QTest::newRow("WORD call in an argument")
            << QByteArray("L = RND(LEN(S$) + 1)")
            << [] {
                   Expected e;
                   e.stringCall(19).store(longType, wordType);
                   e.firstVariable(longType, 2).operand(byteType, constant, 2, Plus).store(longType, 2);
                   e.firstVariable(longType, 2).records << function(23);
                   return e.store(longType, 2).firstVariable(longType, 2).store(longType, 2).end();
               }()
            << none;

        // The published type byte of a work-register step that does not store: the element
        // type of an array element, the working type otherwise; 2 in a condition, which
        // pushes nothing.
        QTest::newRow("BYTE element published") << QByteArray("WAIT_DURATION BE(2)") << Expected().element(byteType, 2).publish().end()
                                                << byteType;
        QTest::newRow("LONG element published") << QByteArray("WAIT_DURATION E(2)") << Expected().element(longType, 2).publish().end()
                                                << longType;
        QTest::newRow("sum published") << QByteArray("WAIT_DURATION A + B")
                                       << Expected().firstVariable(longType, 2).operand(longType, global, 2, Plus).publish().end() << longType;
        QTest::newRow("element in a condition") << QByteArray("IF BE(2) THEN\r\n  ENDIF")
                                                << Expected().element(byteType, 2).publish(false).end() << longType;
        // In target mode (the statement writes the element) the LONG load record takes the
        // element's load, and the element type is published with the flag 0x40.
        QTest::newRow("FOR over a LONG element")
            << QByteArray("FOR E(1) = 1 TO 10\r\n  NEXT") << Expected().element(longType, 2, -1, true).publish().end() << (0x40 | longType);
        QTest::newRow("FOR over a BYTE element")
            << QByteArray("FOR BE(2) = 1 TO 10\r\n  NEXT") << Expected().element(byteType, 2, -1, true).publish().end() << (0x40 | byteType);
        QTest::newRow("GET_FIFO into an element")
            << QByteArray("GET_FIFO F, E(2)") << Expected().element(longType, 2, -1, true).publish().end() << (0x40 | longType);
    }
    void records()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QStringList, records);
        QFETCH(int, typeByte);
        compareRecords(compile(statement), records, typeByte);
    }

    // A work-register step whose whole value is a temporary: a statement that stores loads
    // the temporary's value; an expression that is an operand of another instruction hands
    // over the temporary's place and publishes it as a variable's (the flag 0x40); a
    // condition takes the value where the temporary's store left it and adds no code.
    void temporaries_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("typeByte");
        QTest::addColumn<QList<int>>("places");
        const int none = -1;
        const auto row = [](const char *name, const char *statement, Expected e, int typeByte) {
            const QList<int> places = e.places;
            QTest::newRow(name) << QByteArray(statement) << e.end() << typeByte << places;
        };

        // ASC is function 7 of the installation, declared BYTE; RND 23 takes and gives LONG.
        const auto asc = [] { return Expected().stringCall(7).storeTemporary(byteType); };
        const auto rnd = [] {
            Expected e;
            e.firstVariable(longType, 2).records << function(23);
            return e.storeTemporary(longType);
        };
        row("BYTE call handed over", "WAIT_DURATION ASC(S$)", asc().handOverTemporary().publish(), 0x40 | longType);
        row("LONG call handed over", "WAIT_DURATION RND(A)", rnd().handOverTemporary().publish(), 0x40 | longType);
        row("FOR limit handed over", "FOR L = 1 TO RND(A)\r\n  NEXT", rnd().handOverTemporary().publish(), 0x40 | longType);
        row("stored", "L = RND(A)", rnd().loadTemporary().store(longType, 2), none);
        row("condition", "IF ASC(S$) THEN\r\n  ENDIF", asc().publish(false), longType);
        // A temporary that only begins the value is loaded as any first leaf is.
        row("first of a sum", "WAIT_DURATION ASC(S$) + 1", asc().loadTemporary().operand(byteType, constant, 2, Plus).publish(), longType);
    }

    void temporaries()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QStringList, records);
        QFETCH(int, typeByte);
        QFETCH(QList<int>, places);
        const ProgramCompile c = compile(statement);
        compareRecords(c, records, typeByte);
        if (QTest::currentTestFailed())
            return;
        const std::vector<RecordUse> uses = lineRecordUses(c, statementLine);
        for (int place : places)
            QCOMPARE(uses[size_t(place)].values[0], uses[size_t(places.first())].values[0]);
    }
};

QTEST_GUILESS_MAIN(TestExpressionRules)
#include "tst_expressionrules.moc"
