// Counts the audio thread's passes through a block: odd while one is inside.
// A thread that has just unpublished something the block reads (a plug-in
// slot, a routing table, the processing switch) waits here until a block that
// may still hold it has left; blocks that start later see the new state.
//
// Both sides use sequentially consistent operations: the waiter's store of the
// new state and its read of the count, the block's increment and its read of
// the state, so that either the block sees the new state or the waiter sees
// the block inside.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

class BlockEpoch
{
public:
    void enter() { count_.fetch_add(1, std::memory_order_seq_cst); }
    void leave() { count_.fetch_add(1, std::memory_order_seq_cst); }
    bool inside() const { return (count_.load(std::memory_order_seq_cst) & 1) != 0; }
    uint64_t count() const { return count_.load(std::memory_order_seq_cst); }

    // Returns once no block that was inside at the call is inside any more;
    // false when that takes longer than the time-out (the block hangs).
    bool waitForBlockEnd(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) const
    {
        const uint64_t seen = count_.load(std::memory_order_seq_cst);
        if ((seen & 1) == 0)
            return true;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (count_.load(std::memory_order_seq_cst) == seen) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

private:
    std::atomic<uint64_t> count_{0};
};

// Enters on construction, leaves on destruction.
class BlockEpochScope
{
public:
    explicit BlockEpochScope(BlockEpoch& epoch) : epoch_(epoch) { epoch_.enter(); }
    ~BlockEpochScope() { epoch_.leave(); }
    BlockEpochScope(const BlockEpochScope&) = delete;
    BlockEpochScope& operator=(const BlockEpochScope&) = delete;

private:
    BlockEpoch& epoch_;
};
