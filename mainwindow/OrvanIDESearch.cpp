#include "mainwindow/OrvanIDE.h"

#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanViewSearchResults.h"
#include "editor/SearchEngine.h"
#include "editor/SearchWindow.h"
#include "platform/ExactCaseFileInfo.h"
#include "ui_OrvanIDE.h"

#include <QFileInfo>

// Finding and replacing from the main window: the current editor is searched with the editor's
// own find functions, everything across files by runs of the search engine on its thread.

namespace {

bool samePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

int tabIndexOf(QTabWidget *view, OrvanEditor *editor)
{
    return view && editor ? view->indexOf(editor->parentWidget()) : -1;
}

} // namespace

SearchOptions OrvanIDE::searchOptions() const
{
    const SearchSettings &s = m_workspace.search;
    SearchOptions options;
    options.wholeWords = s.wholeWords;
    options.caseSensitive = s.caseSensitive;
    options.wrapAround = s.wrapAround;
    options.findWords = s.findWords;
    options.findText = s.findText;
    options.scope = s.scope;
    options.replaceWords = s.replaceWords;
    options.replaceText = s.replaceText;
    options.inSelection = s.inSelection;
    return options;
}

void OrvanIDE::showSearchWindow(bool replace)
{
    if (!m_searchWindow) {
        m_searchWindow = new SearchWindow(this, searchOptions());
        connect(m_searchWindow, &SearchWindow::signalApplySearchSettings, this, &OrvanIDE::slotApplySearchSettings);
        connect(m_searchWindow, &SearchWindow::signalStartSearch, this, &OrvanIDE::slotStartEditorSearch);
        connect(m_searchWindow, &SearchWindow::signalStartSearchCount, this, &OrvanIDE::slotStartEditorSearchCount);
        connect(m_searchWindow, &SearchWindow::signalStartSearchAll, this, &OrvanIDE::slotStartEditorSearchAll);
        connect(m_searchWindow, &SearchWindow::signalCancelSearchAll, this, &OrvanIDE::slotCancelEditorSearchAll);
        connect(m_searchWindow, &SearchWindow::signalStartReplace, this, &OrvanIDE::slotlStartReplace);
    }
    if (OrvanEditor *editor = currentEditor()) {
        QString text = editor->selectedText();
        if (text.isEmpty())
            text = editor->wordAtCursor();
        if (replace)
            m_searchWindow->showReplaceTab();
        else
            m_searchWindow->showFindTab();
        m_searchWindow->setSearchText(text);
        m_searchWindow->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        m_searchWindow->activateFind();
    }
    if (!m_searchWindowGeometry.isNull())
        m_searchWindow->setGeometry(m_searchWindowGeometry);
    m_searchWindow->show();
}

void OrvanIDE::on_actionFind_triggered()
{
    showSearchWindow(false);
}

void OrvanIDE::on_actionReplace_triggered()
{
    showSearchWindow(true);
}

void OrvanIDE::on_actionFind_Next_triggered()
{
    if (m_searchWindow)
        slotStartEditorSearch(true, m_searchWindow->searchText());
}

void OrvanIDE::on_actionFind_Previous_triggered()
{
    if (m_searchWindow)
        slotStartEditorSearch(false, m_searchWindow->searchText());
}

void OrvanIDE::slotApplySearchSettings(bool hide)
{
    if (hide) {
        m_searchWindow->hide();
        m_searchWindowGeometry = m_searchWindow->geometry();
    }
    const SearchOptions o = m_searchWindow->searchSettings();
    SearchSettings &s = m_workspace.search;
    s.wholeWords = o.wholeWords;
    s.caseSensitive = o.caseSensitive;
    s.wrapAround = o.wrapAround;
    s.findWords = o.findWords;
    s.findText = o.findText;
    s.scope = o.scope;
    s.replaceWords = o.replaceWords;
    s.replaceText = o.replaceText;
    s.inSelection = o.inSelection;
}

void OrvanIDE::showSearchMessage(const QString &text, int kind)
{
    if (m_searchWindow)
        m_searchWindow->showStatusMessage(text, kind);
}

bool OrvanIDE::findInEditor(bool forward, const QString &expression, OrvanEditor *editor)
{
    if (!editor)
        return false;
    const SearchSettings &s = m_workspace.search;
    const bool found =
        editor->findFirst(expression, false, s.caseSensitive, s.wholeWords, s.wrapAround, forward, -1, -1, true);
    // Backwards the first call finds the selection itself; the next one moves on.
    return forward ? found : editor->findNext();
}

