/*
 * Declares the adapter that fulfils the link interface by passing each call on to a debugger it
 * does not own.
 */
#pragma once

#include "mainwindow/evaluation/EvaluationLink.h"

class OrvanDebugger;

// The evaluation requests' link to the module through the window's debugger.
class DebuggerEvaluationLink : public EvaluationLink
{
    Q_OBJECT
public:
    explicit DebuggerEvaluationLink(OrvanDebugger &debugger);

    WatchExpressionParser &parser() override;
    bool isDebugInfoValid() const override;
    int requestVariableAddress(const QString &name, int line, const QString &sourceFile, bool global) override;
    int readVariable(quint32 address, quint32 length) override;
    int readFlashMemory(quint32 offset, quint32 length) override;
    void setSecurityCode(const QString &code) override;
    void abortQueue() override;

private:
    // Held by reference and never replaced, so one link serves one debugger for its whole life.
    OrvanDebugger &m_debugger;
};
