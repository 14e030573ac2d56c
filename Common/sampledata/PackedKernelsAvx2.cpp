// The packed-block loops with AVX2: eight fields per vector. PackedKernels.cpp
// calls them only when the processor has AVX2.
#include <immintrin.h>

// clang takes the target per function; g++ for the rest of the file.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

#include "sampledata/PackedKernels.h"

namespace packedkernels {

namespace {

// Eight fields of one width start on a byte (8 x width bits), and each lies
// at the same byte and shift from there: one byte shuffle per half (the upper
// half loaded from further on) and one shift per field place them.
struct WidthPlan
{
    __m256i shuffle;     // per 16-byte half: the 4 bytes from each field's first
    __m256i shift;       // bits to drop below each field
    uint32_t highByte;   // where the upper half's bytes are loaded from
};

// A field of up to 25 bits lies within the 4 bytes from its first one.
constexpr unsigned kWidestShuffled = 25;

struct WidthPlans
{
    WidthPlan plans[kWidestShuffled + 1];

    WidthPlans()
    {
        for (unsigned w = 0; w <= kWidestShuffled; ++w) {
            alignas(32) uint8_t bytes[32];
            alignas(32) int32_t shifts[8];
            const uint32_t high = (4 * w) >> 3;
            for (unsigned j = 0; j < 8; ++j) {
                const uint32_t bit = j * w - (j < 4 ? 0 : 8 * high);
                for (unsigned b = 0; b < 4; ++b)
                    bytes[4 * j + b] = uint8_t((bit >> 3) + b);
                shifts[j] = int32_t(bit & 7);
            }
            plans[w].shuffle = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
            plans[w].shift = _mm256_load_si256(reinterpret_cast<const __m256i*>(shifts));
            plans[w].highByte = high;
        }
    }
};

}  // namespace

void unpackFieldsAvx2(const uint8_t* stream, uint32_t first, uint32_t count, unsigned width, uint32_t* fields)
{
    uint32_t k = 0;
    if (width <= kWidestShuffled && count >= 16) {
        static const WidthPlans table;
        const WidthPlan& plan = table.plans[width];
        // Up to a field start on a byte, one by one.
        for (; k < count && ((first + k) * width) % 8 != 0; ++k)
            fields[k] = readBits(stream, uint64_t(first + k) * width, width);
        // The stream may be read 7 bytes past its last field: groups whose
        // loads go further are left to the reads below.
        const uint64_t readable = (uint64_t(first + count) * width + 7) / 8 + 7;
        const __m256i mask = _mm256_set1_epi32(int32_t((uint32_t(1) << width) - 1));
        for (uint64_t at = uint64_t(first + k) * width / 8; k + 8 <= count && at + plan.highByte + 16 <= readable;
             k += 8, at += width) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stream + at));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stream + at + plan.highByte));
            const __m256i words = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1),
                                                      plan.shuffle);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(fields + k),
                                _mm256_and_si256(_mm256_srlv_epi32(words, plan.shift), mask));
        }
    }
    uint64_t bit = uint64_t(first + k) * width;
    for (; k < count; ++k, bit += width)
        fields[k] = readBits(stream, bit, width);
}

uint32_t sumDifferencesAvx2(const uint32_t* fields, uint32_t count, uint32_t value, int32_t* values)
{
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i third = _mm256_set1_epi32(3);
    const __m256i seventh = _mm256_set1_epi32(7);
    __m256i running = _mm256_set1_epi32(int32_t(value));
    uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fields + k));
        __m256i d = _mm256_xor_si256(_mm256_srli_epi32(z, 1), _mm256_sub_epi32(zero, _mm256_and_si256(z, one)));
        // Running sums within each half, then the low half's total into the high one.
        d = _mm256_add_epi32(d, _mm256_slli_si256(d, 4));
        d = _mm256_add_epi32(d, _mm256_slli_si256(d, 8));
        d = _mm256_add_epi32(d, _mm256_blend_epi32(zero, _mm256_permutevar8x32_epi32(d, third), 0xF0));
        d = _mm256_add_epi32(d, running);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + k), d);
        running = _mm256_permutevar8x32_epi32(d, seventh);
    }
    if (k > 0)
        value = uint32_t(values[k - 1]);
    for (; k < count; ++k) {
        value += uint32_t(unzigzag(fields[k]));
        values[k] = int32_t(value);
    }
    return value;
}

// The same sums four lanes a register: a 256-bit register's unpacks work
// on each 128-bit half, so the low halves hold the plain version's words 0,
// 1 (and 2, 3) and the high halves its words 4, 5 (and 6, 7).
void checksumLanesAvx2(const uint8_t* p, size_t blocks, uint64_t lanes[16])
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i a0 = zero, a1 = zero, b0 = zero, b1 = zero;
    for (size_t i = 0; i < blocks; ++i) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
        a0 = _mm256_add_epi64(a0, _mm256_unpacklo_epi32(v, zero));
        a1 = _mm256_add_epi64(a1, _mm256_unpackhi_epi32(v, zero));
        b0 = _mm256_add_epi64(b0, a0);
        b1 = _mm256_add_epi64(b1, a1);
    }
    auto put = [&](uint64_t* at, __m256i low, __m256i high) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2), _mm256_castsi256_si128(high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4), _mm256_extracti128_si256(low, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 6), _mm256_extracti128_si256(high, 1));
    };
    put(lanes, a0, a1);
    put(lanes + 8, b0, b1);
}

}  // namespace packedkernels

#if defined(__clang__)
#pragma clang attribute pop
#endif
