#pragma once

#include <QSet>
#include <QStringList>
#include <QVector>
#include <Qsci/qscilexercustom.h>

class QsciScintilla;

// Colours Orvan-BASIC source. It styles only the lines on screen: the comment-block depth at
// the first of them comes from a list of the block-directive lines kept up to date on every
// edit, so nothing above the screen is ever styled. Style ranges count in the bytes the editor
// stores, so lines with umlauts are styled right.
class OrvanLexer : public QsciLexerCustom
{
    Q_OBJECT
public:
    enum Style {
        Default = 0,
        Functions = 1,
        Instructions = 2,
        Comments = 3,
        Preprocessor = 4,
        Strings = 5,
        Decimal = 6,
        Hexadecimal = 7,
        Binary = 8,
        Octal = 9,
        InvalidNumber = 10,
        SpecialCharacters = 11,
    };

    struct CommentDirective
    {
        int line;
        int kind; // 0 opens a block, 1 closes one
    };

    explicit OrvanLexer(QObject *parent);

    const char *language() const override;
    QString description(int style) const override;
    const char *wordCharacters() const override;
    void styleText(int start, int end) override;

    void styleVisibleLines();
    QStringList tokenizeLine(const QString &text);

    void setHighlighting(bool on);
    bool highlighting() const;
    void setShowLineNumbers(bool show);
    bool showLineNumbers() const;
    void setFunctionNames(const QStringList &names);
    void setInstructionNames(const QStringList &names);
    void enableTracking();
    void rebuildCommentBlocks();
    void setDefaultColors(const QColor &color, const QColor &paper);
    QVector<CommentDirective> commentDirectives() const;

public slots:
    void slotModified(int startModify, int type, const char *text, int textLen, int breakCharLen, int, int, int,
                      int, int);
    void slotLineMargin();

private:
    QsciScintilla *sci() const;
    int styleOfToken(const QString &token) const;
    void styleBytes(int length, int style);
    void flushPendingComment();
    void styleOrdinaryLine(QStringList tokens, const QString &significant);
    void markSelectedWord(int startPosition, const QString &styledText);
    void rescanLines(int from, int to);
    void removeDirectives(int fromLine, int toLine, int shift);
    int depthAt(int line) const;
    int encodedLength(const QString &text) const;

    bool highlightingOn = true;
    int lineNumberDigits = 3;
    bool lineNumbersShown = true;
    // Looked up once per token, so kept as sets of the upper-case names.
    QSet<QString> functionNames;
    QSet<QString> instructionNames;
    bool trackingEnabled = false;
    bool lineStartsInString = false;
    bool stringContinues = false;
    bool deletedTextHadAmpersand = false;
    bool textWasDeleted = false;
    QVector<CommentDirective> directives;
    int lineCountAtStyling = 0;
    int pendingCommentLength = 0;
    int deleteStartLine = 0;
};
