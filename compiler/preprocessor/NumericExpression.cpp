#include "preprocessor/NumericExpression.h"

#include <QRegularExpression>

bool NumericExpression::isNumeric(const QStringList &tokens)
{
    // A hexadecimal or decimal number, a decimal one with its power of ten, and the factor of
    // a "k" or "m" suffix.
    static const QRegularExpression number(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:0[xX][0-9A-Fa-f]+|[0-9]+(?:\\*Math\\.pow\\(10,[0-9]+\\))?)(?:\\*1024|\\*1048576)?")));
    static const QString operators = QStringLiteral(" \t+-*/%<>=!&|^~()");
    for (const QString &token : tokens) {
        if (token.isEmpty())
            continue;
        if (token.at(0) >= QLatin1Char('0') && token.at(0) <= QLatin1Char('9')) {
            if (!number.match(token).hasMatch())
                return false;
            continue;
        }
        for (const QChar c : token) {
            if (!operators.contains(c))
                return false;
        }
    }
    return true;
}
