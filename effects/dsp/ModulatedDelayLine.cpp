/*
 * Runs a feedback delay whose read position moves with a triangle oscillator. Once per block the
 * oscillator gives a target offset, and a constant integer step carries the current offset towards
 * it sample by sample. The allpass and comb variants share this loop and differ in interpolation
 * and in the direct path.
 */
#include "effects/dsp/ModulatedDelayLine.h"

#include <cstring>

#include "effects/dsp/SignalBuffer.h"

namespace dsp {

namespace {

constexpr float kDefaultBlockRate = 44100.0f / 16.0f;  // Hz
constexpr float kDefaultSweepRate = 0.015f;            // Hz
constexpr float kFixedOne = 65536.0f;  // 16.16
constexpr int32_t kFractionBits = 16;
constexpr int32_t kFractionMask = 0xFFFF;

}  // namespace

ModulatedDelayLine::ModulatedDelayLine(int32_t length) : DelayLine(length, false)
{
    lfo.sampleRate = kDefaultBlockRate;
    lfo.period = 1.0f / kDefaultBlockRate;
    lfo.tempo = 120.0f;
    lfo.noteLength = 1.0f;
    lfo.tempoSync = 0;
    lfo.configure(Lfo::kTriangle, kDefaultSweepRate, 0.5f);
    lfo.phase = lfoTruncate(-0.5f * kLfoCycle);
}

void ModulatedDelayLine::setSampleRate(float rate)
{
    lfo.setSampleRate(rate);
}

void ModulatedDelayLine::configure(float depthSamples, float rateHz)
{
    lfo.configure(Lfo::kTriangle, rateHz, 0.5f);
    depth = depthSamples * kFixedOne;
}

void ModulatedDelayLine::reset(float offset)
{
    clear();
    lfo.phase = lfoTruncate((offset - 0.5f) * kLfoCycle);
    // Takes the starting offset from the oscillator, so the first block does not ramp from a stale
    // one. This uses depth, which has to be configured before.
    modulationOffset = lfoTruncate(lfo.tick() * depth);
}

template <bool kAllpass>
void ModulatedDelayLine::processSwept(float* out, const float* in)
{
    const int32_t target = lfoTruncate(lfo.tick() * depth);
    // The division drops a remainder: a difference of 100 gives a step of 6 and ends 4 short. The
    // next block measures from the offset actually reached, so the error does not build up.
    modulationStep = (target - modulationOffset) / kBlockSize;
    if (buffer_ == nullptr) {
        modulationOffset += kBlockSize * modulationStep;
        std::memset(out, 0, kBlockSize * sizeof(float));
        return;
    }
    const float g = coefficient;
    for (int k = 0; k < kBlockSize; ++k) {
        const int32_t p = modulationOffset;
        // The shift rounds down and the mask keeps a positive fraction, so negative offsets work
        // too: −0.25 samples is −16384, which splits into −1 and 0.75.
        const int32_t i = (readIndex_ - (p >> kFractionBits)) & mask_;
        const float t = float(p & kFractionMask) * (1.0f / kFixedOne);
        const float x = in[k];
        float y;
        if (kAllpass) {
            y = cubicAt(i, t) - g * x;
        } else {
            const float a = buffer_[i];
            y = a + (buffer_[(i - 1) & mask_] - a) * t;
        }
        // Feeding back y, which already contains −g·x in the allpass case, is what keeps that
        // variant's magnitude response flat for a fixed delay.
        buffer_[writeIndex_] = y * g + x;
        out[k] = y;
        writeIndex_ = (writeIndex_ + 1) & mask_;
        ++readIndex_;
        modulationOffset += modulationStep;
    }
    readIndex_ &= mask_;
}

void ModulatedDelayLine::processModulatedAllpass(float* out, const float* in)
{
    processSwept<true>(out, in);
}

void ModulatedDelayLine::processModulatedComb(float* out, const float* in)
{
    processSwept<false>(out, in);
}

}  // namespace dsp
