#include "mainwindow/editing/OpenEditors.h"

#include "app/settings/WorkspaceSettings.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/editing/EditorViews.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QSplitter>

OpenEditors::OpenEditors(OrvanIDE &window, EditorViews &views)
    : m_window(window)
    , m_views(views)
{
}

EditorFilesState OpenEditors::editorFilesState() const
{
    EditorFilesState state;
    if (OrvanEditor *current = m_views.currentEditor(); current && QFileInfo(current->fileName()).isAbsolute())
        state.visibleFile = current->fileName();
    EditorTabWidget *second = m_views.secondView();
    if (second->count() > 0) {
        auto *page = second->currentWidget();
        auto *current = page ? page->findChild<OrvanEditor *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (current && QFileInfo(current->fileName()).isAbsolute())
            state.visibleFile2 = current->fileName();
        if (const QList<int> sizes = m_views.splitter()->sizes();
            sizes.size() == 2 && sizes.at(0) > 0 && sizes.at(1) > 0) {
            state.viewWidth1 = sizes.at(0);
            state.viewWidth2 = sizes.at(1);
        }
    }
    int viewNumber = 1;
    for (EditorTabWidget *view : m_views.editorTabWidgets()) {
        for (int i = 0; i < view->count(); ++i) {
            auto *editor = view->widget(i)->findChild<OrvanEditor *>(QString(), Qt::FindDirectChildrenOnly);
            if (!editor || !QFileInfo(editor->fileName()).isAbsolute())
                continue;
            EditorFileEntry entry;
            entry.name = editor->fileName();
            entry.view = viewNumber;
            editor->getCursorPosition(&entry.cursorLine, &entry.cursorPosition);
            entry.scrollX = editor->horizontalScrollBar() ? editor->horizontalScrollBar()->value() : 0;
            entry.scrollY = editor->verticalScrollBar() ? editor->verticalScrollBar()->value() : 0;
            editor->getSelection(&entry.lineFrom, &entry.indexFrom, &entry.lineTo, &entry.indexTo);
            state.files << entry;
        }
        ++viewNumber;
    }
    return state;
}

void OpenEditors::restoreEditorFiles(const EditorFilesState &state)
{
    EditorTabWidget *first = m_views.firstView();
    EditorTabWidget *second = m_views.secondView();
    if (!state.files.isEmpty()) {
        m_window.showStatusInfo(OrvanIDE::tr("Loading files..."));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    for (const EditorFileEntry &entry : state.files) {
        m_views.setActiveView(first);
        if (!m_window.loadFile(entry.name, qMax(0, entry.scrollY)))
            continue;
        OrvanEditor *editor = m_views.editorAtCurrentView(first->count() - 1);
        if (!editor)
            continue;
        if (entry.lineFrom >= 0)
            editor->setSelection(entry.lineFrom, entry.indexFrom, entry.lineTo, entry.indexTo);
        else
            editor->setCursorPosition(entry.cursorLine, entry.cursorPosition);
        if (entry.scrollX >= 0)
            editor->horizontalScrollBar()->setValue(entry.scrollX);
        if (entry.scrollY >= 0)
            editor->verticalScrollBar()->setValue(entry.scrollY);
    }
    if (!state.files.isEmpty())
        m_window.showStatusInfo(OrvanIDE::tr("Finished loading files."));

    // Every file opened in the first view; those of the second move there, as long as the
    // first keeps a tab.
    for (const EditorFileEntry &entry : state.files) {
        if (entry.view != 2)
            continue;
        if (first->count() < 2)
            break;
        OrvanEditor *editor = m_views.findEditorIndex(entry.name);
        if (editor && m_views.tabWidgetOfEditor(editor) == first)
            m_views.moveTab(first, first->indexOf(editor->parentWidget()), second,
                            second->count());
    }
    if (!state.visibleFile2.isEmpty()) {
        OrvanEditor *editor = m_views.findEditorIndex(state.visibleFile2);
        if (editor && m_views.tabWidgetOfEditor(editor) == second)
            second->setCurrentIndex(second->indexOf(editor->parentWidget()));
    }
    if (second->count() > 0 && state.viewWidth1 > 0 && state.viewWidth2 > 0)
        m_views.splitter()->setSizes({state.viewWidth1, state.viewWidth2});

    m_views.setActiveView(first);
    if (!state.visibleFile.isEmpty()) {
        if (const int index = m_views.findEditorForFile(state.visibleFile); index >= 0)
            first->setCurrentIndex(index);
    }
    if (OrvanEditor *editor = m_views.currentEditor()) {
        editor->setFocus();
        m_views.announceCurrentEditor();
    }
}
