/*
 * Each channel is boosted, filtered, clipped at twice the rate and filtered again, then blended
 * with an equally delayed clean copy before the tone controls act on both. Filters are designed in
 * channel 0 only and copied to channel 1, so each design call has to be followed by
 * copyToSecondChannel(). The drive setting acts in two places that must agree: a shelf in the
 * chain and the input gain that process() computes from stageGain_.
 */
#include "effects/engines/drive/BassPreampDriveEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/ImpulseDelay.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

constexpr float kPreampFeedbackOhms = 330000.0f;
constexpr float kPreampLevelTaper = 0.03448276f;  // 1/29
constexpr float kPreampWetScale = 0.6666667f;

}  // namespace

// The oversampler is cleared too, since it also delays the clean path.
void BassPreampDriveEngine::Channel::reset()
{
    for (dsp::Biquad& b : biquads)
        b.reset();
    for (dsp::OnePoleFilter& f : firstOrder)
        f.reset();
    oversampler.reset();
}

BassPreampDriveEngine::BassPreampDriveEngine()
{
    level_.settle(1.0f);
    blend_.settle(0.0f);  // only the clean signal until a preset sets Blend
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 4.0f, -4.0f, 3.2f, -3.2f);
    // setSampleRate() returns early on an unchanged rate; zero makes sure this first call designs
    // the filters.
    sampleRate_ = 0.0f;
    setSampleRate(44100.0f, 1, 1);
}

float BassPreampDriveEngine::driveResistance(float n)
{
    // The square root makes the resistance fall fastest at the start: 103300 at 0, 53300 at 0.25
    // and 3300 at 1.
    return (1.0f - std::sqrt(n)) * 100000.0f + 3300.0f;
}

float BassPreampDriveEngine::trebleCorner(float n)
{
    // The corner is lowest, 700 Hz, at the centre and rises alike towards both ends: 1980 Hz at
    // 0.25 or 0.75, 5600 Hz at 0 or 1.
    return 700.0f * std::pow(8.0f, 2.0f * std::fabs(n - 0.5f));
}

void BassPreampDriveEngine::designFixed()
{
    Channel& ch = channels_[0];
    ch.biquads[kV1].setFromAnalog(1.0f, 406.46906f, 2.02721e7f, 1.0f, 899.8073f, 123503.76f);
    // No constant term in the numerator, so DC stops here, after kV1 has raised the lowest
    // frequencies about 164 times.
    ch.biquads[kV2].setFromAnalog(1.0f, 957.1673f, 0.0f, 1.0f, 27075.4f, 71414064.0f);
    ch.biquads[kW1].setFromAnalog(0.0f, 0.0f, 10.34f, 4.4904553e-8f, 0.00087975536f, 58.754f);
    ch.biquads[kW2].setFromAnalog(0.0f, 0.0f, 1.0f, 2.87496e-9f, 7.92e-5f, 1.0f);
    ch.biquads[kW3].setFromAnalog(1.410376e-7f, 0.0004278f, 1.0f, 1.410376e-7f, 0.0014618f, 1.0f);  // −10.7 dB at 424 Hz
    ch.firstOrder[kW4].setFromAnalog(1.0f, 2126.57f, 1.0f, 544.36f);
    ch.firstOrder[kW5].setHighPass(40.0f);
}

void BassPreampDriveEngine::designDrive()
{
    const float r = driveResistance(drive_n_);
    // Set before the shelf, whose coefficients use it. Together with the input gain, lows are
    // raised by G and the far highs by 1; the shelf's pole stays at 2.19 kHz for any drive.
    stageGain_ = (r + kPreampFeedbackOhms) / r;  // 4.19 to 101, at once
    // Gain 1 at low and 1/G at high frequencies.
    channels_[0].firstOrder[kDriveShelf].setFromAnalog(7.26e-5f * r, r + kPreampFeedbackOhms, 7.26e-5f * r * stageGain_,
                                                       r * stageGain_);
}

void BassPreampDriveEngine::designTone()
{
    Channel& ch = channels_[0];
    // Presence moves a peak that is flat at both extremes: from 581 Hz and 12 dB at 0 to 3.25 kHz
    // and 30 dB at 1.
    const float a = 1.0f - std::pow(presence_n_, 0.42f);
    const float c2 = 7.26e-8f * a + 2.3958e-9f;
    const float c1 = 0.001f * a;
    ch.biquads[kPresenceFilter].setFromAnalog(c2, c1 + 0.0034056f, 1.0f, c2, c1 + 1.056e-4f, 1.0f);
    // The middle position gives a factor of 1 for both shelves; the ends reach 7.9 times for bass
    // and 7.1 for treble, or their inverses. The mid peak spans ±15 dB.
    ch.biquads[kE1].setDualShelf(40.0f, std::pow(10.0f, (bass_n_ - 0.5f) * 1.8f), trebleCorner(treble_n_),
                                 std::pow(10.0f, (treble_n_ - 0.5f) * 1.7f));
    ch.biquads[kE2].setPeak((mid_n_ - 0.5f) * 30.0f, 500.0f, 0.8f);
}

