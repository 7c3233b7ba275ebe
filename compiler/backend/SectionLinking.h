#pragma once

#include "backend/ServiceBlock.h"
#include "runfile/RunFile.h"

#include <QString>
#include <vector>

struct IncludeFileRecord;
struct SymbolTable;
struct SystemImageFacts;
struct TargetOptions;

// The facts of the loaded system image that the linking needs.
SystemImageFacts currentSystemImageFacts();

// The back end's share of starting a core compile: fresh images and program header, the
// generation's areas, and the system files linked into the current area. False when a
// memory window is given end before base or the system files could not be linked
// (both reported).
bool prepareProgramImage(const QByteArray &outputBase, const TargetOptions &options, const SystemImageFacts &image);

// After parsing: every variable's address, the frames and the task blocks.
void layoutProgram(SymbolTable *globals);

// The include-file table of the run file: the records up to the first without a name,
// their names made absolute.
std::vector<RunFile::IncludeFile> includeFileTable(const IncludeFileRecord *records);

// A finished output file under its temporary name, waiting to replace its target.
struct HeldOutput
{
    QString temporary;
    QString target;
};

// What the linking takes from the rest of the compile.
struct LinkInputs
{
    const SymbolTable *globals = nullptr; // tasks and subroutines in declaration order
    int linePoints = 0;                   // capacity of the line table
    ServiceBlockInputs service;           // RAM layout values; tasks come from the task table
    uint32_t ramUsed = 0;
    std::vector<RunFile::IncludeFile> includes;
    QString runFilePath;
    QString downloadFilePath;      // empty: none wanted
    QString remoteLoadingFilePath; // empty: none wanted
    // When set, the run (or library) file and the download file stay under their temporary
    // names, listed here, for the caller to move into place once the compile has succeeded;
    // the remote-loading file replaces its target at once.
    std::vector<HeldOutput> *heldOutputs = nullptr;
    uint16_t driverCount = 0;
    // Whether the caller reads no record of the compile arena after the link: the lane's last
    // pages then go back once the code is generated, and every other record's once the run
    // file is written (or, where its line records must be sorted, once the symbol table is
    // built, before the run file is laid out).
    bool releaseRecords = false;
};

// Records the sections, generates the program, reserves the blocks behind the code, fills
// the service block and writes the run or library file.
void linkSections(LinkInputs inputs, const TargetOptions &options, const SystemImageFacts &image);

// Writes the run or library file of the linked sections, then the download and
// remote-loading files asked for; a failed write is reported and leaves no new file.
bool writeOutputFiles(const LinkInputs &inputs, const TargetOptions &options);
