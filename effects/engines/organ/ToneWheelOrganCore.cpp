/*
 * Each 16-sample block is built from all 91 wheels, and the wheel levels come from a resistance
 * model of the pressed keys. applyEvent only changes key states and starts a click; recompute then
 * turns keys, drawbars and tables into targets, and renderBlock glides towards them. Wheel sum,
 * percussion and click are added into one buffer before voice filters, clips and scales it, so the
 * three parts share the same output stage. Keys, tables, sag and the random state are shared by
 * these steps without locking, so takeTables must not run during a render.
 */
#include "effects/engines/organ/ToneWheelOrganCore.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "effects/dsp/SharedRandom.h"

namespace {

// x ∥ y: two resistances in parallel.
inline double parallel(double x, double y)
{
    // The sum must not be zero. The open and generator loads start as large finite values, so a
    // first contact of 10 ohms simply gives just under 10.
    return x * y / (x + y);
}

constexpr double kOpenResistance = 1000000.0;    // ohms: a wheel with no contact
constexpr double kGeneratorLoad = 10000000.0;    // ohms: the generator with no wheel load
constexpr double kContactLoad = 1.5;             // ohms across a contact's output
constexpr float kOrganSmoothing = 0.3f;               // amplitude and harmonic glide per block
constexpr float kPercussionSmoothing = 0.25f;
constexpr float kBlendGlide = 0.04f;
constexpr float kFastDecay = 88.888885f;  // envelope fall per block, times 1/rate
constexpr float kSlowDecay = 26.666666f;

}  // namespace

ToneWheelOrganCore::ToneWheelOrganCore() : leakage_(size_t(kWheels * kWheels), 0.0f), random_(dsp::kNoiseSeed)
{
    for (int32_t w = 0; w < kWheels; ++w) {
        level_[size_t(w)] = w < 12 ? kLowWheelLevel : kWheelLevel;
        amplitude_[size_t(w)] = kFloorAmplitude;
        harmonic_[size_t(w)] = 1.0f;
    }
    drawbar_.fill(1.0f);
    // The stored values that give the settings above.
    for (int32_t j = 0; j < kDrawbars; ++j)
        params_[size_t(j)] = 1.0f;
    params_[kBlend] = 1.0f;
    params_[kToneAmount] = 0.5f;
    params_[kLeakage] = 0.5f;
    params_[kDrive] = 0.5f;
    params_[kHarmonicLoading] = 1.0f;
    params_[kClickLevel] = 0.5f;
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 1.25f, -1.25f, 1.1f, -1.1f);
    // The wheels keep their own start (period 150 blocks, smoother a wire)
    // until the owner sets the rate.
    designFilters(44100.0f);
    recompute();
    // Must follow recompute, which has just set 0.2 · 9 = 1.8 from the nine full drawbars. The 0.1
    // holds until recompute runs again.
    clickBase_ = 0.1f;
}

void ToneWheelOrganCore::setSampleRate(float rate)
{
    for (ToneWheel& wheel : wheels_)
        wheel.setSampleRate(rate);
    designFilters(rate);
}

void ToneWheelOrganCore::designFilters(float rate)
{
    // The rate is handed to the sections before any coefficients are designed, because the corner
    // frequencies are given in Hz or rad/s and have to be mapped to this rate.
    rate_ = rate;
    for (dsp::Biquad* b : {&percussionBand_, &percussionPeak_, &voicingLow_, &voicingHigh_, &tone_, &lowPeak_,
                           &presenceCut_})
        b->sampleRate = rate;
    for (dsp::OnePoleFilter* f : {&highShelf_, &lowShelf_, &outputSection_, &dcBlock_})
        f->sampleRate = rate;
    // Percussion band: 31415/(s + 31415) · s/(s + 1382.26), then a 7 dB bump at 850 Hz.
    percussionBand_.setFromFirstOrderPair(0.0f, 31415.0f, 1.0f, 31415.0f, 1.0f, 0.0f, 1.0f, 1382.26f);
    percussionPeak_.setPeak(7.0f, 850.0f, 0.7f);
    voicingLow_.setFromAnalog(1.0f, 5050.5054f, 6376900.0f, 1.0f, 773.43127f, 89277.047f);
    voicingHigh_.setFromAnalog(0.44736844f, 9569.378f, 43976924.0f, 1.0f, 127940.19f, 3141192960.0f);
    highShelf_.setHighShelf(10000.0f, 1.4f);
    lowShelf_.setLowShelf(40.0f, 1.08f);
    designTone();
    lowPeak_.setPeak(4.3f, 158.0f, 0.4f);
    presenceCut_.setPeak(-6.1f, 2500.0f, 0.55f);
    outputSection_.setFromAnalog(629.296f, 662200.0f, 264.88f, 662200.0f);
    dcBlock_.setHighPass(3.8f);
    // Recorded samples consumed per output sample: 0.91875 at 48000 Hz, 0.5 at 88200 Hz.
    clickResampler_.ratio = float(kClickRate) / rate;
}

