// The audio thread's way into a lock that control threads hold for short
// changes: it tries the lock once and, when another thread has it, leaves the
// guarded work out for this block (or does the part that needs no lock)
// instead of waiting. Every such block is counted on the site's
// SkippedBlocks, and idle reports what the counters gained
// (SkippedBlocks::reportAll), so a skip is never silent; the audio thread
// itself only adds to an atomic counter.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// The count of blocks one place in the code skipped. Instances have static
// storage (one per site, shared by every object of the class that has the
// site); each joins a process-wide list when it is constructed, which
// reportAll walks, and leaves it when it ends.
class SkippedBlocks
{
public:
    // `what` names the skipped work in the log line ("groove player blocks
    // skipped (…)"); a literal that outlives the counter.
    explicit SkippedBlocks(const char* what) : what_(what)
    {
        std::lock_guard guard(listLock());
        next_ = first();
        first() = this;
    }
    ~SkippedBlocks()
    {
        std::lock_guard guard(listLock());
        for (SkippedBlocks** at = &first(); *at != nullptr; at = &(*at)->next_)
            if (*at == this) {
                *at = next_;
                break;
            }
    }
    SkippedBlocks(const SkippedBlocks&) = delete;
    SkippedBlocks& operator=(const SkippedBlocks&) = delete;

    // Audio thread: one more skipped block.
    void add() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    // Blocks skipped since construction (wraps; differences stay right).
    uint32_t total() const noexcept { return count_.load(std::memory_order_relaxed); }
    // Any thread but the audio thread: the skips no earlier call answered.
    // Each skip is answered once, however many threads ask at the same time
    // (every instance of the instrument reports from its own idle).
    uint32_t claimUnreported() noexcept
    {
        const uint32_t now = total();
        uint32_t before = reported_.load(std::memory_order_relaxed);
        // A claimer that read an older total than one that claimed already
        // finds the difference "negative" and claims nothing.
        while (now - before != 0 && now - before < (1u << 31))
            if (reported_.compare_exchange_weak(before, now, std::memory_order_relaxed))
                return now - before;
        return 0;
    }
    const char* what() const noexcept { return what_; }

    // Not on the audio thread: one error-log line for each counter that grew
    // since the last report ("Audio thread: <n> <what>"); answers the skips
    // reported.
    static uint32_t reportAll();

private:
    static std::mutex& listLock()
    {
        static std::mutex lock;
        return lock;
    }
    static SkippedBlocks*& first()
    {
        static SkippedBlocks* head = nullptr;
        return head;
    }

    const char* what_;
    SkippedBlocks* next_ = nullptr;   // under listLock()
    std::atomic<uint32_t> count_ {0};
    std::atomic<uint32_t> reported_ {0};
};

// Scope guard of one try: owns the lock when it got it (true), else counted
// one skip. Mutex: anything with try_lock and unlock (std::mutex, Lock).
template <typename Mutex>
class TryLockOrSkip
{
public:
    TryLockOrSkip(Mutex& mutex, SkippedBlocks& skips) noexcept : mutex_(mutex), owns_(mutex.try_lock())
    {
        if (!owns_)
            skips.add();
    }
    ~TryLockOrSkip()
    {
        if (owns_)
            mutex_.unlock();
    }
    TryLockOrSkip(const TryLockOrSkip&) = delete;
    TryLockOrSkip& operator=(const TryLockOrSkip&) = delete;

    explicit operator bool() const noexcept { return owns_; }

private:
    Mutex& mutex_;
    bool owns_;
};
