#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Reads bison's report of the generated parser.
class TestGrammarReport : public QObject
{
    Q_OBJECT
private:
    QStringList m_states;

private slots:
    void initTestCase()
    {
        QFile report(QStringLiteral(ORVAN_GRAMMAR_REPORT));
        QVERIFY2(report.open(QIODevice::ReadOnly), ORVAN_GRAMMAR_REPORT);
        const QString text = QString::fromUtf8(report.readAll());
        m_states = text.split(QRegularExpression(QStringLiteral("\\nState \\d+\\n")));
        QVERIFY(m_states.size() > 100);
    }

    // The actions that switch the scanner's mode must run before the next token is read:
    // every state that reduces one of them does so by default, without a lookahead.
    void scannerModeActionsNeedNoLookahead()
    {
        const QRegularExpression modeReduction(QStringLiteral("reduce using rule \\d+ \\(scanmode_\\w+\\)"));
        int checked = 0;
        for (const QString& state : m_states) {
            if (!state.contains(modeReduction))
                continue;
            ++checked;
            for (const QString& line : state.split('\n')) {
                const bool action = line.contains(QStringLiteral("shift, and go to state"))
                    || line.contains(QStringLiteral("reduce using rule"));
                if (action)
                    QVERIFY2(line.trimmed().startsWith(QStringLiteral("$default")), qPrintable(state));
            }
        }
        QVERIFY(checked >= 12);
    }
};

QTEST_GUILESS_MAIN(TestGrammarReport)
#include "tst_grammarreport.moc"
