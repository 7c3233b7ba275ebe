/*
 * Walks a position round the list of code addresses and turns stops into report bodies. start()
 * and step() both move through advance(), which leaves the reason for a stop in m_pendingStop, and
 * the caller picks the report from it and clears a runtime error once reported. The breakpoints
 * and their remaining passes outlive a stop, so a later start() goes on from the same place with
 * the counts as they were left.
 */
#include "ProgramRun.h"

namespace {

QByteArray hex(quint32 value, int width)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(width, '0');
}

} // namespace

void ProgramRun::setCodeAddresses(const QVector<quint32> &addresses)
{
    // Setting an equal table again keeps the position and running state; a different one starts
    // over at index 0, which also keeps m_position within the new list.
    if (addresses == m_code)
        return;
    m_code = addresses;
    m_position = 0;
    m_running = false;
}

quint32 ProgramRun::instructionPointer() const
{
    return m_code.isEmpty() ? 0 : m_code.at(m_position);
}

QByteArray ProgramRun::stopReport(const char *kind, quint16 code) const
{
    return QByteArray("!") + kind + ",S," + hex(code, 4) + "," + hex(m_task, 2) + "," + hex(instructionPointer(), 8) + ";";
}

bool ProgramRun::advance()
{
    if (m_code.isEmpty())
        return false;
    // The move comes before the checks, so a breakpoint on the current line does not stop the
    // program again until the walk has come round to it.
    m_position = (m_position + 1) % m_code.size();
    if (m_runtimeError >= 0) {
        m_pendingStop = m_breakOnRuntimeError ? 2 : 0;
        if (m_pendingStop)
            return true;
        // With breaking on errors off, the armed error is dropped here and the program carries on.
        m_runtimeError = -1;
    }
    auto found = m_breakpoints.find(instructionPointer());
    // The decrement comes last, so disabled breakpoints lose no passes. A count of 3 stops at the
    // third arrival; resetting it to 1 then stops at every later one.
    if (m_breakpointsEnabled && found != m_breakpoints.end() && --found.value() == 0) {
        found.value() = 1;
        m_pendingStop = 1;
        return true;
    }
    return false;
}

QByteArray ProgramRun::start()
{
    m_running = true;
    // Two rounds of the program reach every line with a breakpoint whose count allows it.
    for (int i = 0; i < 2 * m_code.size(); ++i) {
        if (advance()) {
            m_running = false;
            if (m_pendingStop == 2) {
                const quint16 code = quint16(m_runtimeError);
                m_runtimeError = -1;
                return stopReport("AR", code);
            }
            return stopReport("AB", 0);
        }
    }
    return QByteArray();
}

QByteArray ProgramRun::step()
{
    m_running = false;
    // A breakpoint reached by a step uses up a pass but is still reported as AE.
    if (advance() && m_pendingStop == 2) {
        const quint16 code = quint16(m_runtimeError);
        m_runtimeError = -1;
        return stopReport("AR", code);
    }
    return stopReport("AE", 0);
}

QByteArray ProgramRun::pause()
{
    m_running = false;
    return stopReport("AH", 0);
}

QByteArray ProgramRun::programReport(char programState) const
{
    // S and L both give way to the actual running state; other letters pass through unchanged.
    const char state = programState == 'S' || programState == 'L' ? (m_running ? 'L' : 'S') : programState;
    return QByteArray("!AP,") + state + ",0000," + hex(m_task, 2) + "," + hex(instructionPointer(), 8) + ";";
}

void ProgramRun::reset()
{
    m_position = 0;
    m_running = false;
    m_pendingStop = 0;
}

void ProgramRun::clearBreakpoints()
{
    m_breakpoints.clear();
    m_breakpointsEnabled = false;
}

void ProgramRun::poke(quint32 address, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        m_ram[address + quint32(i)] = bytes.at(i);
}

QByteArray ProgramRun::peek(quint32 address, quint32 length) const
{
    QByteArray bytes;
    for (quint32 i = 0; i < length; ++i)
        bytes.append(m_ram.value(address + i, 0));
    return bytes;
}

quint32 ProgramRun::systemAddress(char kind, quint32 offset, quint32 task, quint32 ramBase)
{
    // For kind V, task 1 and offset 0x10 this gives ramBase + 0xC410.
    return ramBase + (kind == 'V' ? 0xC000u : 0x8000u) + task * 0x400 + offset;
}
