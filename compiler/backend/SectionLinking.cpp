/*
 * Drives the back end from parsed program to output files. layoutProgram folds constants and gives
 * out RAM addresses, prepareProgramImage resets the back end and links the system files, and
 * linkSections then appends literals, constants, code and the reserved blocks, recording sections
 * as it goes. Shared state lives in the backend, the memory areas and the RAM layout, and much of
 * it depends on which area is currently selected. Once the service block is filled without errors,
 * writeOutputFiles passes the section, line and symbol tables to the run file writer and produces
 * the transport files wanted. Steps depend on addresses left by earlier ones, so their order
 * matters.
 */
#include "backend/SectionLinking.h"

#include "backend/ConstantFolding.h"

#include "backend/AlignedList.h"
#include "backend/BackendState.h"
#include "backend/CodegenSymbols.h"
#include "backend/DriverLinking.h"
#include "backend/FlashDataPlacement.h"
#include "backend/InstructionEmitter.h"
#include "backend/MemoryLayout.h"
#include "backend/OutputExtensions.h"
#include "backend/ReservedAreas.h"
#include "backend/RunFileWriter.h"
#include "backend/StatementCodegen.h"
#include "backend/SymbolTableBuilder.h"
#include "backend/SystemLinking.h"
#include "backend/TransportFiles.h"
#include "common/Arena.h"
#include "common/CompileStamp.h"
#include "common/CompilerState.h"
#include "common/IncludeFileRecord.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/FrontendState.h"
#include "frontend/IntermediateCode.h"
#include "frontend/RoutineRecords.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/SearchPaths.h"
#include "sysfiles/SystemImage.h"

#include <QFile>

#include <functional>
#include <optional>

namespace {

constexpr uint32_t updateAreaSize = 128;
// RAM that the generated code keeps its intermediate values in.
constexpr uint32_t codeWorkAreaSize = 128 - 16;
// Reserved once at the start of linking, before the first section record is added.
constexpr int sectionTableCapacity = 32;
constexpr uint32_t generation3StandardBase = 0x8040000;
constexpr uint32_t generation3StandardEnd = 0x8100000;

QDateTime compileTime(const ProgramHeader &header)
{
    // Built from the program header's stamp rather than the clock, so the run file carries the
    // same time that recordCompileStamp gets later.
    return QDateTime(QDate(header.date.year, header.date.month, header.date.day),
                     QTime(header.time.hour, header.time.minute, header.time.second));
}

// Memory windows whose end lies below their base leave no room at all; they are refused
// before anything is linked into them.
bool memoryWindowsInOrder(const TargetOptions &options)
{
    const struct
    {
        AreaBounds bounds;
        const char *text;
    } areas[] = {
        {options.standardFlash, "Standard-FLASH end address (-Es) lies below its base address (-Eb)"},
        {options.internalFlash, "Speed-FLASH end address (-is) lies below its base address (-ib)"},
        {options.spiFlash, "SPI-FLASH end address (-Ss) lies below its base address (-Sb)"},
    };
    // The loop does not stop at the first bad window, so one compile reports them all. End equal
    // to base passes: base 0x8000 with end 0x7FFF is refused, with end 0x8000 it is not.
    bool inOrder = true;
    for (const auto &area : areas) {
        if (area.bounds.end < area.bounds.base) {
            reportTextMessage(area.text, QByteArray(), -1);
            inOrder = false;
        }
    }
    if (options.ramEnd < options.ramBase) {
        reportTextMessage("RAM end address (-Rs) lies below the RAM base address (-Rb)", QByteArray(), -1);
        inOrder = false;
    }
    return inOrder;
}

// The pseudo-instructions' settings over the system image's defaults.
void applyProgramSettings(ServiceRecord &record)
{
    const ProgramSettings &settings = frontendState().settings;
    for (int i = 0; i < ServiceRecord::size; ++i) {
        // The written bit decides, not the value, so a setting of 0 still replaces a nonzero
        // default from the system image.
        if (settings.written.test(size_t(i)))
            record.bytes[size_t(i)] = settings.bytes[size_t(i)];
    }
}

int taskCount()
{
    // Counts used slots over the whole table, because free slots may lie between used ones.
    int count = 0;
    for (int k = 0; k < TaskTable::kMaxTasks; ++k)
        count += taskKind(k) != TaskFree ? 1 : 0;
    return count;
}

} // namespace

