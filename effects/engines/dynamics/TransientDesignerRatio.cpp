#include "effects/engines/dynamics/TransientDesignerRatio.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"

namespace {

// Keeps the envelope ratios finite in silence.
constexpr float kRatioOffset = 0.005f;

}  // namespace

TransientDesignerRatio::TransientDesignerRatio()
{
    const float times[4][2] = {{0.002f, 0.05f}, {0.013f, 0.0f}, {0.01f, 0.1f}, {0.01f, 1.5f}};
    for (int i = 0; i < 4; ++i) {
        follower_[i].setAttack(times[i][0]);
        follower_[i].setRelease(times[i][1]);
    }
    setSampleRate(sampleRate_, channelCount_, channelCount_);
    reset();
}

int32_t TransientDesignerRatio::reset()
{
    for (dsp::EnvelopeFollower& f : follower_)
        f.reset();
    return 0;
}

void TransientDesignerRatio::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    sampleRate_ = sampleRate;
    channelCount_ = engineChannels(inputChannels);
    follower_[0].setSampleRate(sampleRate, channelCount_);
    follower_[1].setSampleRate(sampleRate, 1);
    follower_[2].setSampleRate(sampleRate, channelCount_);
    follower_[3].setSampleRate(sampleRate, channelCount_);
}

void TransientDesignerRatio::applyParameter(int32_t index, float value, float)
{
    if (index == 0)
        attackAmount_ = std::pow(10.0f, value / (value >= 0.0f ? 60.0f : 30.0f)) - 1.0f;
    else if (index == 1)
        sustainAmount_ = std::pow(10.0f, value / (value >= 0.0f ? 40.0f : 60.0f)) - 1.0f;
}

void TransientDesignerRatio::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                     int32_t sidechainChannels)
{
    const bool keyed = sidechainChannels > 0;
    const dsp::SignalBuffer* detector = keyed ? in + channelCount_ : in;
    const int32_t detectorChannels = keyed ? engineChannels(sidechainChannels) : channelCount_;
    follower_[0].setChannels(detectorChannels);
    follower_[1].setChannels(1);
    follower_[2].setChannels(detectorChannels);
    follower_[3].setChannels(detectorChannels);

    float* a = scratchA_.samples();
    float* b = scratchB_.samples();

    // Attack: how far the fast envelope runs ahead of its slower follower.
    follower_[0].process(a, detector);
    follower_[1].process(b, &scratchA_);
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        float d = (a[n] + kRatioOffset) / (b[n] + kRatioOffset) - 1.0f;
        if (d < 0.0f)
            d = 0.0f;
        d = std::sqrt(d) * attackAmount_;
        a[n] = d >= 0.0f ? 1.0f + d : 1.0f + d / (1.0f - d);
    }
    meter_ = a[0];
    for (int32_t c = 0; c < channelCount_; ++c)
        dsp::blockProduct(out[c].samples(), in[c].samples(), a);

    // Sustain: how far the slow-release envelope stays above the fast one.
    follower_[2].process(a, detector);
    follower_[3].process(b, detector);
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        // The radicand stays at or above 0 in exact arithmetic (F4 releases
        // more slowly than F3); rounding can push it a hair below.
        float r = (b[n] + kRatioOffset) / (a[n] + kRatioOffset) - 1.0f;
        if (r < 0.0f)
            r = 0.0f;
        // A strong cut would take the gain below 0 and turn the tail's
        // polarity over; the deepest cut is silence.
        a[n] = std::max(std::sqrt(r) * sustainAmount_ + 1.0f, 0.0f);
    }
    meter_ *= a[0];
    for (int32_t c = 0; c < channelCount_; ++c)
        dsp::blockMultiply(out[c].samples(), a);
}

float TransientDesignerRatio::getMeterValue(int32_t, const void*, int32_t)
{
    return meter_ < 1e-4f ? -12.0f : 20.0f * std::log10(meter_) - 12.0f;
}
