#include "mainwindow/OrvanIDE.h"

#include "app/theme/Theme.h"
#include "editor/EditorTabBar.h"
#include "editor/EditorTabWidget.h"
#include "editor/GoToWindow.h"
#include "editor/OrvanEditor.h"
#include "platform/ExactCaseFileInfo.h"
#include "ui_OrvanIDE.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>

// The two editor views: creating tabs, finding their editors, moving tabs between the views,
// the history of used tabs and the "*" mark.

namespace {

OrvanEditor *editorAt(QTabWidget *view, int index)
{
    QWidget *page = view ? view->widget(index) : nullptr;
    if (!page)
        return nullptr;
    const QList<OrvanEditor *> editors = page->findChildren<OrvanEditor *>(QString(), Qt::FindDirectChildrenOnly);
    return editors.isEmpty() ? nullptr : editors.last();
}

int indexOfEditor(QTabWidget *view, OrvanEditor *editor)
{
    if (!view || !editor)
        return -1;
    for (int i = 0; i < view->count(); ++i) {
        if (editorAt(view, i) == editor)
            return i;
    }
    return -1;
}

bool sameFile(const QString &a, const QString &b)
{
    return ExactCaseFileInfo(a) == ExactCaseFileInfo(b);
}

} // namespace

void OrvanIDE::setupEditorViews()
{
    m_viewSplitter = new QSplitter(Qt::Horizontal, ui->centralWidget);
    m_viewSplitter->setChildrenCollapsible(false);
    ui->centralWidget->layout()->replaceWidget(ui->editorsTabWidget, m_viewSplitter);

    m_secondTabWidget = new EditorTabWidget(m_viewSplitter);
    m_secondTabWidget->setObjectName(QStringLiteral("secondEditorsTabWidget"));
    m_secondTabWidget->setTabsClosable(ui->editorsTabWidget->tabsClosable());
    m_secondTabWidget->setMovable(ui->editorsTabWidget->isMovable());
    m_secondTabWidget->setIconSize(ui->editorsTabWidget->iconSize());
    m_secondTabWidget->setDocumentMode(ui->editorsTabWidget->documentMode());
    m_secondTabWidget->tabBar()->setExpanding(false);
    m_secondTabWidget->hide();
    m_viewSplitter->addWidget(ui->editorsTabWidget);
    m_viewSplitter->addWidget(m_secondTabWidget);
    m_activeTabWidget = ui->editorsTabWidget;

    for (EditorTabWidget *view : editorTabWidgets()) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, &OrvanIDE::slotEditorTabMenuShow,
                Qt::UniqueConnection);
        connect(view, &QTabWidget::currentChanged, this, &OrvanIDE::slotEditorTabChanged, Qt::QueuedConnection);
        connect(view, &QTabWidget::tabCloseRequested, this, &OrvanIDE::slotCloseEditTab, Qt::QueuedConnection);
        connect(view, &QTabWidget::tabBarClicked, this, &OrvanIDE::slotTabBarClicked, Qt::UniqueConnection);
        if (EditorTabBar *bar = view->editorTabBar()) {
            connect(bar, &EditorTabBar::signalTabDropped, this, &OrvanIDE::slotTabDropped, Qt::UniqueConnection);
            // The first view cannot be emptied by dragging; the second may give back its last tab.
            bar->setAllowSingleTabDrag(view == m_secondTabWidget);
        }
    }
}