void layoutProgram(SymbolTable *globals)
{
    // Folding runs over every routine before any address is given out.
    for (SymbolEntry *entry = globals ? globals->first : nullptr; entry; entry = entry->orderLink) {
        // Only tasks and subroutines carry statements to fold. Their records are taken first,
        // since the folding works on the code hanging from the entry.
        if (entry->kind == SP_Process || entry->kind == SP_Subroutine) {
            takeRoutineRecords(entry);
            foldStatements(static_cast<IrNode *>(entry->value.code));
        }
    }
    // Runs even without a global table; the loop above is then skipped.
    layoutVariables(globals, taskCount(), uint32_t(frontendState().taskStackSize));
}

SystemImageFacts currentSystemImageFacts()
{
    const SystemImageState &state = systemImageState();
    SystemImageFacts image;
    image.imageName = state.resolvedName;
    image.secondFileName = state.names.secondSystemCode;
    image.hasHeaderWords = systemHasHeaderWordA();
    image.systemAreaEnd = state.secondHeader.systemAreaEnd;
    image.secondFileSize = state.secondHeader.secondFileSize;
    image.paddingEnd = state.secondHeader.paddingEnd;
    image.memoryRangeTable = state.header[11];
    image.identificationAreaSize = state.identificationAreaSize;
    // The size is captured by value, so the callback stays valid after this function's local
    // record is gone. It appends to the area current when it is called, not now, and on a failed
    // read it returns false with nothing appended.
    image.appendSecondSystemFile = [size = image.secondFileSize] {
        QByteArray bytes;
        if (!readSecondSystemFile(size, bytes))
            return false;
        currentArea().appendBytes(MemoryArea::Append, reinterpret_cast<const uint8_t *>(bytes.constData()),
                                  uint32_t(bytes.size()));
        return true;
    };
    return image;
}

std::vector<RunFile::IncludeFile> includeFileTable(const IncludeFileRecord *records)
{
    std::vector<RunFile::IncludeFile> table;
    // The array needs a closing record with an empty name, as no count is passed. A null pointer
    // gives an empty table.
    for (const IncludeFileRecord *record = records; record && record->name[0]; ++record) {
        // The length is bounded by the field, so a name that fills it without a terminating zero
        // is not read past its end.
        QByteArray name(record->name, int(qstrnlen(record->name, sizeof record->name)));
        makeAbsolutePath(name);
        table.push_back({name, record->firstLine, record->lastLine, record->lineOffset});
    }
    return table;
}

bool prepareProgramImage(const QByteArray &outputBase, const TargetOptions &options, const SystemImageFacts &image)
{
    BackendState &state = backend();
    resetBackend();
    // Checked after the reset but before the windows are used, so a refused compile leaves a fresh
    // back end rather than the previous program's state.
    if (!memoryWindowsInOrder(options))
        return false;
    startRamLayout(options.ramBase, options.ramEnd);
    state.target = options;
    MemoryAreas &areas = memoryAreas();
    for (MemoryArea *area : {&areas.standard, &areas.internal, &areas.spi})
        area->rewind();
    areas.standard.setBase(options.standardFlash.base);
    areas.standard.setLimit(options.standardFlash.end);
    areas.internal.setBase(options.internalFlash.base);
    areas.internal.setLimit(options.internalFlash.end);
    areas.spi.setBase(options.spiFlash.base);
    areas.spi.setLimit(options.spiFlash.end);
    initProgramHeader(outputBase, outputExtensions(options.generation).run);
    for (MemoryArea *area : {&areas.standard, &areas.internal, &areas.spi})
        area->reset();
    // Generation 3 replaces the standard window from the options with a fixed one, 0xC0000 bytes
    // from base to end. This has to follow the general setup above, which would otherwise
    // overwrite it.
    if (options.generation == 3) {
        areas.standard.setBase(generation3StandardBase);
        areas.standard.setLimit(generation3StandardEnd);
    }
    // This selection decides where the system files land, and linkSections later takes the area it
    // finds current as the data area.
    selectMemoryArea(options.generation == 2 ? MemoryArea::Internal : MemoryArea::Standard);
    // The header-info file may move the area (generation 2), so the data start is taken
    // from where the system files landed.
    const uint32_t start = currentArea().writePosition();
    const bool linked = linkSystemFiles(start, options, image);
    // The start offset was taken before linking, while the base is read again afterwards. With
    // offset 0x100 and a base moved to 0x20000, the data start becomes 0x20100. It is set even
    // when linking failed; the caller must look at the result.
    state.header.dataStart = currentArea().base() + start;
    return linked;
}

