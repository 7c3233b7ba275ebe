/*
 * Lists the native records used by the code of a source line, either as they are or as short names
 * that tests can compare, by walking the line's instructions and their operands in order.
 */
#include "RecordNames.h"

QString recordName(const RecordUse &use)
{
    const int index = use.record->index;
    switch (use.record->table) {
    // An operator index packs position and entry as position * 64 + entry, so 130 becomes O2.2.
    case InstalledRecords::Table::Operator: return QStringLiteral("O%1.%2").arg(index / 64).arg(index % 64);
    case InstalledRecords::Table::Load: return QStringLiteral("L%1").arg(index);
    case InstalledRecords::Table::ElementA: return QStringLiteral("A%1").arg(index);
    case InstalledRecords::Table::Store: return QStringLiteral("S%1").arg(index);
    case InstalledRecords::Table::ElementB: return QStringLiteral("B%1").arg(index);
    case InstalledRecords::Table::Indexed: return QStringLiteral("I%1").arg(index);
    case InstalledRecords::Table::Function: return QStringLiteral("F%1").arg(index);
    }
    return QString();
}

std::vector<RecordUse> lineRecordUses(const ProgramCompile &compile, int line)
{
    std::vector<RecordUse> uses;
    std::vector<const DecodedInstruction *> instructions;
    // The result needs no test: for a line without a line record the vector stays empty, and so
    // does the returned list.
    compile.sourceLineInstructions(line, instructions);
    for (const DecodedInstruction *instruction : instructions) {
        for (const DecodedOperand &operand : instruction->operands)
            uses.insert(uses.end(), operand.records.begin(), operand.records.end());
    }
    return uses;
}

QStringList lineRecords(const ProgramCompile &compile, int line)
{
    QStringList names;
    for (const RecordUse &use : lineRecordUses(compile, line))
        names << recordName(use);
    return names;
}
