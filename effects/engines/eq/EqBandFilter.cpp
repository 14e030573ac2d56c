/*
 * Turns a band's mode, slope, frequency, gain and Q into a cascade of at most one first-order
 * filter and up to six biquads, and runs it over one or two channels. Setters store a value or a
 * glide target; process steps the glides once per block, calls design again while one moves, then
 * filters in place. design, runsFirstOrder and activeSectionCount must agree for each mode and
 * slope: the first fills the filters, the other two decide which of them process and applyResponse
 * use. Soloing swaps the whole cascade for one band-pass and freezes the glides.
 */
#include "effects/engines/eq/EqBandFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/ButterworthShelf.h"
#include "effects/engines/eq/EqSupport.h"
#include "effects/dsp/Prewarp.h"

namespace {

// The Q glide moves 0.01 per block (a step from 1 to 10 takes 900 blocks).
constexpr float kQStep = 0.01f;

// Solo: a band-pass of damping 1 (Q 1) raised by 3 dB.
constexpr float kSoloDamping = 1.0f;
constexpr float kSoloGainDb = 3.0f;

// Margins that keep the steep bell's band edges below Nyquist, and floors
// that keep them above DC (Hz).
constexpr float kHighEdgeMargin = 300.0f;
// Twice the high edge's margin, so a bell pushed against Nyquist keeps 300 Hz between its edges:
// at 44100 Hz low stops at 21450 and high at 21750. The two floors below likewise leave 13 Hz.
constexpr float kLowEdgeMargin = 600.0f;
constexpr float kLowEdgeFloor = 12.0f;
constexpr float kHighEdgeFloor = 25.0f;

// Shelf orders of slopes 3, 4, 5.
constexpr int32_t kSteepShelfOrder[3] = {4, 6, 8};

bool stepLinear(ParamGlide& glide, float amount)
{
    if (!glide.active)
        return false;
    const bool falling = glide.current >= glide.target;
    glide.current += falling ? -amount : amount;
    // Snaps on reaching or passing the target: from 1.0 toward 1.005 by 0.01 lands on 1.005, not
    // 1.01. Equal values count as falling, so a target equal to the current value is overshot and
    // restored within the same call.
    if (falling ? glide.current <= glide.target : glide.current >= glide.target) {
        glide.current = glide.target;
        glide.active = false;
    }
    // Also true for the block of arrival, so the caller redesigns once more at the exact target.
    return true;
}

// The steep shelves' first-pair angle factor for slopes 3–5: above Q 0.707
// the corner gains a resonance that grows with Q, below it the knee softens.
double steepShelfFactor(float q, int32_t slope)
{
    if (q < 0.707f)
        return 1.4144272 * q;  // 1 at Q 0.707
    // Single precision, as the engine's values are: Q 0.707 gives exactly 1.
    const float x = (q - 0.707f) * 0.10760787f;  // 0 at Q 0.707, 1 at Q 10
    // At Q 10, x is 1 and the factors are 1.32, 1.19 and 1.136: the steeper the slope, the smaller
    // the rise.
    switch (slope) {
    case 3: return 1.0 + 0.32 * std::pow(double(x), 0.25);
    case 4: return 1.0 + 0.19 * std::pow(double(x), 0.25);
    default: return 1.0 + 0.136 * std::pow(double(x), 0.22);
    }
}

// The stacked shelves' second Q: Q below 1; above, 1 for large gains, and
// for gentle ones a blend that approaches 1 as the gain grows.
float stackedShelfQ(float q, float gainDb)
{
    if (q < 1.0f)
        return q;
    const float g = std::fabs(gainDb);
    if (g > 10.0f)
        return 1.0f;
    // With Q 4 and 5 dB, 0.5^0.3 is 0.812 and 0.812 · (1 − 4) + 4 gives 1.56. At 0 dB the result
    // is q itself, at 10 dB it is 1, which meets the branch above without a jump.
    return std::pow(g * 0.1f, 0.3f) * (1.0f - q) + q;
}

// Fills sections from 0 and leaves those past count as they were; activeSectionCount keeps them
// out of the signal.
void loadStages(dsp::Biquad* sections, const dsp::DigitalSecondOrder* stages, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        sections[k].setCoefficients(stages[k]);
}

}  // namespace

EqBandFilter::EqBandFilter()
{
    setSampleRate(sampleRate_);
}

