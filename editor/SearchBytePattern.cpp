#include "editor/SearchBytePattern.h"

#include "editor/ByteLanes.h"

#include <QString>
#include <QTextCodec>

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Lanes that hold c, or its other case in a case-blind search.
template <bool caseBlind>
ByteLanes lanesHolding(ByteLanes lanes, char c)
{
    const ByteLanes same = ByteLanes(lanes == (ByteLanes{} + static_cast<unsigned char>(c)));
    if (!caseBlind)
        return same;
    return same | ByteLanes(lanes == (ByteLanes{} + static_cast<unsigned char>(asciiUpper(c))));
}

// A bit for each lane that is all ones, the first lane in the lowest bit.
unsigned laneMask(ByteLanes lanes)
{
#if defined(__SSE2__)
    __m128i bytes;
    memcpy(&bytes, &lanes, sizeof bytes);
    return static_cast<unsigned>(_mm_movemask_epi8(bytes));
#else
    unsigned mask = 0;
    for (int k = 0; k < 16; ++k)
        mask |= unsigned(lanes[k] >> 7) << k;
    return mask;
#endif
}

// The first place in [from, end) that holds the pattern's bytes, their ASCII letters lowered in a
// case-blind search; -1 when there is none.
template <bool caseBlind>
qsizetype findPlace(const char *data, qsizetype from, qsizetype end, const QByteArray &bytes)
{
    const qsizetype length = bytes.size();
    const char *pattern = bytes.constData();
    const auto matchesAt = [data, pattern, length](qsizetype i) {
        if (!caseBlind)
            return memcmp(data + i, pattern, static_cast<size_t>(length)) == 0;
        qsizetype k = 0;
        while (k < length && asciiLower(data[i + k]) == pattern[k])
            ++k;
        return k == length;
    };
    const char first = pattern[0];
    const char last = pattern[length - 1];
    // Sixteen places at a time are passed over unless both their first and last byte fit: in
    // source text that rules out nearly every place at a few instructions for sixteen.
    qsizetype i = from;
    for (const qsizetype lanesEnd = end - (length - 1) - 16; i <= lanesEnd; i += 16) {
        unsigned fits = laneMask(lanesHolding<caseBlind>(byteLanesAt(data + i), first)
                                 & lanesHolding<caseBlind>(byteLanesAt(data + i + length - 1), last));
        for (; fits != 0; fits &= fits - 1) {
            const qsizetype place = i + __builtin_ctz(fits);
            if (matchesAt(place))
                return place;
        }
    }
    for (; i + length <= end; ++i) {
        if (matchesAt(i))
            return i;
    }
    return -1;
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
    const qsizetype end = qMin(size, limit + bytes.size() - 1);
    if (from < 0 || end - from < bytes.size())
        return -1;
    // Apart, so that a search with case looks at each byte once, not as both cases of it.
    return asciiCaseBlind ? findPlace<true>(data, from, end, bytes) : findPlace<false>(data, from, end, bytes);
}
