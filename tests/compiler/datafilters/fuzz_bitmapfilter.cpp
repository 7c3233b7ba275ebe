#include "datafilters/BitmapFilter.h"

// Converts the input as a bitmap with every filter code; the first two bytes after the
// file choose the parameters of the bit groups.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const std::vector<double> parameters = {size > 0 ? double(data[0] % 20) : 8.0, size > 1 ? double(data[1] % 10) : 0.0};
    for (int code = BitmapRows; code <= BitmapColourPixels; ++code) {
        const FilterResult result = convertBitmap(input, code, parameters, "fuzz.bmp");
        if (result.ok != result.messages.empty())
            __builtin_trap();
    }
    return 0;
}
