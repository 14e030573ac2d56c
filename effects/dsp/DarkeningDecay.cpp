/*
 * Stages a fade by counting blocks since `start`: the cutoffs glide once per 16-sample call, the
 * low-passes join after block 5 and the resonance after block 40. A smoothed gain ramp multiplies
 * the result last. `start` must run before `process`, since it sets the gain to 1 and clears the
 * filter states.
 */
#include "effects/dsp/DarkeningDecay.h"

#include "effects/dsp/BlockMath.h"

namespace dsp {

namespace {

constexpr float kSectionRate = 44100.0f;  // Hz, whatever the engine's rate
constexpr float kSmootherHz = 159.15962f;

}  // namespace

DarkeningDecay::DarkeningDecay()
{
    setSampleRate(kSectionRate);
}

void DarkeningDecay::setSampleRate(float rate)
{
    blockRate_ = rate / 16.0f;
    for (OnePoleFilter& f : lowPasses_)
        f.sampleRate = kSectionRate;
    resonance_.sampleRate = kSectionRate;
    gainSmoother_.sampleRate = kSectionRate;
    gainSmoother_.setLowPass(kSmootherHz);
}

void DarkeningDecay::start(float amount, int32_t mode)
{
    amount_ = amount;
    mode_ = mode;
    targetGain_ = 1.0f;
    blockCount_ = 0;
    cutoffs_[0] = 1000.0f;
    cutoffs_[1] = 10000.0f;
    cutoffs_[2] = 20000.0f;
    resonanceQ_ = 8.0f;
    resonanceGainDb_ = 0.0f;
    baseFrequency_ = 82.0f;
    for (OnePoleFilter& f : lowPasses_)
        f.reset();
    resonance_.reset();
    gainSmoother_.reset();
    currentGain_ = 1.0f;
}

void DarkeningDecay::process(float* block)
{
    const float x = amount_;
    const float fb = baseFrequency_;
    const int32_t n = ++blockCount_;
    // At amount 0.5 the first block takes 918 · 0.055 off this cutoff: 1000 becomes 949.51 Hz.
    cutoffs_[0] -= (cutoffs_[0] - fb) * (0.07f * x + 0.02f);
    const float k = 0.04f * x + 0.01f;
    cutoffs_[1] -= (cutoffs_[1] - 0.9f * fb) * k;
    cutoffs_[2] -= (cutoffs_[2] - 0.9f * fb) * k;

    if (n == 5) {
        // The low-passes start from the signal, without a step.
        for (OnePoleFilter& f : lowPasses_)
            f.x1 = f.y1 = block[15];
    }
    if (n > 5) {
        for (int i = 0; i < 3; ++i) {
            lowPasses_[i].setLowPass(cutoffs_[i]);
            lowPasses_[i].processInPlace(block);
        }
    }
    if (n > 40 && (mode_ == 0 || mode_ == 1)) {
        const float h = (x + 1.0f) * 0.01f;
        const float top = mode_ == 0 ? 18.0f : 8.0f;  // dB
        resonanceGainDb_ += h * (top - resonanceGainDb_);
        resonanceQ_ -= (resonanceQ_ - 1.3f) * h;
        resonance_.setPeak(resonanceGainDb_, fb, resonanceQ_);
        resonance_.processInPlace(block);
    }
    // At amount 1 the target shrinks by 0.992 per block from block 31 and by 0.94 from block 71;
    // amounts up to 0.9 keep the slower fade.
    if (x > 0.9f && n > 70)
        targetGain_ *= 0.95f - 0.01f * x;
    else if (n > 30)
        targetGain_ *= 0.999f - 0.007f * x;

    // The ramp stores the gain before adding the step, so the target itself is reached at the next
    // block's first sample.
    const float step = (targetGain_ - currentGain_) / 16.0f;
    for (float& r : ramp_) {
        r = currentGain_;
        currentGain_ += step;
    }
    gainSmoother_.processInPlace(ramp_);
    blockMultiply(block, ramp_);
}

}  // namespace dsp
