#pragma once

#include "app/theme/EditorColors.h"
#include "app/theme/SyntaxStyleEntry.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QIcon>
#include <QVector>
#include <Qsci/qsciscintilla.h>

class OrvanLexer;
class QAction;

// "#rrggbb" as the editor component's colour number (red in the low byte), -1 for any other text.
int parseHtmlColor(const QString &text);

// The text widget of one open source file: the Orvan-BASIC lexer, the margin markers of
// breakpoints, compile messages and the instruction pointer, the debugging context menus and
// a Return key that keeps the indentation and drops trailing blanks. It holds Unicode text
// whatever the encoding of its file.
class OrvanEditor : public QsciScintilla
{
    Q_OBJECT
public:
    enum Marker {
        InstructionPointerMarker = 0,
        InstructionPointerLineMarker = 1,
        BreakpointMarker = 2,
        DisabledBreakpointMarker = 3,
        ErrorMarker = 5,
        WarningMarker = 6,
    };

    OrvanEditor(QWidget *parent, const QFont &font, bool highlighting, bool showLineNumbers,
                const SyntaxStyleList &styles, const QString &wordMarkerColor,
                const bool &removeTrailingBlanksOnReturn, bool evaluationEnabled);

    QString fileName() const;
    void setFileName(const QString &name);
    // The encoding the file is written in. The text itself is always held as UTF-8, so a
    // character typed into a Latin-1 file is kept until the save decides what to do with it.
    bool writesUtf8() const { return fileUtf8; }
    void setWritesUtf8(bool utf8) { fileUtf8 = utf8; }
    QDateTime lastModified() const;
    void setLastModified(const QDateTime &stamp);
    bool isChangedOnDisk() const;
    bool isFileMissing() const;
    bool isFileOnDisk() const;
    void setFileOnDisk(bool onDisk);

    void setModified(bool m) override;
    virtual bool isTextModified() const;
    virtual int addMarker(int line, int type, int lineOffset);
    virtual void removeInstructionPointer();

    void setColors(const EditorColors &colors);
    EditorColors colors() const;
    void setMenuIcons(const QVector<QIcon> &icons);
    void applyStyles(const QFont &font, bool highlighting, const SyntaxStyleList &styles,
                     const QString &wordMarkerColor);
    bool stylesDiffer(const SyntaxStyleList &styles) const;
    // True when the word marker is drawn in another colour than the one named.
    bool wordMarkerColorDiffers(const QString &wordMarkerColor) const;
    void setLineNumbersShown(bool shown);
    void setRemoveTrailingBlanksOnReturn(const bool &on);
    void setTextDetectEol(const QString &text);
    void removeTrailingBlanks();
    // Changes only the lines whose text differs, as one undo step, so that the markers of every
    // line that stays keep their place and their handles.
    void replaceTextByLines(const QString &newText);
    // False, with the editor as it was, when the file does not open or read, or is one the
    // editor cannot hold (EditorFileBytes).
    bool reloadWithEncoding(const QString &encodingName);
    QString wordAtCursor() const;
    void setFunctionKeywords(const QStringList &names);
    void setInstructionKeywords(const QStringList &names);
    void enableLexerTracking();
    void rebuildCommentBlocks();
    void restyle();
    bool lexerHighlighting() const;
    QFont lexerFont() const;
    bool lexerShowsLineNumbers() const;
    OrvanLexer *orvanLexer() const;

signals:
    void signalOverwriteModeChanged();
    void signalToggleBreakpoint(int line);
    void signalEnableDisableBreakpoint(int line);
    void signalSetBreakpointCount(int line);
    void signalEvaluateExpression();
    void signalAddToWatch();
    void signalEvaluateString();

public slots:
    void slotModificationChange(bool save);
    void slotCursorPositionChanged(int line, int index);
    void slotLinesChanged();
    void slotShowContextMenu(const QPoint &pos);
    void slotEnableDisableBreakpoint();
    void slotToggleBreakpoint();
    void slotSetBreakpointCount();
    void slotMarginClicked(int margin, int line, Qt::KeyboardModifiers state);
    void slotMarginRightClicked(int margin, int line, Qt::KeyboardModifiers state);
    void slotEnableActionEvaluateExpression(bool active);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyReturnKeyRule();
    void prepareBreakpointAction(int line);
    void updateCaretLine();
    int breakpointLine() const;
    QString lineEndText() const;

    QString storedFileName;
    QDateTime storedLastModified;
    bool textModified = false;
    bool fileOnDisk = true;
    bool fileUtf8 = true;
    bool removeTrailingBlanksOnReturn = false;
    OrvanLexer *lexer = nullptr;
    QAction *evaluateExpressionAction = nullptr;
    QAction *addToWatchAction = nullptr;
    QAction *evaluateStringAction = nullptr;
    QAction *toggleBreakpointAction = nullptr;
    QAction *enableBreakpointAction = nullptr;
    QAction *setPassCountAction = nullptr;
    int contextLine = -1;
    QElapsedTimer marginMenuTimer;
    int instructionPointerArrowHandle = -1;
    int instructionPointerLineHandle = -1;
    EditorColors storedColors;
    QVector<QIcon> menuIcons = QVector<QIcon>(10);
    SyntaxStyleList styles;
    int breakpointMask = 1 << BreakpointMarker;
    int disabledBreakpointMask = 1 << DisabledBreakpointMarker;
};
