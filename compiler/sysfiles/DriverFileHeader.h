#pragma once

#include "sysfiles/ChecksummedFile.h"

#include <QString>
#include <array>
#include <cstdint>

// What the installation report shows of a device-driver file: its kind, header words,
// version bytes and the RAM and flash the driver needs. Positions that the header leads
// outside the file make the file damaged (status 4), never a read past its end.
class DriverFileHeader : public ChecksummedFile
{
public:
    enum Status {
        Valid = 0,
        CannotRead = 1,
        ChecksumMismatch = 2,
        UnknownKind = 3,
        Damaged = 4
    };

    int load(const QString &path);
    // Steps after the checksum: the kind from the suffix and the magic, the header, the
    // version block and the sizes, read from the descrambled bytes in data.
    int identify(const QString &suffix);
    bool isValid() const { return status == Valid; }
    std::array<uint8_t, 4> versionBytes() const { return m_versionBytes; }
    uint32_t ramSize() const { return m_ramSize; }
    int32_t flashSize() const { return m_flashSize; }
    int32_t kind() const { return m_kind; }

    // The size a RAM request takes for an alignment exponent.
    static uint32_t roundedRamSize(uint32_t size, uint8_t exponent);

    std::array<uint32_t, 8> header = {};
    int32_t status = Valid;

private:
    bool readFixedPart();

    uint32_t m_versionMagic = 0;
    std::array<uint8_t, 4> m_versionBytes = {};
    uint32_t m_ramSize = 0;
    int32_t m_flashSize = 0;
    int32_t m_kind = 0;
};
