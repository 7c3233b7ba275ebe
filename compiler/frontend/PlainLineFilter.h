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
    // From now on, lines that start with this label's name (as the scanner spells it) are not
    // plain: the first pass reports them.
    void addLabel(const QByteArray &name);

private:
    enum CharKind : uint8_t {
        Blank,
        Operator, // a one-character token
        NameStart,
        Digit,
        Quote,
        Comment,
        Colon,
        Other,
    };

    // What a word is to the first pass; text is spelt as the scanner keeps it: upper case, cut
    // at the longest name, zero-terminated.
    enum WordUse {
        WordNeeded, // a routine keyword, or a label's name first on the line
        WordKeyword,
        WordName,
    };
    WordUse useOfWord(const char *text, int length, bool first) const;
    // Whether a line starting with this word (zero-terminated) may start with a label.
    bool mayBeLabel(const char *text, int length) const;

    CharKind m_kinds[256];
    // The parts of labels' names before an "_": a composite keyword's first word that is no
    // keyword with the words after it becomes a name joined with "_". The names themselves are
    // found in the symbol table, as the scanner finds them.
    QSet<QByteArray> m_labelPrefixes;
    // Per first character, a bit per length (63 and longer share one) of the names and parts:
    // most lines are told apart from every label without looking their first word up.
    uint64_t m_labelLengths[256] = {};
};
