/*
 * Loads a generation's system image into the shared state, checks it and answers what it supports.
 * loadImage does the work for both kinds of load: it finds, reads and checks the file, then stores
 * either the padded image or, for a trial, just the reading. The trial leaves its reading in the
 * state, and the next load of the same name takes it. readSecondSystemFile uses the file names and
 * the system-area end of the loaded image, so that image must be loaded first and not yet
 * released.
 */
#include "sysfiles/SystemImage.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "common/SourceFileNames.h"
#include "platform/NativeFile.h"
#include "runfile/ByteView.h"
#include "sysfiles/ChecksummedFile.h"
#include "sysfiles/InstructionRecords.h"
#include "sysfiles/SearchPaths.h"
#include "sysfiles/SysfilesState.h"
#include "sysfiles/SystemImageFormat.h"

#include <algorithm>

namespace {

namespace Format = SystemImageFormat;

enum Message {
    CannotOpen = MessageId::SystemFileCannotBeOpened,
    VersionInvalid = MessageId::SystemFileVersionInvalid,
    Corrupted = MessageId::SystemFileCorrupted
};

// Finds a system file along the system paths, first behind the source directory, then before it.
bool resolve(QByteArray &name)
{
    return findFileInSearchPaths(name, SystemPathsKind, false) || findFileInSearchPaths(name, SystemPathsKind, true);
}

// Opens, checksums and descrambles a whole system file. False when it cannot be read.
bool readWhole(const QByteArray &path, ChecksummedFile &reader)
{
    // Nothing is reported here; the callers turn false into a message that names the file.
    NativeFile file;
    if (file.openForReading(SourceFileNames::toFileSystemPath(path)) != NativeFile::Opened)
        return false;
    return reader.readAllWithChecksum(file);
}

// The part behind the first 30 bytes, present for format numbers above 2.
bool readExtendedSecondHeader(const ByteView &view, uint64_t at, SystemSecondHeader &header, QByteArray &pairs)
{
    if (!view.u8(at + 30, header.reserved) || !view.u32(at + Format::identificationSizeOffset, header.identificationAreaSize) || !view.u32(at + Format::variantIdOffset, header.variantId) || !view.u32(at + Format::pairTableMagicOffset, header.pairTableMagic) || !view.i16(at + Format::pairTableLengthOffset, header.pairTableLength))
        return false;
    // Without the right magic, or with a negative length, the pair table counts as empty and the
    // two flags are read directly at its offset. A length of 8 puts the table at 45 to 52 and the
    // flags at 53 and 54, counted from the header's start.
    int length = header.pairTableLength;
    if (header.pairTableMagic != Format::pairTableMagic || length < 0)
        length = 0;
    const uint8_t *table = view.at(at + Format::pairTableOffset, uint64_t(length));
    if (!table)
        return false;
    // The pairs are copied because the bytes under the view are later moved into the image or the
    // trial reading.
    pairs = QByteArray(reinterpret_cast<const char *>(table), length);
    return view.u8(at + Format::pairTableOffset + uint64_t(length), header.interruptsFlag) && view.u8(at + Format::pairTableOffset + uint64_t(length) + 1, header.initializationsFlag);
}

// The trial load's reading of the file it found for fileName, with its path, which the
// compile's load takes instead of searching, reading, checksumming and descrambling the same
// file a second time.
bool takeTrialReading(const QByteArray &fileName, QByteArray &path, ChecksummedFile &reader)
{
    // The reading can be taken once: the trial fields are emptied here, so a later load of the
    // same name goes back to the disk. A load of another name leaves them in place.
    SystemImageState &state = systemImageState();
    if (state.trialPath.isEmpty() || state.trialName != fileName)
        return false;
    path = state.trialPath;
    reader = std::move(state.trialReading);
    state.trialReading = ChecksummedFile();
    state.trialPath.clear();
    state.trialName.clear();
    return true;
}

int currentGeneration()
{
    return compilerState().options.generation;
}

bool extended(uint16_t formatNumber)
{
    return formatNumber > Format::extendedFormatAbove;
}

void moveRamWindow(uint32_t imageRamBase)
{
    // If the image's base lies above the window's end, the end moves by the same distance as the
    // base: 0x200000 to 0x280000 with an image base of 0x300000 becomes 0x300000 to 0x380000.
    // Otherwise the end stays and the window's size changes with its base. The end has to be
    // computed first, since it needs the old base.
    MakefileOptions &options = compilerState().options;
    if (imageRamBase > options.ramEnd)
        options.ramEnd += imageRamBase - options.ramBase;
    options.ramBase = imageRamBase;
}

// Loads the image of fileName. A trial passes a reading, which receives what was read of the
// file in place of an image.
bool loadImage(const QByteArray &fileName, ChecksummedFile *reading);

} // namespace

