#include "mainwindow/editing/EditorViews.h"

#include "app/theme/LiteralText.h"
#include "editor/EditorTabBar.h"
#include "editor/EditorTabWidget.h"
#include "editor/GoToWindow.h"
#include "editor/OrvanEditor.h"
#include "platform/ExactCaseFileInfo.h"

#include <QFileInfo>
#include <QLayout>
#include <QSplitter>

namespace {

bool sameFile(const QString &a, const QString &b)
{
    return ExactCaseFileInfo(a) == ExactCaseFileInfo(b);
}

bool samePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

} // namespace

EditorViews::EditorViews(EditorTabWidget *first, QWidget *window)
    : m_window(window)
    , m_first(first)
{
    QWidget *central = first->parentWidget();
    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setChildrenCollapsible(false);
    central->layout()->replaceWidget(first, m_splitter);

    m_second = new EditorTabWidget(m_splitter);
    m_second->setObjectName(QStringLiteral("secondEditorsTabWidget"));
    m_second->setTabsClosable(first->tabsClosable());
    m_second->setMovable(first->isMovable());
    m_second->setIconSize(first->iconSize());
    m_second->setDocumentMode(first->documentMode());
    m_second->tabBar()->setExpanding(false);
    m_second->hide();
    m_splitter->addWidget(first);
    m_splitter->addWidget(m_second);
    m_active = first;
    // The first view cannot be emptied by dragging; the second may give back its last tab.
    for (EditorTabWidget *view : {m_first, m_second}) {
        if (EditorTabBar *bar = view->editorTabBar())
            bar->setAllowSingleTabDrag(view == m_second);
    }
}

OrvanEditor *EditorViews::editorAt(QTabWidget *view, int index)
{
    QWidget *page = view ? view->widget(index) : nullptr;
    if (!page)
        return nullptr;
    const QList<OrvanEditor *> editors = page->findChildren<OrvanEditor *>(QString(), Qt::FindDirectChildrenOnly);
    return editors.isEmpty() ? nullptr : editors.last();
}

int EditorViews::indexOfEditor(QTabWidget *view, OrvanEditor *editor)
{
    if (!view || !editor)
        return -1;
    for (int i = 0; i < view->count(); ++i) {
        if (editorAt(view, i) == editor)
            return i;
    }
    return -1;
}

QList<int> EditorViews::tabIndices(EditorTabWidget *view)
{
    QList<int> tabs;
    for (int i = 0; view && i < view->count(); ++i)
        tabs << i;
    return tabs;
}

EditorTabWidget *EditorViews::currentTabWidget()
{
    // Closing the last tab of the first view leaves the second one with the editors: its
    // current editor is the one the window works on, not none.
    if (!m_active || m_active->count() == 0)
        m_active = m_first->count() == 0 && m_second->count() > 0 ? m_second : m_first;
    return m_active;
}

void EditorViews::setActiveView(EditorTabWidget *view)
{
    m_active = view;
}

bool EditorViews::setActiveViewFromWidget(QWidget *widget)
{
    if (!widget)
        return false;
    EditorTabWidget *view = nullptr;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == m_first || w == m_second) {
            view = static_cast<EditorTabWidget *>(w);
            break;
        }
    }
    if (!view)
        return false;
    if (view == m_active || view->count() == 0)
        return true;
    m_active = view;
    announceCurrentEditor();
    return true;
}

EditorTabWidget *EditorViews::otherTabWidget(EditorTabWidget *view) const
{
    return view == m_second ? m_first : m_second;
}

QList<EditorTabWidget *> EditorViews::editorTabWidgets() const
{
    return {m_first, m_second};
}

EditorTabWidget *EditorViews::tabWidgetOfEditor(OrvanEditor *editor) const
{
    for (EditorTabWidget *view : editorTabWidgets()) {
        if (indexOfEditor(view, editor) >= 0)
            return view;
    }
    return nullptr;
}

EditorTabWidget *EditorViews::tabWidgetOfTabBar(QTabBar *bar) const
{
    for (EditorTabWidget *view : editorTabWidgets()) {
        if (bar && view->tabBar() == bar)
            return view;
    }
    return nullptr;
}

EditorTabWidget *EditorViews::senderTabWidget(QObject *sender)
{
    for (EditorTabWidget *view : editorTabWidgets()) {
        if (sender && (sender == view || sender == view->tabBar()))
            return view;
    }
    return currentTabWidget();
}

