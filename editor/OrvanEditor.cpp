/*
 * Sets up a Scintilla widget for one source file and links its text, markers and menus to the rest
 * of the program by signals. Breakpoint commands only emit a line number; the margin changes when
 * addMarker or a marker deletion is called. The instruction pointer is held as two marker handles,
 * and the caret line highlight is hidden while the cursor stands on it. Menu slots share
 * contextLine, which is set just while a menu is open. Whole-text changes go through
 * setTextDetectEol, which replaces everything, or replaceTextByLines, which touches only what
 * differs.
 */
#include "editor/OrvanEditor.h"

#include "editor/EditorFileBytes.h"
#include "editor/OrvanLexer.h"
#include "platform/NativeFile.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QTextCodec>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

// Reverses the byte order, since the component keeps red lowest: "#FF8000" gives 255 | (128 << 8)
// | 0 = 33023. The \A and \z anchors demand that the whole text matches; "$" would let a trailing
// line break through.
int parseHtmlColor(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\A#([0-9A-Fa-f]{6})\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return -1;
    const uint rgb = match.captured(1).toUInt(nullptr, 16);
    const uint red = (rgb >> 16) & 0xff;
    const uint green = (rgb >> 8) & 0xff;
    const uint blue = rgb & 0xff;
    return static_cast<int>(red | (green << 8) | (blue << 16));
}

OrvanEditor::OrvanEditor(QWidget *parent, const QFont &font, bool highlighting, bool showLineNumbers,
                         const SyntaxStyleList &styleList, const QString &wordMarkerColor,
                         const bool &removeTrailingBlanks, bool evaluationEnabled)
    : QsciScintilla(nullptr)
{
    setUtf8(true);
    setParent(parent);
    lexer = new OrvanLexer(this);
    setLexer(lexer);
    SendScintilla(SCI_SETWORDCHARS, lexer->wordCharacters());
    setBraceMatching(SloppyBraceMatch);
    // Indicator 0 draws the word marker; applyStyles gives it its colour.
    SendScintilla(SCI_INDICSETSTYLE, 0, INDIC_FULLBOX);
    SendScintilla(SCI_INDICSETALPHA, 0, 90);
    setCaretLineVisible(true);
    lexer->setShowLineNumbers(showLineNumbers);
    setMarginLineNumbers(0, showLineNumbers);
    removeTrailingBlanksOnReturn = removeTrailingBlanks;

    connect(this, &QsciScintilla::modificationChanged, this, &OrvanEditor::slotModificationChange);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, lexer, &OrvanLexer::slotModified, Qt::UniqueConnection);
    connect(this, &QsciScintilla::linesChanged, lexer, &OrvanLexer::slotLineMargin, Qt::UniqueConnection);
    // The window's download and debug-session keys; the editor would take them for itself.
    for (const int key : {Qt::CTRL | Qt::Key_L, Qt::CTRL | Qt::Key_D}) {
        // A command can hold the key as its main or its alternate binding, so only the one that
        // matches is cleared and the other keeps working.
        if (QsciCommand *command = standardCommands()->boundTo(key))
            command->key() == key ? command->setKey(0) : command->setAlternateKey(0);
    }

    markerDefine(RightTriangle, InstructionPointerMarker);
    markerDefine(Background, InstructionPointerLineMarker);
    QStyle *appStyle = QApplication::style();
    markerDefine(appStyle->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16), WarningMarker);
    markerDefine(appStyle->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16), ErrorMarker);
    markerDefine(Circle, BreakpointMarker);
    markerDefine(Circle, DisabledBreakpointMarker);

    // Colours and styles come after the lexer and the markers exist, because both calls work on
    // them.
    setColors(EditorColors());
    applyStyles(font, highlighting, styleList, wordMarkerColor);

    connect(this, &QsciScintilla::cursorPositionChanged, this, &OrvanEditor::slotCursorPositionChanged);
    connect(this, &QsciScintilla::linesChanged, this, &OrvanEditor::slotLinesChanged);
    setAutoIndent(true);
    // With this policy Qt emits customContextMenuRequested, and slotShowContextMenu builds the
    // menu instead of the base class.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &OrvanEditor::slotShowContextMenu);
    connect(this, &QsciScintilla::marginClicked, this, &OrvanEditor::slotMarginClicked);
    connect(this, &QsciScintilla::marginRightClicked, this, &OrvanEditor::slotMarginRightClicked);
    setMarginSensitivity(1, true);
    setMarginWidth(1, 20);

    evaluateExpressionAction = new QAction(tr("Evaluate expression"), this);
    evaluateExpressionAction->setShortcut(QKeySequence(QStringLiteral("Alt+F5")));
    connect(evaluateExpressionAction, &QAction::triggered, this, &OrvanEditor::signalEvaluateExpression);
    addToWatchAction = new QAction(tr("Add to watch"), this);
    connect(addToWatchAction, &QAction::triggered, this, &OrvanEditor::signalAddToWatch);
    evaluateStringAction = new QAction(tr("Evaluate string"), this);
    connect(evaluateStringAction, &QAction::triggered, this, &OrvanEditor::signalEvaluateString);
    // Dereferences the three evaluation actions, so it has to follow their creation.
    slotEnableActionEvaluateExpression(evaluationEnabled);
    toggleBreakpointAction = new QAction(tr("Toggle breakpoint"), this);
    toggleBreakpointAction->setShortcut(QKeySequence(QStringLiteral("F2")));
    connect(toggleBreakpointAction, &QAction::triggered, this, &OrvanEditor::slotToggleBreakpoint);
    enableBreakpointAction = new QAction(tr("Enable breakpoint"), this);
    connect(enableBreakpointAction, &QAction::triggered, this, &OrvanEditor::slotEnableDisableBreakpoint);
    setPassCountAction = new QAction(tr("Set pass count..."), this);
    connect(setPassCountAction, &QAction::triggered, this, &OrvanEditor::slotSetBreakpointCount);
}

