/*
 * Answers questions about a compiled program from the tables that load() reads through the loader.
 * Source positions first become global lines, one numbering that runs across the include files,
 * and the line records tie those to code addresses and to scopes. Variable lookups go from
 * position to global line, then to the enclosing scope, then to an index in the variable table,
 * which the record accessors take. A failed lookup yields 0, -1 or an empty value, and the
 * accessors accept -1, so calls can be chained without checks in between.
 */
#include "module/DebugIntelligence.h"

#include <QFileInfo>
#include <QtEndian>

#include <limits>

namespace {

constexpr quint16 scopeKindA = 441;
constexpr quint16 scopeKindB = 442;
constexpr quint16 numericArrayKind = 435;
constexpr quint16 stringArrayKind = 436;

// A record of either kind ends the run of locals belonging to the scope before it.
bool opensScope(const DebugVariableRecord &record)
{
    return record.itemKind == scopeKindA || record.itemKind == scopeKindB;
}

} // namespace

DebugIntelligence::DebugIntelligence() = default;

// The loader's code is dropped here, so isValid() is the way to learn whether loading worked.
DebugIntelligence::DebugIntelligence(const QString &programFile, const ModuleInfo &module)
{
    load(programFile, module);
}

int DebugIntelligence::load(const QString &programFile, const ModuleInfo &module)
{
    if (const int error = m_loader.load(programFile, module))
        return error;
    // Reading into a local keeps a half-read table out of m_tables and leaves m_valid unchanged on
    // failure.
    DebugTables tables;
    if (!m_loader.readDebugTables(tables))
        return Loader::ErrorOpen;
    m_tables = std::move(tables);
    m_valid = true;
    return 0;
}

quint32 DebugIntelligence::globalLine(int localLine, const QString &fileName) const
{
    if (localLine < 0)
        return 0;
    const QFileInfo wanted(fileName);
    // The 64-bit type keeps the range sum below from wrapping on large values out of the tables.
    const quint64 local = quint64(localLine);
    for (const DebugIncludeRecord &include : m_tables.includeFiles) {
        // An empty name marks the end of the used records.
        if (include.fileName.isEmpty())
            break;
        if (QFileInfo(include.fileName) != wanted || include.lastGlobalLine < include.firstGlobalLine)
            continue;
        const quint64 first = include.firstLocalLine;
        if (local >= first && local <= first + include.lastGlobalLine - include.firstGlobalLine)
            return quint32(local + include.firstGlobalLine - first);
    }
    return 0;
}

DebugIntelligence::SourcePosition DebugIntelligence::sourceLocation(quint32 codeAddress) const
{
    quint32 g = 0;
    for (const DebugLineRecord &line : m_tables.lines) {
        if (line.value == codeAddress) {
            g = line.globalLine;
            break;
        }
    }
    if (m_tables.includeFiles.empty())
        return {QString(), g};
    // The last include is the fallback when no range reaches the line. Taking the first range
    // whose end reaches it relies on the records standing in rising order of global lines.
    const DebugIncludeRecord *found = &m_tables.includeFiles.back();
    for (const DebugIncludeRecord &include : m_tables.includeFiles) {
        if (include.lastGlobalLine >= g) {
            found = &include;
            break;
        }
    }
    return {found->fileName, quint32(g + found->firstLocalLine - found->firstGlobalLine + 1)};
}

quint32 DebugIntelligence::codeAddressOfLine(quint32 globalLine) const
{
    const auto &lines = m_tables.lines;
    size_t i = 0;
    while (i < lines.size() && lines[i].globalLine != globalLine)
        ++i;
    // The search runs on past the line itself, so a line whose own records are not of kind 0 gets
    // the address of the next record that is. A line with no record at all gives 0.
    for (; i < lines.size(); ++i) {
        if (lines[i].kind == 0)
            return lines[i].value;
    }
    return 0;
}

void DebugIntelligence::resolveLocation(Breakpoint &breakpoint) const
{
    const quint32 g = globalLine(breakpoint.line(), breakpoint.file().filePath());
    if (g == 0) {
        breakpoint.setAddress(0);
        breakpoint.setResolved(false);
        return;
    }
    const quint32 address = codeAddressOfLine(g);
    // The line belongs to the program even when no code follows it; address 0 then means none, and
    // hasAddress records that.
    breakpoint.setResolved(true);
    breakpoint.setAddress(address);
    breakpoint.setHasAddress(address != 0);
}

// Returns the name without its terminator. A field starting with four zero bytes holds an offset
// in the next four: 00 00 00 00 10 00 00 00 points to byte 16 of the extra block. Otherwise the
// field is the name itself, and may fill it with no terminator.
QByteArray DebugIntelligence::nameBytes(const DebugVariableRecord &record) const
{
    QByteArray name = record.name;
    if (name.size() >= 8 && qFromLittleEndian<quint32>(name.constData()) == 0) {
        // A long name lives in the extra block; its offset comes from the file.
        const quint32 offset = qFromLittleEndian<quint32>(name.constData() + 4);
        const QByteArray &block = m_tables.extraBlock;
        // An offset past the block, or a name there without a terminator, gives an empty name.
        if (offset >= quint32(block.size()))
            return QByteArray();
        const int end = block.indexOf('\0', int(offset));
        return end < 0 ? QByteArray() : block.mid(int(offset), end - int(offset));
    }
    const int end = name.indexOf('\0');
    return end < 0 ? name : name.left(end);
}

