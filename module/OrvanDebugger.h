#pragma once

#include "module/DebuggerCommand.h"
#include "module/DownloadBlocks.h"
#include "module/ModuleInfo.h"
#include "module/WatchExpressionParser.h"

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
// Its debug tables and watch parser are the ones of the current debug session; the parser's
// run() is reached as WatchExpressionParser::run(), since the thread's own run() hosts the link.
class OrvanDebugger : public QThread, public WatchExpressionParser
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
    // The loader's code at once, nothing sent, for a file it refuses unread or one compiled for
    // another generation than the module's.
    int download(const QString &programFile, int speedType);
    int hardwareTest();
    int setDataTerminalReady(bool value);
    int setRequestToSend(bool value);
    int setOrvan1Values();
    int setOrvan2Values();
    int continueQueue();

    // The debugging session; the program report, the interrupt-PC mode and the reads answer 9
    // when busy, the flash read 8 without debug tables and 7 for an offset beyond its area.
    int startProgram();
    int debugStepAll();
    int debugStepOver();
    int debugStepTask();
    int pauseProgram();
    int requestProgramReport();
    int setIntPcMode(quint8 mode);
    int setBreakOnRuntimeError();
    int clearBreakOnRuntimeError();
    int setBreakpoint(quint32 address, quint32 passCount);
    int enableBreakpoints();
    int clearAllBreakpoints();
    int readVariable(quint32 address, quint32 length);
    int readFlashMemory(quint32 offset, quint32 length);
    int requestVariableAddress(const QString &name, int line, const QString &sourceFile, quint8 flag);
    int calcSystemAddress(quint32 address, int kind, quint32 taskNumber);
    void loadDebugInfo(const QString &programFile);
    void clearDebugInfo();
    bool isDebugInfoValid() const { return isValid(); }

    void setSecurityCode(const QString &code) { m_securityCode = code; }
    void setInstanceName(const QString &name);
    ModuleInfo moduleInfo() const { return m_info; }
    static int deviceGeneration(QChar typeChar) { return deviceGenerationOf(typeChar); }
    // What signalEraseFlashStart says when the erase finds nothing to erase.
    static QString flashAlreadyErasedText() { return QStringLiteral("Flash is already erased!"); }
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
    // A status described more or smaller flash sectors than a module has; the record keeps none.
    void signalFlashSectorsRefused(quint64 sectors, quint32 sectorSize);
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
    void signalBasicInstructionPointerChanged(QString file, int line);
    void signalProgramReport(bool running, bool validProgram, uchar processNumber, uint bip);
    void signalBreakOnRuntimeErrorOccurred(int code);
    void signalEvaluateVariableData(QByteArray data);
    void signalEvaluateVariableProgress(uint percentage);
    void signalVariableAddr(uint addr, int type, uint length);
    void signalDebugSessionActive(bool active);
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
    void slotOrvanProgramReport(QByteArray report);
    void slotDebugData(QByteArray report);
    void slotDebugDataRuntimeError(QByteArray report);
    void slotVariableData(QByteArray data);
    void slotVariableAddressTasknumReceived();
    void slotSystemAddressReceived(QByteArray answer);
    void slotValuesReset();

protected:
    void run() override;

private:
    int request(const QList<DebuggerCommand> &commands);
    int startQueue();
    int executeNextCommand();
    void queueAbortReset(bool ackError);
    // Whether the head of a non-empty queue is a step of the reset that ends a download.
    bool isAbortResetStep() const;
    void failRequest(int error);
    // The state machine drops its command; until it confirms, what it signals is that command's.
    void resetStateMachine();
    bool isLateLinkSignal() const;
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
    QList<DebuggerCommand> sessionRoutine(const DebuggerCommand &routine) const;
    bool isStepRunning() const;
    void reportStop(const QByteArray &report, bool runtimeError);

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
    bool m_linkRunning = false;
    int m_resetsInFlight = 0;
    QMutex m_runMutex;
    bool m_runFinished = false;
    int m_lastError = 0;
    int m_progressPercent = 0;

    bool m_haltSent = false;
    bool m_reportRequested = false;
    quint8 m_intPcMode = 0;
    QByteArray m_processNumberText;
    quint32 m_variableAddress = 0;
    int m_variableKind = 0;
    int m_variableType = 0;
    quint32 m_variableLength = 0;
    quint32 m_readTotalLength = 0;
    quint32 m_readAddress = 0;
    quint32 m_readRemaining = 0;
    QByteArray m_readData;
};