QString OrvanEditor::fileName() const
{
    return storedFileName;
}
void OrvanEditor::setFileName(const QString &name)
{
    storedFileName = name;
}
QDateTime OrvanEditor::lastModified() const
{
    return storedLastModified;
}
void OrvanEditor::setLastModified(const QDateTime &stamp)
{
    storedLastModified = stamp;
}
bool OrvanEditor::isFileOnDisk() const
{
    return fileOnDisk;
}
void OrvanEditor::setFileOnDisk(bool onDisk)
{
    fileOnDisk = onDisk;
}
bool OrvanEditor::isTextModified() const
{
    return textModified;
}
EditorColors OrvanEditor::colors() const
{
    return storedColors;
}
OrvanLexer *OrvanEditor::orvanLexer() const
{
    return lexer;
}

// A missing file is not reported as changed; isFileMissing covers that case. Any difference in the
// time stamp counts, an older one included, such as after a backup is restored.
bool OrvanEditor::isChangedOnDisk() const
{
    const QFileInfo info(storedFileName);
    return info.exists() && info.lastModified() != storedLastModified;
}

bool OrvanEditor::isFileMissing() const
{
    return !QFileInfo::exists(storedFileName);
}

// The flag is set before the base class is told, so the modificationChanged(false) that may follow
// finds nothing new in slotModificationChange and no textChanged goes out. The base class can only
// clear its own state, so true is kept in textModified alone.
void OrvanEditor::setModified(bool m)
{
    textModified = m;
    if (!m)
        QsciScintilla::setModified(false);
}

// Tells listeners through textChanged when the modified state flips without a new edit of theirs
// to watch for, such as an undo back to the saved text.
void OrvanEditor::slotModificationChange(bool save)
{
    if (save != textModified) {
        textModified = save;
        emit textChanged();
    }
}

int OrvanEditor::addMarker(int line, int type, int lineOffset)
{
    const int target = line + lineOffset;
    switch (type) {
    case 0:
        instructionPointerArrowHandle = markerAdd(target, InstructionPointerMarker);
        instructionPointerLineHandle = markerAdd(target, InstructionPointerLineMarker);
        setCursorPosition(target, 0);
        // Needed even though moving the cursor runs updateCaretLine: when the cursor is already at
        // this position, no cursor signal comes.
        setCaretLineVisible(false);
        return -1;
    case BreakpointMarker:
    case DisabledBreakpointMarker:
    case ErrorMarker:
    case WarningMarker:
        return markerAdd(target, type);
    default:
        return -1;
    }
}

void OrvanEditor::removeInstructionPointer()
{
    // The line has to be looked up before the markers are deleted, because a deleted handle no
    // longer leads to one. It decides below whether the cursor stands on the line whose highlight
    // was hidden.
    const int pointerLine = instructionPointerLineHandle >= 0 ? markerLine(instructionPointerLineHandle) : -1;
    if (instructionPointerArrowHandle >= 0)
        markerDeleteHandle(instructionPointerArrowHandle);
    if (instructionPointerLineHandle >= 0)
        markerDeleteHandle(instructionPointerLineHandle);
    instructionPointerArrowHandle = -1;
    instructionPointerLineHandle = -1;
    int line, index;
    getCursorPosition(&line, &index);
    if (pointerLine >= 0 && line == pointerLine)
        setCaretLineVisible(true);
}

