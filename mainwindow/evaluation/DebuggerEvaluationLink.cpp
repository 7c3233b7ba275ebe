/*
 * Hands evaluation requests straight to the debugger and its signals straight back, without a
 * queue or state in between. Return codes of the requests are the debugger's own. The debugger is
 * only referenced, so it must outlive the link.
 */
#include "mainwindow/evaluation/DebuggerEvaluationLink.h"

#include "module/OrvanDebugger.h"

DebuggerEvaluationLink::DebuggerEvaluationLink(OrvanDebugger &debugger)
    : m_debugger(debugger)
{
    // With both objects in one thread these connections are direct, so an answer the debugger
    // gives inside a request reaches the receivers before that request returns.
    connect(&debugger, &OrvanDebugger::signalVariableAddr, this, &EvaluationLink::signalVariableAddr);
    connect(&debugger, &OrvanDebugger::signalEvaluateVariableData, this, &EvaluationLink::signalEvaluateVariableData);
    connect(&debugger, &OrvanDebugger::signalEvaluateVariableProgress, this,
            &EvaluationLink::signalEvaluateVariableProgress);
    connect(&debugger, &OrvanDebugger::signalWrongSecurityCode, this, &EvaluationLink::signalWrongSecurityCode);
    connect(&debugger, &OrvanDebugger::signalFinalTimeout, this, &EvaluationLink::signalFinalTimeout);
    // The debugger tells its link of every dropped queue by this signal.
    connect(&debugger, &OrvanDebugger::signalResetValues, this, &EvaluationLink::signalQueueDropped);
}

WatchExpressionParser &DebuggerEvaluationLink::parser()
{
    // The debugger itself serves as the parser, so every caller works on the same parser object
    // and its current expression.
    return m_debugger;
}

bool DebuggerEvaluationLink::isDebugInfoValid() const
{
    return m_debugger.isDebugInfoValid();
}

int DebuggerEvaluationLink::requestVariableAddress(const QString &name, int line, const QString &sourceFile,
                                                   bool global)
{
    return m_debugger.requestVariableAddress(name, line, sourceFile, global ? 1 : 0);
}

int DebuggerEvaluationLink::readVariable(quint32 address, quint32 length)
{
    return m_debugger.readVariable(address, length);
}

int DebuggerEvaluationLink::readFlashMemory(quint32 offset, quint32 length)
{
    return m_debugger.readFlashMemory(offset, length);
}

void DebuggerEvaluationLink::setSecurityCode(const QString &code)
{
    m_debugger.setSecurityCode(code);
}

void DebuggerEvaluationLink::abortQueue()
{
    // The drop is reported back through the signalResetValues connection made in the constructor.
    m_debugger.abortQueue();
}
