#include "datafilters/CompressFilter.h"

// Compresses the input with the three methods; every non-empty input compresses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    for (int method : {0, 1, 3}) {
        const FilterResult result = compressFile(input, method, "fuzz.bin");
        if (result.ok == input.isEmpty() || (result.ok && result.output.at(0) != char(method)))
            __builtin_trap();
    }
    return 0;
}