bool readBasicSecondHeader(const ByteView &view, uint64_t at, SystemSecondHeader &header)
{
    // One bounds check covers all 30 bytes, which is why the results of the reads below are not
    // tested. On false the header is left untouched.
    const uint8_t *bytes = view.at(at, Format::basicSecondHeaderSize);
    if (!bytes)
        return false;
    std::copy_n(bytes + Format::versionTextOffset, Format::versionTextLength, header.versionText);
    view.u8(at + Format::betaFlagOffset, header.betaFlag);
    view.u8(at + Format::variantFlagOffset, header.variantFlag);
    view.u32(at + 8, header.notInterpreted);
    view.u16(at + Format::formatNumberOffset, header.formatNumber);
    view.u32(at + Format::ramBaseOffset, header.ramBase);
    view.u32(at + Format::systemAreaEndOffset, header.systemAreaEnd);
    view.u32(at + Format::secondFileSizeOffset, header.secondFileSize);
    view.u32(at + Format::paddingEndOffset, header.paddingEnd);
    return true;
}

SystemImageState &systemImageState()
{
    return sysfilesState().image;
}

void setSystemFileNames(int generation)
{
    SystemImageState &state = systemImageState();
    state.names = ModuleGenerations::systemFileNames(generation);
}

bool loadModuleSystemImage()
{
    SystemImageState &state = systemImageState();
    setSystemFileNames(currentGeneration());
    if (loadSystemImage(state.names.systemImage))
        return true;
    // A failed load can leave header words, or even a complete image, in the state; the release
    // clears them.
    releaseSystemImage();
    return false;
}

bool trialLoadSystemImage()
{
    SystemImageState &state = systemImageState();
    // The run file states the RAM size the makefile gave, before the image moves the window.
    CompilerState &compile = compilerState();
    compile.ramSize = compile.options.ramEnd - compile.options.ramBase;
    setSystemFileNames(currentGeneration());
    bool loaded = false;
    ChecksummedFile reading;
    // An exception thrown during the load counts as a failure, so the trial fields are still set
    // and the image is still released.
    try {
        loaded = loadImage(state.names.systemImage, &reading);
    } catch (...) {
        loaded = false;
    }
    // These copies must be made before the release, which clears resolvedName. After a failure the
    // empty path keeps the compile's load from taking the reading.
    state.trialName = loaded ? state.names.systemImage : QByteArray();
    state.trialPath = loaded ? state.resolvedName : QByteArray();
    state.trialReading = loaded ? reading : ChecksummedFile();
    releaseSystemImage();
    return loaded;
}

bool loadSystemImage(const QByteArray &fileName)
{
    return loadImage(fileName, nullptr);
}

