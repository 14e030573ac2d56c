// Heap blocks at a power-of-two alignment, for SIMD filter objects and delay
// memory.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace dsp {

// A block of at least `size` bytes whose address is a multiple of `alignment`
// (a power of two), or null when the heap refuses or the alignment is not a
// power of two. The raw heap pointer sits in the 8 bytes just in front of the
// address returned.
void* alignedAlloc(size_t size, size_t alignment);

// Releases a block from alignedAlloc; null is ignored.
void alignedFree(void* p);

// Constructs a T in a 16-byte (or stricter) aligned block; null when the heap
// refuses (nothing is constructed then). An exception from the constructor
// frees the block and passes on.
template <class T, class... Args>
T* alignedCreate(Args&&... args)
{
    constexpr size_t alignment = alignof(T) < 16 ? 16 : alignof(T);
    void* memory = alignedAlloc(sizeof(T), alignment);
    if (memory == nullptr)
        return nullptr;
    try {
        return ::new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        alignedFree(memory);
        throw;
    }
}

// Destroys and frees what alignedCreate made; null is ignored.
template <class T>
void alignedDestroy(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    alignedFree(object);
}

}  // namespace dsp
