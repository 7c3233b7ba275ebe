#pragma once

#include "editor/SearchRequest.h"
#include "editor/SearchResultSet.h"

#include <QObject>
#include <QThread>

class SearchEngine;

// The search engine on a thread of its own and the runs sent to it: every run gets the next id,
// a new run cancels the one still going, and only the last run's progress and result come back.
class SearchRuns : public QObject
{
    Q_OBJECT
public:
    SearchRuns();
    // Cancels the last run and waits for the thread to end.
    ~SearchRuns() override;

    // Sends the request as the next run, after cancelling the run still going.
    void start(SearchRequest request);
    // Cancels the last run; its result still comes, marked cancelled.
    void cancel();
    bool isRunActive() const { return m_runActive; }
    // The mode of the last run started.
    int mode() const { return m_mode; }

signals:
    void signalStartSearchEngine(SearchRequest request);
    // Of the last run only.
    void signalProgress(int percent);
    void signalFinished(SearchResultSet results);

private slots:
    void slotSearchAllProgress(qulonglong runId, int percent);
    void slotSearchAllFinished(SearchResultSet results);

private:
    QThread m_thread;
    SearchEngine *m_engine;
    quint64 m_currentRunId = 0;
    bool m_runActive = false;
    int m_mode = SearchRequest::FindAll;
};
