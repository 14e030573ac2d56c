/*
 * Filters each block through five bands in series: bands 0–3 sit in the four lanes of one SIMD
 * cascade per channel, band 4 in a separate biquad per channel. A gain, frequency or Q change only
 * sets a glide target; process() steps the glides once per block and, if one moved, redesigns the
 * sections so that they sweep across that block. Mode and switch changes redesign at once. The
 * display curve has its own filters, designed from the glide targets, so drawing leaves the audio
 * state alone. The second class sends parameter rows to two one-channel copies of this engine, one
 * for mid and one for side.
 */
#include "effects/engines/eq/ParametricEqEngine.h"

#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/eq/EqSupport.h"
#include "effects/engines/MidSideCoding.h"
#include "effects/dsp/Prewarp.h"

namespace {

// Row numbers.
constexpr int32_t kLowModeRow = 0;
constexpr int32_t kHighModeRow = 13;
constexpr int32_t kLevelRow = 17;
constexpr int32_t kParametricFirstSideRow = 18;
constexpr int32_t kFirstOnOffRow = 35;
constexpr int32_t kParametricFirstSoloRow = 40;

constexpr int32_t kLowBand = 0;
constexpr int32_t kHighBand = 4;

// The low shelf is given half the band's gain, the high shelf all of it;
// both shelves use 0.6 × Q for numerator and denominator.
constexpr float kLowShelfGainShare = 0.5f;
constexpr float kParametricShelfQShare = 0.6f;

// The audio design takes the value the glide has reached; the display takes the one it will settle
// at.
float glideValue(const ParamGlide& g, bool running)
{
    return running ? g.current : g.target;
}

}  // namespace

ParametricEqEngine::ParametricEqEngine()
{
    // Frequencies glide by a factor, so they must start above zero: a current value of 0 would
    // stay 0 however often it was multiplied.
    bands_[kLowBand] = {ParamGlide::at(0.0f, false), ParamGlide::at(100.0f, true), ParamGlide::at(1.0f, false)};
    for (int32_t k = 1; k <= 3; ++k)
        bands_[k] = {ParamGlide::at(0.0f, false), ParamGlide::at(1000.0f, true), ParamGlide::at(1.0f, false)};
    bands_[kHighBand] = {ParamGlide::at(0.0f, false), ParamGlide::at(6000.0f, true), ParamGlide::at(1.0f, false)};
    recomputeBands(true);
    for (dsp::Biquad& section : displayFilters_)
        section.sampleRate = sampleRate_;
    for (dsp::SimdBiquadCascade& cascade : cascades_)
        cascade.reset();
    for (dsp::Biquad& section : highFilters_)
        section.reset();
}

// Only filter state is cleared. Settings and glides stay, so a glide under way continues with the
// next block.
int32_t ParametricEqEngine::reset()
{
    for (dsp::SimdBiquadCascade& cascade : cascades_)
        cascade.reset();
    for (dsp::Biquad& section : highFilters_)
        section.reset();
    return 0;
}

void ParametricEqEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // Set before the rate check, so the channel count changes even when the rate is refused.
    channels_ = inputChannels >= 2 ? 2 : 1;
    if (!eq::usableSampleRate(sampleRate, "Parametric EQ"))
        return;
    sampleRate_ = sampleRate;
    for (dsp::Biquad& section : designers_)
        section.sampleRate = sampleRate;
    for (dsp::Biquad& section : highFilters_)
        section.sampleRate = sampleRate;
    // The designs depend on the sample rate, so this must follow the assignments above. It leaves
    // the display filters alone; those are designed again whenever the curve is requested.
    recomputeBands(true);
    for (dsp::Biquad& section : displayFilters_)
        section.sampleRate = sampleRate;
}

const EngineParamSpec* ParametricEqEngine::getParamInfo(EngineInfo& info)
{
    return eq::describe(info, kParametricEqParams, kParametricEqParamCount, eq::kEqualiserGroup,
                        dsp::SimdBiquadCascade::kLatencySamples);
}

void ParametricEqEngine::applyParameter(int32_t index, float value, float)
{
    applyParameter(index, value);
}

