// The input pitch analyser as the pitch search behind the rack's tuner.
#pragma once

#include <cstdint>

#include "effects/dsp/InputAnalyzer.h"
#include "effects/core/PitchEstimator.h"

class InputAnalyzerEstimator : public PitchEstimator
{
public:
    void setup(float sampleRate, int32_t decimation, float lowestFrequency, float clarity) override;
    void reset() override;
    float process(const dsp::SignalBuffer& block) override;

    const dsp::InputAnalyzer& analyzer() const { return analyzer_; }

private:
    dsp::InputAnalyzer analyzer_;
};
