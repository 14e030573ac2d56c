/*
 * Splits the mono or stereo signal arriving in pathB into two paths, through a pair of filters per
 * channel and one balance gain per path. The parameter setters store frequency, spread and mode
 * and then call design, which recomputes the filter coefficients that process runs with. Balance
 * and swap need no redesign, because process steps the gains and picks the filters on each block.
 */
#include "effects/core/CrossoverSplitter.h"

#include <algorithm>

#include "effects/dsp/BlockMath.h"
#include "effects/core/params/MixingParams.h"

namespace {

constexpr float kSilentBalanceGain = 0.00001f;
constexpr double kTwoPi = 6.283;            // the crossover's own constant
constexpr double kTwoPiSquared = 39.47609;  // its square, as the design uses it

}  // namespace

CrossoverSplitter::CrossoverSplitter()
{
    design();
}

void CrossoverSplitter::reset()
{
    for (int c = 0; c < 2; ++c) {
        lowOrBand[c].reset();
        highOrRest[c].reset();
    }
}

void CrossoverSplitter::setSampleRate(float rate, int32_t channelCount)
{
    sampleRate = rate;
    // The filter and input arrays hold two channels, so a count of 6 becomes 2 and 0 becomes 1.
    channels = std::clamp(channelCount, 1, 2);
    design();
}

void CrossoverSplitter::design()
{
    for (int c = 0; c < 2; ++c) {
        dsp::Biquad& low = lowOrBand[c];
        dsp::Biquad& high = highOrRest[c];
        low.sampleRate = sampleRate;
        high.sampleRate = sampleRate;
        if (mode == 1) {
            // Q 0.5: the low-pass inverted plus the high-pass is an allpass.
            low.setLowPass(frequency, 2.0f);
            low.b0 = -low.b0;
            low.b1 = -low.b1;
            low.b2 = -low.b2;
            high.setHighPass(frequency, 2.0f);
        } else if (mode == 2) {
            const double w = kTwoPi * frequency;
            const double wq = w / spread;
            const double w2 = kTwoPiSquared * static_cast<double>(frequency) * frequency;
            // Band (wq s) and rest (s² + w2) share the denominator s² + wq s + w2, so they add up
            // to 1. At 1000 Hz and spread 0.5, w is 6283 and wq 12566; a larger spread narrows the
            // band.
            low.setFromAnalog(0.0f, static_cast<float>(wq), 0.0f, 1.0f, static_cast<float>(wq),
                              static_cast<float>(w2));
            high.setFromAnalog(1.0f, 0.0f, static_cast<float>(w2), 1.0f, static_cast<float>(wq),
                               static_cast<float>(w2));
        } else {
            low.setPassThrough();
            high.setPassThrough();
        }
    }
}

float CrossoverSplitter::setParameterNormalized(int32_t index, float position, int32_t convertOnly)
{
    const EngineParamSpec* row =
        paramRowAt(kCrossoverSplitterParams, kCrossoverSplitterParamCount, index);
    if (row == nullptr)
        return -1.0f;
    const float value = row->denormalize(position);
    if (convertOnly == 0)
        setParameter(index, value, 0);
    return value;
}

float CrossoverSplitter::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const EngineParamSpec* row =
        paramRowAt(kCrossoverSplitterParams, kCrossoverSplitterParamCount, index);
    if (row == nullptr)
        return -1.0f;
    const float position = row->normalize(value);
    if (convertOnly != 0)
        return position;
    switch (index) {
    case 0:
        // Above the centre A fades, below it B does, and at 0.5 both are full: 0.75 gives A 0.5
        // and B 1, 0.25 gives A 1 and B 0.5.
        if (position > 0.5f) {
            gainA.setBase(1.0f - 2.0f * (position - 0.5f));
            gainB.setBase(1.0f);
        } else {
            gainA.setBase(1.0f);
            gainB.setBase(2.0f * position);
        }
        break;
    case 1:
        frequency = value;
        design();
        break;
    case 2:
        spread = value;
        design();
        break;
    case 3:
        mode = static_cast<int32_t>(value);
        design();
        break;
    default:
        swap = value != 0.0f;
        break;
    }
    return position;
}

void CrossoverSplitter::process(dsp::SignalBuffer* pathA, dsp::SignalBuffer* pathB)
{
    // Stepped once per block, outside the channel loop, so that both channels get the same gain.
    const float a = gainA.step();
    const float b = gainB.step();
    for (int32_t c = 0; c < channels; ++c) {
        // pathB is both input and output, so the input is set aside before either filter writes.
        input[c].copyFrom(pathB[c]);
        if (mode == 0) {
            pathA[c].copyFrom(input[c]);
        } else {
            // Only the routing changes: each filter keeps its own coefficients when the paths
            // trade places.
            dsp::Biquad& toA = swap ? highOrRest[c] : lowOrBand[c];
            dsp::Biquad& toB = swap ? lowOrBand[c] : highOrRest[c];
            toA.process(pathA[c].samples(), input[c].samples());
            toB.process(pathB[c].samples(), input[c].samples());
        }
        if (a < kSilentBalanceGain)
            pathA[c].clear();
        else
            dsp::blockScale(pathA[c].samples(), a);
        if (b < kSilentBalanceGain)
            pathB[c].clear();
        else
            dsp::blockScale(pathB[c].samples(), b);
    }
}
