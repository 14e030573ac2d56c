// The impulse-response convolver that engines embed: one or two channels of
// 16-sample blocks, an impulse at any sample rate, and new impulses
// installed from a loading thread while audio runs, faded in over 0.2 s.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "effects/dsp/ConvolverChannel.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsp {

// Units (ConvolverChannel) come in pairs, one per channel slot. States: −1
// no impulse (dry pass-through), 0 one pair active, 1 crossfading from the
// active to the incoming pair (a third pair may wait as pending; a further
// installation during the same crossfade replaces it). An immediate
// installation switches at the next block.
//
// Threads: setImpulse, setSampleRate, collectRetired and the destructor run
// on loading or control threads; they build units before taking the mutex
// and only exchange pointers under it.
// process runs on the audio thread and never waits: it takes the mutex with
// a try for its block (TryLockOrSkip; a block without it is counted). When it gets it, it advances the states and then
// records, as its acknowledgement, which units it may use without the lock
// (active and incoming). When a loader holds the mutex, the block runs on
// those recorded units with the crossfade held still. A retired unit is
// freed by a loading thread once the audio thread's record no longer holds
// it, never while the audio thread may be inside it; the audio thread
// itself only retires units into the list. reset may come from any thread
// that keeps it apart from process: it is carried out at the next block.
class Convolver
{
public:
    static constexpr float kCrossfadeSeconds = 0.2f;
    static constexpr int32_t kMaxRetired = 16;
    // Longest impulse planned, in samples at the working rate (about 190 s at
    // 44.1 kHz); longer ones are cut with a log line.
    static constexpr int32_t kMaxImpulseLength = 1 << 23;
    static constexpr int32_t kMinImpulseLength = 16;

    enum State : int32_t
    {
        kNoImpulse = -1,
        kSteady = 0,
        kCrossfading = 1,
    };

    Convolver();
    ~Convolver();
    Convolver(const Convolver&) = delete;
    Convolver& operator=(const Convolver&) = delete;

    // Stores the rate (Hz) and channel count (1 or 2) and the crossfade step;
    // a loaded impulse is planned again for a rate that differs by more than
    // 1 Hz or a new channel count (installed at once). Not on the audio
    // thread.
    void setSampleRate(float sampleRate, int32_t channels);
    // Installs an impulse of `length` samples recorded at `impulseRate` Hz
    // for both channel slots (right null: the left samples serve both).
    // Shorter than 16 samples: zero-padded to 16. The convolver keeps a copy
    // for re-planning. False, with a log line and nothing changed, when
    // memory runs out. Not on the audio thread.
    bool setImpulse(const float* left, const float* right, int32_t length, float impulseRate,
                    bool immediate);
    // One block per channel: outputs[c] from inputs[c]. Audio thread.
    void process(SignalBuffer* outputs, const SignalBuffer* inputs);
    // Clears the signal state of the units in use, at the next block.
    void reset();
    // Frees retired units the audio thread no longer holds. Not on the audio
    // thread.
    void collectRetired();

    // Control-thread views (under the mutex).
    int32_t state() const;
    float crossfadePosition() const;
    float crossfadeStep() const;
    bool hasPending() const;
    int32_t retiredCount() const;
    // Rate factor (1, or 2 in half-rate mode) and planned length of the
    // active unit of channel slot c; 0 without one.
    int32_t activeRateFactor(int32_t c) const;
    int32_t activePlannedLength(int32_t c) const;

private:
    struct Pair
    {
        ConvolverChannel* unit[2] = {nullptr, nullptr};
        bool empty() const { return unit[0] == nullptr; }
    };

    bool buildPair(Pair& pair, const float* left, const float* right, int32_t length, float impulseRate,
                   float sampleRate);
    // Under the mutex: the pair moves to the retired list.
    bool retire(Pair& pair);
    void install(Pair& pair, bool immediate);
    // Under the mutex: moves the retired units the audio record does not hold
    // into `out` (at most kMaxRetired), answers how many.
    int32_t takeFreeable(ConvolverChannel** out);
    static void freeUnits(ConvolverChannel** units, int32_t count);
    static void destroyPair(Pair& pair);
    // Runs the units for one block, the crossfade's weight gliding from t by
    // `step` (0 holds it still).
    void processUnits(SignalBuffer* outputs, const SignalBuffer* inputs, int32_t state, const Pair& active,
                      const Pair& incoming, float t, float step, int32_t channels);

    // Guarded by mutex_ (the audio thread holds it through try_lock).
    float sampleRate_ = 1.0f;
    int32_t channels_ = 1;
    int32_t state_ = kNoImpulse;
    float crossfadeTime_ = kCrossfadeSeconds;
    float t_ = 0.0f;
    float step_ = 0.0f;
    Pair active_;
    Pair incoming_;
    Pair pending_;
    ConvolverChannel* retired_[kMaxRetired] = {};
    int32_t retiredCount_ = 0;

    // The audio thread's record of what it may use without the mutex:
    // written by it under the mutex, read by loaders under the mutex and by
    // the audio thread alone.
    int32_t heldState_ = kNoImpulse;
    float heldT_ = 0.0f;
    int32_t heldChannels_ = 1;
    Pair heldActive_;
    Pair heldIncoming_;

    SignalBuffer crossfadeBlock_;
    std::atomic<bool> resetRequested_ {false};
    mutable std::mutex mutex_;
    // Serialises the loading side (never taken by the audio thread).
    std::mutex loadMutex_;

    // The last impulse, for re-planning (under loadMutex_).
    std::unique_ptr<float[]> storedLeft_;
    std::unique_ptr<float[]> storedRight_;
    int32_t storedLength_ = 0;
    float storedRate_ = 0.0f;
};

}  // namespace dsp
