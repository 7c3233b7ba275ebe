#pragma once

#include "InstalledRecords.h"
#include "RunFileImage.h"

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

// One record of native code as it stands in the program, with the values in its fields.
struct RecordUse
{
    const InstalledRecords::Record *record = nullptr;
    uint32_t address = 0;
    uint32_t values[2] = {0, 0}; // the field's bytes less the record's addend
};

// An operand of an instruction: a descriptor (type byte and value fields), a block of native
// code, or a one-byte print code of an item list.
struct DecodedOperand
{
    enum class Kind {
        Immediate,
        Global,
        Local,
        Reference,
        GlobalArray,
        LocalArray,
        GlobalString,
        LocalString,
        StringConstant,
        Fifo,
        Native,
        PrintCode
    };
    Kind kind = Kind::Immediate;
    uint32_t address = 0; // where the operand stands
    uint8_t typeByte = 0;
    uint64_t raw = 0; // immediates: the value's bytes; others: the address or frame offset
    double real = 0;  // REAL immediates
    uint32_t stringSize = 0;
    std::vector<RecordUse> records;
};

// A code address written into an instruction.
struct CodeTarget
{
    enum class Kind {
        Instruction,
        LoopExitField,
        FollowingBytes
    };
    Kind kind = Kind::Instruction;
    uint32_t field = 0; // where the address is written
    uint32_t target = 0;
};

struct DecodedInstruction
{
    uint32_t address = 0;
    uint32_t end = 0; // address behind the instruction
    int opcode = -1;  // before the image's translation
    std::vector<DecodedOperand> operands;
    std::vector<uint64_t> literals; // constants written without a type byte
    std::vector<CodeTarget> targets;
};

// The program code of a run file, walked instruction by instruction with the installed
// records of its generation, and what each statement line holds.
class DecodedCode
{
public:
    struct Options
    {
        int lengthFieldWidth = 2; // 1 with the makefile option -v1
    };

    bool decode(const RunFileImage &file, const InstalledRecords &records, const Options &options, QString *reason);

    int generation() const { return m_generation; }
    uint32_t codeStart() const { return m_codeStart; }
    const std::vector<DecodedInstruction> &instructions() const { return m_instructions; }
    // The instructions of a statement line (an intermediate line of the line table).
    std::vector<const DecodedInstruction *> lineInstructions(uint32_t line) const;
    // Whether every code address lands where it must: on an instruction, or on the exit field
    // of a loop, or right behind its own field. The first that does not is described.
    bool targetsHold(QString *reason) const;

private:
    bool walk(const RunFileImage::Section &code, const InstalledRecords &records, const Options &options, int from, QString *reason);

    int m_generation = 1;
    uint32_t m_codeStart = 0;
    std::vector<DecodedInstruction> m_instructions;
    std::map<uint32_t, size_t> m_byAddress;
    std::map<uint32_t, uint32_t> m_lineStarts;  // intermediate line -> first code address
    std::vector<uint32_t> m_statementAddresses; // sorted, distinct
};