void BassPreampDriveEngine::copyToSecondChannel()
{
    // The bounds here and below are the numbers of filters in a channel; a filter added to the
    // enums needs them raised, or channel 1 would keep an undesigned one.
    for (int k = 0; k < 8; ++k)
        channels_[1].biquads[k].copyDesignFrom(channels_[0].biquads[k]);
    for (int k = 0; k < 3; ++k)
        channels_[1].firstOrder[k].copyDesignFrom(channels_[0].firstOrder[k]);
}

int32_t BassPreampDriveEngine::reset()
{
    for (Channel& ch : channels_)
        ch.reset();
    return 0;
}

void BassPreampDriveEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channelCount_ = engineChannels(inputChannels);
    // The channel count above is updated even if the rate is unchanged or unusable.
    if (!(sampleRate > 0.0f) || sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    for (Channel& ch : channels_) {
        for (dsp::Biquad& b : ch.biquads)
            b.sampleRate = sampleRate;
        for (dsp::OnePoleFilter& f : ch.firstOrder)
            f.sampleRate = sampleRate;
    }
    designFixed();
    designDrive();
    designTone();
    copyToSecondChannel();
    // The clean path is delayed by the same figure, so the two stay aligned.
    latency_ = oversamplerRoundTripDelay();
}

const EngineParamSpec* BassPreampDriveEngine::getParamInfo(EngineInfo& info)
{
    info.latency = latency_;
    return describeEngine(info, kBassPreampDriveParams, kBassPreampDriveParamCount, kDriveGroup);
}

void BassPreampDriveEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kDrive:
        drive_n_ = n;
        designDrive();
        copyToSecondChannel();
        break;
    case kBass:
    case kMid:
    case kTreble:
    case kPresence:
        (index == kBass ? bass_n_ : index == kMid ? mid_n_ : index == kTreble ? treble_n_ : presence_n_) = n;
        designTone();
        copyToSecondChannel();
        break;
    case kBlend:
        blend_.setValue(n);
        break;
    case kLevel:
        // Exponential taper: half travel gives 0.31, not 1.
        level_.setValue(2.0f * (std::pow(30.0f, n) - 1.0f) * kPreampLevelTaper);  // 0 to 2
        break;
    case kGainCalibration:
        calibration_ = std::pow(10.0f, value / 20.0f);
        break;
    default:
        break;
    }
}

void BassPreampDriveEngine::runChannel(Channel& ch, const float* x, float* y, float inputGain, const float* wet,
                                       const float* dry) const
{
    // y is the working buffer from here on, so x must be separate memory: the clean path reads it
    // again after the clipper.
    dsp::blockCopyScaled(y, x, inputGain);
    ch.biquads[kV1].processInPlace(y);
    ch.biquads[kV2].processInPlace(y);
    ch.biquads[kPresenceFilter].processInPlace(y);
    ch.firstOrder[kDriveShelf].processInPlace(y);
    alignas(16) float work[2 * dsp::kBlockSize];
    ch.oversampler.upsample(work, y);
    clipper_.process(work, 2 * dsp::kBlockSize);
    ch.oversampler.downsample2x(y, work);
    for (int k : {kW1, kW2, kW3})
        ch.biquads[k].processInPlace(y);
    ch.firstOrder[kW4].processInPlace(y);
    ch.firstOrder[kW5].processInPlace(y);
    alignas(16) float clean[dsp::kBlockSize];
    std::copy(x, x + dsp::kBlockSize, clean);
    // Uses the channel's own oversampler, so the clean copy lines up with the clipped signal and
    // the blend does not comb.
    ch.oversampler.delayInPlace(clean);
    for (int n = 0; n < dsp::kBlockSize; ++n)
        y[n] = y[n] * wet[n] + clean[n] * dry[n];
    ch.biquads[kE1].processInPlace(y);
    ch.biquads[kE2].processInPlace(y);
}

void BassPreampDriveEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float level[dsp::kBlockSize], blend[dsp::kBlockSize], wet[dsp::kBlockSize], dry[dsp::kBlockSize];
    // Drawn once outside the channel loop, so both channels follow the same curves.
    level_.ramp(level);
    blend_.ramp(blend);
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        wet[n] = blend[n] * level[n] * kPreampWetScale;
        dry[n] = (1.0f - blend[n]) * level[n];
    }
    // Runs from about 12.6 at no drive to 303 at full, with calibration at 1, against clipper
    // limits of ±4.
    const float inputGain = 3.0f * stageGain_ * calibration_;
    for (int32_t c = 0; c < channelCount_; ++c) {
        Channel& ch = channels_[c];
        float* y = out[c].samples();
        alignas(16) float x[dsp::kBlockSize];
        // Copied first, so the output may share the input's buffer.
        std::copy(in[c].samples(), in[c].samples() + dsp::kBlockSize, x);
        runChannel(ch, x, y, inputGain, wet, dry);
        // A non-finite value would stay in the recursive filters, so the channel's memory is
        // cleared and this block is silenced; the other channel is untouched.
        if (!dsp::blockIsFinite(y)) {
            ch.reset();
            std::fill(y, y + dsp::kBlockSize, 0.0f);
        }
    }
}
