#include "driver/CorePipeline.h"

#include "backend/BackendState.h"
#include "backend/LineTable.h"
#include "backend/OutputExtensions.h"
#include "backend/SectionLinking.h"
#include "backend/SystemLinking.h"
#include "backend/TargetOptions.h"
#include "common/Arena.h"
#include "common/CompilerCheckpoint.h"
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "common/SourceFileNames.h"
#include "datafilters/DataFilters.h"
#include "driver/DriverState.h"
#include "driver/OrvanCompiler.h"
#include "frontend/DeclarationScan.h"
#include "frontend/DeviceDrivers.h"
#include "frontend/ParserStacks.h"
#include "frontend/RoutineRecords.h"
#include "frontend/Scanner.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "sysfiles/InstructionRecords.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/SystemImage.h"

#include "platform/MappingRelease.h"
#include "platform/NativeFile.h"

#include <QFile>

#include <malloc.h>

namespace {

CoreCompileState &core()
{
    return driverState().core;
}

QByteArray runFileName()
{
    const MakefileOptions &options = compilerState().options;
    const char *extension = options.libraryFile ? libraryFileExtension : outputExtensions(options.generation).run;
    return core().outputBase + extension;
}

QByteArray downloadFileName()
{
    return core().outputBase + outputExtensions(compilerState().options.generation).download;
}

QByteArray remoteLoadingFileName()
{
    return core().outputBase + outputExtensions(compilerState().options.generation).remoteLoading;
}

bool deleteFile(const QByteArray &name)
{
    return NativeFile::remove(SourceFileNames::toFileSystemPath(name));
}

// An output is written whole under a name of its own and then renamed over its name, so a
// compile that fails leaves the file of an earlier compile as it was. What the open of the
// output proved at this point is proved without touching it: an existing file must take
// writes, and its folder a new file.
void checkWritable(const QByteArray &name)
{
    if (!NativeFile::canReplace(SourceFileNames::toFileSystemPath(name)))
        reportMessageId(MessageId::FileCannotBeOpened, name, 0);
}

// A download or remote-loading file: a stale one is deleted when none is asked for; a
// library compile makes neither.
bool optionalOutputWanted(bool wanted, const QByteArray &name)
{
    if (!wanted) {
        deleteFile(name);
        return false;
    }
    if (compilerState().options.libraryFile) {
        reportMessageId(MessageId::LibraryCannotBeDownloadFile, name, 0);
        return false;
    }
    return true;
}

void checkOptionalOutput(bool wanted, const QByteArray &name)
{
    if (optionalOutputWanted(wanted, name))
        checkWritable(name);
}

void discardHeldOutputs()
{
    for (const HeldOutput &output : core().heldOutputs)
        NativeFile::remove(output.temporary);
    core().heldOutputs.clear();
}

// The last step of a successful compile: the intermediate file that is to be kept, then the
// outputs, each in one rename. A rename that fails is an error, and what is not yet in place
// is dropped.
void placeOutputs()
{
    if (!settleIntermediateFile())
        reportMessageId(MessageId::FileCannotBeOpened, compilerState().options.intermediateName, -1);
    while (!compilerState().errorFlag && !core().heldOutputs.empty()) {
        const HeldOutput output = core().heldOutputs.front();
        core().heldOutputs.erase(core().heldOutputs.begin());
        if (!NativeFile::replace(output.temporary, output.target)) {
            NativeFile::remove(output.temporary);
            reportMessageId(MessageId::CannotWriteDestination, QFile::encodeName(output.target), -1);
        }
    }
    discardHeldOutputs();
}

void formNames()
{
    const MakefileOptions &options = compilerState().options;
    const QByteArray &intermediate = options.intermediateName;
    core().sourceDirectory = SourceFileNames::directoryOf(intermediate);
    core().sourceStem = SourceFileNames::stemOf(intermediate);
    core().hasSourceStem = true;
    const QByteArray &directory = options.absoluteSourceDirectory;
    if (!directory.isEmpty() && NativeFile::isFolder(SourceFileNames::toFileSystemPath(directory)))
        core().outputBase = directory + '/' + SourceFileNames::baseNameOf(intermediate);
    else
        core().outputBase = core().sourceStem;
}

// The system image's program header, memory areas and system files; a link that fails
// without having said why is a damaged header-info file.
bool prepareImage(const TargetOptions &target)
{
    if (prepareProgramImage(core().outputBase, target, currentSystemImageFacts()))
        return true;
    if (!compilerState().errorFlag)
        reportMessageId(MessageId::FileNotCurrentOrCorrupted, ModuleGenerations::systemFileNames(compilerState().options.generation).headerInfo, 0);
    return false;
}

// Sections, code and the run or library file, which waits under its temporary name.
void generateAndWrite(const TargetOptions &target)
{
    LinkInputs inputs;
    inputs.globals = globalTable();
    // Unused records are cut before writing, so the largest table loses nothing.
    inputs.linePoints = LineTable::maxRecords;
    inputs.releaseRecords = true;
    if (const OrvanCompiler *job = currentCompileJob())
        inputs.includes = includeFileTable(job->fileTable());
    inputs.runFilePath = SourceFileNames::toFileSystemPath(runFileName());
    const MakefileOptions &options = compilerState().options;
    if (options.downloadFile)
        inputs.downloadFilePath = SourceFileNames::toFileSystemPath(downloadFileName());
    if (options.remoteLoadingFile)
        inputs.remoteLoadingFilePath = SourceFileNames::toFileSystemPath(remoteLoadingFileName());
    inputs.heldOutputs = &core().heldOutputs;
    linkSections(std::move(inputs), target, currentSystemImageFacts());
}

// The phases after the output files, each only while no error has been reported.
void runPhases()
{
    const CompilerState &state = compilerState();
    compilerCheckpoint(CSS_PREPROC, -1);
    if (state.errorFlag || !loadModuleSystemImage())
        return;
    buildSystemFunctionTable();
    // Taken once the system image has placed the RAM window.
    const TargetOptions target = targetOptionsOf(state);
    if (!prepareImage(target))
        return;
    startFrontEnd(driverState().intermediatePath, driverState().intermediateText);
    // The preprocessing and the loading leave freed heap memory behind, which would stay
    // resident beside the routines' records at the end of the parse.
    malloc_trim(0);
    compilerCheckpoint(CSS_COMPPASS1, -1);
    runFirstPass();
    compilerCheckpoint(CSS_NOSTATESHOW, -1);
    if (state.errorFlag)
        return;
    compilerCheckpoint(CSS_COMPPASS2, -1);
    initParserStacks();
    if (state.options.generateCode)
        spillRoutineRecordsBeside(SourceFileNames::toFileSystemPath(runFileName()));
    runParser();
    // Every routine's nodes have moved out of the scratch area.
    currentArena()->releaseScratch();
    compilerCheckpoint(CSS_NOSTATESHOW, -1);
    // The scanner has closed the intermediate file: its cached pages go back now, and the
    // output files can take them instead of fresh ones.
    removeIntermediateFile(!state.options.keepIntermediate);
    // The loading and the parse leave freed heap memory behind, in pages that stay resident
    // beside the code image unless given back. The trim walks every malloc arena of the
    // process, in the IDE the GUI thread's too: that is brief and once per compile, and gives
    // back only free pages.
    malloc_trim(0);
    if (state.errorFlag)
        return;
    layoutProgram(globalTable());
    compilerCheckpoint(CSS_OPTIMIZE, -1);
    if (state.errorFlag || !state.options.generateCode)
        return;
    generateAndWrite(target);
    compilerCheckpoint(CSS_GENERATE, -1);
}

void releaseCoreArena()
{
    if (core().arena && currentArena() == core().arena.get())
        setCurrentArena(nullptr);
    core().arena.reset();
}

} // namespace

