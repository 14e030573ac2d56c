#include "effects/engines/noise/RmsCompander.h"

#include <cmath>
#include <initializer_list>

#include "effects/dsp/FiniteState.h"

namespace noise {

namespace {

// The meters' and followers' single-precision e.
constexpr float kCompanderE = 2.7185f;

}  // namespace

void RmsCompander::setSampleRate(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    rate_ = rate;
    for (dsp::Biquad* f : {&highPass2_, &preEmphasis_, &detectorHighPass_, &weighting_})
        f->sampleRate = rate;
    highPass1_.sampleRate = rate;

    highPass2_.setHighPass(16.0f, 1.2f);
    highPass1_.setHighPass(16.0f);
    // Shelf corners 1000/0.42 and 4000/0.42 rad/s (12 dB), times a low-pass
    // at 125660 rad/s (20 kHz).
    preEmphasis_.setFromFirstOrderPair(0.42f, 1000.0f, 0.42f, 4000.0f, 0.0f, 125660.0f, 1.0f,
                                       125660.0f);
    detectorHighPass_.setHighPass(16.0f, 1.2f);
    // Shelf corners 400/0.0396 and 3400/0.0396 rad/s (18.6 dB), times a
    // high-pass at 314.15 rad/s (50 Hz).
    weighting_.setFromFirstOrderPair(0.0396f, 400.0f, 0.0396f, 3400.0f, 1.0f, 0.0f, 1.0f, 314.15f);

    attack_ = 1.0f - std::pow(kCompanderE, -66.6666718f / rate);   // 15 ms
    release_ = 1.0f - std::pow(kCompanderE, -6.66666651f / rate);  // 150 ms
}

void RmsCompander::reset()
{
    highPass2_.reset();
    highPass1_.reset();
    preEmphasis_.reset();
    detectorHighPass_.reset();
    weighting_.reset();
    envelope_ = kEnvelopeFloor;
    gain_ = kRestGain;
}

void RmsCompander::process(float* y, const float* x, float drive, float outputGain)
{
    highPass2_.process(y, x);
    highPass1_.processInPlace(y);
    preEmphasis_.processInPlace(y);
    const float in = 4.0f * drive;
    const float out = 0.08f * outputGain;
    float e = envelope_;
    float g = gain_;
    for (int i = 0; i < 16; ++i) {
        const float s = g * (in * y[i]);
        const float v = weighting_.processSample(detectorHighPass_.processSample(s));
        float f = std::log(v * v + 0.0000001f);
        // NaN reads as the floor and an overflowing power as ln of a huge one,
        // so that one bad sample cannot leave the envelope undefined.
        if (!(f > kEnvelopeFloor))
            f = kEnvelopeFloor;
        else if (f > kEnvelopeCeiling)
            f = kEnvelopeCeiling;
        if (f > e) {
            const float d = f - e;
            e += d * d * attack_;
        } else {
            e += (f - e) * release_;
        }
        g = std::exp(-0.5f * e);
        y[i] = out * s;
    }
    envelope_ = e;
    gain_ = g;
    // The detector's sections are ticked here, outside the guarded block
    // processing: a NaN or an infinity that reached them would stay for good,
    // read as the envelope's floor, and hold the gain at its top.
    if (!dsp::allFinite(detectorHighPass_.x1, detectorHighPass_.x2, detectorHighPass_.y1, detectorHighPass_.y2,
                        weighting_.x1, weighting_.x2, weighting_.y1, weighting_.y2)) {
        detectorHighPass_.reset();
        weighting_.reset();
    }
}

}  // namespace noise
