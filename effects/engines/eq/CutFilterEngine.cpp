/*
 * Filters each channel through four biquad lanes, two for the low-pass and two for the high-pass,
 * then soft-clips the result. Order and switch changes call redesign at once, while cutoff changes
 * set glide targets that process steps before it redesigns. All channels of an engine share one
 * set of coefficients but keep separate cascades. The mid/side twin holds two such engines, each
 * filtering one signal, and routes parameter rows between them.
 */
#include "effects/engines/eq/CutFilterEngine.h"

#include "effects/dsp/DspConstants.h"
#include "effects/engines/eq/EqSupport.h"
#include "effects/engines/MidSideCoding.h"

namespace {

// In the twin, rows 0–3 go to the first branch, rows 4–7 to the second as its rows 0–3, and rows
// from 8 on to both.
constexpr int32_t kCutFirstSideRow = 4;
constexpr int32_t kFirstSwitchRow = 8;

// The output clipper: quadratic knees from ±0.2 to the limits ±6.
constexpr float kCutClipLimit = 6.0f;
constexpr float kCutClipKnee = 0.2f;

}  // namespace

CutFilterEngine::CutFilterEngine()
{
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, kCutClipLimit, -kCutClipLimit, kCutClipKnee,
                      -kCutClipKnee);
    redesign();
    for (dsp::SimdBiquadCascade& cascade : cascades_)
        cascade.reset();
}

// Clears only the cascades; the coefficients and cutoff glides stay as they are.
int32_t CutFilterEngine::reset()
{
    for (dsp::SimdBiquadCascade& cascade : cascades_)
        cascade.reset();
    return 0;
}

void CutFilterEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = inputChannels >= 2 ? 2 : 1;
    if (!eq::usableSampleRate(sampleRate, "LPF/HPF"))
        return;
    sampleRate_ = sampleRate;
    // Both designers need the new rate before redesign runs, as the design calls take none.
    sectionDesigner_.sampleRate = sampleRate;
    firstOrderDesigner_.sampleRate = sampleRate;
    redesign();
}

const EngineParamSpec* CutFilterEngine::getParamInfo(EngineInfo& info)
{
    // The latency is the same for all settings, because unused lanes are wired through and the
    // cascade still runs.
    return eq::describe(info, kCutFilterParams, kCutFilterParamCount, eq::kEqualiserGroup,
                        dsp::SimdBiquadCascade::kLatencySamples);
}

void CutFilterEngine::applyParameter(int32_t index, float value, float)
{
    switch (index) {
    case 0: lpfFreq_.setTarget(value); break;
    case 1: lpfOrder_ = static_cast<int32_t>(value); redesign(); break;
    case 2: hpfFreq_.setTarget(value); break;
    case 3: hpfOrder_ = static_cast<int32_t>(value); redesign(); break;
    case 8: case 9:
        // Row 8 maps to switch 0 and row 9 to switch 1. The negated test makes a NaN count as off.
        switches_.setOff(index - kFirstSwitchRow, !(value >= 0.5f));
        // Has to run before redesign, which asks enabled() for the combined result of the off and
        // solo switches.
        switches_.update();
        redesign();
        break;
    case 10: case 11:
        switches_.setSolo(index - 10, value > 0.5f);
        switches_.update();
        redesign();
        break;
    default:  // rows 4–7: the twin's side rows
        break;
    }
}

// Orders 0, 1 and 2 give second-, third- and fourth-order slopes. Lanes 0 and 1 hold the low-pass,
// lanes 2 and 3 the high-pass, and a lane that is not needed gets the wire coefficients. All four
// are rewritten on each call, so no old section survives a change of order.
void CutFilterEngine::redesign()
{
    dsp::Biquad& d = sectionDesigner_;
    auto take = [this](int32_t lane, const dsp::BiquadCoefficients& c) { sections_[lane] = c; };
    auto firstOrder = [this](const dsp::FirstOrderCoefficients& c) {
        // A first-order section fits a biquad lane with its second-order coefficients b2 and a2 at
        // zero.
        return dsp::BiquadCoefficients{c.b0, c.b1, 0.0f, c.a1, 0.0f};
    };
    const dsp::BiquadCoefficients wire{};

    // The cutoffs are not pre-warped: the matched sections follow the analog
    // response on their own.
    const float wl = dsp::kTwoPiShort * lpfFreq_.current;  // rad/s
    const float wl2 = wl * wl;
    if (!switches_.enabled(kLowPass)) {
        take(0, wire);
        take(1, wire);
    } else if (lpfOrder_ == 1) {
        // Damping 1 together with the first-order section makes a third-order Butterworth, −3 dB
        // at the cutoff.
        d.setFromAnalogFactored(0.0f, 0.0f, wl2, 1.0f, wl, wl2);
        // The designer is reused for the next section, so its coefficients must be taken before
        // the next call.
        take(0, d.coefficients());
        firstOrderDesigner_.setFromAnalogMatched(0.0f, wl, 1.0f, wl);
        take(1, firstOrder(firstOrderDesigner_.coefficients()));
    } else {
        // Damping 2 is a double real pole, −6 dB at the cutoff. The order 2 section with damping
        // 0.7 lifts that point: 1 / (2 * 0.7) is 0.71, about −3 dB.
        d.setFromAnalogFactored(0.0f, 0.0f, wl2, 1.0f, 2.0f * wl, wl2);
        take(0, d.coefficients());
        if (lpfOrder_ == 2) {
            d.setFromAnalogFactored(0.0f, 0.0f, wl2, 1.0f, 0.7f * wl, wl2);
            take(1, d.coefficients());
        } else {
            take(1, wire);
        }
    }

    const float wh = dsp::kTwoPiShort * hpfFreq_.current;
    const float wh2 = wh * wh;
    if (!switches_.enabled(kHighPass)) {
        take(2, wire);
        take(3, wire);
    } else if (hpfOrder_ == 1) {
        // Here only the s² term is in the numerator, which makes a high-pass. Damping 1.2 with the
        // first-order section gives about −4.6 dB at the cutoff.
        d.setFromAnalogFactored(1.0f, 0.0f, 0.0f, 1.0f, 1.2f * wh, wh2);
        take(2, d.coefficients());
        firstOrderDesigner_.setFromAnalogMatched(1.0f, 0.0f, 1.0f, wh);
        take(3, firstOrder(firstOrderDesigner_.coefficients()));
    } else {
        d.setFromAnalogFactored(1.0f, 0.0f, 0.0f, 1.0f, 2.0f * wh, wh2);
        take(2, d.coefficients());
        if (hpfOrder_ == 2) {
            d.setFromAnalogFactored(1.0f, 0.0f, 0.0f, 1.0f, 0.8f * wh, wh2);
            take(3, d.coefficients());
        } else {
            take(3, wire);
        }
    }

    for (dsp::SimdBiquadCascade& cascade : cascades_)
        for (int32_t lane = 0; lane < 4; ++lane)
            cascade.setSection(lane, sections_[lane]);
}

