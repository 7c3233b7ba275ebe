/*
 * Gives the rest of the window one entry point to the two editor views held in m_views, builds new
 * editor tabs and receives the signals of editors and tab bars. createEditor adds a page, has
 * m_editorSetup put an editor into it, wires that editor with connectEditor and then makes its tab
 * current. The slots pass edits and tab changes on to m_views, m_editActions, m_status and
 * m_breakpoints. Several of them ask sender() who reported, since that need not be the active view
 * or the current editor.
 */
#include "mainwindow/OrvanIDE.h"

#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/StatusIndicators.h"
#include "mainwindow/debug/BreakpointControl.h"
#include "mainwindow/editing/EditActions.h"
#include "mainwindow/editing/EditorTabMenu.h"
#include "mainwindow/editing/EditorViews.h"
#include "platform/ExactCaseFileInfo.h"
#include "ui_OrvanIDE.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScrollBar>

// The two editor views as the rest of the window reaches them, and the editor tabs' signals.

EditorTabWidget *OrvanIDE::currentTabWidget()
{
    return m_views->currentTabWidget();
}

// Answers false while the views do not exist, so it can be called before they are built.
bool OrvanIDE::setActiveViewFromWidget(QWidget *widget)
{
    return m_views && m_views->setActiveViewFromWidget(widget);
}

// Unlike the lookups that test m_views, this one needs the views to exist already.
EditorTabWidget *OrvanIDE::otherTabWidget(EditorTabWidget *view) const
{
    return m_views->otherTabWidget(view);
}

QList<EditorTabWidget *> OrvanIDE::editorTabWidgets() const
{
    // A window that only handed its file to the running instance never built its views.
    return m_views ? m_views->editorTabWidgets() : QList<EditorTabWidget *>();
}

EditorTabWidget *OrvanIDE::tabWidgetOfEditor(OrvanEditor *editor) const
{
    return m_views->tabWidgetOfEditor(editor);
}

QList<OrvanEditor *> OrvanIDE::allEditors() const
{
    return m_views ? m_views->allEditors() : QList<OrvanEditor *>();
}

void OrvanIDE::applyEditorSettings(OrvanEditor *editor, bool force)
{
    m_editorSetup.applyEditorSettings(editor, force);
}

// Passes force as false, while createEditor passes true for a new editor. Without views
// allEditors() is empty and nothing happens.
void OrvanIDE::applySettingsToAllEditors()
{
    for (OrvanEditor *editor : allEditors())
        applyEditorSettings(editor, false);
}

int OrvanIDE::findEditorForFile(const QString &name)
{
    return m_views->findEditorForFile(name);
}

OrvanEditor *OrvanIDE::findEditorIndex(const QString &name) const
{
    return m_views->findEditorIndex(name);
}

bool OrvanIDE::activateFileTab(const QString &name)
{
    return m_views->activateFileTab(name);
}

int OrvanIDE::findFileTab(const QString &name, int preferredIndex)
{
    return m_views->findFileTab(name, preferredIndex);
}

OrvanEditor *OrvanIDE::activateEditorOfFile(const QString &path, int tabHint)
{
    return m_views->activateEditorOfFile(path, tabHint);
}

OrvanEditor *OrvanIDE::editorAtCurrentView(int index)
{
    return m_views->editorAtCurrentView(index);
}

OrvanEditor *OrvanIDE::currentEditor()
{
    return m_views->currentEditor();
}

void OrvanIDE::moveTab(EditorTabWidget *from, int index, EditorTabWidget *to, int position)
{
    m_views->moveTab(from, index, to, position);
}

// Adds a tab to the active view and leaves it current and focused. Callers such as
// on_actionNew_file_triggered rely on this and reach the new editor through currentEditor().
void OrvanIDE::createEditor(const QString &name, const QString &text, bool utf8, int firstLine)
{
    const ExactCaseFileInfo info(name);
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The index counts within one view and is used again below on currentTabWidget(), so the
    // active view must not change in between.
    const int index = m_views->addPage(page, info.fileName(), nativeFilePath(info));
    ui->actionGoTo->setEnabled(true);
    OrvanEditor *editor =
        m_editorSetup.createEditor(page, info, text, utf8, firstLine, m_debugger.isDebugInfoValid());
    restoreBreakpointMarkers(editor);
    // Connected after the text was handed over and the breakpoint markers were restored, so
    // signals sent during those steps do not reach the window's slots and pass for edits by the
    // user.
    connectEditor(editor);
    applyEditorSettings(editor, true);
    // Paste follows the clipboard's text: with an empty clipboard, or one that holds just an
    // image, the action is disabled.
    ui->actionPaste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    showCompileMarkers(editor);
    m_views->currentTabWidget()->setCurrentIndex(index);
    // Announced explicitly, because selecting a tab that is already current, such as the first one
    // in an empty view, brings no further tab change.
    m_views->announceCurrentEditor();
    editor->setFocus();
    editor->rebuildCommentBlocks();
}

