/*
 * Evaluates script texts through ScriptExpression and checks the outcome and value of each result.
 * The engine is a library loaded when an expression is first evaluated, so the order of the tests
 * matters: the first one checks that it is not yet mapped into the process. The others cover
 * ordinary values, errors, texts that would run forever, and engine files that are absent or
 * unusable. Those last cases build their own ScriptExpression from a path, apart from the one
 * besideProgram gives.
 */
#include "TestTimeouts.h"
#include "platform/ScriptExpression.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>

namespace {

// Looks for the library's name among the process's memory mappings. An unreadable maps file also
// gives false.
bool scriptEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5Script");
}

} // namespace

class TestScriptExpression : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: nothing before it in this process has evaluated an expression.
    void loadsTheEngineOnFirstEvaluation()
    {
        // Qt Test runs the slots in the order they are declared, so a test placed above this one
        // that evaluates anything would make this check fail.
        QVERIFY(!scriptEngineMapped());
        QCOMPARE(ScriptExpression::besideProgram().evaluate(QStringLiteral("2 * 3")).value, QStringLiteral("6"));
        QVERIFY(scriptEngineMapped());
    }

    void evaluates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("value");
        QTest::newRow("sum") << "1 + 2" << int(ScriptExpression::Value) << "3";
        QTest::newRow("precedence") << "100 + 10 * 4" << int(ScriptExpression::Value) << "140";
        // Division follows script rules, not C++ integer rules, so the fraction is kept.
        QTest::newRow("fraction") << "7 / 2" << int(ScriptExpression::Value) << "3.5";
        QTest::newRow("hexadecimal") << "0x10 + 1" << int(ScriptExpression::Value) << "17";
        QTest::newRow("shift") << "1 << 4" << int(ScriptExpression::Value) << "16";
        QTest::newRow("syntax error") << "1 +" << int(ScriptExpression::NoValue) << "";
        QTest::newRow("unknown name throws") << "SIZE + 1" << int(ScriptExpression::NoValue) << "";
        QTest::newRow("explicit throw") << "throw 5" << int(ScriptExpression::NoValue) << "";
        // The text evaluates without error, but an empty string as its result counts as no value.
        QTest::newRow("empty text value") << "''" << int(ScriptExpression::NoValue) << "";
    }

    void evaluates()
    {
        QFETCH(QString, text);
        QFETCH(int, outcome);
        QFETCH(QString, value);
        const ScriptExpression::Result result = ScriptExpression::besideProgram().evaluate(text);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.value, value);
    }

    // A text that never ends on its own has no value after its time, on the caller's thread and
    // on a thread that has no event loop of Qt's.
    void endlessEvaluationsEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plainThread");
        QTest::newRow("loop") << "while (true) {}" << false;
        QTest::newRow("loop of a function made from text") << "Function('for(;;);')()" << false;
        QTest::newRow("nested loops on a plain thread") << "for (;;) { for (;;); }" << true;
    }

    void endlessEvaluationsEnd()
    {
        QFETCH(QString, text);
        QFETCH(bool, plainThread);
        // A deferred task runs inside get() on the calling thread, while an async one starts a
        // thread that Qt did not create.
        auto evaluation = std::async(plainThread ? std::launch::async : std::launch::deferred,
                                     [text] { return ScriptExpression::besideProgram().evaluate(text); });
        // Handled apart because wait_for on a deferred task reports deferred and never ready. A
        // hang here would block get() itself, so the time is measured afterwards.
        if (!plainThread) {
            QElapsedTimer clock;
            clock.start();
            const ScriptExpression::Result result = evaluation.get();
            QCOMPARE(int(result.outcome), int(ScriptExpression::NoValue));
            QVERIFY2(clock.elapsed() < scaledTimeout(30000), qPrintable(QString::number(clock.elapsed())));
            return;
        }
        if (evaluation.wait_for(std::chrono::milliseconds(scaledTimeout(30000))) != std::future_status::ready) {
            // The thread cannot be stopped; the process ends with it.
            new auto(std::move(evaluation));
            QFAIL("the evaluation did not end");
        }
        QCOMPARE(int(evaluation.get().outcome), int(ScriptExpression::NoValue));
        // A number's expression still has its value afterwards.
        QCOMPARE(ScriptExpression::besideProgram().evaluate(QStringLiteral("6 * 7")).value, QStringLiteral("42"));
    }

    void reportsAMissingEngine_data()
    {
        QTest::addColumn<QString>("content");
        // A null string means that no file is written at all, as distinct from a file with useless
        // content.
        QTest::newRow("no file") << QString();
        QTest::newRow("not a library") << "not a shared object";
    }

    // Without the library no expression is folded, and every later evaluation says so too.
    void reportsAMissingEngine()
    {
        QFETCH(QString, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(ScriptExpression::moduleFileName());
        // The file object ends with this block, which closes it and flushes its content before the
        // engine is looked for.
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.toUtf8());
        }
        ScriptExpression missing(path);
        // The second attempt checks that a failed load is reported again and not taken for a
        // loaded engine.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const ScriptExpression::Result result = missing.evaluate(QStringLiteral("1 + 2"));
            QCOMPARE(int(result.outcome), int(ScriptExpression::EngineMissing));
            QVERIFY(result.value.isEmpty());
        }
    }

    void reportsALibraryWithoutTheEntry()
    {
        // Any shared object of the process without the entry point stands for a wrong file.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray text = maps.readAll();
        const int at = text.indexOf("/libQt5Core.so");
        QVERIFY(at > 0);
        // The path is the last field of its maps line, so it runs from just after the preceding
        // space to the line's end.
        const int start = text.lastIndexOf(' ', at) + 1;
        const QString core = QString::fromLocal8Bit(text.mid(start, text.indexOf('\n', at) - start));
        ScriptExpression wrong(core);
        // Here the file is a valid library, unlike in the test above, so the failure has to come
        // from the absent entry point.
        QCOMPARE(int(wrong.evaluate(QStringLiteral("1 + 2")).outcome), int(ScriptExpression::EngineMissing));
    }
};

QTEST_GUILESS_MAIN(TestScriptExpression)
#include "tst_scriptexpression.moc"
