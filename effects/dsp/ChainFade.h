// The 20 ms fade with which an effect chain mutes the input of a slot while a
// control thread changes the slot's engine, and fades it back in afterwards.
#pragma once

#include <atomic>
#include <cstdint>

namespace dsp {

// Shared by a control thread (fadeOutAndWait, release) and the audio thread
// (step) without a lock. The hold count, the state and the audio side's
// acknowledgement live in one atomic word, so that a hold, a release and the
// acknowledgement are each one indivisible change: two control threads
// cannot lose a hold between them, and a release cannot start the fade-in
// between a hold and its wait.
//
// The change of a slot may go ahead once fadeOutAndWait answers true: the
// audio thread has then returned gain 0 for a block and will keep returning
// 0 until the last holder releases. When no audio runs (the fade does not
// move for about 60 ms), the wait gives up and answers false; the fade-out
// stays requested, so the first blocks after that still fade the slot out
// before the release fades it in, and the caller knows that no block has
// confirmed the mute.
class ChainFade
{
public:
    enum State : int32_t { kIdle = 0, kFadingOut = 1, kFadingIn = 2 };

    // How long fadeOutAndWait waits while the audio side does not move the
    // fade, how long it waits at most while it does, and how often it looks.
    static constexpr int32_t kTimeoutMs = 60;
    static constexpr int32_t kMaxWaitMs = 1000;
    static constexpr int32_t kPollMs = 2;

    ChainFade() = default;
    ChainFade(const ChainFade&) = delete;
    ChainFade& operator=(const ChainFade&) = delete;

    // Hz; one fade lasts rate/800 blocks of 16 samples, 20 ms at any rate.
    // Written by the owner when the chain's rate changes.
    void setSampleRate(float hz);

    // Control thread, before it changes a slot: takes a hold, asks for the
    // fade-out and waits until the audio side acknowledges the mute (true), or
    // the fade has not moved for about 60 ms, or a second has passed (false).
    // Every call needs its release.
    bool fadeOutAndWait();

    // Control thread, after the change: gives a hold back; the last one
    // starts the fade-in. A release without a hold (state idle) changes
    // nothing.
    void release();

    // Audio thread, once per 16-sample block: the gain (0..1) by which the
    // chain multiplies the input of the slot being changed in this block.
    float step();

    float gain() const { return gain_.load(std::memory_order_relaxed); }
    int32_t holdCount() const { return holdOf(control_.load(std::memory_order_acquire)); }
    int32_t state() const { return stateOf(control_.load(std::memory_order_acquire)); }
    // True while the audio side has confirmed that the slot is muted.
    bool muted() const { return (control_.load(std::memory_order_acquire) & kAckBit) != 0; }
    // True while a control thread waits in fadeOutAndWait.
    bool busy() const { return waiters_.load(std::memory_order_relaxed) > 0; }

private:
    // Bits 0–1: state; bit 2: the audio side acknowledged the mute; bits
    // 8–31: hold count.
    static constexpr uint32_t kStateMask = 0x3u;
    static constexpr uint32_t kAckBit = 0x4u;
    static constexpr int kHoldShift = 8;

    static int32_t stateOf(uint32_t word) { return static_cast<int32_t>(word & kStateMask); }
    static int32_t holdOf(uint32_t word) { return static_cast<int32_t>(word >> kHoldShift); }
    static uint32_t compose(int32_t hold, int32_t state, bool ack)
    {
        return (static_cast<uint32_t>(hold) << kHoldShift) | static_cast<uint32_t>(state) |
               (ack ? kAckBit : 0u);
    }

    std::atomic<uint32_t> control_{0};
    std::atomic<float> gain_{1.0f};  // written by the audio thread only
    std::atomic<float> fadeStep_{800.0f / 44100.0f};  // gain per block
    std::atomic<int32_t> waiters_{0};
};

}  // namespace dsp
