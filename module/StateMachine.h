#pragma once

#include "module/LinkProtocol.h"
#include "module/LinkReceiver.h"
#include "module/ModuleCommand.h"

#include <QByteArray>
#include <QChar>
#include <QDeadlineTimer>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>
#include <QVector>

class AbstractSerialIO;

// Carries out one module command at a time: frame out, acknowledge, status answer and final
// answer, each within its waiting time, with up to three resends; reports the module's own
// reports (breakpoint, runtime error, restart) and every outcome by signal.
class StateMachine : public QObject
{
    Q_OBJECT
public:
    enum State {
        INAKTIVE = 0,
        WAITQUITTANCE = 1,
        WAITSTATUS = 2,
        WAITANSWER = 3
    };
    Q_ENUM(State)

    explicit StateMachine(AbstractSerialIO *serialIO, QObject *parent = nullptr);

    void attachSerialIO(AbstractSerialIO *serialIO);
    void detachSerialIO();

    State state();
    QChar typeChar();

    // For tests only: every waiting time is multiplied by this factor (1 restores the real
    // times); below 1 lets time-outs come soon, above 1 gives a loaded machine room to answer.
    static void setWaitScale(double scale);

signals:
    void signalIsReady(QString command);
    void signalComPortsInfoReady(QString info);
    void signalWasReset();
    void signalFinalTimeout(QString command, bool isTimeout);
    void signalHardwareTestData(QString text);
    void signalDebugData(QByteArray report);
    void signalDebugDataRuntimeError(QByteArray report);
    void signalVariableData(QByteArray data);
    void signalOrvanProgramReport(QByteArray report);
    void signalProgramPaused();
    void signalBreakpointOccurred();
    void signalWrongSecurityCode();
    void signalErrorSM(int code);
    void signalCalcSystemAddress(QByteArray address);
    void signalOrvanArtChar(QChar typeChar);
    void signalOrvanStatusReady(QString orvanStatus);
    void signalTokenAddrListReady(QByteArray tikenAddrList);
    void signalLog(int p_status, QString p_text, int p_logLevel);
    // Follows every reset asked for by slotResetValues, behind all that the dropped command
    // signalled before, so that the debugger can tell those late signals from the next command's.
    void signalValuesReset();

public slots:
    void slotExternhandler(QString command, QString attribute, QVector<quint32> parameter, QByteArray data);
    void slotSendHaltNow();
    void slotResetValues();
    void slotSetIsHardwareTest(bool isHardwareTest);
    void slotSetInstanceName(QString instanceName);
    void slotTimeout();
    void slotReadyRead();

private:
    enum class Event {
        NewCommand,
        Acknowledge,
        Status,
        Answer
    };

    // What the module may still send for a command given up while it was under way.
    struct Dropped
    {
        bool active = false;
        bool owesStatus = false;
        QDeadlineTimer statusDue{0}; // until then its status is still expected
        bool carried = false;        // handed on by the command after the dropped one
    };

    void classifyAnswer();
    void handleEvent(Event event);
    void dispatch(Event event, bool quiet);
    void startCommand();
    void onAcknowledge();
    void onStatus();
    void onAnswer();
    void onPartOfStatusText(bool identify);
    // True when the part in the answer field keeps what is gathered of the answer within most
    // bytes; otherwise the command fails and what was gathered is dropped.
    bool partFits(int gathered, int most);
    void onStopReport();
    void onStaleAnswer();
    void onHeldEvent(Event event);
    void dropCommandInProgress();
    void settleAfterCommand();
    void sendOrFail();
    // Returns 0, or the error code of a command that cannot be built.
    int sendCurrentCommand();
    void resetValues();
    void startWait(int msecs);
    void restartFinalWait();
    void finishCommand();
    void failForGood(const char *step);
    void log(const QString &text);

    LinkProtocol m_protocol;
    State m_state = INAKTIVE;
    QTimer m_timer;
    int m_retryCount = 0;
    ModuleCommand m_command;
    ModuleCommand m_incoming;
    char m_acknowledge = ' ';
    QByteArray m_answer;
    QString m_statusText;
    bool m_testEndSeen = false;
    QString m_testTextTail;
    QByteArray m_tokenList;
    QChar m_typeChar = QLatin1Char(' ');
    QByteArray m_variableBuffer;
    LinkReceiver m_receiver;
    bool m_halt = false;
    bool m_hardwareTest = false;
    int m_currentWait = 0;
    Dropped m_dropped;
    bool m_holding = false;       // the new command waits until the dropped one's status came
    bool m_statusInDoubt = false; // the status taken may have been the dropped command's
    bool m_resent = false;        // sent again for a missing acknowledge: the module may answer both
    int m_answerParts = 0;
    AbstractSerialIO *m_serialIO = nullptr;
    QRecursiveMutex m_mutex;
};
