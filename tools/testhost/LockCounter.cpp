#include "tools/testhost/LockCounter.h"

#include <atomic>

#include <dlfcn.h>
#include <pthread.h>

namespace {

struct ThreadLocks
{
    bool armed;
    int64_t locks;
};

// Initial-exec TLS: reading it inside pthread_mutex_lock takes no lock itself.
constinit thread_local ThreadLocks threadLocks __attribute__((tls_model("initial-exec"))) = {false, 0};

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer interposes the lock itself; its interceptor forwards to glibc.
extern "C" int __interceptor_pthread_mutex_lock(pthread_mutex_t* mutex);
#define TESTHOST_REAL_MUTEX_LOCK __interceptor_pthread_mutex_lock
#else
// glibc's own lock, found past this one. (Its internal name is only a
// compatibility symbol in current glibc: a program cannot link against it.)
namespace {
using MutexLock = int (*)(pthread_mutex_t*);
int realMutexLock(pthread_mutex_t* mutex)
{
    static std::atomic<MutexLock> real{nullptr};
    MutexLock lock = real.load(std::memory_order_acquire);
    if (lock == nullptr) {
        lock = reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        real.store(lock, std::memory_order_release);
    }
    return lock(mutex);
}
}  // namespace
#define TESTHOST_REAL_MUTEX_LOCK realMutexLock
#endif

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    if (threadLocks.armed)
        ++threadLocks.locks;
    return TESTHOST_REAL_MUTEX_LOCK(mutex);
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
