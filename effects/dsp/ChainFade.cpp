#include "effects/dsp/ChainFade.h"

#include <chrono>
#include <thread>

namespace dsp {

void ChainFade::setSampleRate(float hz)
{
    if (!(hz > 0.0f))
        return;
    fadeStep_.store(800.0f / hz, std::memory_order_relaxed);
}

bool ChainFade::fadeOutAndWait()
{
    waiters_.fetch_add(1, std::memory_order_relaxed);
    uint32_t word = control_.load(std::memory_order_acquire);
    uint32_t wanted;
    do {
        // A fade that is already fading out keeps its acknowledgement (a
        // nested holder finds the slot muted); any other state starts a new
        // fade-out that the audio side must confirm again.
        const bool keepAck = stateOf(word) == kFadingOut && (word & kAckBit) != 0;
        wanted = compose(holdOf(word) + 1, kFadingOut, keepAck);
    } while (!control_.compare_exchange_weak(word, wanted, std::memory_order_acq_rel,
                                             std::memory_order_acquire));

    // Gives up when the audio side has not moved the fade for kTimeoutMs (no
    // audio runs), not after a fixed time: on a busy machine the blocks of a
    // running host may come late, and a change that went ahead unconfirmed
    // would step instead of fading.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastProgress = start;
    float lastGain = gain_.load(std::memory_order_relaxed);
    bool acknowledged = (wanted & kAckBit) != 0;
    while (!acknowledged) {
        std::this_thread::sleep_until(Clock::now() + std::chrono::milliseconds(kPollMs));
        acknowledged = (control_.load(std::memory_order_acquire) & kAckBit) != 0;
        if (acknowledged)
            break;
        const auto now = Clock::now();
        if (const float g = gain_.load(std::memory_order_relaxed); g != lastGain) {
            lastGain = g;
            lastProgress = now;
        }
        if (now - lastProgress > std::chrono::milliseconds(kTimeoutMs)
            || now - start > std::chrono::milliseconds(kMaxWaitMs))
            break;
    }
    waiters_.fetch_sub(1, std::memory_order_relaxed);
    return acknowledged;
}

void ChainFade::release()
{
    uint32_t word = control_.load(std::memory_order_acquire);
    uint32_t wanted;
    do {
        int32_t hold = holdOf(word);
        if (hold > 0)
            --hold;
        const int32_t current = stateOf(word);
        if (hold == 0 && current != kIdle)
            wanted = compose(0, kFadingIn, false);
        else
            wanted = compose(hold, current, (word & kAckBit) != 0);
    } while (!control_.compare_exchange_weak(word, wanted, std::memory_order_acq_rel,
                                             std::memory_order_acquire));
}

float ChainFade::step()
{
    const float d = fadeStep_.load(std::memory_order_relaxed);
    uint32_t word = control_.load(std::memory_order_acquire);
    float g = gain_.load(std::memory_order_relaxed);
    switch (stateOf(word)) {
    case kFadingOut:
        g -= d;
        if (!(g > 0.0f))
            g = 0.0f;
        gain_.store(g, std::memory_order_relaxed);
        // This block runs muted: confirm it. The gain stays 0 until a release,
        // which only a control thread gives.
        while (g <= 0.0f && stateOf(word) == kFadingOut && (word & kAckBit) == 0) {
            if (control_.compare_exchange_weak(word, word | kAckBit, std::memory_order_acq_rel,
                                               std::memory_order_acquire))
                break;
        }
        return g;
    case kFadingIn:
        g += d;
        if (g >= 1.0f) {
            g = 1.0f;
            // Idle again, unless a control thread asked for a new fade-out in
            // the meantime.
            while (stateOf(word) == kFadingIn &&
                   !control_.compare_exchange_weak(word, compose(holdOf(word), kIdle, false),
                                                   std::memory_order_acq_rel,
                                                   std::memory_order_acquire)) {
            }
        }
        gain_.store(g, std::memory_order_relaxed);
        return g;
    default:
        return g;
    }
}

}  // namespace dsp