// The inputs come by value because this function completes its own copy with the driver count, RAM
// figures and task lists before handing it to the later steps.
void linkSections(LinkInputs inputs, const TargetOptions &options, const SystemImageFacts &image)
{
    const CompilerState &compile = compilerState();
    BackendState &state = backend();
    clearFixupLists();
    clearAlignedList();
    state.sections.reserve(sectionTableCapacity);
    // Must be read before Standard is selected below: the .OVDATA size is this area's current
    // address less the data start set by prepareProgramImage, and another area's address would
    // make it meaningless.
    MemoryArea &dataArea = currentArea();
    state.sections.addSectionRecord(".OVDATA", dataArea.currentAddress() - state.header.dataStart, state.header.dataStart, 0);

    MemoryArea &standard = selectMemoryArea(MemoryArea::Standard);
    ramState().workAreaAddress = allocateWorkArea(codeWorkAreaSize);
    inputs.driverCount = linkDrivers(inputs.service, options.generation);
    // Section sizes are measured as end address less start address, so a start is taken right
    // before its bytes are written. Literals from 0x8050000 to 0x8050040 give a .OVSTRINIT of 0x40
    // bytes.
    const uint32_t literalsStart = standard.currentAddress();
    emitStringLiterals();
    state.sections.addSectionRecord(".OVSTRINIT", standard.currentAddress() - literalsStart, literalsStart, 0);
    state.lines.allocate(inputs.linePoints);
    // Taken before the flash constants are emitted, so those that land in the standard area count
    // towards .OVCODE.
    const uint32_t codeStart = standard.currentAddress();
    standard.trackRange();
    memoryArea(MemoryArea::Internal).trackRange();
    emitFlashConstants(inputs.globals);

    // The flag is read through a reference, so the later tests of it also see errors reported
    // since this one.
    if (!compile.errorFlag) {
        // The code and what follows it need not stay in memory whole on their way to the run file.
        if (!inputs.runFilePath.isEmpty())
            standard.startSpilling(inputs.runFilePath, memoryAreas().spillWindow, memoryAreas().spillKeep);
        if (inputs.globals)
            generateProgram(inputs.globals->first);
        if (inputs.releaseRecords)
            currentArena()->releaseLane();
        // The padding comes before the section record and is therefore part of .OVCODE, whereas
        // the blocks appended afterwards are not.
        padCodeBeforeReservedArea(options.sectorSize, image.identificationAreaSize);
        state.sections.addSectionRecord(".OVCODE", standard.currentAddress() - codeStart, codeStart, 0);
        standard.trackRange();
        memoryArea(MemoryArea::Internal).trackRange();
        flushAlignedList();
        // The reserved area's address is noted before the area is appended, since the current
        // address moves on with the append.
        state.header.addressTable[ProgramHeader::reservedAreaWord] = standard.currentAddress();
        appendReservedArea();
        if (options.remoteLoading && options.generation >= 2)
            state.sections.fillSection(".OVUPDATE", updateAreaSize, standard.currentAddress(), 255);
        appendIdArea(options.sectorSize, image.identificationAreaSize);
        // Generation 4 keeps its flash data in the SPI area, the others in the standard area.
        // Standard is selected again below because the following steps expect it.
        if (options.generation == 4)
            selectMemoryArea(MemoryArea::Spi);
        const FlashDataArea flashData = writeFlashData(options.sectorSize);
        inputs.service.flashDataStart = flashData.start;
        inputs.service.flashDataSize = flashData.room;
        selectMemoryArea(MemoryArea::Standard);

        if (!compile.errorFlag) {
            MemoryArea &internal = memoryArea(MemoryArea::Internal);
            // Generation 2 fills the service block with the internal area selected if anything was
            // placed there; an empty internal area leaves Standard selected.
            if (options.generation == 2 && internal.length() > 0)
                selectMemoryArea(MemoryArea::Internal);
            // Free slots are pushed as well, so a position in both lists equals the task index.
            // The lists must arrive empty, or the positions would shift.
            for (int k = 0; k < TaskTable::kMaxTasks; ++k) {
                inputs.service.taskValues.push_back(uint32_t(taskValue(k)));
                inputs.service.taskKinds.push_back(taskKind(k));
            }
            const RamState &ram = ramState();
            inputs.service.ramBase = options.ramBase;
            inputs.service.ramEnd = options.ramEnd;
            inputs.service.ramNext = ram.next;
            // Until allocation from the top downwards has begun, downTop is not used and the end
            // of RAM stands in for it.
            inputs.service.ramDownTop = ram.downStarted ? ram.downTop : ram.end;
            inputs.service.layoutStart = ram.layoutStart;
            inputs.service.userVariablesStart = ram.userVariablesStart;
            inputs.service.firstTaskBlockEnd = ram.firstTaskBlockEnd;
            inputs.service.taskStackSize = ram.stackSize;
            inputs.service.firstTaskStackEnd = ram.firstTaskStackEnd;
            // Clamped rather than cut to 32 bits: a use of 0x100000010 becomes 0xFFFFFFFF, where a
            // plain cast would give 0x10 and hide the excess.
            inputs.ramUsed = uint32_t(ram.used > 0xFFFFFFFFu ? 0xFFFFFFFFu : ram.used);
            // The program's settings go into the header's service record before fillServiceBlock
            // runs.
            applyProgramSettings(state.header.service);
            inputs.service.hasIdentificationArea = image.identificationAreaSize != 0;
            inputs.service.interruptByte = statementCodegen().interruptByte;
            fillServiceBlock(inputs.service, options.generation, image);
            selectMemoryArea(MemoryArea::Standard);
            // A library gets a zero-length service section at the base of the standard area, with
            // the RAM base as its last value.
            if (options.library)
                state.sections.addSectionRecord(".OVSERV", 0, standard.base(), options.ramBase);
            state.lines.compact();
            if (!compile.errorFlag)
                writeOutputFiles(inputs, options);
        }
    }
    clearFixupLists();
    // These checks stand outside the error tests above, so memory overflows are reported even when
    // earlier errors kept the output from being written.
    standard.checkLimit();
    reportRamOverflow(statementCodegen().currentLine);
    if (const int id = standard.overflowMessageId())
        reportMessageId(id, standard.overflowText().toLatin1(), statementCodegen().currentLine);
}