void OrvanIDE::slotStartEditorSearch(bool forward, QString expression)
{
    ui->actionFind_Next->setEnabled(true);
    ui->actionFind_Previous->setEnabled(true);
    const SearchSettings &s = m_workspace.search;
    if (s.scope == 0 || s.inSelection) {
        if (findInEditor(forward, expression, currentEditor()))
            showSearchMessage(QString(), SearchWindow::NormalMessage);
        else if (s.wrapAround)
            showSearchMessage(tr("Find: \"%1\" not found!").arg(expression), SearchWindow::ErrorMessage);
        else if (forward)
            showSearchMessage(tr("Find: End of document reached. \"%1\" not found!").arg(expression),
                              SearchWindow::ErrorMessage);
        else
            showSearchMessage(tr("Find: Begin of document reached. \"%1\" not found!").arg(expression),
                              SearchWindow::ErrorMessage);
        return;
    }
    m_replaceAllPending = false;
    startSearchRun(expression, s.scope, SearchRequest::FindNext, forward);
}

void OrvanIDE::slotStartEditorSearchCount(QString expression)
{
    m_replaceAllPending = false;
    startSearchRun(expression, m_workspace.search.scope, SearchRequest::Count, true);
}

void OrvanIDE::slotStartEditorSearchAll(QString expression, int scope)
{
    m_replaceAllPending = false;
    startSearchRun(expression, scope >= 0 && scope <= 2 ? scope : 0, SearchRequest::FindAll, true);
}

void OrvanIDE::slotCancelEditorSearchAll()
{
    if (m_searchEngine)
        m_searchEngine->cancel(m_currentSearchRunId);
}

QVector<SearchFile> OrvanIDE::buildSearchFileList(int scope)
{
    QVector<SearchFile> files;
    QList<OrvanEditor *> editors;
    if (scope == 0) {
        if (OrvanEditor *editor = currentEditor())
            editors << editor;
    } else if (scope == 1) {
        editors = allEditors();
    }
    // Scope 2 lists the files of the project view, which this window does not have yet.
    for (OrvanEditor *editor : editors) {
        SearchFile file;
        file.inEditor = true;
        file.text = editor->text();
        QTabWidget *view = ui->editorsTabWidget->indexOf(editor->parentWidget()) >= 0
                               ? static_cast<QTabWidget *>(ui->editorsTabWidget)
                               : m_secondTabWidget;
        file.editorTabIndex = tabIndexOf(view, editor);
        if (!editor->fileName().isEmpty())
            file.path = QFileInfo(editor->fileName()).absoluteFilePath();
        else if (file.editorTabIndex >= 0)
            file.path = view->tabText(file.editorTabIndex);
        else
            file.path = tr("New");
        files << file;
    }
    return files;
}

bool OrvanIDE::startSearchRun(const QString &expression, int scope, int mode, bool forward)
{
    if (!m_searchWindow)
        return false;
    if (expression.isEmpty()) {
        showSearchMessage(tr("Search: nothing to search for!"), SearchWindow::ErrorMessage);
        return false;
    }
    if (scope == 2) {
        showSearchMessage(tr("Search: the project view is not open!"), SearchWindow::ErrorMessage);
        return false;
    }
    const QVector<SearchFile> files = buildSearchFileList(scope);
    if (files.isEmpty()) {
        showSearchMessage(tr("Search: no file to search in!"), SearchWindow::ErrorMessage);
        return false;
    }
    if (m_searchRunActive)
        m_searchEngine->cancel(m_currentSearchRunId);
    ++m_currentSearchRunId;

    SearchRequest request;
    request.runId = m_currentSearchRunId;
    request.expression = expression;
    request.caseSensitive = m_workspace.search.caseSensitive;
    request.wholeWords = m_workspace.search.wholeWords;
    request.scope = scope;
    request.mode = mode;
    request.files = files;
    request.forward = forward;
    request.wrapAround = m_workspace.search.wrapAround;
    request.codecName = m_settings.encoding == QLatin1String("ISO 8859-1 (Latin1)") ? QStringLiteral("ISO 8859-1")
                                                                                    : m_settings.encoding;
    if (mode == SearchRequest::FindNext) {
        if (OrvanEditor *editor = currentEditor()) {
            int lineFrom, indexFrom, lineTo, indexTo;
            editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
            if (lineFrom < 0) {
                editor->getCursorPosition(&lineFrom, &indexFrom);
                lineTo = lineFrom;
                indexTo = indexFrom;
            }
            request.currentFile = QFileInfo(editor->fileName()).absoluteFilePath();
            request.startLine = forward ? lineTo : lineFrom;
            request.startIndex = forward ? indexTo : indexFrom;
        }
    } else if (mode == SearchRequest::FindAll) {
        m_searchWindow->setFindAllRunning(true, files.size());
    } else {
        showSearchMessage(tr("Counting \"%1\" ...").arg(expression), SearchWindow::LinkMessage);
    }
    m_searchRunActive = true;
    m_searchRunMode = mode;
    emit signalStartSearchEngine(request);
    return true;
}

