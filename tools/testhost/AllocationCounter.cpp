/*
 * Keeps an armed flag and two counters per thread, which the allocator entry points bump and the
 * AllocationCounter methods reset and read. Each hook or wrapper notes its event and leaves the
 * memory itself to the real allocator. The preprocessor picks the source of events: sanitizer
 * hooks that must be registered at run time, or replacements of the malloc family that are in
 * place once linked; both branches supply an installHooks, so the code at the end is the same for
 * either. As the state is thread-local, arm and disarm must run on the thread being measured.
 */
#include "tools/testhost/AllocationCounter.h"

#include <cerrno>
#include <cstddef>

// Under a sanitizer (which owns malloc) the counts come from its allocation hooks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESTHOST_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESTHOST_SANITIZER 1
#endif
#endif

namespace {

struct ThreadCounts
{
    bool armed;
    int64_t allocations;
    int64_t frees;
};

// Initial-exec TLS: reading it from inside malloc never allocates.
constinit thread_local ThreadCounts threadCounts __attribute__((tls_model("initial-exec"))) = {false, 0, 0};

inline void noteAllocation()
{
    if (threadCounts.armed)
        ++threadCounts.allocations;
}

inline void noteFree(const volatile void* pointer)
{
    // free(nullptr) releases nothing, so it is not counted.
    if (pointer && threadCounts.armed)
        ++threadCounts.frees;
}

}  // namespace

#if defined(TESTHOST_SANITIZER)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

void sanitizerMallocHook(const volatile void*, size_t)
{
    noteAllocation();
}

void sanitizerFreeHook(const volatile void* pointer)
{
    noteFree(pointer);
}

bool installHooks()
{
    // The static's initializer registers the hooks once, however often arm and available call
    // this.
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(&sanitizerMallocHook, &sanitizerFreeHook) != 0;
    return installed;
}

}  // namespace

#else

// glibc's own allocator under its internal names; everything below forwards to it.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* pointer);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);

void* malloc(size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc(size);
}

void free(void* pointer) noexcept
{
    noteFree(pointer);
    __libc_free(pointer);
}

void* calloc(size_t count, size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) noexcept
{
    // Counts one allocation and no free, even when glibc moves the block, so the two totals need
    // not balance.
    noteAllocation();
    return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) noexcept
{
    noteAllocation();
    // An alignment of 24 is a multiple of 8 but fails the second test, as 24 & 23 is 16. On either
    // error *result stays untouched.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* pointer = __libc_memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *result = pointer;
    return 0;
}

void* valloc(size_t size) noexcept
{
    noteAllocation();
    return __libc_valloc(size);
}

void* pvalloc(size_t size) noexcept
{
    noteAllocation();
    return __libc_pvalloc(size);
}
}  // extern "C"

namespace {

bool installHooks()
{
    return true;
}

}  // namespace

#endif

namespace testhost {

void AllocationCounter::arm()
{
    installHooks();
    // The flag goes up last, so nothing that installHooks allocates is counted.
    threadCounts.allocations = 0;
    threadCounts.frees = 0;
    threadCounts.armed = true;
}

AllocationCounts AllocationCounter::disarm()
{
    threadCounts.armed = false;
    return AllocationCounts{threadCounts.allocations, threadCounts.frees};
}

bool AllocationCounter::available()
{
    return installHooks();
}

}  // namespace testhost
