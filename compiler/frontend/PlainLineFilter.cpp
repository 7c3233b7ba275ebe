#include "frontend/PlainLineFilter.h"

#include "common/LineBlanks.h"
#include "frontend/KeywordTable.h"
#include "frontend/ScannerDetail.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Past the name characters from at on; the bytes from at on must hold another character. Out of
// line: the first pass is cheaper with it apart.
Q_NEVER_INLINE const unsigned char *afterNameChars(const unsigned char *at)
{
    return skipWhile(at, [](unsigned char c) { return ScannerDetail::isNameChar(char(c)); });
}

} // namespace

// Four bytes for every branch back. A byte that leads to no action is neither the line's end
// nor the zero byte after it, so the byte after it may be read. Out of line, where its few
// values keep to registers.
Q_NEVER_INLINE PlainLineFilter::StepsRun PlainLineFilter::runSteps(const uint16_t *steps, unsigned state, const unsigned char *at)
{
    for (;; at += 4) {
        unsigned step = steps[state + at[0]];
        if (step >= NotPlain)
            return {step, at};
        step = steps[step + at[1]];
        if (step >= NotPlain)
            return {step, at + 1};
        step = steps[step + at[2]];
        if (step >= NotPlain)
            return {step, at + 2};
        step = steps[step + at[3]];
        if (step >= NotPlain)
            return {step, at + 3};
        state = step;
    }
}

PlainLineFilter::PlainLineFilter()
{
    using namespace ScannerDetail;
    for (int c = 0; c < 256; ++c) {
        const char text[1] = {char(c)};
        switch (classOf(char(c))) {
        case ClassName: m_kinds[c] = NameStart; break;
        case ClassDigit: m_kinds[c] = Digit; break;
        case ClassTwoCharOperator:
        case ClassOperator: m_kinds[c] = keywordCode(text, 1) ? Operator : Other; break;
        case ClassQuote: m_kinds[c] = Quote; break;
        case ClassDeviceSign: m_kinds[c] = Operator; break;
        default: m_kinds[c] = Other; break;
        }
    }
    // "&" continues the line or the string. Control bytes are dropped when the line is read,
    // and a CR not before an LF ends it: a line holding them is read before it is judged.
    if (m_kinds[int(':')] == Operator)
        m_kinds[int(':')] = Colon;
    m_kinds[int('&')] = Other;
    for (int c = 0; c < 32; ++c)
        m_kinds[c] = Other;
    m_kinds[int('\n')] = LineFeed;
    m_kinds[int('\r')] = Return;
    m_kinds[int(' ')] = Blank;
    m_kinds[int('\t')] = Blank;
    m_kinds[int('\'')] = Comment;
    // A two-character operator takes its second character along: that one has to be a
    // one-character token too, or the line is read otherwise than the scanner reads it.
    for (int c = 0; c < 256; ++c) {
        if (classOf(char(c)) != ClassTwoCharOperator || (m_kinds[c] != Operator && m_kinds[c] != Colon))
            continue;
        for (int d = 0; d < 256; ++d) {
            const char pair[2] = {char(c), char(d)};
            if (keywordCode(pair, 2) && m_kinds[d] != Operator)
                m_kinds[c] = Other;
        }
    }
    for (int k = 0; k < keywordCount(); ++k) {
        const char *spelling = keywordSpelling(k);
        if (isRoutineKeyword(keywordCode(spelling)))
            m_routineKeywords.add(spelling, int(std::strlen(spelling)));
    }
    buildSteps();
}

// The step from a token's end in state (Between, AfterWord or AfterWords) on byte c.
uint16_t PlainLineFilter::stepFromTokenEnd(State state, uint8_t c) const
{
    const bool mayBegin = m_routineKeywords.byFirst[c] != 0;
    const bool mayEnd = m_routineKeywords.byLast[c] != 0;
    switch (m_kinds[c]) {
    case Blank: return uint16_t(state * 256);
    case Operator: return Between * 256;
    case NameStart: {
        const State name = state == Between ? InName : InNextName;
        const int mark = mayBegin ? (mayEnd ? 2 : 1) : 0;
        return uint16_t((name + mark) * 256);
    }
    case Digit: return InDigits * 256;
    case Quote: return StringStart;
    case Comment: return InComment * 256;
    case Colon:
        // A colon makes a label, or a message, only after a name. A keyword counts as one after
        // another word: the scanner may join the two into a composite word that is a name.
        // Whether a lone word before a colon is a keyword is looked up when the colon comes.
        return state == Between ? uint16_t(Between * 256) : state == AfterWord ? uint16_t(ColonAfterWord)
                                                                               : uint16_t(NotPlain);
    case LineFeed: return LineEnd;
    case Return: return uint16_t(AfterReturn * 256);
    case Other: break;
    }
    return NotPlain;
}