void OrvanIDE::buildTabContextMenu()
{
    m_tabContextMenu = new QMenu(ui->editorsTabWidget);
    QMenu *menu = m_tabContextMenu;
    menu->addAction(ui->actionClose_file);
    connect(menu->addAction(tr("Close all except this")), &QAction::triggered, this,
            &OrvanIDE::slotCloseAllTabsExceptThis);
    connect(menu->addAction(tr("Close all to the left")), &QAction::triggered, this,
            &OrvanIDE::slotCloseAllTabsToTheLeft);
    connect(menu->addAction(tr("Close all to the right")), &QAction::triggered, this,
            &OrvanIDE::slotCloseAllTabsToTheRight);
    menu->addSeparator();
    menu->addAction(ui->actionSave_file);
    menu->addSeparator();
    m_moveToOtherViewAction = menu->addAction(tr("Move to the second view"));
    m_moveToOtherViewAction->setObjectName(QStringLiteral("moveToOtherViewAction"));
    connect(m_moveToOtherViewAction, &QAction::triggered, this, &OrvanIDE::slotMoveToOtherView);
    menu->addSeparator();
    QIcon refresh;
    refresh.addPixmap(Theme::loadPixmap(QStringLiteral(":icons/16x16/refresh.png")));
    refresh.addPixmap(Theme::loadPixmap(QStringLiteral(":icons/24x24/refresh.png")));
    QAction *reload = menu->addAction(refresh, tr("Reload file"));
    reload->setObjectName(QStringLiteral("reloadFileAction"));
    connect(reload, &QAction::triggered, this, &OrvanIDE::slotReloadFile);
    menu->addSeparator();
    // The project view and the code navigator come with the tool views; until then the entries say so.
    m_addToProjectViewAction = menu->addAction(tr("Add to project view"));
    connect(m_addToProjectViewAction, &QAction::triggered, this,
            [this] { notAvailableYet(m_addToProjectViewAction->text()); });
    m_addToCodeNavigatorAction = menu->addAction(tr("Add to code navigator"));
    connect(m_addToCodeNavigatorAction, &QAction::triggered, this,
            [this] { notAvailableYet(m_addToCodeNavigatorAction->text()); });
    menu->addSeparator();
    connect(menu->addAction(tr("Copy filename to clipboard")), &QAction::triggered, this,
            &OrvanIDE::slotCopyFileNameToClipboard);
    connect(menu->addAction(tr("Copy file path to clipboard")), &QAction::triggered, this,
            &OrvanIDE::slotCopyFilePathToClipboard);
    connect(menu->addAction(tr("Copy full file path to clipboard")), &QAction::triggered, this,
            &OrvanIDE::slotCopyFullFilePathToClipboard);
    menu->addSeparator();
    connect(menu->addAction(tr("Open folder in explorer")), &QAction::triggered, this,
            &OrvanIDE::slotOpenFileFolderInExplorer);
    menu->addSeparator();
    connect(menu->addAction(tr("File properties")), &QAction::triggered, this, &OrvanIDE::slotShowFileProperties);
}

EditorTabWidget *OrvanIDE::otherTabWidget(EditorTabWidget *view) const
{
    return view == m_secondTabWidget ? ui->editorsTabWidget : m_secondTabWidget;
}

QList<EditorTabWidget *> OrvanIDE::editorTabWidgets() const
{
    // A window that only handed its file to the running instance never built its views.
    QList<EditorTabWidget *> views;
    if (ui && ui->editorsTabWidget)
        views << ui->editorsTabWidget;
    if (m_secondTabWidget)
        views << m_secondTabWidget;
    return views;
}

EditorTabWidget *OrvanIDE::tabWidgetOfEditor(OrvanEditor *editor) const
{
    for (EditorTabWidget *view : editorTabWidgets()) {
        if (indexOfEditor(view, editor) >= 0)
            return view;
    }
    return nullptr;
}

EditorTabWidget *OrvanIDE::tabWidgetOfTabBar(QTabBar *bar) const
{
    for (EditorTabWidget *view : editorTabWidgets()) {
        if (bar && view->tabBar() == bar)
            return view;
    }
    return nullptr;
}

EditorTabWidget *OrvanIDE::senderTabWidget()
{
    QObject *from = sender();
    for (EditorTabWidget *view : editorTabWidgets()) {
        if (from && (from == view || from == view->tabBar()))
            return view;
    }
    return currentTabWidget();
}

void OrvanIDE::activateSenderView()
{
    EditorTabWidget *view = senderTabWidget();
    if (view->count() > 0)
        m_activeTabWidget = view;
}

QList<OrvanEditor *> OrvanIDE::allEditors() const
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

void OrvanIDE::applySettingsToAllEditors()
{
    for (OrvanEditor *editor : allEditors())
        applyEditorSettings(editor, false);
}

int OrvanIDE::findEditorForFile(const QString &name)
{
    for (EditorTabWidget *view : editorTabWidgets()) {
        for (int i = view->count() - 1; i >= 0; --i) {
            if (OrvanEditor *editor = editorAt(view, i); editor && sameFile(editor->fileName(), name)) {
                m_activeTabWidget = view;
                return i;
            }
        }
    }
    return -1;
}