// Chooses between two designs for the same tone_ object, so voice needs no switch of its own. With
// the amount at 0.5, a is 0.5 and b is 97.5. Needs the section's sampleRate to be set already.
void ToneWheelOrganCore::designTone()
{
    const float a = 1.0f - toneAmount_;
    const float b = 154.83f - 114.66f * a;
    if (toneOn_)
        tone_.setFromAnalog(0.011807336f - 0.008743972f * a, b + 29.7414f, 390000.0f, 0.012009616f, 659.15646f,
                            662200.0f);
    else  // first order: as a biquad it would keep a pole at z = −1 that rounding leaves uncancelled
        tone_.setFirstOrderFromAnalog(b, 390000.0f, 629.296f, 662200.0f);
}

// Moves the wheel and click vectors out of t, so the caller must not use those again. Groups whose
// have flag is false keep their present contents, and the closing recompute brings the targets in
// line with the mix of old and new tables.
void ToneWheelOrganCore::takeTables(Tables& t)
{
    if (t.haveFactors) {
        for (int32_t w = 0; w < kWheels; ++w) {
            if (t.fundamental[size_t(w)].empty())
                continue;
            wheels_[size_t(w)].setTables(std::move(t.fundamental[size_t(w)]), std::move(t.harmonic[size_t(w)]),
                                         t.factor[size_t(w)], t.depth[size_t(w)]);
        }
    }
    if (t.haveResistances) {
        sourceResistance_ = t.sourceResistance;
        for (int32_t w = 0; w < kWheels; ++w)
            level_[size_t(w)] = w < 12 ? kLowWheelLevel : kWheelLevel;
    }
    // The three belong together: recompute reads wheelOf_ and contact_ for the first rows_ keys
    // only, and uses wheelOf_ directly as an index, so its entries must lie in 0..90.
    if (t.haveMatrix) {
        wheelOf_ = t.wheelOf;
        contact_ = t.contact;
        rows_ = t.rows;
    }
    if (t.haveLeakage)
        std::copy(t.leakage.begin(), t.leakage.end(), leakage_.begin());
    if (t.haveClicks) {
        for (int32_t i = 0; i < kClicks; ++i)
            clicks_[size_t(i)] = std::move(t.clicks[size_t(i)]);
        // A click still playing would go on with a read position that belongs to the replaced
        // recording.
        clickActive_ = false;
        clickRead_ = 0;
    }
    recompute();
}

void ToneWheelOrganCore::setParameter(int32_t index, float value)
{
    // The finite test comes before the clamp because clamping does not remove a NaN. Infinities
    // are dropped here too, not held to 0 or 1.
    if (index < 0 || index >= kParams || !std::isfinite(value))
        return;
    value = std::clamp(value, 0.0f, 1.0f);
    params_[size_t(index)] = value;
    applyParameter(index, value);
}

float ToneWheelOrganCore::getParameter(int32_t index) const
{
    if (index < 0 || index >= kParams)
        return 0.0f;
    return params_[size_t(index)];
}

