// The output stage of a channel (TA_OUTPUT, 144): volume, and a constant-power
// pan of a mono input onto two outputs or a balance of a stereo pair.
#pragma once

#include <cstdint>

#include "effects/core/params/OutputParams.h"
#include "effects/dsp/PanLaw.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

class OutputEngine : public TableEngine<kOutputParams, kOutputParamCount>
{
public:
    static constexpr int32_t kEffectId = 144;
    static constexpr int32_t kOutputGroup = 5;
    enum Row : int32_t { kVolume, kPan };

    OutputEngine();

    // Nothing to clear: the gains keep gliding where they are.
    int32_t reset() override;
    // Stores both channel counts; the rate plays no part.
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // Output 0 = input 0 × left gain; with two outputs, output 1 = (input 1,
    // or input 0 for a mono input) × right gain.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Once both gains have glided to their targets: the left and (with two
    // outputs) right gain, for an input of as many channels.
    bool settledGains(float* gains) const override;

    // The constant-power table: 129 rows of (left, right) indexed by
    // trunc(position·128).
    static const dsp::PanLawRow* panLawTable() { return dsp::panLawRows(); }

    float volume() const { return volume_; }
    float panPosition() const { return pan_; }
    const dsp::SmoothedGain& leftGain() const { return left_; }
    const dsp::SmoothedGain& rightGain() const { return right_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void updateGains();

    int32_t inputs_ = 2;
    int32_t outputs_ = -1;  // until setSampleRate: counts as fewer than two
    float volume_ = 1.0f;   // linear
    float pan_ = 0.5f;      // position 0..1, the centre at 0.5
    dsp::SmoothedGain left_;
    dsp::SmoothedGain right_;
};