void OrvanIDE::slotSearchAllProgress(qulonglong runId, int percent)
{
    if (runId == m_currentSearchRunId && m_searchWindow && m_searchRunMode == SearchRequest::FindAll)
        m_searchWindow->showFindAllProgress(percent);
}

void OrvanIDE::slotSearchAllFinished(SearchResultSet results)
{
    if (results.runId != m_currentSearchRunId)
        return;
    m_searchRunActive = false;
    if (!m_searchWindow)
        return;
    m_searchWindow->setFindAllRunning(false, 0);
    const QString &expression = results.expression;

    if (m_searchRunMode == SearchRequest::Count) {
        if (results.cancelled)
            showSearchMessage(tr("Counting: canceled."), SearchWindow::ErrorMessage);
        else if (results.files.size() < 2)
            showSearchMessage(tr("Counting \"%1\":  %2").arg(expression).arg(results.hitCount()),
                              SearchWindow::LinkMessage);
        else
            showSearchMessage(tr("Counting \"%1\":  %2 in %3 file(s)")
                                  .arg(expression)
                                  .arg(results.hitCount())
                                  .arg(results.filesWithHits()),
                              SearchWindow::LinkMessage);
        if (const int unreadable = results.unreadableFileCount(); unreadable > 0)
            logInfo(tr("Counting: %1 file(s) could not be read.").arg(unreadable), false, 1);
        return;
    }

    if (m_searchRunMode == SearchRequest::FindNext) {
        for (const SearchFileResult &file : results.files) {
            if (file.hits.isEmpty())
                continue;
            showSearchMessage(QString(), SearchWindow::NormalMessage);
            const SearchHit &hit = file.hits.first();
            slotSearchResultGoToHit(file.path, file.editorTabIndex, hit.line, hit.index, hit.length);
            return;
        }
        if (results.cancelled)
            showSearchMessage(tr("Find: canceled."), SearchWindow::ErrorMessage);
        else
            showSearchMessage(tr("Find: \"%1\" not found!").arg(expression), SearchWindow::ErrorMessage);
        return;
    }

    if (m_replaceAllPending) {
        m_replaceAllPending = false;
        if (results.cancelled)
            showSearchMessage(tr("Replace All: canceled."), SearchWindow::ErrorMessage);
        else
            replaceAllInFiles(results);
        return;
    }

    if (results.cancelled) {
        showSearchMessage(tr("Find all: canceled."), SearchWindow::ErrorMessage);
    } else if (results.hitCount() > 0) {
        if (results.files.size() < 2)
            showSearchMessage(tr("Find all \"%1\":  %2").arg(expression).arg(results.hitCount()),
                              SearchWindow::LinkMessage);
        else
            showSearchMessage(tr("Find all \"%1\":  %2 in %3 file(s)")
                                  .arg(expression)
                                  .arg(results.hitCount())
                                  .arg(results.filesWithHits()),
                              SearchWindow::LinkMessage);
    } else {
        showSearchMessage(tr("Find all: \"%1\" not found!").arg(expression), SearchWindow::ErrorMessage);
    }
    for (const SearchFileResult &file : results.files) {
        if (file.unreadable)
            logInfo(tr("Find all: could not read file \"%1\".").arg(file.path), false, 1);
    }
    showSearchResultsView(true);
    if (m_searchResultsView)
        m_searchResultsView->addSearchRun(results);
}

OrvanEditor *OrvanIDE::activateEditorOfFile(const QString &path, int tabHint)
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
    for (EditorTabWidget *view : {ui->editorsTabWidget, m_secondTabWidget}) {
        if (!view)
            continue;
        for (int i = 0; i < view->count(); ++i) {
            if (OrvanEditor *editor = editorIn(view, i); editor && samePath(editor->fileName(), path)) {
                m_activeTabWidget = view;
                view->setCurrentIndex(i);
                return editor;
            }
        }
    }
    return nullptr;
}

OrvanEditor *OrvanIDE::openHitFile(const QString &path)
{
    const QString native = nativeFilePath(ExactCaseFileInfo(path));
    if (!loadFile(native, 0))
        return nullptr;
    setLastEditorDirectory(native);
    return currentEditor();
}