void OrvanEditor::setColors(const EditorColors &colors)
{
    storedColors = colors;
    setMarginsBackgroundColor(colors.marginsBackground);
    setMarginsForegroundColor(colors.marginsForeground);
    setCaretLineBackgroundColor(colors.caretLineBackground);
    setSelectionBackgroundColor(colors.selectionBackground);
    setSelectionForegroundColor(colors.selectionForeground);
    setCaretForegroundColor(colors.caretForeground);
    setMatchedBraceBackgroundColor(colors.matchedBraceBackground);
    setUnmatchedBraceForegroundColor(colors.unmatchedBraceForeground);
    setUnmatchedBraceBackgroundColor(colors.unmatchedBraceBackground);
    // The member is null until the constructor has created the lexer.
    if (lexer)
        lexer->setDefaultColors(colors.text, colors.paper);
    setMarkerBackgroundColor(colors.instructionPointerBackground, InstructionPointerMarker);
    setMarkerForegroundColor(colors.instructionPointerForeground, InstructionPointerMarker);
    setMarkerBackgroundColor(colors.instructionPointerLine, InstructionPointerLineMarker);
    setMarkerForegroundColor(colors.instructionPointerLine, InstructionPointerLineMarker);
    setMarkerBackgroundColor(colors.breakpointMarker, BreakpointMarker);
    setMarkerForegroundColor(colors.breakpointMarker, BreakpointMarker);
    // The disabled breakpoint keeps the outline of an active one and differs only in its fill.
    setMarkerBackgroundColor(colors.inactiveBreakpointBackground, DisabledBreakpointMarker);
    setMarkerForegroundColor(colors.breakpointMarker, DisabledBreakpointMarker);
}

void OrvanEditor::setMenuIcons(const QVector<QIcon> &icons)
{
    menuIcons = icons;
    // Pads or cuts the list to ten, so that the fixed indexes stay in range: 0 to 3 belong to the
    // editor's own actions, 4 to 9 to the standard menu entries in slotShowContextMenu.
    menuIcons.resize(10);
    const QList<QAction *> first = {evaluateExpressionAction, addToWatchAction, evaluateStringAction,
                                    toggleBreakpointAction};
    for (int i = 0; i < first.size(); ++i)
        first.at(i)->setIcon(menuIcons.at(i));
}

void OrvanEditor::applyStyles(const QFont &font, bool highlighting, const SyntaxStyleList &styleList,
                              const QString &wordMarkerColor)
{
    lexer->setHighlighting(highlighting);
    // Style -1 means every style, so this must come before the loop, which then sets single styles
    // over it.
    lexer->setFont(font, -1);
    if (styles != styleList)
        styles = styleList;
    for (int position = 0; position < styles.size(); ++position) {
        const SyntaxStyleEntry &entry = styles.at(position);
        lexer->setColor(QColor(entry.foreground), position);
        lexer->setPaper(QColor(entry.background), position);
        QFont styleFont = font;
        // A fontStyle of 1 is bold, 2 is italic and any other value is plain; 75 and 50 are Qt 5's
        // bold and normal weights.
        styleFont.setWeight(entry.fontStyle == 1 ? 75 : 50);
        styleFont.setItalic(entry.fontStyle == 2);
        lexer->setFont(styleFont, entry.styleId);
    }
    SendScintilla(SCI_INDICSETFORE, 0, static_cast<long>(parseHtmlColor(wordMarkerColor)));
}

bool OrvanEditor::stylesDiffer(const SyntaxStyleList &styleList) const
{
    return styles != styleList;
}

bool OrvanEditor::wordMarkerColorDiffers(const QString &wordMarkerColor) const
{
    return SendScintilla(SCI_INDICGETFORE, 0ul) != parseHtmlColor(wordMarkerColor);
}

void OrvanEditor::setLineNumbersShown(bool shown)
{
    if (marginLineNumbers(0) != shown)
        setMarginLineNumbers(0, shown);
    if (lexer->showLineNumbers() != shown)
        lexer->setShowLineNumbers(shown);
}

void OrvanEditor::setRemoveTrailingBlanksOnReturn(const bool &on)
{
    removeTrailingBlanksOnReturn = on;
}

