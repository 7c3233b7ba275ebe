#include "frontend/PlainLineFilter.h"

#include "frontend/KeywordTable.h"
#include "frontend/ScannerDetail.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"

#include <algorithm>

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
    // "&" continues the line or the string, LF ends the line.
    if (m_kinds[int(':')] == Operator)
        m_kinds[int(':')] = Colon;
    m_kinds[int('&')] = Other;
    m_kinds[int('\n')] = Other;
    for (char c : {' ', '\t', '\r', char(26)})
        m_kinds[static_cast<unsigned char>(c)] = Blank;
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
}

namespace {

uint64_t lengthBit(int length)
{
    return uint64_t(1) << std::min(length, 63);
}

} // namespace

void PlainLineFilter::addLabel(const QByteArray &name)
{
    if (name.isEmpty())
        return;
    m_labelLengths[static_cast<unsigned char>(name[0])] |= lengthBit(name.size());
    for (int i = name.indexOf('_'); i > 0; i = name.indexOf('_', i + 1)) {
        m_labelLengths[static_cast<unsigned char>(name[0])] |= lengthBit(i);
        m_labelPrefixes.insert(name.left(i));
    }
}

bool PlainLineFilter::mayBeLabel(const char *text, int length) const
{
    if (!(m_labelLengths[static_cast<unsigned char>(text[0])] & lengthBit(length)))
        return false;
    const SymbolEntry *entry = findInScopes(text);
    return (entry && entry->kind == SP_LabelName) || m_labelPrefixes.contains(QByteArray::fromRawData(text, length));
}

PlainLineFilter::WordUse PlainLineFilter::useOfWord(const char *text, int length, bool first) const
{
    const int code = keywordCode(text, length);
    if (isRoutineKeyword(code))
        return WordNeeded;
    if (first && mayBeLabel(text, length))
        return WordNeeded;
    // The scanner takes no one-character word for a keyword.
    return code && length > 1 ? WordKeyword : WordName;
}

bool PlainLineFilter::isPlain(const char *line, int length) const
{
    if (length < 1 || line[length - 1] != '\n')
        return false;
    const int end = length - 1;
    auto at = [line](int i) { return static_cast<unsigned char>(line[i]); };
    auto isDigit = [line](int i) { return line[i] >= '0' && line[i] <= '9'; };
    bool first = true;
    // A colon makes a label, or a message, only after a name. A keyword counts as one after
    // another word: the scanner may join the two into a composite word that is a name.
    bool colonAllowed = true;
    bool afterWord = false;
    int i = 0;
    while (i < end) {
        bool word = false;
        switch (m_kinds[at(i)]) {
        case Blank:
            ++i;
            continue;
        case Comment:
            return true;
        case Operator:
            ++i;
            colonAllowed = true;
            break;
        case Colon:
            if (!colonAllowed)
                return false;
            ++i;
            break;
        case NameStart: {
            char text[ScannerState::kMaxName + 1];
            int kept = 0;
            for (; ScannerDetail::isNameChar(line[i]); ++i) {
                if (kept < ScannerState::kMaxName)
                    text[kept++] = ScannerDetail::upper(line[i]);
            }
            text[kept] = 0;
            const WordUse use = useOfWord(text, kept, first);
            if (use == WordNeeded)
                return false;
            colonAllowed = use == WordKeyword && !afterWord;
            word = true;
            break;
        }
        case Digit:
            // Decimal digits with an optional fraction: any letter, "_", "$" or second point
            // after them may make a message or another token.
            while (isDigit(i))
                ++i;
            if (line[i] == '.') {
                ++i;
                while (isDigit(i))
                    ++i;
            }
            if (ScannerDetail::isNameChar(line[i]) || line[i] == '.')
                return false;
            colonAllowed = true;
            break;
        case Quote:
            // Closed on the line, with doubled quotes inside; "&" may continue it.
            for (++i;; ++i) {
                if (i >= end || line[i] == '\r' || line[i] == '&')
                    return false;
                if (line[i] == '"') {
                    if (line[i + 1] != '"')
                        break;
                    ++i;
                }
            }
            ++i;
            if (line[i] == 'B' || line[i] == 'b' || line[i] == '%')
                ++i;
            colonAllowed = true;
            break;
        case Other:
            return false;
        }
        afterWord = word;
        first = false;
    }
    return true;
}