void ToneWheelOrganCore::applyParameter(int32_t index, float value)
{
    if (index < kDrawbars) {
        // The cube makes a position of 0.5 a level of 0.125.
        drawbar_[size_t(index)] = value * value * value;
        recompute();
        return;
    }
    switch (index) {
    case kBlend: blendTarget_ = value; break;
    case kToneSwitch: toneOn_ = value > 0.5f; designTone(); break;
    case kToneAmount: toneAmount_ = value; designTone(); break;
    case kLeakage: leakageAmount_ = value; recompute(); break;
    case kWobble:
        // Starts at 12, so the twelve lowest wheels keep their own wobble amount.
        for (int32_t w = 12; w < kWheels; ++w)
            wheels_[size_t(w)].setWobbleAmount(3.0f * value);
        break;
    // Spans 10^−1.2 (about 0.063) to 10^1.2 (about 15.8) with 1 at the middle, so drive_ is never
    // zero and voice can divide by it.
    case kDrive: drive_ = std::pow(10.0f, 2.4f * value - 1.2f); break;
    // This and the next two values are read only inside recompute, which is not called here; they
    // act from the next event or the next change that recomputes.
    case kSagLoad: sagLoad_ = value; break;
    case kHarmonicLoading: harmonicLoading_ = value; break;
    case kLeakageBrightness: leakageBrightness_ = value; break;
    case kPercussionOn: percussionOn_ = value > 0.5f; break;
    case kPercussionSoft: percussionSoft_ = value > 0.5f; break;
    case kPercussionFast: percussionFast_ = value > 0.5f; break;
    case kPercussionThird: percussionThird_ = value >= 0.5f; recomputePercussionTargets(); break;
    case kClickLevel: clickLevel_ = 2.0f * value; break;
    case kPercussionDrive: percussionDrive_ = 0.5f * value; break;
    case kPercussionKeyAttenuation: percussionKeyAttenuation_ = 0.5f * value; break;
    default: break;  // 25-31 are only stored
    }
}

// Keys hold a state, not a count, so one note-off releases a key however often it was struck. Keys
// outside 0..127 are ignored.
void ToneWheelOrganCore::applyEvent(const ToneWheelEvent& event)
{
    if (event.key < 0 || event.key >= kKeys)
        return;
    if (event.on != 0) {
        keyState_[size_t(event.key)] = kKeyPressed;
        // The wheels draw from the same generator while rendering, so the click chosen also
        // depends on how much was rendered before. There is one click player: a new note cuts off
        // the click in progress.
        random_ = dsp::lcgStep(random_);
        clickIndex_ = int32_t((random_ & 0x7FFFFFFFu) % uint32_t(kClicks));
        clickRead_ = 0;
        clickActive_ = true;
    } else {
        keyState_[size_t(event.key)] = 0;
    }
    // Several events before a block cost a single recompute.
    eventsPending_ = true;
}

void ToneWheelOrganCore::recompute()
{
    // g1 collects the contact resistances on each wheel, g2 the same contacts as the generator
    // sees them through the drawbars.
    std::array<double, kWheels> g1;
    std::array<double, kWheels> g2;
    for (int32_t w = 0; w < kWheels; ++w) {
        amplitudeTarget_[size_t(w)] = kFloorAmplitude;
        g1[size_t(w)] = g2[size_t(w)] = kOpenResistance;
    }
    for (int32_t k = 0; k < rows_; ++k) {
        if (keyState_[size_t(k)] != kKeyPressed)
            continue;
        for (int32_t j = 0; j < kDrawbars; ++j) {
            const size_t w = size_t(wheelOf_[size_t(k)][size_t(j)]);
            const double r = contact_[size_t(k)][size_t(j)];
            const double d = drawbar_[size_t(j)];
            // With level 7, a drawbar at 0.125 and 13.5 ohms this adds 7 · 0.125 · 1.5 / 15 =
            // 0.0875. Contacts that share a wheel add up.
            amplitudeTarget_[w] += float(level_[w] * d * kContactLoad / (r + kContactLoad));
            g1[w] = parallel(g1[w], r);
            // The small term avoids a division by zero: a closed drawbar turns r into a million
            // times r, almost no load.
            g2[w] = parallel(g2[w], r / (d + 0.000001));
        }
    }
    double load = kGeneratorLoad;
    const float p16 = harmonicLoading_;
    for (int32_t w = 0; w < kWheels; ++w) {
        const double a = sourceResistance_[size_t(w)];
        // Voltage divider between the wheel's own resistance and its contacts. With a = 1.5 and g1
        // = 13.5, f is 0.9 and the level drops by a tenth.
        const double f = g1[size_t(w)] / (a + g1[size_t(w)]);
        amplitudeTarget_[size_t(w)] = float(amplitudeTarget_[size_t(w)] * f);
        // A heavier load raises the harmonic share by 1/f, less an allowance growing with the
        // wheel number. For f = 0.9 wheel 0 gets 1.11, while wheel 90 would get 0.81 and is held
        // at 1.
        float h = std::max(1.0f, float(1.0 / f) - float(w) * 0.3f / 91.0f);
        h = (h - 1.0f) * p16 + 1.0f;
        harmonicTarget_[size_t(w)] = std::min(h, 1.8f * (p16 + 1.0f));
        load = parallel(load, a + g2[size_t(w)]);
    }
    // Leakage is taken from the loaded levels before any of them gains its own.
    for (int32_t j = 0; j < kWheels; ++j)
        scratch_[size_t(j)] =
            amplitudeTarget_[size_t(j)] * ((harmonicTarget_[size_t(j)] - 1.0f) * leakageBrightness_ + 1.0f);
    for (int32_t k = 0; k < kWheels; ++k) {
        float leak = 0.0f;
        for (int32_t j = 0; j < kWheels; ++j)
            leak += scratch_[size_t(j)] * leakage_[size_t(j * kWheels + k)];
        amplitudeTarget_[size_t(k)] += leakageAmount_ * leak;
    }
    // All wheel branches in parallel against the sag resistance: a load of 3 ohms with sagLoad_ 1
    // gives 0.75, and sagLoad_ 0 gives 1.
    sag_ = float(load / (load + double(sagLoad_)));
    for (float& a : amplitudeTarget_)
        a *= sag_;

    bool anyDown = false;
    for (int32_t k = 0; k < kKeys && !anyDown; ++k)
        anyDown = keyState_[size_t(k)] == kKeyPressed;
    // The envelope is refilled only when no key is down or percussion is off. A key added while
    // another is held therefore does not strike again.
    if (!percussionOn_ || !anyDown) {
        envelope_ = 1.0f;
        percussionRunning_ = false;
    } else {
        percussionRunning_ = true;
    }
    recomputePercussionTargets();

    float sum = 0.0f;
    for (float d : drawbar_)
        sum += d;
    clickBase_ = 0.2f * sum;
}

