/*
 * Two octavers derive lower octaves from a filtered copy of the input, whose swings clock a pair
 * of flip-flops. The first engine multiplies the input by the flip-flop outputs, so the octaves
 * keep the input's dynamics; the second filters the raw squares and sets their level from an RMS
 * envelope. In both, setUpVoices fixes the rate-dependent values, applyParameter sets targets, and
 * process runs each channel through its own voice, gliding gains once per block. Output and input
 * must be separate buffers, since a voice uses its output as detector workspace and reads the
 * input again later.
 */
#include "effects/engines/pitch/OctaverEngines.h"

#include <cmath>
#include <new>

#include "effects/dsp/AntiDenormalNoise.h"
#include "effects/dsp/Decibels.h"
#include "effects/dsp/LevelMeter.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/BlockFollow.h"

namespace {

// What the octave and dry paths keep at their minimum: −80 dB.
constexpr float kLeak = 0.0001f;
// The trigger re-arms once the upper tracker exceeds this.
constexpr float kArmLevel = 0.002f;
// Trackers drift towards the signal at this share of α when it does not
// push them.
constexpr float kDrift = 0.018f;

float ePower(float x)
{
    // With x = −k / rate this is the share left after one sample of a decay with time constant 1/k
    // seconds.
    return std::pow(dsp::kMeterE, x);
}

void runSections(float* block, dsp::Biquad& a, dsp::Biquad& b)
{
    a.processInPlace(block);
    b.processInPlace(block);
}

}  // namespace

// ---- ring-modulating octaver ----------------------------------------------

Octaver2Engine::Octaver2Engine()
{
    setUpVoices();
    reset();
}

// Sets every section's rate before designing it, and calls designTone last because the tone
// sections need that rate too. Gains, trackers and flip-flops are left alone.
void Octaver2Engine::setUpVoices()
{
    for (Voice& v : voices_) {
        for (dsp::Biquad* f : {&v.bandPass, &v.lowPass, &v.trigger, &v.oct1LowPass, &v.oct1Tone,
                               &v.oct2LowPass, &v.oct2Tone})
            f->sampleRate = sampleRate_;
        // Centre 555 rad/s (about 88 Hz), very broad.
        v.bandPass.setFromAnalog(0.0f, 3085.0f, 0.0f, 1.0f, 3184.8997f, 308190.56f);
        // About 681 Hz, Q about 1.48.
        v.lowPass.setFromAnalog(0.0f, 0.0f, 1.0f, 5.4667101e-8f, 1.5792591e-4f, 0.9999991f);
        v.trigger.setFromAnalog(0.0f, 6.8e-4f, 1.0f, 1.1e-8f, 1.35e-3f, 1.0f);
    }
    // A time constant of 1 ms: about 0.0224 per sample at 44100 Hz.
    alpha_ = 1.0f - ePower(-1000.0f / sampleRate_);
    designTone();
}

void Octaver2Engine::designTone()
{
    Voice& v = voices_[0];
    // The tone moves this low-pass corner from a third to three times its middle: about 113, 340
    // and 1020 Hz. The second octave's corner goes from half to double: about 80, 159 and 318 Hz.
    const float a = std::pow(3.0f, 2.0f * tone_ - 1.0f) * 2136.22f;  // rad/s
    const float b = std::pow(2.0f, 2.0f * tone_ - 1.0f) * 998.997f;  // rad/s
    v.oct1LowPass.setFromAnalog(0.0f, 0.0f, 1.0f, 2.491e-7f, 3.3722e-4f, 1.0f);  // about 319 Hz
    // s/(s + 94.245) · a/(s + a): a high-pass at 15 Hz followed by the tone low-pass. The second
    // octave uses 10 Hz in the same form.
    v.oct1Tone.setFromFirstOrderPair(1.0f, 0.0f, 1.0f, 94.245f, 0.0f, a, 1.0f, a);
    v.oct2LowPass.setFromAnalog(0.0f, 0.0f, 1.0f, 1.1276e-6f, 7.1743e-4f, 1.0f);  // about 150 Hz
    v.oct2Tone.setFromFirstOrderPair(1.0f, 0.0f, 1.0f, 62.83f, 0.0f, b, 1.0f, b);
    // Both voices share one tone setting, so the sections are designed once on voice 0 and copied.
    voices_[1].oct1LowPass.copyCoefficientsFrom(v.oct1LowPass);
    voices_[1].oct1Tone.copyCoefficientsFrom(v.oct1Tone);
    voices_[1].oct2LowPass.copyCoefficientsFrom(v.oct2LowPass);
    voices_[1].oct2Tone.copyCoefficientsFrom(v.oct2Tone);
}

