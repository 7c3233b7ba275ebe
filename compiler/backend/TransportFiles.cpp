#include "backend/TransportFiles.h"

#include "NativeFile.h"
#include "backend/RunFile.h"
#include "sysfiles/BinaryFile.h"
#include "sysfiles/ByteView.h"
#include "sysfiles/ByteWriter.h"
#include "sysfiles/KeyStream.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/OutputChecksum.h"

#include <QFile>
#include <functional>

namespace TransportFiles {

namespace {

constexpr int textsOffset = 12;
constexpr int textsSize = 18;
constexpr int tableOffsetsOffset = 30;
constexpr int kindWordOffset = 46;
constexpr uint16_t downloadKindWord = 8;
constexpr uint16_t remoteLoadingKindWord = 16;
const uint8_t endMarker[4] = {0x27, 0x0B, 0xA9, 0x3F};
// The widths of the program-info block's fields; the include-file, line, symbol-slot and
// string-table counts (fields 11, 12, 13 and 15) describe tables the download file lacks.
const int infoFieldWidths[] = {2, 2, 4, 4, 4, 4, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2};
constexpr bool tableCountField(int field) { return field == 11 || field == 12 || field == 13 || field == 15; }

struct Body
{
    bool ok = false;
    uint16_t sectionCount = 0;
    uint32_t dataEnd = 0; // the include-file table's offset
};

Body parse(const QByteArray &runFileBody, QString *reason)
{
    Body body;
    const ByteView view(runFileBody);
    if (!view.u16(2, body.sectionCount) || !view.u32(tableOffsetsOffset, body.dataEnd)
        || uint64_t(body.dataEnd) < uint64_t(RunFile::headerSize + RunFile::programInfoSize) + uint64_t(RunFile::sectionRecordSize) * body.sectionCount
        || body.dataEnd > view.size()) {
        if (reason)
            *reason = QStringLiteral("the run file's sections do not fit its header");
        return body;
    }
    body.ok = true;
    return body;
}

void putBigEndian(ByteWriter &out, uint32_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.u8(uint8_t(value >> (8 * i)));
}

uint32_t littleEndian(const ByteView &view, uint64_t offset, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        uint8_t byte = 0;
        view.u8(offset + uint64_t(i), byte);
        value |= uint32_t(byte) << (8 * i);
    }
    return value;
}

// Writes through BinaryFile (and so the shared output checksum) into a temporary file and
// renames it into place.
bool writeReplacing(const QString &path, const std::function<void(BinaryFile &)> &write, QString *reason)
{
    const QString temporary = path + QStringLiteral(".part");
    BinaryFile file;
    bool ok = file.open(temporary, BinaryFile::Write);
    if (ok) {
        write(file);
        ok = !file.writeFailed();
        file.close();
        ok = ok && !file.failed() && NativeFile::replace(temporary, path);
    }
    if (!ok) {
        QFile::remove(temporary);
        if (reason)
            *reason = QStringLiteral("cannot write %1").arg(path);
    }
    return ok;
}

} // namespace

uint16_t magicValue(int generation)
{
    const QByteArray magic = RunFile::magicOf(ModuleGenerations::normalized(generation), false);
    return uint16_t((uint8_t(magic[0]) << 8) | uint8_t(magic[1]));
}

bool writeDownloadFile(const QString &path, const QByteArray &runFileBody, int generation, QString *reason)
{
    const Body body = parse(runFileBody, reason);
    if (!body.ok)
        return false;
    const ByteView view(runFileBody);
    const uint16_t magic = magicValue(generation);
    ByteWriter out;
    putBigEndian(out, magic, 2);
    putBigEndian(out, body.sectionCount, 2);
    putBigEndian(out, littleEndian(view, 4, 4), 4);
    putBigEndian(out, littleEndian(view, 8, 4), 4);
    out.raw(runFileBody.mid(textsOffset, textsSize));
    for (int i = 0; i < 4; ++i)
        putBigEndian(out, 0, 4);
    putBigEndian(out, downloadKindWord, 2);
    uint64_t offset = RunFile::headerSize;
    for (int field = 0; field < int(sizeof infoFieldWidths / sizeof infoFieldWidths[0]); ++field) {
        const int width = infoFieldWidths[field];
        putBigEndian(out, tableCountField(field) ? 0 : littleEndian(view, offset, width), width);
        offset += uint64_t(width);
    }
    for (int i = 0; i < body.sectionCount; ++i) {
        out.raw(runFileBody.mid(int(offset), 12));
        for (int word = 0; word < 3; ++word)
            putBigEndian(out, littleEndian(view, offset + 12 + 4 * uint64_t(word), 4), 4);
        offset += RunFile::sectionRecordSize;
    }
    out.raw(runFileBody.mid(int(offset), int(body.dataEnd - offset)));

    return writeReplacing(path, [&out, magic](BinaryFile &file) {
        OutputChecksum &checksum = OutputChecksum::shared();
        checksum.reset();
        KeyStream stream;
        stream.scrambleSeedWrite();
        stream.writeScrambled(file, reinterpret_cast<const uint8_t *>(out.bytes().constData()), out.position());
        checksum.writeChecksum(file);
        uint8_t trailer[2];
        stream.scrambleValue(trailer, magic, 2);
        file.write(trailer, 2);
    }, reason);
}

bool writeRemoteLoadingFile(const QString &path, const QByteArray &runFileBody, int generation, QString *reason)
{
    const Body body = parse(runFileBody, reason);
    if (!body.ok)
        return false;
    const uint16_t magic = magicValue(generation);
    ByteWriter out;
    out.raw(runFileBody.left(int(body.dataEnd)));
    out.patchU16(0, magic);
    for (int i = 0; i < 4; ++i)
        out.patchU32(uint32_t(tableOffsetsOffset + 4 * i), 0);
    out.patchU16(kindWordOffset, remoteLoadingKindWord);
    out.u16(magic);

    return writeReplacing(path, [&out](BinaryFile &file) {
        OutputChecksum &checksum = OutputChecksum::shared();
        OutputChecksum::writeLengthPlaceholder(file);
        checksum.reset();
        checksum.setMode(OutputChecksum::ThreeLanes);
        file.write(out.bytes().constData(), out.position());
        const uint32_t count = checksum.byteCount();
        checksum.writeChecksum(file);
        file.write(endMarker, sizeof endMarker);
        OutputChecksum::writeEncodedByteCount(file, count);
    }, reason);
}

} // namespace TransportFiles
