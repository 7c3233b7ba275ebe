#include "preprocessor/MacroTable.h"
#include "ScriptExpression.h"
#include "preprocessor/PreprocessorTexts.h"

#include <QRegExp>
#include <QSet>

namespace {

// Deeper nesting than this can only come from definitions that reach themselves.
constexpr int MaxExpansionDepth = 1000;

// Looked up for every character of every program line.
struct IdentifierChars
{
    bool table[128] = {};
    IdentifierChars()
    {
        for (int c = 0; c < 128; ++c)
            table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '$';
    }
};
const IdentifierChars identifierChars;

inline bool isIdentifierChar(QChar c)
{
    const ushort u = c.unicode();
    return u < 128 && identifierChars.table[u];
}

// Walks the tokens of text and calls onToken(start, length) for each; tokens are contiguous, so
// joined they give text up to its comment.
template <typename Emit>
void scanTokens(const QString &text, bool &inString, Emit onToken)
{
    enum Kind {
        None,
        Word,
        Gap
    } kind = None;
    int start = 0;
    const int size = text.size();
    const QChar *data = text.constData();
    int i = 0;
    for (; i < size; ++i) {
        const QChar c = data[i];
        if (inString) {
            if (kind == None) {
                kind = Word;
                start = i;
            }
            if (c == QLatin1Char('"')) {
                onToken(start, i + 1 - start);
                kind = None;
                inString = false;
            }
        } else if (c == QLatin1Char('"')) {
            if (kind != None)
                onToken(start, i - start);
            kind = Word;
            start = i;
            inString = true;
        } else if (c == QLatin1Char('\'')) {
            break;
        } else if (isIdentifierChar(c)) {
            if (kind == Gap)
                onToken(start, i - start);
            if (kind != Word) {
                kind = Word;
                start = i;
            }
        } else {
            if (kind == Word)
                onToken(start, i - start);
            if (kind != Gap) {
                kind = Gap;
                start = i;
            }
        }
    }
    if (kind != None)
        onToken(start, i - start);
}

bool hasOperator(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('*') || c == QLatin1Char('/'))
            return true;
    }
    return false;
}

// Letters other than the digits of hexadecimal numbers and the suffixes h, k, m and o, and the
// signs that cannot stand in a number, keep a text from being evaluated.
bool hasNonNumericChar(const QString &text)
{
    static const QString signs = QString::fromUtf8("_!\"§$%&?´`~€@äöüÄÖÜ#.:;|");
    for (const QChar c : text) {
        const ushort u = QChar::toLower(c.unicode());
        if (u == 'g' || u == 'i' || u == 'j' || u == 'l' || u == 'n' || (u >= 'p' && u <= 'z'))
            return true;
        if (signs.contains(c))
            return true;
    }
    return false;
}

QString rewriteNumber(QString token)
{
    static const QRegExp octal(QStringLiteral("^\\d\\d*[oO]$"));
    static const QRegExp binary(QStringLiteral("^[01][01]*[bB]$"));
    static const QRegExp exponent(QStringLiteral("^\\d.*[eE].*[^hH]$"));
    auto endsWith = [&token](char a) { return token.endsWith(QLatin1Char(a), Qt::CaseInsensitive); };
    while (token.size() > 1 && token.startsWith(QLatin1Char('0')) && !endsWith('h'))
        token.remove(0, 1);
    if (octal.exactMatch(token))
        token = QLatin1Char('0') + token.left(token.size() - 1);
    if (binary.exactMatch(token)) {
        bool ok = false;
        const qint32 value = token.left(token.size() - 1).toInt(&ok, 2);
        token = QString::number(ok ? value : 0);
    }
    if (exponent.exactMatch(token)) {
        token.replace(QLatin1Char('e'), QLatin1String("*Math.pow(10,"));
        token.replace(QLatin1Char('E'), QLatin1String("*Math.pow(10,"));
        token += QLatin1Char(')');
    }
    if (endsWith('h'))
        token = QLatin1String("0x") + token.left(token.size() - 1);
    if (endsWith('k'))
        token = token.left(token.size() - 1) + QLatin1String("*1024");
    if (endsWith('m'))
        token = token.left(token.size() - 1) + QLatin1String("*1048576");
    return token;
}

} // namespace

QStringList MacroTable::tokenize(const QString &text, bool &inString)
{
    QStringList tokens;
    scanTokens(text, inString, [&](int start, int length) { tokens.append(text.mid(start, length)); });
    return tokens;
}

