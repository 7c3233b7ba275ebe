#pragma once

#include "mainwindow/evaluation/VariableRequest.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class EvaluateExpressionInterface;
class EvaluationLink;
struct ControlState;
struct IdeSettings;

// The one queue of evaluation requests: the watch views' expressions, the string view's strings
// and the memory view's flash reads. Exactly one request is in work at a time; every request
// that arrives meanwhile waits in the queue, so that each answer of the module lands on the
// request that asked for it, and every request ends with a result delivered to its view (or, for
// a flash read, its bytes or a logged failure). A string or a flash read holds the window for
// its length (signalLockStarted / signalLockEnded).
class EvaluationRequests : public QObject
{
    Q_OBJECT
public:
    // What the request in work waits for.
    enum class Phase {
        Idle,
        AddressWait,
        DataWait,
        FlashWait
    };
    enum class Lock {
        None,
        String,
        Flash
    };
    Q_ENUM(Phase)
    Q_ENUM(Lock)

    EvaluationRequests(EvaluationLink &link, const ControlState &control, const IdeSettings &settings);

    // The current editor's file, asked for addresses while the program has no stop location.
    void setCurrentFileProvider(std::function<QString()> provider) { m_currentFile = std::move(provider); }

    // An expression for a watch view ("Evaluate expression", "Add to watch"): nothing without
    // valid debug tables or without an expression.
    void evaluate(EvaluateExpressionInterface *target, const QString &expression);
    // The expressions of a watch view, each queued unless it already waits for that view; a
    // string or flash read that holds the window refuses them.
    void refreshWatch(const QVector<QString> &expressions, EvaluateExpressionInterface *target);
    // A string for the string view, whose requests hold the window while they run: the whole
    // string, or `length` characters from `start`.
    void evaluateString(EvaluateExpressionInterface *stringView, const QString &expression, quint32 start,
                        quint32 length, bool useMaxLength, bool wholeString);
    void evaluateFlash(quint32 offset, quint32 length);
    // The user's abort of a string or flash read: the module's queue is dropped and the read ends.
    void abortFlashAndString();
    // Before the program moves on: waiting requests are dropped and the request in work is
    // forgotten (its late answer is passed over); a flash read goes on.
    void clearVariableReadQueue();

    Phase phase() const { return m_phase; }
    Lock lock() const { return m_lock; }
    bool isReading() const { return m_phase != Phase::Idle; }
    int queuedCount() const { return m_queue.size(); }
    const VariableRequest &currentRequest() const { return m_current; }

signals:
    // Type 0 information, 1 warning, 2 error.
    void signalLogInfo(const QString &message, bool raise, int type);
    void signalLockStarted(EvaluationRequests::Lock lock);
    void signalLockEnded();
    void signalProgress(int percent);
    void signalProgressFormat(const QString &format);
    void signalFlashData(quint32 offset, const QByteArray &data);

public slots:
    void slotVariableAddress(uint addr, int type, uint length);
    void slotEvaluateVariableData(const QByteArray &variableData);
    void slotReadVariableWrongSecurityCode();
    void slotEvaluateFlashTimeout(const QString &error);
    // The debugger dropped its queue after a communication error.
    void slotEvaluateFlashError(int error);
    void slotEvaluatePercentage(uint percentage);

private:
    // Unless an equal request waits already; enqueue also starts it when nothing is in work.
    void append(const VariableRequest &request);
    void enqueue(const VariableRequest &request);
    void readNextVariable();
    void startFlashRead();
    void requestVariableAddress(int code);
    void readBytes(quint32 address, quint32 count);
    void decodeNumber(const QByteArray &data);
    void readStringHeader(const QByteArray &data);
    void deliverString(const QByteArray &data);
    // A result for the request in work, then the next request.
    void deliver(int value, int kind, const QString &argument = QString());
    void finishRequest();
    // The request in work and every waiting one fail alike; the queue is then empty.
    void failAll(int kind);
    void endLock();
    // A flash read that failed on its way: why, in the log and on the progress bar.
    void endFlashRead(const QString &message, const QString &format);
    void slotQueueDropped();
    void failIfStillInWork(quint64 serial);
    bool hasStopLocation() const;
    int headerSize() const;

    EvaluationLink &m_link;
    const ControlState &m_control;
    const IdeSettings &m_settings;
    EvaluateExpressionInterface *m_stringTarget = nullptr;
    std::function<QString()> m_currentFile;

    QVector<VariableRequest> m_queue;
    VariableRequest m_current;
    Phase m_phase = Phase::Idle;
    Lock m_lock = Lock::None;
    // Answers still to come for requests that were forgotten: they are passed over.
    int m_addressAnswersDue = 0;
    int m_dataAnswersDue = 0;
    quint64 m_serial = 0;
};