OrvanEditor *OrvanIDE::findEditorIndex(const QString &name) const
{
    for (OrvanEditor *editor : allEditors()) {
        if (sameFile(editor->fileName(), name))
            return editor;
    }
    return nullptr;
}

bool OrvanIDE::activateFileTab(const QString &name)
{
    OrvanEditor *editor = findEditorIndex(name);
    if (!editor)
        return false;
    EditorTabWidget *view = tabWidgetOfEditor(editor);
    m_activeTabWidget = view;
    view->setCurrentIndex(indexOfEditor(view, editor));
    return true;
}

int OrvanIDE::findFileTab(const QString &name, int preferredIndex)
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
            if (file.compare(name, Qt::CaseInsensitive) == 0
                || (!file.isEmpty()
                    && QFileInfo(file).absoluteFilePath().compare(QFileInfo(name).absoluteFilePath(), Qt::CaseInsensitive)
                           == 0)) {
                m_activeTabWidget = view;
                return i;
            }
        }
    }
    if (QFileInfo(name).isFile())
        return findEditorForFile(nativeFilePath(ExactCaseFileInfo(name)));
    return -1;
}

OrvanEditor *OrvanIDE::editorAtCurrentView(int index)
{
    return editorAt(currentTabWidget(), index);
}

OrvanEditor *OrvanIDE::currentEditor()
{
    EditorTabWidget *view = currentTabWidget();
    return view->count() == 0 ? nullptr : editorAt(view, view->currentIndex());
}

QList<int> OrvanIDE::tabIndices(EditorTabWidget *view)
{
    QList<int> tabs;
    for (int i = 0; view && i < view->count(); ++i)
        tabs << i;
    return tabs;
}

void OrvanIDE::createEditor(const QString &name, const QString &text, bool utf8, int firstLine)
{
    const ExactCaseFileInfo info(name);
    const QString nativeName = nativeFilePath(info);
    EditorTabWidget *view = currentTabWidget();
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    const int index = view->addTab(page, info.fileName());
    m_tabHistory << page;
    view->setTabToolTip(index, nativeName);
    ui->actionGoTo->setEnabled(true);

    const bool dark = Theme::themeFromName(m_settings.theme) == 1;
    auto *editor = new OrvanEditor(page, m_settings.editorFont, m_settings.syntaxHighlighting && isOrvanFile(nativeName),
                                   m_settings.showLineNumbers,
                                   dark ? m_settings.syntaxStylesDark : m_settings.syntaxStyles,
                                   dark ? m_settings.wordMarkerColorDark : m_settings.wordMarkerColor,
                                   m_settings.autoRemoveTrailingSpaces, false);
    editor->setColors(Theme::editorColors());
    editor->setMenuIcons(setEditorActionIcons());
    editor->setFileName(nativeName);
    if (info.exists())
        editor->setLastModified(info.lastModified());
    editor->setFunctionKeywords(m_functionKeywords);
    editor->setInstructionKeywords(m_instructionKeywords);
    editor->setTabWidth(m_settings.tabSize);
    editor->setIndentationsUseTabs(m_settings.insertTab);
    editor->setEolVisibility(m_settings.showLineBreakCharacters);
    layout->addWidget(editor);
    editor->setWritesUtf8(utf8);
    editor->setTextDetectEol(text);
    editor->setFirstVisibleLine(firstLine);
    editor->setCursorPosition(firstLine, 0);
    editor->setModified(false);
    editor->enableLexerTracking();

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
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &OrvanIDE::slotEditorViewportChanged,
            Qt::UniqueConnection);

    applyEditorSettings(editor, true);
    ui->actionPaste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    updateLinesLabel(editor);
    updateSelectionLabel(editor);
    updateModeLabel(editor);
    view->setCurrentIndex(index);
    editor->setFocus();
    editor->rebuildCommentBlocks();
}

