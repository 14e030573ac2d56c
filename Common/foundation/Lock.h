// A re-entrant lock between threads of one process, and its scope guard.
#pragma once

#include <pthread.h>

class Lock
{
public:
    Lock() { init(); }
    ~Lock() { destroy(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    // The lock is ready after construction; init() after destroy() makes it
    // ready again. Both are safe to call twice.
    void init();
    void destroy();

    // Waits without time limit; the owning thread may enter again (each enter
    // needs its own leave).
    void enter();
    // Takes the lock when it is free or already ours, else fails at once.
    bool tryEnter();
    void leave();

    // The standard names (BasicLockable, Lockable), for guards that take
    // any mutex (TryLockOrSkip).
    void lock() { enter(); }
    bool try_lock() { return tryEnter(); }
    void unlock() { leave(); }

    // The process-wide switch that made every lock a system mutex elsewhere.
    // Here both kinds are the same recursive mutex: the switch is accepted
    // (true) only before the first lock is initialised, and changes nothing.
    static bool setProcessMutexMode(bool on);
    static bool processMutexMode();

private:
    pthread_mutex_t mutex_;
    bool ready_ = false;
};

// Holds a lock for the lifetime of the guard.
class LockGuard
{
public:
    explicit LockGuard(Lock& lock) : lock_(lock) { lock_.enter(); }
    ~LockGuard() { lock_.leave(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& lock_;
};