// Also called directly when the percussion drawbar changes, so held keys move to the other wheels
// without touching the envelope. While percussion is off the old targets stay.
void ToneWheelOrganCore::recomputePercussionTargets()
{
    if (!percussionOn_)
        return;
    percussionTarget_.fill(0.0f);
    const size_t drawbar = percussionThird_ ? 4 : 3;
    int32_t pressed = 0;
    for (int32_t k = 0; k < kKeys; ++k) {
        if (keyState_[size_t(k)] != kKeyPressed)
            continue;
        ++pressed;
        if (k < rows_)
            percussionTarget_[size_t(wheelOf_[size_t(k)][drawbar])] = 1.0f;
    }
    // Three keys at an attenuation of 0.5 give 1 / (2 · 0.5 + 1) = 0.5. Keys beyond the matrix
    // rows count too, though they reach no wheel.
    keyAttenuation_ = pressed > 0 ? 1.0f / (float(pressed - 1) * percussionKeyAttenuation_ + 1.0f) : 1.0f;
}

void ToneWheelOrganCore::renderBlock(float* out)
{
    if (eventsPending_) {
        eventsPending_ = false;
        recompute();
    }
    float* y = work_.data();
    float* p = percussion_.data();
    std::fill(y, y + 16, 0.0f);
    std::fill(p, p + 16, 0.0f);
    const float percussionScale = sag_ * keyAttenuation_;
    for (int32_t w = 0; w < kWheels; ++w) {
        const size_t i = size_t(w);
        // From 0 towards 1 the level goes 0.3, 0.51, 0.657 on successive blocks, which softens the
        // jumps recompute makes in the targets.
        amplitude_[i] += kOrganSmoothing * (amplitudeTarget_[i] - amplitude_[i]);
        harmonic_[i] += kOrganSmoothing * (harmonicTarget_[i] - harmonic_[i]);
        percussionAmplitude_[i] += kPercussionSmoothing * (percussionTarget_[i] - percussionAmplitude_[i]);
        float* s = wheelBlock_.data();
        // Each wheel is rendered once and feeds both sums, so organ and percussion stay in phase.
        wheels_[i].render(s, harmonic_[i], random_);
        const float a = amplitude_[i];
        const float pa = percussionAmplitude_[i] * percussionScale;
        for (int n = 0; n < 16; ++n) {
            y[n] += a * s[n];
            p[n] += pa * s[n];
        }
    }
    renderPercussion(y, p);
    renderClick(y);
    voice(y);
    std::copy(y, y + 16, out);
}

