// A fixed ring of N items from one producer thread to one consumer thread,
// without locks or allocation after construction: the audio thread hands
// records to a thread that may block (idle, a worker), or back. A push that
// finds the ring full is counted and dropped, never waits. N is a power of
// two; T is copied.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

template <typename T, uint32_t N>
class SpscRing
{
    static_assert(N >= 2 && (N & (N - 1)) == 0, "the capacity is a power of two");

public:
    static constexpr uint32_t kCapacity = N;

    SpscRing() = default;
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    // Producer. False (and counted) when the ring is full.
    bool push(const T& item)
    {
        const uint32_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) >= N) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        slots_[head & (N - 1)] = item;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer. False when nothing waits.
    bool pop(T& item)
    {
        const uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire))
            return false;
        item = slots_[tail & (N - 1)];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer: lets go of everything waiting; answers how many.
    uint32_t discard()
    {
        const uint32_t head = head_.load(std::memory_order_acquire);
        const uint32_t gone = head - tail_.load(std::memory_order_relaxed);
        tail_.store(head, std::memory_order_release);
        return gone;
    }

    // Items waiting (either side; a snapshot).
    uint32_t size() const { return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire); }
    // Pushes dropped because the ring was full, since construction.
    uint32_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    std::array<T, N> slots_{};
    alignas(64) std::atomic<uint32_t> head_{0};   // next slot the producer writes
    alignas(64) std::atomic<uint32_t> tail_{0};   // next slot the consumer reads
    std::atomic<uint32_t> dropped_{0};
};
