/*
 * Holds the state of one breakpoint as plain values, without deriving one from another. Whoever
 * changes the file position or the program must therefore refresh the address and its two flags
 * together, which DebugIntelligence::resolveLocation does from the debug tables.
 */
#pragma once

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

// One breakpoint of the user's program: a source line, counted from 0, and what the debug
// tables made of it. Two breakpoints are the same when file and line are.
class Breakpoint
{
public:
    Breakpoint() = default;
    Breakpoint(const QFileInfo &file, int line)
        : m_file(file)
        , m_line(line)
    { }

    QFileInfo file() const { return m_file; }
    int line() const { return m_line; }
    // Changes what the breakpoint compares equal to, and leaves the address as it was for the old
    // line.
    void setLine(int line) { m_line = line; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    quint32 address() const { return m_address; }
    void setAddress(const quint32 &address) { m_address = address; }
    // Tells whether file and line were found in the program; a resolved breakpoint can still lack
    // a code address, which hasAddress() reports.
    bool isResolved() const { return m_resolved; }
    void setResolved(bool resolved) { m_resolved = resolved; }
    bool hasAddress() const { return m_hasAddress; }
    void setHasAddress(bool hasAddress) { m_hasAddress = hasAddress; }
    quint32 passCount() const { return m_passCount; }
    void setPassCount(const quint32 &passCount) { m_passCount = passCount; }
    int markerHandle() const { return m_markerHandle; }
    void setMarkerHandle(int handle) { m_markerHandle = handle; }
    bool isRunToCursor() const { return m_runToCursor; }
    void setRunToCursor(bool runToCursor) { m_runToCursor = runToCursor; }
    QString lineText() const { return m_lineText; }
    void setLineText(const QString &text) { m_lineText = text; }

    // Address, flags, pass count and marker take no part, so a search by file and line finds a
    // breakpoint whatever its state.
    bool operator==(const Breakpoint &other) const { return m_file == other.m_file && m_line == other.m_line; }
    bool operator!=(const Breakpoint &other) const { return !(*this == other); }

private:
    QFileInfo m_file;
    // No line yet; globalLine() answers 0 for a negative line, so such a breakpoint ends up
    // unresolved.
    int m_line = -1;
    bool m_enabled = true;
    quint32 m_address = 0;
    // Both flags start true and hold no finding until the breakpoint has been looked up in the
    // debug tables.
    bool m_resolved = true;
    bool m_hasAddress = true;
    quint32 m_passCount = 1;
    int m_markerHandle = -1;
    bool m_runToCursor = false;
    QString m_lineText;
};