// Clears signal history only; the gains and their targets survive, so settings need not be sent
// again.
int32_t Octaver2Engine::reset()
{
    for (Voice& v : voices_) {
        for (dsp::Biquad* f : {&v.bandPass, &v.lowPass, &v.trigger, &v.oct1LowPass, &v.oct1Tone,
                               &v.oct2LowPass, &v.oct2Tone})
            f->reset();
        v.flips = pitch::FlipFlops{};
        v.upper = 0.0f;
        v.lower = 0.0f;
    }
    return 0;
}

void Octaver2Engine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // Stored before the rate test, so a new channel count is taken even if the rate is unchanged
    // or refused. The negated comparison also turns away a NaN.
    channels_ = engineChannels(inputChannels);
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate) || sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    setUpVoices();
}

void Octaver2Engine::applyParameter(int32_t index, float value, float n)
{
    for (Voice& v : voices_) {
        switch (index) {
        // The levels arrive in decibels through value, −20 giving 0.1, whereas the tone below uses
        // n.
        case 1: v.oct1Target = dsp::dbToGain(value); break;
        case 2: v.oct2Target = dsp::dbToGain(value); break;
        case 3: v.dryTarget = dsp::dbToGain(value); break;
        default: break;
        }
    }
    if (index == 0) {
        tone_ = n;
        designTone();
    }
}

void Octaver2Engine::runVoice(Voice& v, float* y, const float* x)
{
    alignas(16) float u[dsp::kBlockSize];
    alignas(16) float w[dsp::kBlockSize];
    alignas(16) float z[dsp::kBlockSize];
    // The noise goes only into the detector's copy; x itself stays clean for the multiplications
    // and the dry path.
    for (int i = 0; i < dsp::kBlockSize; ++i)
        u[i] = x[i] + dsp::antiDenormalNoiseBlock[i];
    v.bandPass.process(y, u);
    v.lowPass.processInPlace(y);
    v.trigger.process(w, y);

    float upper = v.upper, lower = v.lower;
    for (int i = 0; i < dsp::kBlockSize; ++i) {
        const float s = w[i];
        if (s > upper) {
            // At 44100 Hz a first sample of 0.1 lifts the tracker from 0 to 0.00224, just enough
            // to arm.
            upper += (s - upper) * alpha_;
            if (upper > kArmLevel)
                v.flips.armed = true;
        } else {
            // The slow drift, a time constant of about 56 ms, lets the tracker come down after a
            // loud note so that quieter peaks can push it again.
            upper += (s - upper) * kDrift * alpha_;
        }
        if (s < lower) {
            lower += (s - lower) * alpha_;
            // Arming happens at upper peaks and firing at lower ones, so ripple on one side alone
            // cannot arm and fire in turn. Signals whose upper tracker stays at or below kArmLevel
            // do not arm it.
            if (v.flips.armed)
                v.flips.fire();
        } else {
            lower += (s - lower) * kDrift * alpha_;
        }
        y[i] = v.flips.f1;
        z[i] = v.flips.f2;
    }
    v.upper = upper;
    v.lower = lower;

    // The squares ring-modulate the clean input: the −200 dB noise keeps the
    // detector filters out of subnormals and would otherwise leave a silent
    // input a faint noise instead of silence.
    for (int i = 0; i < dsp::kBlockSize; ++i)
        y[i] *= x[i];
    runSections(y, v.oct1LowPass, v.oct1Tone);
    // Needs the finished first octave in y: the second flip-flop multiplies that filtered signal,
    // not the input, to go down once more.
    for (int i = 0; i < dsp::kBlockSize; ++i)
        z[i] *= y[i];
    runSections(z, v.oct2LowPass, v.oct2Tone);

    followTarget(v.oct1, v.oct1Target, kFollowShare);
    followTarget(v.oct2, v.oct2Target, kFollowShare);
    followTarget(v.dry, v.dryTarget, kFollowShare);
    // The leak is added to local copies; added to the gliding gains themselves it would build up
    // from block to block.
    const float g1 = v.oct1 + kLeak, g2 = v.oct2 + kLeak, gd = v.dry + kLeak;
    for (int i = 0; i < dsp::kBlockSize; ++i)
        y[i] = g1 * y[i] + g2 * z[i] + gd * x[i];
}

