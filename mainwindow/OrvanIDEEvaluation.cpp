/*
 * Sets up the evaluation of expressions, strings and flash data and turns the window's actions
 * into requests. connectEvaluation builds the link to the debugger, then EvaluationRequests, which
 * takes the requests, and EvaluationViews, which follows their progress, and joins the two by
 * signals. The slots below open the view concerned, take the expression at the cursor from
 * m_evaluationViews and pass it to m_evaluation. connectEvaluation has to run before any of them,
 * since they use both objects untested.
 */
#include "mainwindow/OrvanIDE.h"

#include "editor/OrvanEditor.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/debug/RunControl.h"
#include "mainwindow/evaluation/DebuggerEvaluationLink.h"
#include "mainwindow/evaluation/EvaluationRequests.h"
#include "mainwindow/evaluation/EvaluationViews.h"
#include "mainwindow/modulecontrol/ModuleConnection.h"
#include "ui_OrvanIDE.h"
#include "views/OrvanViewString.h"
#include "views/OrvanViewVariableWatch.h"

// The evaluation requests of the watch views, the string view and the memory view, handed to
// their room; the views and the window follow it through EvaluationViews.

void OrvanIDE::connectEvaluation()
{
    // The link comes first because the other two objects are built on a reference to it, so it
    // must also outlive them.
    m_evaluationLink = std::make_unique<DebuggerEvaluationLink>(m_debugger);
    m_evaluation = std::make_unique<EvaluationRequests>(*m_evaluationLink, m_control, m_settings);
    m_evaluationViews = std::make_unique<EvaluationViews>(*ui, *m_docks, *m_status, m_control, *m_evaluationLink);
    // A function rather than a name, so the file is looked up when a request asks for it and not
    // fixed at this moment.
    m_evaluation->setCurrentFileProvider([this] { return currentFileName(); });
    EvaluationRequests *requests = m_evaluation.get();
    EvaluationViews *views = m_evaluationViews.get();
    connect(requests, &EvaluationRequests::signalLogInfo, this, &OrvanIDE::logInfo);
    connect(views, &EvaluationViews::signalLogInfo, this, &OrvanIDE::logInfo);
    connect(requests, &EvaluationRequests::signalLockStarted, views, &EvaluationViews::slotLockStarted);
    connect(requests, &EvaluationRequests::signalLockEnded, views, &EvaluationViews::slotLockEnded);
    // A read that let the window go: run control says again what the session allows.
    connect(requests, &EvaluationRequests::signalLockEnded, m_runControl.get(), &RunControl::updateDebugActions);
    connect(requests, &EvaluationRequests::signalProgress, views, &EvaluationViews::slotProgress);
    connect(requests, &EvaluationRequests::signalProgressFormat, views, &EvaluationViews::slotProgressFormat);
    connect(requests, &EvaluationRequests::signalFlashData, views, &EvaluationViews::slotFlashData);
    connect(views, &EvaluationViews::signalAllowEvaluateExpression, this, &OrvanIDE::signalAllowEvaluateExpression);
    // A communication error is also passed to the requests, so that a running flash read learns of
    // it. m_connection must already exist here, as must m_runControl above.
    connect(m_connection.get(), &ModuleConnection::signalCommunicationError, requests,
            &EvaluationRequests::slotEvaluateFlashError);
    // Nothing evaluates before a debug session has loaded its tables.
    for (QAction *action : {ui->actionEvaluate_expression, ui->actionAdd_to_watch, ui->actionEvaluate_string})
        action->setEnabled(false);
}

// A sender that is not a variable watch view becomes null in the cast, and the request then goes
// on without a view.
void OrvanIDE::refreshWatch(const QVector<QString> &expressions, QObject *sender)
{
    m_evaluation->refreshWatch(expressions, qobject_cast<OrvanViewVariableWatch *>(sender));
}

void OrvanIDE::clearVariableReadQueue()
{
    m_evaluation->clearVariableReadQueue();
}

// Shows the quick watch view before asking, as that view is the one the request names.
// slotAddToWatch takes the same path with the watch view.
void OrvanIDE::slotEvaluateExpression()
{
    showQuickWatchView(true);
    m_evaluation->evaluate(m_docks->quickWatchView(), m_evaluationViews->expressionAtCursor(currentEditor()));
}

void OrvanIDE::on_actionEvaluate_expression_triggered()
{
    slotEvaluateExpression();
}

void OrvanIDE::slotAddToWatch()
{
    showWatchView(true);
    m_evaluation->evaluate(m_docks->watchView(), m_evaluationViews->expressionAtCursor(currentEditor()));
}

void OrvanIDE::on_actionAdd_to_watch_triggered()
{
    slotAddToWatch();
}

void OrvanIDE::on_actionEvaluate_string_triggered()
{
    showEvaluateStringView(true);
    // An empty expression leaves the history alone, but the string view has been opened all the
    // same.
    if (const QString expression = m_evaluationViews->expressionAtCursor(currentEditor()); !expression.isEmpty())
        m_docks->stringView()->addNameToHistory(expression);
}

// Opening the view through the action may first put the expression at the cursor into the history;
// the one given here is added after it.
void OrvanIDE::slotUpdateEvaluateStringExpression(const QString &expression)
{
    on_actionEvaluate_string_triggered();
    m_docks->stringView()->addNameToHistory(expression);
}

// sender() has to be read in this slot; it tells refreshWatch which view asked.
void OrvanIDE::slotRefreshWatch(const QVector<QString> &expressions)
{
    refreshWatch(expressions, sender());
}

void OrvanIDE::slotEvaluateString(const QString &expression, quint32 address, quint32 length, bool useMaxLength,
                                  bool wholeString)
{
    m_evaluation->evaluateString(m_docks->stringView(), expression, address, length, useMaxLength, wholeString);
}

void OrvanIDE::slotEvaluateFlash(quint32 addr, quint32 length)
{
    m_evaluation->evaluateFlash(addr, length);
}

void OrvanIDE::slotAbortEvaluateFlashAndString()
{
    m_evaluation->abortFlashAndString();
}
