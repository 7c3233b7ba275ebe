// Bytes from the serial line are untrusted: the first input byte cuts the rest into
// chunks and switches hardware-test mode, the remainder goes through the receiver.
#include "module/LinkReceiver.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int chunkSize = 1 + (data[0] & 0x3F);
    const bool hardwareTest = (data[0] & 0x40) != 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    LinkProtocol protocol;
    protocol.decodeFrame(bytes);
    LinkReceiver receiver(protocol);
    LinkReceiver::Item item;
    for (int offset = 0; offset < bytes.size(); offset += chunkSize) {
        receiver.append(bytes.mid(offset, chunkSize));
        while (receiver.next(&item, hardwareTest)) {
        }
    }
    return 0;
}
