/*
 * Converts a PCM wave file held in memory into raw samples. convertWave checks the two requested
 * values first, then lets WaveHeaderReader find the sample data and its format, and only then
 * converts the data block by block. Faults go as messages into one shared FilterResult, whose ok
 * flag is set after the last block, so an early return counts as a failure.
 */
#include "datafilters/WaveFilter.h"

#include "common/MessageIds.h"
#include "runfile/ByteView.h"

#include <QtGlobal>
#include <cmath>
#include <cstring>

namespace {

// Each block is averaged by itself, so groups start afresh at a block's start. With a factor of 5
// a full 8-bit block gives 6554 bytes, the last one from 3 bytes.
constexpr uint32_t blockBytes = 32768;

struct WaveFormat
{
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint16_t bitsPerSample = 0;
};

bool allowedRate(uint32_t rate)
{
    return rate == 44100 || rate == 22050 || rate == 11025 || rate == 8000;
}

uint32_t truncatedParameter(const std::vector<double> &parameters, size_t index, uint32_t fallback)
{
    if (index >= parameters.size() || !std::isfinite(parameters[index]))
        return fallback;
    return uint32_t(int64_t(qBound(-1e15, parameters[index], 1e15)));
}

bool checkWaveParameters(uint16_t bits, uint32_t rate, FilterResult &result)
{
    // Both values are checked before returning, so a request with two wrong ones gets two
    // messages.
    bool ok = true;
    if (!allowedRate(rate)) {
        result.report(MessageId::IncorrectFilterParameter, "SamplesPerSec");
        ok = false;
    }
    if (bits != 8 && bits != 16) {
        result.report(MessageId::IncorrectFilterParameter, "BitsPerSample");
        ok = false;
    }
    return ok;
}

// Reads the RIFF structure up to the sample data. Each item that does not match is reported
// and reading goes on, so that one file may report several faults.
class WaveHeaderReader
{
public:
    WaveHeaderReader(const QByteArray &input, const QByteArray &path, FilterResult &result)
        : m_view(input)
        , m_path(path)
        , m_result(result)
    { }

    bool read(WaveFormat &format, uint64_t &dataStart, uint32_t &dataLength)
    {
        // A file that ends inside its headers is reported once.
        if (!m_view.contains(0, 44))
            return notWave();
        // The results of these checks are not used here; m_valid remembers a mismatch until the
        // structure has been read.
        expectId(0, "RIFF");
        uint32_t riffLength = 0;
        m_view.u32(4, riffLength);
        // The RIFF length leaves out its own 8 header bytes. The sum is formed in 64 bits so that
        // a huge length cannot wrap round to the file size.
        if (uint64_t(riffLength) + 8 != m_view.size())
            notWave();
        expectId(8, "WAVE");
        expectId(12, "fmt ");
        uint32_t formatLength = 0;
        m_view.u32(16, formatLength);
        if (formatLength != 16 && formatLength != 18)
            notWave();
        m_view.u16(22, format.channels);
        m_view.u32(24, format.samplesPerSecond);
        m_view.u16(34, format.bitsPerSample);
        // The format data begins at 20, so a length of 16 leads to 36 and 18 to 38. A smaller,
        // already reported length still moves past the fields read above.
        uint64_t position = 20 + uint64_t(qMax<uint32_t>(formatLength, 16));
        if (idAt(position, "fact")) {
            uint32_t factLength = 0;
            m_view.u32(position + 4, factLength);
            // Skips the chunk's id, length and content: at 38 with a length of 4, the data chunk
            // is expected at 50.
            position += 8 + uint64_t(factLength);
        }
        if (!m_view.contains(position, 8))
            return notWave();
        expectId(position, "data");
        m_view.u32(position + 4, dataLength);
        dataStart = position + 8;
        // A data length beyond the end of the file is a damaged or cut file.
        if (m_valid && !m_view.contains(dataStart, dataLength))
            notWave();
        // The format values are judged only when the structure matched; otherwise they may be
        // bytes of something else.
        if (!m_valid)
            return false;
        if (format.channels != 1 && format.channels != 2)
            return invalidValue("Channels");
        if (!allowedRate(format.samplesPerSecond))
            return invalidValue("SamplesPerSec");
        if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
            return invalidValue("BitsPerSample");
        return true;
    }

private:
    bool idAt(uint64_t position, const char *id) const
    {
        const uint8_t *bytes = m_view.at(position, 4);
        return bytes && std::memcmp(bytes, id, 4) == 0;
    }

