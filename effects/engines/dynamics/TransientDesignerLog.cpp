/*
 * Measures the input's log level, derives one gain per sample from it and multiplies the main
 * channels by that gain. process turns the level into a held peak curve, runs two pairs of
 * followers and joins their differences into an exponent, using the scales and signs that
 * applyParameter stored. The held value and the followers carry over between blocks until reset.
 */
#include "effects/engines/dynamics/TransientDesignerLog.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FiniteState.h"

namespace {

// The held level falls this much per second.
constexpr float kHeldFallPerSecond = 70.0f;

// The sustain term starts once the slow follower is this far (in log units)
// above the fast one.
constexpr float kSustainDeadZone = 0.4f;

}  // namespace

TransientDesignerLog::TransientDesignerLog()
{
    // Rows 0 and 1 differ only in attack and rows 2 and 3 only in release, so the first pair's
    // difference answers to onsets and the second's to tails.
    const float times[4][2] = {{0.0004f, 0.03f}, {0.01f, 0.03f}, {0.0f, 0.18f}, {0.0f, 1.5f}};
    for (int i = 0; i < 4; ++i) {
        follower_[i].setAttack(times[i][0]);
        follower_[i].setRelease(times[i][1]);
    }
    setSampleRate(sampleRate_, channelCount_, channelCount_);
    reset();
}

int32_t TransientDesignerLog::reset()
{
    for (dsp::EnvelopeFollower& f : follower_)
        f.reset();
    held_ = 0.0f;
    meter_ = 1.0f;
    return 0;
}

void TransientDesignerLog::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    sampleRate_ = sampleRate;
    channelCount_ = engineChannels(inputChannels);
    for (dsp::EnvelopeFollower& f : follower_)
        f.setSampleRate(sampleRate, 1);
}

void TransientDesignerLog::applyParameter(int32_t index, float value, float)
{
    if (index == 0) {
        // The sign is kept apart because the clip range starts at 0; process applies it after
        // clipping. A value of -10 gives scale 0.5, sign -1 and f = 0.7, so the attack term alone
        // takes the gain no lower than 10^-0.7, about 0.2.
        attackScale_ = std::fabs(value) * 0.05f;
        attackSign_ = value >= 0.0f ? 1.0f : -1.0f;
        // The attack term is clipped to 0 … f with a knee from 0.8·f.
        const float f = std::fabs(1.4f * value) * 0.05f;
        clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, f, 0.0f, 0.8f * f, 0.0f);
    } else if (index == 1) {
        sustainScale_ = std::fabs(value) * 0.05f;
        sustainSign_ = value >= 0.0f ? 1.0f : -1.0f;
    }
}

void TransientDesignerLog::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    float* level = level_.samples();
    float* held = heldBlock_.samples();
    float* a = scratchA_.samples();
    float* b = scratchB_.samples();

    const float* in0 = in[0].samples();
    // Both channels feed one mean level and so get the same gain, which keeps their balance.
    if (channelCount_ >= 2) {
        const float* in1 = in[1].samples();
        for (int n = 0; n < dsp::kBlockSize; ++n)
            level[n] = std::log10((std::fabs(in0[n]) + std::fabs(in1[n])) / 2.0f + 0.001f) + 3.0f;
    } else {
        for (int n = 0; n < dsp::kBlockSize; ++n)
            level[n] = std::log10(std::fabs(in0[n]) + 0.001f) + 3.0f;
    }

    const float fall = kHeldFallPerSecond / sampleRate_;
    float h = held_;
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        if (h < level[n]) {
            h = level[n];
            held[n] = h;
        } else {
            held[n] = h;
            h -= fall;
        }
    }
    // An infinite level would otherwise stay in h for good, since subtracting the fall cannot
    // lower it.
    held_ = dsp::allFinite(h) ? h : 0.0f;

    // Attack term: the fast follower of the held level ahead of the slow one.
    follower_[0].process(a, &heldBlock_);
    follower_[1].process(b, &heldBlock_);
    // Both followers have read the held block by now, so it can be reused for the attack term.
    for (int n = 0; n < dsp::kBlockSize; ++n)
        held[n] = (a[n] - b[n]) * attackScale_;
    clipper_.process(held, dsp::kBlockSize);

    // Sustain term: the slow-release follower above the fast-release one.
    follower_[2].process(a, &level_);
    follower_[3].process(b, &level_);
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        // With b - a = 1.0 and scale 0.5 the sustain term is (1.0 - 0.4)·0.5 = 0.3: a gain of
        // about 2 for a positive sign, 0.5 for a negative one.
        const float t = held[n] * attackSign_
                        + std::max((b[n] - a[n] - kSustainDeadZone) * sustainScale_, 0.0f) * sustainSign_;
        a[n] = std::pow(10.0f, t);
    }
    meter_ = a[0];
    dsp::blockProduct(out[0].samples(), in0, a);
    if (channelCount_ >= 2)
        dsp::blockProduct(out[1].samples(), in[1].samples(), a);
}

float TransientDesignerLog::getMeterValue(int32_t, const void*, int32_t)
{
    return meter_ < 1e-4f ? -12.0f : 20.0f * std::log10(meter_) - 12.0f;
}
