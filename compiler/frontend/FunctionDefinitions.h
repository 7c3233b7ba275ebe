#pragma once

#include "common/RecordLink.h"

#include <QByteArray>
#include <cstdint>
#include <string_view>
#include <unordered_map>

struct Operand;

// Type codes of parameters and arguments; the codes 8 to 36 in steps of 4 are sets of
// accepted argument kinds.
enum ParameterTypeCode : int32_t {
    ParamByte = 0,
    ParamWord = 1,
    ParamLong = 2,
    ParamReal = 3,
    ParamString = 4,
    ParamUntyped = 5,
    ParamFifo = 6,
    ParamFlash = 8,
    ParamArray = 15,
    ParamNumericArray = 16,
    ParamStringArray = 32,
    ParamListEnd = 35,
    ParamPointerToByte = 128,
    ParamPointerToReal = 131,
    ParamOwnKind = 255,
    ParamMixed = -1,
};

enum CallKind : uint8_t {
    CallProcedure = 0,
    CallSubroutine = 1,
    CallFunction = 2,
};

struct DimensionRecord
{
    static constexpr int kMaxDimensions = 8;
    int32_t sizes[kMaxDimensions];
    int32_t elementType;
    int32_t stringLength;
};

// Every subroutine has its definition and parameters: they link in 32 bits.
struct ParameterDefinition
{
    int32_t typeCode;
    RecordLink<DimensionRecord> dims;
    RecordLink<ParameterDefinition> next;
    uint8_t varFlag;
    uint8_t conversion; // built-ins: 0 strict; subroutines 255
};
static_assert(sizeof(ParameterDefinition) == 16, "a parameter definition fits 16 bytes");

struct FunctionDefinition
{
    char *name;
    RecordLink<ParameterDefinition> parameters;
    RecordLink<FunctionDefinition> next;
    RecordLink<FunctionDefinition> nextOfName; // the next definition of the same name, in the list's order
    int32_t number;
    int16_t parameterCount;
    int16_t systemIndex;
    int16_t resultType;
    uint8_t callKind;
    uint8_t attribute;
};
static_assert(sizeof(void *) != 8 || sizeof(FunctionDefinition) == 32, "a function definition fits 32 bytes");

struct FunctionDefinitionList
{
    struct NameChain
    {
        FunctionDefinition *first;
        FunctionDefinition *last;
    };
    struct RecentName
    {
        const char *name;
        const NameChain *chain;
    };
    static constexpr int kRecentNameBits = 8;
    static constexpr int kRecentNames = 1 << kRecentNameBits;
    FunctionDefinition *head;
    FunctionDefinition *tail;
    // The definitions of each name, so that a call does not compare every name of the list.
    std::unordered_map<std::string_view, NameChain> byName;
    // Calls name their function through the text of its symbol, the same pointer every time:
    // a slot per pointer finds the chain again without hashing the name.
    mutable RecentName recent[kRecentNames];
    static int recentSlot(const char *name)
    {
        // Symbol texts lie a few dozen bytes apart: a multiplier spreads their addresses over
        // every slot, where their low bits alone would leave many names one slot.
        return int((uint32_t(reinterpret_cast<uintptr_t>(name) >> 3) * 0x9E3779B1u) >> (32 - kRecentNameBits));
    }
};

struct FunctionDefinitionLists
{
    FunctionDefinitionList subroutines;
    FunctionDefinitionList builtins;
    // The last failing comparison, named by the message of a wrong argument type.
    bool mismatchRemembered;
    int32_t mismatchActual;
    int32_t mismatchFormal;
};

FunctionDefinitionList &subroutineDefinitions();
FunctionDefinitionList &builtinDefinitions();

FunctionDefinition *addFunctionDef(FunctionDefinitionList &list, const char *name, int32_t number, int16_t systemIndex, int16_t resultType, uint8_t callKind, uint8_t attribute);
ParameterDefinition *addParameter(FunctionDefinition *definition, int32_t typeCode, DimensionRecord *dims, bool varFlag, uint8_t conversion);
const FunctionDefinitionList::NameChain *definitionsOf(const FunctionDefinitionList &list, const char *name);
FunctionDefinition *findFunctionDef(const FunctionDefinitionList &list, const char *name);
// The last definition of that name: the one the first pass keeps for a subroutine's body.
FunctionDefinition *lastFunctionDef(const FunctionDefinitionList &list, const char *name);
// Parameter count of the last definition of that name, -1 when there is none.
int countParameters(const FunctionDefinitionList &list, const char *name);
void releaseFunctionDefs(FunctionDefinitionList &list);

// The name of a type code in messages.
const char *typeName(int code);

// Arguments: the SP_Comma list of a call. Result type of the matching definition (0 for a
// subroutine), or -1 when none matches.
int resolveCall(const FunctionDefinitionList &list, const Operand *arguments, const char *name);
bool checkCallArguments(const Operand *arguments, const ParameterDefinition *parameters, int count, int callKind, bool report, const char *name);
bool checkArrayArgument(const Operand *argument, const ParameterDefinition *parameter, bool indexed, int callKind, int conversion, int argumentNumber);
bool checkArgumentType(int actual, int formal, int callKind, int conversion, int argumentNumber, bool report, bool actualIsConstant);
int argumentType(const Operand *expression);
