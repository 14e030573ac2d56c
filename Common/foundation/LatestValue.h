// The newest of a stream of values from one writer thread to one reader
// thread, without locks or allocation: three slots, one the writer's, one
// the reader's and one in the middle that they exchange. The writer fills
// its slot in place and publishes it; the reader takes the newest value
// published since it last looked, and values it never took are overwritten
// (only the latest counts: a design request, an impulse stream). Neither
// side waits. T is default-constructible; each slot is one T, filled in
// place, so a T may own large buffers made before the threads start.
#pragma once

#include <atomic>
#include <cstdint>

template <typename T>
class LatestValue
{
public:
    LatestValue() = default;
    LatestValue(const LatestValue&) = delete;
    LatestValue& operator=(const LatestValue&) = delete;

    // Writer: the slot to fill (its earlier content is whatever the writer
    // left there two publications ago, or a default T).
    T& writing() noexcept { return slots_[write_]; }
    // Writer: hands the filled slot over; an unread earlier value goes back
    // to the writer.
    void publish() noexcept { write_ = middle_.exchange(write_ | kFresh, std::memory_order_acq_rel) & kIndex; }

    // Reader: whether a value waits that it has not taken (a snapshot).
    bool hasNew() const noexcept { return (middle_.load(std::memory_order_acquire) & kFresh) != 0; }
    // Reader: the newest published value, or null when none was published
    // since the last take. It stays the reader's until its next take.
    const T* take() noexcept
    {
        if (!hasNew())
            return nullptr;
        read_ = middle_.exchange(read_, std::memory_order_acq_rel) & kIndex;
        return &slots_[read_];
    }

    // Set-up before either side runs: each of the three slots in turn.
    template <typename Visit>
    void forEachSlot(Visit&& visit)
    {
        for (T& slot : slots_)
            visit(slot);
    }

private:
    static constexpr int32_t kIndex = 3;
    static constexpr int32_t kFresh = 4;   // in middle_: its slot was published and not taken

    T slots_[3] {};
    int32_t write_ = 0;   // the writer's
    int32_t read_ = 1;    // the reader's
    std::atomic<int32_t> middle_ {2};
};