// One "\r\n" anywhere makes the mode Windows, even if other lines end in "\n"; a text without line
// breaks gets Unix. The mode governs line ends typed from now on, and those already in the text
// are not converted.
void OrvanEditor::setTextDetectEol(const QString &text)
{
    setText(text);
    if (text.contains(QLatin1String("\r\n")))
        setEolMode(EolWindows);
    else if (text.contains(QLatin1Char('\r')))
        setEolMode(EolMac);
    else
        setEolMode(EolUnix);
}

QString OrvanEditor::lineEndText() const
{
    switch (eolMode()) {
    case EolWindows:
        return QStringLiteral("\r\n");
    case EolMac:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\n");
    }
}

void OrvanEditor::removeTrailingBlanks()
{
    if (length() == 0)
        return;
    int line, index;
    getCursorPosition(&line, &index);
    const int firstVisible = firstVisibleLine();
    // The line break is only looked ahead at, so it stays and the number of lines does not change,
    // which keeps the saved cursor line valid. The "$" covers a last line that has no break.
    static const QRegularExpression trailing(QStringLiteral("[ \\t]+(?=\\r\\n|\\r|\\n|$)"));
    replaceTextByLines(QString(text()).remove(trailing));
    const int lineLength = text(line).size();
    if (index >= lineLength)
        index = lineLength - 2;
    setCursorPosition(line, qMax(0, index));
    // Comes after the cursor is placed, since that can scroll the view.
    setFirstVisibleLine(firstVisible);
}

// Offsets in starts and ends count characters of newText, while the editor's positions count UTF-8
// bytes, so the two must not be mixed. Lines are compared without their breaks: for lines both
// texts share, a break that alone differs is left as it is.
void OrvanEditor::replaceTextByLines(const QString &newText)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    // Where each new line's text starts and ends, its line break not counted.
    QVector<int> starts{0};
    QVector<int> ends;
    for (auto it = lineBreak.globalMatch(newText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        ends << match.capturedStart();
        starts << match.capturedEnd();
    }
    ends << newText.size();
    const int oldLines = lines();
    const int common = qMin(oldLines, int(starts.size()));
    auto replaceRange = [this](long from, long to, const QString &with) {
        const QByteArray bytes = with.toUtf8();
        SendScintilla(SCI_SETTARGETRANGE, from, to);
        SendScintilla(SCI_REPLACETARGET, bytes.size(), bytes.constData());
    };
    beginUndoAction();
    // The lines that one text has and the other lacks go or come at the end first, then every
    // changed line from the last upwards, so that no position still to be used moves.
    const long commonEnd = SendScintilla(SCI_GETLINEENDPOSITION, common - 1);
    // Turning "a\nb\nc" into "a\nB" gives common = 2 and commonEnd = 3, so bytes 3 to 5 are
    // replaced by nothing. When lines are added instead, the range is empty and the inserted text
    // begins with a line break. The loop then changes "b" to "B" and leaves "a" alone.
    if (oldLines != starts.size())
        replaceRange(commonEnd, SendScintilla(SCI_GETLENGTH), newText.mid(ends.at(common - 1)));
    for (int i = common - 1; i >= 0; --i) {
        const long from = SendScintilla(SCI_POSITIONFROMLINE, i);
        const long to = SendScintilla(SCI_GETLINEENDPOSITION, i);
        const QString wanted = newText.mid(starts.at(i), ends.at(i) - starts.at(i));
        if (wanted != text(from, to))
            replaceRange(from, to, wanted);
    }
    endUndoAction();
}

// Everything that can fail happens before the text is touched, which is what leaves the editor
// unchanged on false. The cursor line is kept where the new text still has it. The encoding used
// for writing, writesUtf8, is not changed here.
bool OrvanEditor::reloadWithEncoding(const QString &encodingName)
{
    // A file that a named pipe or a device has replaced would hold the window or never end.
    QFile file;
    if (NativeFile::openForReading(file, storedFileName) != NativeFile::Opened)
        return false;
    // Another program may have put anything in the file's place, even one larger than memory.
    QByteArray bytes;
    if (EditorFileBytes::read(file, bytes) != EditorFileBytes::Read)
        return false;
    file.close();
    int line, index;
    getCursorPosition(&line, &index);
    QString codecName = encodingName;
    // An empty name and the longer label both select Latin-1. A name Qt does not know falls back
    // to the locale's codec further down.
    if (codecName.isEmpty() || codecName == QLatin1String("ISO 8859-1 (Latin1)"))
        codecName = QStringLiteral("ISO 8859-1");
    QTextCodec *named = QTextCodec::codecForName(codecName.toLatin1());
    // A byte-order mark names the encoding the file is read in, whatever the name asked for.
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, named ? named : QTextCodec::codecForLocale());
    setTextDetectEol(codec->toUnicode(bytes));
    const int lastLine = lines() - 1;
    if (line > lastLine)
        setCursorPosition(lastLine, qMax(0, text(lastLine).size() - 1));
    else
        setCursorPosition(line, index);
    // Without the new stamp isChangedOnDisk would go on reporting the version just loaded.
    // Clearing the modified state has to follow the text change, which sets it.
    storedLastModified = QFileInfo(storedFileName).lastModified();
    setModified(false);
    return true;
}

