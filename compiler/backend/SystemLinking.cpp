/*
 * Places the system part of a program image in the current memory area and records in the program
 * header where its pieces lie. The header-info file is checked against its checksum, descrambled
 * and decoded; its words go to the header and its code to the area. Padding, the second system
 * file or its reserved space, the marker and the error texts follow. Everything is appended at the
 * current address, so the order of the steps is the layout of the image.
 */
#include "backend/SystemLinking.h"

#include "backend/BackendState.h"
#include "backend/ServiceBlock.h"
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "common/RuntimeErrorTexts.h"
#include "common/SourceFileNames.h"
#include "runfile/ByteView.h"
#include "runfile/KeyStream.h"
#include "sysfiles/BinaryFile.h"
#include "sysfiles/ChecksummedFile.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/OutputChecksum.h"
#include "sysfiles/SearchPaths.h"

namespace {

constexpr int addressHeaderStart = 8;
constexpr uint8_t systemMarker[] = {0x1E, 0x05, 0x58, 0x11, 0x05};

// Appends n bytes of 255 where system code belongs. No installed file is longer than
// ChecksummedFile::maximumSize, so a longer fill comes from a damaged image word: false.
bool appendSystemFill(uint32_t n)
{
    if (n > ChecksummedFile::maximumSize)
        return false;
    currentArea().appendFill(n, 255);
    return true;
}

// Pads the current area with 255 up to `address`; reports MessageId::SystemError with `code` when it is
// already beyond. False when the padding is longer than a system file can be.
bool padTo(uint32_t address, const char *code)
{
    MemoryArea &area = currentArea();
    // An overrun returns true: it has been reported here, and the caller goes on with no padding
    // added instead of reporting a damaged image as well.
    if (area.currentAddress() > address) {
        reportMessageId(MessageId::SystemError, code, -1);
        return true;
    }
    return appendSystemFill(address - area.currentAddress());
}

// Stores each text as a length field of the generation's width followed by the characters without
// a closing 0. The header's address word points at the length field, not at the first character.
void appendErrorTexts(ProgramHeader &header, int generation)
{
    MemoryArea &area = currentArea();
    const int lengthWidth = ModuleGenerations::stringLengthWidth(generation);
    for (int code = 0; code < RuntimeErrorTexts::slotCount; ++code) {
        const char *text = RuntimeErrorTexts::text(code);
        // A code without a text takes no space, and its address word keeps the value it had.
        if (!text)
            continue;
        // The address words lie in two separate runs. Codes below firstErrorTextCount index the
        // first; the code equal to firstErrorTextCount takes word secondErrorTextWord itself, and
        // later ones follow from there.
        const int word = code < ProgramHeader::firstErrorTextCount
                             ? ProgramHeader::firstErrorTextWord + code
                             : ProgramHeader::secondErrorTextWord + code - ProgramHeader::firstErrorTextCount;
        header.addressTable[size_t(word)] = area.currentAddress();
        const QByteArray characters(text);
        appendValue(uint32_t(characters.size()), lengthWidth);
        area.appendBytes(MemoryArea::Append, reinterpret_cast<const uint8_t *>(characters.constData()), uint32_t(characters.size()));
    }
}

} // namespace

// The words are read in file order: image base, header length, 77 address words, two optional
// header words, then a block that grows with the generation. The system code takes the rest of the
// file. On failure `info` may already hold the first two words, so it is usable only after true.
bool decodeHeaderInfo(const QByteArray &plain, int generation, bool headerWords, HeaderInfo &info)
{
    info = HeaderInfo();
    const ByteView view(plain);
    // The checks below keep every word read in front of the system code.
    const auto wordAt = [&view](int index) {
        uint32_t value = 0;
        view.u32(4 * uint64_t(index), value);
        return value;
    };
    if (plain.size() < addressHeaderStart)
        return false;
    info.imageBase = wordAt(0);
    info.headerLength = wordAt(1);
    // Added in 64 bits: a damaged header length near the 32-bit maximum would otherwise wrap to a
    // small code start and pass the check below.
    const uint64_t codeStart = uint64_t(addressHeaderStart) + info.headerLength;
    // Counts the words that this generation reads. Generation 4 with header words needs 2 + 77 + 2
    // + 7 + 3 + 1 = 92, so its code may start no earlier than byte 368.
    int words = 2 + int(info.addressHeader.size()) + (headerWords ? 2 : 0);
    if (generation >= 2)
        words += 7;
    if (generation >= 3)
        words += 3;
    if (generation == 4)
        words += 1;
    if (codeStart > uint64_t(plain.size()) || uint64_t(words) * 4 > codeStart)
        return false;

    for (size_t i = 0; i < info.addressHeader.size(); ++i)
        info.addressHeader[i] = wordAt(2 + int(i));
    int next = 2 + int(info.addressHeader.size());
    if (headerWords) {
        info.extraWords[0] = wordAt(next++);
        info.extraWords[1] = wordAt(next++);
    }
    if (generation >= 2) {
        // Captures `next` by value, so k counts from the start of the generation's block, whether
        // or not the two header words came before it.
        const auto w = [&wordAt, next](int k) { return wordAt(next + k); };
        info.extraWords[2] = w(0);
        info.extraWords[3] = w(1);
        // Generation 2 takes its image base from this block, replacing the file's first word.
        if (generation == 2)
            info.imageBase = w(2);
        info.internalBase = w(5);
        info.internalSize = w(6);
        info.setsInternalArea = generation == 2 || generation == 4;
        if (generation >= 3) {
            info.extraWords[4] = w(7);
            info.extraWords[5] = w(8);
            info.extraWords[6] = w(9);
        }
        if (generation == 4)
            info.extraWords[7] = w(10);
    }
    info.systemCode = plain.mid(int(codeStart));
    return true;
}

