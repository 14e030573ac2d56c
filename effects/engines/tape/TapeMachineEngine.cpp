/*
 * Processes each block in a fixed order: record gain, meter, pre-emphasis, saturation, de-emphasis
 * and playback gain per channel, then optional hum and noise, the playback filters, and optional
 * wow and flutter. Parameter changes either set smoothed gains that step once per block or
 * recompute the filters through updateEqualization(). That function derives coefficients from
 * speed, bias and sample rate, so the rate must reach the filters first. Hum oscillators, drift
 * generators and the wow position are shared by both channels, which keeps their modulation in
 * step.
 */
#include "effects/engines/tape/TapeMachineEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Decibels.h"
#include "effects/engines/tape/InverseSection.h"

namespace {

// The record level drives the saturation 1.3 dB hotter than the row says.
constexpr float kRecordDrive = 1.162f;
// Share of the record drive above 1 that returns as playback gain.
constexpr float kPlaybackLift = 0.07f;
constexpr float kNoiseScale = 0.0005f;   // hiss and hum at full "Noise Level"
constexpr float kNoiseThreshold = 0.01f; // "Noise Level" at or below it: no hiss or hum
// 2π · 59.998 Hz.
constexpr double kHumOmega = 376.98;
constexpr int32_t kHumCounterLimit = 1000000;
constexpr float kTapeMeterOffsetDb = 1.5f;

// One row per tape speed. Bias selects the high-pass corner and also lowers the emphasis by 9 dB
// in updateEqualization().
struct SpeedConstants
{
    float lowPassHz;
    float highPassHz[2];  // bias 0, bias 1
    float emphasisDb;
    float emphasisCorner;  // rad/s
};

constexpr SpeedConstants kSpeeds[3] = {
    {17500.0f, {24.0f, 31.0f}, 17.0f, 18220.7f},   // 2900 Hz
    {9500.0f, {19.0f, 26.0f}, 20.0f, 13508.45f},   // 2150 Hz
    {22000.0f, {36.0f, 39.5f}, 16.0f, 24503.7f},   // 3900 Hz
};

}  // namespace

// Evaluates the section directly for one value, because the drift signals yield a single value per
// block. The feedback terms are added, so a1 and a2 carry their sign already.
float TapeMachineEngine::DriftSmoother::step(float x)
{
    dsp::Biquad& s = section;
    const float y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 + s.a1 * s.y1 + s.a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    // Tiny values are stored as zero so that a decaying tail does not leave the feedback running
    // on denormal numbers.
    s.y1 = std::fabs(y) < 1e-20f ? 0.0f : y;
    return y;
}

TapeMachineEngine::TapeMachineEngine()
{
    // Setting all three fields starts the noise gain at zero with nothing to glide from.
    noise_.value = noise_.target = noise_.current = 0.0f;
    for (Channel& ch : ch_) {
        ch.meter.setPpmMode(0);
        ch.oversampler.setFactor(4);
    }
    wow_.configure(dsp::Lfo::kSine, 0.8f, 0.5f);
    wowDrift_.configure(dsp::Lfo::kRandomSteps, 0.8f, 0.5f);
    flutter_.configure(dsp::Lfo::kSine, 11.0f, 0.5f);
    flutterDrift_.configure(dsp::Lfo::kRandomSteps, 3.5f, 0.5f);
    // A sine knee above 0 to 2 (at π), linear down to −0.2, a knee to −1.9.
    saturation_.setShape(dsp::SoftClipper::kSineKnee, 2.0f, -1.9f, 0.0f, -0.2f);
    // Coefficients, hum rotations and oscillator rates are set first; reset() then brings the
    // running state to its start.
    setSampleRate(sampleRate_, 2, 2);
    reset();
}

int32_t TapeMachineEngine::reset()
{
    for (Channel& ch : ch_) {
        ch.preEmphasis.reset();
        ch.deEmphasis.reset();
        ch.playbackLowPass.reset();
        ch.playbackHighPass.reset();
        ch.lowMidDip.reset();
        ch.noiseShaping.reset();
        ch.meter.reset();
        ch.oversampler.reset();
        ch.wowLine.clear();
    }
    for (int32_t k = 0; k < kHumHarmonics; ++k) {
        // Each harmonic starts at angle 0, its peak, so the first hum sample is 0.3 + 0.0525 +
        // 0.021 + 0.015 = 0.3885.
        humCos_[k] = 1.0;
        humSin_[k] = 0.0;
        humCounter_[k] = 0;
    }
    for (dsp::Lfo* lfo : {&wow_, &wowDrift_, &flutter_, &flutterDrift_}) {
        lfo->phase = 0;
        lfo->tick();
    }
    wowSmoother_.section.reset();
    flutterSmoother_.section.reset();
    wowPosition_ = 0;
    return 0;
}

void TapeMachineEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // A zero, negative, infinite or NaN rate leaves the previous one in force, while the channel
    // count is still updated.
    if (sampleRate > 0.0f && std::isfinite(sampleRate))
        sampleRate_ = sampleRate;
    channels_ = engineChannels(inputChannels);
    for (Channel& ch : ch_) {
        for (dsp::OnePoleFilter* f : {&ch.preEmphasis, &ch.deEmphasis, &ch.playbackLowPass, &ch.playbackHighPass})
            f->sampleRate = sampleRate_;
        ch.lowMidDip.sampleRate = sampleRate_;
        ch.noiseShaping.sampleRate = sampleRate_;
        ch.meter.setSampleRate(sampleRate_);
    }
    for (int32_t k = 0; k < kHumHarmonics; ++k) {
        // The angle one harmonic turns per sample: at 44100 Hz the fundamental advances about
        // 0.00855 rad, the second harmonic twice that.
        const double w = double(k + 1) * kHumOmega / double(sampleRate_);
        humRotCos_[k] = std::cos(w);
        humRotSin_[k] = std::sin(w);
    }
    // Has to follow the loop above, since the filters turn corner frequencies into coefficients
    // using their own sampleRate.
    updateEqualization();
    for (dsp::Lfo* lfo : {&wow_, &wowDrift_, &flutter_, &flutterDrift_})
        lfo->setSampleRate(sampleRate_);
    // The smoothers step once per block, so they are designed at the block rate. With the audio
    // rate here, their cutoffs would come out kBlockSize times too low.
    const float blockRate = sampleRate_ / float(dsp::kBlockSize);
    wowSmoother_.section.sampleRate = blockRate;
    wowSmoother_.section.setLowPass(1.7f, 1.2f);
    flutterSmoother_.section.sampleRate = blockRate;
    flutterSmoother_.section.setLowPass(2.5f, 1.0f);
}

void TapeMachineEngine::updateEqualization()
{
    // The clamp keeps the table lookup in range whatever speed_ holds.
    const SpeedConstants& s = kSpeeds[std::clamp(speed_, 0, 2)];
    Channel& ch = ch_[0];
    ch.noiseShaping.setPeak(8.0f, 96.0f, bias_ == 0 ? 0.3f : 0.35f);
    if (bias_ == 0)
        ch.lowMidDip.setPeak(-1.4f, 340.0f, 0.45f);
    else
        ch.lowMidDip.setPeak(-0.7f, 370.0f, 0.4f);
    ch.playbackLowPass.setLowPassMatched(s.lowPassHz);
    ch.playbackHighPass.setHighPass(s.highPassHz[bias_ == 0 ? 0 : 1]);
    // Speed 0 gives 17 dB, a factor of about 7.08, with bias 0, and 8 dB, about 2.51, with bias 1.
    const float f = dsp::dbToGain(bias_ == 1 ? s.emphasisDb - 9.0f : s.emphasisDb);
    // Scaling the corner by f puts the zero at the corner and the pole f times higher: gain is 1
    // at low frequencies and f at high ones.
    const float cf = s.emphasisCorner * f;
    // (f·s + c·f)/(s + c·f) and its exact inverse (s + c·f)/(f·s + c·f),
    // realised as the digital section's inverse so that the pair cancels.
    ch.preEmphasis.setFromAnalogMatched(f, cf, 1.0f, cf);
    // Reads the finished pre-emphasis coefficients, so it must come after they are set.
    setInverseSection(ch.deEmphasis, ch.preEmphasis);

    // Both channels share one response, so the design runs once and only its coefficients are
    // copied.
    Channel& other = ch_[1];
    other.preEmphasis.copyCoefficientsFrom(ch.preEmphasis);
    other.deEmphasis.copyCoefficientsFrom(ch.deEmphasis);
    other.playbackLowPass.copyCoefficientsFrom(ch.playbackLowPass);
    other.playbackHighPass.copyCoefficientsFrom(ch.playbackHighPass);
    other.lowMidDip.copyCoefficientsFrom(ch.lowMidDip);
    other.noiseShaping.copyCoefficientsFrom(ch.noiseShaping);
}

