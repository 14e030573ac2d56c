// Counts pthread_mutex_lock calls made on one thread while it is armed: a test
// arms it around an audio callback to prove that the callback takes no
// blocking lock. The program that links this file interposes
// pthread_mutex_lock (std::mutex and most locks go through it), forwarding to
// glibc's own; plug-ins loaded later bind to the same symbol.
#pragma once

#include <cstdint>

namespace testhost {

class LockCounter
{
public:
    // Starts counting on the calling thread from zero.
    static void arm();
    // Stops counting on the calling thread; answers the locks counted.
    static int64_t disarm();
};

// Counts while it lives.
class LockScope
{
public:
    LockScope() { LockCounter::arm(); }
    ~LockScope()
    {
        if (!stopped_)
            LockCounter::disarm();
    }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

    int64_t stop()
    {
        stopped_ = true;
        return LockCounter::disarm();
    }

private:
    bool stopped_ = false;
};

}  // namespace testhost