void OrvanIDE::slotSearchResultGoToHit(QString filename, int editorTabIndex, int line, int index, int length)
{
    OrvanEditor *editor = activateEditorOfFile(filename, editorTabIndex);
    if (!editor) {
        if (!QFileInfo(filename).isFile()) {
            logInfo(tr("Find all: \"%1\" is not open anymore.").arg(filename), true, 1);
            return;
        }
        editor = openHitFile(filename);
        if (!editor) {
            logInfo(translatedText(20).arg(filename), true, 2);
            return;
        }
    }
    line = qBound(0, line, qMax(0, editor->lines() - 1));
    QString text = editor->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    const int lineLength = text.size();
    index = qBound(0, index, lineLength);
    length = qBound(0, length, lineLength - index);
    editor->ensureLineVisible(line);
    editor->setSelection(line, index, line, index + length);
    editor->setFocus();
}

bool OrvanIDE::selectionMatches(OrvanEditor *editor, const QString &expression) const
{
    return editor->selectedText().compare(expression, m_workspace.search.caseSensitive ? Qt::CaseSensitive
                                                                                       : Qt::CaseInsensitive)
           == 0;
}

void OrvanIDE::slotlStartReplace(bool forward, QString expression, QString replaceWith, bool replaceAll,
                                 bool inSelection)
{
    const SearchSettings &s = m_workspace.search;
    if (!s.inSelection && s.scope != 0) {
        if (!replaceAll) {
            OrvanEditor *editor = currentEditor();
            if (editor && selectionMatches(editor, expression)) {
                editor->replaceSelectedText(replaceWith);
                showSearchMessage(tr("Replace: 1 occurence was replaced."), SearchWindow::LinkMessage);
            }
            m_replaceAllPending = false;
            startSearchRun(expression, s.scope, SearchRequest::FindNext, forward);
        } else {
            m_replaceAllText = replaceWith;
            m_replaceAllPending = true;
            if (!startSearchRun(expression, s.scope, SearchRequest::FindAll, true))
                m_replaceAllPending = false;
        }
        return;
    }
    if (OrvanEditor *editor = currentEditor())
        replaceInEditor(editor, forward, expression, replaceWith, replaceAll, inSelection || s.inSelection);
}

void OrvanIDE::replaceInEditor(OrvanEditor *editor, bool forward, const QString &expression,
                               const QString &replaceWith, bool replaceAll, bool inSelection)
{
    const SearchSettings &s = m_workspace.search;
    if (!replaceAll) {
        bool replaced = false;
        if (selectionMatches(editor, expression)) {
            editor->replaceSelectedText(replaceWith);
            replaced = true;
        }
        const bool found = findInEditor(forward, expression, editor);
        if (replaced && found)
            showSearchMessage(tr("Replace: 1 occurence was replaced. The next occurence found"),
                              SearchWindow::LinkMessage);
        else if (found)
            showSearchMessage(QString(), SearchWindow::NormalMessage);
        else if (replaced)
            showSearchMessage(tr("Replace: 1 occurence was replaced. The next occurence not found"),
                              SearchWindow::LinkMessage);
        else
            showSearchMessage(tr("Replace: No occurence was found"), SearchWindow::ErrorMessage);
        return;
    }

    int count = 0;
    if (inSelection) {
        editor->beginUndoAction();
        bool found = editor->findFirstInSelection(expression, false, s.caseSensitive, s.wholeWords, false, true);
        while (found) {
            editor->replace(replaceWith);
            ++count;
            found = editor->findNext();
        }
        editor->endUndoAction();
    } else {
        int lineCount = editor->lines();
        int cursorLine, cursorIndex;
        editor->getCursorPosition(&cursorLine, &cursorIndex);
        int lineFrom, indexFrom, lineTo, indexTo;
        editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        const bool hadSelection = lineFrom >= 0;
        const QString selected = hadSelection ? editor->selectedText() : QString();
        int startLine = 0;
        int startIndex = 0;
        if (!s.wrapAround) {
            startLine = hadSelection ? lineFrom : cursorLine;
            startIndex = hadSelection ? indexFrom : cursorIndex;
        }
        bool found = editor->findFirst(expression, false, s.caseSensitive, s.wholeWords, false, forward, startLine,
                                       startIndex, true);
        while (found) {
            editor->replace(replaceWith);
            ++count;
            if (editor->lines() != lineCount) {
                const int change = editor->lines() - lineCount;
                int reference, unused;
                editor->getCursorPosition(&reference, &unused);
                if (change > 0)
                    reference -= change;
                if (cursorLine > reference)
                    cursorLine += change;
                if (hadSelection && lineFrom > reference) {
                    lineFrom += change;
                    lineTo += change;
                }
                lineCount = editor->lines();
            }
            found = editor->findNext();
        }
        if (hadSelection) {
            editor->setSelection(lineFrom, indexFrom, lineTo, indexTo);
            if (editor->selectedText() != selected) {
                editor->selectAll(false);
                editor->setCursorPosition(cursorLine, cursorIndex);
            }
        } else {
            editor->selectAll(false);
            editor->setCursorPosition(cursorLine, cursorIndex);
        }
    }
    if (count == 1)
        showSearchMessage(tr("Replace All: 1 occurence was replaced."), SearchWindow::LinkMessage);
    else
        showSearchMessage(tr("Replace: %1 occurences were replaced.").arg(count), SearchWindow::LinkMessage);
}

