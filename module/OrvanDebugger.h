#pragma once

#include "DebugIntelligence.h"
#include "DebuggerCommand.h"
#include "DownloadBlocks.h"
#include "ModuleInfo.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>

class AbstractSerialIO;
class StateMachine;

// The one controller of the connected module. The object and its queue live in the GUI
// thread; run() hosts the link thread with the state machine. Every request becomes queued
// commands, and routines expand into module commands when they reach the head of the queue.
class OrvanDebugger : public QThread, public DebugIntelligence
{
    Q_OBJECT
public:
    explicit OrvanDebugger(AbstractSerialIO *serialIO, QObject *parent = nullptr);
    ~OrvanDebugger() override;

    void setSerialConnection(AbstractSerialIO *serialIO);
    void detachSerialConnection();
    void startThread();
    void shutdown();
    bool isRunFinished();

    // Requests: 0 accepted, 1 busy, or the executor's code when the request starts the queue.
    int reset();
    int readModuleStatus();
    int queryOnlineStatus();
    int detectModuleType();
    int eraseFlash(quint8 mode);
    int download(const QString &programFile, int speedType);
    int hardwareTest();
    int setDataTerminalReady(bool value);
    int setRequestToSend(bool value);
    int setOrvan1Values();
    int setOrvan2Values();
    int continueQueue();

    void setSecurityCode(const QString &code) { m_securityCode = code; }
    void setInstanceName(const QString &name);
    ModuleInfo moduleInfo() const { return m_info; }
    static int deviceGeneration(QChar typeChar) { return deviceGenerationOf(typeChar); }
    bool isProgramOnModuleCurrent(const QString &programFile) const;
    bool isTargetRamTooLarge(const QString &programFile) const;

    bool hasPendingCommands() const { return m_busy && m_commandQueue.size() > 1; }
    bool isBusy() const { return m_busy; }
    int lastError() const { return m_lastError; }
    QList<DebuggerCommand> commandQueue() const { return m_commandQueue; }
    void clearQueue();
    void abortQueue();
    void abortWithReset();

signals:
    void signalErrorCode(int error);
    void signalWasReset();
    void signalOrvanInfoReady();
    void signalEraseFlashStart(QString text);
    void signalEraseFlashReady();
    void signalFinalTimeout(QString command, bool timeout);
    void signalDownloadEndReady();
    void signalUpdateProgressBar(int percent);
    void signalHardwareTestStart();
    void signalHardwareTestData(QString text);
    void signalHardwareTestEnd();
    void signalOnlineStatus(bool online);
    void signalOrvanTypeDetected(QChar typeChar);
    void signalAbortResetReady();
    void signalStartProgramReady();
    void signalCommandReady(int error);
    void signalProgramPaused();
    void signalBreakpointOccurred();
    void signalWrongSecurityCode();
    void signalOrvanProgramReportFinished();
    void signalReady(bool ready);
    void signalLog(int p_status, QString p_text, int p_logLevel);

    // To the state machine in the link thread.
    void signalExternhandler(QString command, QString attribute, QVector<quint32> parameter, QByteArray data);
    void signalSendHaltNow();
    void signalResetValues();
    void signalSetIsHardwareTest(bool isHardwareTest);
    void signalSetInstanceName(QString instanceName);
    void signalIsReady(QString command);

public slots:
    void slotIsReady(QString command);
    void slotFinalTimeout(QString command, bool timeout);
    void slotErrorCode(int error);
    void slotOrvanStatusReady(QString statusText);
    void slotTokenAddrListReady(QByteArray answer);
    void slotWasReset();
    void slotProgramPaused();
    void slotBreakpointOccurred();
    void slotWrongSecurityCode();
    void slotHardwareTestData(QString text);
    void slotComPortsInfo(QString info);
    void slotSetOrvanArtChar(QChar typeChar);

protected:
    void run() override;

private:
    int request(const QList<DebuggerCommand> &commands);
    int startQueue();
    int executeNextCommand();
    void queueAbortReset(bool ackError);
    void attachStateMachine();

    // Routines: each replaces the head of the queue by its commands; false when there is
    // nothing left to do.
    bool expandRoutine(const DebuggerCommand &routine);
    QList<DebuggerCommand> eraseCommands(quint8 mode) const;
    QList<DebuggerCommand> speedCommands(const DebuggerCommand &routine) const;
    QList<DebuggerCommand> downloadDataCommands();
    QList<DebuggerCommand> sendBlockCommands(quint32 size, quint32 offset);
    void resetDownloadState();
    int runLocalStep(const DebuggerCommand &step);

    ModuleInfo m_info;
    DownloadBlocks::TokenTable m_tokenAddressTable{};
    QList<DebuggerCommand> m_commandQueue;
    bool m_busy = false;
    QByteArray m_downloadPayload;
    quint32 m_downloadChecksum = 0;
    quint32 m_checksumWeight = 1;
    quint32 m_blockNumber = 0;
    quint32 m_totalBlocks = 0;
    QString m_downloadFileName;
    int m_downloadSpeedType = 0;
    std::atomic<bool> m_starting{true};
    QString m_comPortsInfo;
    QString m_securityCode;
    QString m_instanceName;
    QChar m_identifiedTypeChar = QLatin1Char(' ');
    // Why a download was aborted: the module's code, or the refused block's time-out.
    QString m_abortCommand;
    bool m_abortTimeout = true;
    AbstractSerialIO *m_serialIO = nullptr;
    StateMachine *m_stateMachine = nullptr;
    QMutex m_runMutex;
    bool m_runFinished = false;
    int m_lastError = 0;
    int m_progressPercent = 0;
};