void EditorViews::activateSenderView(QObject *sender)
{
    EditorTabWidget *view = senderTabWidget(sender);
    if (view->count() > 0)
        m_active = view;
}

QList<OrvanEditor *> EditorViews::allEditors() const
{
    QList<OrvanEditor *> editors;
    for (EditorTabWidget *view : editorTabWidgets()) {
        for (int i = 0; i < view->count(); ++i) {
            if (OrvanEditor *editor = editorAt(view, i))
                editors << editor;
        }
    }
    return editors;
}

OrvanEditor *EditorViews::currentEditor()
{
    EditorTabWidget *view = currentTabWidget();
    return view->count() == 0 ? nullptr : editorAt(view, view->currentIndex());
}

OrvanEditor *EditorViews::editorAtCurrentView(int index)
{
    return editorAt(currentTabWidget(), index);
}

int EditorViews::findEditorForFile(const QString &name)
{
    for (EditorTabWidget *view : editorTabWidgets()) {
        for (int i = view->count() - 1; i >= 0; --i) {
            if (OrvanEditor *editor = editorAt(view, i); editor && sameFile(editor->fileName(), name)) {
                m_active = view;
                return i;
            }
        }
    }
    return -1;
}

OrvanEditor *EditorViews::findEditorIndex(const QString &name) const
{
    for (OrvanEditor *editor : allEditors()) {
        if (sameFile(editor->fileName(), name))
            return editor;
    }
    return nullptr;
}

bool EditorViews::activateFileTab(const QString &name)
{
    OrvanEditor *editor = findEditorIndex(name);
    if (!editor)
        return false;
    showInView(tabWidgetOfEditor(editor), indexOfEditor(tabWidgetOfEditor(editor), editor));
    return true;
}

int EditorViews::findFileTab(const QString &name, int preferredIndex)
{
    EditorTabWidget *active = currentTabWidget();
    if (preferredIndex >= 0 && preferredIndex < active->count()) {
        if (OrvanEditor *editor = editorAt(active, preferredIndex); editor && editor->fileName() == name)
            return preferredIndex;
    }
    for (EditorTabWidget *view : editorTabWidgets()) {
        for (int i = 0; i < view->count(); ++i) {
            OrvanEditor *editor = editorAt(view, i);
            if (!editor)
                continue;
            const QString file = editor->fileName();
            if (file.compare(name, Qt::CaseInsensitive) == 0 || (!file.isEmpty() && samePath(file, name))) {
                m_active = view;
                return i;
            }
        }
    }
    if (QFileInfo(name).isFile())
        return findEditorForFile(nativeFilePath(ExactCaseFileInfo(name)));
    return -1;
}

OrvanEditor *EditorViews::activateEditorOfFile(const QString &path, int tabHint)
{
    auto editorIn = [](QTabWidget *view, int index) -> OrvanEditor * {
        QWidget *page = view ? view->widget(index) : nullptr;
        return page ? page->findChild<OrvanEditor *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    };
    EditorTabWidget *active = currentTabWidget();
    if (OrvanEditor *editor = editorIn(active, tabHint); editor && samePath(editor->fileName(), path)) {
        active->setCurrentIndex(tabHint);
        return editor;
    }
    for (EditorTabWidget *view : editorTabWidgets()) {
        for (int i = 0; i < view->count(); ++i) {
            if (OrvanEditor *editor = editorIn(view, i); editor && samePath(editor->fileName(), path)) {
                showInView(view, i);
                return editor;
            }
        }
    }
    return nullptr;
}

void EditorViews::showInView(EditorTabWidget *view, int index)
{
    const bool otherView = view != m_active;
    m_active = view;
    view->setCurrentIndex(index);
    // The tab may have been that view's current one already: then no tab change tells the
    // followers that the current editor is another now.
    if (otherView)
        announceCurrentEditor();
}

int EditorViews::addPage(QWidget *page, const QString &title, const QString &toolTip)
{
    EditorTabWidget *view = currentTabWidget();
    const int index = view->addTab(page, title);
    m_tabHistory.addPage(page);
    // The tip is a file's path: one that looks like markup is shown as written.
    view->setTabToolTip(index, LiteralText::forAutoText(toolTip));
    return index;
}

