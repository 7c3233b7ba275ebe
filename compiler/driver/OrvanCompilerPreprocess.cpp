// The compile job's preprocessing step, in the job's own thread.
#include "common/CompilerState.h"
#include "common/SourceFileNames.h"
#include "driver/DriverState.h"
#include "driver/OrvanCompiler.h"
#include "sysfiles/SearchPaths.h"

int OrvanCompiler::preprocessSource(int &warnings)
{
    const CompilerState &state = compilerState();
    // Kept as a member after the step, so that preprocessor() can still answer; a further run
    // replaces it.
    m_preprocessor.reset(new Preprocessor(breakFlag(), 10, QString(), m_language));
    // The unique_ptr owns the object, so a thread pool must not delete it too.
    m_preprocessor->setAutoDelete(false);
    // A direct connection passes messages on at once in the compile thread, in order with the
    // job's own.
    connect(m_preprocessor.get(), &Preprocessor::signalPreprocessorMessage, this, &OrvanCompiler::signalCompileMessage,
            Qt::DirectConnection);
    m_preprocessor->setIncludePaths(m_includePaths);
    m_preprocessor->setIntermediateFileKeptPrivate(true);
    m_preprocessor->setGeneration(state.options.generation);
    m_preprocessor->setIntermediateTextInMemory(!state.options.keepIntermediate);
    const int errors = m_preprocessor->preprocess(SourceFileNames::decodedName(state.options.sourceName), state.warningLimit,
                                                  &warnings);
    // Handed over even after errors, since run() settles the intermediate file in either case.
    driverState().intermediatePath = m_preprocessor->privateIntermediatePath();
    driverState().intermediateText = m_preprocessor->takeIntermediateText();
    setIncludeDirectoryList(m_preprocessor->searchPathList());
    if (errors == 0 && warnings < state.warningLimit)
        setFileTable(m_preprocessor->exportFileTable());
    return errors;
}
