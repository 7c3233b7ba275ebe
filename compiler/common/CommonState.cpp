/*
 * Holds the single state object of the process; compilerState() hands out a part of that same
 * object.
 */
#include "common/CommonState.h"

namespace {

CommonState theCommonState;

} // namespace

CommonState &commonState()
{
    return theCommonState;
}

CompilerState &compilerState()
{
    return theCommonState.compiler;
}

void resetCommonState()
{
    CompilerState &compiler = theCommonState.compiler;
    // Copied out first, since assigning a fresh CompilerState below would lose the surviving
    // options.
    MakefileOptions options = compiler.options;
    options.resetForCompile();
    compiler = CompilerState();
    compiler.options = options;
    theCommonState.textBufferA[0] = '\0';
    theCommonState.textBufferB[0] = '\0';
}
