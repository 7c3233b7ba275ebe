#include "datafilters/WaveFilter.h"

// Converts the input as a wave file with each request of bits and rate.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    for (double bits : {8.0, 16.0}) {
        for (double rate : {44100.0, 22050.0, 11025.0, 8000.0}) {
            const FilterResult result = convertWave(input, {bits, rate}, "fuzz.wav");
            // Samples are only ever averaged or halved, and widened at most twofold.
            if (result.ok && (!result.messages.empty() || result.output.size() > 2 * input.size()))
                __builtin_trap();
        }
    }
    return 0;
}