void Octaver2Engine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    for (int32_t c = 0; c < channels_; ++c)
        runVoice(voices_[c], out[c].samples(), in[c].samples());
}

// ---- dynamic octaver --------------------------------------------------------

OctaverEngine::OctaverEngine()
{
    setUpVoices();
    reset();
}

void OctaverEngine::setUpVoices()
{
    for (Voice& v : voices_) {
        for (dsp::OnePoleFilter* f : {&v.detectorHighPass, &v.outputLowPass, &v.outputHighPass})
            f->sampleRate = sampleRate_;
        for (dsp::Biquad* f : {&v.detectorLowPass, &v.oct1Tone, &v.oct2Tone})
            f->sampleRate = sampleRate_;
        v.detectorHighPass.setHighPass(80.0f);
        v.detectorLowPass.setLowPass(80.0f, 1.2f);
        v.outputLowPass.setLowPass(450.0f);
        v.outputHighPass.setHighPass(25.0f);
    }
    // Used once per block on the RMS value, not per sample, so the envelope's real speed also
    // depends on the block size.
    envAttack_ = 1.0f - ePower(-4000.0f / sampleRate_);
    envRelease_ = 1.0f - ePower(-1600.0f / sampleRate_);
    // The detector's peak trackers rise with a 4 ms time constant and fall towards zero with 10
    // ms.
    alpha_ = 1.0f - ePower(-250.0f / sampleRate_);
    beta_ = ePower(-100.0f / sampleRate_);
    designTone();
}

void OctaverEngine::designTone()
{
    for (Voice& v : voices_) {
        // The corners run from 112.5 over 450 to 1800 Hz for the first octave and from 60 over 120
        // to 240 Hz for the second.
        v.oct1Tone.setLowPass(112.5f * std::pow(16.0f, tone_), 1.4f);
        v.oct2Tone.setLowPass(60.0f * std::pow(4.0f, tone_), 1.4f);
    }
}

int32_t OctaverEngine::reset()
{
    for (Voice& v : voices_) {
        for (dsp::OnePoleFilter* f : {&v.detectorHighPass, &v.outputLowPass, &v.outputHighPass})
            f->reset();
        for (dsp::Biquad* f : {&v.detectorLowPass, &v.oct1Tone, &v.oct2Tone})
            f->reset();
        v.flips = pitch::FlipFlops{};
        v.envelope = 0.0f;
        v.positive = 0.0f;
        v.negative = 0.0f;
    }
    return 0;
}

void OctaverEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = engineChannels(inputChannels);
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate) || sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    setUpVoices();
}

void OctaverEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case 0:
        tone_ = n;
        designTone();
        break;
    case 1:
        // Around an RMS of 10^−1.5 the level stays; above 0 expands, below compresses.
        exponent_ = std::pow(4.0f, value);
        // For value 0.5 the exponent is 2 and the scale 31.6: an envelope of 0.0316 stays 0.0316,
        // while 0.1 becomes 0.316. For −0.5 the same 0.1 becomes about 0.056.
        scale_ = std::pow(10.0f, (exponent_ - 1.0f) * 1.5f);
        break;
    default:
        for (Voice& v : voices_) {
            if (index == 2)
                v.oct1Target = dsp::dbToGain(value);
            else if (index == 3)
                v.oct2Target = dsp::dbToGain(value);
            else if (index == 4)
                v.levelTarget = dsp::dbToGain(value);
        }
        break;
    }
}

// Gets the level and the pitch separately: the envelope from the unfiltered input, the flip-flop
// clock from a narrow band around 80 Hz. The two meet again when the squares are scaled.
void OctaverEngine::runVoice(Voice& v, float* y, const float* x)
{
    float sum = 0.0f;
    for (int i = 0; i < dsp::kBlockSize; ++i)
        sum += x[i] * x[i];
    const float r = std::sqrt(sum / float(dsp::kBlockSize));
    v.envelope += (r - v.envelope) * (r > v.envelope ? envAttack_ : envRelease_);
    // Without this a single NaN or infinity in the input would stay in the recursive envelope for
    // good.
    if (!std::isfinite(v.envelope))
        v.envelope = 0.0f;

    v.detectorHighPass.process(y, x);
    v.detectorLowPass.processInPlace(y);

    alignas(16) float z[dsp::kBlockSize];
    float p = v.positive, q = v.negative;
    for (int i = 0; i < dsp::kBlockSize; ++i) {
        const float d = y[i];
        // The 1.4 lets a peak trigger from about 71 % of the tracker: with p = 0.7 anything above
        // 0.5 counts. Between 0.5 and 0.7 the step is negative and draws p down to the signal.
        if (1.4f * d > p) {
            p += (d - p) * alpha_;
            if (v.flips.armed)
                v.flips.fire();
        } else {
            p *= beta_;
        }
        if (1.4f * d < q) {
            q += (d - q) * alpha_;
            // Only a negative peak arms and only a positive one fires, so ripple within one
            // half-wave does not clock the flip-flops twice. p stays at or above zero and q at or
            // below it.
            v.flips.armed = true;
        } else {
            q *= beta_;
        }
        y[i] = v.flips.f1;
        z[i] = v.flips.f2;
    }
    v.positive = p;
    v.negative = q;

    // The exponent is positive, so a zero envelope gives zero and silence mutes the squares even
    // though the flip-flops hold their last state.
    const float c = std::pow(v.envelope, exponent_) * scale_;
    followTarget(v.oct1, v.oct1Target, kFollowShare);
    for (int i = 0; i < dsp::kBlockSize; ++i)
        y[i] *= v.oct1 * c;
    v.oct1Tone.processInPlace(y);
    followTarget(v.oct2, v.oct2Target, kFollowShare);
    for (int i = 0; i < dsp::kBlockSize; ++i)
        z[i] *= v.oct2 * c;
    v.oct2Tone.processInPlace(z);
    for (int i = 0; i < dsp::kBlockSize; ++i)
        y[i] += z[i];
    v.outputHighPass.processInPlace(y);
    v.outputLowPass.processInPlace(y);
    followTarget(v.level, v.levelTarget, kFollowShare);
    // The input is added at full share, so the level control scales dry and octaves together.
    for (int i = 0; i < dsp::kBlockSize; ++i)
        y[i] = v.level * (x[i] + y[i]);
}

void OctaverEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    for (int32_t c = 0; c < channels_; ++c)
        runVoice(voices_[c], out[c].samples(), in[c].samples());
}

EffectEngine* createOctaverEngine()
{
    // Answers null when memory runs out instead of throwing; the caller has to check for it and
    // owns the engine.
    return new (std::nothrow) OctaverEngine();
}
