/*
 * Drives the watch expression parser as an exchange: it runs until something must be read, returns
 * a code, and goes on when a value is fed back. initTestCase loads one program into a shared
 * parser, and evaluate conducts the exchange on it for the table rows and for the layout and
 * format tests. The codes met here are 0 for a finished number, 1 for an error, 2 for a plain
 * variable, 3 for a string, 4 for an array element and 5 for a block. The last test uses a fresh
 * parser with nothing loaded.
 */
#include "WatchProgramFixture.h"
#include "module/WatchExpressionParser.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using Results = QList<int>;
using Feeds = QList<double>;
} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, after the anonymous
// namespace has closed. The data columns carry their values through the meta-type system, which
// must know both list types.
Q_DECLARE_METATYPE(Results)
Q_DECLARE_METATYPE(Feeds)

// Watch expressions over the tables of a program with numeric, string and block items: what
// each asks to be read, where, and what the fed values make of it.
class TestWatchExpressionParser : public QObject
{
    Q_OBJECT
private:
    // Holds the program and source written by initTestCase until the test object goes. Being
    // declared first, it is destroyed after the parser.
    QTemporaryDir m_dir;
    QString m_source;
    WatchExpressionParser m_parser;

    // Runs the expression, feeding the values in turn; the results in order.
    Results evaluate(const QString &expression, const Feeds &feeds, QStringList *symbols = nullptr,
                     QList<int> *sizes = nullptr)
    {
        // parse only takes the text in; the first code comes from run. The list therefore starts
        // with one entry, and last() in the loop is valid from the first pass.
        m_parser.parse(expression, m_source, 1, false);
        Results results{m_parser.run()};
        for (int fed = 0;; ++fed) {
            const int last = results.last();
            if (last == 2 || last >= 3) {
                // The name and offset belong to the request now open, so they are collected before
                // feedValue moves the parser on.
                if (symbols)
                    *symbols << m_parser.symbolName();
                if (sizes)
                    *sizes << m_parser.resultSize();
            }
            // Codes 0, 1 and 3 end the exchange whatever feeds remain, while 2, 4 and 5 wait for a
            // value. With no feeds left the list simply ends on the open request: BLK without
            // feeds gives {5}, BLK(3) fed with 9 gives {5, 0}.
            if (last == 0 || last == 1 || last == 3 || fed >= feeds.size() || results.size() > 16)
                return results;
            // The second argument counts the feeds from 1 and serves as the type code of the
            // value. A row can thus show whose type the result took: V(1)+V(2) is fed types 1 and
            // 2 and expects 2, COUNT-B expects 1.
            results << m_parser.feedValue(feeds.at(fed), fed + 1);
        }
    }

private slots:
    void initTestCase()
    {
        QString program;
        QVERIFY(WatchProgramFixture::write(m_dir.path(), &program, &m_source));
        // A failure here makes Qt Test skip the test functions, so none of them runs on a parser
        // without its program.
        QCOMPARE(m_parser.load(program, WatchProgramFixture::plusModule()), 0);
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<Feeds>("feeds");
        QTest::addColumn<Results>("results");
        QTest::addColumn<QStringList>("symbols");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("flags");

        QTest::newRow("number") << "5" << Feeds{} << Results{0} << QStringList{} << QList<int>{} << 5.0 << 0 << 0;
        QTest::newRow("sum of numbers") << "5+3-1" << Feeds{} << Results{0} << QStringList{} << QList<int>{} << 7.0 << 0 << 0;
        // The second minus is taken as the sign of the number, 5 - (-2) = 7, although a sign at
        // the very start is an error.
        QTest::newRow("double minus") << "5--2" << Feeds{} << Results{0} << QStringList{} << QList<int>{} << 7.0 << 0 << 0;
        QTest::newRow("variable") << "COUNT" << Feeds{12} << Results{2, 0} << QStringList{"COUNT"} << QList<int>{0} << 12.0 << 1 << 0;
        QTest::newRow("lower case") << "count" << Feeds{12} << Results{2, 0} << QStringList{"count"} << QList<int>{0} << 12.0 << 1 << 0;
        QTest::newRow("variable plus number") << "COUNT+5" << Feeds{12} << Results{2, 0} << QStringList{"COUNT"} << QList<int>{0} << 17.0 << 1 << 0;
        QTest::newRow("difference keeps the first type") << "COUNT-B" << Feeds{10, 3} << Results{2, 2, 0}
                                                         << QStringList{"COUNT", "B"} << QList<int>{0, 0} << 7.0 << 1 << 0;
        // The sizes column holds offsets into the array. Those of A fit 4 per step of the first
        // index and 40 per step of the second: 2*4 + 3*40 = 128 here, and 12*4 = 48 in the next
        // row, where only the total offset matters.
        QTest::newRow("two-dimensional element") << "A(2,3)" << Feeds{7} << Results{4, 0} << QStringList{"A"} << QList<int>{128} << 7.0 << 1 << 0;
        QTest::newRow("index beyond its dimension") << "A(12,0)" << Feeds{1} << Results{4, 0} << QStringList{"A"} << QList<int>{48} << 1.0 << 1 << 0;
        QTest::newRow("sum of elements takes the last type") << "V(1)+V(2)" << Feeds{4, 5} << Results{4, 4, 0} << QStringList{"V", "V"}
                                                             << QList<int>{2, 4} << 9.0 << 2 << 0;
        QTest::newRow("number minus element") << "5-V(1)" << Feeds{2} << Results{4, 0} << QStringList{"V"} << QList<int>{2} << 3.0 << 1 << 0;
        QTest::newRow("index from a variable") << "V(I)" << Feeds{3.9, 8} << Results{2, 4, 0} << QStringList{"I", "V"}
                                               << QList<int>{0, 6} << 8.0 << 2 << 0;
        // The offset fits eight dimensions of two elements, 4 wide: 1+2+4+...+128 = 255, and 255*4
        // = 1020.
        QTest::newRow("eight indices") << "DEEP(1,1,1,1,1,1,1,1)" << Feeds{4} << Results{4, 0} << QStringList{"DEEP"}
                                       << QList<int>{1020} << 4.0 << 1 << 0;
        QTest::newRow("plain string") << "S$" << Feeds{} << Results{3} << QStringList{"S$"} << QList<int>{0} << 0.0 << 0 << 0;
        QTest::newRow("string element") << "NAMES$(2)" << Feeds{} << Results{3} << QStringList{"NAMES$"} << QList<int>{48} << 0.0 << 0 << 0;
        // Element 0 may be followed by a sign and still ends as a string, whereas NAMES$(1)+1 is
        // an error further down.
        QTest::newRow("string element 0 plus") << "NAMES$(0)+1" << Feeds{} << Results{3} << QStringList{"NAMES$"} << QList<int>{0} << 1.0 << 0 << 0;
        QTest::newRow("whole block") << "BLK" << Feeds{} << Results{5} << QStringList{"BLK"} << QList<int>{0} << 0.0 << 0 << 0;
        QTest::newRow("block element") << "BLK(3)" << Feeds{9} << Results{5, 0} << QStringList{"BLK"} << QList<int>{6} << 9.0 << 1 << 0;
        QTest::newRow("blanks only") << " \t " << Feeds{} << Results{0} << QStringList{} << QList<int>{} << 0.0 << 0 << 0;
        // Parsing stops at the foreign character without an error, so the +1 after it is not added
        // and the result stays 2.
        QTest::newRow("character above Latin-1 ends it") << QString("COUNT") + QChar(0x20AC) + "+1" << Feeds{2} << Results{2, 0}
                                                         << QStringList{"COUNT"} << QList<int>{0} << 2.0 << 1 << 0;
        // One digit and 4999 pairs make 9999 characters, and the sum is 1 + 4999 = 5000.
        const QString longSum = "1" + QString("+1").repeated(4999);
        QTest::newRow("10,000 characters") << longSum << Feeds{} << Results{0} << QStringList{} << QList<int>{} << 5000.0 << 0 << 0;

        // Errors: 1 range, 2 syntax, 3 invalid token, 0 ended by an action.
        const auto error = [](const char *name, const QString &expression, Feeds feeds, Results results, int flags) {
            // Symbols, sizes, value and type are only fillers here, because expressions() returns
            // before comparing them when the last code is 1.
            QTest::newRow(name) << expression << feeds << results << QStringList() << QList<int>() << 0.0 << 0 << flags;
        };
        error("leading sign", "-5", {}, {1}, 2);
        error("sign inside an index", "V(1+2)", {}, {1}, 2);
        error("close without open", ")", {}, {1}, 2);
        error("open index list at the end", "V(", {}, {1}, 2);
        error("sign at the end", "5+", {}, {1}, 2);
        error("number running into letters", "5X", {}, {1}, 3);
        error("decimal point", "5.5", {}, {1}, 3);
        error("member after a variable", "COUNT.B", {1}, {2, 1}, 3);
        error("unknown name", "NOSUCH", {}, {1}, 3);
        error("empty", "", {}, {1}, 3);
        // This index does not fit 32 bits as a number and fails as a token (3). In the offset
        // product row each index fits, and the failure is one of range (1).
        error("number beyond 32 bits", "V(99999999999)", {}, {1}, 3);
        error("name longer than a token", QString(10000, 'A'), {}, {1}, 3);
        error("index list on a plain variable", "COUNT(1)", {}, {1}, 0);
        error("too few indices", "A(1)", {}, {1}, 0);
        error("ninth index", "DEEP(1,1,1,1,1,1,1,1,1)", {}, {1}, 0);
        error("element offset outside the array", "A(10,10)", {}, {1}, 1);
        error("offset product beyond 32 bits", "A(2147483647,2147483647)", {}, {1}, 1);
        error("negative index from a variable", "V(I)", {-1}, {2, 1}, 1);
        error("string element beyond the count", "NAMES$(3)", {}, {1}, 1);
        error("one index too many for a string", "NAMES$(1,1)", {}, {1}, 1);
        error("sign after a string element", "NAMES$(1)+1", {}, {1}, 0);
        error("block element outside", "BLK(8)", {}, {1}, 1);
    }
    void expressions()
    {
        QFETCH(QString, expression);
        QFETCH(Feeds, feeds);
        QFETCH(Results, results);
        QFETCH(QStringList, symbols);
        QFETCH(QList<int>, sizes);
        QStringList gotSymbols;
        QList<int> gotSizes;
        QCOMPARE(evaluate(expression, feeds, &gotSymbols, &gotSizes), results);
        if (results.last() == 1) {
            QTEST(m_parser.resultFlags(), "flags");
            // Once failed, the parse stays failed.
            QCOMPARE(m_parser.run(), 1);
            return;
        }
        QCOMPARE(gotSymbols, symbols);
        QCOMPARE(gotSizes, sizes);
        // Only a run that ends in 0 has its number compared; in rows ending in 3 or 5 the value
        // and type columns have no effect.
        if (results.last() == 0) {
            QTEST(m_parser.numericResult().value, "value");
            QTEST(int(m_parser.numericResult().typeCode), "typeCode");
        }
    }

