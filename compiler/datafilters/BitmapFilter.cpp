/*
 * Converts a Windows bitmap held in memory into one of five display layouts. convertBitmap lets a
 * BitmapReader check the headers, then hands it to the convert function of the layout. Each of
 * these first has the reader confirm that the palette and rows lie in the file and that the output
 * stays within its limit, and only then reads rows. Files store the bottom row first while the
 * output runs from the top down, so row numbers are flipped on reading. Failures are reported into
 * the FilterResult that the reader shares with the converter, which sets ok as its last step.
 */
#include "datafilters/BitmapFilter.h"

#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "runfile/ByteView.h"

#include <QtGlobal>
#include <cmath>
#include <cstring>

namespace {

constexpr uint64_t fileHeaderSize = 14;
constexpr uint64_t infoHeaderSize = 40;
// Byte 54. The palette starts here only because readHeaders refuses an info header of a size other
// than 40.
constexpr uint64_t paletteOffset = fileHeaderSize + infoHeaderSize;
// Converted files are held in memory whole; a bitmap whose sizes would ask for more is refused.
constexpr uint64_t maximumOutput = 0x40000000;

struct BitmapHeaders
{
    uint32_t pixelOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
};

// readHeaders must succeed before the sizes mean anything, and rowsInFile before the palette is
// read. The reader holds a reference to the result, which has to outlive it.
class BitmapReader
{
public:
    BitmapReader(const QByteArray &input, const QByteArray &path, FilterResult &result)
        : m_view(input)
        , m_path(path)
        , m_result(result)
    { }

    bool readHeaders(bool monochrome)
    {
        const uint8_t *type = m_view.at(0, 2);
        if (!type || type[0] != 'B' || type[1] != 'M' || !m_view.contains(0, fileHeaderSize))
            return refuse(MessageId::NotBmpFile);
        uint32_t infoSize = 0;
        m_view.u32(fileHeaderSize, infoSize);
        if (infoSize != infoHeaderSize || !m_view.contains(fileHeaderSize, infoHeaderSize))
            return refuse(MessageId::NotWindowsBitmap);
        uint32_t width = 0;
        uint32_t height = 0;
        // The tests above cover bytes 0 to 53, so these reads need no range test of their own.
        m_view.u32(10, m_headers.pixelOffset);
        m_view.u32(18, width);
        m_view.u32(22, height);
        m_view.u16(28, m_headers.bitCount);
        m_headers.width = int32_t(width);
        m_headers.height = int32_t(height);
        if (monochrome && m_headers.bitCount > 1)
            return refuse(MessageId::NotMonochromeBitmap);
        return true;
    }

    const BitmapHeaders &headers() const { return m_headers; }
    // A zero or negative size makes an empty image. width() and height() then both return 0, which
    // keeps a negative value from turning into a huge unsigned one and leaves the row loops
    // nothing to do.
    bool hasPixels() const { return m_headers.width > 0 && m_headers.height > 0; }
    uint64_t width() const { return hasPixels() ? uint64_t(m_headers.width) : 0; }
    uint64_t height() const { return hasPixels() ? uint64_t(m_headers.height) : 0; }

    // The palette and every stored row that is used must lie in the file: the sizes of a
    // header may be anything.
    bool rowsInFile(uint64_t paletteSize, uint64_t storedRowLength, uint64_t usedRowLength)
    {
        if (!m_view.contains(paletteOffset, paletteSize))
            return refuse(MessageId::NotWindowsBitmap);
        if (!hasPixels())
            return true;
        // The top image row is stored last, so it reaches furthest. Only its used bytes must
        // exist; its padding may be cut off. With pixels from byte 62, three rows of 4 stored and
        // 2 used bytes need 62 + 2 * 4 + 2 = 72 bytes. Sizes are below 2^31, so the sum does not
        // wrap in 64 bits.
        const uint64_t lastRow = uint64_t(m_headers.pixelOffset) + (height() - 1) * storedRowLength;
        if (!m_view.contains(lastRow, usedRowLength))
            return refuse(MessageId::NotWindowsBitmap);
        return true;
    }

    // Call this before allocating: the limit also keeps the output sizes within the int that
    // QByteArray takes.
    bool outputFits(uint64_t size)
    {
        if (size <= maximumOutput)
            return true;
        m_result.report(MessageId::MemoryExhausted, QByteArray());
        return false;
    }

    // Stored row i (0 = the bottom row) from its first byte; bytes behind the file read as 0.
    QByteArray storedRow(uint64_t i, uint64_t storedRowLength, uint64_t length) const
    {
        QByteArray row(int(length), '\0');
        const uint64_t start = uint64_t(m_headers.pixelOffset) + i * storedRowLength;
        if (start < m_view.size()) {
            const uint64_t available = qMin<uint64_t>(length, m_view.size() - start);
            std::memcpy(row.data(), m_view.data() + start, size_t(available));
        }
        return row;
    }