int32_t TapeMachineEngine::latency() const
{
    // Does not depend on activeState, because the bypass path in process() keeps the same delay.
    return oversampling_ ? ch_[0].oversampler.latency() : 0;
}

const EngineParamSpec* TapeMachineEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kTapeMachineParams, kTapeMachineParamCount, kTapeGroup);
    info.latency = latency();
    return kTapeMachineParams;
}

void TapeMachineEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case kRecLevel:
        record_.setValue(dsp::dbToGain(value));
        break;
    case kPlaybackLevel:
        playback_.setValue(dsp::dbToGain(value));
        break;
    case kTapeSpeed:
        speed_ = int32_t(value);
        updateEqualization();
        break;
    case kBias:
        bias_ = int32_t(value);
        updateEqualization();
        break;
    case kNoiseLevel:
        noise_.setValue(position * kNoiseScale);
        noiseOn_ = value > kNoiseThreshold;
        break;
    case kVuPpm:
        for (Channel& ch : ch_)
            ch.meter.setPpmMode(value >= 0.5f ? 1 : 0);
        break;
    case kWowFlutter:
        // Squaring gives finer control near zero: half travel yields a depth of 0.25.
        wowDepth_ = position * position;
        break;
    case kMeterCalibration:
        for (Channel& ch : ch_)
            ch.meter.setCalibration(value);
        break;
    case kMeterFullScale:
        // The 1.5 dB added here is subtracted again in getMeterValue().
        for (Channel& ch : ch_)
            ch.meter.inputGain = dsp::dbToGain(value + kTapeMeterOffsetDb);
        break;
    case kOversampling: {
        const bool on = value > 0.5f;
        // History is cleared only on the change from off to on; repeating "on" must not interrupt
        // running audio.
        if (on && !oversampling_)
            for (Channel& ch : ch_)
                ch.oversampler.reset();
        oversampling_ = on;
        break;
    }
    case kBlend:
        blend_.setValue(position);
        break;
    default:
        break;
    }
}

// Both paths use the same curve. The wide path shapes at four times the rate to reduce aliasing,
// and its buffer size relies on the factor 4 set in the constructor.
void TapeMachineEngine::saturate(Channel& ch, float* y)
{
    if (!oversampling_) {
        saturation_.process(y, dsp::kBlockSize);
        return;
    }
    alignas(16) float wide[4 * dsp::kBlockSize];
    ch.oversampler.upsample(wide, y);
    saturation_.process(wide, 4 * dsp::kBlockSize);
    ch.oversampler.downsample4x(y, wide);
}

void TapeMachineEngine::addNoise(dsp::SignalBuffer* out)
{
    // The hum is computed once per block and reused, so its phase advances equally in mono and
    // stereo.
    dsp::SignalBuffer hum;
    for (int32_t n = 0; n < dsp::kBlockSize; ++n) {
        double h = 0.0;
        for (int32_t k = 0; k < kHumHarmonics; ++k) {
            h += kHumAmplitudes[k] * humCos_[k];
            // Rotates the phasor by the angle-sum formulas. Both results need the old cosine and
            // sine, hence the temporaries.
            const double c = humCos_[k] * humRotCos_[k] - humSin_[k] * humRotSin_[k];
            const double s = humSin_[k] * humRotCos_[k] + humCos_[k] * humRotSin_[k];
            humCos_[k] = c;
            humSin_[k] = s;
            // The rotation's rounding would let the phasor's length drift:
            // after a while it restarts from an exact (1, 0) near its peak.
            if (humCounter_[k] >= kHumCounterLimit && c > 0.96) {
                humCos_[k] = 1.0;
                humSin_[k] = 0.0;
                humCounter_[k] = 0;
            }
        }
        hum[n] = float(h);
    }
    // The counter stops growing at the limit, so it cannot overflow in long sessions. One million
    // samples last about 22.7 s at 44100 Hz.
    for (int32_t k = 0; k < kHumHarmonics; ++k)
        if (humCounter_[k] < kHumCounterLimit)
            humCounter_[k] += dsp::kBlockSize;
    // Stepped once, outside the channel loop, so both channels get the same gain and the glide
    // does not run twice as fast in stereo.
    const float gain = noise_.step();
    for (int32_t c = 0; c < channels_; ++c) {
        dsp::SignalBuffer h;
        h.fill(2);
        if (c == 0)
            dsp::blockAdd(h.samples(), hum.samples());
        else
            dsp::blockSubtract(h.samples(), hum.samples());  // the hum in opposite polarity
        ch_[c].noiseShaping.processInPlace(h.samples());
        dsp::blockAddScaled(out[c].samples(), h.samples(), gain);
    }
}

