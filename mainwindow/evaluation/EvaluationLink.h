#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class WatchExpressionParser;

// What the evaluation requests need of the module: the watch-expression parser of the loaded
// debug tables, the variable-address and read requests and their answers. The window's link is
// the debugger itself; tests put a link of their own in its place that answers with the
// addresses and bytes they choose. Requests answer 0 when accepted, anything else is a refusal
// (a code of ErrorCodes); answers arrive as the signals below, possibly within the request.
class EvaluationLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual WatchExpressionParser &parser() = 0;
    virtual bool isDebugInfoValid() const = 0;
    virtual int requestVariableAddress(const QString &name, int line, const QString &sourceFile, bool global) = 0;
    virtual int readVariable(quint32 address, quint32 length) = 0;
    virtual int readFlashMemory(quint32 offset, quint32 length) = 0;
    virtual void setSecurityCode(const QString &code) = 0;
    // Drops every command of the module's queue; signalQueueDropped follows.
    virtual void abortQueue() = 0;

signals:
    void signalVariableAddr(uint addr, int type, uint length);
    void signalEvaluateVariableData(QByteArray data);
    void signalEvaluateVariableProgress(uint percentage);
    void signalWrongSecurityCode();
    void signalFinalTimeout(QString error, bool timeout);
    // The module's queue was dropped (an abort, a communication error, a closed port): no
    // answer of an earlier request comes any more. Emitted within the call that dropped it.
    void signalQueueDropped();
};
