#pragma once

#include "runfile/WeightedChecksum.h"

#include <QByteArray>
#include <cstdint>

class BinaryFile;

// The one checksum record of the process. Every byte written through a BinaryFile is
// added to it; every file opened for reading is summed on opening, without its stored
// checksum, so that the caller can compare sum(0) with stored().
class OutputChecksum
{
public:
    enum Mode : uint8_t {
        SingleLaneWithTrailer = 1, // stored sum followed by a 2-byte trailer
        SingleLaneAtEnd = 2,       // stored sum in the last 4 bytes
        ThreeLanes = 3
    };

    static OutputChecksum &shared();

    OutputChecksum() { reset(); }
    void reset();
    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }

    void add(const uint8_t *bytes, uint32_t n);
    void verifyData(const uint8_t *bytes, uint32_t n);

    uint32_t sum(int lane) const { return m_lanes[lane].sum; }
    uint32_t stored() const { return m_stored; }
    uint32_t byteCount() const { return m_byteCount; }

    // Returns the number of bytes written (4 or 12).
    uint32_t writeChecksum(BinaryFile &file) const;
    static bool writeLengthPlaceholder(BinaryFile &file);
    static bool writeEncodedByteCount(BinaryFile &file, uint32_t count);

    static uint32_t encode(uint32_t value, int firstKeyIndex);

private:
    WeightedLane m_lanes[4];
    uint32_t m_stored = 0;
    uint32_t m_byteCount = 0;
    Mode m_mode = SingleLaneWithTrailer;
};

// Fills the two encoded copies (bytes 34..101) of a 400-byte service record from its plain
// security code (length at 0, characters from 2). A length of 0, a negative one or one
// above 32 leaves the record unchanged.
void encodeSecurityCode(uint8_t *serviceRecord);
