/*
 * Derives a wah position from each input block, designs the filter for a position, and separately
 * maps levels through a static knee. The position is the sum of a smoothed level term and an
 * oscillator term, both advanced once per block, so their rates and coefficients are scaled by
 * kBlockSize. WahFilter keeps no link to the control: the caller passes the position on.
 */
#include "effects/dsp/WahControl.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/SharedRandom.h"

namespace dsp {

namespace {

constexpr float kDetectorHighPassHz = 400.0f;
// 2^36: 2^32 phase steps per cycle, 16 samples per block.
constexpr float kWahBlockCycle = 68719476736.0f;
constexpr float kDefaultSampleRate = 44100.0f;
constexpr float kDefaultTempo = 120.0f;  // beats per minute

}  // namespace

// Positions are the division indices, not a sorted list: the triplet 0.333333 at index 6 precedes
// the dotted 0.375 at index 7.
const float WahControl::kSyncNoteLengths[kSyncDivisions] = {
    4.0f,   3.0f,      2.0f,   1.0f,      0.75f,      0.5f,   0.333333f,
    0.375f, 0.25f,     0.166667f, 0.1875f, 0.125f, 0.0833333f, 0.09375f,
    0.0625f, 0.0416667f, 0.046875f, 0.03125f, 0.0208333f,
};

WahControl::WahControl()
{
    detectorHighPass_.sampleRate = kDefaultSampleRate;
    detectorHighPass_.setHighPass(kDetectorHighPassHz);
    oscillator_.sampleRate = kDefaultSampleRate / kBlockSize;
    oscillator_.period = kBlockSize / kDefaultSampleRate;
    oscillator_.tempo = kDefaultTempo;
    oscillator_.tempoSync = 0;
    oscillator_.tick();
    oscillator_.configure(Lfo::kTriangle, 1.0f, 0.5f);
    updateDetector();
}

// Leaves 1 % of a level step after detectorTime seconds: 0.4 s at 44100 Hz is 1102.5 blocks and a
// coefficient near 0.9958. A changed detectorTime takes effect at the next setSampleRate().
void WahControl::updateDetector()
{
    detectorCoefficient_ = std::pow(0.01f, kBlockSize / (detectorTime * sampleRate_));
}

void WahControl::setSampleRate(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    sampleRate_ = rate;
    oscillator_.sampleRate = rate / kBlockSize;
    oscillator_.period = kBlockSize / rate;
    // A whole note lasts 240/tempo seconds, so 120 beats per minute and a note length of 0.25 give
    // 2 cycles per second, about 3116530 phase steps per block.
    if (oscillator_.tempoSync != 0)
        oscillator_.increment = lfoTruncate(kWahBlockCycle / rate * (1.0f / 240.0f)
                                            / oscillator_.noteLength * oscillator_.tempo);
    else
        oscillator_.increment = lfoTruncate(kWahBlockCycle / rate * oscillator_.rate);
    updateDetector();
    detectorHighPass_.sampleRate = rate;
    detectorHighPass_.setHighPass(kDetectorHighPassHz);
}

void WahControl::setSyncDivision(int32_t index)
{
    // The length is stored even with sync off, where the increment still follows the free rate.
    oscillator_.noteLength = kSyncNoteLengths[std::clamp(index, 0, kSyncDivisions - 1)];
    const float blockPeriod = kBlockSize / sampleRate_;
    if (oscillator_.tempoSync != 0)
        oscillator_.increment =
            lfoTruncate(kLfoSyncScale / oscillator_.noteLength * oscillator_.tempo * blockPeriod);
    else
        oscillator_.increment = lfoTruncate(blockPeriod * kLfoCycle * oscillator_.rate);
}

// smoothedDepth is not cleared, and reseeding the shared sequence also affects its other users.
void WahControl::reset()
{
    envelope_ = 0.0f;
    // The random waveform's state is the process-wide sequence: it starts
    // again from its seed, so that a reset wah sweeps the same random steps.
    oscillator_.phase = 0;
    oscillator_.heldValue = 0.0f;
    sharedRandomState.store(kNoiseSeed, std::memory_order_relaxed);
    oscillator_.tick();
    detectorHighPass_.reset();
}

float WahControl::processBlock(const SignalBuffer& input)
{
    detectorHighPass_.process(detectorBlock_.samples(), input.samples());
    const float c = detectorCoefficient_;
    const float rms = std::sqrt(blockSumOfSquares(detectorBlock_.samples()) / kBlockSize);
    envelope_ = rms * (1.0f - c) + c * envelope_;
    // Moves 4 % of the way per block, so 99 % takes about 113 blocks; the snap to 0 below ends the
    // endless decay.
    smoothedDepth += (depthTarget - smoothedDepth) * 0.04f;
    if (std::fabs(smoothedDepth) < 1e-6f)
        smoothedDepth = 0.0f;
    const float o = oscillator_.tick();
    // The oscillator term maps −1 … 1 to 0 … lfoDepth. An envelope of 0.1 at depth 0.5 and
    // sensitivity 1 adds 2.5.
    return sensitivity * envelope_ * smoothedDepth * 50.0f + (o + 1.0f) * lfoDepth * 0.5f;
}

// Coefficients stay as they are until the next setPosition().
void WahFilter::setSampleRate(float rate)
{
    sections[0].sampleRate = rate;
    sections[1].sampleRate = rate;
}

void WahFilter::setPosition(float x)
{
    const float a = std::exp2(2.3f * x);
    const float w = 1884.9f * a;  // 2π · 300 Hz at x = 0
    // The inverse of the resonance: Q is 4 at position 0. The position must stay above −1.6 for
    // the damping to be positive.
    float d = 1.0f / (2.5f * x + 4.0f);
    float n2 = 0.0f, n1 = 0.0f, n0 = 0.0f;
    switch (mode) {
    case kLowPass:
        n0 = 0.7f * w * w;
        break;
    case kHighPass:
        n2 = 0.75f * x + 0.5f;
        break;
    default:
        // Uses d before it is widened by 1.4, so the peak gain is (2.1x + 2.975)/1.4, or 2.125 at
        // position 0.
        n1 = (2.1f * x + 2.975f) * d * w;
        d *= 1.4f;
        break;
    }
    sections[0].setFromAnalog(n2, n1, n0, 1.0f, d * w, a * a * 3552848.0f);
    sections[1].copyCoefficientsFrom(sections[0]);
}

float kneeCurve(const KneeCurve& curve, float x)
{
    const float t = curve.threshold;
    if (x <= t)
        return x;
    if (curve.limitMode != 0)
        return t + 0.09f * (x - t);
    const float b = std::clamp(curve.character, -5.0f, -1.0f);
    const float d = 1.0f / (0.6f - 0.4f * b);
    const float scale = curve.scale > 0.0f ? curve.scale : 1.0f;
    float e;
    // scale acts only for thresholds above 0 dB; a larger one lowers the output.
    if (t > 0.0f)
        e = std::pow(d, t / 24.0f + 1.0f) * 40.0f / std::sqrt(scale);
    else
        e = std::pow(d, t * 0.013333333f + 1.0f) * 40.0f - 1.2f * t;
    // The slope's denominator vanishes at −80 dB: levels that low pass as they are.
    if (x + 80.0f <= 0.0f)
        return x;
    // Starts at t without a jump. With threshold 0 and character −3, d is 1/1.8 and e about 22.2,
    // so 20 dB comes out near 4.4 dB.
    return t + (x - t) * e / (x + 80.0f);
}

}  // namespace dsp
