/*
 * Passes search requests to an engine living on a second thread and filters what comes back by run
 * id. Requests, progress and results cross between the threads as queued signals, while cancelling
 * is a direct call, so it need not wait for the engine's event loop.
 */
#include "mainwindow/search/SearchRuns.h"

#include "editor/SearchEngine.h"

SearchRuns::SearchRuns()
{
    // Queued signals can carry these types only once they are registered.
    qRegisterMetaType<SearchRequest>("SearchRequest");
    qRegisterMetaType<SearchResultSet>("SearchResultSet");
    // Created without a parent, because moveToThread refuses an object that has one; the thread's
    // finished signal deletes it instead.
    m_engine = new SearchEngine;
    m_engine->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
    connect(this, &SearchRuns::signalStartSearchEngine, m_engine, &SearchEngine::slotSearch);
    connect(m_engine, &SearchEngine::signalProgress, this, &SearchRuns::slotSearchAllProgress);
    connect(m_engine, &SearchEngine::signalFinished, this, &SearchRuns::slotSearchAllFinished);
    m_thread.start(QThread::InheritPriority);
}

SearchRuns::~SearchRuns()
{
    // quit() takes effect only after the engine's running slot returns, so cancelling comes first
    // to shorten the wait.
    m_engine->cancel(m_currentRunId);
    m_thread.quit();
    m_thread.wait();
}

void SearchRuns::start(SearchRequest request)
{
    if (m_runActive)
        m_engine->cancel(m_currentRunId);
    // Ids start at 1, and raising the id here makes late signals of the previous run fail the
    // comparison in the slots below.
    request.runId = ++m_currentRunId;
    m_runActive = true;
    m_mode = request.mode;
    emit signalStartSearchEngine(request);
}

void SearchRuns::cancel()
{
    m_engine->cancel(m_currentRunId);
}

void SearchRuns::slotSearchAllProgress(qulonglong runId, int percent)
{
    if (runId == m_currentRunId)
        emit signalProgress(percent);
}

void SearchRuns::slotSearchAllFinished(SearchResultSet results)
{
    // The result of a superseded run must not clear m_runActive, which by now stands for the newer
    // run.
    if (results.runId != m_currentRunId)
        return;
    m_runActive = false;
    emit signalFinished(results);
}
