/*
 * Carries out find, count and replace between the search window, the stored settings and the
 * editors. Finding the next hit in the current document goes straight to the editor; wider
 * searches and the count and find-all runs collect files into a SearchRequest for m_runs, and
 * slotSearchAllFinished() then acts on the run's mode. Replacing in several files is a find-all
 * run with m_replaceAllPending set, so flag and replacement text must be in place before the
 * start, and the other run starters clear the flag. Options come from the settings, so changes in
 * the window count once slotApplySearchSettings() has stored them.
 */
#include "mainwindow/search/SearchController.h"

#include "app/settings/IdeSettings.h"
#include "app/settings/WorkspaceSettings.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanViewSearchResults.h"
#include "editor/SearchWindow.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/editing/EditorReplacer.h"
#include "platform/ExactCaseFileInfo.h"
#include "views/OrvanViewProject.h"

#include <QAction>
#include <QFileInfo>

namespace {

// Relative and absolute spellings of a path match, and case is ignored: "C:/Work/Main.c" equals
// "c:/work/main.c". Links are not resolved, so two routes to one file count as different.
bool samePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

} // namespace

SearchController::SearchController(OrvanIDE &window, DockViews &docks, SearchSettings &settings, QAction *findNext,
                                   QAction *findPrevious)
    : m_window(window)
    , m_docks(docks)
    , m_settings(settings)
    , m_findNext(findNext)
    , m_findPrevious(findPrevious)
    , m_files(window, docks)
{
    // Connected once for the runs of every mode; the slots tell them apart by m_runs.mode().
    connect(&m_runs, &SearchRuns::signalProgress, this, &SearchController::slotSearchAllProgress);
    connect(&m_runs, &SearchRuns::signalFinished, this, &SearchController::slotSearchAllFinished);
}

SearchController::~SearchController() = default;

