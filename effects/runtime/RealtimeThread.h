// Marks a thread as real-time (an audio callback) for as long as a guard
// lives on it, so that code that may block can refuse to run there.
#pragma once

namespace qz {

namespace detail {
inline thread_local bool realtimeThreadMark = false;
}

// True while a ScopedRealtimeThread lives on the calling thread.
inline bool isRealtimeThread() noexcept
{
    return detail::realtimeThreadMark;
}

class ScopedRealtimeThread
{
public:
    ScopedRealtimeThread() noexcept : previous(detail::realtimeThreadMark) { detail::realtimeThreadMark = true; }
    ~ScopedRealtimeThread() { detail::realtimeThreadMark = previous; }
    ScopedRealtimeThread(const ScopedRealtimeThread&) = delete;
    ScopedRealtimeThread& operator=(const ScopedRealtimeThread&) = delete;

private:
    bool previous;
};

}  // namespace qz