// Continuous rows set a target for process() to approach, while modes and switches take effect
// here without a glide. For the switches, update() comes before the redesign because the design
// methods ask enabled() for their band.
void ParametricEqEngine::applyParameter(int32_t index, float value)
{
    if (index == kLowModeRow) {
        lowMode_ = static_cast<int32_t>(value);
        recomputeBands(true);
    } else if (index < kHighModeRow) {
        // Rows 1–3: low gain, freq, Q; rows 4–12: gain, freq, Q of mids 1–3.
        Band& band = index <= 3 ? bands_[kLowBand] : bands_[1 + (index - 4) / 3];
        // Row 2 gives which = 1, the low frequency. Row 8 gives band 1 + 4/3 = 2 and which = 4 % 3
        // = 1, the frequency of the second mid.
        const int32_t which = index <= 3 ? index - 1 : (index - 4) % 3;
        (which == 0 ? band.gain : which == 1 ? band.freq : band.q).setTarget(value);
    } else if (index == kHighModeRow) {
        highMode_ = static_cast<int32_t>(value);
        recomputeBands(true);
    } else if (index < kLevelRow) {
        Band& band = bands_[kHighBand];
        (index == 14 ? band.gain : index == 15 ? band.freq : band.q).setTarget(value);
    } else if (index == kLevelRow) {
        // Decibels to linear: −20 dB becomes 0.1.
        output_.setValue(std::pow(10.0f, value / 20.0f));
    } else if (index < kFirstOnOffRow) {
        // The twin's side rows: nothing here.
    } else if (index < kParametricFirstSoloRow) {
        // Row 37 is band 2. The row means "on" and setOff wants the opposite; negating the
        // comparison also makes a NaN count as off.
        switches_.setOff(index - kFirstOnOffRow, !(value >= 0.5f));
        switches_.update();
        recomputeBands(true);
    } else {
        switches_.setSolo(index - kParametricFirstSoloRow, value > 0.5f);
        switches_.update();
        recomputeBands(true);
    }
}

// In shelf mode, a gain of 12 dB with Q 1 is designed as 6 dB with 0.6 for both Q values. Cut mode
// ignores the gain and needs a nonzero Q, as it passes 1/Q. Other mode values fall through to a
// peak.
void ParametricEqEngine::designLow(dsp::Biquad& section, bool running) const
{
    const Band& band = bands_[kLowBand];
    const float gain = glideValue(band.gain, running);
    const float freq = glideValue(band.freq, running);
    const float q = glideValue(band.q, running);
    if (!switches_.enabled(kLowBand))
        section.setPassThrough();
    else if (lowMode_ == kShelf)
        section.setLowShelf(gain * kLowShelfGainShare, freq, q * kParametricShelfQShare, q * kParametricShelfQShare);
    else if (lowMode_ == kCut)
        section.setHighPass(freq, 1.0f / q);
    else
        section.setPeak(gain, freq, q);
}

void ParametricEqEngine::designMid(dsp::Biquad& section, int32_t k, bool running) const
{
    const Band& band = bands_[k];
    if (!switches_.enabled(k)) {
        // A disabled band stays in the chain as a pass-through, so the lane numbering never
        // changes.
        section.setPassThrough();
        return;
    }
    section.setPeak(glideValue(band.gain, running),
                    dsp::prewarpedHz(glideValue(band.freq, running), sampleRate_),
                    glideValue(band.q, running));
}

// Mirrors designLow() at the top end: cut is a low-pass here, the shelf takes the whole gain, and
// the frequency is pre-warped first.
void ParametricEqEngine::designHigh(dsp::Biquad& section, bool running) const
{
    const Band& band = bands_[kHighBand];
    const float gain = glideValue(band.gain, running);
    const float freq = dsp::prewarpedHz(glideValue(band.freq, running), sampleRate_);
    const float q = glideValue(band.q, running);
    if (!switches_.enabled(kHighBand))
        section.setPassThrough();
    else if (highMode_ == kShelf)
        section.setHighShelf(gain, freq, q * kParametricShelfQShare, q * kParametricShelfQShare);
    else if (highMode_ == kCut)
        section.setLowPass(freq, 1.0f / q);
    else
        section.setPeak(gain, freq, q);
}

