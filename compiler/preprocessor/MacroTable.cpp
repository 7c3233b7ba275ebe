#include "preprocessor/MacroTable.h"
#include "platform/ScriptExpression.h"
#include "preprocessor/NumericExpression.h"
#include "preprocessor/PreprocessorCodePage.h"
#include "preprocessor/PreprocessorTexts.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <iterator>

namespace {

// Deeper nesting than this can only come from definitions that reach themselves.
constexpr int MaxExpansionDepth = 1000;

// Looked up for every character of every program line.
enum CharClass : uchar {
    OtherChar,
    IdentifierChar,
    QuoteChar,
    ApostropheChar
};

struct CharClasses
{
    uchar table[256] = {};
    CharClasses()
    {
        for (int c = 0; c < 128; ++c) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '$')
                table[c] = IdentifierChar;
        }
        table[uchar('"')] = QuoteChar;
        table[uchar('\'')] = ApostropheChar;
    }
};
const CharClasses charClasses;

inline uchar classOf(QChar c)
{
    const ushort u = c.unicode();
    return u < 256 ? charClasses.table[u] : uchar(OtherChar);
}

// A byte from 0x80 decodes to a character from 0x80, which is of the other class as well.
inline uchar classOf(char byte)
{
    return charClasses.table[uchar(byte)];
}

using PreprocessorCodePage::codeOf;

QString textOf(const QChar *chars, int length)
{
    return QString(chars, length);
}

QString textOf(const char *bytes, int length)
{
    return PreprocessorCodePage::decoded(bytes, length);
}

void appendExpansion(QString &out, const QString &expansion)
{
    out += expansion;
}

void appendExpansion(QByteArray &out, const QString &expansion)
{
    PreprocessorCodePage::appendEncoded(expansion, out);
}

