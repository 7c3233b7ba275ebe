#include "runfile/RunFile.h"
#include "sysfiles/OutputChecksum.h"

#include <QtEndian>

// Reads the input as a run file; then again with a valid checksum and trailer appended,
// so that the checks behind the checksum get reached as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), int(size));
    RunFile::Contents contents;
    QString reason;
    RunFile::read(file, contents, &reason);

    OutputChecksum checksum;
    checksum.reset();
    checksum.add(data, uint32_t(size));
    char sum[4];
    qToLittleEndian<uint32_t>(checksum.sum(0), sum);
    RunFile::read(file + QByteArray(sum, 4) + file.left(2), contents, &reason);
    return 0;
}
