// The channel compressor (effect 182): a logarithmic-mode compressor core with
// a threshold-driven input gain and automatic make-up, a soft clipper, and a
// dry/wet mix with an output level.
#pragma once

#include <cstdint>

#include "effects/dsp/CompressorCore.h"
#include "effects/core/params/DynamicsParams.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

// The core's own threshold stays at −9 dB. The Threshold control raises the
// signal into it (input gain 10^(−threshold/20)) and takes 70 % of the raise
// back after the core, so 30 % of a threshold change acts as automatic
// make-up.
class ChannelCompressorEngine : public TableEngine<kChannelCompressorParams, kChannelCompressorParamCount>
{
public:
    static constexpr int32_t kEffectId = 182;
    enum Row : int32_t {
        kThreshold = 0,
        kAttack = 1,
        kRelease = 2,
        kRatio = 3,
        kMakeup = 4,
        kSidechain = 5,
        kMix = 6,
        kOutputLevel = 7,
    };

    // inner: the engine is a branch of the mid/side twin, which mixes dry and
    // wet itself, so this engine's dry/wet stage is skipped.
    explicit ChannelCompressorEngine(bool inner = false);

    int32_t reset() override;
    // The core takes the input channels; the clipper and mix stage the output
    // channels. A changed rate re-derives attack, release and side-chain
    // filter from their stored times.
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // The transfer curve: 120 (input dB, output dB) pairs into out (240 floats).
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // The gain reduction in dB.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    const dsp::CompressorCore& core() const { return core_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void recomputeGains();
    void applyTimes();

    int32_t channelCount_ = 2;  // of the clipper and mix stage
    dsp::CompressorCore core_;
    dsp::SoftClipper clipper_;
    float thresholdDb_ = 0.0f;
    float makeupDb_ = 0.0f;
    dsp::SmoothedGain mix_;     // wet share 0..1
    dsp::SmoothedGain output_;  // linear
    bool inner_ = false;
    // Kept so that a new sample rate re-derives the core's coefficients.
    float attackSeconds_ = dsp::CompressorCore::kDefaultAttackSeconds;
    float releaseSeconds_ = dsp::CompressorCore::kDefaultReleaseSeconds;
    float sidechainHz_ = 110.0f;
};