// Has three outcomes: display filters only (running false), an immediate audio design, or a design
// that the next block sweeps to (glide).
void ParametricEqEngine::recomputeBands(bool running, bool glide)
{
    if (!running) {
        designLow(displayFilters_[kLowBand], false);
        for (int32_t k = 1; k <= 3; ++k)
            designMid(displayFilters_[k], k, false);
        designHigh(displayFilters_[kHighBand], false);
        return;
    }
    designLow(designers_[0], true);
    for (int32_t k = 1; k <= 3; ++k)
        designMid(designers_[k], k, true);
    for (dsp::SimdBiquadCascade& cascade : cascades_)
        for (int32_t lane = 0; lane < 4; ++lane) {
            // One design per band serves both channels, since each cascade receives the same
            // coefficients.
            if (glide)
                cascade.setSectionGliding(lane, designers_[lane].coefficients());
            else
                cascade.setSection(lane, designers_[lane].coefficients());
        }
    // The high band's filters keep their old coefficients as the start of the sweep; the new
    // design waits in highTarget_ until process() has used it.
    if (glide) {
        highTarget_.sampleRate = highFilters_[0].sampleRate;
        designHigh(highTarget_, true);
        highGliding_ = true;
        return;
    }
    // An immediate design cancels a pending sweep, which would otherwise pull the filter away to
    // an older target.
    highGliding_ = false;
    designHigh(highFilters_[0], true);
    // Copy the coefficients one by one, not the whole filter: channel 1 must keep its own signal
    // history.
    dsp::Biquad& high1 = highFilters_[1];
    high1.sampleRate = highFilters_[0].sampleRate;
    high1.b0 = highFilters_[0].b0;
    high1.b1 = highFilters_[0].b1;
    high1.b2 = highFilters_[0].b2;
    high1.a1 = highFilters_[0].a1;
    high1.a2 = highFilters_[0].a2;
}

// Setting a parameter to the value it already has also counts as gliding until the next block,
// because setTarget() marks the glide active without comparing.
bool ParametricEqEngine::isGliding() const
{
    for (const Band& band : bands_)
        if (band.gain.active || band.freq.active || band.q.active)
            return true;
    return false;
}

// During a glide, bands 0–3 report the design at the end of the latest block's sweep. A band
// number outside 0–4 yields default coefficients.
dsp::BiquadCoefficients ParametricEqEngine::runningSection(int32_t band) const
{
    if (band == kHighBand)
        return highFilters_[0].coefficients();
    if (band >= 0 && band < kHighBand)
        return designers_[band].coefficients();
    return {};
}

void ParametricEqEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float gain[dsp::kBlockSize];
    // The ramp is taken once per block and shared, so both channels get the same level and the
    // smoothing advances by one block, not two.
    output_.ramp(gain);
    bool moved = false;
    for (Band& band : bands_) {
        // The |= form calls step() every time. A short-circuiting || would freeze the remaining
        // glides once one had moved. As step() also answers true on arrival, the exact target gets
        // designed too. A gain going from 0 to 6 dB takes about 300 blocks.
        moved |= band.gain.step();
        moved |= band.freq.step();
        moved |= band.q.step();
    }
    // A moving band sweeps its section across the block: a redesign at the
    // block's start alone would step the response 2756 times a second.
    if (moved)
        recomputeBands(true, true);

    for (int32_t c = 0; c < channels_; ++c) {
        float* samples = out[c].samples();
        out[c].copyFrom(in[c]);
        cascades_[c].processBlock(samples);
        if (highGliding_)
            highFilters_[c].processToward(samples, samples, highTarget_.coefficients());
        else
            highFilters_[c].processInPlace(samples);
        dsp::blockMultiply(samples, gain);
    }
    if (highGliding_) {
        // Both channels took the target; a mono engine's second filter too.
        for (dsp::Biquad& high : highFilters_) {
            high.b0 = highTarget_.b0;
            high.b1 = highTarget_.b1;
            high.b2 = highTarget_.b2;
            high.a1 = highTarget_.a1;
            high.a2 = highTarget_.a2;
        }
        // Later blocks with no moving band then run on fixed coefficients.
        highGliding_ = false;
    }
}

