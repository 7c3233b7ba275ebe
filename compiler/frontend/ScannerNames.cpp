#include "frontend/ScannerDetail.h"

#include "common/CompilerCheckpoint.h"
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/ByteWords.h"
#include "frontend/ConstantTable.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/KeywordTable.h"
#include "frontend/Scopes.h"
#include "frontend/ShortNames.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstring>

using namespace ScannerDetail;

namespace {

// The joined pairs of words that take a third word.
const char *const kSecondWords[] = {
    "SET_TASK",
    "SET_DATE",
    "SET_DATA",
    "LL_IPORT",
    "ON_ERROR",
    "ON_ERRTASK",
    "ON_ERRSUB",
    "USER_VAR",
    "USER_STACK",
    "USER_STRING",
    "USER_TEMPSTR",
    "SET_SERIAL",
    "SLEEP_UNTIL",
};

// A few words, found by their first character and length: most names of a program start
// with a character that begins none of them, or none of their length.
class WordSet
{
public:
    template <size_t N>
    explicit WordSet(const char *const (&words)[N])
        : m_words(words)
    {
        static_assert(N <= 64, "one bit per word");
        for (size_t i = 0; i < N; ++i) {
            const unsigned char first = static_cast<unsigned char>(words[i][0]);
            m_byFirst[first] |= uint64_t(1) << i;
            m_lengths[i] = int(std::strlen(words[i]));
            Q_ASSERT(m_lengths[i] < 64);
            m_lengthsByFirst[first] |= uint64_t(1) << m_lengths[i];
        }
    }

