#include "LockCounter.h"

#include <atomic>
#include <cstdlib>

#include <dlfcn.h>
#include <pthread.h>

namespace {

struct ThreadLocks
{
    bool armed;
    int64_t locks;
};

// Initial-exec TLS: reading it from inside the lock never allocates or locks.
constinit thread_local ThreadLocks threadLocks __attribute__((tls_model("initial-exec"))) = {false, 0};

}  // namespace

namespace {

using LockFunction = int (*)(pthread_mutex_t*);

// glibc's own pthread_mutex_lock, looked up in libc itself so that neither this
// wrapper nor a sanitizer's wrapper stands in its place. The dynamic linker
// locks with its own internal mutex, so the lookup never comes back here.
LockFunction glibcMutexLock()
{
    static std::atomic<LockFunction> found{nullptr};
    LockFunction function = found.load(std::memory_order_acquire);
    if (function == nullptr)
    {
        void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        function = reinterpret_cast<LockFunction>(dlsym(libc, "pthread_mutex_lock"));
        if (function == nullptr)
            std::abort();
        found.store(function, std::memory_order_release);
    }
    return function;
}

}  // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    if (threadLocks.armed)
        ++threadLocks.locks;
    return glibcMutexLock()(mutex);
}

namespace testhost {

void LockCounter::arm()
{
    threadLocks.locks = 0;
    threadLocks.armed = true;
}

int64_t LockCounter::disarm()
{
    threadLocks.armed = false;
    return threadLocks.locks;
}

}  // namespace testhost
