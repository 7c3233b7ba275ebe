#pragma once

#include <QByteArray>
#include <QMap>
#include <QVector>
#include <QtGlobal>

// The stored program as it runs on the simulated module: it moves over the code addresses of
// its line table, one per step, and stops at enabled breakpoints once their pass count is
// used up. Stop and program reports carry the instruction pointer; the RAM holds what the
// tests poke into it and reads as zeros elsewhere.
class ProgramRun
{
public:
    void setCodeAddresses(const QVector<quint32> &addresses);

    // Each returns the module's report frame body, or nothing when no report is due.
    QByteArray start();
    QByteArray step();
    QByteArray pause();
    QByteArray programReport(char programState) const;
    // The module's reset: the program stands still at its first line.
    void reset();

    void setBreakpoint(quint32 address, quint32 passCount) { m_breakpoints[address] = qMax<quint32>(passCount, 1); }
    void enableBreakpoints() { m_breakpointsEnabled = true; }
    void clearBreakpoints();
    void setBreakOnRuntimeError(bool on) { m_breakOnRuntimeError = on; }
    // The program fails with the code at its next code line.
    void armRuntimeError(quint16 code) { m_runtimeError = code; }
    void setIntPcMode(quint8 mode) { m_intPcMode = mode; }
    quint8 intPcMode() const { return m_intPcMode; }
    bool isRunning() const { return m_running; }

    void poke(quint32 address, const QByteArray &bytes);
    QByteArray peek(quint32 address, quint32 length) const;
    // Task-relative items: "V" the task's variables, any other kind its data, in the RAM
    // that starts at ramBase.
    static quint32 systemAddress(char kind, quint32 offset, quint32 task, quint32 ramBase);
    quint32 task() const { return m_task; }

private:
    quint32 instructionPointer() const;
    QByteArray stopReport(const char *kind, quint16 code) const;
    bool advance(); // true when a breakpoint or runtime error stops the program here

    QVector<quint32> m_code;
    int m_position = 0;
    bool m_running = false;
    QMap<quint32, quint32> m_breakpoints; // address, passes left
    bool m_breakpointsEnabled = false;
    bool m_breakOnRuntimeError = false;
    int m_runtimeError = -1;
    int m_pendingStop = 0; // 1 breakpoint, 2 runtime error
    quint8 m_intPcMode = 0;
    quint32 m_task = 1;
    QMap<quint32, char> m_ram;
};
