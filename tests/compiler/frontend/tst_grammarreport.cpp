#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Reads bison's report and header of the generated parser.
class TestGrammarReport : public QObject
{
    Q_OBJECT
private:
    QStringList m_states;

    // Every "name = number" the pattern finds in the file, by name.
    static QMap<QString, int> tokenNumbers(const char *path, const QString &pattern)
    {
        QMap<QString, int> numbers;
        QFile file(QString::fromUtf8(path));
        if (!file.open(QIODevice::ReadOnly))
            return numbers;
        QRegularExpressionMatchIterator it = QRegularExpression(pattern, QRegularExpression::MultilineOption)
                                                 .globalMatch(QString::fromUtf8(file.readAll()));
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            numbers.insert(match.captured(1), match.captured(2).toInt());
        }
        return numbers;
    }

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
        for (const QString &state : m_states) {
            if (!state.contains(modeReduction))
                continue;
            ++checked;
            for (const QString &line : state.split('\n')) {
                const bool action = line.contains(QStringLiteral("shift, and go to state")) || line.contains(QStringLiteral("reduce using rule"));
                if (action)
                    QVERIFY2(line.trimmed().startsWith(QStringLiteral("$default")), qPrintable(state));
            }
        }
        QVERIFY(checked >= 12);
    }

    // The grammar's token order and the TokenCode enum are written twice; the scanner hands
    // the parser each code less one offset, so every token's kind must lie that far below it.
    void tokenCodesMatchTheParser()
    {
        const QMap<QString, int> parser =
            tokenNumbers(ORVAN_PARSER_HEADER, QStringLiteral("^\\s*TOK_(SP_\\w+)\\s*=\\s*(\\d+)"));
        const QMap<QString, int> codes = tokenNumbers(ORVAN_TOKEN_CODES, QStringLiteral("^\\s*(SP_\\w+)\\s*=\\s*(\\d+),"));
        QCOMPARE(parser.size(), 238);
        const int offset = codes.value(QStringLiteral("SP_AND")) - parser.value(QStringLiteral("SP_AND"));
        for (auto it = parser.cbegin(); it != parser.cend(); ++it) {
            const QString drift = QStringLiteral("%1 is %2 in the grammar, %3 in TokenCodes.h")
                                      .arg(it.key())
                                      .arg(it.value() + offset)
                                      .arg(codes.value(it.key(), -1));
            QVERIFY2(codes.value(it.key(), -1) == it.value() + offset, qPrintable(drift));
        }
        QCOMPARE(codes.size(), parser.size());
    }
};

QTEST_GUILESS_MAIN(TestGrammarReport)
#include "tst_grammarreport.moc"