    // Asks for 0 bytes, so the pointer says nothing about how much palette follows. Callers must
    // first pass the size they read to rowsInFile: 8 bytes for monochrome, 1024 for 8-bit pixels.
    const uint8_t *palette() const { return m_view.at(paletteOffset, 0); }

    // Returns false so that a check can report and fail in one statement.
    bool refuse(int id)
    {
        m_result.report(id, m_path);
        return false;
    }

private:
    ByteView m_view;
    QByteArray m_path;
    FilterResult &m_result;
    BitmapHeaders m_headers;
};

// Monochrome rows from the top down, R bytes each, inverted unless palette entry 0 is white.
class MonochromeRows
{
public:
    // Rows are padded to 4 bytes in the file: a width of 10 pixels gives 2 row bytes and 4 stored
    // ones. The second size is computed from the first, so m_rowBytes must stay declared before
    // m_storedRowBytes.
    explicit MonochromeRows(BitmapReader &reader)
        : m_reader(reader)
        , m_rowBytes((reader.width() + 7) / 8)
        , m_storedRowBytes((m_rowBytes + 3) / 4 * 4)
    { }

    bool check() { return m_reader.rowsInFile(8, m_storedRowBytes, m_rowBytes); }
    uint64_t rowBytes() const { return m_rowBytes; }
    uint64_t storedRowBytes() const { return m_storedRowBytes; }