    bool contains(const char *text, int length) const
    {
        const unsigned char first = static_cast<unsigned char>(text[0]);
        if (length <= 0 || length >= 64 || !(m_lengthsByFirst[first] >> length & 1))
            return false;
        for (uint64_t bits = m_byFirst[first]; bits; bits &= bits - 1) {
            const int word = __builtin_ctzll(bits);
            if (m_lengths[word] == length && sameBytes(text, m_words[word], length))
                return true;
        }
        return false;
    }

private:
    const char *const *m_words;
    uint64_t m_byFirst[256] = {};
    // Bit n set: a word of n characters begins with this character.
    uint64_t m_lengthsByFirst[256] = {};
    int m_lengths[64] = {};
};

const WordSet kSecondWordSet(kSecondWords);

bool isVariableOrNameKind(int kind)
{
    return kind == SP_Name || kind == SP_DataLabel || (kind >= SP_Variable && kind <= SP_STRINGVar);
}

void resolveDeclaringName(const char *name, int length, const NameKey &key, bool stringName)
{
    FrontendState &state = frontendState();
    SymbolEntry *entry = lookupName(name, length, key, false);
    if (entry) {
        int depth = scopeDepth();
        bool doubleDefinition = isVariableOrNameKind(entry->kind) && (entry->depth == depth || (entry->depth == 1 && depth == 2 && !state.parser.varParameter));
        if (doubleDefinition) {
            reportScannerMessage(MessageId::DoubleDefinitionOfName, QByteArray(name), SeverityError);
            if (entry->kind == SP_Variable || entry->kind == SP_ARRAYVar || entry->kind == SP_DataLabel)
                entry->kind = SP_Name;
            else if (entry->kind == SP_ARRAYStrVar || entry->kind == SP_STRINGVar)
                entry->kind = SP_String_Name;
            setSymbolToken(entry);
            return;
        }
        if (!state.parser.varParameter || entry->kind == SP_TypeId) {
            setSymbolToken(entry);
            return;
        }
        entry = insertSymbol(innermostTable(), stringName ? SP_String_Name : SP_Name, name, length);
        setSymbolToken(entry);
        return;
    }
    entry = declareName(name);
    if (stringName && entry->kind == SP_Name)
        entry->kind = SP_String_Name;
    setSymbolToken(entry);
}

// A name in use that the scopes' searches found before, or null: what they found stays found
// until a change of the scopes could outdate it. A declaration looks for itself.
Q_ALWAYS_INLINE SymbolEntry *recentlyFoundName(const char *name, int length, uint32_t check)
{
    FrontendState &state = frontendState();
    if (state.parser.declaring)
        return nullptr;
    SymbolEntry *recent = state.scopes.recentPlace(check);
    return recent && hasName(recent, name, length, check) ? recent : nullptr;
}

// lookupName, with its commonest way inline: a statement's names were mostly found before.
Q_ALWAYS_INLINE SymbolEntry *lookupUsedName(const char *name, int length, const NameKey &key, bool declareIfMissing)
{
    if (SymbolEntry *recent = recentlyFoundName(name, length, key.check))
        return recent;
    return lookupName(name, length, key, declareIfMissing);
}

void resolveName(const char *name, int length, const NameKey &key)
{
    ScannerState &s = sc();
    FrontendState &state = frontendState();
    bool stringName = length > 0 && name[length - 1] == '$';

    if (s.firstPass) {
        SymbolEntry *entry = findInScopes(name, length, key);
        if (entry)
            setSymbolToken(entry);
        else
            setToken(stringName ? SP_String_Name : SP_Name, codeValue(stringName ? SP_String_Name : SP_Name));
        return;
    }

    SymbolEntry *entry = nullptr;
    switch (s.mode) {
    case ScanUsing:
        if (!stringName) {
            entry = lookupUsedName(name, length, key, true);
            break;
        }
        entry = lookupUsedName(name, length, key, false);
        if (!entry) {
            if (state.userVarStrict && name[0] != '$')
                reportScannerMessage(MessageId::UndefinedVariable, QByteArray(name), SeverityError);
            entry = insertSymbol(innermostTable(), SP_STRINGVar, name, length);
            newStringType(state.defaultStringLength, entry);
        }
        break;
    case ScanForwardArrays:
        entry = findInScopes(name, length, key);
        if (!entry)
            entry = insertSymbol(innermostTable(), SP_Name_FORWARD, name, length);
        break;
    case ScanDeclaring:
        // Behind "=" a declaration reads its value: a constant named there is used, not
        // declared again.
        if (s.tokenCode == SP_Assign) {
            entry = findInScopes(name, length, key);
            if (entry)
                break;
        }
        resolveDeclaringName(name, length, key, stringName);
        return;
    default:
        entry = findInScopes(name, length, key);
        if (!entry) {
            reportScannerMessage(MessageId::SymbolNotFound, QByteArray(name), SeverityFatal);
            entry = declareName(name);
        }
        break;
    }
    setSymbolToken(entry);
}

// Array names standing first on their line (only blanks, TABs and colons before them,
// the character right before the name aside). The line is the one the name began in.
bool onlyBlanksBefore(const char *line, int lineLength, int nameStart)
{
    for (int i = 0; i < nameStart - 1 && i < lineLength; ++i) {
        char c = line[i];
        if (c != ' ' && c != '\t' && c != ':')
            return false;
    }
    return true;
}

// Where the name that starts at start in line ends: a name lies within its line (its LF is
// no name character).
inline int nameEnd(const char *line, int start)
{
    int end = start + 1;
    while (isNameChar(line[end]))
        ++end;
    return end;
}

// Eight name characters in upper case. Name characters are below 0x80, and those from 0x60 on
// are lower-case letters: their bit 0x20 is cleared.
inline uint64_t upperNameBytes(uint64_t bytes)
{
    return bytes ^ (((bytes + kEveryByte * 0x20) & kEveryByte * 0x80) >> 2);
}

// Appends the name characters from the window on to text, upper case, up to limit characters;
// returns the new length. The window holds a name character, and the name ends at end (see
// nameEnd). It is taken from the line, and the window then moves past it at once.
// Inlined: every name is taken here, and the call cost more than the few characters of most.
Q_ALWAYS_INLINE int takeNameCharsAtWindow(char *text, int length, int limit, int end)
{
    ScannerState &s = sc();
    Q_ASSERT(!s.exhausted && isNameChar(s.current));
    // A name character at the window has been read from the line, and next after it.
    const char *const line = s.line();
    const int start = s.readPosition - 2;
    Q_ASSERT(start >= 0 && line[start] == s.current && line[start + 1] == s.next);
    Q_ASSERT(end == nameEnd(line, start));
    // Eight characters at a time, and the bytes after the name with them (text has room for
    // them, and the zero below ends it).
    const int taken = std::min(end - start, limit - length);
    static_assert(ScannerState::kMaxName + 8 <= ScannerState::kMaxText + 1,
                  "the token text holds the bytes written past a name's longest length");
    for (int i = 0; i < taken; i += 8) {
        const uint64_t upperWord = upperNameBytes(loadWord<uint64_t>(line + start + i));
        std::memcpy(text + length + i, &upperWord, 8);
    }
    length += taken;
    text[length] = 0;
    // After a name of one character the character after it has been read already, as next.
    if (end == start + 1) {
        advanceChar();
        return length;
    }
    passRunAhead(s, end - s.readPosition);
    return length;
}

// The same where the window may hold no name character, which takes none.
int takeNameChars(char *text, int length, int limit)
{
    const ScannerState &s = sc();
    if (s.exhausted || !isNameChar(s.current)) {
        text[length] = 0;
        return length;
    }
    return takeNameCharsAtWindow(text, length, limit, nameEnd(s.line(), s.readPosition - 2));
}

// The words after a first word of composite keywords, joined to text by '_' where they make
// one; a last word that makes none goes back to the input. Returns the composite keyword's
// code, else keyword, the first word's own. Out of line, as most names are no first word.
__attribute__((noinline)) int joinWords(char *text, int &length, int keyword)
{
    const int limit = ScannerState::kMaxName - 1;
    int lastJoint = -1;
    WindowMark lastWordStart = {};
    bool joined = false;
    for (int word = 0; word < 2; ++word) {
        if (length >= limit)
            break;
        int joint = length;
        text[length++] = '_';
        text[length] = 0;
        skipBlanksInLine();
        WindowMark wordStart = markWindow();
        int before = length;
        length = takeNameChars(text, length, limit);
        if (length == before && word == 0) {
            text[--length] = 0;
            break;
        }
        joined = true;
        lastJoint = joint;
        lastWordStart = wordStart;
        if (word == 0 && !kSecondWordSet.contains(text, length))
            break;
    }
    if (joined) {
        keyword = keywordCode(text, length);
        if (!keyword) {
            // Not a composite keyword: the last word goes back to the input.
            text[lastJoint] = 0;
            length = lastJoint;
            returnToWindow(lastWordStart);
        }
    }
    return keyword;
}

// The rest of a name's scanning, with its text in the token text and the window past it:
// the words that join a first word, the lookups, and whether an array name stands first. word
// is the name's short word where its kind was looked up in the short index, else 0; linesBefore and
// nameLineLength are the line counter and the line's length before the name was read, and
// nameStart its place there.
__attribute__((noinline)) void finishName(int length, ShortWordKind kind, uint64_t word, int linesBefore, int nameLineLength, int nameStart)
{
    ScannerState &s = sc();
    char *const text = s.tokenText;
    int keyword = kind.code;
    if (kind.firstWord) {
        keyword = joinWords(text, length, keyword);
        word = 0;
    }
    s.tokenLength = length;
    if (keyword) {
        setToken(keyword, codeValue(keyword));
        return;
    }
    // Only a name that is no keyword needs its hash for the lookups.
    resolveName(text, length, word ? keyOfShortName(word, length) : keyOf(text, length));
    if (s.tokenCode == SP_ARRAYVar || s.tokenCode == SP_ARRAYStrVar) {
        // Where reading the words read a line, the name's own is the one before.
        const bool lineRead = compilerState().linesRead != linesBefore;
        s.firstOnLine = onlyBlanksBefore(lineRead ? s.previousLine : s.line(), nameLineLength, nameStart);
    }
}

// Any name, read as the window meets it; end is where it ends (see nameEnd).
__attribute__((noinline)) void scanNameAnyWay(int end)
{
    ScannerState &s = sc();
    const int linesBefore = compilerState().linesRead;
    const int nameLineLength = s.lineLength;
    const int nameStart = s.readPosition - 2;
    // The name is made in place, as the token's text.
    static_assert(ScannerState::kMaxName <= ScannerState::kMaxText, "a name fits the token text");
    char *const text = s.tokenText;
    // The token was found by its first character, a name character at the window.
    int length = takeNameCharsAtWindow(text, 0, ScannerState::kMaxName, end);

    // Short names go to the keywords' word index directly: through keywordCode's general
    // checks every name would cost about twenty instructions more.
    ShortWordKind kind;
    // The short word of a name of two to eight characters, while it is the token's text; its
    // first character makes it nonzero.
    uint64_t word = 0;
    if (length > 8) {
        kind.code = int16_t(keywordCode(text, length));
    } else if (length > 1) {
        word = shortNameWord(text, length);
        kind = shortWordKind(word, length);
    }
    finishName(length, kind, word, linesBefore, nameLineLength, nameStart);
}

} // namespace

