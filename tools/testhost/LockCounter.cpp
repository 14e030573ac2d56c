#include "LockCounter.h"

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

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer interposes the lock itself; its interceptor forwards to glibc.
extern "C" int __interceptor_pthread_mutex_lock(pthread_mutex_t* mutex);
#define TESTHOST_REAL_MUTEX_LOCK __interceptor_pthread_mutex_lock
#else
// glibc's lock under its internal name.
extern "C" int __pthread_mutex_lock(pthread_mutex_t* mutex);
#define TESTHOST_REAL_MUTEX_LOCK __pthread_mutex_lock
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