dsp::BiquadCoefficients CutFilterEngine::section(int32_t lane) const
{
    // A lane outside 0..3 gets default coefficients instead of reading past the array.
    return lane >= 0 && lane < 4 ? sections_[lane] : dsp::BiquadCoefficients{};
}

void CutFilterEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // Both glides step every block.
    const bool lowMoved = lpfFreq_.step();
    const bool highMoved = hpfFreq_.step();
    // One redesign covers both cutoffs and comes before the channel loop, so the channels switch
    // coefficients on the same block.
    if (lowMoved || highMoved)
        redesign();
    for (int32_t c = 0; c < channels_; ++c) {
        out[c].copyFrom(in[c]);
        cascades_[c].processBlock(out[c].samples());
        clipper_.process(out[c].samples(), dsp::kBlockSize);
    }
}

// ---------------------------------------------------------------------------

MidSideCutFilterEngine::MidSideCutFilterEngine()
{
    // Each branch filters one signal; set that now, so that a block processed
    // before the first setSampleRate reads no second channel.
    for (CutFilterEngine& b : branches_)
        b.setSampleRate(44100.0f, 1, 1);
}

int32_t MidSideCutFilterEngine::reset()
{
    for (CutFilterEngine& b : branches_)
        b.reset();
    return 0;
}

void MidSideCutFilterEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = inputChannels >= 2 ? 2 : 1;
    // Each branch is told it has one channel, whatever the input count; channels_ of the twin
    // alone decides between mono and mid/side.
    for (CutFilterEngine& b : branches_)
        b.setSampleRate(sampleRate, 1, 1);
}

const EngineParamSpec* MidSideCutFilterEngine::getParamInfo(EngineInfo& info)
{
    return eq::describe(info, kCutFilterParams, kCutFilterParamCount, eq::kEqualiserGroup,
                        dsp::SimdBiquadCascade::kLatencySamples);
}

float MidSideCutFilterEngine::setParameterNormalized(int32_t index, float normalized,
                                                     int32_t convertOnly)
{
    // Checked before routing, since the subtraction below would otherwise turn a bad index into a
    // valid one for a branch.
    if (index < 0 || index >= kCutFilterParamCount)
        return kNoParameterValue;
    if (index < kCutFirstSideRow)
        return branches_[0].setParameterNormalized(index, normalized, convertOnly);
    // Row 5, for example, becomes row 1 of the second branch.
    if (index < kFirstSwitchRow)
        return branches_[1].setParameterNormalized(index - kCutFirstSideRow, normalized, convertOnly);
    // The switch rows must reach both branches to keep them alike; the second one's answer is
    // returned.
    branches_[0].setParameterNormalized(index, normalized, convertOnly);
    return branches_[1].setParameterNormalized(index, normalized, convertOnly);
}

float MidSideCutFilterEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    if (index < 0 || index >= kCutFilterParamCount)
        return kNoParameterPosition;
    if (index < kCutFirstSideRow)
        return branches_[0].setParameter(index, value, convertOnly);
    if (index < kFirstSwitchRow)
        return branches_[1].setParameter(index - kCutFirstSideRow, value, convertOnly);
    branches_[0].setParameter(index, value, convertOnly);
    return branches_[1].setParameter(index, value, convertOnly);
}

void MidSideCutFilterEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // With one channel only the first branch runs, so rows 4–7 have no effect on the sound.
    if (channels_ < 2) {
        branches_[0].process(out, in, 0);
        return;
    }
    processMidSide(branches_[0], branches_[1], out, in);
}