    void blockLayout()
    {
        QCOMPARE(evaluate("BLK", {}), Results{5});
        WatchExpressionParser::ValueInfo info = m_parser.valueInfo();
        QCOMPARE(info.elementWidth, quint8(2));
        QCOMPARE(info.layoutCount, 16);
        QCOMPARE(info.displayFlags & 0x11u, 0x11u);
        // A single element keeps the width of 2 but counts 1 in the layout, against 16 for the
        // whole block.
        QCOMPARE(evaluate("BLK(3)", {}), Results{5});
        info = m_parser.valueInfo();
        QCOMPARE(info.layoutCount, 1);
        QCOMPARE(info.elementWidth, quint8(2));
        // A string element is final: nothing moves it on.
        QCOMPARE(evaluate("S$", {}), Results{3});
        QCOMPARE(m_parser.valueInfo().displayFlags & 0x2001u, 0x2001u);
        QCOMPARE(m_parser.feedValue(1, 0), 3);
        QCOMPARE(m_parser.run(), 3);
    }

    // The display format letters build on the flags of the expressions before.
    void displayFormats()
    {
        // QCOMPARE cannot be used in a lambda that returns a value, so a wrong exchange is logged
        // and answered with all bits set. Even after masking, 0xFFFFFFF0 equals none of the
        // expected flags.
        const auto flagsAfter = [this](const QString &expression, Results expected) {
            const Results got = evaluate(expression, {1});
            if (got != expected)
                qWarning() << expression << got;
            return got == expected ? m_parser.valueInfo().displayFlags : 0xFFFFFFFFu;
        };
        // The low four bits are masked out in these comparisons and may hold anything.
        QCOMPARE(flagsAfter("COUNT;H", {2, 0}) & ~0xFu, 0x40u);
        QCOMPARE(flagsAfter("COUNT;H;A", {2, 0}) & ~0xFu, 0x20040u);
        QCOMPARE(flagsAfter("COUNT;B;C;T", {2, 0}) & ~0xFu, 0x40080u);
        QCOMPARE(flagsAfter("COUNT", {2, 0}) & ~0xFu, 0x10u);
        // The two layout checks that follow read what this call left in the parser, so they must
        // stay directly behind it. E5 gives start 0 and count 5, as M10,20 later gives 10 and 20.
        QCOMPARE(flagsAfter("COUNT;O;E5", {2, 0}) & ~0xFu, 0x220u);
        QCOMPARE(m_parser.valueInfo().layoutStart, 0);
        QCOMPARE(m_parser.valueInfo().layoutCount, 5);
        QCOMPARE(flagsAfter("COUNT;D;M10,20", {2, 0}) & ~0xFu, 0x410u);
        QCOMPARE(m_parser.valueInfo().layoutStart, 10);
        QCOMPARE(m_parser.valueInfo().layoutCount, 20);
        QCOMPARE(flagsAfter("COUNT;N", {2, 0}) & ~0xFu, 0x10u);
        QCOMPARE(m_parser.valueInfo().layoutCount, 0);

        // COUNT is asked for before the format is reached, so a bad format shows only after the
        // feed, as 2 and then 1.
        QCOMPARE(evaluate("COUNT;M10,A", {1}), (Results{2, 1}));
        QCOMPARE(m_parser.resultFlags(), 0);
        QCOMPARE(evaluate("COUNT;H;M", {1}), (Results{2, 1}));
        QCOMPARE(m_parser.resultFlags(), 3);
        QCOMPARE(evaluate("COUNT;H;HEX", {1}), (Results{2, 1}));
        QCOMPARE(m_parser.resultFlags(), 3);
    }

    void withoutDebugInformation()
    {
        // With no program loaded an unknown name is not an error: it is requested by name, and 4
        // fed back gives 4 + 1 = 5. The loaded parser rejects the same name with flag 3.
        WatchExpressionParser parser;
        parser.parse("NOSUCH+1", m_source, 1, false);
        QCOMPARE(parser.run(), 2);
        QCOMPARE(parser.symbolName(), QString("NOSUCH"));
        QCOMPARE(parser.feedValue(4, 3), 0);
        QCOMPARE(parser.numericResult().value, 5.0);
        // An index list, however, is refused at once, before anything is requested.
        parser.parse("X(1)", m_source, 1, false);
        QCOMPARE(parser.run(), 1);
        QCOMPARE(parser.resultFlags(), 0);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWatchExpressionParser)
#include "tst_watchexpressionparser.moc"
