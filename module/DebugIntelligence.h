#pragma once

#include "module/Breakpoint.h"
#include "module/DebugTables.h"
#include "module/Loader.h"
#include "module/ModuleInfo.h"

#include <QDateTime>
#include <QString>

// The debug tables of one compiled program: which source line belongs to a code address and
// back, and where a variable visible at a source position lives.
class DebugIntelligence
{
public:
    static constexpr quint32 windowBase = 0xFA0000;
    static constexpr quint32 windowSize = 0x50000;
    static constexpr int maxNameBytes = 64;

    struct SourcePosition
    {
        QString fileName;
        quint32 line = 0;
    };
    struct VariableAddress
    {
        quint32 address = 0;
        int storageKind = 0; // 1 and 2: relative to the task, the module computes the address
    };

    DebugIntelligence();
    DebugIntelligence(const QString &programFile, const ModuleInfo &module);
    DebugIntelligence(const DebugIntelligence &) = delete;
    DebugIntelligence &operator=(const DebugIntelligence &) = delete;

    // The loader's code; on failure the tables stay as they were.
    int load(const QString &programFile, const ModuleInfo &module);
    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }
    QDateTime compileDateTime() const { return m_loader.compileDateTime(); }
    int addressWidth() const { return m_loader.addressWidth(); }
    const Loader &loader() const { return m_loader; }
    Loader &loader() { return m_loader; }

    // Lines counted from 0 as the editor counts; 0 when the file and line are not in the program.
    quint32 globalLine(int localLine, const QString &fileName) const;
    // The source file and line, counted from 1, of a code address.
    SourcePosition sourceLocation(quint32 codeAddress) const;
    quint32 codeAddressOfLine(quint32 globalLine) const;
    void resolveLocation(Breakpoint &breakpoint) const;

    // globalOnly skips the search among the locals of the scope around the position.
    int variableIndex(const QString &name, int line, const QString &fileName, bool globalOnly) const;
    VariableAddress variableAddress(const QString &name, int line, const QString &fileName, bool globalOnly) const;
    int variableType(const QString &name, int line, const QString &fileName, bool globalOnly) const;
    quint32 variableLength(const QString &name, int line, const QString &fileName, bool globalOnly) const;

    // Record accessors by index; indices outside the table give -1 for the kind and 0 otherwise.
    int itemKind(int index) const;
    int dataType(int index) const;
    quint32 size(int index) const;
    quint32 address(int index) const;
    int dimensionCount(int index) const;
    quint32 dimensionSize(int index, int dimension) const;
    quint32 elementCount(int index) const;
    quint32 elementSize(int index) const;
    QString variableName(int index) const;
    quint32 scopeFlag(int index) const;

    static int sizeOfCode(int code);

private:
    const DebugVariableRecord *record(int index) const;
    QByteArray nameBytes(const DebugVariableRecord &record) const;

    Loader m_loader{windowBase, windowSize};
    DebugTables m_tables;
    bool m_valid = false;
};
