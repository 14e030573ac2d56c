/*
 * Sends the three inner loops of packed sample blocks through one table of function pointers,
 * either the plain set defined here or the AVX2 set. The public functions fetch the table through
 * kernels(), which picks by processor on first use and keeps the choice in an atomic pointer
 * shared by all threads. useAvx2 replaces that pointer, so later calls take the other set, and
 * both must give identical integers.
 */
#include "sampledata/PackedKernels.h"

#include <atomic>

#include <emmintrin.h>

#include "foundation/CpuFeatures.h"

namespace packedkernels {

namespace {

void unpackFieldsPlain(const uint8_t* stream, uint32_t first, uint32_t count, unsigned width, uint32_t* fields)
{
    // Field 3 at width 5 starts at bit 15: readBits loads from byte 1 and shifts by 7.
    uint64_t bit = uint64_t(first) * width;
    for (uint32_t k = 0; k < count; ++k, bit += width)
        fields[k] = readBits(stream, bit, width);
}

uint32_t sumDifferencesPlain(const uint32_t* fields, uint32_t count, uint32_t value, int32_t* values)
{
    for (uint32_t k = 0; k < count; ++k) {
        // Unsigned addition makes the wrap-round defined. From value 10, fields 3 and 4 mean -2
        // and +2, giving 8, then 10.
        value += uint32_t(unzigzag(fields[k]));
        values[k] = int32_t(value);
    }
    return value;
}

// SSE2, which every x86-64 processor has: two lanes per register.
void checksumLanesPlain(const uint8_t* p, size_t blocks, uint64_t lanes[16])
{
    __m128i a[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    __m128i b[4] = {a[0], a[0], a[0], a[0]};
    const __m128i zero = _mm_setzero_si128();
    for (size_t i = 0; i < blocks; ++i) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32 * i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32 * i + 16));
        // Interleaving with zero widens each 32-bit word to 64 bits, keeping word order across
        // a[0] to a[3].
        a[0] = _mm_add_epi64(a[0], _mm_unpacklo_epi32(lo, zero));
        a[1] = _mm_add_epi64(a[1], _mm_unpackhi_epi32(lo, zero));
        a[2] = _mm_add_epi64(a[2], _mm_unpacklo_epi32(hi, zero));
        a[3] = _mm_add_epi64(a[3], _mm_unpackhi_epi32(hi, zero));
        // Must follow the additions to a: words x, y, z of three blocks give 3x + 2y + z.
        for (int k = 0; k < 4; ++k)
            b[k] = _mm_add_epi64(b[k], a[k]);
    }
    for (int k = 0; k < 4; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 2 * k), a[k]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 8 + 2 * k), b[k]);
    }
}

struct Kernels
{
    void (*unpack)(const uint8_t*, uint32_t, uint32_t, unsigned, uint32_t*);
    uint32_t (*sum)(const uint32_t*, uint32_t, uint32_t, int32_t*);
    void (*checksum)(const uint8_t*, size_t, uint64_t*);
};

constexpr Kernels kPlain{&unpackFieldsPlain, &sumDifferencesPlain, &checksumLanesPlain};
constexpr Kernels kAvx2{&unpackFieldsAvx2, &sumDifferencesAvx2, &checksumLanesAvx2};

std::atomic<const Kernels*> chosen{nullptr};

const Kernels& kernels()
{
    // Relaxed order suffices because both tables are constants, initialised before any thread can
    // read them.
    const Kernels* k = chosen.load(std::memory_order_relaxed);
    if (k == nullptr) {
        k = cpuHasAvx2() ? &kAvx2 : &kPlain;
        chosen.store(k, std::memory_order_relaxed);
    }
    return *k;
}

}  // namespace

void unpackFields(const uint8_t* stream, uint32_t first, uint32_t count, unsigned width, uint32_t* fields)
{
    kernels().unpack(stream, first, count, width, fields);
}

uint32_t sumDifferences(const uint32_t* fields, uint32_t count, uint32_t value, int32_t* values)
{
    return kernels().sum(fields, count, value, values);
}

void checksumLanes(const uint8_t* bytes, size_t blocks, uint64_t lanes[16])
{
    kernels().checksum(bytes, blocks, lanes);
}

bool usesAvx2() { return &kernels() == &kAvx2; }

bool useAvx2(bool on)
{
    // A refusal leaves the current choice untouched.
    if (on && !cpuHasAvx2())
        return false;
    chosen.store(on ? &kAvx2 : &kPlain, std::memory_order_relaxed);
    return true;
}

}  // namespace packedkernels