    // Image row y from the top with `length` bytes of its stored row, the first R inverted
    // under the palette rule.
    QByteArray row(uint64_t y, uint64_t length) const
    {
        // With a height of 3, image row 0 is stored row 2.
        QByteArray bytes = m_reader.storedRow(m_reader.height() - 1 - y, m_storedRowBytes, length);
        static const uint8_t white[4] = {255, 255, 255, 0};
        // All four bytes count, so an entry of 255, 255, 255 with a nonzero fourth byte is not
        // white and the row is inverted. The inversion works on whole bytes, so unused bits at the
        // end of the last row byte flip too.
        if (std::memcmp(m_reader.palette(), white, 4) != 0) {
            for (uint64_t i = 0; i < m_rowBytes && i < length; ++i)
                bytes[int(i)] = char(~uint8_t(bytes[int(i)]));
        }
        return bytes;
    }

private:
    BitmapReader &m_reader;
    uint64_t m_rowBytes;
    uint64_t m_storedRowBytes;
};

// A missing, infinite or NaN parameter gives the fallback. Others lose their fraction and keep
// their low 16 bits: 8.9 becomes 8, -1 becomes 65535. The bounds keep the conversion to int64_t
// defined for huge values.
uint16_t truncatedParameter(const std::vector<double> &parameters, size_t index, uint16_t fallback)
{
    if (index >= parameters.size() || !std::isfinite(parameters[index]))
        return fallback;
    return uint16_t(int64_t(qBound(-1e15, parameters[index], 1e15)));
}

void convertRows(BitmapReader &reader, int code, FilterResult &result)
{
    MonochromeRows rows(reader);
    if (!rows.check() || !reader.outputFits(reader.height() * rows.rowBytes() + 5))
        return;
    if (code == BitmapRowsWithSize) {
        const int32_t w = reader.headers().width;
        const int32_t h = reader.headers().height;
        // Width and height go out as their low 16 bits, low byte first: a width of 300 gives 0x2C,
        // 0x01. These 5 bytes are the ones added to the size check above.
        const char header[5] = {char(w & 0xFF), char((w >> 8) & 0xFF), char(h & 0xFF), char((h >> 8) & 0xFF), 0};
        result.output.append(header, 5);
    }
    for (uint64_t y = 0; y < reader.height(); ++y)
        result.output += rows.row(y, rows.rowBytes());
    result.ok = true;
}

void convertGroups(BitmapReader &reader, const std::vector<double> &parameters, FilterResult &result)
{
    // Widths above 8 are reduced modulo 8, and 0 stands for 8: 10 becomes 2, 16 becomes 8. The
    // division below relies on the width being nonzero.
    uint16_t width = truncatedParameter(parameters, 0, 8);
    if (width > 8)
        width %= 8;
    if (width == 0)
        width = 8;
    uint16_t shift = truncatedParameter(parameters, 1, 0);
    if (shift > 7)
        shift %= 7;
    // Keeps a shifted group inside its output byte: a width of 6 with a shift of 5 gets a shift of
    // 2.
    if (width + shift > 8)
        shift = uint16_t(8 - width);
    MonochromeRows rows(reader);
    // Rounded up, so a partial group at the right edge gets a byte too: 10 pixels in groups of 4
    // make 3 groups.
    const uint64_t groups = (reader.width() + width - 1) / width;
    if (!rows.check() || !reader.outputFits(reader.height() * groups))
        return;
    // The last group may reach into the row's padding, and past it (read as 0).
    const uint64_t streamBytes = qMax(rows.storedRowBytes(), (groups * width + 7) / 8);
    for (uint64_t y = 0; y < reader.height(); ++y) {
        const QByteArray row = rows.row(y, streamBytes);
        QByteArray out(int(groups), '\0');
        for (uint64_t k = 0; k < groups; ++k) {
            unsigned value = 0;
            // Pixels are taken from the highest bit down. For a row byte 0xB4, width 4 and shift
            // 2, group 0 reads 1011 and is written as 0x2C.
            for (uint64_t bit = k * width; bit < (k + 1) * width; ++bit)
                value = (value << 1) | ((uint8_t(row[int(bit / 8)]) >> (7 - bit % 8)) & 1);
            out[int(k)] = char(uint8_t(value << shift));
        }
        result.output += out;
    }
    result.ok = true;
}

// Turns each block of 8 bytes on its side: output byte k gathers bit 7 - k of the block's bytes,
// with byte j supplying bit j. A block of 0x80, 0x80 and six zeros becomes 3 followed by seven
// zeros. Rows are joined first, so a block may span several rows.
void convertColumns(BitmapReader &reader, FilterResult &result)
{
    MonochromeRows rows(reader);
    if (!rows.check() || !reader.outputFits(reader.height() * rows.rowBytes()))
        return;
    QByteArray sequence;
    for (uint64_t y = 0; y < reader.height(); ++y)
        sequence += rows.row(y, rows.rowBytes());
    QByteArray out(sequence.size(), '\0');
    for (int start = 0; start < sequence.size(); start += 8) {
        const int count = qMin(8, sequence.size() - start);
        for (int k = 0; k < count; ++k) {
            uint8_t value = 0;
            for (int j = 0; j < count; ++j)
                value |= uint8_t(((uint8_t(sequence[start + j]) >> (7 - k)) & 1) << j);
            out[start + k] = char(value);
        }
    }
    result.output = out;
    result.ok = true;
}

void convertColourPixels(BitmapReader &reader, FilterResult &result)
{
    const uint16_t bits = reader.headers().bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        reader.refuse(MessageId::NotWindowsBitmap);
        return;
    }
    const uint64_t width = reader.width();
    // Output rows are padded to a multiple of 4 pixels, stored rows to 4 bytes. Five 24-bit pixels
    // use 15 bytes, are stored in 16, and come out as 8 pixels of 4 bytes.
    const uint64_t paddedWidth = (width + 3) / 4 * 4;
    const uint64_t storedRow = (width * bits + 31) / 32 * 4;
    const uint64_t paletteSize = bits == 8 ? 1024 : 0;
    if (!reader.rowsInFile(paletteSize, storedRow, (width * bits + 7) / 8) || !reader.outputFits(4 * paddedWidth * reader.height()))
        return;
    QByteArray out(int(4 * paddedWidth * reader.height()), '\0');
    char *pixel = out.data();
    for (uint64_t y = 0; y < reader.height(); ++y) {
        const QByteArray row = reader.storedRow(reader.height() - 1 - y, storedRow, storedRow);
        for (uint64_t x = 0; x < paddedWidth; ++x, pixel += 4) {
            // The padding pixels, and every pixel of the other bit counts, stay 0.
            if (x >= width)
                continue;
            if (bits == 8) {
                const uint8_t *entry = reader.palette() + 4 * uint8_t(row[int(x)]);
                pixel[0] = char(entry[2]);
                pixel[1] = char(entry[1]);
                pixel[2] = char(entry[0]);
            } else if (bits == 24) {
                std::memcpy(pixel, row.constData() + 3 * x, 3);
            }
        }
    }
    result.output = out;
    result.ok = true;
}

} // namespace

FilterResult convertBitmap(const QByteArray &input, int code, const std::vector<double> &parameters, const QByteArray &path)
{
    FilterResult result;
    BitmapReader reader(input, path, result);
    if (!reader.readHeaders(code != BitmapColourPixels))
        return result;
    // runDataFilter's codes arrive here unchanged, so BitmapFilterCode must keep the same numbers
    // as the bitmap entries of DataFilterCode.
    switch (code) {
    case BitmapRows:
    case BitmapRowsWithSize:
        convertRows(reader, code, result);
        break;
    case BitmapGroups:
        convertGroups(reader, parameters, result);
        break;
    case BitmapColumns:
        convertColumns(reader, result);
        break;
    case BitmapColourPixels:
        convertColourPixels(reader, result);
        break;
    default:
        break;
    }
    return result;
}
