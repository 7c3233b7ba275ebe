#include "backend/DriverLinking.h"
#include "sysfiles/DriverFileHeader.h"
#include "sysfiles/InstalledFile.h"

namespace {

const char *const suffixes[] = {"odd", "od2", "od3", "odp", "od4"};

// The linking's image and the report's reader on one descrambled file (checksum included),
// for every generation and kind: neither may reach outside the file.
void readDescrambled(const QByteArray &plain)
{
    for (int generation = 1; generation <= 5; ++generation) {
        for (bool checksumMatches : {false, true}) {
            DriverImage image;
            if (!readDriverImage(plain, generation, checksumMatches, image))
                continue;
            const uint64_t size = uint64_t(image.bytes.size());
            if (size + 4 > uint64_t(plain.size()))
                __builtin_trap();
            for (uint32_t position : image.addressWords) {
                if (uint64_t(position) + 4 > size)
                    __builtin_trap();
            }
            for (const DriverImage::RamRequest &request : image.ramRequests) {
                if (uint64_t(request.position) + 4 > size)
                    __builtin_trap();
            }
        }
    }
    for (const char *suffix : suffixes) {
        DriverFileHeader header;
        header.data = plain;
        header.identify(QString::fromLatin1(suffix));
    }
}

} // namespace

// Reads the input as a descrambled driver file, then as an installed (scrambled) one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), int(size));
    readDescrambled(file);
    readDescrambled(InstalledFile::unseal(file) + file.right(4));
    return 0;
}