int DebugIntelligence::variableIndex(const QString &name, int line, const QString &fileName, bool globalOnly) const
{
    const quint32 g = globalLine(line, fileName);
    if (g < 1)
        return -1;
    // The scope is an index into the variable table, taken from the last kind 1 record up to and
    // including the first record of the line; without one it stays 0.
    quint32 scope = 0;
    for (const DebugLineRecord &record : m_tables.lines) {
        if (record.kind == 1)
            scope = record.value;
        if (record.globalLine == g)
            break;
    }
    // Checked before the cast to int below, which could otherwise turn negative.
    if (scope > quint32(std::numeric_limits<int>::max()))
        return -1;
    // Table names are compared as stored, so only the wanted name is put in upper case; the limit
    // counts UTF-8 bytes, not characters.
    const QByteArray key = name.toUtf8().toUpper();
    if (key.size() > maxNameBytes)
        return -1;

    const auto &variables = m_tables.variables;
    const auto matches = [&](size_t i) {
        return variables[i].recordClass == 1 && variables[i].selector == 0 && nameBytes(variables[i]) == key;
    };
    const DebugVariableRecord *scopeRecord = record(int(scope));
    // The scope's own records are tried first, so a local hides a variable of the same name
    // elsewhere in the table.
    if (!globalOnly && scopeRecord && scopeRecord->scopeFlag == 0) {
        for (size_t i = scope + 1; i < variables.size() && !opensScope(variables[i]); ++i) {
            if (matches(i))
                return int(i);
        }
    }
    // The second pass covers the whole table from its start and takes the first match.
    for (size_t i = 0; i < variables.size(); ++i) {
        if (!opensScope(variables[i]) && matches(i))
            return int(i);
    }
    return -1;
}

DebugIntelligence::VariableAddress DebugIntelligence::variableAddress(const QString &name, int line,
                                                                      const QString &fileName, bool globalOnly) const
{
    const DebugVariableRecord *found = record(variableIndex(name, line, fileName, globalOnly));
    if (!found)
        return {};
    // Storage classes other than 1 and 2 are reported as 0, meaning the address is used as it
    // stands.
    const int kind = found->storageClass == 1 || found->storageClass == 2 ? found->storageClass : 0;
    return {found->address, kind};
}

int DebugIntelligence::variableType(const QString &name, int line, const QString &fileName, bool globalOnly) const
{
    return dataType(variableIndex(name, line, fileName, globalOnly));
}

quint32 DebugIntelligence::variableLength(const QString &name, int line, const QString &fileName, bool globalOnly) const
{
    return size(variableIndex(name, line, fileName, globalOnly));
}

// Every accessor's bounds check is here. The pointer refers into m_tables, so it must not be kept
// across a load().
const DebugVariableRecord *DebugIntelligence::record(int index) const
{
    if (index < 0 || size_t(index) >= m_tables.variables.size())
        return nullptr;
    return &m_tables.variables[size_t(index)];
}

int DebugIntelligence::itemKind(int index) const
{
    const DebugVariableRecord *r = record(index);
    return r ? r->itemKind : -1;
}

int DebugIntelligence::dataType(int index) const
{
    const DebugVariableRecord *r = record(index);
    return r ? r->dataType : 0;
}

quint32 DebugIntelligence::size(int index) const
{
    const DebugVariableRecord *r = record(index);
    return r ? r->size : 0;
}

quint32 DebugIntelligence::address(int index) const
{
    const DebugVariableRecord *r = record(index);
    return r ? r->address : 0;
}

int DebugIntelligence::dimensionCount(int index) const
{
    const DebugVariableRecord *r = record(index);
    return r ? r->dimensionCount : 0;
}

quint32 DebugIntelligence::dimensionSize(int index, int dimension) const
{
    // The sizes stand in the record after the array's own one.
    const DebugVariableRecord *next = record(index) ? record(index + 1) : nullptr;
    if (!next || dimension < 0 || dimension > 7)
        return 0;
    // The first size sits in the selector field and the other seven in the dimensions array, so
    // dimension 2 reads dimensions[1].
    return dimension == 0 ? next->selector : next->dimensions[size_t(dimension - 1)];
}

// Multiplies the dimension sizes: 4 by 3 gives 12. Records that are not arrays, or claim more than
// 8 dimensions, give 0, and so does an array with a zero size.
quint32 DebugIntelligence::elementCount(int index) const
{
    const DebugVariableRecord *r = record(index);
    if (!r || (r->itemKind != numericArrayKind && r->itemKind != stringArrayKind) || r->dimensionCount > 8)
        return 0;
    quint32 count = 1;
    for (int d = 0; d < r->dimensionCount; ++d)
        count *= dimensionSize(index, d);
    return count;
}

quint32 DebugIntelligence::elementSize(int index) const
{
    const DebugVariableRecord *r = record(index);
    if (!r || r->itemKind != stringArrayKind)
        return 0;
    const quint32 count = elementCount(index);
    // Guards the division below.
    if (count == 0)
        return 0;
    // Outside storage class 1 an element also takes one address: size 120 over 12 elements with an
    // address width of 4 gives 10 + 4 = 14, and in class 1 just 10.
    return r->size / count + (r->storageClass != 1 ? quint32(addressWidth()) : 0);
}

QString DebugIntelligence::variableName(int index) const
{
    const DebugVariableRecord *r = record(index);
    return r ? QString::fromUtf8(nameBytes(*r)) : QString();
}

quint32 DebugIntelligence::scopeFlag(int index) const
{
    const DebugVariableRecord *r = record(index);
    return r ? r->scopeFlag : 0;
}

// Codes 0 to 3 give 1, 2, 4 and 8; other codes give 0.
int DebugIntelligence::sizeOfCode(int code)
{
    return code >= 0 && code <= 3 ? 1 << code : 0;
}
