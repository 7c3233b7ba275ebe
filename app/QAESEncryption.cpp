/*
 * Enciphers and deciphers byte arrays with AES, 16 bytes at a time. encode checks its input, pads
 * the text and passes it to applyMode; decode checks and passes it on but leaves the padding in
 * place, so the caller strips that with removePadding on an object set up with the same padding.
 * applyMode expands the key once, then runs the block cipher over the blocks in order and links
 * them as the mode demands. The constructor fixes level, mode and padding; key and iv come with
 * each call, and nothing is kept between calls.
 */
#include "app/QAESEncryption.h"

#include <cstring>

namespace {

constexpr int blockLength = 16;

const quint8 sbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};

// Undoes sbox: inverseSbox[sbox[x]] is x for every byte, so the two tables can only change
// together.
const quint8 inverseSbox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d};

// Indexed by i / m_keyWords in expandKey, which starts at 1 and peaks at 10, for word 40 of an
// AES_128 key.
const quint8 roundConstants[11] = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

// Doubles x in the finite field of AES: a bit shifted out at the top is folded back in with 0x1b.
// So 0x57 gives 0xae, and 0xae gives 0x47.
inline quint8 xtime(quint8 x)
{
    return quint8((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

// Multiplies in the same field by shift and add, where adding is XOR. For 0x57 times 0x03 both low
// bits of y are set, so the result is 0x57 ^ 0xae = 0xf9.
quint8 multiply(quint8 x, quint8 y)
{
    quint8 result = 0;
    while (y) {
        if (y & 1)
            result ^= x;
        x = xtime(x);
        y >>= 1;
    }
    return result;
}

void addRoundKey(quint8 *state, const quint8 *roundKey)
{
    for (int i = 0; i < blockLength; ++i)
        state[i] ^= roundKey[i];
}

// The state is stored column by column: byte (row r, column c) is state[4 * c + r].
void shiftRows(quint8 *state, bool inverse)
{
    // The rows rotate in place, so the source bytes must come from a copy; otherwise a byte
    // already overwritten would be read again.
    quint8 copy[blockLength];
    std::memcpy(copy, state, blockLength);
    for (int r = 1; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Row r moves left by r columns, or right for the inverse; row 0 stays. Row 1, column
            // 3 takes its byte from column 0 going forward, and column 0 takes it back from column
            // 3. The + 4 keeps the remainder from going negative.
            const int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
            state[4 * c + r] = copy[4 * from + r];
        }
    }
}

void mixColumns(quint8 *state, bool inverse)
{
    // First row of the matrix that is applied to each column; the rows below use the same factors
    // rotated by one place, which the (r + n) % 4 indexes do. The inverse set cancels the forward
    // one.
    const quint8 factors[4] = {quint8(inverse ? 0x0e : 0x02), quint8(inverse ? 0x0b : 0x03),
                               quint8(inverse ? 0x0d : 0x01), quint8(inverse ? 0x09 : 0x01)};
    for (int c = 0; c < 4; ++c) {
        quint8 *column = state + 4 * c;
        // All four results need the old column, so it is saved before the first byte is replaced.
        const quint8 a[4] = {column[0], column[1], column[2], column[3]};
        for (int r = 0; r < 4; ++r) {
            column[r] = multiply(a[r], factors[0]) ^ multiply(a[(r + 1) % 4], factors[1])
                        ^ multiply(a[(r + 2) % 4], factors[2]) ^ multiply(a[(r + 3) % 4], factors[3]);
        }
    }
}

void xorInto(quint8 *target, const quint8 *source)
{
    for (int i = 0; i < blockLength; ++i)
        target[i] ^= source[i];
}

} // namespace

QAESEncryption::QAESEncryption(Aes level, Mode mode, Padding padding, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_padding(padding)
{
    switch (level) {
    case AES_128:
        m_keyWords = 4;
        m_rounds = 10;
        break;
    case AES_192:
        m_keyWords = 6;
        m_rounds = 12;
        break;
    // A level outside the enumeration is treated as AES_256, so the key sizes are always set.
    case AES_256:
    default:
        m_keyWords = 8;
        m_rounds = 14;
        break;
    }
    // In bytes: 16, 24 or 32. acceptsInput demands exactly this key size.
    m_keyLength = 4 * m_keyWords;
}

// Derives one 16-byte round key for the start and one for each round, laid end to end. The key
// must already have m_keyLength bytes, since that many are copied without a check here;
// acceptsInput sees to it.
QByteArray QAESEncryption::expandKey(const QByteArray &key) const
{
    // Words of four bytes: AES_128 needs 4 * 11 = 44 of them, 176 bytes in all.
    const int totalWords = 4 * (m_rounds + 1);
    QByteArray expanded(4 * totalWords, '\0');
    auto *w = reinterpret_cast<quint8 *>(expanded.data());
    std::memcpy(w, key.constData(), size_t(m_keyLength));
    for (int i = m_keyWords; i < totalWords; ++i) {
        quint8 temp[4] = {w[4 * (i - 1)], w[4 * (i - 1) + 1], w[4 * (i - 1) + 2], w[4 * (i - 1) + 3]};
        // The first word of each key-length group is rotated by one byte, substituted and mixed
        // with a round constant. temp[0] is overwritten first, so its old value is kept for
        // temp[3].
        if (i % m_keyWords == 0) {
            const quint8 first = temp[0];
            temp[0] = quint8(sbox[temp[1]] ^ roundConstants[i / m_keyWords]);
            temp[1] = sbox[temp[2]];
            temp[2] = sbox[temp[3]];
            temp[3] = sbox[first];
        } else if (m_keyWords > 6 && i % m_keyWords == 4) {
            // Only 8-word keys get this extra substitution, halfway through each group: words 12,
            // 20, 28 and so on.
            for (quint8 &b : temp)
                b = sbox[b];
        }
        for (int j = 0; j < 4; ++j)
            w[4 * i + j] = w[4 * (i - m_keyWords) + j] ^ temp[j];
    }
    return expanded;
}

// Enciphers one 16-byte block in place.
void QAESEncryption::cipherBlock(const QByteArray &expandedKey, quint8 *state) const
{
    const auto *roundKeys = reinterpret_cast<const quint8 *>(expandedKey.constData());
    addRoundKey(state, roundKeys);
    for (int round = 1; round <= m_rounds; ++round) {
        for (int i = 0; i < blockLength; ++i)
            state[i] = sbox[state[i]];
        shiftRows(state, false);
        // The last round leaves out the column mixing; inverseCipherBlock relies on this by
        // skipping it for round key 0.
        if (round != m_rounds)
            mixColumns(state, false);
        addRoundKey(state, roundKeys + blockLength * round);
    }
}

// Undoes cipherBlock step by step, so the round keys are used from the last to the first.
void QAESEncryption::inverseCipherBlock(const QByteArray &expandedKey, quint8 *state) const
{
    const auto *roundKeys = reinterpret_cast<const quint8 *>(expandedKey.constData());
    addRoundKey(state, roundKeys + blockLength * m_rounds);
    for (int round = m_rounds - 1; round >= 0; --round) {
        shiftRows(state, true);
        for (int i = 0; i < blockLength; ++i)
            state[i] = inverseSbox[state[i]];
        // The forward round mixed the columns before adding the key, so here the key must come off
        // before the mixing is undone.
        addRoundKey(state, roundKeys + blockLength * round);
        if (round != 0)
            mixColumns(state, true);
    }
}

QByteArray QAESEncryption::padding(int length) const
{
    // Bytes lacking to a full block: 12 for a length of 20. The outer remainder turns 16 into 0
    // when the length already fits.
    const int missing = (blockLength - length % blockLength) % blockLength;
    switch (m_padding) {
    case PKCS7: {
        // Text that already fills its blocks gets a whole block of padding, so the last byte is a
        // count in every case. A length of 20 gets 12 bytes of value 12.
        const int count = missing == 0 ? blockLength : missing;
        return QByteArray(count, char(count));
    }
    case ISO:
        if (missing == 0)
            return QByteArray();
        return QByteArray(1, char(0x80)) + QByteArray(missing - 1, '\0');
    case ZERO:
    default:
        return QByteArray(missing, '\0');
    }
}

// The iv is ignored in ECB; the other modes copy a full block from it, so its size must match. A
// refusal makes encode and decode return an empty array.
bool QAESEncryption::acceptsInput(const QByteArray &text, const QByteArray &key, const QByteArray &iv) const
{
    if (text.isEmpty() || key.size() != m_keyLength)
        return false;
    return m_mode == ECB || iv.size() == blockLength;
}

QByteArray QAESEncryption::encode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv) const
{
    if (!acceptsInput(rawText, key, iv))
        return QByteArray();
    // Padding is added in every mode, CFB and OFB included, so applyMode only ever meets whole
    // blocks.
    return applyMode(rawText + padding(rawText.size()), key, iv, false);
}

QByteArray QAESEncryption::decode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv) const
{
    // A cipher text cut inside a block (a hand-edited settings file) is not deciphered at all,
    // so that no block is ever read past the end of the data.
    if (!acceptsInput(rawText, key, iv) || rawText.size() % blockLength != 0)
        return QByteArray();
    return applyMode(rawText, key, iv, true);
}

