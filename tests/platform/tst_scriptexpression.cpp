#include "platform/ScriptExpression.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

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
        QTest::newRow("fraction") << "7 / 2" << int(ScriptExpression::Value) << "3.5";
        QTest::newRow("hexadecimal") << "0x10 + 1" << int(ScriptExpression::Value) << "17";
        QTest::newRow("shift") << "1 << 4" << int(ScriptExpression::Value) << "16";
        QTest::newRow("syntax error") << "1 +" << int(ScriptExpression::NoValue) << "";
        QTest::newRow("unknown name throws") << "SIZE + 1" << int(ScriptExpression::NoValue) << "";
        QTest::newRow("explicit throw") << "throw 5" << int(ScriptExpression::NoValue) << "";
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

    void reportsAMissingEngine_data()
    {
        QTest::addColumn<QString>("content");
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
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.toUtf8());
        }
        ScriptExpression missing(path);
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
        const int start = text.lastIndexOf(' ', at) + 1;
        const QString core = QString::fromLocal8Bit(text.mid(start, text.indexOf('\n', at) - start));
        ScriptExpression wrong(core);
        QCOMPARE(int(wrong.evaluate(QStringLiteral("1 + 2")).outcome), int(ScriptExpression::EngineMissing));
    }
};

QTEST_GUILESS_MAIN(TestScriptExpression)
#include "tst_scriptexpression.moc"
