/*
 * Carries out the parser's actions at the borders of routines and declarations. A routine's
 * opening gives it a scope and resets the per-routine state; its end stores the node chain
 * gathered meanwhile in the routine's symbol and compacts it. The declaration and parameter
 * actions set parser flags and switch the scanner between declaring and using names. All of them
 * work on the one shared frontend state, so each opening must be matched by its end before the
 * next begins.
 */
#include "frontend/GrammarActions.h"

#include "common/CompilerCheckpoint.h"
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/IntermediateCode.h"
#include "frontend/NodeCompaction.h"
#include "frontend/ParserStacks.h"
#include "frontend/RoutineRecords.h"
#include "frontend/Scopes.h"
#include "frontend/StructureChecks.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

void openRoutine(SymbolEntry *routine, int kind)
{
    FrontendState &state = frontendState();
    if (state.parser.insideRoutine)
        reportSourceMessage(MessageId::InvalidNesting, QByteArray(), 0, SeverityFatal);
    routine->kind = kind;
    routine->routineTable = newSymbolTable(3);
    pushScope(routine->routineTable, routine);
    state.parser.insideRoutine = true;
    currentArena()->chooseLane(true);
    // A subroutine belongs to no task, which -1 stands for.
    state.currentTaskIndex = kind == SP_Subroutine ? -1 : taskIndexOf(routine->name());
    state.stacks.blockDepth = 0;
    state.stacks.blockNumber = 0;
    // The counter runs one ahead: at 11 this passes 10, the line that newNode also stamps on nodes
    // made now.
    compilerCheckpoint(CSS_COMPPASS2, compilerState().currentLine - 1);
}

void beginRoutineBody()
{
    // The parser has read the header's line end by now, which has advanced the counter past it.
    if (SymbolEntry *owner = innermostOwner())
        owner->layoutWord2 = uint32_t(compilerState().currentLine - 2);
}

void finishRoutine(int endNodeKind)
{
    FrontendState &state = frontendState();
    // The end node goes in first, so that every routine's chain ends with it, also a
    // routine without statements.
    const int endLine = compilerState().currentLine - 1;
    appendMarkerNode(endNodeKind, endLine);
    // Fetched before popScope, after which the innermost owner is no longer this routine.
    SymbolEntry *owner = innermostOwner();
    if (owner) {
        computeRoutineFrame();
        owner->value.code = state.code.routine.head;
        owner->storageClass = 0;
        popScope();
        reportUndefinedGotos();
        closeAllStructures();
        // With the scope popped, innermostTable is the surrounding table, while owner still names
        // the finished routine.
        checkLoopEntry(innermostTable(), owner);
        compactRoutine(owner);
    }
    compilerCheckpoint(CSS_COMPPASS2, endLine);
    setScannerMode(ScanDeclaring);
    closeRoutineRecords(owner);
    currentArena()->chooseLane(false);
    state.parser.insideRoutine = false;
    // The symbol holds the chain now. Without this reset the next routine's first node would be
    // linked behind this one's tail.
    state.code.routine = NodeList{nullptr, nullptr};
}

void beginDeclaration(int kind, SymbolEntry *typeName)
{
    ParserFlags &parser = frontendState().parser;
    parser.declaring = true;
    parser.declarationKind = kind;
    // Without a type name the declaration is of type long.
    parser.declarationType = typeName ? typeName->type : basicTypes().longType;
    setScannerMode(ScanDeclaring);
}

SymbolEntry *declareFifoName(SymbolEntry *name)
{
    if (!name || name->kind != SP_Name)
        return nullptr;
    // FIFOs are shared by every routine: the name belongs to the scope around its routine.
    SymbolEntry *fifo = promoteToOuterScope(name);
    // The kind goes on the entry that the promotion returned, not on the name passed in.
    fifo->kind = SP_FIFOVar;
    return fifo;
}

void beginParameters()
{
    ParserFlags &parser = frontendState().parser;
    parser.varParameter = false;
    parser.inParameters = true;
    parser.declarationKind = SP_Variable;
    parser.declarationType = basicTypes().longType;
    setScannerMode(ScanDeclaring);
}

void endParameters()
{
    frontendState().parser.varParameter = false;
    frontendState().parser.inParameters = false;
    // Also ends a declaration begun inside the parameter list.
    frontendState().parser.declaring = false;
    setScannerMode(ScanUsing);
}

void endDeclaration()
{
    frontendState().parser.declaring = false;
    setScannerMode(ScanUsing);
}

void finishProgram()
{
    checkMainTask(compilerState().options.libraryFile);
}
