/*
 * Renders 16 samples at a time by mixing two looped tables into an input buffer and resampling
 * that to the output rate. A slow random wobble, advanced once per block and smoothed, shifts the
 * resampling ratio. Read position, resampler phase and wobble carry over between blocks, so the
 * loop runs on without a seam.
 */
#include "effects/engines/organ/ToneWheel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "effects/dsp/SharedRandom.h"

ToneWheel::ToneWheel()
{
    smoother_.setPassThrough();
}

void ToneWheel::setSampleRate(float rate)
{
    rate_ = rate;
    // At 44100 Hz this is floor(151.59) = 151 blocks. The minimum of 1 keeps the division by the
    // period in render() defined.
    period_ = std::max(1, int32_t(std::floor(rate * kWobblePeriodSeconds)));
    smoother_.sampleRate = rate / 16.0f;
    smoother_.setLowPass(kWobbleSmootherHz);
}

void ToneWheel::setTables(std::vector<float> fundamental, std::vector<float> harmonic, float factor, float depth)
{
    fundamental_ = std::move(fundamental);
    harmonic_ = std::move(harmonic);
    factor_ = factor;
    depth_ = depth;
    // The old position could lie past the end of shorter new tables.
    position_ = 0;
}

void ToneWheel::render(float* out, float harmonicWeight, uint32_t& random)
{
    ++counter_;
    wobble_ += step_;
    if (counter_ >= period_) {
        counter_ = 0;
        random = dsp::lcgStep(random);
        const float u = float(random & 0x3FFFFFFFu) * 0x1p-29f;
        // The 30 random bits give u from 0 to 2, so the target lies within ±amount · depth. The
        // step is sized to reach it after exactly period_ blocks, when the next one is drawn.
        step_ = ((u - 1.0f) * wobbleAmount_ * depth_ - wobble_) / float(period_);
    }
    const float smoothed = smoother_.b0 * wobble_ + smoother_.b1 * smoother_.x1 + smoother_.a1 * smoother_.y1;
    smoother_.x1 = wobble_;
    smoother_.y1 = smoothed;

    // Factor 1 at 44100 Hz reads 2 table samples per output sample. The lower bound stops backward
    // reading, the upper one keeps the picks inside the buffer.
    const float ratio = std::clamp((smoothed + factor_) * kTableRate / rate_, 0.0f, kMaxRatio);
    if (ratio == 1.0f)
        resampler_.phase = 0.0f;
    resampler_.ratio = ratio;
    const int32_t picks = std::min(int32_t(std::floor(16.0f * ratio + resampler_.phase)), kMaxPicks);
    const int32_t length = int32_t(fundamental_.size());
    // The four leading slots are left for the resampler's history.
    float* in = input_.data() + 4;
    if (length == 0) {
        std::fill(in, in + picks, 0.0f);
    } else {
        const float* f = fundamental_.data();
        const float* h = harmonic_.data();
        int32_t p = position_;
        for (int32_t i = 0; i < picks; ++i) {
            in[i] = f[p] + harmonicWeight * h[p];
            if (++p == length)
                p = 0;
        }
        position_ = p;
    }
    resampler_.consumed = picks;
    resampler_.processWithHistory(out, input_.data(), 16);
}