namespace ScannerDetail {

// Most names have at most eight characters, and are keywords or names found before: that way is
// taken here with no call, and every other goes out of line with the name's end found.
__attribute__((flatten)) void scanIdentifier()
{
    ScannerState &s = sc();
    // The token was found by its first character, a name character at the window; a name lies
    // within its line (its LF is no name character).
    const char *const line = s.line();
    const int start = s.readPosition - 2;
    Q_ASSERT(!s.exhausted && isNameChar(s.current) && start >= 0 && line[start] == s.current && line[start + 1] == s.next);
    const int end = nameEnd(line, start);
    const int length = end - start;
    // Mostly the two characters after the name (after the blank that follows it) lie within its
    // line: the window moves past the name and takes them at once, as reading them one by one
    // would.
    if (length > 8 || !takeTwoInLine(s, line, pastOneBlank(line, end))) {
        scanNameAnyWay(end);
        return;
    }
    // The name in one word, upper case, with the bytes after it (see takeNameCharsAtWindow).
    char *const text = s.tokenText;
    const uint64_t upperWord = upperNameBytes(loadWord<uint64_t>(line + start));
    std::memcpy(text, &upperWord, 8);
    text[length] = 0;

    const uint64_t word = shortNameWord(text, length);
    const ShortWordKind kind = length > 1 ? shortWordKind(word, length) : ShortWordKind{};
    if (kind.firstWord) {
        finishName(length, kind, word, compilerState().linesRead, s.lineLength, start);
        return;
    }
    if (kind.code) {
        s.tokenLength = length;
        setToken(kind.code, codeValue(kind.code));
        return;
    }
    if (s.mode == ScanUsing && !s.firstPass) {
        if (SymbolEntry *recent = recentlyFoundName(text, length, keyOfShortName(word, length).check)) {
            s.tokenLength = length;
            setSymbolToken(recent);
            if (recent->kind == SP_ARRAYVar || recent->kind == SP_ARRAYStrVar)
                s.firstOnLine = onlyBlanksBefore(line, s.lineLength, start);
            return;
        }
    }
    finishName(length, ShortWordKind{}, word, compilerState().linesRead, s.lineLength, start);
}

} // namespace ScannerDetail