void OrvanIDE::applyEditorSettings(OrvanEditor *editor, bool force)
{
    if (editor->tabWidth() != m_settings.tabSize)
        editor->setTabWidth(m_settings.tabSize);
    if (editor->indentationsUseTabs() != m_settings.insertTab)
        editor->setIndentationsUseTabs(m_settings.insertTab);
    if (editor->eolVisibility() != m_settings.showLineBreakCharacters)
        editor->setEolVisibility(m_settings.showLineBreakCharacters);
    editor->setLineNumbersShown(m_settings.showLineNumbers);
    if (editor->autoIndent() != m_settings.autoIndent)
        editor->setAutoIndent(m_settings.autoIndent);
    editor->setRemoveTrailingBlanksOnReturn(m_settings.autoRemoveTrailingSpaces);

    const bool highlighting = m_settings.syntaxHighlighting && isOrvanFile(editor->fileName());
    const bool dark = Theme::themeFromName(m_settings.theme) == 1;
    const SyntaxStyleList &styles = dark ? m_settings.syntaxStylesDark : m_settings.syntaxStyles;
    if (!force && editor->lexerHighlighting() == highlighting && !editor->stylesDiffer(styles))
        return;
    editor->applyStyles(m_settings.editorFont, highlighting, styles,
                        dark ? m_settings.wordMarkerColorDark : m_settings.wordMarkerColor);
    editor->restyle();
}

void OrvanIDE::markTab(OrvanEditor *editor)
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

void OrvanIDE::slotUpdateEditorTabMarking()
{
    auto *editor = qobject_cast<OrvanEditor *>(sender());
    markTab(editor ? editor : currentEditor());
}

void OrvanIDE::slotEditorTabChanged(int index)
{
    EditorTabWidget *view = currentTabWidget();
    // Queued: a view that is no longer the active one reports an index of its own, which
    // would name another tab of the active view.
    if (auto *from = qobject_cast<EditorTabWidget *>(sender()); from && from != view)
        index = view->currentIndex();
    const QString file = index >= 0 ? fileNameOfTab(index) : QString();
    if (view->count() > 0 && index != -1) {
        const QString bareName = QFileInfo(file).fileName();
        ui->actionAdd_currently_used_file->setVisible(true);
        ui->actionAdd_currently_used_file->setEnabled(bareName.endsWith(QLatin1String(".orv"), Qt::CaseInsensitive));
        ui->actionAdd_all_opened_files->setEnabled(true);
        ui->actionAdd_currently_used_file->setText(tr("Add \"%1\"").arg(bareName));
    } else {
        ui->actionAdd_currently_used_file->setVisible(false);
        ui->actionAdd_all_opened_files->setEnabled(false);
    }
    if (OrvanEditor *editor = currentEditor()) {
        slotTextSelected(editor->hasSelectedText());
        slotEditorTextChanged();
        updateGoToWindow();
        updateLinesLabel(editor);
        updateCursorLabel(editor);
        updateSelectionLabel(editor);
        updateModeLabel(editor);
    }
    noteTabActivated(index);
}

void OrvanIDE::updateViewSplit()
{
    if (!m_secondTabWidget)
        return;
    if (m_secondTabWidget->count() > 0) {
        if (m_secondTabWidget->isHidden()) {
            m_secondTabWidget->show();
            const QList<int> sizes = m_viewSplitter->sizes();
            const int width = m_viewSplitter->width();
            if (sizes.size() == 2 && sizes.at(1) < width / 4)
                m_viewSplitter->setSizes({width / 2, width / 2});
        }
    } else {
        if (!m_secondTabWidget->isHidden())
            m_secondTabWidget->hide();
        if (m_activeTabWidget == m_secondTabWidget)
            m_activeTabWidget = ui->editorsTabWidget;
    }
}

void OrvanIDE::moveTab(EditorTabWidget *from, int index, EditorTabWidget *to, int position)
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
    m_activeTabWidget = to;
    if (OrvanEditor *editor = editorAt(to, at)) {
        editor->setFocus();
        updateLinesLabel(editor);
    }
    noteTabActivated(to->currentIndex());
}

void OrvanIDE::slotMoveToOtherView()
{
    EditorTabWidget *view = currentTabWidget();
    if (view == ui->editorsTabWidget && view->count() < 2)
        return;
    moveTab(view, view->currentIndex(), otherTabWidget(view), -1);
}

