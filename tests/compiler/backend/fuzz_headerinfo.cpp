#include "backend/SystemLinking.h"

// Decodes the input as a descrambled header-info file of every generation, with and
// without the two extra header words.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray plain(reinterpret_cast<const char *>(data), int(size));
    HeaderInfo info;
    for (int generation = 1; generation <= 5; ++generation) {
        for (bool headerWords : {false, true}) {
            if (decodeHeaderInfo(plain, generation, headerWords, info) && info.systemCode.size() > plain.size())
                __builtin_trap();
        }
    }
    return 0;
}
