#pragma once

#include "frontend/TokenCodes.h"

#include <QByteArray>
#include <QSet>
#include <cstdint>

// The keywords that open a task or subroutine declaration.
inline bool isRoutineKeyword(int code)
{
    return code == SP_PROGRAM || code == SP_INTTASK || code == SP_SPEEDTASK || code == SP_SUBR || code == SP_SPEEDSUB;
}

// Tells from a line's text alone whether the first pass may pass over it without taking its
// tokens: a plain line raises no scanner message, holds no routine keyword, no line
// continuation and no colon after a name, and does not start with a label's name. Whatever
// it cannot prove plain is taken token by token. Built from the scanner's character classes
// and the keyword table, which must be set up before.
class PlainLineFilter
{
public:
    PlainLineFilter();
    // line holds length bytes and ends in its LF.
    bool isPlain(const char *line, int length) const;
    // The length, its line end included, of the plain line that text starts with, where the
    // line ends within limit bytes and reading it changes none of its bytes (it holds no
    // control byte but TAB, and CR only before its LF); 0 otherwise. The bytes from text on
    // must end in an LF or a zero byte, and the limit lie within them: blanks are read eight
    // at a time up to it.
    int plainLength(const char *text, int limit) const;
    // The length of the plain lines that text starts with, each ending within maxLength bytes
    // and all within size bytes, read as plainLength reads them; their number goes to lines.
    int plainLinesLength(const char *text, int size, int maxLength, int &lines) const;
    // From now on, lines that start with this label's name (as the scanner spells it) are not
    // plain: the first pass reports them.
    void addLabel(const QByteArray &name);

private:
    // Where the scan stands between two bytes: at a token's end after no word, after a word,
    // or after a word that followed a word; within a name that makes one of these words, marked
    // S when its first character may begin a routine keyword and K when its last one so far
    // may end one too; within digits, their fraction, or a comment; after a CR, which only an
    // LF may follow. For every state and byte a
    // step gives the next state, or an action: the scan leaves its loop only for actions.
    enum State : uint16_t {
        Between,
        AfterWord,
        AfterWords,
        InName,
        InNameS,
        InNameSK,
        InNextName,
        InNextNameS,
        InNextNameSK,
        InDigits,
        InFraction,
        InComment,
        AfterReturn,
        StateCount,
    };
    enum Action : uint16_t {
        NotPlain = StateCount * 256,
        LineEnd,
        StringStart,
        ColonAfterWord,
        NameEnd,     // of a name marked K (its last character may end a routine keyword), after a word
        NextNameEnd, // the same after a word after a word
    };
    enum CharKind : uint8_t {
        Blank,
        Operator, // a one-character token
        NameStart,
        Digit,
        Quote,
        Comment,
        Colon,
        LineFeed,
        Return,
        Other,
    };

    // Where the plain line at begin ends, after its line end, if that lies before limit; null
    // otherwise. Inlined in both callers: most lines are passed in long runs.
    Q_ALWAYS_INLINE const unsigned char *plainLineEnd(const unsigned char *begin, const unsigned char *limit) const;
    // The action that the steps from state reach at the bytes from at on, and its byte.
    struct StepsRun
    {
        unsigned action;
        const unsigned char *at;
    };
    static StepsRun runSteps(const uint16_t *steps, unsigned state, const unsigned char *at);
    uint16_t stepFromTokenEnd(State state, uint8_t c) const;
    void buildSteps();
    // Whether a word that starts a line or may be a routine keyword makes the line needed:
    // text holds its first length characters (the scanner keeps no more of a name).
    bool isNeededWord(const char *text, int length, bool first) const;
    // Whether the scanner takes the word's first length characters for a keyword.
    static bool isKeyword(const char *text, int length);
    // Whether a line starting with this word (upper case, zero-terminated) may start with a label.
    bool mayBeLabel(const char *text, int length) const;

    // Per first and per last character in either case, a bit per length (63 and longer share
    // one) of some words: most other words are told apart from all of them without a lookup.
    struct WordShapes
    {
        uint64_t byFirst[256] = {};
        uint64_t byLast[256] = {};

        static uint64_t lengthBit(int length) { return uint64_t(1) << (length < 63 ? length : 63); }
        void add(const char *text, int length);
        // False only for a word of none of the shapes.
        bool mayHold(const char *text, int length) const
        {
            return byFirst[static_cast<uint8_t>(text[0])] & byLast[static_cast<uint8_t>(text[length - 1])] & lengthBit(length);
        }
    };

    CharKind m_kinds[256];
    // Per state (times 256) and byte, the next state times 256, or an action.
    uint16_t m_steps[StateCount * 256];
    // The parts of labels' names before an "_": a composite keyword's first word that is no
    // keyword with the words after it becomes a name joined with "_". The names themselves are
    // found in the symbol table, as the scanner finds them.
    QSet<QByteArray> m_labelPrefixes;
    // The shapes of the labels' names, of their parts before an "_", of both together, and of the
    // routine keywords.
    WordShapes m_labelNames;
    WordShapes m_labelPrefixShapes;
    WordShapes m_labels;
    WordShapes m_routineKeywords;
};