// Walks the tokens of text and calls onToken(start, length) for each; tokens are contiguous, so
// joined they give text up to its comment. A token is a run of one class, so the inner loops
// only compare each character's class.
template <typename Emit>
void scanTokens(const QString &text, bool &inString, Emit onToken)
{
    const int size = text.size();
    const QChar *data = text.constData();
    int i = 0;
    while (i < size) {
        const int start = i;
        const uchar kind = inString ? uchar(QuoteChar) : classOf(data[i]);
        if (kind == ApostropheChar)
            return;
        if (kind == QuoteChar) {
            if (!inString)
                ++i;
            while (i < size && data[i] != QLatin1Char('"'))
                ++i;
            inString = i == size;
            if (!inString)
                ++i;
        } else {
            ++i;
            while (i < size && classOf(data[i]) == kind)
                ++i;
        }
        onToken(start, i - start);
    }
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
    // Shared by every preprocessor of the process, which may run on several threads at once:
    // unlike QRegExp, a QRegularExpression keeps no match state of its own.
    static const QRegularExpression octal(QRegularExpression::anchoredPattern(QStringLiteral("\\d\\d*[oO]")));
    static const QRegularExpression binary(QRegularExpression::anchoredPattern(QStringLiteral("[01][01]*[bB]")));
    static const QRegularExpression exponent(QRegularExpression::anchoredPattern(QStringLiteral("\\d.*[eE].*[^hH]")));
    auto endsWith = [&token](char a) { return token.endsWith(QLatin1Char(a), Qt::CaseInsensitive); };
    while (token.size() > 1 && token.startsWith(QLatin1Char('0')) && !endsWith('h'))
        token.remove(0, 1);
    if (octal.match(token).hasMatch())
        token = QLatin1Char('0') + token.left(token.size() - 1);
    if (binary.match(token).hasMatch()) {
        bool ok = false;
        const qint32 value = token.left(token.size() - 1).toInt(&ok, 2);
        token = QString::number(ok ? value : 0);
    }
    if (exponent.match(token).hasMatch()) {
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
    std::fill(std::begin(m_scanStops), std::end(m_scanStops), false);
    m_scanStops[uchar('"')] = m_scanStops[uchar('\'')] = true;
    std::copy(std::begin(m_scanStops), std::end(m_scanStops), std::begin(m_byteScanStops));
    updatePlainBytes();
    m_shortestName = m_longestName = 0;
}

void MacroTable::define(const QString &upperName, const QString &value)
{
    m_values.insert(upperName, value);
    m_expansions.clear();
    const ushort first = upperName.isEmpty() ? 0 : upperName.at(0).unicode();
    if (!m_firstChars[first]) {
        m_firstChars[first] = true;
        for (uint c = 0; c < 256; ++c) {
            m_scanStops[c] = m_scanStops[c] || QChar::toUpper(c) == first;
            m_byteScanStops[c] = m_byteScanStops[c] || QChar::toUpper(PreprocessorCodePage::decoded(uchar(c)).unicode()) == first;
            m_plainBytes[c] = m_plainBytes[c] && !m_byteScanStops[c];
        }
    }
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

// A token of a line in upper case, in one buffer for every token: names are looked up far more
// often than they are found.
template <typename Char>
const QString &MacroTable::upperKey(const Char *token, int length)
{
    m_key.resize(length);
    QChar *key = m_key.data();
    for (int k = 0; k < length; ++k) {
        const ushort c = codeOf(token[k]);
        if (c >= 0x80) {
            m_key = textOf(token, length).toUpper();
            break;
        }
        key[k] = QChar(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }
    return m_key;
}

void MacroTable::updatePlainBytes()
{
    for (int c = 0; c < 256; ++c)
        m_plainBytes[c] = (c == '\t' || (c >= 32 && c < 127)) && !m_byteScanStops[c];
}

bool MacroTable::isScanStop(QChar c) const
{
    const ushort u = c.unicode();
    return u < 256 ? m_scanStops[u] : m_firstChars[QChar::toUpper(u)];
}

// Where the scan of text stops next, size when nowhere: a loop of its own keeps its few values
// in registers, which matters as it passes every character of the program.
template <typename Char>
int MacroTable::nextScanStop(const Char *data, int i, int size) const
{
    const Char *at = data + qMin(i, size); // a string that closes last leaves i past the end
    const Char *end = data + size;
    while (at < end && !isScanStop(*at))
        ++at;
    return int(at - data);
}

int MacroTable::endOfUndefinedName(const char *line, int i)
{
    if (classOf(line[i]) != IdentifierChar)
        return -1;
    if (i > 0 && classOf(line[i - 1]) == IdentifierChar)
        return i + 1;
    int end = i + 1;
    while (classOf(line[end]) == IdentifierChar)
        ++end;
    const int length = end - i;
    if (length < m_shortestName || length > m_longestName)
        return end;
    const QString &upper = upperKey(line + i, length);
    return m_expansions.contains(upper) || m_values.contains(upper) ? -1 : end;
}

// Finds the same tokens as scanTokens, but stops only at quotes, apostrophes and characters that
// may begin a name: a line without a macro name costs one table lookup per character.
template <typename Char, typename Out>
MacroTable::Outcome MacroTable::substituteTokens(const Char *data, int size, bool &inString, int depth, Out &out,
                                                 int &keptLength)
{
    Outcome outcome = Done;
    // The text that stays as it is goes to out in one piece with its neighbours.
    int kept = 0;
    bool replaced = false;
    int i = 0;
    if (inString) {
        while (i < size && codeOf(data[i]) != '"')
            ++i;
        inString = i == size;
        i = qMin(i + 1, size);
    }
    for (; (i = nextScanStop(data, i, size)) < size; ++i) {
        const ushort c = codeOf(data[i]);
        if (c == '"') {
            ++i;
            while (i < size && codeOf(data[i]) != '"')
                ++i;
            inString = i == size;
            continue;
        }
        if (c == '\'')
            break;
        const uchar kind = classOf(data[i]);
        // A token begins where the class changes; the quote that closes a string has its own.
        if (i > 0 && classOf(data[i - 1]) == kind)
            continue;
        const int start = i;
        while (i + 1 < size && classOf(data[i + 1]) == kind)
            ++i;
        const int length = i + 1 - start;
        if (length < m_shortestName || length > m_longestName)
            continue;
        const QString upper = upperKey(data + start, length);
        const auto cached = m_expansions.constFind(upper);
        if (cached == m_expansions.constEnd() && !m_values.contains(upper))
            continue;
        out.append(data + kept, start - kept);
        kept = i + 1;
        replaced = true;
        if (out.size() > PreprocessorMaxLineLength) {
            outcome = TooLong;
            break;
        }
        if (cached != m_expansions.constEnd()) {
            appendExpansion(out, cached.value());
        } else {
            QString expansion;
            outcome = expand(upper, depth + 1, expansion);
            appendExpansion(out, expansion);
        }
        if (outcome == Done && out.size() > PreprocessorMaxLineLength)
            outcome = TooLong;
        if (outcome != Done)
            break;
    }
    const int end = qMin(i, size);
    keptLength = replaced ? -1 : end;
    if (replaced && outcome == Done) {
        out.append(data + kept, end - kept);
        if (out.size() > PreprocessorMaxLineLength)
            outcome = TooLong;
    }
    return outcome;
}

MacroTable::Outcome MacroTable::expand(const QString &upperName, int depth, QString &out)
{
    if (depth > MaxExpansionDepth)
        return Recursion;
    const QString value = m_values.value(upperName);
    QString substituted;
    bool inString = false;
    int keptLength;
    const Outcome outcome = substituteTokens(value.constData(), value.size(), inString, depth, substituted, keptLength);
    if (outcome != Done)
        return outcome;
    out = evaluateExpression(keptLength < 0 ? substituted : value.left(keptLength));
    m_expansions.insert(upperName, out);
    return Done;
}

MacroTable::Outcome MacroTable::substitute(const QString &text, bool &inString, QString &buffer, QStringView &result)
{
    buffer.resize(0); // keeps its room
    int keptLength;
    const Outcome outcome = substituteTokens(text.constData(), text.size(), inString, 0, buffer, keptLength);
    result = keptLength < 0 ? QStringView(buffer) : QStringView(text).left(keptLength);
    return outcome;
}

MacroTable::Outcome MacroTable::substitute(std::string_view text, bool &inString, QByteArray &buffer,
                                           std::string_view &result)
{
    if (!buffer.isEmpty()) // most lines leave it empty
        buffer.resize(0);  // keeps its room when the caller reserved it
    int keptLength;
    const Outcome outcome = substituteTokens(text.data(), int(text.size()), inString, 0, buffer, keptLength);
    result = keptLength < 0 ? std::string_view(buffer.constData(), size_t(buffer.size()))
                            : text.substr(0, size_t(keptLength));
    return outcome;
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
    const QString joined = tokens.join(QLatin1Char(' '));
    // Anything but a number's expression stays text, as the engine's refusal would leave it.
    const QString result = NumericExpression::isNumeric(tokens) ? evaluateScript(joined) : joined;
    m_folded.insert(text, result);
    return result;
}

QString MacroTable::evaluateScript(const QString &text)
{
    ScriptExpression::Result result = ScriptExpression::besideProgram().evaluate(text);
    return result.outcome == ScriptExpression::Value ? result.value : text;
}
