#include "effects/dsp/AlignedAlloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/Log.h"

namespace dsp {

namespace {

constexpr size_t kHeader = sizeof(void*);

}  // namespace

void* alignedAlloc(size_t size, size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
        logError("alignedAlloc: alignment %zu is not a power of two\n", alignment);
        return nullptr;
    }
    if (size > std::numeric_limits<size_t>::max() - alignment - kHeader) {
        logError("alignedAlloc: %zu bytes is more than the heap can give\n", size);
        return nullptr;
    }
    void* raw = std::malloc(size + alignment + kHeader);
    if (raw == nullptr) {
        logError("alignedAlloc: out of memory for %zu bytes\n", size);
        return nullptr;
    }
    // Rounding raw + 8 down and then stepping one alignment up leaves at
    // least 8 bytes in front for the raw pointer, and at most
    // alignment + 8 bytes used in front of the block.
    const uintptr_t base = reinterpret_cast<uintptr_t>(raw) + kHeader;
    const uintptr_t aligned = (base & ~(uintptr_t(alignment) - 1)) + alignment;
    void* result = reinterpret_cast<void*>(aligned);
    std::memcpy(static_cast<char*>(result) - kHeader, &raw, kHeader);
    return result;
}

void alignedFree(void* p)
{
    if (p == nullptr)
        return;
    void* raw;
    std::memcpy(&raw, static_cast<char*>(p) - kHeader, kHeader);
    std::free(raw);
}

}  // namespace dsp