void MacroTable::clear()
{
    m_values.clear();
    m_expansions.clear();
    m_firstChars.assign(0x10000, false);
    m_shortestName = m_longestName = 0;
}

void MacroTable::define(const QString &upperName, const QString &value)
{
    m_values.insert(upperName, value);
    m_expansions.clear();
    if (m_firstChars.empty())
        m_firstChars.assign(0x10000, false);
    m_firstChars[upperName.isEmpty() ? 0 : upperName.at(0).unicode()] = true;
    if (m_values.size() == 1 || upperName.size() < m_shortestName)
        m_shortestName = upperName.size();
    m_longestName = qMax(m_longestName, upperName.size());
}

bool MacroTable::undefine(const QString &upperName)
{
    if (!m_values.remove(upperName))
        return false;
    m_expansions.clear();
    return true;
}

bool MacroTable::refersTo(const QString &value, const QString &upperName) const
{
    QSet<QString> visited;
    QStringList pending{value};
    while (!pending.isEmpty()) {
        const QString text = pending.takeLast();
        bool inString = false;
        for (const QString &token : tokenize(text.toUpper(), inString)) {
            if (token.startsWith(QLatin1Char('"')))
                continue;
            if (token == upperName)
                return true;
            const auto found = m_values.constFind(token);
            if (found != m_values.constEnd() && !visited.contains(token)) {
                visited.insert(token);
                pending.append(found.value());
            }
        }
    }
    return false;
}

bool MacroTable::mayBeName(const QString &text, int start, int length) const
{
    return length >= m_shortestName && length <= m_longestName && m_firstChars[text.at(start).toUpper().unicode()];
}

MacroTable::Outcome MacroTable::substituteTokens(const QString &text, bool &inString, int depth, QString &out)
{
    Outcome outcome = Done;
    // The tokens that stay as they are go to out in one piece with their neighbours.
    int kept = 0;
    int end = 0;
    const auto copyKept = [&](int upTo) {
        out.append(text.constData() + kept, upTo - kept);
        kept = upTo;
        if (out.size() > PreprocessorMaxLineLength)
            outcome = TooLong;
    };
    scanTokens(text, inString, [&](int start, int length) {
        end = start + length;
        if (outcome != Done || m_values.isEmpty() || !mayBeName(text, start, length))
            return;
        const QString upper = text.mid(start, length).toUpper();
        if (!m_values.contains(upper))
            return;
        copyKept(start);
        kept = end;
        if (outcome != Done)
            return;
        QString expansion;
        outcome = expand(upper, depth + 1, expansion);
        out += expansion;
        if (out.size() > PreprocessorMaxLineLength)
            outcome = TooLong;
    });
    if (outcome == Done)
        copyKept(end);
    return outcome;
}

MacroTable::Outcome MacroTable::expand(const QString &upperName, int depth, QString &out)
{
    const auto cached = m_expansions.constFind(upperName);
    if (cached != m_expansions.constEnd()) {
        out = cached.value();
        return Done;
    }
    if (depth > MaxExpansionDepth)
        return Recursion;
    QString substituted;
    bool inString = false;
    const Outcome outcome = substituteTokens(m_values.value(upperName), inString, depth, substituted);
    if (outcome != Done)
        return outcome;
    out = evaluateExpression(substituted);
    m_expansions.insert(upperName, out);
    return Done;
}

MacroTable::Outcome MacroTable::substitute(const QString &text, bool &inString, QString &out)
{
    out.resize(0); // keeps the room of the caller's buffer
    return substituteTokens(text, inString, 0, out);
}

QString MacroTable::evaluateExpression(const QString &text)
{
    if (!hasOperator(text) || hasNonNumericChar(text))
        return text;
    const auto cached = m_folded.constFind(text);
    if (cached != m_folded.constEnd())
        return cached.value();
    bool inString = false;
    QStringList tokens = tokenize(text, inString);
    for (QString &token : tokens) {
        if (!token.isEmpty() && token.at(0) >= QLatin1Char('0') && token.at(0) <= QLatin1Char('9'))
            token = rewriteNumber(token);
    }
    const QString result = evaluateScript(tokens.join(QLatin1Char(' ')));
    m_folded.insert(text, result);
    return result;
}

QString MacroTable::evaluateScript(const QString &text)
{
    ScriptExpression::Result result = ScriptExpression::besideProgram().evaluate(text);
    return result.outcome == ScriptExpression::Value ? result.value : text;
}
