#include "editor/SearchBytePattern.h"

#include "editor/ByteLanes.h"

#include <QString>
#include <QTextCodec>

#include <array>
#include <cstring>

namespace {

const int kMibLatin1 = 4;
const int kMibUtf8 = 106;

// ASCII characters that only ASCII characters match without case: 'k', for one, also matches
// the Kelvin sign. Only these say, as bytes, where a case-blind occurrence may be.
const std::array<bool, 128> &asciiOnlyCaseClass()
{
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> result;
        result.fill(true);
        for (uint u = 0x80; u <= 0xffff; ++u) {
            const QChar c(static_cast<ushort>(u));
            const ushort folded = c.isSurrogate() ? c.unicode() : c.toCaseFolded().unicode();
            if (folded < 0x80)
                result[folded] = false;
        }
        for (int u = 'A'; u <= 'Z'; ++u)
            result[u] = result[u] && result[u + ('a' - 'A')];
        for (int u = 'a'; u <= 'z'; ++u)
            result[u] = result[u - ('a' - 'A')];
        return result;
    }();
    return table;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// The longest run of characters that only ASCII characters match without case.
QByteArray asciiCaseBlindRun(const QString &expression)
{
    const std::array<bool, 128> &asciiOnly = asciiOnlyCaseClass();
    QByteArray best, run;
    for (const QChar c : expression) {
        const ushort u = c.unicode();
        if (u < 0x80 && asciiOnly[u]) {
            run += asciiLower(static_cast<char>(u));
            if (run.size() > best.size())
                best = run;
        } else {
            run.clear();
        }
    }
    return best;
}

bool hasSurrogateOrReplacement(const QString &expression)
{
    for (const QChar c : expression) {
        if (c.isSurrogate() || c == QChar::ReplacementCharacter)
            return true;
    }
    return false;
}

} // namespace

SearchBytePattern::SearchBytePattern(const QByteArray &bytes, bool asciiCaseBlind)
    : bytes(bytes)
    , asciiCaseBlind(asciiCaseBlind)
{
}

std::optional<SearchBytePattern> SearchBytePattern::forText(const QString &expression, bool caseSensitive,
                                                            const QTextCodec &codec)
{
    const int mib = codec.mibEnum();
    // Lines hold no line ends, so a text with one is never found; the bytes would be found.
    if (expression.isEmpty() || (mib != kMibLatin1 && mib != kMibUtf8) || expression.contains(QLatin1Char('\n'))
        || expression.contains(QLatin1Char('\r')))
        return std::nullopt;
    if (!caseSensitive) {
        const QByteArray run = asciiCaseBlindRun(expression);
        if (run.isEmpty())
            return std::nullopt;
        return SearchBytePattern(run, true);
    }
    if (mib == kMibLatin1) {
        for (const QChar c : expression) {
            if (c.unicode() > 0xff)
                return std::nullopt;
        }
        return SearchBytePattern(expression.toLatin1(), false);
    }
    // Invalid bytes decode to the replacement character, and a lone surrogate has no encoding.
    if (hasSurrogateOrReplacement(expression))
        return std::nullopt;
    return SearchBytePattern(expression.toUtf8(), false);
}

qsizetype SearchBytePattern::find(const char *data, qsizetype size, qsizetype from, qsizetype limit) const
{
    const qsizetype length = bytes.size();
    const qsizetype end = qMin(size, limit + length - 1);
    if (from < 0 || end - from < length)
        return -1;
    const char *pattern = bytes.constData();
    const auto matchesAt = [&](qsizetype i) {
        if (!asciiCaseBlind)
            return memcmp(data + i, pattern, static_cast<size_t>(length)) == 0;
        qsizetype k = 0;
        while (k < length && asciiLower(data[i + k]) == pattern[k])
            ++k;
        return k == length;
    };
    const auto otherCase = [this](char c) { return asciiCaseBlind ? asciiUpper(c) : c; };
    const char first = pattern[0];
    const char last = pattern[length - 1];
    // Sixteen places at a time are passed over unless both their first and last byte fit: in
    // source text that rules out nearly every place at a few instructions for sixteen.
    const ByteLanes firstLower = ByteLanes{} + static_cast<unsigned char>(first);
    const ByteLanes firstUpper = ByteLanes{} + static_cast<unsigned char>(otherCase(first));
    const ByteLanes lastLower = ByteLanes{} + static_cast<unsigned char>(last);
    const ByteLanes lastUpper = ByteLanes{} + static_cast<unsigned char>(otherCase(last));
    qsizetype i = from;
    for (; i + length - 1 + 16 <= end; i += 16) {
        const ByteLanes starts = byteLanesAt(data + i);
        const ByteLanes ends = byteLanesAt(data + i + length - 1);
        const ByteLanes fits =
            ByteLanes(((starts == firstLower) | (starts == firstUpper)) & ((ends == lastLower) | (ends == lastUpper)));
        if (!anyLane(fits))
            continue;
        for (int k = 0; k < 16; ++k) {
            if (fits[k] && matchesAt(i + k))
                return i + k;
        }
    }
    for (; i + length <= end; ++i) {
        if (matchesAt(i))
            return i;
    }
    return -1;
}