const QByteArray *sourceStem()
{
    return core().hasSourceStem ? &core().sourceStem : nullptr;
}

int runCoreCompile()
{
    CompilerState &state = compilerState();
    core().arena = std::make_unique<Arena>(32768);
    setCurrentArena(core().arena.get());
    if (state.options.intermediateName.isEmpty()) {
        // Without a source name every output name would be a bare extension.
        reportMessageId(MessageId::SourceFileNameMissing, QByteArray(), -1);
        releaseCoreArena();
        return 1;
    }
    formNames();

    checkWritable(runFileName());
    checkOptionalOutput(state.options.downloadFile, downloadFileName());
    optionalOutputWanted(state.options.remoteLoadingFile, remoteLoadingFileName());

    if (!state.errorFlag) {
        runPhases();
        if (!state.errorFlag)
            placeOutputs();
    }
    if (state.errorFlag)
        removeFailedOutputs();
    // What follows only lets go of memory.
    if (const OrvanCompiler *job = currentCompileJob(); job && job->processEndsAfterRun())
        MappingRelease::leaveToProcessExit();
    releaseCoreTables();
    releaseCoreArena();
    return state.errorFlag || breakRequested() ? 1 : 0;
}

void releaseCoreTables()
{
    endRoutineRecordSpill();
    resetBackend();
    deleteConvertedFiles();
    releaseSystemFunctionTable();
    releaseSystemImage();
    releaseDriverTable();
}

void abortCleanup()
{
    // The scanner lets go of the intermediate file or text, so that it can go.
    closeSource();
    releaseCoreTables();
    removeFailedOutputs();
    if (Arena *arena = currentArena())
        arena->releaseAll();
    setCurrentArena(nullptr);
    resetDriverState();
}

void removeIntermediateFile(bool deleteIt)
{
    DriverState &driver = driverState();
    if (!deleteIt || (driver.intermediatePath.isEmpty() && driver.intermediateText.isNull()))
        return;
    if (!driver.intermediatePath.isEmpty())
        NativeFile::remove(driver.intermediatePath);
    driver.intermediatePath.clear();
    driver.intermediateText = QByteArray();
    // Without -L no intermediate file stays beside the source, also none that an earlier
    // compile kept.
    NativeFile::remove(SourceFileNames::toFileSystemPath(compilerState().options.intermediateName));
}

bool settleIntermediateFile()
{
    const QString path = driverState().intermediatePath;
    const MakefileOptions &options = compilerState().options;
    if (path.isEmpty() || !options.keepIntermediate) {
        removeIntermediateFile(true);
        return true;
    }
    driverState().intermediatePath.clear();
    if (NativeFile::replace(path, SourceFileNames::toFileSystemPath(options.intermediateName)))
        return true;
    NativeFile::remove(path);
    return false;
}

void removeFailedOutputs()
{
    removeIntermediateFile(!compilerState().options.keepIntermediate);
    discardHeldOutputs();
}
