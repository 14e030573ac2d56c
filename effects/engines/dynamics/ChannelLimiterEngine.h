// The channel limiter (effect 188): an optional tonal pre-emphasis (AutoEQ:
// a low and a high shelf per channel), a limiter core driven by the Threshold
// control, a soft clipper at the Ceiling, and an output level.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/DynamicsParams.h"
#include "effects/dsp/LimiterCore.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

// Threshold drives the core from 0 to +12 dB (drive 10^(0.6·n), n its
// position); the core's output gain takes back 22 % of it in dB. The Release
// row is kept for presets and the host but changes nothing: the core's release
// depends on the program.
class ChannelLimiterEngine : public TableEngine<kChannelLimiterParams, kChannelLimiterParamCount>
{
public:
    static constexpr int32_t kEffectId = 188;
    enum Row : int32_t {
        kCeiling = 0,
        kThreshold = 1,
        kRelease = 2,
        kAutoEq = 3,
        kLevel = 4,
    };

    // branch: the engine is a branch of the mid/side twin, which owns the
    // ceiling clipper and the output level, so both stages are skipped here.
    explicit ChannelLimiterEngine(bool branch = false);

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // The core's transfer curve with the ceiling clipper's static shape
    // applied to each output level: 120 pairs into out (240 floats).
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // The core's gain reduction in dB.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    const dsp::LimiterCore& core() const { return core_; }
    const dsp::Biquad& lowShelf(int32_t channel) const { return lowShelf_[channel]; }
    const dsp::Biquad& highShelf(int32_t channel) const { return highShelf_[channel]; }
    const dsp::SoftClipper& clipper() const { return clipper_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void updateFilters();

    int32_t channelCount_ = 2;
    dsp::Biquad lowShelf_[2];
    dsp::Biquad highShelf_[2];
    dsp::LimiterCore core_;
    dsp::SoftClipper clipper_;
    dsp::SmoothedGain output_;
    float thresholdPosition_ = 0.0f;  // 0..1
    int32_t autoEq_ = 0;
    bool branch_ = false;
    // The filtered main channels, then the side-chain channels.
    dsp::SignalBuffer input_[4];
};
