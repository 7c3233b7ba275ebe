/*
 * Keeps the definitions of subroutines and built-ins in two lists of the same form and finds them
 * by name. Each definition is linked twice: into the list in order of adding, and into a chain of
 * its own name. Lookups go through a small cache keyed by the address of the name's text, then
 * through the map. Parameters are attached after their definition has been added.
 */
#include "frontend/FunctionDefinitions.h"

#include "frontend/FrontendState.h"

#include <cstring>

FunctionDefinitionList &subroutineDefinitions()
{
    return frontendState().functions.subroutines;
}

FunctionDefinitionList &builtinDefinitions()
{
    return frontendState().functions.builtins;
}

FunctionDefinition *addFunctionDef(FunctionDefinitionList &list, const char *name, int32_t number, int16_t systemIndex, int16_t resultType, uint8_t callKind, uint8_t attribute)
{
    auto *definition = frontendMake<FunctionDefinition>();
    const size_t length = std::strlen(name);
    // The arena memory is zero-filled, so the extra byte already ends the copied text.
    definition->name = static_cast<char *>(frontendAllocate(length + 1, 1));
    std::memcpy(definition->name, name, length);
    definition->callKind = callKind;
    definition->number = number;
    definition->systemIndex = systemIndex;
    definition->resultType = resultType;
    definition->attribute = attribute;
    if (list.tail)
        list.tail->next = definition;
    else
        list.head = definition;
    list.tail = definition;
    // The key views the definition's own copy of the name, so the caller's buffer may go away. A
    // new name starts with an empty chain.
    FunctionDefinitionList::NameChain &chain = list.byName[std::string_view(definition->name, length)];
    if (chain.last)
        chain.last->nextOfName = definition;
    else
        chain.first = definition;
    chain.last = definition;
    return definition;
}

ParameterDefinition *addParameter(FunctionDefinition *definition, int32_t typeCode, DimensionRecord *dims, bool varFlag, uint8_t conversion)
{
    auto *parameter = frontendMake<ParameterDefinition>();
    parameter->typeCode = typeCode;
    parameter->dims = dims;
    parameter->varFlag = varFlag ? 1 : 0;
    parameter->conversion = conversion;
    // Walks to the last link, so parameters stay in the order they were added.
    RecordLink<ParameterDefinition> *link = &definition->parameters;
    while (*link)
        link = &(*link)->next;
    *link = parameter;
    return parameter;
}

const FunctionDefinitionList::NameChain *definitionsOf(const FunctionDefinitionList &list, const char *name)
{
    // A slot keeps the chain of the text last asked for at its address; the address may hold
    // another name since, so the names are compared too.
    FunctionDefinitionList::RecentName &slot = list.recent[FunctionDefinitionList::recentSlot(name)];
    if (slot.chain && slot.name == name && std::strcmp(slot.chain->first->name, name) == 0)
        return slot.chain;
    const auto found = list.byName.find(std::string_view(name));
    // A miss isn't cached, so a definition added later under this name is found.
    if (found == list.byName.end())
        return nullptr;
    // Map elements keep their address when the map grows, so the cached pointer stays valid and
    // sees definitions added to the chain later.
    slot = {name, &found->second};
    return &found->second;
}

FunctionDefinition *findFunctionDef(const FunctionDefinitionList &list, const char *name)
{
    const FunctionDefinitionList::NameChain *chain = definitionsOf(list, name);
    return chain ? chain->first : nullptr;
}

FunctionDefinition *lastFunctionDef(const FunctionDefinitionList &list, const char *name)
{
    const FunctionDefinitionList::NameChain *chain = definitionsOf(list, name);
    return chain ? chain->last : nullptr;
}

int countParameters(const FunctionDefinitionList &list, const char *name)
{
    const FunctionDefinition *definition = lastFunctionDef(list, name);
    if (!definition)
        return -1;
    int count = 0;
    for (const ParameterDefinition *parameter = definition->parameters; parameter; parameter = parameter->next)
        ++count;
    return count;
}

void releaseFunctionDefs(FunctionDefinitionList &list)
{
    // Replacing the whole list also empties the cache, whose pointers into the old map would
    // otherwise dangle. The records themselves stay in the arena.
    list = FunctionDefinitionList{};
}

// Combined codes are sums: 28 is 4 + 8 + 16, hence STRING/FLASH/ARRAY(Num). Codes without a case,
// such as 5 or -1, give NOTYPE.
const char *typeName(int code)
{
    switch (code) {
    case 0: return "BYTE";
    case 1: return "WORD";
    case 2: return "LONG";
    case 3: return "REAL";
    case 4: return "STRING";
    case 6: return "FIFO";
    case 8: return "FLASH";
    case 12: return "STRING/FLASH";
    case 15: return "ARRAY";
    case 16: return "ARRAY(Num)";
    case 20: return "STRING/ARRAY(Num)";
    case 24: return "FLASH/ARRAY(Num)";
    case 28: return "STRING/FLASH/ARRAY(Num)";
    case 32: return "ARRAY(String)";
    case 36: return "STRING/ARRAY(String)";
    case 128: return "POINTER_TO_BYTE";
    case 129: return "POINTER_TO_WORD";
    case 130: return "POINTER_TO_LONG";
    case 131: return "POINTER_TO_REAL";
    default: return "NOTYPE";
    }
}
