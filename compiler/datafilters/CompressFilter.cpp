/*
 * Packs a whole input into one of three run-length streams. compressFile turns away empty and
 * oversized input, then calls the function of the method. Methods 0 and 1 split the input into
 * byte runs and mark coded items with an escape byte chosen by escapeByte, ending with that byte
 * and a 0. Method 3 ignores byte borders and codes the lengths of alternating runs of equal bits.
 * Each stream carries its method number and the values its items depend on in front.
 */
#include "datafilters/CompressFilter.h"

#include "common/MessageIds.h"
#include "common/MessageReport.h"

#include <algorithm>
#include <array>

namespace {

// Inputs are held in memory whole, and method 3 may write eight bytes for each of theirs.
constexpr int maximumInput = 0x08000000;

// The stream grows as needed: method 3 writes a byte per bit run, up to eight per input
// byte, so no buffer sized from the input alone would hold every stream.
class Stream
{
public:
    void put(int byte) { m_bytes.append(char(uint8_t(byte))); }
    void repeat(int byte, int count)
    {
        for (int i = 0; i < count; ++i)
            put(byte);
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

struct Run
{
    uint8_t byte;
    int length;
};

// Neighbouring runs hold different bytes, and a length is at least 1 but otherwise unlimited, so
// the writers split long runs themselves.
std::vector<Run> byteRuns(const QByteArray &input)
{
    std::vector<Run> runs;
    for (int i = 0; i < input.size();) {
        int j = i + 1;
        while (j < input.size() && input[j] == input[i])
            ++j;
        runs.push_back({uint8_t(input[i]), j - i});
        i = j;
    }
    return runs;
}

// The smallest byte from 1 to 254 absent from the input, else 255.
uint8_t escapeByte(const QByteArray &input)
{
    std::array<bool, 256> seen{};
    for (char c : input)
        seen[uint8_t(c)] = true;
    for (int value = 1; value <= 254; ++value) {
        if (!seen[size_t(value)])
            return uint8_t(value);
    }
    // With 1 to 254 all in use, 255 may occur in the input as well, which is why methods 0 and 1
    // have a form for the escape byte itself.
    return 255;
}

QByteArray compressMethod0(const QByteArray &input)
{
    const uint8_t escape = escapeByte(input);
    Stream out;
    out.put(0);
    out.put(escape);
    for (const Run &run : byteRuns(input)) {
        for (int rest = run.length; rest > 0;) {
            // The count after an escape tells the items apart: 0 ends the stream, 1 to 3 stand for
            // that many escape bytes, and 4 to 255 are followed by the repeated byte. A run of 300
            // is written as 255 and 45.
            const int n = qMin(rest, 255);
            if (n >= 4) {
                out.put(escape);
                out.put(n);
                out.put(run.byte);
            } else if (run.byte == escape) {
                out.put(escape);
                out.put(n);
            } else {
                out.repeat(run.byte, n);
            }
            rest -= n;
        }
    }
    out.put(escape);
    out.put(0);
    return out.bytes();
}

// Picks bytes whose runs method 1 can code without naming the byte. Overwriting the smallest slot
// whenever a larger count comes along leaves the six highest counts.
std::array<uint8_t, 6> selectRunTable(const std::vector<Run> &runs)
{
    std::array<int, 256> counts{};
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        if (runs[i].length >= 4)
            ++counts[runs[i].byte];
    }
    std::array<int, 6> slots{};
    for (int value = 0; value < 256; ++value) {
        const auto smallest = std::min_element(slots.begin(), slots.end());
        if (counts[size_t(value)] > *smallest)
            *smallest = counts[size_t(value)];
    }
    // Only bytes counted more often than the smallest kept count enter the table. With fewer than
    // six candidates that count is 0, which keeps out bytes without long runs.
    const int least = *std::min_element(slots.begin(), slots.end());
    std::array<uint8_t, 6> table{};
    for (int value = 0; value < 256; ++value) {
        if (counts[size_t(value)] <= least)
            continue;
        for (size_t s = 0; s < slots.size(); ++s) {
            if (slots[s] == counts[size_t(value)])
                table[s] = uint8_t(value);
        }
    }
    return table;
}

// Run lengths of method 1 beyond the plain codes 0 to 25 (3 to 28 bytes), by code 26 to 31.
constexpr int longLengths[6] = {51, 77, 103, 207, 157, 58};

// Only lengths from longestSegment, or 3 and up to 28, have a code; 51 gives 26 and 58 gives 31.
// The position in longLengths is the code, so its order is part of the format.
int lengthCode(int length)
{
    if (length <= 28)
        return length - 3;
    for (int i = 0; i < 6; ++i) {
        if (longLengths[i] == length)
            return 26 + i;
    }
    return -1;
}

// The longest segment of a run that a single method-1 item codes.
int longestSegment(int length)
{
    int best = qMin(length, 28);
    for (int candidate : longLengths) {
        if (candidate <= length && candidate > best)
            best = candidate;
    }
    return best;
}

class Method1Writer
{
public:
    Method1Writer(Stream &out, uint8_t escape)
        : m_out(out)
        , m_escape(escape)
    { }