QString OrvanEditor::wordAtCursor() const
{
    int line, index;
    getCursorPosition(&line, &index);
    QString word = wordAtLineIndex(line, index);
    // At the end of a word the cursor may have nothing to its right, so the character before it is
    // tried too.
    if (word.isEmpty() && index > 0)
        word = wordAtLineIndex(line, index - 1);
    return word;
}

void OrvanEditor::setFunctionKeywords(const QStringList &names)
{
    lexer->setFunctionNames(names);
}
void OrvanEditor::setInstructionKeywords(const QStringList &names)
{
    lexer->setInstructionNames(names);
}
void OrvanEditor::enableLexerTracking()
{
    lexer->enableTracking();
}
void OrvanEditor::rebuildCommentBlocks()
{
    lexer->rebuildCommentBlocks();
}
void OrvanEditor::restyle()
{
    lexer->styleVisibleLines();
}
bool OrvanEditor::lexerHighlighting() const
{
    return lexer->highlighting();
}
QFont OrvanEditor::lexerFont() const
{
    return lexer->font(0);
}
bool OrvanEditor::lexerShowsLineNumbers() const
{
    return lexer->showLineNumbers();
}

// The outer undo action joins the typed key and the Return rule, so one undo takes back both. The
// rule applies to the main Return key without modifiers, not to the keypad's Enter. The overwrite
// signal follows the base class call, so receivers can read the state the key has left.
void OrvanEditor::keyPressEvent(QKeyEvent *event)
{
    beginUndoAction();
    QsciScintilla::keyPressEvent(event);
    if (removeTrailingBlanksOnReturn && event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier)
        applyReturnKeyRule();
    if (event->key() == Qt::Key_Insert)
        emit signalOverwriteModeChanged();
    endUndoAction();
}

// Runs after the line break is in the text, so the cursor is on the new line and the line just
// left is above it. Both are rebuilt in one replacement: after Return at the end of "    x = 1  ",
// the upper line becomes "    x = 1", the new one holds four spaces and the cursor goes to column
// 4. Text that stood right of the cursor moves along behind the indentation.
void OrvanEditor::applyReturnKeyRule()
{
    int line, index;
    getCursorPosition(&line, &index);
    if (line <= 0)
        return;
    const QString previous = text(line - 1);
    const QString current = text(line);
    const long from = SendScintilla(SCI_POSITIONFROMLINE, line - 1);
    // The range must cover exactly what previous and current hold, line breaks included; the last
    // line has no following line to mark its end.
    const long to = line < lines() - 1 ? SendScintilla(SCI_POSITIONFROMLINE, line + 1)
                                       : SendScintilla(SCI_GETLINEENDPOSITION, line);
    QString indentSource;
    // Looks upwards for a line with more than its line break, so empty lines in between do not
    // lose the indentation.
    for (int above = line - 1; above >= 0; --above) {
        indentSource = text(above);
        indentSource.remove(QLatin1Char('\r'));
        if (indentSource.size() > 1)
            break;
    }
    static const QRegularExpression leading(QStringLiteral("^[ \\t]*"));
    static const QRegularExpression lineEnd(QStringLiteral("\\n|\\r\\n|\\r"));
    const QString indentation = leading.match(indentSource).captured(0);
    // Trimming also strips the line breaks, so each line gets its own back, and a last line
    // without one gets none.
    const QString replacement = indentation + previous.trimmed() + lineEnd.match(previous).captured(0) + indentation
                                + current.trimmed() + lineEnd.match(current).captured(0);
    SendScintilla(SCI_SETSEL, from, to);
    replaceSelectedText(replacement);
    setCursorPosition(line, indentation.size());
}