void EqBandFilter::setSampleRate(float rate)
{
    sampleRate_ = rate;
    for (dsp::Biquad& s : sections_)
        s.sampleRate = rate;
    for (dsp::OnePoleFilter& f : firstOrder_)
        f.sampleRate = rate;
    for (dsp::Biquad& s : displaySections_)
        s.sampleRate = rate;
    displayFirstOrder_.sampleRate = rate;
    for (dsp::Biquad& s : soloFilter_)
        s.sampleRate = rate;
    designRunning();
}

void EqBandFilter::reset()
{
    for (dsp::Biquad& s : sections_)
        s.reset();
    for (dsp::OnePoleFilter& f : firstOrder_)
        f.reset();
    for (dsp::Biquad& s : soloFilter_)
        s.reset();
}

void EqBandFilter::setMode(int32_t value)
{
    mode_ = static_cast<EqBandMode>(std::clamp(value, 0, kModeCount - 1));
    designRunning();
}

void EqBandFilter::setSlope(int32_t value)
{
    slope_ = std::clamp(value, 0, kSlopeCount - 1);
    designRunning();
}

void EqBandFilter::setTargetFrequency(float hz)
{
    frequency_.setTarget(hz);
    // While soloed, process returns before it steps the glides, so this call is what moves the
    // solo band-pass.
    if (soloed_ != 0)
        designRunning();
}

void EqBandFilter::setTargetGain(float dB)
{
    gain_.setTarget(dB);
}

void EqBandFilter::setTargetQ(float q)
{
    q_.setTarget(q);
}

void EqBandFilter::setSoloed(bool on)
{
    soloed_ = on ? 1 : 0;
    // soloed_ has to be set first, since design reads it to choose what to fill. On release this
    // rebuilds the ordinary cascade and so picks up mode, slope and rate changes made during the
    // solo, when design left those sections alone.
    designRunning();
}

bool EqBandFilter::isGliding() const
{
    return frequency_.active || gain_.active || q_.active;
}

bool EqBandFilter::runsFirstOrder() const
{
    switch (mode_) {
    case EqBandMode::BandPass:
    case EqBandMode::Bell:
    case EqBandMode::Notch:
        return false;
    default:
        // design must set the first-order filter for these same slopes, or process would run a
        // stale design.
        return slope_ == 0 || slope_ == 2;
    }
}

int32_t EqBandFilter::activeSectionCount() const
{
    switch (mode_) {
    case EqBandMode::BandPass:
    case EqBandMode::Bell:
        return slope_ + 1;
    case EqBandMode::Notch:
        // Notches count down: slope 0 runs six in series, slope 5 a single one, matching the loop
        // in design.
        return kSectionsPerChannel - slope_;
    default: {
        // Slopes 0–5: first-order only, one section, first-order and one
        // section, then two, three, four sections.
        constexpr int32_t kCounts[kSlopeCount] = {0, 1, 1, 2, 3, 4};
        return kCounts[slope_];
    }
    }
}

int32_t EqBandFilter::runningSections(dsp::BiquadCoefficients* out) const
{
    const int32_t count = activeSectionCount();
    for (int32_t k = 0; k < count; ++k)
        out[k] = sections_[k].coefficients();
    return count;
}

