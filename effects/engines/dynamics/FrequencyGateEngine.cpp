/*
 * Gates a mono or stereo signal with one gain curve computed from a filtered detector. The
 * detector block passes the high cut and then the low cut, the gate turns it into a block of
 * gains, and these multiply the unfiltered input. Parameter changes reach the gate directly, while
 * the two cut frequencies are stored so that the filters can be redesigned when the rate changes.
 * Input and output buffers must be separate, since out[0] is overwritten before in[0] is last
 * read.
 */
#include "effects/engines/dynamics/FrequencyGateEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Prewarp.h"

namespace {

// Damping (1/Q) of both detector filters.
constexpr float kDetectorDamping = 2.0f;

// Hold is never shorter than this (88 samples at 44100 Hz).
constexpr float kMinimumHoldSeconds = 0.002f;

// A gate block starting below this gain is silenced as a whole.
constexpr float kClosedGain = 1e-5f;

}  // namespace

FrequencyGateEngine::FrequencyGateEngine()
{
    gate_.setSampleRate(44100.0f);
    gate_.reset();
    updateFilters();
}

int32_t FrequencyGateEngine::reset()
{
    gate_.reset();
    lowCut_.reset();
    highCut_.reset();
    return 0;
}

void FrequencyGateEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channelCount_ = engineChannels(inputChannels);
    sampleRate_ = sampleRate;
    gate_.setSampleRate(sampleRate);
    // Both filters get the new rate before updateFilters computes their coefficients.
    lowCut_.sampleRate = sampleRate;
    highCut_.sampleRate = sampleRate;
    updateFilters();
}

void FrequencyGateEngine::updateFilters()
{
    lowCut_.setHighPass(lowCutHz_, kDetectorDamping);
    // A 20 kHz cut at a 32 kHz rate would pass half the rate: the shared clamp keeps it stable.
    highCut_.setLowPass(dsp::prewarpedHz(highCutHz_, sampleRate_), kDetectorDamping);
}

void FrequencyGateEngine::applyParameter(int32_t index, float value, float)
{
    switch (index) {
    case kGateThreshold:
        // Decibels to linear amplitude: −40 dB becomes 0.01.
        gate_.floorThreshold = std::pow(10.0f, value / 20.0f);
        break;
    case kExpanderThreshold:
        gate_.openThreshold = std::pow(10.0f, value / 20.0f);
        break;
    case kAttack:
        gate_.setAttack(value);
        break;
    case kHold:
        // The minimum is added, not used as a floor: a control value of 0 holds for 0.002 s and
        // 0.1 for 0.102 s.
        gate_.setHold(value + kMinimumHoldSeconds);
        break;
    case kRelease:
        gate_.setRelease(value);
        break;
    case kRatio:
        gate_.exponent = value;
        break;
    case kLowCut:
        lowCutHz_ = value;
        updateFilters();
        break;
    case kHighCut:
        highCutHz_ = value;
        updateFilters();
        break;
    default:
        break;
    }
}

void FrequencyGateEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                  int32_t sidechainChannels)
{
    const bool keyed = sidechainChannels > 0;
    if (channelCount_ == 1) {
        // In mono the gains are built in out[0] and multiplied by the input there, so scratch_ is
        // free to hold the detector.
        float* gains = out[0].samples();
        highCut_.process(scratch_.samples(), in[keyed ? 1 : 0].samples());
        lowCut_.processInPlace(scratch_.samples());
        gate_.process(gains, scratch_.samples());
        // The gate has already run over the whole block, so its state advances even when the block
        // is silenced.
        if (gains[0] < kClosedGain)
            out[0].clear();
        else
            dsp::blockMultiply(gains, in[0].samples());
        return;
    }

    float* detector = out[0].samples();
    if (keyed) {
        // Side-chain channels follow the main ones, so for a stereo signal this is in[2].
        out[0].copyFrom(in[channelCount_]);
    } else {
        dsp::blockSum(detector, in[0].samples(), in[1].samples());
        // Halving keeps a pair of equal channels at its own level; equal channels of opposite sign
        // cancel and leave the detector at 0.
        dsp::blockScale(detector, 0.5f);
    }
    highCut_.processInPlace(detector);
    lowCut_.processInPlace(detector);
    // Stereo swaps the roles of the buffers: the detector sits in out[0] and the gains in
    // scratch_, because both outputs need the gains after out[0] is overwritten.
    float* gains = scratch_.samples();
    gate_.process(gains, detector);
    if (gains[0] < kClosedGain) {
        out[0].clear();
        out[1].clear();
    } else {
        dsp::blockProduct(out[0].samples(), in[0].samples(), gains);
        dsp::blockProduct(out[1].samples(), in[1].samples(), gains);
    }
}

void FrequencyGateEngine::getDisplayData(int32_t, int32_t, void* out)
{
    if (out != nullptr)
        gate_.drawCurve(0, static_cast<float*>(out));
}

float FrequencyGateEngine::getMeterValue(int32_t, const void*, int32_t)
{
    return gate_.gainDb();
}