namespace {

// The run file counts its symbol slots in 16 bits: a program past them is too large, which is
// reported at the declaration of the routine whose slots pass the limit (without a line when
// the global data alone do). The symbols must still be there.
bool symbolSlotsFit(size_t slotCount, const SymbolTable *globals)
{
    constexpr int maxSlots = 65535;
    // Exactly 65535 slots still fit; 65536 is the first count refused.
    if (slotCount <= size_t(maxSlots))
        return true;
    const SymbolSlotLimitPass pass = findSymbolSlotLimitPass(globals, maxSlots);
    reportMessageId(MessageId::TooManySymbolSlots, QByteArray::number(maxSlots), pass.routine ? CodegenSymbols::declarationLine(pass.routine) : -1);
    return false;
}

// The run or library file, then the transport files asked for; a failed write is reported.
bool writeRunAndTransportFiles(const LinkInputs &inputs, const TargetOptions &options, const RunFileSources &sources)
{
    // The same contents serve the run file and the transport files. Section bytes stay in the
    // memory areas, so those must not change until the last file is written.
    RunFile::Contents contents;
    QString reason;
    if (!collectRunFileContents(sources, contents, &reason)) {
        reportMessageId(MessageId::SystemError, reason.toLatin1(), -1);
        return false;
    }
    QString finished;
    // A null pointer asks the writer to rename the file over its target itself; otherwise the
    // temporary name comes back in finished.
    QString *held = inputs.heldOutputs ? &finished : nullptr;
    if (!writeRunFile(inputs.runFilePath, contents, &reason, held)) {
        reportMessageId(MessageId::CannotWriteDestination, QFile::encodeName(inputs.runFilePath), -1);
        return false;
    }
    // The name is stored before the next write, because the download file reuses the same string
    // for its own temporary name.
    if (held)
        inputs.heldOutputs->push_back({finished, inputs.runFilePath});
    // Libraries get no transport files, even when paths for them are set.
    if (!options.library && !(inputs.downloadFilePath.isEmpty() && inputs.remoteLoadingFilePath.isEmpty())) {
        const struct
        {
            const QString &path;
            bool (*write)(const QString &, RunFile::Contents &, int, QString *, QString *);
            QString *held;
        } transports[] = {{inputs.downloadFilePath, TransportFiles::writeDownloadFile, held},
                          {inputs.remoteLoadingFilePath, TransportFiles::writeRemoteLoadingFile, nullptr}};
        for (const auto &transport : transports) {
            if (transport.path.isEmpty())
                continue;
            if (!transport.write(transport.path, contents, options.generation, &reason, transport.held)) {
                reportMessageId(MessageId::CannotWriteDestination, QFile::encodeName(transport.path), -1);
                return false;
            }
            if (transport.held)
                inputs.heldOutputs->push_back({finished, transport.path});
        }
    }
    return true;
}

} // namespace