void PlainLineFilter::buildSteps()
{
    using ScannerDetail::isNameChar;
    // A routine keyword is shorter than the scanner's longest name, so a longer name, which the
    // scanner cuts, is never one: only the last character of the whole name needs marking.
    Q_ASSERT(std::none_of(std::begin(m_routineKeywords.byFirst), std::end(m_routineKeywords.byFirst),
                          [](uint64_t lengths) { return lengths >> ScannerState::kMaxName; }));
    for (int c = 0; c < 256; ++c) {
        uint16_t *step = m_steps + c;
        const uint8_t byte = uint8_t(c);
        for (State state : {Between, AfterWord, AfterWords})
            step[state * 256] = stepFromTokenEnd(state, byte);
        const bool nameChar = isNameChar(char(c));
        Q_ASSERT(m_kinds[c] != NameStart || nameChar);
        const bool mayEnd = m_routineKeywords.byLast[c] != 0;
        for (State name : {InName, InNextName}) {
            const State after = name == InName ? AfterWord : AfterWords;
            const uint16_t end = stepFromTokenEnd(after, byte);
            step[name * 256] = nameChar ? uint16_t(name * 256) : end;
            const uint16_t marked = uint16_t((name + (mayEnd ? 2 : 1)) * 256);
            step[(name + 1) * 256] = nameChar ? marked : end;
            step[(name + 2) * 256] = nameChar ? marked : uint16_t(name == InName ? NameEnd : NextNameEnd);
        }
        // Decimal digits with an optional fraction: any letter, "_", "$" or second point after
        // them may make a message or another token.
        const bool digit = c >= '0' && c <= '9';
        const uint16_t afterNumber = stepFromTokenEnd(Between, byte);
        step[InDigits * 256] = digit ? uint16_t(InDigits * 256) : c == '.' ? uint16_t(InFraction * 256)
                                                              : nameChar   ? uint16_t(NotPlain)
                                                                           : afterNumber;
        step[InFraction * 256] = digit ? uint16_t(InFraction * 256) : nameChar || c == '.' ? uint16_t(NotPlain)
                                                                                           : afterNumber;
        // Anything up to the line end.
        step[InComment * 256] = c >= 32 || c == '\t' ? uint16_t(InComment * 256) : afterNumber;
        step[AfterReturn * 256] = c == '\n' ? uint16_t(LineEnd) : uint16_t(NotPlain);
    }
}

// Words come upper case, as the scanner spells them, and are marked in lower case too: lines
// are not upper-cased before the test.
void PlainLineFilter::WordShapes::add(const char *text, int length)
{
    const char first = text[0];
    const char last = text[length - 1];
    for (char c : {first, lower(first)})
        byFirst[static_cast<uint8_t>(c)] |= lengthBit(length);
    for (char c : {last, lower(last)})
        byLast[static_cast<uint8_t>(c)] |= lengthBit(length);
}

void PlainLineFilter::addLabel(const QByteArray &name)
{
    if (name.isEmpty())
        return;
    m_labels.add(name.constData(), name.size());
    m_labelNames.add(name.constData(), name.size());
    for (int i = name.indexOf('_'); i > 0; i = name.indexOf('_', i + 1)) {
        m_labels.add(name.constData(), i);
        m_labelPrefixShapes.add(name.constData(), i);
        m_labelPrefixes.insert(name.left(i));
    }
}

bool PlainLineFilter::mayBeLabel(const char *text, int length) const
{
    if (m_labelNames.mayHold(text, length)) {
        const SymbolEntry *entry = findInScopes(text);
        if (entry && entry->kind == SP_LabelName)
            return true;
    }
    return m_labelPrefixShapes.mayHold(text, length) && m_labelPrefixes.contains(QByteArray::fromRawData(text, length));
}