// The counterpart of slotApplySearchSettings(): an option added to one has to be added to the
// other, or it gets lost on the way between window and settings.
SearchOptions SearchController::searchOptions() const
{
    const SearchSettings &s = m_settings;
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

// No value means that there is no search window, while an empty string means that its field is
// empty.
std::optional<QString> SearchController::searchText() const
{
    if (!m_searchWindow)
        return std::nullopt;
    return m_searchWindow->searchText();
}

void SearchController::showSearchWindow(bool replace)
{
    // The window is created on first use and kept. Its signals are connected in the same step, so
    // reopening it does not connect them a second time.
    if (!m_searchWindow) {
        m_searchWindow = new SearchWindow(&m_window, searchOptions());
        connect(m_searchWindow, &SearchWindow::signalApplySearchSettings, this,
                &SearchController::slotApplySearchSettings);
        connect(m_searchWindow, &SearchWindow::signalStartSearch, this, &SearchController::slotStartEditorSearch);
        connect(m_searchWindow, &SearchWindow::signalStartSearchCount, this,
                &SearchController::slotStartEditorSearchCount);
        connect(m_searchWindow, &SearchWindow::signalStartSearchAll, this, &SearchController::slotStartEditorSearchAll);
        connect(m_searchWindow, &SearchWindow::signalCancelSearchAll, this,
                &SearchController::slotCancelEditorSearchAll);
        connect(m_searchWindow, &SearchWindow::signalStartReplace, this, &SearchController::slotlStartReplace);
    }
    // The selection is offered as search text, or else the word at the cursor. Without an editor
    // the tab and the text stay as they were, whatever was asked for.
    if (OrvanEditor *editor = m_window.currentEditor()) {
        QString text = editor->selectedText();
        if (text.isEmpty())
            text = editor->wordAtCursor();
        if (replace)
            m_searchWindow->showReplaceTab();
        else
            m_searchWindow->showFindTab();
        m_searchWindow->setSearchText(text);
        // Qt hides a window whose flags change, so the show() at the end has to come after this.
        m_searchWindow->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        m_searchWindow->activateFind();
    }
    // Null until slotApplySearchSettings() has hidden the window once; up to then the window keeps
    // its default place.
    if (!m_searchWindowGeometry.isNull())
        m_searchWindow->setGeometry(m_searchWindowGeometry);
    m_searchWindow->show();
}

// Repeats the search with the text now in the window, which may differ from the one searched last.
// Without a window nothing happens.
void SearchController::findAgain(bool forward)
{
    if (m_searchWindow)
        slotStartEditorSearch(forward, m_searchWindow->searchText());
}

// Called by the window's own signal, so the window exists here and is not tested. Its geometry is
// kept when it hides, for showSearchWindow() to restore.
void SearchController::slotApplySearchSettings(bool hide)
{
    if (hide) {
        m_searchWindow->hide();
        m_searchWindowGeometry = m_searchWindow->geometry();
    }
    const SearchOptions o = m_searchWindow->searchSettings();
    SearchSettings &s = m_settings;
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

// Without a search window the message is dropped, so callers need no test of their own.
void SearchController::showSearchMessage(const QString &text, int kind)
{
    if (m_searchWindow)
        m_searchWindow->showStatusMessage(text, kind);
}

// Searches from the editor's present position and selects the hit. Forward, the first result
// counts; backward, it is first compared with the selection of before.
bool SearchController::findInEditor(bool forward, const QString &expression, OrvanEditor *editor)
{
    if (!editor)
        return false;
    const SearchSettings &s = m_settings;
    int lineFrom, indexFrom, lineTo, indexTo;
    editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    const bool found =
        editor->findFirst(expression, false, s.caseSensitive, s.wholeWords, s.wrapAround, forward, -1, -1, true);
    if (forward || !found)
        return found;
    // Backwards from the end of a selection the first call finds an occurrence that is selected
    // already, as after a find; only then the next call moves on.
    int foundLineFrom, foundIndexFrom, foundLineTo, foundIndexTo;
    editor->getSelection(&foundLineFrom, &foundIndexFrom, &foundLineTo, &foundIndexTo);
    const bool wasSelected = lineFrom >= 0 && foundLineFrom == lineFrom && foundIndexFrom == indexFrom
                             && foundLineTo == lineTo && foundIndexTo == indexTo;
    return wasSelected ? editor->findNext() : true;
}

void SearchController::slotStartEditorSearch(bool forward, QString expression)
{
    // Enabled by the first search, whether it finds anything or not: findAgain() can repeat it
    // from now on.
    m_findNext->setEnabled(true);
    m_findPrevious->setEnabled(true);
    const SearchSettings &s = m_settings;
    // The selection option wins over the scope, since a selection belongs to the current editor. A
    // miss after wrapping round means that the text is nowhere in the document; without wrapping
    // only the end or the beginning was reached, and the message says which.
    if (s.scope == 0 || s.inSelection) {
        if (findInEditor(forward, expression, m_window.currentEditor()))
            showSearchMessage(QString(), SearchWindow::NormalMessage);
        else if (s.wrapAround)
            showSearchMessage(OrvanIDE::tr("Find: \"%1\" not found!").arg(expression), SearchWindow::ErrorMessage);
        else if (forward)
            showSearchMessage(OrvanIDE::tr("Find: End of document reached. \"%1\" not found!").arg(expression),
                              SearchWindow::ErrorMessage);
        else
            showSearchMessage(OrvanIDE::tr("Find: Begin of document reached. \"%1\" not found!").arg(expression),
                              SearchWindow::ErrorMessage);
        return;
    }
    // A flag left by an unfinished Replace All must not outlive the start of another search.
    m_replaceAllPending = false;
    startSearchRun(expression, s.scope, SearchRequest::FindNext, forward);
}

void SearchController::slotStartEditorSearchCount(QString expression)
{
    m_replaceAllPending = false;
    startSearchRun(expression, m_settings.scope, SearchRequest::Count, true);
}

void SearchController::slotStartEditorSearchAll(QString expression, int scope)
{
    // Replace All runs in the same FindAll mode, so a flag still set here would turn this listing
    // into a replacement.
    m_replaceAllPending = false;
    // The scope comes from the caller, not from the settings. Values outside 0 to 2 fall back to
    // 0: both -1 and 3 search with scope 0.
    startSearchRun(expression, scope >= 0 && scope <= 2 ? scope : 0, SearchRequest::FindAll, true);
}

void SearchController::slotCancelEditorSearchAll()
{
    // The messages about a cancelled run are written in slotSearchAllFinished(), by the cancelled
    // mark in its results.
    m_runs.cancel();
}

QVector<SearchFile> SearchController::buildSearchFileList(int scope)
{
    return m_files.build(scope);
}

// Returns true only when a run was started. slotlStartReplace() depends on this to take its
// pending flag back. A refusal is explained in the search window, if there is one.
bool SearchController::startSearchRun(const QString &expression, int scope, int mode, bool forward)
{
    if (!m_searchWindow)
        return false;
    if (expression.isEmpty()) {
        showSearchMessage(OrvanIDE::tr("Search: nothing to search for!"), SearchWindow::ErrorMessage);
        return false;
    }
    // Scope 2 depends on the project view. It is tested first so that the user reads the real
    // cause and not "no file to search in".
    if (scope == 2 && !m_docks.projectView()) {
        showSearchMessage(OrvanIDE::tr("Search: the project view is not open!"), SearchWindow::ErrorMessage);
        return false;
    }
    const QVector<SearchFile> files = buildSearchFileList(scope);
    if (files.isEmpty()) {
        showSearchMessage(OrvanIDE::tr("Search: no file to search in!"), SearchWindow::ErrorMessage);
        return false;
    }

    // The options are copied into the request, so settings changed later do not alter what this
    // request asks for.
    SearchRequest request;
    request.expression = expression;
    request.caseSensitive = m_settings.caseSensitive;
    request.wholeWords = m_settings.wholeWords;
    request.scope = scope;
    request.mode = mode;
    request.files = files;
    request.forward = forward;
    request.wrapAround = m_settings.wrapAround;
    request.codecName = encodingCodecName(m_window.settings().encoding);
    if (mode == SearchRequest::FindNext) {
        if (OrvanEditor *editor = m_window.currentEditor()) {
            int lineFrom, indexFrom, lineTo, indexTo;
            editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
            // A negative line means no selection; the cursor then serves as both its start and its
            // end.
            if (lineFrom < 0) {
                editor->getCursorPosition(&lineFrom, &indexFrom);
                lineTo = lineFrom;
                indexTo = indexFrom;
            }
            request.currentFile = QFileInfo(editor->fileName()).absoluteFilePath();
            request.currentEditorId = quintptr(editor);
            // Forward goes on from the end of the selection and backward from its start, so the
            // hit selected now is not found again. With columns 4 to 9 selected, forward starts at
            // 9 and backward at 4.
            request.startLine = forward ? lineTo : lineFrom;
            request.startIndex = forward ? indexTo : indexFrom;
        }
    } else if (mode == SearchRequest::FindAll) {
        // Comes before the start, because slotSearchAllFinished() switches the running display off
        // again; in this order the display ends switched off however soon the run is over.
        m_searchWindow->setFindAllRunning(true, files.size());
    } else {
        showSearchMessage(OrvanIDE::tr("Counting \"%1\" ...").arg(expression), SearchWindow::LinkMessage);
    }
    m_runs.start(request);
    return true;
}

// Only find-all runs, those of Replace All included, have switched the progress display on in
// startSearchRun(); progress of the other modes is ignored.
void SearchController::slotSearchAllProgress(int percent)
{
    if (m_searchWindow && m_runs.mode() == SearchRequest::FindAll)
        m_searchWindow->showFindAllProgress(percent);
}

// The end of every run. Count and FindNext are told by their mode; a FindAll run is either the
// first half of a Replace All, told by the pending flag, or a plain listing, so the flag has to be
// tested before the listing.
void SearchController::slotSearchAllFinished(const SearchResultSet &results)
{
    if (!m_searchWindow)
        return;
    m_searchWindow->setFindAllRunning(false, 0);
    const QString &expression = results.expression;

    if (m_runs.mode() == SearchRequest::Count) {
        if (results.cancelled)
            showSearchMessage(OrvanIDE::tr("Counting: canceled."), SearchWindow::ErrorMessage);
        else if (results.files.size() < 2)
            showSearchMessage(OrvanIDE::tr("Counting \"%1\":  %2").arg(expression).arg(results.hitCount()),
                              SearchWindow::LinkMessage);
        else
            showSearchMessage(OrvanIDE::tr("Counting \"%1\":  %2 in %3 file(s)")
                                  .arg(expression)
                                  .arg(results.hitCount())
                                  .arg(results.filesWithHits()),
                              SearchWindow::LinkMessage);
        // Reported after a cancelled count as well. Files that could not be read may hold hits, so
        // the count shown can be too low.
        if (const int unreadable = results.unreadableFileCount(); unreadable > 0)
            m_window.logInfo(OrvanIDE::tr("Counting: %1 file(s) could not be read.").arg(unreadable), false, 1);
        return;
    }

    if (m_runs.mode() == SearchRequest::FindNext) {
        // The first hit of the first file that has any is the target, so the run has to deliver
        // files and hits in search order. The cancelled mark is looked at only when there is no
        // hit.
        for (const SearchFileResult &file : results.files) {
            if (file.hits.isEmpty())
                continue;
            showSearchMessage(QString(), SearchWindow::NormalMessage);
            const SearchHit &hit = file.hits.first();
            goToHit(file.path, file.editorTabIndex, hit.line, hit.index, hit.length);
            return;
        }
        if (results.cancelled)
            showSearchMessage(OrvanIDE::tr("Find: canceled."), SearchWindow::ErrorMessage);
        else
            showSearchMessage(OrvanIDE::tr("Find: \"%1\" not found!").arg(expression), SearchWindow::ErrorMessage);
        return;
    }

    if (m_replaceAllPending) {
        // Cleared before the result is looked at, so a cancelled run drops the replacement too and
        // the next find-all run is a listing again.
        m_replaceAllPending = false;
        if (results.cancelled)
            showSearchMessage(OrvanIDE::tr("Replace All: canceled."), SearchWindow::ErrorMessage);
        else
            replaceAllInFiles(results);
        return;
    }

    if (results.cancelled) {
        showSearchMessage(OrvanIDE::tr("Find all: canceled."), SearchWindow::ErrorMessage);
    } else if (results.hitCount() > 0) {
        // With fewer than two files in the results the number of files says nothing, so it is left
        // out.
        if (results.files.size() < 2)
            showSearchMessage(OrvanIDE::tr("Find all \"%1\":  %2").arg(expression).arg(results.hitCount()),
                              SearchWindow::LinkMessage);
        else
            showSearchMessage(OrvanIDE::tr("Find all \"%1\":  %2 in %3 file(s)")
                                  .arg(expression)
                                  .arg(results.hitCount())
                                  .arg(results.filesWithHits()),
                              SearchWindow::LinkMessage);
    } else {
        showSearchMessage(OrvanIDE::tr("Find all: \"%1\" not found!").arg(expression), SearchWindow::ErrorMessage);
    }
    for (const SearchFileResult &file : results.files) {
        if (file.unreadable)
            m_window.logInfo(OrvanIDE::tr("Find all: could not read file \"%1\".").arg(file.path.toHtmlEscaped()), false, 1);
    }
    // A cancelled run or one without hits is added to the results view as well. The view is
    // fetched only after the request to show it, and may still be missing.
    m_docks.showSearchResultsView(true);
    if (OrvanViewSearchResults *view = m_docks.searchResultsView())
        view->addSearchRun(results);
}

// Returns the current editor as that of the loaded file, which holds only as long as loadFile()
// makes the file current. If loading fails, the result is null and the last directory stays as it
// was.
OrvanEditor *SearchController::openHitFile(const QString &path)
{
    const QString native = nativeFilePath(ExactCaseFileInfo(path));
    if (!m_window.loadFile(native, 0))
        return nullptr;
    m_window.setLastEditorDirectory(native);
    return m_window.currentEditor();
}

void SearchController::goToHit(const QString &filename, int editorTabIndex, int line, int index,
                               int length)
{
    // A file that is already open is used as it stands in its editor; only otherwise is it loaded
    // from disk. A path that is neither open nor a file, such as that of a closed tab that was
    // never saved, gives a message.
    OrvanEditor *editor = m_window.activateEditorOfFile(filename, editorTabIndex);
    if (!editor) {
        if (!QFileInfo(filename).isFile()) {
            m_window.logInfo(OrvanIDE::tr("Find all: \"%1\" is not open anymore.").arg(filename.toHtmlEscaped()), true, 1);
            return;
        }
        editor = openHitFile(filename);
        if (!editor) {
            m_window.logInfo(OrvanIDE::translatedText(20).arg(filename.toHtmlEscaped()), true, 2);
            return;
        }
    }
    // The text may have changed since the search, so the position is fitted to what is there now.
    // In a line of 10 characters, a hit at index 8 with length 5 becomes a selection of the last
    // 2.
    line = qBound(0, line, qMax(0, editor->lines() - 1));
    QString text = editor->text(line);
    // The line's text includes its line end. Both characters of a CR LF pair are removed, so that
    // the selection cannot reach into the line break.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    const int lineLength = text.size();
    index = qBound(0, index, lineLength);
    length = qBound(0, length, lineLength - index);
    editor->ensureLineVisible(line);
    editor->setSelection(line, index, line, index + length);
    editor->setFocus();
}

// The selection must equal the expression as a whole: with "foo" searched, a selected "foobar"
// does not count. Case follows the settings.
bool SearchController::selectionMatches(OrvanEditor *editor, const QString &expression) const
{
    return editor->selectedText().compare(expression, m_settings.caseSensitive ? Qt::CaseSensitive
                                                                               : Qt::CaseInsensitive)
           == 0;
}

// In the current editor the replacement happens at once. Across files, a single replacement
// changes the selected hit and then looks for the next one in a FindNext run, while Replace All
// first searches and replaces when the results arrive.
void SearchController::slotlStartReplace(bool forward, QString expression, QString replaceWith, bool replaceAll,
                                         bool inSelection)
{
    const SearchSettings &s = m_settings;
    if (!s.inSelection && s.scope != 0) {
        if (!replaceAll) {
            OrvanEditor *editor = m_window.currentEditor();
            // Only a selection that is a hit is replaced. Otherwise this call just moves to the
            // next hit, and the following call can replace it.
            if (editor && selectionMatches(editor, expression)) {
                editor->replaceSelectedText(replaceWith);
                showSearchMessage(OrvanIDE::tr("Replace: 1 occurence was replaced."), SearchWindow::LinkMessage);
            }
            m_replaceAllPending = false;
            startSearchRun(expression, s.scope, SearchRequest::FindNext, forward);
        } else {
            // Kept in a member because the replacing happens in replaceAllInFiles(), after the
            // run, when the arguments of this call are gone.
            m_replaceAllText = replaceWith;
            m_replaceAllPending = true;
            // If no run starts, no result will come to clear the flag, so it is taken back here.
            if (!startSearchRun(expression, s.scope, SearchRequest::FindAll, true))
                m_replaceAllPending = false;
        }
        return;
    }
    // Either the window's argument or the stored setting is enough to limit the replacement to the
    // selection.
    if (OrvanEditor *editor = m_window.currentEditor())
        replaceInEditor(editor, forward, expression, replaceWith, replaceAll, inSelection || s.inSelection);
}

void SearchController::replaceInEditor(OrvanEditor *editor, bool forward, const QString &expression,
                                       const QString &replaceWith, bool replaceAll, bool inSelection)
{
    if (!replaceAll) {
        bool replaced = false;
        // Replaces first and searches afterwards: with "foo" selected it is exchanged, and the
        // next "foo" becomes the selection that the following call replaces. If the selection is
        // no hit, the call only searches. The two results together choose the message.
        if (selectionMatches(editor, expression)) {
            editor->replaceSelectedText(replaceWith);
            replaced = true;
        }
        const bool found = findInEditor(forward, expression, editor);
        if (replaced && found)
            showSearchMessage(OrvanIDE::tr("Replace: 1 occurence was replaced. The next occurence found"),
                              SearchWindow::LinkMessage);
        else if (found)
            showSearchMessage(QString(), SearchWindow::NormalMessage);
        else if (replaced)
            showSearchMessage(OrvanIDE::tr("Replace: 1 occurence was replaced. The next occurence not found"),
                              SearchWindow::LinkMessage);
        else
            showSearchMessage(OrvanIDE::tr("Replace: No occurence was found"), SearchWindow::ErrorMessage);
        return;
    }
    // Filled by position: case, whole words, wrapping. The order has to match the members of
    // EditorReplacer::Options, since swapped flags would still compile.
    const EditorReplacer::Options options{m_settings.caseSensitive, m_settings.wholeWords, m_settings.wrapAround};
    // The direction matters only for replacing from the cursor; within a selection it is not
    // passed on.
    const int count = inSelection ? EditorReplacer::replaceAllInSelection(*editor, expression, replaceWith, options)
                                  : EditorReplacer::replaceAllFromCursor(*editor, forward, expression, replaceWith,
                                                                         options);
    if (count == 1)
        showSearchMessage(OrvanIDE::tr("Replace All: 1 occurence was replaced."), SearchWindow::LinkMessage);
    else
        showSearchMessage(OrvanIDE::tr("Replace: %1 occurences were replaced.").arg(count), SearchWindow::LinkMessage);
}

// Works in three steps: collect the files with hits, ask the user if needed, then replace file by
// file. The results only choose the files; the replacing searches each editor's text afresh and
// does not use the stored positions.
void SearchController::replaceAllInFiles(const SearchResultSet &results)
{
    // Holds pointers into results, so that set has to stay alive and unchanged until the loop
    // below is done.
    QList<const SearchFileResult *> withHits;
    int notOpen = 0;
    // Remembered before files are opened or activated, since both can change the view that is
    // current.
    EditorTabWidget *const activeBefore = m_window.currentTabWidget();
    for (const SearchFileResult &file : results.files) {
        if (file.hitCount <= 0 && file.hits.isEmpty())
            continue;
        withHits << &file;
        bool open = false;
        // Looks through the editors of the whole window, not just of one view, so a file open
        // elsewhere is not announced as one to be opened.
        for (OrvanEditor *editor : m_window.allEditors())
            open = open || samePath(editor->fileName(), file.path);
        if (!open)
            ++notOpen;
    }
    if (withHits.isEmpty()) {
        showSearchMessage(OrvanIDE::tr("Replace: No occurence was found"), SearchWindow::ErrorMessage);
        return;
    }
    // Hits in a single file that is already open are replaced without a question. Two files, or
    // one that has to be opened first, need a Yes; the default button is No.
    if (withHits.size() > 1 || notOpen > 0) {
        QString question = OrvanIDE::tr("Replace %1 occurrence(s) in %2 file(s)?").arg(results.hitCount()).arg(withHits.size());
        if (notOpen > 0)
            question += QLatin1Char('\n') + OrvanIDE::tr("%1 file(s) will be opened for this.").arg(notOpen);
        question += QLatin1Char('\n') + OrvanIDE::tr("The files are changed in the editor only, you have to save them yourself.");
        if (m_window.askUser(QMessageBox::Question, OrvanIDE::tr("Replace All"), question, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No)
            != QMessageBox::Yes) {
            showSearchMessage(OrvanIDE::tr("Replace All: canceled."), SearchWindow::ErrorMessage);
            return;
        }
    }
    // Read before the loop, which switches tabs. An empty tab widget gives -1, and the range test
    // after the loop then leaves the tab alone.
    const int rememberedTab = activeBefore->currentIndex();
    int total = 0;
    int changedFiles = 0;
    for (const SearchFileResult *file : withHits) {
        OrvanEditor *editor = m_window.activateEditorOfFile(file->path, file->editorTabIndex);
        if (!editor && QFileInfo(file->path).isFile())
            editor = openHitFile(file->path);
        // A file that cannot be opened is logged and skipped; the remaining ones are still
        // changed, so the totals may be lower than the numbers in the question.
        if (!editor) {
            m_window.logInfo(OrvanIDE::tr("Replace All: could not open file \"%1\".").arg(file->path.toHtmlEscaped()), false, 1);
            continue;
        }
        // Case and whole words come from the results, not from the settings, so the replacement
        // follows the same rules as the search even if the settings have changed since.
        const int count = EditorReplacer::replaceAllInEditor(editor, results.expression, m_replaceAllText,
                                                             results.caseSensitive, results.wholeWords);
        // Only files in which something was replaced are counted. A file whose open text no longer
        // holds the expression adds nothing to the totals.
        if (count > 0) {
            total += count;
            ++changedFiles;
        }
    }
    // The files may have been found in the other view: the user goes back to the tab and the
    // view of before.
    if (rememberedTab >= 0 && rememberedTab < activeBefore->count()) {
        activeBefore->setCurrentIndex(rememberedTab);
        m_window.setActiveViewFromWidget(activeBefore);
    }
    // The log entry, with its reminder that nothing is saved yet, appears only when several files
    // changed. The last branch covers both no replacement and several in one file, as in "5
    // occurences were replaced".
    if (changedFiles > 1) {
        showSearchMessage(OrvanIDE::tr("Replace: %1 occurences were replaced in %2 file(s).").arg(total).arg(changedFiles),
                          SearchWindow::LinkMessage);
        m_window.logInfo(OrvanIDE::tr("Replace All: %1 occurence(s) replaced in %2 file(s). The files are not saved yet.")
                             .arg(total)
                             .arg(changedFiles),
                         true, 0);
    } else if (total == 1) {
        showSearchMessage(OrvanIDE::tr("Replace All: 1 occurence was replaced."), SearchWindow::LinkMessage);
    } else {
        showSearchMessage(OrvanIDE::tr("Replace: %1 occurences were replaced.").arg(total), SearchWindow::LinkMessage);
    }
}