namespace {

bool loadImage(const QByteArray &fileName, ChecksummedFile *reading)
{
    SystemImageState &state = systemImageState();
    // The release leaves the trial fields alone, so a reading made earlier can still be taken
    // below. It does not reset identificationAreaSize either, hence the separate line.
    releaseSystemImage();
    state.identificationAreaSize = 0;

    QByteArray path = fileName;
    ChecksummedFile reader;
    if (!takeTrialReading(fileName, path, reader)) {
        // A name that is not found is reported as fatal; a file that is found but cannot be read
        // gets the default severity and fails the load.
        if (!resolve(path))
            reportMessageId(CannotOpen, fileName, -1, SeverityFatal);
        if (!readWhole(path, reader)) {
            reportMessageId(CannotOpen, fileName, -1);
            return false;
        }
    }
    const ByteView view(reader.data);
    const int generation = currentGeneration();
    uint32_t magic = 0;
    // The extension of the path found and the magic word must both belong to the generation being
    // compiled.
    if (Format::generationOfImageName(QString::fromLatin1(path)) != generation || !view.u32(Format::magicOffset, magic) || magic != Format::magic(generation)) {
        reportMessageId(Corrupted, fileName, -1);
        return false;
    }
    // The state is filled while the checks are still running, so its header fields are valid only
    // after a successful load.
    for (int i = 0; i < Format::headerWordCount; ++i) {
        if (!view.u32(Format::headerOffset + 4 * i, state.header[size_t(i)])) {
            reportMessageId(Corrupted, fileName, -1);
            return false;
        }
    }
    const uint32_t imageSize = state.header[Format::H0FileSize];
    // The image is rejected when its size word differs from the length read and the checksum fails
    // as well; a differing size alone is accepted and evened out when the image is stored.
    if (imageSize != uint32_t(reader.length) && !reader.checksumMatches()) {
        reportMessageId(Corrupted, fileName, -1);
        return false;
    }
    // A size word far beyond any installed file would only make the image huge.
    if (imageSize > ChecksummedFile::maximumSize) {
        reportMessageId(Corrupted, fileName, -1);
        return false;
    }

    const uint64_t second = state.header[Format::H1SecondHeader];
    if (!readBasicSecondHeader(view, second, state.secondHeader)) {
        reportMessageId(Corrupted, fileName, -1);
        return false;
    }
    const uint16_t formatNumber = state.secondHeader.formatNumber;
    if (extended(formatNumber)) {
        bool complete = readExtendedSecondHeader(view, second, state.secondHeader, state.opcodePairs);
        // H0 to H8 lie at offsets 4 to 36; H9 to H11 follow at 40, 44 and 48 and go to indexes 9
        // to 11.
        for (int i = 0; i < Format::extendedHeaderWordCount && complete; ++i)
            complete = view.u32(Format::extendedHeaderOffset + 4 * i, state.header[size_t(Format::headerWordCount + i)]);
        if (!complete) {
            reportMessageId(Corrupted, fileName, -1);
            return false;
        }
    }
    // This comes after the extended parts, so a file that breaks off within them is reported as
    // corrupted, not as a wrong version.
    if (!Format::formatAccepted(generation, formatNumber)) {
        reportMessageId(VersionInvalid, fileName, -1);
        return false;
    }

    // Both branches move the reader's bytes away, so view must not be used from here on.
    if (reading) {
        // A trial builds no image: it keeps what it read for the compile's own load.
        *reading = std::move(reader);
    } else {
        const int blockSize = int(paddedToBlocks(imageSize));
        Q_ASSERT(int64_t(blockSize) >= int64_t(imageSize));
        // The image takes over the bytes read, cut to its size; only the part that the file
        // does not fill is cleared: the image can be megabytes long.
        const int kept = int(qBound<int64_t>(0, reader.length, imageSize));
        // Growing a QByteArray leaves the new bytes undefined, hence the fill. For a size word of
        // 5000 the block size is 5120: with 4800 bytes read, 4800 to 5119 are cleared; with 6000
        // read, the clearing starts at 5000.
        state.image = std::move(reader.data);
        state.image.resize(blockSize);
        std::fill(state.image.data() + kept, state.image.data() + blockSize, '\0');
    }
    state.resolvedName = path;
    // The image counts as loaded even if the variant check below fails; loadModuleSystemImage and
    // trialLoadSystemImage then release it.
    state.loaded = true;
    // Releasing the image does not undo this move. A second load with the same base finds the
    // window already in place, as long as the options still hold it.
    moveRamWindow(state.secondHeader.ramBase);
    if (!extended(formatNumber))
        return true;

    state.identificationAreaSize = state.secondHeader.identificationAreaSize;
    // An image with a variant id must also have its variant flag set.
    if (state.secondHeader.variantFlag == 0 && state.secondHeader.variantId != 0) {
        reportMessageId(VersionInvalid, fileName, -1);
        return false;
    }
    return true;
}

} // namespace