// Works in place on its own copy of the text, whose size must be a multiple of 16. The caller's
// array stays as it was, because data() detaches shared contents.
QByteArray QAESEncryption::applyMode(QByteArray text, const QByteArray &key, const QByteArray &iv, bool decipher) const
{
    const QByteArray expandedKey = expandKey(key);
    auto *data = reinterpret_cast<quint8 *>(text.data());
    quint8 feedback[blockLength];
    if (m_mode != ECB)
        std::memcpy(feedback, iv.constData(), blockLength);
    for (int offset = 0; offset < text.size(); offset += blockLength) {
        quint8 *block = data + offset;
        quint8 cipherText[blockLength];
        // Deciphering overwrites the block, yet CBC and CFB need its cipher text as feedback for
        // the next one.
        if (decipher)
            std::memcpy(cipherText, block, blockLength);
        switch (m_mode) {
        case ECB:
            if (decipher)
                inverseCipherBlock(expandedKey, block);
            else
                cipherBlock(expandedKey, block);
            break;
        case CBC:
            if (decipher) {
                // Enciphering XORs before the cipher, so deciphering must XOR after it. The first
                // block uses the iv, later ones the cipher text before them.
                inverseCipherBlock(expandedKey, block);
                xorInto(block, feedback);
            } else {
                xorInto(block, feedback);
                cipherBlock(expandedKey, block);
            }
            break;
        case CFB:
        case OFB:
            // Both directions run the forward cipher on the feedback to make the key stream.
            cipherBlock(expandedKey, feedback);
            // XOR with the same key stream both enciphers and deciphers, so inverseCipherBlock
            // plays no part in these modes.
            xorInto(block, feedback);
            break;
        }
        // CBC and CFB chain on the cipher text; OFB keeps its key stream as the feedback.
        if (m_mode == CBC || m_mode == CFB)
            std::memcpy(feedback, decipher ? cipherText : block, blockLength);
    }
    return text;
}

