// The tremolo (TA_TREMOLO, 60): a sine LFO lights a lamp whose light-
// dependent resistor sits in a divider; the divider's gain, smoothed at the
// block rate, scales every channel with a ramp per block. In panning mode the
// gain moves between the two channels instead.
#pragma once

#include <cstdint>

#include "effects/core/params/ModulationParams.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/engines/TableEngine.h"

class TremoloEngine : public TableEngine<kTremoloParams, kTremoloParamCount>
{
public:
    static constexpr int32_t kEffectId = 60;
    static constexpr int32_t kTremoloGroup = 3;
    // Ohms: the cell in the dark, the most it may rise per block.
    static constexpr float kDarkResistance = 1000000.0f;
    static constexpr float kLargestRise = 10000.0f;
    enum Row : int32_t { kWaveform, kSpeed, kIntens, kSyncNote, kSync, kPanning };

    TremoloEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void setSongPosition(double beats) override;
    void setTempo(float beatsPerMinute) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // The divider's gain for a light level (0 dark … 1 fully lit, clamped
    // below at 0) through a cell whose resistance may rise from `previous`
    // by at most kLargestRise; `resistance` answers the cell's new value.
    static float dividerGain(float light, float depth, float previous, float& resistance);

    const dsp::Lfo& lfo() const { return lfo_; }
    float depth() const { return depth_; }
    float cellResistance() const { return cellResistance_; }
    float lastGain() const { return lastGain_; }
    float targetGain() const { return targetGain_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    dsp::OnePoleFilter gainFilter_;
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = -1;  // nothing is written until the rate is set
    int32_t waveform_ = 0;
    dsp::Lfo lfo_;
    float filterSetting_ = 15.0f;  // Hz; the gain filter's corner is half of it
    float lastGain_ = 0.0f;
    float targetGain_ = 1.0f;
    float cellResistance_ = kDarkResistance;
    float depth_ = 0.0f;
    bool panning_ = false;
};
