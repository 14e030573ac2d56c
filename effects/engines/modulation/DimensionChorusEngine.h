// The dimension chorus (TA_DIMENSIOND, 327): one slow triangle LFO sweeps two
// delay lines in opposite directions; each delayed path gets a weak
// square-law colouring and a band limit, and each output adds its own path
// with a negative gain and the other path with a positive one to its dry
// signal. Four switches pick the rate, the delay range and the cross-feed.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/StereoEffectParams.h"
#include "effects/dsp/Lfo.h"
#include "effects/engines/TableEngine.h"

class DimensionChorusEngine : public TableEngine<kDimensionChorusParams, kDimensionChorusParamCount>
{
public:
    static constexpr int32_t kEffectId = 327;
    static constexpr int32_t kDimensionGroup = 6;
    static constexpr int32_t kLineLength = 16384;       // samples
    static constexpr int32_t kResetDelay = 1600 * 4096;  // 1600 samples, 20.12
    static constexpr float kOutputScale = 0.92f;
    enum Row : int32_t { kSwitch1, kSwitch2, kSwitch3, kSwitch4 };

    DimensionChorusEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    float baseDelay() const { return baseDelay_; }  // seconds
    float sweep() const { return sweep_; }          // seconds
    float crossFeed() const { return crossFeed_; }
    const dsp::Lfo& lfo() const { return lfo_; }
    // The two read delays of the last block, in samples.
    float lastDelay(int path) const { return lastDelay_[path & 1]; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void updateMode();
    void designFilters();

    float sampleRate_ = 44100.0f;
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;
    dsp::Lfo lfo_;
    dsp::DelayLine delay_[2] = {dsp::DelayLine(kLineLength), dsp::DelayLine(kLineLength)};
    dsp::Biquad filters_[2][3];  // per path: high-pass, two low-passes
    float baseDelay_ = 0.0041f;
    float sweep_ = 0.00298f;
    float crossFeed_ = -0.2f;
    int32_t switches_[4] = {0, 0, 0, 0};
    float lastDelay_[2] = {0.0f, 0.0f};
};