void TapeMachineEngine::applyWowAndFlutter(dsp::SignalBuffer* out)
{
    // Smoothed random steps shift the oscillator rates, so the motion is not strictly periodic: m1
    // = 0.5 moves wow from 0.8 to 0.9 Hz.
    const float r1 = wowDrift_.tick();
    const float m1 = wowSmoother_.step(r1);
    wow_.setRate(0.8f + 0.2f * m1);
    const float A = wow_.tick();
    const float r2 = flutterDrift_.tick();
    const float m2 = flutterSmoother_.step(r2);
    flutter_.setRate(11.0f + 1.6f * m2);
    const float B = flutter_.tick();
    // Delay in samples. The offsets 1.05 and 1.02 keep both terms positive for oscillator values
    // down to -1. With A = B = 0, full depth and 44100 Hz, it is 0.00756 s, about 333 samples; the
    // floor is one sample.
    const float D = std::max(1.0f, ((B + 1.05f) * 0.0004f + (A + 1.02f) * 0.007f) * wowDepth_ * sampleRate_);
    int32_t end = wowPosition_;
    // Each channel starts from the same wowPosition_, and the end position is stored only after
    // the loop. Updating it inside would start the second channel where the first one ended.
    for (int32_t c = 0; c < channels_; ++c) {
        ch_[c].wowLine.write16(out[c].samples());
        end = ch_[c].wowLine.readCubic(out[c].samples(), wowPosition_, D, 1.0f);
    }
    wowPosition_ = end;
}

void TapeMachineEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // The bypass keeps the oversampler's delay, so the reported latency stays true and the signal
    // does not jump in time when the tape stops.
    if (activeState == 0) {
        for (int32_t c = 0; c < channels_; ++c) {
            ch_[c].meter.decayOneBlock();
            if (oversampling_)
                ch_[c].oversampler.bypassWithLatency(out[c].samples(), in[c].samples());
            else
                out[c].copyFrom(in[c]);
        }
        return;
    }

    const float e = record_.step() * kRecordDrive;
    const float playback = playback_.step();
    // Only drive above 1 adds lift: at 0 dB record level e is 1.162, which raises playback by 0.07
    // · 0.162, about 1.1 %.
    playbackFactor_ = e > 1.0f ? playback * (1.0f + kPlaybackLift * (e - 1.0f)) : playback;
    for (int32_t c = 0; c < channels_; ++c) {
        Channel& ch = ch_[c];
        float* y = out[c].samples();
        dsp::blockCopyScaled(y, in[c].samples(), e);
        // Measured after the record gain but before the pre-emphasis, so treble boost does not
        // inflate the reading.
        ch.meter.processBlock(y);
        ch.preEmphasis.processInPlace(y);
        saturate(ch, y);
        ch.deEmphasis.processInPlace(y);
        dsp::blockScale(y, playbackFactor_);
    }
    // Added ahead of the playback filters and the wow line, so hiss and hum are coloured and
    // modulated along with the signal.
    if (noiseOn_)
        addNoise(out);
    for (int32_t c = 0; c < channels_; ++c) {
        Channel& ch = ch_[c];
        float* y = out[c].samples();
        ch.playbackLowPass.processInPlace(y);
        ch.playbackHighPass.processInPlace(y);
        ch.lowMidDip.processInPlace(y);
    }
    if (wowDepth_ > 0.0f)
        applyWowAndFlutter(out);

    for (int32_t c = 0; c < channels_; ++c)
        if (!dsp::blockIsFinite(out[c].samples())) {
            // A NaN or infinity would circulate in the recursive filters indefinitely. One reset
            // clears both channels, so the search can stop.
            reset();
            break;
        }
}

float TapeMachineEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    if (kind != 0 && kind != 1)
        return 0.0f;
    const dsp::LevelMeter& m = ch_[kind == 1 && channels_ >= 2 ? 1 : 0].meter;
    // A meter value of 1 reads -1.5 dB; the threshold also keeps zero out of log10.
    return m.value >= 1e-4f ? 20.0f * std::log10(m.value) - kTapeMeterOffsetDb : -10000.0f - kTapeMeterOffsetDb;
}

void TapeMachineEngine::decayMeters(int32_t elapsedMs)
{
    for (Channel& ch : ch_)
        ch.meter.decayMs(elapsedMs);
}

EffectEngine* createTapeMachineEngine()
{
    // Returns null on allocation failure rather than throwing.
    return new (std::nothrow) TapeMachineEngine;
}
