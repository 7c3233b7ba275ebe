/*
 * Builds and takes apart the frames of the module link. encodeFrame wraps a command into a body
 * and hands it to buildFrame, which adds the header, the sum and the CR and scrambles the body;
 * decodeFrame undoes the scrambling with the same key positions. Decoding keeps one piece of
 * state, the last sequence number, which tells a repeated frame from a new one. decodeFrame does
 * not look at the sum, so LinkReceiver tests it before calling.
 */
#include "module/LinkProtocol.h"

#include "compiler/runfile/KeyTables.h"

namespace {

constexpr int LengthOffset = 2;
constexpr int SequenceOffset = 6;
constexpr int BodyOffset = 13;

// A step of 0 would scramble every body byte with the same key byte, so sequence 0 takes 3.
int stepOf(int sequence)
{
    return sequence == 0 ? 3 : sequence;
}

quint8 key(int index)
{
    return KeyTables::linkKey[index & 0xFF];
}

void appendHex(QByteArray &out, quint32 value, int digits)
{
    out.append(QByteArray::number(value, 16).toUpper().rightJustified(digits, '0'));
}

} // namespace

quint32 LinkProtocol::weightedSum(const char *bytes, int count)
{
    // The weights run 1, 5, 9 and so on, so swapped bytes show: "AB" gives 65 + 66 * 5 = 395, "BA"
    // gives 391. The sum wraps at 32 bits.
    quint32 sum = 0;
    for (int k = 0; k < count; ++k)
        sum += quint32(quint8(bytes[k])) * (1u + 4u * quint32(k));
    return sum;
}

bool LinkProtocol::parseHex(const char *digits, int count, quint32 *value)
{
    quint32 result = 0;
    for (int i = 0; i < count; ++i) {
        const char c = digits[i];
        int nibble;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else
            return false;
        result = (result << 4) | quint32(nibble);
    }
    *value = result;
    return true;
}

bool LinkProtocol::frameLength(const char *frame, int available, quint32 *length)
{
    return available >= LengthOffset + 4 && parseHex(frame + LengthOffset, 4, length)
           && *length >= quint32(FrameOverhead);
}

QByteArray LinkProtocol::buildFrame(const QByteArray &body, int sequence)
{
    // The body must not exceed LargestBody, or the 16-bit length wraps. Five body bytes give 27,
    // sent as 001B.
    const quint16 length = quint16(body.size() + FrameOverhead);
    const int step = stepOf(sequence & 0xFF);
    QByteArray frame;
    frame.reserve(length);
    frame.append(':');
    frame.append('P');
    appendHex(frame, length, 4);
    appendHex(frame, quint32(sequence & 0xFF), 2);
    frame.append('Z');
    appendHex(frame, key(length) ^ 0xE1, 2);
    appendHex(frame, key(length + step) ^ 0x5B, 2);
    // Key positions 0 and 1 went into the two check fields, so the body starts at 2.
    for (int i = 0; i < body.size(); ++i)
        frame.append(char(quint8(body.at(i)) ^ key(length + (2 + i) * step)));
    appendHex(frame, weightedSum(frame.constData(), frame.size()), SumDigits);
    frame.append('\r');
    return frame;
}

QByteArray LinkProtocol::encodeFrame(char first, char second, const QString &parameters, const QByteArray &data)
{
    QByteArray body("!");
    body.append(first);
    if (second)
        body.append(second);
    body.append(parameters.toUtf8());
    if (!data.isNull())
        body.append(data);
    body.append(';');
    return buildFrame(body, 1);
}

LinkProtocol::Decoded LinkProtocol::decodeFrame(const QByteArray &buffer)
{
    Decoded decoded;
    const int start = buffer.indexOf(':', buffer.startsWith('\0') ? 1 : 0);
    if (start < 0 || buffer.size() - start <= 8)
        return decoded;
    const char *frame = buffer.constData() + start;
    const int available = buffer.size() - start;
    quint32 length = 0;
    if (!frameLength(frame, available, &length) || length > quint32(available))
        return decoded;
    quint32 sequence = 0;
    if (!parseHex(frame + SequenceOffset, 2, &sequence))
        sequence = 0;
    const int step = stepOf(int(sequence));
    const int bodyLength = int(length) - FrameOverhead;
    decoded.body.resize(bodyLength);
    for (int i = 0; i < bodyLength; ++i)
        decoded.body[i] = char(quint8(frame[BodyOffset + i]) ^ key(int(length) + (2 + i) * step));
    decoded.valid = true;
    // Compare before storing. NoSequence is 256, beyond two hexadecimal digits, so the first frame
    // after reset() counts as new.
    decoded.isNew = int(sequence) != m_lastSequence;
    m_lastSequence = int(sequence);
    return decoded;
}