void EqBandFilter::design(float gainDb, float freq, float q, Set set)
{
    const bool running = set == Set::Running;
    // The solo band-pass ignores the gain, frequency and Q arguments, and the ordinary sections
    // keep their last design.
    if (running && soloed_ != 0) {
        soloFilter_[0].setBandPass(dsp::prewarpedHz(frequency_.target, sampleRate_),
                                   kSoloDamping);
        soloFilter_[0].applyGainDb(kSoloGainDb);
        soloFilter_[1].copyDesignFrom(soloFilter_[0]);
        return;
    }

    dsp::Biquad* s = running ? sections_ : displaySections_;
    dsp::OnePoleFilter& fo = running ? firstOrder_[0] : displayFirstOrder_;
    const float fs = sampleRate_;
    const float fw = dsp::prewarpedHz(freq, fs);
    const float d = 1.0f / q;
    const float g = gainDb;
    // Slope 1 compresses a Q above 1 (10 becomes about 5); slope 2 uses the line below, which maps
    // 1 to 1.225 and 10 to 10.
    const float q1 = q > 1.0f ? std::pow(q, 0.7f) : q;
    const float q2 = 0.975f * q + 0.25f;
    const float qs = stackedShelfQ(q, g);
    const float linearGain = std::pow(10.0f, g / 20.0f);
    const float thirdGain = std::pow(10.0f, g / 60.0f);  // the first-order third of slope 2
    dsp::DigitalSecondOrder stages[dsp::ButterworthShelf::kMaxStages];

    // The Butterworth shelves of slopes 3–5 (order 4, 6, 8) into sections 0..N/2 − 1.
    auto steepShelf = [&](bool high, float cutoff) {
        const int32_t order = kSteepShelfOrder[slope_ - 3];
        const double v = steepShelfFactor(q, slope_);
        const double fc = dsp::clampToPrewarpRange(cutoff, fs);
        const int32_t n = high ? dsp::ButterworthShelf::designHighShelf(stages, order, fs, fc, g, v)
                               : dsp::ButterworthShelf::designLowShelf(stages, order, fs, fc, g, v);
        loadStages(s, stages, n);
    };

    switch (mode_) {
    case EqBandMode::HighPass:
    case EqBandMode::LowPass: {
        const bool high = mode_ == EqBandMode::HighPass;
        auto cut = [high](dsp::Biquad& section, float f, float damping) {
            if (high)
                section.setHighPass(f, damping);
            else
                section.setLowPass(f, damping);
        };
        if (slope_ == 0) {
            if (high)
                fo.setHighPass(fw);
            else
                fo.setLowPass(fw);
        } else if (slope_ == 1) {
            cut(s[0], fw, d);
        } else if (slope_ == 2) {
            // Q shapes the biquad alone; the first-order corner sits further into the stop band,
            // at 0.7 · fw or fw / 0.7.
            cut(s[0], fw, std::pow(d, 1.15f));
            if (high)
                fo.setHighPass(0.7f * fw);
            else
                fo.setLowPass(1.4285715f * fw);
        } else {
            constexpr float kExponent[3] = {1.3f, 1.45f, 1.6f};
            // Corners of the further sections spread away from the pass band.
            constexpr float kHighSpread[3] = {1.0f, 0.95f, 0.9f};
            constexpr float kLowSpread[3] = {1.0f, 1.0526316f, 1.1111112f};
            // The exponent exaggerates Q in the one section that carries the resonance: at slope
            // 5, Q 2 gives a damping of 0.33 instead of 0.5. Q 1 stays 1.
            cut(s[0], fw, std::pow(d, kExponent[slope_ - 3]));
            // The other slope − 2 sections have a fixed damping close to √2, so they steepen the
            // cut without a peak of their own.
            for (int32_t k = 1; k <= slope_ - 2; ++k)
                cut(s[k], (high ? kHighSpread : kLowSpread)[k - 1] * fw, 1.42f);
        }
        break;
    }
    case EqBandMode::BandPass:
        for (int32_t k = 0; k <= slope_; ++k)
            s[k].setBandPass(fw, d);
        break;
    case EqBandMode::Notch:
        for (int32_t k = 0; k <= kSectionsPerChannel - 1 - slope_; ++k)
            s[k].setNotch(fw, d);
        break;
    case EqBandMode::Bell:
        if (slope_ == 0) {
            s[0].setPeak(g, fw, q);
        } else {
            // Band edges from the constant-Q relation, kept inside (0, rate/2).
            const float x = (std::sqrt(d * d + 4.0f) - d) / 2.0f;
            const float nyquist = fs / 2.0f;
            // At Q 1, x is 0.618, so a 1 kHz bell spans 618 to 1618 Hz: the width is freq / Q and
            // the edges multiply to freq². Clamping an edge gives up this symmetry.
            const float low = std::max(std::min(x * freq, nyquist - kLowEdgeMargin), kLowEdgeFloor);
            const float high =
                std::max(std::min(freq / x, nyquist - kHighEdgeMargin), kHighEdgeFloor);
            const int32_t n = dsp::ButterworthShelf::designBandShelf(
                stages, slope_ + 1, fs, (double(low) + high) / 2.0, double(high) - low, g);
            loadStages(s, stages, n);
        }
        break;
    case EqBandMode::LowShelf:
    case EqBandMode::HighShelf:
    case EqBandMode::Tilt: {
        auto firstOrder = [&](float gain) {
            if (mode_ == EqBandMode::LowShelf)
                fo.setLowShelf(fw, gain);
            else if (mode_ == EqBandMode::HighShelf)
                fo.setHighShelf(fw, gain);
            else
                fo.setTilt(fw, gain);
        };
        auto secondOrder = [&](float gain, float qa, float qb) {
            if (mode_ == EqBandMode::LowShelf)
                s[0].setLowShelf(gain, fw, qa, qb);
            else if (mode_ == EqBandMode::HighShelf)
                s[0].setHighShelf(gain, fw, qa, qb);
            else
                s[0].setTilt(gain, fw, qa, qb);
        };
        if (slope_ == 0) {
            firstOrder(linearGain);
        } else if (slope_ == 1) {
            secondOrder(g, q1, q1);
        } else if (slope_ == 2) {
            // For 12 dB the first-order filter takes 4 dB (a factor of 1.585) and the biquad the
            // other 8 dB.
            firstOrder(thirdGain);
            secondOrder(2.0f * g / 3.0f, q2, q2);
        } else if (mode_ == EqBandMode::LowShelf) {
            // The cap is applied before the factor, so the raised corner stays at or below 20700
            // Hz.
            steepShelf(false, 1.15f * std::min(freq, 18000.0f));
        } else if (mode_ == EqBandMode::HighShelf) {
            steepShelf(true, 0.92f * freq);
        } else {
            // The tilt is a high shelf lowered by half its gain: −G/2 below,
            // +G/2 above.
            steepShelf(true, freq);
            // One section is enough, because the cascade multiplies. It has to follow steepShelf,
            // which overwrites the coefficients.
            s[0].applyGainDb(-g / 2.0f);
        }
        break;
    }
    case EqBandMode::StackedLowShelf:
    case EqBandMode::StackedHighShelf: {
        const bool low = mode_ == EqBandMode::StackedLowShelf;
        auto shelf = [low, fw](dsp::Biquad& section, float gain, float qa, float qb) {
            if (low)
                section.setLowShelf(gain, fw, qa, qb);
            else
                section.setHighShelf(gain, fw, qa, qb);
        };
        auto firstOrder = [&](float gain) {
            if (low)
                fo.setLowShelf(fw, gain);
            else
                fo.setHighShelf(fw, gain);
        };
        if (slope_ == 0) {
            firstOrder(linearGain);
        } else if (slope_ == 1) {
            shelf(s[0], g, q, qs);
        } else if (slope_ == 2) {
            firstOrder(thirdGain);
            if (low)
                shelf(s[0], 2.0f * g / 3.0f, qs, 1.42f);
            else
                shelf(s[0], 2.0f * g / 3.0f, q, qs);
        } else {
            // The shelves share one corner and split the gain: 12 dB at slope 5 is four times 3
            // dB. qs still comes from the whole gain, not from a shelf's share.
            const int32_t n = slope_ - 1;  // 2, 3 or 4 equal shelves
            for (int32_t k = 0; k < n; ++k)
                shelf(s[k], g / float(n), q, qs);
        }
        break;
    }
    }

    if (running) {
        // Copied for mono too, so setChannels can switch to two channels without a redesign.
        for (int32_t k = 0; k < kSectionsPerChannel; ++k)
            sections_[kSectionsPerChannel + k].copyDesignFrom(sections_[k]);
        firstOrder_[1].copyDesignFrom(firstOrder_[0]);
    }
}

