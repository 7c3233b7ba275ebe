#pragma once

#include <cstdint>

// The two fixed 256-byte tables of the system. Every reader and writer of the
// installed files, the download file, the serial frames and the security-code
// copies uses these definitions; the generator of our installation too.
namespace KeyTables {

// Key stream of the installed system, header-info and driver files and of the download file.
extern const uint8_t keyStream[256];

// Key of the serial link's frame bodies, also used by the output checksum lanes
// and the security-code copies of the run file.
extern const uint8_t linkKey[256];

// Mask of the download file's 48-byte header 1, and the key-stream state after it.
extern const uint8_t downloadHeaderMask[48];
constexpr uint8_t downloadBodyKeyIndex = 255;
constexpr uint8_t downloadBodyKeyStep = 109;

} // namespace KeyTables