void EditorViews::removeTabAt(int index)
{
    EditorTabWidget *view = currentTabWidget();
    const bool wasCurrent = index == view->currentIndex();
    QWidget *page = view->widget(index);
    view->removeTab(index);
    m_tabHistory.removePage(page, wasCurrent);
    if (page)
        page->deleteLater();
    updateViewSplit();
    // The closed editor's fields must not stay on show, also when no editor is left.
    announceCurrentEditor();
}

void EditorViews::updateViewSplit()
{
    if (m_second->count() > 0) {
        if (m_second->isHidden()) {
            m_second->show();
            const QList<int> sizes = m_splitter->sizes();
            const int width = m_splitter->width();
            if (sizes.size() == 2 && sizes.at(1) < width / 4)
                m_splitter->setSizes({width / 2, width / 2});
        }
    } else {
        if (!m_second->isHidden())
            m_second->hide();
        if (m_active == m_second)
            m_active = m_first;
    }
}

void EditorViews::moveTab(EditorTabWidget *from, int index, EditorTabWidget *to, int position)
{
    if (!from || !to || from == to)
        return;
    QWidget *page = from->widget(index);
    if (!page)
        return;
    const QString text = from->tabText(index);
    const QString toolTip = from->tabToolTip(index);
    from->removeTab(index);
    if (position < 0 || position > to->count())
        position = to->count();
    const int at = to->insertTab(position, page, text);
    to->setTabToolTip(at, toolTip);
    to->setCurrentIndex(at);
    updateViewSplit();
    m_active = to;
    if (OrvanEditor *editor = editorAt(to, at)) {
        editor->setFocus();
        announceCurrentEditor();
    }
    noteTabActivated(to->currentIndex());
}

void EditorViews::slotMoveToOtherView()
{
    EditorTabWidget *view = currentTabWidget();
    if (view == m_first && view->count() < 2)
        return;
    moveTab(view, view->currentIndex(), otherTabWidget(view), -1);
}

void EditorViews::slotTabDropped(QObject *targetBar, EditorTabBar *source, int fromIndex, int toIndex)
{
    moveTab(tabWidgetOfTabBar(source), fromIndex, tabWidgetOfTabBar(qobject_cast<QTabBar *>(targetBar)), toIndex);
}

void EditorViews::slotTabBarClicked(QObject *sender, int index)
{
    EditorTabWidget *view = senderTabWidget(sender);
    m_active = view;
    // The clicked tab becomes the current one only after this signal.
    if (OrvanEditor *editor = editorAt(view, index)) {
        editor->setFocus();
        emit signalCurrentEditorChanged(editor);
    }
}

void EditorViews::noteTabActivated(int index)
{
    m_tabHistory.noteTabActivated(currentTabWidget(), index);
}

void EditorViews::currentTabChanged(int index)
{
    if (currentEditor()) {
        updateGoToWindow();
        announceCurrentEditor();
    }
    noteTabActivated(index);
}

void EditorViews::markTab(OrvanEditor *editor)
{
    EditorTabWidget *view = tabWidgetOfEditor(editor);
    const int index = indexOfEditor(view, editor);
    if (index < 0)
        return;
    QString text = view->tabText(index);
    const bool marked = text.endsWith(QLatin1Char('*'));
    if (editor->isTextModified() && !marked)
        view->setTabText(index, text + QLatin1Char('*'));
    else if (!editor->isTextModified() && marked)
        view->setTabText(index, text.chopped(1));
}

void EditorViews::announceCurrentEditor()
{
    emit signalCurrentEditorChanged(currentEditor());
}

void EditorViews::updateGoToWindow()
{
    if (!m_goToWindow) {
        m_goToWindow = new GoToWindow(m_window);
        m_goToWindow->setWindowFlags(m_goToWindow->windowFlags() & ~Qt::WindowContextHelpButtonHint);
        connect(m_goToWindow, &GoToWindow::signalGoToLine, this, &EditorViews::signalGoToLine);
    }
    if (currentTabWidget()->currentIndex() < 0)
        m_goToWindow->hide();
    OrvanEditor *editor = currentEditor();
    int line = 0;
    int index = 0;
    if (editor)
        editor->getCursorPosition(&line, &index);
    m_goToWindow->setCurrentLine(line);
    m_goToWindow->setLineCount(editor ? editor->lines() : 0);
}

void EditorViews::showGoToWindow()
{
    updateGoToWindow();
    m_goToWindow->show();
    m_goToWindow->focusLineEdit();
}

void EditorViews::hideGoToWindow()
{
    if (m_goToWindow)
        m_goToWindow->hide();
}
