// The optical leveling amplifier (effect 298): one optical cell with Peak
// Reduction, compress/limit, side-chain emphasis, parallel mixing and an
// output level; the gain reduction read with meter ballistics.
#pragma once

#include <cstdint>

#include "effects/core/params/VintageCompressorParams.h"
#include "effects/engines/vintage/OptoChannel.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

namespace dsp {
class SignalBuffer;
}

class OptoLevelerEngine : public TableEngine<kOptoLevelerParams, kOptoLevelerParamCount>
{
public:
    static constexpr int32_t kEffectId = 298;
    enum Row : int32_t {
        kGain = 0,
        kPeakReduction,
        kCompLimit,
        kSidechain,
        kParallel,
        kOutLevel,
    };

    OptoLevelerEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // With side-chain channels the detector listens to them.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // Kind 0: the gain reduction in dB, which then falls 4 %; other kinds 0.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    OptoChannel& channel() { return channel_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    int32_t channelCount_ = 2;
    float sampleRate_ = 44100.0f;
    OptoChannel channel_;
    dsp::SmoothedGain parallel_;
    dsp::SmoothedGain outLevel_;
};

// createEngine's creator for 298.
EffectEngine* createOptoLevelerEngine();
