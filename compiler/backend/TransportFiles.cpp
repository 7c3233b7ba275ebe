/*
 * Turns a run file's contents into either of two transport files. Both writers let layOutBody run
 * the layout again: it collects the head, hands it over once for rewriting, then passes on the
 * section bytes and drops the tables behind them. The download writer rebuilds the head in
 * big-endian form and scrambles it, while the remote-loading writer patches a copy in place. Both
 * use the shared checksum object, so each resets it before the bytes it has to cover.
 */
#include "backend/TransportFiles.h"

#include "runfile/ByteView.h"
#include "runfile/ByteWriter.h"
#include "runfile/KeyStream.h"
#include "runfile/RunFile.h"
#include "sysfiles/BinaryFile.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/OutputChecksum.h"

#include <QFile>
#include <functional>

namespace TransportFiles {

namespace {

// Byte positions in the run file's header: the texts fill 12 to 29, four 4-byte table offsets fill
// 30 to 45, and the kind word follows at 46.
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
constexpr bool tableCountField(int field)
{
    return field == 11 || field == 12 || field == 13 || field == 15;
}

// Writes the low `width` bytes, highest first: 0x1234 with width 2 gives 0x12, 0x34. The width may
// be at most 4, or the shift would exceed the value.
void putBigEndian(ByteWriter &out, uint32_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.u8(uint8_t(value >> (8 * i)));
}

// Joins up to four bytes, lowest first: 0x34, 0x12 gives 0x1234.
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

// Lays the run file out again and hands over its bytes before the tables: the header,
// program-info block and section table whole to `head`, then the section bytes in pieces to
// `data`, so that neither the run file nor its sections are ever copied whole.
void layOutBody(RunFile::Contents &contents, const std::function<void(const QByteArray &)> &head, const RunFile::ByteSink &data)
{
    const uint32_t headSize = uint32_t(RunFile::headerSize + RunFile::programInfoSize + RunFile::sectionRecordSize * contents.sections.size());
    QByteArray headBytes;
    uint64_t position = 0;
    uint64_t dataEnd = 0;
    // The pieces may end anywhere, so one can hold the end of the head and the first section
    // bytes. With a head of 100 bytes and 90 already taken, a piece of 30 gives 10 to the head and
    // leaves 20 for `data`.
    RunFile::layOut(contents, [&](const char *bytes, uint32_t n) {
        if (position < headSize) {
            const uint32_t taken = uint32_t(qMin<uint64_t>(n, headSize - position));
            headBytes.append(bytes, int(taken));
            bytes += taken;
            n -= taken;
            position += taken;
            if (position == headSize) {
                // The first table offset is also the end of the section bytes. It can be read once
                // the head is complete; until then dataEnd is 0 and nothing reaches `data`.
                dataEnd = littleEndian(ByteView(headBytes), tableOffsetsOffset, 4);
                head(headBytes);
            }
        }
        // A piece that runs across dataEnd is cut there, and later ones are dropped, though
        // position still counts them.
        if (n > 0 && position < dataEnd)
            data(bytes, uint32_t(qMin<uint64_t>(n, dataEnd - position)));
        position += n;
    });
}

} // namespace

uint16_t magicValue(int generation)
{
    const QByteArray magic = RunFile::magicOf(ModuleGenerations::normalized(generation), false);
    // The casts keep a byte of 0x80 or more from being sign-extended into the other half.
    return uint16_t((uint8_t(magic[0]) << 8) | uint8_t(magic[1]));
}

bool writeDownloadFile(const QString &path, RunFile::Contents &contents, int generation, QString *reason, QString *finished)
{
    const uint16_t magic = magicValue(generation);
    return BinaryFile::writeReplacing(
        path, [&contents, magic](BinaryFile &file) {
            OutputChecksum &checksum = OutputChecksum::shared();
            checksum.reset();
            // One stream serves the head, the section bytes and the trailing magic, so these must
            // be scrambled in the order in which they are written.
            KeyStream stream;
            stream.scrambleSeedWrite();
            const auto writeScrambled = [&file, &stream](const char *bytes, uint32_t n) {
                file.writeScrambled(stream, reinterpret_cast<const uint8_t *>(bytes), n);
            };
            layOutBody(
                contents, [&writeScrambled, magic](const QByteArray &head) {
                    const ByteView view(head);
                    uint16_t sectionCount = 0;
                    view.u16(2, sectionCount);
                    // The rebuilt header keeps the run file's positions: 2 + 2 + 4 + 4 bytes reach
                    // the texts at 12, 18 more the table offsets at 30, and 16 more the kind word
                    // at 46.
                    ByteWriter out;
                    putBigEndian(out, magic, 2);
                    putBigEndian(out, sectionCount, 2);
                    putBigEndian(out, littleEndian(view, 4, 4), 4);
                    putBigEndian(out, littleEndian(view, 8, 4), 4);
                    out.raw(head.mid(textsOffset, textsSize));
                    // The table offsets become zero, as the tables are not written.
                    for (int i = 0; i < 4; ++i)
                        putBigEndian(out, 0, 4);
                    putBigEndian(out, downloadKindWord, 2);
                    uint64_t offset = RunFile::headerSize;
                    // The widths add up to 44, so the loop leaves offset 44 bytes past the header,
                    // where the section records are read next. A changed width would shift every
                    // record.
                    for (int field = 0; field < int(sizeof infoFieldWidths / sizeof infoFieldWidths[0]); ++field) {
                        const int width = infoFieldWidths[field];
                        putBigEndian(out, tableCountField(field) ? 0 : littleEndian(view, offset, width), width);
                        offset += uint64_t(width);
                    }
                    for (int i = 0; i < sectionCount; ++i) {
                        // The first 12 bytes of a record are copied unchanged; the three numbers
                        // at 12, 16 and 20 are turned to big-endian.
                        out.raw(head.mid(int(offset), 12));
                        for (int word = 0; word < 3; ++word)
                            putBigEndian(out, littleEndian(view, offset + 12 + 4 * uint64_t(word), 4), 4);
                        offset += RunFile::sectionRecordSize;
                    }
                    writeScrambled(out.bytes().constData(), out.position());
                },
                writeScrambled);
            checksum.writeChecksum(file);
            // The magic follows the checksum here, whereas the remote-loading file has it in
            // front.
            uint8_t trailer[2];
            stream.scrambleValue(trailer, magic, 2);
            file.write(trailer, 2);
        },
        reason, finished);
}

bool writeRemoteLoadingFile(const QString &path, RunFile::Contents &contents, int generation, QString *reason, QString *finished)
{
    const uint16_t magic = magicValue(generation);
    return BinaryFile::writeReplacing(
        path, [&contents, magic](BinaryFile &file) {
            OutputChecksum &checksum = OutputChecksum::shared();
            // The length is not known until the body is out, so its place is held here, ahead of
            // the reset that starts the checksum.
            OutputChecksum::writeLengthPlaceholder(file);
            checksum.reset();
            checksum.setMode(OutputChecksum::ThreeLanes);
            layOutBody(
                contents, [&file, magic](const QByteArray &head) {
            ByteWriter out;
            out.raw(head);
            out.patchU16(0, magic);
            for (int i = 0; i < 4; ++i)
                out.patchU32(uint32_t(tableOffsetsOffset + 4 * i), 0);
            out.patchU16(kindWordOffset, remoteLoadingKindWord);
            file.write(out.bytes().constData(), out.position()); }, [&file](const char *bytes, uint32_t n) { file.write(bytes, n); });
            ByteWriter trailer;
            trailer.u16(magic);
            file.write(trailer.bytes().constData(), trailer.position());
            // Taken before writeChecksum, so that the checksum's own bytes cannot enter the count.
            const uint32_t count = checksum.byteCount();
            checksum.writeChecksum(file);
            file.write(endMarker, sizeof endMarker);
            OutputChecksum::writeEncodedByteCount(file, count);
        },
        reason, finished);
}

} // namespace TransportFiles
