#include "runfile/WeightedChecksum.h"

#include <QtEndian>
#include <QtGlobal>

#if defined(__SSE2__) && !defined(ORVAN_PLAIN_BLOCK_SUMS)
#include <emmintrin.h>
#endif
// Where the processor has AVX2, one step takes two blocks, with each byte's place in its block
// multiplied in bytes and no unpacking to words.
#if defined(__SSE2__) && defined(__GNUC__) && !defined(ORVAN_PLAIN_BLOCK_SUMS) && !defined(ORVAN_NO_AVX2_BLOCK_SUMS)
#define ORVAN_AVX2_BLOCK_SUMS
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t blockWidth = 32;

// Over whole blocks of 32 bytes: the sum of the bytes, the sum of the running sums after each
// block (Σ_b (blocks − b)·S_b for block sums S_b) and the sum of each byte times its place
// in its block; all modulo 2^32.
struct BlockSums
{
    uint32_t bytes = 0;
    uint32_t runningSums = 0;
    uint32_t placed = 0;
};

#ifdef ORVAN_AVX2_BLOCK_SUMS
__attribute__((target("avx2"))) BlockSums sumBlocksAvx2(const uint8_t *bytes, uint32_t blocks)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i places = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                            22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i total = zero;
    __m256i running = zero;
    __m256i placed = zero;
    const auto *block = reinterpret_cast<const __m256i *>(bytes);
    uint32_t b = 0;
    for (; b + 2 <= blocks; b += 2) {
        const __m256i first = _mm256_loadu_si256(block + b);
        const __m256i second = _mm256_loadu_si256(block + b + 1);
        const __m256i afterFirst = _mm256_add_epi64(total, _mm256_sad_epu8(first, zero));
        total = _mm256_add_epi64(afterFirst, _mm256_sad_epu8(second, zero));
        running = _mm256_add_epi64(running, _mm256_add_epi64(afterFirst, total));
        // A pair of places weighs at most 255 × (30 + 31) = 15555, so two blocks' pairs fit
        // a signed word before they are widened.
        const __m256i pairs = _mm256_add_epi16(_mm256_maddubs_epi16(first, places), _mm256_maddubs_epi16(second, places));
        placed = _mm256_add_epi32(placed, _mm256_madd_epi16(pairs, ones));
    }
    if (b < blocks) {
        const __m256i last = _mm256_loadu_si256(block + b);
        total = _mm256_add_epi64(total, _mm256_sad_epu8(last, zero));
        running = _mm256_add_epi64(running, total);
        placed = _mm256_add_epi32(placed, _mm256_madd_epi16(_mm256_maddubs_epi16(last, places), ones));
    }
    alignas(32) uint32_t words[3][8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(words[0]), total);
    _mm256_store_si256(reinterpret_cast<__m256i *>(words[1]), running);
    _mm256_store_si256(reinterpret_cast<__m256i *>(words[2]), placed);
    BlockSums sums;
    for (int lane = 0; lane < 8; ++lane) {
        // The 64-bit sums' high words only carry what the sums modulo 2^32 drop.
        if (lane % 2 == 0) {
            sums.bytes += words[0][lane];
            sums.runningSums += words[1][lane];
        }
        sums.placed += words[2][lane];
    }
    return sums;
}
#endif

BlockSums sumBlocks(const uint8_t *bytes, uint32_t blocks)
{
#ifdef ORVAN_AVX2_BLOCK_SUMS
    if (__builtin_cpu_supports("avx2"))
        return sumBlocksAvx2(bytes, blocks);
#endif
    BlockSums sums;
#if defined(__SSE2__) && !defined(ORVAN_PLAIN_BLOCK_SUMS)
    const __m128i zero = _mm_setzero_si128();
    // The places of a block's four quarters of eight bytes.
    const __m128i places[4] = {_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15),
                               _mm_setr_epi16(16, 17, 18, 19, 20, 21, 22, 23),
                               _mm_setr_epi16(24, 25, 26, 27, 28, 29, 30, 31)};
    __m128i total = zero;
    __m128i running = zero;
    __m128i placed = zero;
    for (uint32_t b = 0; b < blocks; ++b) {
        const auto *block = reinterpret_cast<const __m128i *>(bytes + blockWidth * b);
        const __m128i first = _mm_loadu_si128(block);
        const __m128i second = _mm_loadu_si128(block + 1);
        total = _mm_add_epi64(total, _mm_add_epi64(_mm_sad_epu8(first, zero), _mm_sad_epu8(second, zero)));
        running = _mm_add_epi64(running, total);
        placed = _mm_add_epi32(placed, _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(first, zero), places[0]),
                                                     _mm_madd_epi16(_mm_unpackhi_epi8(first, zero), places[1])));
        placed = _mm_add_epi32(placed, _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(second, zero), places[2]),
                                                     _mm_madd_epi16(_mm_unpackhi_epi8(second, zero), places[3])));
    }
    const auto low32 = [](__m128i v, int lane) {
        alignas(16) uint32_t words[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(words), v);
        return words[lane];
    };
    sums.bytes = low32(total, 0) + low32(total, 2);
    sums.runningSums = low32(running, 0) + low32(running, 2);
    for (int lane = 0; lane < 4; ++lane)
        sums.placed += low32(placed, lane);
