/*
 * Each block runs through a gain, a pre-filter and two switchable voicings, then through two
 * clippers at twice the rate, whose outputs are crossfaded, mixed with the delayed input and
 * equalised. Knob changes arrive in applyParameter, which stores the position, redesigns the
 * affected sections in channel 0 and copies them to channel 1. Filter designs depend on the sample
 * rate, so setSampleRate hands the rate to the filters before it reruns the designs. Gains other
 * than the calibration glide, and process advances them once per block for both channels.
 */
#include "effects/engines/drive/DualPathBassDriveEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/ImpulseDelay.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

// The taper is (30^n − 1) · 3.5/29, so n = 0 is silent, n = 0.5 gives 4.477 · 0.1207 = 0.54 and n
// = 1 gives 3.5.
constexpr float kDualPathLevelTaper = 0.12068965f;  // 3.5/29: Level 0 … 3.5 on a 30^n taper

}  // namespace

// Clears signal memory only. process calls this in mid-stream and goes on without a redesign, so
// the coefficients have to survive it.
void DualPathBassDriveEngine::Channel::reset()
{
    for (dsp::Biquad& b : biquads)
        b.reset();
    growl.reset();
    p1c.reset();
    path1.reset();
    path2.reset();
}

DualPathBassDriveEngine::DualPathBassDriveEngine()
{
    drive_.settle(1.0f);
    level_.settle(1.0f);
    blend_.settle(0.0f);  // only the clean signal until a preset sets Blend
    mod_.settle(0.0f);
    clipper1_.setShape(dsp::SoftClipper::kQuadraticKnee, 0.6f, -0.6f, 0.24f, -0.24f);
    clipper2_.setShape(dsp::SoftClipper::kQuadraticKnee, 0.4f, -0.4f, 0.3f, -0.3f);
    // The member already defaults to 44100, so without this zero the equality test in
    // setSampleRate would return early and leave the filters undesigned.
    sampleRate_ = 0.0f;
    setSampleRate(44100.0f, 1, 1);
    drive_.current = 1.0f;  // the target from Drive 5, reached by gliding
}

// Covers the sections that no knob moves and writes channel 0 alone, so copyToSecondChannel has to
// follow.
void DualPathBassDriveEngine::designFixed()
{
    Channel& ch = channels_[0];
    ch.biquads[kBiteFilter].setPeak(9.0f, 3000.0f, 0.78f);
    // ×3.25 below, ×1.479 above the shelf.
    ch.growl.setFromAnalog(1.0f, 829.356f, 1.0f, 376.98f);
    // The section alone gives 829.356 / 376.98 = 2.2 at DC and 1 at the top; 3.4 dB multiplies
    // both by 1.479.
    ch.growl.applyGainDb(3.4f);
    ch.biquads[kP1a].setFromAnalog(0.0f, 0.0f, 309492544.0f, 1.0f, 17592.4f, 309492544.0f);  // 2800 Hz, Q 1
    ch.biquads[kP1b].setPeak(-16.5f, 535.0f, 1.65f);
    // Unity at low frequencies, falling to 0.4 (about −8 dB) above roughly 1800 Hz.
    ch.p1c.setFromAnalogMatched(0.4f, 11309.4f, 1.0f, 11309.4f);
    ch.biquads[kP2a].setFromAnalog(0.0f, 0.0f, 1.2825783e9f, 1.0f, 64463.58f, 1.2825783e9f);  // 5700 Hz, Q 0.556
    ch.biquads[kP2a].applyGainDb(-2.0f);
    ch.biquads[kP2b].setPeak(3.5f, 115.0f, 0.55f);
    ch.biquads[kP2c].setPeak(-1.8f, 700.0f, 1.0f);
}

// Drive raises the low cut together with the gain, so less bass reaches the clippers as they are
// pushed harder. At n = 0.5 the corners are about 179 and 53 Hz and the gain is 8.4.
void DualPathBassDriveEngine::designDrive()
{
    const float n = drive_n_;
    // Two high-passes: about 50 to 640 Hz and 40 to 70 Hz.
    channels_[0].biquads[kPreFilter].setFromFirstOrderPair(1.0f, 0.0f, 1.0f, 314.15f * std::pow(12.8f, n), 1.0f, 0.0f,
                                                           1.0f, 251.32f * std::pow(1.75f, n));
    drive_.setValue(2.0f * std::pow(10.0f, 1.25f * n));  // 2 to 35.6
}

void DualPathBassDriveEngine::designEqualiser()
{
    Channel& ch = channels_[0];
    // Bass and Treble share one section, so moving either needs the stored position of the other.
    // The factor 10^(1.2n − 0.6) runs from 0.25 through 1 at n = 0.5 to 3.98, which is ±12 dB.
    ch.biquads[kE1].setDualShelf(80.0f, std::pow(10.0f, 1.2f * bass_n_ - 0.6f), 5000.0f,
                                 std::pow(10.0f, 1.2f * treble_n_ - 0.6f));
    ch.biquads[kE2].setPeak(24.0f * mid_n_ - 12.0f, 500.0f, 1.0f);
}

void DualPathBassDriveEngine::copyToSecondChannel()
{
    // The count has to match the biquads array and the Filter enum.
    for (int k = 0; k < 9; ++k)
        channels_[1].biquads[k].copyDesignFrom(channels_[0].biquads[k]);
    channels_[1].growl.copyDesignFrom(channels_[0].growl);
    channels_[1].p1c.copyDesignFrom(channels_[0].p1c);
}

int32_t DualPathBassDriveEngine::reset()
{
    for (Channel& ch : channels_)
        ch.reset();
    return 0;
}

void DualPathBassDriveEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // Set before the early return, so a new channel count takes effect even when the rate stays
    // the same.
    channelCount_ = engineChannels(inputChannels);
    // The negated comparison also rejects a NaN rate.
    if (!(sampleRate > 0.0f) || sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    for (Channel& ch : channels_) {
        for (dsp::Biquad& b : ch.biquads)
            b.sampleRate = sampleRate;
        ch.growl.sampleRate = ch.p1c.sampleRate = sampleRate;
    }
    designFixed();
    designDrive();
    designEqualiser();
    copyToSecondChannel();
    // The clean path is delayed by the same figure, so the two stay aligned.
    latency_ = oversamplerRoundTripDelay();
}

const EngineParamSpec* DualPathBassDriveEngine::getParamInfo(EngineInfo& info)
{
    info.latency = latency_;
    return describeEngine(info, kDualPathBassDriveParams, kDualPathBassDriveParamCount, kDriveGroup);
}

void DualPathBassDriveEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kDrive:
        drive_n_ = n;
        designDrive();
        // Only the section that Drive moves is copied; the full copy is left to setSampleRate.
        channels_[1].biquads[kPreFilter].copyDesignFrom(channels_[0].biquads[kPreFilter]);
        break;
    case kBlend:
        blend_.setValue(n);
        break;
    case kGrowl:
        growl_ = n > 0.5f;
        break;
    case kBite:
        bite_ = n > 0.5f;
        break;
    case kMod:
        mod_.setValue(n);
        break;
    case kBass:
    case kMid:
    case kTreble:
        (index == kBass ? bass_n_ : index == kMid ? mid_n_ : treble_n_) = n;
        designEqualiser();
        channels_[1].biquads[kE1].copyDesignFrom(channels_[0].biquads[kE1]);
        channels_[1].biquads[kE2].copyDesignFrom(channels_[0].biquads[kE2]);
        break;
    case kLevel:
        level_.setValue((std::pow(30.0f, n) - 1.0f) * kDualPathLevelTaper);
        break;
    case kGainCalibration:
        // Uses the value in dB, not the position: 20 gives ×10. It scales the clippers' input
        // only, so the clean path keeps its level.
        calibration_ = std::pow(10.0f, value / 20.0f);  // at once, no glide
        break;
    default:
        break;
    }
}

// x and y must not overlap, because x is read again for the clean path after y has been
// overwritten.
void DualPathBassDriveEngine::runChannel(Channel& ch, const float* x, float* y, const Gains& g) const
{
    for (int n = 0; n < dsp::kBlockSize; ++n)
        y[n] = x[n] * g.drive[n];
    ch.biquads[kPreFilter].processInPlace(y);
    if (bite_)
        ch.biquads[kBiteFilter].processInPlace(y);
    if (growl_)
        ch.growl.processInPlace(y);
    alignas(16) float work1[2 * dsp::kBlockSize], work2[2 * dsp::kBlockSize];
    ch.path1.upsample(work1, y);
    // Both clippers start from the same up-sampled signal, so the copy has to be made before
    // clipper 1 overwrites work1.
    std::copy(work1, work1 + 2 * dsp::kBlockSize, work2);
    alignas(16) float path1[dsp::kBlockSize];
    clipper1_.process(work1, 2 * dsp::kBlockSize);
    ch.path1.downsample2x(path1, work1);
    ch.biquads[kP1a].processInPlace(path1);
    ch.biquads[kP1b].processInPlace(path1);
    ch.p1c.processInPlace(path1);
    clipper2_.process(work2, 2 * dsp::kBlockSize);
    // Path 2 needs its own oversampler here because the down-sampling filter remembers the signal
    // that went through it.
    ch.path2.downsample2x(y, work2);
    ch.biquads[kP2a].processInPlace(y);
    ch.biquads[kP2b].processInPlace(y);
    ch.biquads[kP2c].processInPlace(y);
    alignas(16) float clean[dsp::kBlockSize];
    std::copy(x, x + dsp::kBlockSize, clean);
    ch.path1.delayInPlace(clean);
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        const float m = g.mod[n];
        // m = 0 is path 1 alone and m = 1 is path 2 alone. With m = 0.25, Blend 0.5 and Level 1
        // the sum is 0.125 · path 2 + 0.375 · path 1 + 0.5 · clean.
        y[n] = (m * y[n] + (1.0f - m) * path1[n]) * g.wet[n] + clean[n] * g.dry[n];
    }
    ch.biquads[kE1].processInPlace(y);
    ch.biquads[kE2].processInPlace(y);
}

void DualPathBassDriveEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float drive[dsp::kBlockSize], level[dsp::kBlockSize], blend[dsp::kBlockSize],
        mod[dsp::kBlockSize], wet[dsp::kBlockSize], dry[dsp::kBlockSize];
    drive_.ramp(drive);
    level_.ramp(level);
    blend_.ramp(blend);
    mod_.ramp(mod);
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        drive[n] *= calibration_;
        wet[n] = blend[n] * level[n];
        dry[n] = (1.0f - blend[n]) * level[n];
    }
    const Gains g {drive, mod, wet, dry};
    for (int32_t c = 0; c < channelCount_; ++c) {
        Channel& ch = channels_[c];
        float* y = out[c].samples();
        alignas(16) float x[dsp::kBlockSize];
        // The copy keeps the input intact when the host passes the same buffer for input and
        // output.
        std::copy(in[c].samples(), in[c].samples() + dsp::kBlockSize, x);
        runChannel(ch, x, y, g);
        // A NaN or infinity in a recursive filter would feed itself into later blocks, so the
        // channel starts over and this block is silent.
        if (!dsp::blockIsFinite(y)) {
            ch.reset();
            std::fill(y, y + dsp::kBlockSize, 0.0f);
        }
    }
}
