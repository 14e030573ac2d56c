/*
 * Turns blocks of audio into a steady fractional note number. Each block is high-passed and
 * amplified into a work buffer, whose smoothed level opens or closes a gate and which also feeds
 * the pitch estimator. A pitch counts only after 100 ms of unbroken detection, and from then on
 * the last shown note steers octave correction, jump delay and glide. Any block without signal or
 * pitch restarts that wait.
 */
#include "effects/core/RackTuner.h"

#include <cmath>

#include "effects/dsp/BlockMath.h"

namespace {

constexpr float kHighPassHz = 42.0f;
constexpr float kLevelGain = 9.0f;
constexpr float kPresentAbove = 0.006f;
constexpr float kAbsentBelow = 0.0035f;
constexpr float kSemitonesPerLog10 = 39.863148f;  // 12 / log10(2)
constexpr float kOctaveTolerance = 0.15f;         // semitones
constexpr float kGlidePerBlock = 0.001f;          // semitones
constexpr float kEulerApprox = 2.7185f;

}  // namespace

RackTuner::RackTuner()
{
    // The stored rate starts at 0, so this call passes the 0.1 Hz test and fills in the filter and
    // both level coefficients.
    setSampleRate(44100.0f);
}

void RackTuner::setPitchEstimator(std::unique_ptr<PitchEstimator> estimator)
{
    analyzer = std::move(estimator);
    if (analyzer) {
        analyzer->setup(sampleRate, sampleRate > 48000.0f ? 8 : 4, 25.0f, 0.4f);
        analyzer->reset();
    }
}

void RackTuner::setSampleRate(float rate)
{
    if (std::fabs(rate - sampleRate) <= 0.1f)
        return;
    sampleRate = rate;
    highPass.sampleRate = rate;
    highPass.setHighPass(kHighPassHz);
    attack = 1.0f - std::pow(kEulerApprox, -3999.9998f / rate);
    release = std::pow(kEulerApprox, -1600.0f / rate);
    if (analyzer)
        analyzer->setup(rate, rate > 48000.0f ? 8 : 4, 25.0f, 0.4f);
}

void RackTuner::reset()
{
    highPass.reset();
    level = 0.0f;
    present = false;
    runCount = 0;
    holdCount = 0;
    lastNote = kNoNote;
    if (analyzer)
        analyzer->reset();
}

float RackTuner::detect(const dsp::SignalBuffer& in)
{
    highPass.process(work.samples(), in.samples());
    dsp::blockScale(work.samples(), kLevelGain);
    const float rms = std::sqrt(dsp::blockSumOfSquares(work.samples()) * 0.0625f);
    // Rises faster than it falls: at 44100 Hz about 0.087 of the gap is closed per block going up
    // and 0.036 going down.
    level += (rms - level) * (rms > level ? attack : 1.0f - release);
    if (present)
        present = level >= kAbsentBelow;
    else
        present = level > kPresentAbove;

    // Runs even while the gate is closed, so the estimator sees every block.
    const float estimate = analyzer ? analyzer->process(work) : -1.0f;
    if (estimate < 0.0f || !present) {
        runCount = 0;
        holdCount = 0;
        lastNote = kNoNote;
        return kNoNote;
    }
    const float settle = 0.1f * sampleRate;  // 100 ms
    // The count stops once it has done its job, so hours of a steady tone
    // cannot overflow it.
    if (static_cast<float>(runCount) < settle)
        runCount += dsp::kBlockSize;
    if (static_cast<float>(runCount) < settle)
        return kNoNote;

    // With estimate equal to reference the logarithm is of 8, three octaves or 36 semitones, and
    // 36 + 45 gives 81.
    float note = kSemitonesPerLog10 * std::log10(8.0f / reference * estimate) + 45.0f;
    if (lastNote < 0.0f) {
        lastNote = note;
        return note;
    }
    // Folds an octave slip back: with 45.0 shown, a reading of 57.1 becomes 45.1 and then glides.
    if (std::fabs(note - lastNote - 12.0f) < kOctaveTolerance)
        note -= 12.0f;
    else if (std::fabs(note - lastNote + 12.0f) < kOctaveTolerance)
        note += 12.0f;
    const float d = note - lastNote;
    if (std::fabs(d) >= 1.0f) {
        // A jump must persist for 100 ms before it is shown.
        holdCount += dsp::kBlockSize;
        if (static_cast<float>(holdCount) <= settle)
            return lastNote;
        lastNote = note;
        holdCount = 0;
        return note;
    }
    holdCount = 0;
    lastNote += std::fmax(-kGlidePerBlock, std::fmin(kGlidePerBlock, d));
    return lastNote;
}
