#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct SystemImageFacts;

// The program's values that the service block receives besides the service record.
struct ServiceBlockInputs
{
    std::vector<uint32_t> taskValues; // task table values in task order
    std::vector<uint8_t> taskKinds;
    std::array<uint32_t, 64> driverAddresses{}; // 0: no driver in the slot
    uint32_t flashDataStart = 0;
    uint32_t flashDataSize = 0;
    uint32_t firstTaskBlockEnd = 0;
    uint32_t taskStackSize = 0;
    uint32_t firstTaskStackEnd = 0;
    uint32_t ramBase = 0;
    uint32_t ramEnd = 0;
    uint32_t ramNext = 0;
    uint32_t ramDownTop = 0;
    uint32_t layoutStart = 0;
    uint32_t userVariablesStart = 0;
    bool hasIdentificationArea = false;
    uint8_t interruptByte = 238; // generation 2: 26 when the program enables an interrupt
};

// Fills the service record from the system code just linked into the current area; false
// when a field of the address header lies outside the code.
bool readServiceDefaults(int generation);

// Writes the service block, the memory-range table and the program check block into the
// current area. A field outside the image is not written; it is reported once as a
// damaged header-info file (or system image for the table and the check block).
void fillServiceBlock(const ServiceBlockInputs &inputs, int generation, const SystemImageFacts &image);

// The three sums of the program check block over `n` bytes.
struct CheckSums
{
    uint32_t weighted7 = 0;
    uint32_t weighted111 = 0;
    uint32_t wordXor = 0;
};
CheckSums programCheckSums(const uint8_t *bytes, uint32_t n);
