#include "sampledata/PackedKernels.h"

#include <atomic>

#include "foundation/CpuFeatures.h"

namespace packedkernels {

namespace {

void unpackFieldsPlain(const uint8_t* stream, uint32_t first, uint32_t count, unsigned width, uint32_t* fields)
{
    uint64_t bit = uint64_t(first) * width;
    for (uint32_t k = 0; k < count; ++k, bit += width)
        fields[k] = readBits(stream, bit, width);
}

uint32_t sumDifferencesPlain(const uint32_t* fields, uint32_t count, uint32_t value, int32_t* values)
{
    for (uint32_t k = 0; k < count; ++k) {
        value += uint32_t(unzigzag(fields[k]));
        values[k] = int32_t(value);
    }
    return value;
}

struct Kernels
{
    void (*unpack)(const uint8_t*, uint32_t, uint32_t, unsigned, uint32_t*);
    uint32_t (*sum)(const uint32_t*, uint32_t, uint32_t, int32_t*);
};

constexpr Kernels kPlain{&unpackFieldsPlain, &sumDifferencesPlain};
constexpr Kernels kAvx2{&unpackFieldsAvx2, &sumDifferencesAvx2};

std::atomic<const Kernels*> chosen{nullptr};

const Kernels& kernels()
{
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

bool usesAvx2() { return &kernels() == &kAvx2; }

bool useAvx2(bool on)
{
    if (on && !cpuHasAvx2())
        return false;
    chosen.store(on ? &kAvx2 : &kPlain, std::memory_order_relaxed);
    return true;
}

}  // namespace packedkernels
