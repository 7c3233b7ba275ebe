#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

struct ServiceBlockInputs;

// A driver as it goes into the flash: the driver part of its file, with the positions of
// the address words to relocate and of the RAM addresses to fill in.
struct DriverImage
{
    struct RamRequest
    {
        uint32_t position;
        uint32_t size;
        uint8_t exponent;
    };
    QByteArray bytes;
    std::vector<uint32_t> addressWords;
    std::vector<RamRequest> ramRequests;
};

// Takes the driver image out of a descrambled driver file of a generation; false when the
// file is no driver of the generation, its size word and checksum are both wrong, or its
// fields lie outside it. Reads nothing outside `plain`.
bool readDriverImage(const QByteArray &plain, int generation, bool checksumMatches, DriverImage &image);

// Links the driver of every installed device slot, in slot order, into the current area as
// one ".OVDDRV" section each; the slots and the service block get the drivers' addresses.
// Returns the number of drivers linked.
uint16_t linkDrivers(ServiceBlockInputs &service, int generation);

// Appends one driver's image to the current area: the driver part of its file with the
// address words relocated to where it lands and its RAM requests served. A missing file is
// 6002; a file that is no driver of the generation, or whose fields lie outside it, 6087.
bool linkDriverFile(const QByteArray &programName, int generation);