bool PlainLineFilter::isNeededWord(const char *text, int length, bool first) const
{
    char word[ScannerState::kMaxName + 1];
    std::transform(text, text + length, word, ScannerDetail::upper);
    word[length] = 0;
    return isRoutineKeyword(keywordCode(word, length)) || (first && mayBeLabel(word, length));
}

bool PlainLineFilter::isKeyword(const char *text, int length)
{
    // The scanner takes no one-character word for a keyword.
    if (length < 2)
        return false;
    char word[ScannerState::kMaxName];
    std::transform(text, text + length, word, ScannerDetail::upper);
    return keywordCode(word, length) != 0;
}

bool PlainLineFilter::isPlain(const char *line, int length) const
{
    return length >= 1 && line[length - 1] == '\n' && plainLength(line, length) == length;
}

int PlainLineFilter::plainLength(const char *text, int limit) const
{
    const auto *const begin = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = plainLineEnd(begin, begin + limit);
    return end ? int(end - begin) : 0;
}

int PlainLineFilter::plainLinesLength(const char *text, int size, int maxLength, int &lines) const
{
    const auto *const begin = reinterpret_cast<const unsigned char *>(text);
    const auto *const bytesEnd = begin + size;
    const unsigned char *line = begin;
    int count = 0;
    while (line < bytesEnd) {
        const unsigned char *end = plainLineEnd(line, bytesEnd - line > maxLength ? line + maxLength : bytesEnd);
        if (!end)
            break;
        line = end;
        ++count;
    }
    lines = count;
    return int(line - begin);
}

const unsigned char *PlainLineFilter::plainLineEnd(const unsigned char *const begin, const unsigned char *const limit) const
{
    const unsigned char *at = skipBlanks(begin, limit);
    unsigned state = Between * 256;
    // Only a first word that may be a label's name is looked at whole; the steps take any other
    // one as they take the words after it, routine keywords included.
    if (m_kinds[*at] == NameStart && m_labels.byFirst[*at]) {
        const auto *const start = at;
        at = afterNameChars(at);
        const int length = std::min(int(at - start), ScannerState::kMaxName);
        const char *word = reinterpret_cast<const char *>(start);
        if ((m_routineKeywords.mayHold(word, length) || m_labels.mayHold(word, length)) && isNeededWord(word, length, true))
            return nullptr;
        state = AfterWord * 256;
    }
    // A name begins after a byte that is no name character, but for one right after a string's
    // code suffix: a word found backwards from its end starts no earlier than this.
    const unsigned char *wordFloor = begin;
    auto wordBefore = [&wordFloor](const unsigned char *end) {
        const unsigned char *start = end;
        while (start > wordFloor && ScannerDetail::isNameChar(char(start[-1])))
            --start;
        return start;
    };
    for (;;) {
        const StepsRun run = runSteps(m_steps, state, at);
        const unsigned step = run.action;
        at = run.at;
        switch (step) {
        case LineEnd:
            return at < limit ? at + 1 : nullptr;
        case StringStart:
            // Closed on the line, with doubled quotes inside; "&" may continue it.
            for (++at;; ++at) {
                const unsigned char c = *at;
                if (c == '"') {
                    if (at[1] != '"')
                        break;
                    ++at;
                } else if ((c < 32 && c != '\t') || c == '&') {
                    return nullptr;
                }
            }
            ++at;
            if (*at == 'B' || *at == 'b' || *at == '%')
                ++at;
            wordFloor = at;
            state = Between * 256;
            break;
        case ColonAfterWord: {
            const unsigned char *end = at;
            while (m_kinds[end[-1]] == Blank)
                --end;
            const unsigned char *start = wordBefore(end);
            if (!isKeyword(reinterpret_cast<const char *>(start), std::min(int(end - start), ScannerState::kMaxName)))
                return nullptr;
            ++at;
            state = Between * 256;
            break;
        }
        case NameEnd:
        case NextNameEnd: {
            const unsigned char *start = wordBefore(at);
            const char *word = reinterpret_cast<const char *>(start);
            const int length = std::min(int(at - start), ScannerState::kMaxName);
            if (m_routineKeywords.mayHold(word, length) && isNeededWord(word, length, false))
                return nullptr;
            // The byte after the name is taken from the token's end.
            state = step == NameEnd ? AfterWord * 256 : AfterWords * 256;
            break;
        }
        default:
            return nullptr;
        }
    }
}
