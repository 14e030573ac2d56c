// The mid/side compressor (effect 311): two channel compressors, one on the
// mid and one on the side signal, with a shared dry/wet mix, an output level
// and two input peak meters.
#pragma once

#include <cstdint>

#include "effects/engines/dynamics/ChannelCompressorEngine.h"
#include "effects/core/EffectEngine.h"
#include "effects/dsp/SmoothedGain.h"

namespace dsp {
class SignalBuffer;
}

// mid = (left + right)/2 and side = (left − right)/2 go through one mono
// branch each; left = mid' + side', right = mid' − side'. The branches' own
// Mix and Output Level have no effect here; their soft clippers still run. On
// a mono channel only the mid branch runs.
class MidSideCompressorEngine : public EffectEngine
{
public:
    static constexpr int32_t kEffectId = 311;
    enum Row : int32_t {
        kFirstSideRow = 6,
        kMix = 12,
        kOutputLevel = 13,
    };

    MidSideCompressorEngine();

    int32_t reset() override;
    // Both branches run as (rate, 1, 1); the input channel count is the
    // twin's.
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    // Rows 0–5 go to the mid branch, 6–11 to the side branch (as its rows
    // 0–5); 12 is the mix in %, 13 the output level in dB.
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // Kind 0: the mid branch's transfer curve; kind 1: the side branch's.
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // Kind 3: the gain reduction of branch index (0 mid, 1 side); kind 4: the
    // held input peak of meter index (0 mid or mono, 1 side) in dB, cleared by
    // the read; anything else −1.
    float getMeterValueAt(int32_t kind, int32_t a, int32_t index) override;

    const ChannelCompressorEngine& branch(int32_t index) const { return index == 0 ? mid_ : side_; }

private:
    static constexpr int32_t kBranchRows = 6;

    ChannelCompressorEngine mid_{true};
    ChannelCompressorEngine side_{true};
    float peak_[2] = {0.0f, 0.0f};
    int32_t channelCount_ = 2;
    dsp::SmoothedGain mix_;
    dsp::SmoothedGain output_;
};