    // A run of 1 or 2 bytes: literal bytes, or the escape byte's own short form.
    void shortRun(uint8_t byte, int n)
    {
        if (byte == m_escape) {
            m_out.put(m_escape);
            m_out.put(0x20 + n);
        } else {
            m_out.repeat(byte, n);
        }
    }

    void segment(uint8_t byte, int runClass, int n)
    {
        if (n <= 2)
            return shortRun(byte, n);
        // Class 0 with code 0 would read as the end mark, and class 1 with codes 1 and 2 as
        // one or two escape bytes: such segments are written in pieces that read back alike.
        if (runClass == 0 && n == 3)
            return m_out.repeat(byte, 3);
        // 4 is written as 2 + 2 and 5 as 2 + 3. The piece of 3 has code 0, giving 0x20, which
        // differs from the 0x21 and 0x22 of shortRun.
        if (runClass == 1 && (n == 4 || n == 5)) {
            segment(byte, runClass, 2);
            return segment(byte, runClass, n - 2);
        }
        m_out.put(m_escape);
        // The class fills the top three bits and the length code the low five, so class 7 with
        // code 31 is just 255.
        m_out.put(runClass * 32 + lengthCode(n));
        if (runClass == 0)
            m_out.put(byte);
    }

private:
    Stream &m_out;
    uint8_t m_escape;
};

QByteArray compressMethod1(const QByteArray &input)
{
    const uint8_t escape = escapeByte(input);
    const std::vector<Run> runs = byteRuns(input);
    const std::array<uint8_t, 6> table = selectRunTable(runs);
    Stream out;
    out.put(1);
    out.put(escape);
    for (uint8_t byte : table)
        out.put(byte);
    Method1Writer writer(out, escape);
    for (const Run &run : runs) {
        if (run.length <= 2) {
            writer.shortRun(run.byte, run.length);
            continue;
        }
        // Table slots 0 to 5 give classes 7 to 2, class 1 is the escape byte and class 0 names its
        // byte in the stream. An escape byte never gets class 0, so segment can write class 0 runs
        // of 3 as plain bytes.
        int runClass = 0;
        const auto slot = std::find(table.begin(), table.end(), run.byte);
        if (slot != table.end())
            runClass = 7 - int(slot - table.begin());
        else if (run.byte == escape)
            runClass = 1;
        for (int rest = run.length; rest > 0;) {
            // Takes the longest codable piece each time: 100 becomes 77 + 23, and 60 becomes 58
            // and a short run of 2.
            const int n = rest <= 2 ? rest : longestSegment(rest);
            writer.segment(run.byte, runClass, n);
            rest -= n;
        }
    }
    out.put(escape);
    out.put(0);
    return out.bytes();
}

constexpr uint8_t bitRunLengths[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 32, 64, 128, 255};

// Takes the largest table length that fits, relying on ascending order. Its index goes into the
// high four bits: 300 is split into 255, 32, 11 and 2, written as 0xF0, 0xC0, 0xB0, 0x20. Index 0
// is not used while n is positive, which leaves the byte 0 free as the end mark.
void encodeBitRun(Stream &out, uint64_t n)
{
    while (n > 0) {
        int index = 15;
        while (bitRunLengths[index] > n)
            --index;
        out.put(index * 16);
        n -= bitRunLengths[index];
    }
}

// Needs a non-empty input, as it reads the first byte for the starting bit. The bytes 0xF0, 0x0F
// form runs of 4, 8 and 4 bits, coded 0x40, 0x80, 0x40.
QByteArray compressMethod3(const QByteArray &input)
{
    Stream out;
    const int firstBit = (uint8_t(input[0]) >> 7) & 1;
    out.put(3);
    out.put(0);
    out.put(firstBit);
    for (uint8_t length : bitRunLengths)
        out.put(length);
    int current = firstBit;
    uint64_t length = 0;
    for (char c : input) {
        for (int bit = 7; bit >= 0; --bit) {
            const int value = (uint8_t(c) >> bit) & 1;
            if (value != current) {
                encodeBitRun(out, length);
                current = value;
                length = 0;
            }
            ++length;
        }
    }
    // The last run has no bit change after it to trigger its output.
    encodeBitRun(out, length);
    out.put(0);
    return out.bytes();
}

} // namespace

FilterResult compressFile(const QByteArray &input, int method, const QByteArray &path)
{
    FilterResult result;
    if (input.isEmpty()) {
        result.report(MessageId::FilterSourceEmpty, path, SeverityFatal);
        return result;
    }
    if (input.size() > maximumInput) {
        result.report(MessageId::MemoryExhausted, QByteArray());
        return result;
    }
    switch (method) {
    case 0:
        result.output = compressMethod0(input);
        break;
    case 1:
        result.output = compressMethod1(input);
        break;
    case 3:
        result.output = compressMethod3(input);
        break;
    default:
        return result;
    }
    result.ok = true;
    return result;
}
