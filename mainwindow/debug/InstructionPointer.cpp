/*
 * Marks the line where the program stopped in its editor and switches the evaluation actions and
 * views on or off. A stop position goes through show(), which finds or loads the file, sets the
 * marker and notes file and line in the shared ControlState; clear() reads these two back to find
 * the marker again. The noted line doubles as the flag for a known position: -1 means there is
 * none.
 */
#include "mainwindow/debug/InstructionPointer.h"

#include "editor/OrvanEditor.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "platform/ExactCaseFileInfo.h"
#include "ui_OrvanIDE.h"
#include "views/OrvanViewMemory.h"
#include "views/OrvanViewString.h"
#include "views/OrvanViewVariableWatch.h"

InstructionPointer::InstructionPointer(OrvanIDE &window, Ui::OrvanIDE &ui, ControlState &control, DockViews &docks)
    : m_window(window)
    , m_ui(ui)
    , m_control(control)
    , m_docks(docks)
{
}

void InstructionPointer::show(const QString &file, int line)
{
    const ExactCaseFileInfo info(file);
    const QString path = nativeFilePath(info);
    OrvanEditor *editor = m_window.activateEditorOfFile(path, -1);
    // An editor that already holds the file is reused; only without one is the file loaded, and
    // the new editor is then the current one.
    if (!editor) {
        if (!m_window.loadFile(path, 0)) {
            m_window.logInfo(OrvanIDE::tr("Error loading file \"%1\"").arg(path.toHtmlEscaped()), true, 2);
            // With -1 noted, a later clear() looks for no marker, and callers can tell that
            // showing failed.
            m_control.instructionPointerLine = -1;
            return;
        }
        m_window.setLastEditorDirectory(path);
        editor = m_window.currentEditor();
    }
    if (!editor)
        return;
    // The name comes from the editor, not from the argument, so clear() searches by the name the
    // editor goes by.
    m_control.instructionPointerFile = ExactCaseFileInfo(editor->fileName());
    editor->addMarker(line, 0, 0);
    m_control.instructionPointerLine = line;
    // A negative line is noted but allows no evaluation.
    if (line >= 0)
        setEvaluationAvailable(true);
}

void InstructionPointer::clear()
{
    if (m_control.instructionPointerLine >= 0) {
        if (OrvanEditor *editor = m_window.findEditorIndex(nativeFilePath(m_control.instructionPointerFile)))
            editor->removeInstructionPointer();
        // A closed file took its marker with it: the line is forgotten all the same.
        m_control.instructionPointerLine = -1;
    }
    emit m_window.signalBasicInstructionPointerDeleted();
}

void InstructionPointer::setEvaluationAvailable(bool available)
{
    emit m_window.signalAllowEvaluateExpression(available);
    for (QAction *action : {m_ui.actionEvaluate_expression, m_ui.actionAdd_to_watch, m_ui.actionEvaluate_string})
        action->setEnabled(available);
    // A view may not exist, so each pointer is tested before use.
    for (OrvanViewVariableWatch *view : {m_docks.quickWatchView(), m_docks.watchView()}) {
        if (view)
            view->setRefreshEnabled(available);
    }
    if (OrvanViewMemory *view = m_docks.flashMemoryView())
        view->setInputsEnabled(available);
    if (OrvanViewString *view = m_docks.stringView())
        view->setInputsEnabled(available);
}