// While a menu is open this is the line it was opened for, which need not be the cursor's;
// otherwise contextLine is -1 and the cursor decides.
int OrvanEditor::breakpointLine() const
{
    if (contextLine >= 0)
        return contextLine;
    int line, index;
    getCursorPosition(&line, &index);
    return line;
}

void OrvanEditor::slotToggleBreakpoint()
{
    emit signalToggleBreakpoint(breakpointLine());
}
void OrvanEditor::slotEnableDisableBreakpoint()
{
    emit signalEnableDisableBreakpoint(breakpointLine());
}
void OrvanEditor::slotSetBreakpointCount()
{
    emit signalSetBreakpointCount(breakpointLine());
}

void OrvanEditor::slotEnableActionEvaluateExpression(bool active)
{
    evaluateExpressionAction->setEnabled(active);
    addToWatchAction->setEnabled(active);
    evaluateStringAction->setEnabled(active);
}

// Must run before a menu with this action is shown. The markers come as a bit set: a line with
// just a disabled breakpoint gives 1 << 3 = 8, so the action is active and reads "Enable
// breakpoint". With neither breakpoint marker it is greyed out.
void OrvanEditor::prepareBreakpointAction(int line)
{
    const unsigned markers = markersAtLine(line);
    const bool enabled = markers & breakpointMask;
    const bool disabled = markers & disabledBreakpointMask;
    enableBreakpointAction->setEnabled(enabled || disabled);
    enableBreakpointAction->setText(enabled ? tr("Disable breakpoint") : tr("Enable breakpoint"));
}

void OrvanEditor::slotShowContextMenu(const QPoint &pos)
{
    // Clicks in the symbol margin belong to slotMarginRightClicked. With a number margin 40 wide
    // and a symbol margin of 20, x from 40 to 59 is ignored here.
    const int symbolMarginStart = marginWidth(0);
    if (pos.x() >= symbolMarginStart && pos.x() < symbolMarginStart + marginWidth(1))
        return;
    // The margin menu's closing click would otherwise open the text menu right behind it.
    if (marginMenuTimer.isValid() && marginMenuTimer.elapsed() < 500)
        return;
    QMenu *menu = createStandardContextMenu();
    // Icons are handed out before the editor's own actions are added, so the loop meets only
    // standard entries. Separators use up no icon, and entries past the sixth stay without one.
    int iconIndex = 4;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && iconIndex < 10)
            action->setIcon(menuIcons.at(iconIndex++));
    }
    menu->addSeparator();
    menu->addAction(evaluateExpressionAction);
    menu->addAction(addToWatchAction);
    menu->addAction(evaluateStringAction);
    menu->addSeparator();
    menu->addAction(toggleBreakpointAction);
    contextLine = lineAt(pos);
    // Below the last line there is no line under the mouse, so the cursor's line is used.
    if (contextLine < 0) {
        int index;
        getCursorPosition(&contextLine, &index);
    }
    prepareBreakpointAction(contextLine);
    menu->addAction(enableBreakpointAction);
    menu->addAction(setPassCountAction);
    menu->exec(QCursor::pos());
    // The standard menu belongs to the caller. The actions added to it are children of the editor
    // and outlive it.
    delete menu;
    contextLine = -1;
}

void OrvanEditor::slotMarginClicked(int, int line, Qt::KeyboardModifiers)
{
    emit signalToggleBreakpoint(line);
}

void OrvanEditor::slotMarginRightClicked(int margin, int line, Qt::KeyboardModifiers)
{
    if (margin != 1)
        return;
    // exec() blocks until the menu closes, so a chosen action's slot still finds this line through
    // breakpointLine. It goes back to -1 afterwards, or later commands would keep acting on it.
    contextLine = line;
    prepareBreakpointAction(line);
    QMenu menu(this);
    menu.addAction(toggleBreakpointAction);
    menu.addAction(enableBreakpointAction);
    menu.addAction(setPassCountAction);
    menu.exec(QCursor::pos());
    contextLine = -1;
    marginMenuTimer.restart();
}

// Looks the pointer up by its handle, as edits above it move its line. That is why a change in the
// number of lines calls this as well as a cursor move.
void OrvanEditor::updateCaretLine()
{
    int line, index;
    getCursorPosition(&line, &index);
    const bool onPointer = instructionPointerLineHandle >= 0 && markerLine(instructionPointerLineHandle) == line;
    setCaretLineVisible(!onPointer);
}

void OrvanEditor::slotCursorPositionChanged(int, int)
{
    updateCaretLine();
}

void OrvanEditor::slotLinesChanged()
{
    updateCaretLine();
}
