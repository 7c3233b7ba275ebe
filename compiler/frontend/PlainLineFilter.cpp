#include "frontend/PlainLineFilter.h"

#include "frontend/KeywordTable.h"
#include "frontend/ScannerDetail.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"

#include <algorithm>
#include <cstring>

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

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
    m_kinds[int('\n')] = LineEnd;
    m_kinds[int('\r')] = CarriageReturn;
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
    for (int i = name.indexOf('_'); i > 0; i = name.indexOf('_', i + 1)) {
        m_labels.add(name.constData(), i);
        m_labelPrefixes.insert(name.left(i));
    }
}

bool PlainLineFilter::mayBeLabel(const char *text, int length) const
{
    if (!m_labels.mayHold(text, length))
        return false;
    const SymbolEntry *entry = findInScopes(text);
    return (entry && entry->kind == SP_LabelName) || m_labelPrefixes.contains(QByteArray::fromRawData(text, length));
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
    auto at = [text](int i) { return static_cast<unsigned char>(text[i]); };
    auto isDigit = [text](int i) { return text[i] >= '0' && text[i] <= '9'; };
    bool first = true;
    // A colon makes a label, or a message, only after a name. A keyword counts as one after
    // another word: the scanner may join the two into a composite word that is a name. Whether
    // a word right before a colon is a keyword is looked up only when the colon comes.
    bool colonAllowed = true;
    int wordBeforeColon = -1;
    int wordLength = 0;
    bool afterWord = false;
    int i = 0;
    for (;;) {
        bool word = false;
        CharKind kind = m_kinds[at(i)];
        while (kind == Blank)
            kind = m_kinds[at(++i)];
        switch (kind) {
        case LineEnd:
            return i < limit ? i + 1 : 0;
        case CarriageReturn:
            return text[i + 1] == '\n' && i + 1 < limit ? i + 2 : 0;
        case Comment:
            // Anything up to the line end, which the cases above take.
            for (++i; at(i) >= 32 || text[i] == '\t'; ++i) {
            }
            continue;
        case Operator:
            ++i;
            colonAllowed = true;
            wordBeforeColon = -1;
            break;
        case Colon:
            if (wordBeforeColon >= 0) {
                colonAllowed = isKeyword(text + wordBeforeColon, wordLength);
                wordBeforeColon = -1;
            }
            if (!colonAllowed)
                return 0;
            ++i;
            break;
        case NameStart: {
            const int start = i;
            while (ScannerDetail::isNameChar(text[i]))
                ++i;
            const int length = std::min(i - start, ScannerState::kMaxName);
            const bool mayBeNeeded = m_routineKeywords.mayHold(text + start, length) || (first && m_labels.mayHold(text + start, length));
            if (mayBeNeeded && isNeededWord(text + start, length, first))
                return 0;
            colonAllowed = false;
            wordBeforeColon = afterWord ? -1 : start;
            wordLength = length;
            word = true;
            break;
        }
        case Digit:
            // Decimal digits with an optional fraction: any letter, "_", "$" or second point
            // after them may make a message or another token.
            while (isDigit(i))
                ++i;
            if (text[i] == '.') {
                ++i;
                while (isDigit(i))
                    ++i;
            }
            if (ScannerDetail::isNameChar(text[i]) || text[i] == '.')
                return 0;
            colonAllowed = true;
            wordBeforeColon = -1;
            break;
        case Quote:
            // Closed on the line, with doubled quotes inside; "&" may continue it.
            for (++i;; ++i) {
                const unsigned char c = at(i);
                if (c == '"') {
                    if (text[i + 1] != '"')
                        break;
                    ++i;
                } else if ((c < 32 && c != '\t') || c == '&') {
                    return 0;
                }
            }
            ++i;
            if (text[i] == 'B' || text[i] == 'b' || text[i] == '%')
                ++i;
            colonAllowed = true;
            wordBeforeColon = -1;
            break;
        case Other:
        case Blank: // not reached: blanks are passed before the switch
            return 0;
        }
        afterWord = word;
        first = false;
    }
}
