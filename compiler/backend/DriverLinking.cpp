#include "backend/DriverLinking.h"

#include "backend/BackendState.h"
#include "backend/MemoryArea.h"
#include "backend/RamAllocator.h"
#include "backend/ServiceBlock.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "common/SourceFileNames.h"
#include "frontend/DeviceDrivers.h"
#include "runfile/ByteView.h"
#include "runfile/KeyStream.h"
#include "sysfiles/BinaryFile.h"
#include "sysfiles/DriverFileFormat.h"
#include "sysfiles/OutputChecksum.h"
#include "sysfiles/SearchPaths.h"

#include <vector>

using namespace DriverFileFormat;

namespace {

// The driver part of a descrambled file, walked without reading past its end (the
// checksum excluded). Every failed read leaves ok false.
class DriverWalk
{
public:
    DriverWalk(const QByteArray &plain, int kindCode)
        : m_view(reinterpret_cast<const uint8_t *>(plain.constData()), uint64_t(plain.size() >= 4 ? plain.size() - 4 : 0))
        , m_kind(kindCode)
    { }

    bool ok() const { return m_ok; }
    uint64_t limit() const { return m_view.size(); }
    uint64_t p = 0;

    void align(uint64_t n = 4) { p = DriverFileFormat::align(p, m_kind, n); }
    void skip(uint64_t n)
    {
        p += n;
        m_ok = m_ok && p <= limit();
    }
    uint32_t u32()
    {
        align();
        uint32_t value = 0;
        m_ok = m_ok && m_view.u32(p, value);
        skip(4);
        return value;
    }
    uint8_t u8()
    {
        uint8_t value = 0;
        m_ok = m_ok && m_view.u8(p, value);
        skip(1);
        return value;
    }

private:
    ByteView m_view;
    int m_kind;
    bool m_ok = true;
};

} // namespace

bool readDriverImage(const QByteArray &plain, int generation, bool checksumMatches, DriverImage &image)
{
    image = DriverImage();
    const Kind &kind = kindOfGeneration(generation);
    DriverWalk walk(plain, kind.code);
    const uint32_t magic = walk.u32();
    uint32_t d[headerWordCount];
    for (uint32_t &word : d)
        word = walk.u32();
    if (!walk.ok() || magic != kind.magic)
        return false;
    // A size word and a checksum that are both wrong leave nothing to trust in the file.
    if (d[0] != uint32_t(plain.size()) && !checksumMatches)
        return false;

    walk.p = d[5];
    walk.align();
    const uint64_t start = walk.p;
    const uint32_t versionMagic = walk.u32();
    walk.u8();
    for (int i = 0; i < 3; ++i)
        walk.u32();
    walk.skip(5);
    if (!walk.ok() || versionMagic != kind.versionMagic)
        return false;
    walk.skip(skippedAfterVersion);
    walk.align();

    const auto addressWord = [&] {
        walk.align();
        image.addressWords.push_back(uint32_t(walk.p - start));
        walk.u32();
    };
    for (int i = 0; i < addressWordCount; ++i)
        addressWord();
    for (int i = 0; i < ramRequestCount; ++i) {
        const uint32_t size = walk.u32();
        const uint8_t exponent = walk.u8();
        walk.align();
        image.ramRequests.push_back({uint32_t(walk.p - start), size, exponent});
        walk.u32();
    }
    for (int i = 0; i < entryCount; ++i) {
        walk.u8();
        addressWord();
    }
    if (isAligned(kind.code)) {
        if (uint64_t(d[6]) < 2 || uint64_t(d[6]) - 2 < walk.p)
            return false;
        walk.p = uint64_t(d[6]) - 2;
        walk.align(2);
    } else {
        walk.skip(tailSize);
    }
    walk.skip(2);
    if (!walk.ok())
        return false;

    // The aligned kinds take the driver part's length from the size of the file. When the
    // size word is wrong the checksum has vouched for the file, whose own size is then the
    // one to trust: the word would cut the driver's code short.
    const int64_t partLength = isAligned(kind.code) ? int64_t(plain.size()) - 4 - int64_t(d[5]) : int64_t(d[7]);
    int64_t rest = partLength - int64_t(walk.p - start);
    const int64_t left = int64_t(walk.limit() - walk.p);
    if (isAligned(kind.code))
        rest = qBound<int64_t>(0, rest, left);
    else if (rest < 0 || rest > left)
        return false;
    image.bytes = plain.mid(int(start), int(walk.p - start + uint64_t(rest)));
    return true;
}

bool linkDriverFile(const QByteArray &programName, int generation)
{
    QByteArray name = driverFileName(programName);
    const QByteArray shownName = name;
    BinaryFile file;
    OutputChecksum &checksum = OutputChecksum::shared();
    checksum.setMode(OutputChecksum::SingleLaneAtEnd);
    const bool found = findFileInSearchPaths(name, DriverDirectoryKind, false) || findFileInSearchPaths(name, DriverDirectoryKind, true);
    if (!found || !file.open(SourceFileNames::toFileSystemPath(name), BinaryFile::Read)) {
        reportMessageId(MessageId::DriverFileCannotBeOpened, shownName, -1);
        return false;
    }
    const bool checksumMatches = file.inMemory() && checksum.sum(0) == checksum.stored();
    QByteArray plain = file.contents();
    file.close();
    KeyStream stream;
    stream.scrambleSeedRead();
    stream.scrambleBuffer(plain);
    DriverImage image;
    if (!readDriverImage(plain, generation, checksumMatches, image)) {
        reportMessageId(MessageId::NotDeviceDriverFile, name, -1);
        return false;
    }

    MemoryArea &area = currentArea();
    const uint32_t base = area.currentAddress();
    uint8_t *bytes = reinterpret_cast<uint8_t *>(image.bytes.data());
    const ByteView view(image.bytes);
    const auto put = [bytes](uint32_t position, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[position + uint32_t(i)] = uint8_t(value >> (8 * i));
    };
    for (uint32_t position : image.addressWords) {
        uint32_t word = 0;
        view.u32(position, word);
        if (word != 0 && word != unrelocatedWord)
            put(position, word + base);
    }
    for (const DriverImage::RamRequest &request : image.ramRequests) {
        uint32_t address = 0;
        if (request.size != 0)
            address = request.exponent != 0 ? allocateDown(request.size, request.exponent) : symbolAddress(nullptr, request.size, false);
        put(request.position, address);
    }
    area.appendBytes(MemoryArea::Append, bytes, uint32_t(image.bytes.size()));
    return true;
}

uint16_t linkDrivers(ServiceBlockInputs &service, int generation)
{
    uint16_t count = 0;
    for (int slot = 0; slot < DriverTable::slotCount; ++slot) {
        const DriverSlot &driver = driverSlot(slot);
        if (!driver.installed || driver.fileName.isEmpty())
            continue;
        MemoryArea &area = currentArea();
        const uint32_t start = area.currentAddress();
        if (!linkDriverFile(driver.fileName, generation))
            continue;
        backend().sections.addSectionRecord(".OVDDRV", area.currentAddress() - start, start, 0);
        ++count;
        setDriverAddress(slot, start);
        service.driverAddresses[size_t(slot)] = start;
    }
    return count;
}
