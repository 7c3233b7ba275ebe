#pragma once

#include "mainwindow/editing/TabHistory.h"

#include <QList>
#include <QObject>

class EditorTabBar;
class EditorTabWidget;
class GoToWindow;
class OrvanEditor;
class QSplitter;
class QTabBar;
class QTabWidget;
class QWidget;

// The two editor views side by side: which one is active, finding editors and files in them,
// moving tabs between them, the history of used tabs and the go-to-line window. Tab indices
// always refer to the active view.
class EditorViews : public QObject
{
    Q_OBJECT
public:
    // Puts a splitter in the place of the first view, with the second, hidden, beside it.
    EditorViews(EditorTabWidget *first, QWidget *window);

    // The editor of a view's tab, null when there is none.
    static OrvanEditor *editorAt(QTabWidget *view, int index);
    static int indexOfEditor(QTabWidget *view, OrvanEditor *editor);
    static QList<int> tabIndices(EditorTabWidget *view);

    EditorTabWidget *firstView() const { return m_first; }
    EditorTabWidget *secondView() const { return m_second; }
    QSplitter *splitter() const { return m_splitter; }

    // The active view; the first one when the second has no tabs.
    EditorTabWidget *currentTabWidget();
    void setActiveView(EditorTabWidget *view);
    // Makes the view that holds the widget the active one; false when no view holds it.
    bool setActiveViewFromWidget(QWidget *widget);
    EditorTabWidget *otherTabWidget(EditorTabWidget *view) const;
    QList<EditorTabWidget *> editorTabWidgets() const;
    EditorTabWidget *tabWidgetOfEditor(OrvanEditor *editor) const;
    EditorTabWidget *tabWidgetOfTabBar(QTabBar *bar) const;
    // The view that is, or whose tab bar is, the sender; the active view for any other sender.
    EditorTabWidget *senderTabWidget(QObject *sender);
    void activateSenderView(QObject *sender);

    QList<OrvanEditor *> allEditors() const;
    OrvanEditor *currentEditor();
    OrvanEditor *editorAtCurrentView(int index);
    // The tab of a file in either view, the last tab first; its view becomes the active one.
    int findEditorForFile(const QString &name);
    OrvanEditor *findEditorIndex(const QString &name) const;
    bool activateFileTab(const QString &name);
    int findFileTab(const QString &name, int preferredIndex);
    // The editor of a file in either view, the tab hint tried first in the active view; its view
    // becomes the active one and its tab the current one.
    OrvanEditor *activateEditorOfFile(const QString &path, int tabHint);

    // A new tab of the active view for a page; its index.
    int addPage(QWidget *page, const QString &title, const QString &toolTip);
    void removeTabAt(int index);
    void moveTab(EditorTabWidget *from, int index, EditorTabWidget *to, int position);
    void slotMoveToOtherView();
    void slotTabDropped(QObject *targetBar, EditorTabBar *source, int fromIndex, int toIndex);
    void slotTabBarClicked(QObject *sender, int index);
    void updateViewSplit();
    void noteTabActivated(int index);
    // The tab at the index became the current one of the active view.
    void currentTabChanged(int index);
    // Adds or removes the "*" of the editor's tab as its text is modified or not.
    void markTab(OrvanEditor *editor);
    // Tells the followers of the current editor which one it is; null when no editor is left.
    void announceCurrentEditor();

    void updateGoToWindow();
    void showGoToWindow();
    void hideGoToWindow();

signals:
    // Null when the active view has no editor.
    void signalCurrentEditorChanged(OrvanEditor *editor);
    // A line counted from 1 that the go-to window asks for.
    void signalGoToLine(qlonglong line);

private:
    // Makes the tab the current one of the view, and the view the active one.
    void showInView(EditorTabWidget *view, int index);

    QWidget *m_window;
    EditorTabWidget *m_first;
    EditorTabWidget *m_second;
    QSplitter *m_splitter;
    EditorTabWidget *m_active;
    TabHistory m_tabHistory;
    GoToWindow *m_goToWindow = nullptr;
};
