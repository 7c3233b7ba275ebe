#pragma once

#include <optional>

#include "editor/SearchOptions.h"
#include "mainwindow/search/SearchFileList.h"
#include "mainwindow/search/SearchRuns.h"

#include <QObject>
#include <QRect>

struct SearchSettings;
class DockViews;
class OrvanEditor;
class OrvanIDE;
class QAction;
class SearchWindow;

// Finding and replacing from the main window: the search window, the current editor searched with
// the editor's own find functions, and everything across files by runs of the search engine.
class SearchController : public QObject
{
    Q_OBJECT
public:
    // The settings are the window's stored search options, which the search window edits.
    SearchController(OrvanIDE &window, DockViews &docks, SearchSettings &settings, QAction *findNext,
                     QAction *findPrevious);
    ~SearchController() override;

    void showSearchWindow(bool replace);
    // The search window's text; none before the window exists.
    std::optional<QString> searchText() const;
    // Find Next and Find Previous of the Edit menu: the search window's text again.
    void findAgain(bool forward);
    void goToHit(const QString &filename, int editorTabIndex, int line, int index, int length);

public slots:
    void slotApplySearchSettings(bool hide);
    void slotStartEditorSearch(bool forward, QString expression);
    void slotStartEditorSearchCount(QString expression);
    void slotStartEditorSearchAll(QString expression, int scope);
    void slotCancelEditorSearchAll();
    void slotlStartReplace(bool forward, QString expression, QString replaceWith, bool replaceAll, bool inSelection);

private:
    void slotSearchAllProgress(int percent);
    void slotSearchAllFinished(const SearchResultSet &results);
    SearchOptions searchOptions() const;
    bool findInEditor(bool forward, const QString &expression, OrvanEditor *editor);
    bool startSearchRun(const QString &expression, int scope, int mode, bool forward);
    QVector<SearchFile> buildSearchFileList(int scope);
    OrvanEditor *openHitFile(const QString &path);
    void replaceAllInFiles(const SearchResultSet &results);
    void replaceInEditor(OrvanEditor *editor, bool forward, const QString &expression, const QString &replaceWith,
                         bool replaceAll, bool inSelection);
    bool selectionMatches(OrvanEditor *editor, const QString &expression) const;
    void showSearchMessage(const QString &text, int kind);

    OrvanIDE &m_window;
    DockViews &m_docks;
    SearchSettings &m_settings;
    QAction *m_findNext;
    QAction *m_findPrevious;
    SearchFileList m_files;
    SearchRuns m_runs;
    SearchWindow *m_searchWindow = nullptr;
    QRect m_searchWindowGeometry;
    bool m_replaceAllPending = false;
    QString m_replaceAllText;
};
