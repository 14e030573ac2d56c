#include "mixer/ZeroFloats.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "foundation/CpuFeatures.h"

namespace zerofloats {

namespace {

using Zero = void (*)(float* const*, uint32_t, int, int, int32_t);
using ZeroOne = void (*)(float*, int32_t);

std::atomic<Zero> chosen {nullptr};
std::atomic<ZeroOne> chosenOne {nullptr};

}  // namespace

void zeroBuffersPlain(float* const* buffers, uint32_t which, int flip, int count, int32_t frames)
{
    if (frames <= 0)
        return;
    for (; which != 0; which &= which - 1) {
        const int j = std::countr_zero(which) ^ flip;
        if (j < count && buffers[j] != nullptr)
            std::memset(buffers[j], 0, sizeof(float) * size_t(frames));
    }
}

void zeroBuffers(float* const* buffers, uint32_t which, int flip, int count, int32_t frames)
{
    Zero zero = chosen.load(std::memory_order_relaxed);
    if (zero == nullptr) {
        zero = cpuHasAvx2() ? &zeroBuffersAvx2 : &zeroBuffersPlain;
        chosen.store(zero, std::memory_order_relaxed);
    }
    zero(buffers, which, flip, count, frames);
}

void zeroFloatsPlain(float* samples, int32_t frames)
{
    if (frames > 0)
        std::memset(samples, 0, sizeof(float) * size_t(frames));
}

void zeroFloats(float* samples, int32_t frames)
{
    ZeroOne zero = chosenOne.load(std::memory_order_relaxed);
    if (zero == nullptr) {
        zero = cpuHasAvx2() ? &zeroFloatsAvx2 : &zeroFloatsPlain;
        chosenOne.store(zero, std::memory_order_relaxed);
    }
    zero(samples, frames);
}

}  // namespace zerofloats
