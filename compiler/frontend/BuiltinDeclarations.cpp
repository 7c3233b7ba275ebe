/*
 * Turns the records of the system function table into global symbols, each paired with a function
 * definition that carries its parameters. The symbol holds token kind, result type and function
 * number; the definition also keeps the record's index in the table.
 */
#include "frontend/BuiltinDeclarations.h"

#include "frontend/FunctionDefinitions.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/InstructionRecords.h"

namespace {

TypeDescriptor *resultTypeOf(int32_t code)
{
    const BasicTypes &types = basicTypes();
    switch (code) {
    case 0:
        return types.byteType;
    case 1:
        return types.wordType;
    case 2:
        return types.longType;
    case 3:
        return types.realType;
    case 4:
        return types.stringsType;
    default:
        // 5 is the comparison result, whose type stays unset; other codes have none.
        return nullptr;
    }
}

} // namespace

void importDriverSymbols()
{
    const auto &records = systemFunctionTable().records;
    for (size_t index = 0; index < records.size(); ++index) {
        const BuiltinFunctionRecord &record = records[index];
        // Records without a name declare nothing, but they still count in index, so the stored
        // index matches the table position.
        if (record.name[0] == 0)
            continue;
        // One byte longer than the record's field, so a name that fills the field still ends in a
        // zero.
        char name[sizeof(record.name) + 1] = {};
        std::copy(record.name, record.name + sizeof(record.name), name);
        SymbolEntry *entry = declareName(name);
        entry->kind = record.tokenKind;
        entry->type = resultTypeOf(record.resultType);
        entry->value.words[0] = record.functionNumber;

        // The list-end code in place of a result type marks a procedure, which returns nothing.
        const uint8_t callKind = record.resultType == parameterListEnd ? CallProcedure : CallFunction;
        FunctionDefinition *definition = addFunctionDef(builtinDefinitions(), name, record.functionNumber, int16_t(index), int16_t(record.resultType), callKind, record.attributeA);
        int count = 0;
        for (int32_t code : record.parameterTypes) {
            // The marker ends a shorter list; a list that fills the array needs none.
            if (code == parameterListEnd)
                break;
            addParameter(definition, code, nullptr, false, record.attributeB);
            ++count;
        }
        definition->parameterCount = int16_t(count);
    }
}