bool writeOutputFiles(const LinkInputs &inputs, const TargetOptions &options)
{
    // Not const: the run file takes the line table's records.
    BackendState &state = backend();
    RunFileSources sources;
    sources.generation = options.generation;
    sources.library = options.library;
    sources.compileTime = compileTime(state.header);
    sources.programId = state.header.programId;
    sources.securityFieldPosition = uint16_t(state.header.securityFieldPosition);
    sources.ramSize = options.ramSize;
    sources.ramUsed = inputs.ramUsed;
    sources.sectorSize = options.sectorSize;
    sources.driverCount = inputs.driverCount;
    sources.includes = inputs.includes;
    sources.sections = &state.sections;
    sources.lines = &state.lines;
    sources.symbols = &state.symbols;
    sources.fixups = &state.fixupRelocations;
    sources.operandAddresses = &state.operandRelocations;
    // The line records, when in line order as generated, and the symbol table are written
    // straight from the compile's own records, which go back once the files are written: the
    // compile's memory peaks here, and a copy of either table would come on top of the whole
    // code image and the symbols. Records to be sorted are copied out once the symbols have
    // gone, behind a symbol table built from them.
    const bool streamTables = state.lines.inLineOrder();
    // Declared outside the branch because the callbacks below hold a reference to it and run
    // during the file writes.
    std::optional<SymbolTableStream> symbols;
    RunFile::StreamedTables streamed;
    if (streamTables) {
        symbols.emplace(inputs.globals);
        streamed.lineCount = size_t(state.lines.count());
        streamed.forEachLine = [&state](const std::function<void(const LineRecord &)> &take) { state.lines.forEachInLineOrder(take); };
        streamed.slotCount = symbols->slotCount();
        streamed.stringTableLength = symbols->stringTableLength();
        streamed.writeSlots = [&symbols](const RunFile::ByteSink &sink) { symbols->writeSlots(sink); };
        streamed.writeLongNames = [&symbols](const RunFile::ByteSink &sink) { symbols->writeLongNames(sink); };
        sources.streamed = &streamed;
    } else {
        buildSymbolTable(inputs.globals);
    }
    // The check walks the global symbols to find the routine that passes the limit, so it must
    // come before the arena blocks are released. When it fails, no file is written.
    const bool fits = symbolSlotsFit(streamTables ? symbols->slotCount() : size_t(state.symbols.count()), inputs.globals);
    if (!streamTables && inputs.releaseRecords)
        currentArena()->releaseBlocks();
    const bool written = fits && writeRunAndTransportFiles(inputs, options, sources);
    // With streaming, the line and symbol records are read until the last file is done, so they
    // are dropped here and not earlier. This happens after a failed write too.
    if (streamTables) {
        state.lines.clear();
        if (inputs.releaseRecords)
            currentArena()->releaseBlocks();
    }
    // The stamp is recorded after the run file and the transport files asked for have succeeded,
    // so a failed output leaves it untouched.
    if (written)
        recordCompileStamp(dateDigits(state.header.date), timeDigits(state.header.time));
    return written;
}
