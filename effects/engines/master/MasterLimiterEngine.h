// The look-ahead master limiter (effect 287) and its threshold variant (314):
// the gain of a quadratic soft knee on the pre-gained signal's peaks between
// samples, taken as the smallest gain the look-ahead window holds, held and
// released, averaged over the attack so that it arrives in time, and applied
// to the pre-gained input delayed by 1 ms; a hard clip at full scale (a safety
// net that only an Enhance above 0 dB reaches) and an output level follow.
#pragma once

#include <cstdint>

#include "effects/dsp/DelayLine.h"
#include "effects/core/EffectEngine.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/dsp/TruePeakDetector.h"

namespace dsp {
class SignalBuffer;
}

// The look-ahead is the engine's latency (reported, so that the rack can
// compensate it). Both channels share one gain: the one that needs the most
// reduction sets it.
//
// Why the gain is in time: the knee gain r[s] of each sample's true peak is
// known kDelay samples after it; the gain applied at output time n (to the
// sample that entered at n − L) is the average of the last W held minima,
// each over a window of W + 1 samples that ends a = L + 1 − W samples back.
// Every one of those W windows holds samples n − L − 1 and n − L, so the
// average is never above either's gain: the output's true peak stays at the
// knee's limit. W is the Attack in samples, at most L + 1 − kDelay.
class MasterLimiterEngine : public EffectEngine
{
public:
    static constexpr int32_t kEffectId = 287;
    enum Row : int32_t {
        kGain = 0,  // Threshold in the threshold variant
        kAttack = 1,
        kRelease = 2,
        kSoftKnee = 3,
        kEnhance = 4,
        kMasterLevel = 5,
    };

    static constexpr int32_t kThresholdEffectId = 314;
    static constexpr int32_t kDelayLength = 512;  // samples of look-ahead memory

    MasterLimiterEngine();

    // Turns the engine into the threshold variant (314): row 0 is a threshold
    // T (pre-gain −T dB) and the output level makes up for it (T + Master
    // Level dB). Starts at T = 0 dB.
    void switchToThresholdVariant();
    bool thresholdVariant() const { return thresholdVariant_; }

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // The static curve: 120 (input dB, output dB) pairs into out (240 floats).
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // The gain reduction in dB (−1000 below 1e-5).
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    // Kind 3: the gain reduction; other kinds 0.
    float getMeterValueAt(int32_t kind, int32_t a, int32_t index) override;

    int32_t lookAhead() const { return lookAhead_; }
    // Samples over which the gain reaches a new minimum (the Attack).
    int32_t attackSamples() const { return attackSamples_; }
    // The held gain before its average: what the window's minimum, the hold
    // and the release make of it.
    float gain() const { return gain_; }
    // Samples the output clip changed since the engine was made or reset.
    int64_t clippedSamples() const { return clipped_; }
    const dsp::SmoothedGain& preGain() const { return preGain_; }
    const dsp::SmoothedGain& outputGain() const { return output_; }

private:
    static constexpr int32_t kRing = kDelayLength;  // a power of two

    void setAttack(float milliseconds);
    void setRelease(float seconds);
    void updateKnee();
    // The window and the average for the current attack and look-ahead, from
    // the gains kept (a new attack or rate while the engine plays).
    void reshapeWindow();
    // One sample of the gain computer: the knee gain of the sample that just
    // became known; answers the gain to apply now.
    float gainStep(float kneeGain);

    float sampleRate_ = 44100.0f;
    int32_t channelCount_ = 2;
    float attack_ = 0.2f;    // ms
    float release_ = 0.1f;   // s
    dsp::DelayLine delay_[2] = {dsp::DelayLine(kDelayLength), dsp::DelayLine(kDelayLength)};
    dsp::TruePeakDetector peaks_[2];
    dsp::SoftClipper knee_;
    dsp::SoftClipper outputClipper_;
    int32_t holdCounter_ = 0;  // samples left before release
    int32_t lookAhead_ = 44;   // samples
    int32_t attackSamples_ = 9;
    float gain_ = 1.0f;
    float releaseCoefficient_ = 0.0f;  // R = 10^(−2/(release·rate))
    // Knee gains by stream time (the sample each reading belongs to), the
    // monotonic queue of the window's minimum over them (times and gains),
    // and the held gains whose average is applied.
    uint64_t time_ = 0;           // samples since reset
    float kneeGains_[kRing] = {};
    uint64_t minimumTimes_[kRing] = {};
    float minimumGains_[kRing] = {};
    uint32_t minimumHead_ = 0;    // oldest entry
    uint32_t minimumTail_ = 0;    // one past the newest
    float heldGains_[kRing] = {};
    double heldSum_ = 0.0;        // the last attackSamples_ held gains
    int64_t clipped_ = 0;
    float enhance_ = 1.0f;             // E: the knee's limit, linear
    float softKnee_ = 1.0f;            // K: where the knee starts, as a share of E
    float meter_ = 1.0f;               // first applied gain of the last block
    dsp::SmoothedGain preGain_;
    dsp::SmoothedGain output_;
    float thresholdDb_ = 0.0f;
    float masterLevelDb_ = 0.0f;
    bool thresholdVariant_ = false;
};

// createEngine's creators: 287, and 314 switched to the threshold variant.
EffectEngine* createMasterLimiterEngine();
EffectEngine* createMasterLimiterThresholdEngine();
