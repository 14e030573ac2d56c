// The inner loops of packed sample blocks: reading fields of `width` bits
// (least significant bit first) and summing zigzag-coded differences. Plain
// code everywhere, AVX2 where the processor has it (chosen once, at the
// first call); every version gives the same integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace packedkernels {

// The `width` bits from `bit` on of a stream followed by 8 bytes of padding.
inline uint32_t readBits(const uint8_t* data, uint64_t bit, unsigned width)
{
    uint64_t word;
    std::memcpy(&word, data + (bit >> 3), 8);
    word >>= (bit & 7);
    return uint32_t(word & ((uint64_t(1) << width) - 1));
}

inline uint32_t zigzag(int32_t d) { return (uint32_t(d) << 1) ^ uint32_t(d >> 31); }
inline int32_t unzigzag(uint32_t z) { return int32_t(z >> 1) ^ -int32_t(z & 1); }

// fields[k] = field first + k of the stream, for k < count (width at most 32,
// first + count at most 2^16).
void unpackFields(const uint8_t* stream, uint32_t first, uint32_t count, unsigned width, uint32_t* fields);
// values[k] = value + the differences of fields[0..k], each unzigzagged, with
// 32-bit wrap-round; answers the last sum (value when count is 0).
uint32_t sumDifferences(const uint32_t* fields, uint32_t count, uint32_t value, int32_t* values);

// The sums of a checksum (samplecache::checksum) over `blocks` blocks of 32
// bytes: lanes[0..7] the 64-bit sums of each of the eight 32-bit words of a
// block, lanes[8..15] the sums of those running sums.
void checksumLanes(const uint8_t* bytes, size_t blocks, uint64_t lanes[16]);

// Whether the AVX2 versions are in use, and a choice for tests (false when
// the processor lacks AVX2).
bool usesAvx2();
bool useAvx2(bool on);

// The AVX2 versions (PackedKernelsAvx2.cpp); call only where the processor has AVX2.
void unpackFieldsAvx2(const uint8_t* stream, uint32_t first, uint32_t count, unsigned width, uint32_t* fields);
uint32_t sumDifferencesAvx2(const uint32_t* fields, uint32_t count, uint32_t value, int32_t* values);
void checksumLanesAvx2(const uint8_t* bytes, size_t blocks, uint64_t lanes[16]);

}  // namespace packedkernels
