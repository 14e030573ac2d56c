#include "effects/engines/dynamics/CompressorBand.h"

#include <cmath>

#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/TimeConstants.h"

namespace {

constexpr float kBandThresholdDb = -10.0f;
constexpr float kBandThreshold = 0.31622776f;     // 10^(−10/20)
constexpr float kOutputGain = 0.39810717f;    // −8 dB
constexpr float kInputGainOffset = 0.4f;      // +8 dB, in tenths of a decade
constexpr float kSidechainHz = 200.0f;

}  // namespace

CompressorBand::CompressorBand()
{
    core.setSidechainFrequency(kSidechainHz);
    core.setLinearMode(0);
    core.threshold = kBandThreshold;
    core.thresholdDb = kBandThresholdDb;
    core.outputGain.setValue(kOutputGain);
    core.outputGain.current = kOutputGain;
    for (dsp::Biquad& f : core.outputFilter)
        f.setPassThrough();
}

void CompressorBand::reset()
{
    core.reset();
}

void CompressorBand::setSampleRate(float rate, int32_t channels)
{
    channelCount = channels;
    core.setSampleRate(rate, channels);
}

void CompressorBand::process(dsp::SignalBuffer* block, dsp::SignalBuffer* scratch)
{
    core.process(scratch, block, 0);
    block[0].copyFrom(scratch[0]);
    if (channelCount > 1)
        block[1].copyFrom(scratch[1]);
}

float CompressorBand::gainReductionDb() const
{
    return core.gainReductionDb();
}

void CompressorBand::setRelease(float seconds)
{
    core.releaseCoefficient = dsp::fallFactor(seconds, core.sampleRate);
}

void CompressorBand::setInputGainDb(float dB)
{
    core.inputGain.setValue(std::pow(10.0f, dB * 0.05f + kInputGainOffset));
}

void CompressorBand::setRatio(float position)
{
    core.slope = -1.0f - 4.0f * position;
}

void CompressorBand::drawTransferCurve(int32_t skip, float* curve) const
{
    core.drawTransferCurve(skip, curve);
}
