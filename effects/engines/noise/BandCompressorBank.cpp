/*
 * Splits a 16-sample block into four bands, compresses each against its own output level and sums
 * them under a final clipper. The bank owns the filters and sets the rate for all bands, while
 * each band carries its envelope from block to block.
 */
#include "effects/engines/noise/BandCompressorBank.h"

#include <cmath>
#include <initializer_list>

#include "effects/dsp/LevelMeter.h"

namespace noise {

namespace {

float bandCoefficient(float seconds, float rate)
{
    // The share of the remaining distance covered per sample; 20 ms at 44100 Hz spreads the time
    // constant over 882 samples.
    return 1.0f - std::pow(dsp::kMeterE, -1.0f / (seconds * rate));
}

constexpr float kMaxGain = 10.0f;     // +20 dB at rest
constexpr float kGainSlope = 110.0f;  // per unit of envelope: floor at E ≈ 0.0908
constexpr float kMinGain = 0.01f;
constexpr float kReleaseFloor = 0.08f;  // the envelope falls towards the level less this

}  // namespace

BandCompressor::BandCompressor(bool fast) : fast_(fast)
{
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 0.5f, -0.5f, 0.2f, -0.2f);
    setSampleRate(44100.0f);
}

void BandCompressor::setSampleRate(float rate)
{
    attack_ = bandCoefficient(fast_ ? 0.01f : 0.02f, rate);
    release_ = bandCoefficient(fast_ ? 0.06f : 0.12f, rate);
}

void BandCompressor::processInPlace(float* band)
{
    float e = envelope_;
    for (int i = 0; i < 16; ++i) {
        // The gain uses the envelope left by the previous sample's output, which closes the
        // feedback loop: E = 0 gives 10, E = 0.05 gives 4.5.
        const float y = std::max(kMaxGain - kGainSlope * e, kMinGain) * band[i];
        band[i] = y;
        const float a = std::fabs(y);
        if (e < a) {
            const float d = a - e;
            // The step grows with the square of the overshoot: an excess of 1 adds attack_, an
            // excess of 0.1 only a hundredth of it.
            e += d * d * attack_;
        } else {
            // Output levels up to 0.08 release towards zero, so quiet passages return to full
            // gain.
            e += (std::max(a - kReleaseFloor, 0.0f) - e) * release_;
        }
    }
    // A non-finite sample would hold the band at its floor for good.
    envelope_ = std::isfinite(e) ? e : 0.0f;
    // Clipping comes last, so the envelope has followed the unclipped level.
    clipper_.process(band, 16);
}

BandCompressorBank::BandCompressorBank()
    : bands_{BandCompressor(false), BandCompressor(false), BandCompressor(true), BandCompressor(true)}
{
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 1.0f, -1.0f, 0.7f, -0.7f);
    setSampleRate(44100.0f);
}

void BandCompressorBank::setSampleRate(float rate)
{
    // A zero, negative or non-finite rate leaves the previous design in force.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    for (dsp::Biquad* f : {&lowPass_, &treble3k_, &treble9k_})
        f->sampleRate = rate;
    lowPass_.setLowPass(80.0f, 2.0f);
    treble3k_.setHighPass(3000.0f, 2.0f);
    treble9k_.setHighPass(9000.0f, 2.0f);
    for (BandCompressor& b : bands_)
        b.setSampleRate(rate);
}

void BandCompressorBank::reset()
{
    lowPass_.reset();
    treble3k_.reset();
    treble9k_.reset();
    for (BandCompressor& b : bands_)
        b.reset();
}

void BandCompressorBank::process(float* out, const float* in)
{
    alignas(16) float low[16];
    alignas(16) float t3[16];
    alignas(16) float t9[16];
    lowPass_.process(low, in);
    treble3k_.process(t3, in);
    treble9k_.process(t9, in);
    for (int i = 0; i < 16; ++i)
        out[i] = in[i] - low[i] - t3[i];
    bands_[0].processInPlace(low);
    bands_[1].processInPlace(out);
    bands_[2].processInPlace(t3);
    bands_[3].processInPlace(t9);
    // All four bands have been compressed by now, so the envelopes of the unused ones stay current
    // when the mode is switched.
    if (vocalMod_) {
        for (int i = 0; i < 16; ++i)
            out[i] = t3[i] + t9[i];
    } else {
        for (int i = 0; i < 16; ++i)
            out[i] += low[i] + t3[i] + t9[i];
    }
    clipper_.process(out, 16);
}

}  // namespace noise
