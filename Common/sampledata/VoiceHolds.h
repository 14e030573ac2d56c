// How many sounding voices read an object (a sample, an envelope analysis)
// right now. The audio thread only counts (an atomic add, never a free);
// whoever lets go of the object on another thread waits until no voice holds
// it, so a replaced sample outlives the voices that still play it.
#pragma once

#include <atomic>
#include <cstdint>

class VoiceHolds
{
public:
    void holdForVoice() const { holds_.fetch_add(1, std::memory_order_relaxed); }
    // Release order: what the voice read happens before the holder sees 0.
    void dropForVoice() const { holds_.fetch_sub(1, std::memory_order_release); }
    bool heldByVoices() const { return holds_.load(std::memory_order_acquire) != 0; }

private:
    mutable std::atomic<int32_t> holds_{0};
};