void OrvanIDE::slotTabDropped(EditorTabBar *source, int fromIndex, int toIndex)
{
    EditorTabWidget *target = tabWidgetOfTabBar(qobject_cast<QTabBar *>(sender()));
    moveTab(tabWidgetOfTabBar(source), fromIndex, target, toIndex);
}

void OrvanIDE::slotEditorTabMenuShow(const QPoint &position)
{
    if (auto *view = qobject_cast<EditorTabWidget *>(sender()))
        m_activeTabWidget = view;
    EditorTabWidget *view = currentTabWidget();
    const int index = view->tabBar()->tabAt(view->tabBar()->mapFrom(view, position));
    if (index < 0)
        return;
    view->setCurrentIndex(index);
    OrvanEditor *editor = editorAt(view, index);
    if (!editor)
        return;
    editor->setFocus();
    const QString file = editor->fileName();
    m_addToProjectViewAction->setEnabled(file.endsWith(QLatin1String(".orv"), Qt::CaseInsensitive));
    m_addToCodeNavigatorAction->setEnabled(isOrvanFile(file));
    const bool inSecond = view == m_secondTabWidget;
    m_moveToOtherViewAction->setText(inSecond ? tr("Move back to the first view") : tr("Move to the second view"));
    m_moveToOtherViewAction->setEnabled(inSecond || view->count() > 1);
    m_tabContextMenu->popup(view->mapToGlobal(position));
}

void OrvanIDE::slotTabBarClicked(int index)
{
    EditorTabWidget *view = senderTabWidget();
    m_activeTabWidget = view;
    if (OrvanEditor *editor = editorAt(view, index)) {
        editor->setFocus();
        updateLinesLabel(editor);
        updateCursorLabel(editor);
        updateSelectionLabel(editor);
        updateModeLabel(editor);
    }
}

bool OrvanIDE::isTabHistoryInSync(EditorTabWidget *view) const
{
    if (m_tabHistory.size() != view->count())
        return false;
    for (int i = 0; i < view->count(); ++i) {
        if (!m_tabHistory.contains(view->widget(i)))
            return false;
    }
    return true;
}

void OrvanIDE::rebuildTabHistory(EditorTabWidget *view)
{
    m_tabHistory.clear();
    for (int i = 0; i < view->count(); ++i) {
        if (i != view->currentIndex())
            m_tabHistory << view->widget(i);
    }
    if (QWidget *current = view->currentWidget())
        m_tabHistory << current;
}

void OrvanIDE::noteTabActivated(int index)
{
    EditorTabWidget *view = currentTabWidget();
    if (!isTabHistoryInSync(view)) {
        rebuildTabHistory(view);
        return;
    }
    if (m_tabHistory.isEmpty())
        return;
    if (m_restorePreviousTab) {
        m_restorePreviousTab = false;
        const int previous = view->indexOf(m_tabHistory.last());
        if (previous >= 0)
            view->setCurrentIndex(previous);
        return;
    }
    if (QWidget *page = view->widget(index)) {
        m_tabHistory.removeAll(page);
        m_tabHistory << page;
    }
}

void OrvanIDE::removeTabAt(int index)
{
    EditorTabWidget *view = currentTabWidget();
    const bool wasCurrent = index == view->currentIndex();
    QWidget *page = view->widget(index);
    view->removeTab(index);
    m_tabHistory.removeAll(page);
    if (page)
        page->deleteLater();
    m_restorePreviousTab = wasCurrent && !m_tabHistory.isEmpty();
    updateViewSplit();
}

void OrvanIDE::updateGoToWindow()
{
    if (!m_goToWindow) {
        m_goToWindow = new GoToWindow(this);
        m_goToWindow->setWindowFlags(m_goToWindow->windowFlags() & ~Qt::WindowContextHelpButtonHint);
        connect(m_goToWindow, &GoToWindow::signalGoToLine, this, &OrvanIDE::slotGoToLine);
        connect(m_goToWindow, &GoToWindow::signalGoToLine, this, &OrvanIDE::slotEditorViewportChanged);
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

void OrvanIDE::on_actionGoTo_triggered()
{
    updateGoToWindow();
    m_goToWindow->show();
    m_goToWindow->focusLineEdit();
}

void OrvanIDE::slotEditorLinesChanged()
{
    if (OrvanEditor *editor = currentEditor())
        updateLinesLabel(editor);
}