void ToneWheelOrganCore::renderPercussion(float* y, float* p)
{
    if (!percussionOn_ || !percussionRunning_)
        return;
    const float step = (percussionFast_ ? kFastDecay : kSlowDecay) / rate_;
    float g = 0.0f;
    // The two curves meet: at 0.5 the first gives 0.5 − 0.25 and the second 0.5², both 0.25. The
    // tail then falls more slowly and is held at 0.
    if (envelope_ > 0.5f) {
        envelope_ -= step;
        g = envelope_ - 0.25f;
    } else if (envelope_ > 0.0f) {
        envelope_ = std::max(0.0f, envelope_ - 0.82f * step);
        g = envelope_ * envelope_;
    }
    if (!(g > 0.0f))
        return;
    const float c = percussionDrive_;
    if (c > 0.0f) {
        for (int n = 0; n < 16; ++n) {
            // t uses the untouched sample and the last line the raised one: with c = 0.5 and p =
            // 1, t is 0.5, p becomes 1.5 and then 1.875.
            const float t = c * p[n] * p[n];
            p[n] += t;
            p[n] += c * (t * p[n]);
        }
    }
    percussionBand_.processInPlace(p);
    percussionPeak_.processInPlace(p);
    const float target = (percussionSoft_ ? 0.36f : 1.0f) * g;
    const float delta = (target - percussionGain_) / 16.0f;
    // n + 1 makes the sixteenth sample land exactly on the target, where the next block's ramp
    // begins.
    for (int n = 0; n < 16; ++n)
        y[n] += p[n] * (percussionGain_ + delta * float(n + 1));
    percussionGain_ = target;
}

void ToneWheelOrganCore::renderClick(float* y)
{
    if (!clickActive_)
        return;
    const std::vector<float>& click = clicks_[size_t(clickIndex_)];
    const int32_t length = int32_t(click.size());
    // The number of recorded samples this block uses up; at 48000 Hz it is 14.7 plus the phase, so
    // 14 or 15.
    const int32_t picks =
        std::min(int32_t(std::floor(16.0f * clickResampler_.ratio + clickResampler_.phase)), ToneWheel::kMaxPicks);
    float* in = clickInput_.data() + 4;
    for (int32_t i = 0; i < picks; ++i) {
        const int32_t at = clickRead_ + i;
        // Zeros follow the end of the recording, so the last block is filled and an empty click
        // yields one block of zeros before it stops.
        in[i] = at < length ? click[size_t(at)] : 0.0f;
    }
    clickRead_ += picks;
    if (clickRead_ >= length)
        clickActive_ = false;
    clickResampler_.consumed = picks;
    float s[16];
    clickResampler_.processWithHistory(s, clickInput_.data(), 16);
    // renderPercussion has already lowered the envelope for this block, so it must run first.
    // Above 0.95 the click follows percussion softness, sag and key count instead of the drawbar
    // sum.
    const bool underPercussion = percussionOn_ && percussionRunning_ && envelope_ > 0.95f;
    const float gain = underPercussion ? (percussionSoft_ ? 0.144f : 0.4f) * clickLevel_ * sag_ * keyAttenuation_
                                       : clickLevel_ * clickBase_;
    for (int n = 0; n < 16; ++n)
        y[n] += gain * s[n];
}

void ToneWheelOrganCore::voice(float* y)
{
    float t[16];
    // Both voicing filters run even when blend_ is 1 and their output is not mixed in, so they are
    // up to date when the blend moves. At blend_ 0 only the filtered signal remains.
    voicingLow_.process(t, y);
    voicingHigh_.processInPlace(t);
    blend_ += kBlendGlide * (blendTarget_ - blend_);
    if (std::fabs(blend_) < 0.000001f)
        blend_ = 0.0f;
    const float mix = 1.0f - blend_;
    for (int n = 0; n < 16; ++n)
        y[n] += (t[n] - y[n]) * mix;

    highShelf_.processInPlace(y);
    lowShelf_.processInPlace(y);
    tone_.processInPlace(y);
    lowPeak_.processInPlace(y);
    presenceCut_.processInPlace(y);
    outputSection_.processInPlace(y);

    // The division before the clipper and the factor drive_ after it cancel for small signals,
    // leaving 0.6. A small drive_ pushes the signal further into the clipper.
    const float inverseDrive = 1.0f / drive_;
    for (int n = 0; n < 16; ++n)
        y[n] *= inverseDrive;
    clipper_.process(y, 16);
    for (int n = 0; n < 16; ++n)
        y[n] += 0.012f * y[n] * y[n];
    // The squared term above adds a constant offset along with even harmonics, so this high-pass
    // has to come after it.
    dcBlock_.processInPlace(y);
    const float outGain = 0.6f * drive_;
    for (int n = 0; n < 16; ++n)
        y[n] *= outGain;
}