void ParametricEqEngine::getDisplayData(int32_t, int32_t, void* data)
{
    float* points = static_cast<float*>(data);
    // The count is taken from the caller's buffer before the results overwrite it. The buffer
    // needs room for 2n floats, as frequency and level pairs.
    const int32_t n = eq::displayPointCount(points);
    if (n == 0)
        return;
    recomputeBands(false);
    for (int32_t i = 0; i < n; ++i) {
        const float f = eq::displayFrequency(i, n);
        // The sections are in series, so their magnitudes multiply, starting from the linear
        // output level at its target.
        double magnitude = output_.target;
        for (const dsp::Biquad& section : displayFilters_)
            magnitude *= section.magnitudeAt(f);
        points[2 * i] = f;
        points[2 * i + 1] = eq::levelDb(magnitude);
    }
}

// ---------------------------------------------------------------------------

MidSideEqEngine::MidSideEqEngine()
{
    // Each branch equalises one signal; set that now, so that a block
    // processed before the first setSampleRate reads no second channel.
    for (ParametricEqEngine& b : branches_)
        b.setSampleRate(44100.0f, 1, 1);
}

int32_t MidSideEqEngine::reset()
{
    for (ParametricEqEngine& b : branches_)
        b.reset();
    return 0;
}

void MidSideEqEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // This count only selects the path in process(). The branches stay at one channel each, and
    // both follow the rate even when the input is mono.
    channels_ = inputChannels >= 2 ? 2 : 1;
    for (ParametricEqEngine& b : branches_)
        b.setSampleRate(sampleRate, 1, 1);
}

// The latency is that of a single branch, because mid and side run in parallel, not one after the
// other.
const EngineParamSpec* MidSideEqEngine::getParamInfo(EngineInfo& info)
{
    return eq::describe(info, kParametricEqParams, kParametricEqParamCount, eq::kEqualiserGroup,
                        dsp::SimdBiquadCascade::kLatencySamples);
}

namespace {

constexpr int32_t kLastMidRow = 16;
constexpr int32_t kLastSideRow = 34;

}  // namespace

// Rows 0–16 go to the mid branch. Rows 18–34 go to the side branch shifted down by 18, so row 20
// arrives as row 2, the low frequency. The level in row 17 and the switches from row 35 on go to
// both branches, and the side branch's answer is returned.
float MidSideEqEngine::setParameterNormalized(int32_t index, float normalized, int32_t convertOnly)
{
    if (index < 0 || index >= kParametricEqParamCount)
        return kNoParameterValue;
    if (index <= kLastMidRow)
        return branches_[0].setParameterNormalized(index, normalized, convertOnly);
    if (index > kLevelRow && index <= kLastSideRow)
        return branches_[1].setParameterNormalized(index - kParametricFirstSideRow, normalized, convertOnly);
    branches_[0].setParameterNormalized(index, normalized, convertOnly);
    return branches_[1].setParameterNormalized(index, normalized, convertOnly);
}

// Uses the same routing as setParameterNormalized(), but a bad index answers with the "no
// position" constant.
float MidSideEqEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    if (index < 0 || index >= kParametricEqParamCount)
        return kNoParameterPosition;
    if (index <= kLastMidRow)
        return branches_[0].setParameter(index, value, convertOnly);
    if (index > kLevelRow && index <= kLastSideRow)
        return branches_[1].setParameter(index - kParametricFirstSideRow, value, convertOnly);
    branches_[0].setParameter(index, value, convertOnly);
    return branches_[1].setParameter(index, value, convertOnly);
}

void MidSideEqEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // A mono input has no side signal: the mid branch filters it directly, and the side rows have
    // no audible effect.
    if (channels_ < 2) {
        branches_[0].process(out, in, 0);
        return;
    }
    processMidSide(branches_[0], branches_[1], out, in);
}

// Kind 0 draws the mid curve and 1 the side curve; any other kind leaves the caller's buffer
// untouched.
void MidSideEqEngine::getDisplayData(int32_t reserved, int32_t kind, void* points)
{
    if (kind != 0 && kind != 1)
        return;
    branches_[kind].getDisplayData(reserved, 0, points);
}
