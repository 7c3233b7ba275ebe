#pragma once

#include "common/LineBlanks.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <string_view>
#include <vector>

// The "#DEFINE" macros of one preprocessor run and the rules by which they replace whole
// tokens of a line. A value is expanded again at every use, and a value with arithmetic is
// folded into a number by the script engine.
class MacroTable
{
public:
    enum Outcome {
        Done,
        TooLong,
        Recursion
    };

    // Cuts text into tokens: identifier words, gaps of other characters, string literals
    // (one token with their quotes; a literal still open at the end is one token too). An
    // apostrophe outside a string starts a comment, which is dropped. inString gives the state
    // at the start and receives the state at the end.
    static QStringList tokenize(const QString &text, bool &inString);

    MacroTable() { clear(); }
    void clear();
    bool isDefined(const QString &upperName) const { return m_values.contains(upperName); }
    QString value(const QString &upperName) const { return m_values.value(upperName); }
    void define(const QString &upperName, const QString &value);
    bool undefine(const QString &upperName);
    // True when value reaches name through its tokens and the definitions they name.
    bool refersTo(const QString &value, const QString &upperName) const;

    // Replaces the macros of text (cut before its comment). result views the text itself when
    // no macro stands in it, otherwise buffer, which keeps its room from call to call.
    // inString as for tokenize.
    Outcome substitute(const QString &text, bool &inString, QString &buffer, QStringView &result);
    // The same for a line in Windows-1252: every character is judged as it decodes, so the
    // result equals the encoded result of the decoded line.
    Outcome substitute(std::string_view text, bool &inString, QByteArray &buffer, std::string_view &result);
    // Whether a byte of Windows-1252 text may begin a string, a comment or a defined name.
    bool isScanStop(char byte) const { return m_byteScanStops[uchar(byte)]; }
    // The first byte from at on that a line may not hold where it is copied unchanged (plain
    // bytes are TAB and printable ASCII that is no scan stop); the bytes from at on must hold one.
    const uchar *skipPlainBytes(const uchar *at) const
    {
        at = skipWhile(at, [this](uchar c) { return m_plainBytes[c]; });
        // The caller reads the byte at the stop again: without this the loop keeps every byte it
        // tests in a register of its own for that, two more instructions for every byte.
        asm(""
            : "+r"(at));
        return at;
    }
    // For a scan stop at line[i] in Windows-1252 text: where substitute goes on looking when
    // it replaces nothing there (after the name that the stop begins, or after the stop when it
    // begins none); -1 when it may replace something or the stop begins a string or comment.
    // The name must end within the text.
    int endOfUndefinedName(const char *line, int i);
    // Folds an arithmetic text into its value; any other text is returned as it is.
    QString evaluateExpression(const QString &text);
    // The value of text as a script expression, or text itself when it has none.
    static QString evaluateScript(const QString &text);

private:
    // Expands a name whose expansion is not cached yet.
    Outcome expand(const QString &upperName, int depth, QString &out);
    template <typename Char>
    const QString &upperKey(const Char *token, int length);
    bool isScanStop(QChar c) const;
    void updatePlainBytes();
    template <typename Char>
    int nextScanStop(const Char *data, int i, int size) const;
    // Appends text with its macros replaced to out and sets keptLength to -1; when no macro
    // stands in text, out stays as it was and keptLength is the length of the result, which
    // is text up to its comment. Char and Out are QChar and QString, or char and QByteArray
    // for text in Windows-1252.
    template <typename Char, typename Out>
    Outcome substituteTokens(const Char *data, int size, bool &inString, int depth, Out &out, int &keptLength);

    QHash<QString, QString> m_values;
    QHash<QString, QString> m_expansions; // valid for the current set of definitions
    QHash<QString, QString> m_folded;     // script results never change
    std::vector<bool> m_firstChars;       // upper-case first characters of names defined in the run
    // The characters below 256 at which the scan of a line stops: quotes, apostrophes and those
    // whose upper case is one of the first characters.
    bool m_scanStops[256];
    // The same for the bytes of Windows-1252 text, judged by the characters they decode to.
    bool m_byteScanStops[256];
    bool m_plainBytes[256];
    QString m_key;
    int m_shortestName = 0;
    int m_longestName = 0;
};