void releaseSystemImage()
{
    SystemImageState &state = systemImageState();
    // The cached instruction records belong to the image and are dropped with it.
    forgetInstructionRecords();
    state.loaded = false;
    state.image = QByteArray();
    state.resolvedName.clear();
    state.header.fill(0);
    state.secondHeader = SystemSecondHeader();
    state.secondFile = SecondSystemFileHeaders();
    state.opcodePairs.clear();
}

bool systemHasHeaderWordA()
{
    const SystemImageState &state = systemImageState();
    return state.loaded && extended(state.secondHeader.formatNumber);
}

bool systemSupportsInterrupts()
{
    const SystemImageState &state = systemImageState();
    // Formats without the extended header have no such flag and count as supporting interrupts,
    // and so does the state with no image loaded. systemSupportsInitializations follows the same
    // rule.
    return !systemHasHeaderWordA() || state.secondHeader.interruptsFlag != 0;
}

bool systemSupportsInitializations()
{
    const SystemImageState &state = systemImageState();
    return !systemHasHeaderWordA() || state.secondHeader.initializationsFlag != 0;
}

bool readSecondSystemFile(uint32_t expectedSize, QByteArray &bytes)
{
    SystemImageState &state = systemImageState();
    const QByteArray &fileName = state.names.secondSystemCode;
    QByteArray path = fileName;
    ChecksummedFile reader;
    if (!resolve(path) || !readWhole(path, reader)) {
        reportMessageId(CannotOpen, fileName, -1);
        return false;
    }
    // Unlike for the image, a matching checksum is required here whatever the length.
    if (!reader.checksumMatches()) {
        reportMessageId(Corrupted, fileName, -1);
        return false;
    }
    bytes.clear();
    // With nothing to append, the call succeeds with empty bytes and leaves state.secondFile as it
    // was.
    if (expectedSize == 0)
        return true;
    // The file must hold every byte that is appended; the linking reports a shorter one as
    // not matching the image.
    if (expectedSize > uint32_t(reader.length))
        return false;
    // The buffer is rounded up to a multiple of 8 and zero-filled, so 13 bytes get 16; the padding
    // is cut off again before the successful return. The 64-bit sum keeps the rounding from
    // overflowing.
    bytes = QByteArray(int((uint64_t(expectedSize) + 7) / 8 * 8), '\0');
    std::copy_n(reader.data.constData(), expectedSize, bytes.data());
    // The view ends at expectedSize, so no header field can be read from the padding.
    const ByteView view(reinterpret_cast<const uint8_t *>(bytes.constData()), expectedSize);
    SecondSystemFileHeaders headers;
    bool complete = true;
    for (int i = 0; i < Format::secondFileHeaderWords && complete; ++i)
        complete = view.u32(4 * uint64_t(i), headers.words[size_t(i)]);
    // The last word counts from the same origin as the image's system-area end: 0x10400 with an
    // end of 0x10000 puts the second header at offset 0x400 of this file.
    complete = complete && readBasicSecondHeader(view, uint64_t(headers.words[3]) - state.secondHeader.systemAreaEnd, headers.header);
    if (!complete) {
        reportMessageId(Corrupted, fileName, -1);
        return false;
    }
    // The headers are stored before the version check, so they stay in the state when it fails;
    // bytes then still has its padding and must not be appended.
    state.secondFile = headers;
    if (Format::generationOfImageName(QString::fromLatin1(path)) != currentGeneration() || !Format::formatAccepted(currentGeneration(), headers.header.formatNumber)) {
        reportMessageId(VersionInvalid, fileName, -1);
        return false;
    }
    bytes.truncate(int(expectedSize));
    return true;
}
