#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

// A device-driver file of one generation. The defaults make the drivers of our
// installation; tests change single fields to make damaged or unusual variants.
struct DriverFileSpec
{
    explicit DriverFileSpec(int generation);

    struct RamRequest
    {
        uint32_t size = 0;
        uint8_t exponent = 0;
    };
    struct Entry
    {
        uint8_t kind = 0;
        uint32_t address = 0;
    };

    int generation;
    // V0 (third digit, letter), V1 (first and second digit), V2 and V3 (release state).
    std::array<uint8_t, 4> versionBytes = {0x00, 0x10, 0x01, 0x00};
    std::array<uint32_t, 24> addressWords = {};
    std::array<RamRequest, 3> ramRequests = {};
    std::array<Entry, 10> entries = {};
    uint16_t value = 0x5AA5;
    QByteArray code;
};

namespace DriverFileBuilder {

// The descrambled file without its checksum. D0 counts the checksum that sealing appends.
QByteArray plainFile(const DriverFileSpec &spec);
// Offsets of fields in plainFile(spec), for tests that damage a file on purpose.
struct Layout
{
    uint32_t versionBlock = 0;
    uint32_t addressTable = 0;
    uint32_t ramRequests[3] = {};
    uint32_t entryAddresses[10] = {};
    uint32_t code = 0;
};
Layout layoutOf(const DriverFileSpec &spec);
// The file as installed: scrambled, with its checksum.
QByteArray driverFile(const DriverFileSpec &spec);

} // namespace DriverFileBuilder