void OrvanIDE::replaceAllInFiles(const SearchResultSet &results)
{
    QList<const SearchFileResult *> withHits;
    int notOpen = 0;
    EditorTabWidget *const activeBefore = currentTabWidget();
    for (const SearchFileResult &file : results.files) {
        if (file.hitCount <= 0 && file.hits.isEmpty())
            continue;
        withHits << &file;
        bool open = false;
        for (OrvanEditor *editor : allEditors())
            open = open || samePath(editor->fileName(), file.path);
        if (!open)
            ++notOpen;
    }
    if (withHits.isEmpty()) {
        showSearchMessage(tr("Replace: No occurence was found"), SearchWindow::ErrorMessage);
        return;
    }
    if (withHits.size() > 1 || notOpen > 0) {
        QString question = tr("Replace %1 occurrence(s) in %2 file(s)?").arg(results.hitCount()).arg(withHits.size());
        if (notOpen > 0)
            question += QLatin1Char('\n') + tr("%1 file(s) will be opened for this.").arg(notOpen);
        question += QLatin1Char('\n') + tr("The files are changed in the editor only, you have to save them yourself.");
        if (askUser(QMessageBox::Question, tr("Replace All"), question, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No)
            != QMessageBox::Yes) {
            showSearchMessage(tr("Replace All: canceled."), SearchWindow::ErrorMessage);
            return;
        }
    }
    const int rememberedTab = activeBefore->currentIndex();
    int total = 0;
    int changedFiles = 0;
    for (const SearchFileResult *file : withHits) {
        OrvanEditor *editor = activateEditorOfFile(file->path, file->editorTabIndex);
        if (!editor && QFileInfo(file->path).isFile())
            editor = openHitFile(file->path);
        if (!editor) {
            logInfo(tr("Replace All: could not open file \"%1\".").arg(file->path), false, 1);
            continue;
        }
        const int count = replaceAllInEditor(editor, results.expression, m_replaceAllText, results.caseSensitive,
                                             results.wholeWords);
        if (count > 0) {
            total += count;
            ++changedFiles;
        }
    }
    EditorTabWidget *view = currentTabWidget();
    if (rememberedTab >= 0 && rememberedTab < view->count())
        view->setCurrentIndex(rememberedTab);
    if (changedFiles > 1) {
        showSearchMessage(tr("Replace: %1 occurences were replaced in %2 file(s).").arg(total).arg(changedFiles),
                          SearchWindow::LinkMessage);
        logInfo(tr("Replace All: %1 occurence(s) replaced in %2 file(s). The files are not saved yet.")
                    .arg(total)
                    .arg(changedFiles),
                true, 0);
    } else if (total == 1) {
        showSearchMessage(tr("Replace All: 1 occurence was replaced."), SearchWindow::LinkMessage);
    } else {
        showSearchMessage(tr("Replace: %1 occurences were replaced.").arg(total), SearchWindow::LinkMessage);
    }
}

int OrvanIDE::replaceAllInEditor(OrvanEditor *editor, const QString &expression, const QString &replaceWith,
                                 bool caseSensitive, bool wholeWords)
{
    if (!editor)
        return 0;
    const int firstVisible = editor->firstVisibleLine();
    int line, index;
    editor->getCursorPosition(&line, &index);
    int count = 0;
    bool found = editor->findFirst(expression, false, caseSensitive, wholeWords, false, true, 0, 0, true);
    editor->beginUndoAction();
    while (found) {
        editor->replace(replaceWith);
        ++count;
        found = editor->findNext();
    }
    editor->endUndoAction();
    editor->selectAll(false);
    editor->setCursorPosition(qBound(0, line, qMax(0, editor->lines() - 1)), index);
    editor->setFirstVisibleLine(firstVisible);
    return count;
}