bool linkSystemFiles(uint32_t startPosition, const TargetOptions &options, const SystemImageFacts &image)
{
    const int generation = options.generation;
    ProgramHeader &header = backend().header;
    header.startPosition = startPosition;

    QByteArray name = ModuleGenerations::systemFileNames(generation).headerInfo;
    // Keeps the plain file name for the report that the file cannot be opened; the later reports
    // use `name` as it stands after the search.
    const QByteArray bareName = name;
    BinaryFile file;
    OutputChecksum &checksum = OutputChecksum::shared();
    checksum.setMode(OutputChecksum::SingleLaneAtEnd);
    if (!findFileInSearchPaths(name, SystemPathsKind, true) || !file.open(SourceFileNames::toFileSystemPath(name), BinaryFile::Read)) {
        reportMessageId(MessageId::SystemFileCannotBeOpened, bareName, -1);
        return false;
    }
    header.headerInfoName = name;
    // The checksum is compared before the descrambling below, which works on a separate byte array
    // and leaves the sum as it was.
    if (!file.inMemory() || checksum.sum(0) != checksum.stored()) {
        reportMessageId(MessageId::SystemFileCorrupted, name, -1);
        return false;
    }
    QByteArray plain = file.contents();
    file.close();
    KeyStream stream;
    stream.scrambleSeedRead();
    stream.scrambleBuffer(plain);

    HeaderInfo info;
    if (!decodeHeaderInfo(plain, generation, image.hasHeaderWords, info)) {
        reportMessageId(MessageId::FileNotCurrentOrCorrupted, name, -1);
        return false;
    }
    header.imageBase = info.imageBase;
    header.addressHeader = info.addressHeader;
    header.extraWords = info.extraWords;
    MemoryArea &internal = memoryArea(MemoryArea::Internal);
    // Generation 2 always takes the internal area from the file. Generation 4 does so only while
    // the area's base is still 0, so a base set earlier keeps its limit too. Generation 3 leaves
    // the area alone.
    if (generation == 2 || (generation == 4 && internal.base() == 0)) {
        internal.setBase(info.internalBase);
        internal.setLimit(info.internalBase + info.internalSize);
    }

    MemoryArea &area = currentArea();
    // Remembered from before the append, to tell a misplaced window from a damaged image if the
    // padding below turns out too long.
    const uint32_t systemStart = area.currentAddress();
    area.appendBytes(MemoryArea::Append, reinterpret_cast<const uint8_t *>(info.systemCode.constData()),
                     uint32_t(info.systemCode.size()));
    if (!readServiceDefaults(generation)) {
        reportMessageId(MessageId::FileNotCurrentOrCorrupted, name, -1);
        return false;
    }

    const auto damagedImage = [&image] {
        reportMessageId(MessageId::SystemFileCorrupted, image.imageName, -1);
        return false;
    };
    // A flash window below the address the system code was built for (a hand-written makefile
    // of a later generation without its -eb and -es lines) leaves a gap up to the system area's
    // end that no system file holds: the makefile is at fault, not the installation.
    const auto misplacedWindow = [&area, &name, &info] {
        const bool internal = area.type() == MemoryArea::Internal;
        const QByteArray extra = name + ' ' + QByteArray::number(info.imageBase) + (internal ? "( -ib" : "( -eb")
                                 + QByteArray::number(area.base()) + (internal ? " -is" : " -es")
                                 + QByteArray::number(area.end()) + " )";
        reportMessageId(internal ? MessageId::SpeedFlashFull : MessageId::StandardFlashFull, extra, -1);
        return false;
    };
    // The fill length is the distance from the end of the system code to the image's end address.
    // When it is too long, a start below the image base puts the blame on the window; from the
    // base upwards the image's word must be wrong.
    if (!padTo(image.systemAreaEnd, "308"))
        return systemStart < info.imageBase ? misplacedWindow() : damagedImage();
    // Taken after the padding, so it is the position at which the second file, or the space
    // reserved for it, begins.
    header.secondFileStart = area.writePosition();
    // A reserved second file is represented by 255 bytes over its full size, so what follows keeps
    // its distance from the start of that file.
    if (options.reserveSecondSystemFile) {
        if (!appendSystemFill(image.secondFileSize))
            return damagedImage();
    } else if (!image.appendSecondSystemFile || !image.appendSecondSystemFile()) {
        // A missing or failed callback is reported but does not end the linking: the padding,
        // marker and error texts are still appended.
        reportMessageId(MessageId::FileNotCurrentOrCorrupted, image.secondFileName, -1);
    }
    if (!padTo(image.paddingEnd, "309"))
        return damagedImage();
    // Recorded before the marker is appended, so the word holds the address of the marker's first
    // byte.
    header.addressTable[ProgramHeader::systemEndWord] = area.currentAddress();
    area.appendBytes(MemoryArea::Append, systemMarker, sizeof systemMarker);
    appendErrorTexts(header, generation);
    return true;
}