// Expects deciphered text. Where no padding is recognised, the text comes back unchanged.
QByteArray QAESEncryption::removePadding(const QByteArray &rawText) const
{
    if (rawText.isEmpty())
        return rawText;
    switch (m_padding) {
    case ZERO: {
        int end = rawText.size();
        // Zeros at the end of the text itself cannot be told from padding, so ZERO suits only text
        // that does not end in a zero byte.
        while (end > 0 && rawText.at(end - 1) == '\0')
            --end;
        return rawText.left(end);
    }
    case PKCS7: {
        // A count above the block length cannot have come from the padding; taking it would
        // cut away up to 127 bytes of the text.
        const int count = quint8(rawText.at(rawText.size() - 1));
        if (count < 1 || count > blockLength || count > rawText.size())
            return rawText;
        // 32 bytes ending in 12 leave 20.
        return rawText.left(rawText.size() - count);
    }
    case ISO:
    default: {
        int end = rawText.size();
        while (end > 0 && rawText.at(end - 1) == '\0')
            --end;
        // The zeros are dropped only along with the 0x80 before them. Without that marker the full
        // text is returned, its zeros included, since padding adds nothing to text that fills its
        // blocks.
        if (end > 0 && quint8(rawText.at(end - 1)) == 0x80)
            return rawText.left(end - 1);
        return rawText;
    }
    }
}
