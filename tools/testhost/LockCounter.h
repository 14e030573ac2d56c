// Counts the blocking mutex locks (pthread_mutex_lock) taken on one thread
// while it is armed: a test arms it on an audio-like thread to prove that code
// there never waits for a lock.
//
// The program that links this file replaces pthread_mutex_lock with a thin
// wrapper around glibc's own, so every caller is seen: our code, JUCE's
// CriticalSection, std::mutex and libstdc++. Not for ThreadSanitizer programs,
// whose runtime wraps the same function.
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