// Call this once for an editor. Most connections are unique and would survive a second call
// unchanged, but those to slotTextSelected, slotEditorTextChanged and
// slotEnableActionEvaluateExpression are not, and would then run twice for one signal.
void OrvanIDE::connectEditor(OrvanEditor *editor)
{
    connect(editor, &QsciScintilla::textChanged, this, &OrvanIDE::slotUpdateEditorTabMarking, Qt::UniqueConnection);
    connect(editor, &QsciScintilla::cursorPositionChanged, this, &OrvanIDE::slotEditorCursorPositionChanged,
            Qt::UniqueConnection);
    connect(editor, &QsciScintilla::selectionChanged, this, &OrvanIDE::slotEditorSelectionChanged,
            Qt::UniqueConnection);
    connect(editor, &QsciScintilla::linesChanged, this, &OrvanIDE::slotEditorLinesChanged, Qt::UniqueConnection);
    connect(editor, &OrvanEditor::signalOverwriteModeChanged, this, &OrvanIDE::slotEditorOverwriteModeChanged,
            Qt::UniqueConnection);
    connect(editor, &QsciScintilla::copyAvailable, this, &OrvanIDE::slotTextSelected);
    connect(editor, &QsciScintilla::textChanged, this, &OrvanIDE::slotEditorTextChanged);
    connect(editor, &OrvanEditor::signalToggleBreakpoint, this, &OrvanIDE::slotToggleBreakpoint, Qt::UniqueConnection);
    connect(editor, &OrvanEditor::signalEnableDisableBreakpoint, this, &OrvanIDE::slotEnableDisableBreakpointLine,
            Qt::UniqueConnection);
    connect(editor, &OrvanEditor::signalSetBreakpointCount, this, &OrvanIDE::slotSetBreakpointCount,
            Qt::UniqueConnection);
    connect(editor, &OrvanEditor::signalEvaluateExpression, this, &OrvanIDE::slotEvaluateExpression,
            Qt::UniqueConnection);
    connect(editor, &OrvanEditor::signalAddToWatch, this, &OrvanIDE::slotAddToWatch, Qt::UniqueConnection);
    connect(editor, &OrvanEditor::signalEvaluateString, this, &OrvanIDE::on_actionEvaluate_string_triggered,
            Qt::UniqueConnection);
    // Runs the other way, from the window to the editor: one emit reaches all connected editors,
    // so their evaluate actions change together.
    connect(this, &OrvanIDE::signalAllowEvaluateExpression, editor, &OrvanEditor::slotEnableActionEvaluateExpression);
    // The scroll bar reports here, not the editor, so in that slot sender() is the scroll bar.
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &OrvanIDE::slotEditorViewportChanged,
            Qt::UniqueConnection);
}

void OrvanIDE::slotUpdateEditorTabMarking()
{
    // The edited editor can be in the background. When the slot is called directly or by another
    // kind of sender, the cast gives null and the current editor is marked instead.
    auto *editor = qobject_cast<OrvanEditor *>(sender());
    m_views->markTab(editor ? editor : currentEditor());
}

void OrvanIDE::slotEditorTabChanged(int index)
{
    // Queued: a view that is no longer the active one reports an index of its own, which
    // would name another tab of the active view.
    if (auto *from = qobject_cast<EditorTabWidget *>(sender()); from && from != currentTabWidget())
        index = currentTabWidget()->currentIndex();
    // From here on the index belongs to the active view. If that view shows tab 0 and the other
    // one reports 3, the index passed on is 0.
    m_editActions->currentTabChanged(index);
    m_views->currentTabChanged(index);
    // fileNameOfTab looks in the active view, so it needs the corrected index. With no tab left
    // the index is -1 and the project view gets an empty name.
    emit signalUpdateCurrentEditorFilenameInProjectView(index >= 0 ? fileNameOfTab(index) : QString());
}

// Also when the current editor changes without a tab change: focus or a jump to a file moves
// to the other view, whose current tab stays the same.
void OrvanIDE::slotCurrentEditorAnnounced(OrvanEditor *editor)
{
    // A null editor means that none is current; view then stays null and the calls below report -1
    // and an empty name.
    EditorTabWidget *view = editor ? tabWidgetOfEditor(editor) : nullptr;
    // Drops an announcement that has been overtaken: the editor's view is no longer the active
    // one, and its tab index would be read against the wrong view.
    if (editor && view != currentTabWidget())
        return;
    // The tab holds the page, not the editor, so the index is looked up by the editor's parent
    // widget.
    m_editActions->currentTabChanged(view ? view->indexOf(editor->parentWidget()) : -1);
    emit signalUpdateCurrentEditorFilenameInProjectView(editor ? editor->fileName() : QString());
}

void OrvanIDE::slotMoveToOtherView()
{
    m_views->slotMoveToOtherView();
}

// sender() is valid just inside the running slot of this object, so it is read here and handed on
// as an argument.
void OrvanIDE::slotTabDropped(EditorTabBar *source, int fromIndex, int toIndex)
{
    m_views->slotTabDropped(sender(), source, fromIndex, toIndex);
}

void OrvanIDE::slotEditorTabMenuShow(const QPoint &position)
{
    m_tabMenu->popup(*m_views, qobject_cast<EditorTabWidget *>(sender()), position);
}

void OrvanIDE::slotTabBarClicked(int index)
{
    m_views->slotTabBarClicked(sender(), index);
}

void OrvanIDE::on_actionGoTo_triggered()
{
    m_views->showGoToWindow();
}

void OrvanIDE::slotEditorLinesChanged()
{
    OrvanEditor *current = currentEditor();
    if (current)
        m_status->updateLinesLabel(current);
    // An editor that is not the current one can change too, by a replace across files.
    auto *edited = qobject_cast<OrvanEditor *>(sender());
    // Breakpoints must follow the editor whose lines moved, while the lines label above shows the
    // current one. If a replace changes a background file, the label is refreshed for the current
    // editor and the breakpoints for the background one.
    m_breakpoints->followEditedLines(edited ? edited : current);
}
