#pragma once

#include <cstdint>
#include <vector>

struct IrNode;
struct LabelPayload;
struct SymbolEntry;

// The statement level of the code generator: walks a chain of intermediate-code
// statements and emits the module code of each into the current memory area.
// A case with the position of the address field that leads to its body and of the jump
// that leaves it.
struct CaseLabel
{
    const SymbolEntry *constant;
    IrNode *body;
    uint32_t entry = 0;
    uint32_t endJump = 0;
};

struct StatementCodegenState
{
    int currentLine = 0;
    int currentTaskIndex = 0;
    bool targetMode = false;     // the statements being generated compute a variable to be written
    uint8_t interruptByte = 238; // of the service block: 26 once the program enables an interrupt
    // The case labels of the SWITCH statements being generated, the innermost last: each
    // statement takes its stretch behind those of the statements around it, so that none
    // allocates its own.
    std::vector<CaseLabel> caseLabels;
};

StatementCodegenState &statementCodegen();

// Generates the chain from `first` on; returns the current line.
int vGenStat(IrNode *first);
// Generates every task and every called subroutine along the declaration order that starts
// at `first`, until an error has been reported.
void generateProgram(SymbolEntry *first);

// Maps the statement at `line` to the current code address for the debugger.
void addLineEntry(int line);

// A jump target as GOTO writes it: the number of loop blocks left (`leaveWidth` bytes), then
// the label's address, patched once the label is placed. A jump into a loop block from
// outside is reported at `line` and writes no leave count.
void emitLabelTarget(const LabelPayload &reference, int leaveWidth, int line);
// Closes the instruction that a statement opened. Its operand code (conditions, values,
// arguments) may grow beyond what the length field holds, and the module could not step over
// such an instruction: that is reported at `line` with the statement's name.
void closeStatementInstruction(uint32_t head, const char *statement, int line);
// As above, naming the statement by its keyword.
void closeStatementInstruction(uint32_t head, const IrNode *node);
// The subroutine's code address, patched once its code is placed.
void emitSubroutineAddress(SymbolEntry *subroutine);
