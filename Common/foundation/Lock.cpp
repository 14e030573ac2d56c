#include "foundation/Lock.h"

#include <atomic>

namespace {

std::atomic<bool> anyLockInitialised {false};
std::atomic<bool> mutexMode {false};

}  // namespace

void Lock::init()
{
    if (ready_)
        return;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
    ready_ = true;
    anyLockInitialised.store(true, std::memory_order_relaxed);
}

void Lock::destroy()
{
    if (!ready_)
        return;
    pthread_mutex_destroy(&mutex_);
    ready_ = false;
}

void Lock::enter()
{
    pthread_mutex_lock(&mutex_);
}

bool Lock::tryEnter()
{
    return pthread_mutex_trylock(&mutex_) == 0;
}

void Lock::leave()
{
    pthread_mutex_unlock(&mutex_);
}

bool Lock::setProcessMutexMode(bool on)
{
    if (anyLockInitialised.load(std::memory_order_relaxed))
        return false;
    mutexMode.store(on, std::memory_order_relaxed);
    return true;
}

bool Lock::processMutexMode()
{
    return mutexMode.load(std::memory_order_relaxed);
}
