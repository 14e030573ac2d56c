// A single-producer single-consumer ring of 32-bit pad-hit entries between
// the thread that plays a hit and the editor's idle pass. The writer never
// touches the read index: it overwrites the oldest slot when the reader fell
// behind, and the reader then skips to the newest 63 entries. Each slot
// carries its sequence number, so an entry overwritten while it was read is
// recognised and left out instead of being shown out of order.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

class PadHitRing
{
public:
    static constexpr uint32_t kSlots = 64;
    static constexpr uint32_t kPending = kSlots - 1;   // entries kept for the reader at most

    // Writer thread only; never blocks, never allocates.
    void push(uint32_t entry)
    {
        const uint32_t position = written.load(std::memory_order_relaxed);
        slots[position % kSlots].store(uint64_t(position) << 32 | entry, std::memory_order_release);
        written.store(position + 1, std::memory_order_release);
    }

    // Reader thread only: hands every pending entry, oldest first, to take.
    template <class Take>
    void drain(Take&& take)
    {
        const uint32_t end = written.load(std::memory_order_acquire);
        uint32_t position = read;
        if (end - position > kPending)
            position = end - kPending;   // overflowed: the newest 63 remain
        for (; position != end; ++position) {
            const uint64_t slot = slots[position % kSlots].load(std::memory_order_acquire);
            if (uint32_t(slot >> 32) != position)
                continue;   // the writer lapped us on this slot
            take(uint32_t(slot));
        }
        read = end;
    }

    // Reader thread only: forgets what is pending (a window that opens shows
    // no hits played while it was closed).
    void discard() { read = written.load(std::memory_order_acquire); }

private:
    std::array<std::atomic<uint64_t>, kSlots> slots {};
    std::atomic<uint32_t> written {0};
    uint32_t read = 0;
};