    void expectId(uint64_t position, const char *id)
    {
        if (!idAt(position, id))
            notWave();
    }

    bool notWave()
    {
        m_result.report(MessageId::NotWaveFile, m_path);
        m_valid = false;
        return false;
    }

    bool invalidValue(const char *field)
    {
        m_result.report(MessageId::InvalidWaveValue, field);
        return false;
    }

    ByteView m_view;
    QByteArray m_path;
    FilterResult &m_result;
    bool m_valid = true;
};

// A 16-bit sample as one unsigned byte; the positive half maps to 127 and up.
char narrowedSample(int16_t sample)
{
    // Division rounds towards zero, so -32768 gives 0 and 32767 gives 254.
    return char(sample < 0 ? sample / 256 + 128 : sample / 256 + 127);
}

QByteArray narrowedSamples(const char *bytes, uint32_t count)
{
    QByteArray out(int(count / 2), '\0');
    for (uint32_t i = 0; i + 1 < count; i += 2) {
        // Samples are little-endian. Going through uint8_t keeps a low byte of 0x80 or more from
        // spreading its sign into the high byte.
        const int16_t sample = int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8);
        out[int(i / 2)] = narrowedSample(sample);
    }
    return out;
}

// 8-bit samples asked for as 16-bit ones: the unsigned byte becomes a signed sample of the
// same level.
QByteArray widenedSamples(const QByteArray &bytes)
{
    QByteArray out(bytes.size() * 2, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        // Level 128 is silence: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        const uint16_t sample = uint16_t((int(uint8_t(bytes[i])) - 128) * 256);
        out[2 * i] = char(sample & 0xFF);
        out[2 * i + 1] = char(sample >> 8);
    }
    return out;
}

} // namespace

QByteArray averageBytes(const QByteArray &bytes, uint32_t factor)
{
    if (factor < 2)
        return bytes;
    const uint32_t n = uint32_t(bytes.size());
    // Rounded up, so that a short last group gets its byte: 10 bytes with a factor of 4 give 3.
    QByteArray out(int((uint64_t(n) + factor - 1) / factor), '\0');
    for (uint32_t start = 0, k = 0; start < n; start += factor, ++k) {
        const uint32_t count = qMin(factor, n - start);
        uint32_t sum = 0;
        for (uint32_t i = 0; i < count; ++i)
            sum += uint8_t(bytes[int(start + i)]);
        out[int(k)] = char(sum / count);
    }
    return out;
}

FilterResult convertWave(const QByteArray &input, const std::vector<double> &parameters, const QByteArray &path)
{
    FilterResult result;
    const uint16_t bits = uint16_t(truncatedParameter(parameters, 0, 8));
    const uint32_t rate = truncatedParameter(parameters, 1, 22050);
    if (!checkWaveParameters(bits, rate, result))
        return result;
    WaveFormat format;
    uint64_t dataStart = 0;
    uint32_t dataLength = 0;
    if (!WaveHeaderReader(input, path, result).read(format, dataStart, dataLength))
        return result;
    // Whole division: 44100 to 22050 gives 2, and 44100 to 8000 gives 5. A file with a lower rate
    // than requested keeps its rate, with a factor of 1.
    const uint32_t factor = format.samplesPerSecond >= rate ? format.samplesPerSecond / rate : 1;
    // The reader has proved that dataLength bytes exist from here on, which the block copies below
    // rely on.
    const char *data = input.constData() + dataStart;
    for (uint32_t done = 0; done < dataLength;) {
        const uint32_t count = qMin(blockBytes, dataLength - done);
        const QByteArray block(data + done, int(count));
        if (format.bitsPerSample == bits)
            result.output += averageBytes(block, factor);
        else if (format.bitsPerSample == 16)
            result.output += averageBytes(narrowedSamples(block.constData(), count), factor);
        else
            result.output += widenedSamples(averageBytes(block, factor));
        done += count;
    }
    result.ok = true;
    return result;
}
