// The sustaining compressor in front of the multi-head echo: the input raised
// by "Sustain" into a logarithmic feedback compressor with a fixed −9 dB
// threshold, a gentle dual-shelf output filter, then the output "Level".
#pragma once

#include <cstdint>

#include "effects/dsp/CompressorCore.h"
#include "effects/core/params/NoiseReductionParams.h"
#include "effects/engines/TableEngine.h"

class SustainerEngine : public TableEngine<kSustainerParams, kSustainerParamCount>
{
public:
    enum Row : int32_t {
        kSustain = 0,
        kRelease = 1,
        kRatio = 2,
        kLevel = 3,
    };

    SustainerEngine();

    // The core's reset.
    int32_t reset() override;
    // Rate and channels into the core, then every fixed coefficient again
    // (threshold, attack, smoothing, side-chain and output filters) and the
    // release from its stored time.
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    // The core's process.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    const dsp::CompressorCore& core() const { return core_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    dsp::CompressorCore core_;
    float releaseSeconds_ = 0.0f;  // 0 until "Release" is set: the core's default stays
};

EffectEngine* createSustainerEngine();