#else
    for (uint32_t b = 0; b < blocks; ++b) {
        for (uint32_t k = 0; k < blockWidth; ++k) {
            sums.bytes += bytes[blockWidth * b + k];
            sums.placed += k * bytes[blockWidth * b + k];
        }
        sums.runningSums += sums.bytes;
    }
#endif
    return sums;
}

} // namespace

// Between two wraps the weight grows linearly, so a run of bytes up to the next wrap of any lane
// is summed without a multiplication per byte: with the byte at i = 32·b + k of the run,
// Σ (w + s·i)·byte is w·Σ byte + s·Σ i·byte, and Σ i·byte is 32·Σ_b b·S_b + Σ k·byte, where
// Σ_b b·S_b is blocks·Σ byte less the running sums. Neither sum depends on a lane's weight or
// step, so the lanes share them. All sums are modulo 2^32 like the checksums themselves.
void addWeighted(WeightedLane *lanes, int laneCount, const uint8_t *bytes, size_t n)
{
    while (n > 0) {
        // No lane runs more than 65536 bytes between two wraps.
        uint32_t run = uint32_t(qMin<size_t>(n, 65536));
        for (int lane = 0; lane < laneCount; ++lane)
            run = qMin<uint32_t>(run, (65535 - lanes[lane].weight) / lanes[lane].step + 1);
        const uint32_t blocks = run / blockWidth;
        const BlockSums whole = sumBlocks(bytes, blocks);
        uint32_t byteSum = whole.bytes;
        uint32_t placedSum = blockWidth * (blocks * whole.bytes - whole.runningSums) + whole.placed;
        for (uint32_t i = blockWidth * blocks; i < run; ++i) {
            byteSum += bytes[i];
            placedSum += i * bytes[i];
        }
        for (int lane = 0; lane < laneCount; ++lane) {
            WeightedLane &l = lanes[lane];
            l.sum += l.weight * byteSum + l.step * placedSum;
            l.weight = (l.weight + l.step * run) & 0xFFFF;
        }
        bytes += run;
        n -= run;
    }
}

// The weights are odd, so the step of 2 from 65535 wraps to 1.
void WeightedChecksum::add(const uint8_t *data, size_t count)
{
    addWeighted(&m_lane, 1, data, count);
}

void WeightedChecksum::add(const QByteArray &data)
{
    add(reinterpret_cast<const uint8_t *>(data.constData()), static_cast<size_t>(data.size()));
}

uint32_t WeightedChecksum::of(const QByteArray &data)
{
    WeightedChecksum checksum;
    checksum.add(data);
    return checksum.sum();
}

uint32_t WeightedChecksum::storedIn(const QByteArray &file)
{
    uint8_t tail[4] = {0, 0, 0, 0};
    const int start = file.size() > 4 ? file.size() - 4 : 0;
    for (int i = start; i < file.size(); ++i)
        tail[i - start] = static_cast<uint8_t>(file[i]);
    return qFromLittleEndian<uint32_t>(tail);
}

bool WeightedChecksum::matches(const QByteArray &file)
{
    const uint32_t computed = file.size() > 4 ? of(file.left(file.size() - 4)) : 0;
    return computed == storedIn(file);
}

void WeightedChecksum::append(QByteArray &file)
{
    uint8_t bytes[4];
    qToLittleEndian<uint32_t>(of(file), bytes);
    file.append(reinterpret_cast<const char *>(bytes), 4);
}