void EqBandFilter::process(float* ch0, float* ch1)
{
    if (soloed_ != 0) {
        soloFilter_[0].processInPlace(ch0);
        if (channels_ > 1)
            soloFilter_[1].processInPlace(ch1);
        return;
    }

    bool moved = frequency_.step();
    // The |= runs each step whatever the earlier ones answered; a short-circuiting || would hold
    // back gain and Q while the frequency moves.
    moved |= gain_.step();
    moved |= stepLinear(q_, kQStep);
    if (moved)
        designRunning();

    const bool withFirstOrder = runsFirstOrder();
    const int32_t count = activeSectionCount();
    for (int32_t c = 0; c < channels_; ++c) {
        float* samples = c == 0 ? ch0 : ch1;
        dsp::Biquad* s = sections_ + c * kSectionsPerChannel;
        if (withFirstOrder)
            firstOrder_[c].processInPlace(samples);
        for (int32_t k = 0; k < count; ++k)
            s[k].processInPlace(samples);
    }
}

// Multiplies into magnitudes, so the caller must fill the array first (with 1 for a flat start)
// and can pass it through several bands in turn.
void EqBandFilter::applyResponse(const float* hz, double* magnitudes, int32_t count)
{
    // The display set takes the ordinary path even while soloed, so the curve shows the band's own
    // shape and the coefficients used for audio stay untouched.
    design(gain_.target, frequency_.target, q_.target, Set::Display);
    const bool withFirstOrder = runsFirstOrder();
    const int32_t sections = activeSectionCount();
    for (int32_t i = 0; i < count; ++i) {
        double m = withFirstOrder ? double(displayFirstOrder_.magnitudeAt(hz[i])) : 1.0;
        for (int32_t k = 0; k < sections; ++k)
            m *= displaySections_[k].magnitudeAt(hz[i]);
        magnitudes[i] *= m;
    }
}
