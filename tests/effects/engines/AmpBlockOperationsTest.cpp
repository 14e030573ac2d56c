// The operations that complete the shared amplifier blocks: the medium-mu
// triode calculator and the operating-point hand-over of all three
// calculators, the rise-fall pair operations, the tapped line's single read
// and the envelope-and-clipper settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/engines/amp/EnvelopeClipStage.h"
#include "effects/engines/amp/PowerSagStage.h"
#include "effects/engines/amp/RiseFallLowPass.h"
#include "effects/engines/amp/TappedDelayLine.h"
#include "effects/engines/amp/TriodeCircuit.h"
#include "effects/engines/amp/TriodeStage.h"
#include "effects/engines/amp/VoicingFilterBank.h"

namespace amp_block_operations_test {

namespace {

using enginetest::constant;

// Checks the amplifier blocks against figures worked out independently and against each other. The
// triode calculators turn component values into an operating point and a cathode filter, and a
// TriodeStage takes over that point. The other tests cover the paired filters, the delay line, the
// envelope and clipper, and the voicing filters around an amplifier. Settings come first
// throughout: init, a setter or recompute has to run before the coefficients are read or a block
// is processed.
TEST(MediumMuTriodeCircuit, OperatingPointOfAnUnbypassedStage)
{
    // Independent figures (numpy, float64) for Rk 1.5 k, Ra 100 k, B 300 V, RL 1 M.
    amp::MediumMuTriodeCircuit circuit;
    // The third argument is the cathode bypass capacitor, and -1 stands for none.
    circuit.init(1500.0f, 100000.0f, -1.0f, 300.0f, 1000000.0f);
    // (Ra + RL)·(μ + 1)·Rk + Ra·RL + (Ra + RL)·rp, with μ = 60 and rp = 11 k. The gain is μ·Ra·RL
    // over this: 6e12 / 2.1275e11 = 28.202.
    const double d = (100000.0 + 1e6) * 61.0 * 1500.0 + 1e11 + (1100000.0) * 11000.0;
    EXPECT_NEAR(d, 2.1275e11, 1e6);
    EXPECT_NEAR(circuit.gain, 28.2021f, 1e-3f);
    EXPECT_NEAR(circuit.vQuiescent, 144.536f, 1e-3f);
    EXPECT_NEAR(circuit.vLow, 32.967f, 1e-3f);
    EXPECT_EQ(circuit.vHigh, 300.0f);
    // The lowest plate voltage comes from a divider: rp + Rk = 12.5 k in parallel with the load,
    // against Ra from the supply. The highest is the supply itself.
    const double h = 12500.0 * 1e6 / (1e6 + 12500.0);
    EXPECT_NEAR(h, 12345.68, 0.01);
    EXPECT_NEAR(circuit.vLow, h * 300.0 / (h + 100000.0), 1e-3);
    EXPECT_EQ(circuit.mu, 60.0f);
    EXPECT_EQ(circuit.rp, 11000.0f);

    // Unbypassed: a pass-through cathode section, as designPassThrough sets.
    dsp::OnePoleFilter filter;
    // Values that are not a pass-through, so the checks below show that the design wrote all three
    // coefficients.
    filter.b0 = 0.3f;
    filter.b1 = 0.2f;
    filter.a1 = 0.1f;
    circuit.designCathodeFilter(filter);
    EXPECT_EQ(filter.b0, 1.0f);
    EXPECT_EQ(filter.b1, 0.0f);
    EXPECT_EQ(filter.a1, 0.0f);
}

TEST(MediumMuTriodeCircuit, BypassedCathodeShelfsTheGainUpToTheBypassedGain)
{
    // Bypassed by 22 µF: unity at DC (the unbypassed gain is the reference)
    // rising toward the gain without cathode feedback, μ·(Ra‖RL)/(rp + Ra‖RL).
    amp::MediumMuTriodeCircuit circuit;
    circuit.init(1500.0f, 100000.0f, 22e-6f, 300.0f, 1000000.0f);
    dsp::OnePoleFilter filter;
    // The design depends on the sample rate, so it has to be set first.
    filter.sampleRate = 44100.0f;
    circuit.designCathodeFilter(filter);
    const double dc = (filter.b0 + filter.b1) / (1.0 - filter.a1);
    const double nyquist = (filter.b0 - filter.b1) / (1.0 + filter.a1);
    const double parallel = 1e5 * 1e6 / (1e5 + 1e6);
    EXPECT_NEAR(dc, 1.0, 1e-3);
    // The filter is relative to the unbypassed gain, so the two are multiplied: 60 · 90909 /
    // 101909 is about 53.5, some 1.9 times the unbypassed 28.2.
    EXPECT_NEAR(nyquist * circuit.gain, 60.0 * parallel / (11000.0 + parallel), 0.05);
}

// Compares exactly, without tolerance, and the curve table byte by byte: both ways of setting a
// stage must do the same arithmetic on the same inputs.
void expectSameStage(const amp::TriodeStage& a, const amp::TriodeStage& b)
{
    EXPECT_EQ(a.inputScale(), b.inputScale());
    EXPECT_EQ(a.outputScale(), b.outputScale());
    EXPECT_EQ(a.quiescentOutput(), b.quiescentOutput());
    EXPECT_EQ(a.tableShift(), b.tableShift());
    EXPECT_EQ(std::memcmp(a.table().data(), b.table().data(), sizeof(amp::TriodeStage::Curve)), 0);
}

TEST(TriodeCircuits, ApplyOperatingPointEqualsGetterThenSet)
{
    float low = 0, quiescent = 0, high = 0;
    for (const float rk : {1500.0f, 47000.0f}) {  // 47 k unbypassed takes the follower branch
        amp::TriodeCircuit plain;
        plain.init(rk, 100000.0f, -1.0f, 250.0f);
        // Two fresh stages for each calculator, so that no setting from an earlier one can hide a
        // difference.
        amp::TriodeStage applied, set;
        plain.applyOperatingPoint(applied);
        plain.getOperatingPoint(low, quiescent, high);
        set.setOperatingPoint(low, quiescent, high);
        expectSameStage(applied, set);
    }
    amp::LoadedTriodeCircuit loaded;
    loaded.init(820.0f, 100000.0f, 22e-6f, 300.0f, 470000.0f);
    amp::TriodeStage appliedLoaded, setLoaded;
    loaded.applyOperatingPoint(appliedLoaded);
    loaded.getOperatingPoint(low, quiescent, high);
    setLoaded.setOperatingPoint(low, quiescent, high);
    expectSameStage(appliedLoaded, setLoaded);

    amp::MediumMuTriodeCircuit medium;
    medium.init(1500.0f, 100000.0f, -1.0f, 300.0f, 1000000.0f);
    amp::TriodeStage appliedMedium, setMedium;
    medium.applyOperatingPoint(appliedMedium);
    medium.getOperatingPoint(low, quiescent, high);
    setMedium.setOperatingPoint(low, quiescent, high);
    expectSameStage(appliedMedium, setMedium);
    // low, quiescent and high are reused for each calculator and hold the medium-mu values by now.
    EXPECT_EQ(low, medium.vLow);
    EXPECT_EQ(quiescent, medium.vQuiescent);
    EXPECT_EQ(high, 300.0f);
}

TEST(RiseFallLowPass, PairOperationsTouchOnlyTheirFields)
{
    amp::RiseFallLowPass::Channel pair;
    amp::RiseFallLowPass::setPairRate(pair, 48000.0f);
    EXPECT_EQ(pair.rise.sampleRate, 48000.0f);
    EXPECT_EQ(pair.fall.sampleRate, 48000.0f);
    amp::RiseFallLowPass::designPair(pair, 3000.0f);
    // Shows that the design moved the filter away from pass-through; otherwise the bypass below
    // would prove nothing.
    EXPECT_NE(pair.rise.b0, 1.0f);
    // Set by hand so that a bypass which cleared the history would be noticed.
    pair.previousInput = 0.25f;
    pair.previousOutput = -0.5f;
    amp::RiseFallLowPass::bypassPair(pair);
    for (const dsp::OnePoleFilter* f : {&pair.rise, &pair.fall}) {
        EXPECT_EQ(f->b0, 1.0f);
        EXPECT_EQ(f->b1, 0.0f);
        EXPECT_EQ(f->a1, 0.0f);
        // Bypassing replaces the coefficients and keeps the rate given to setPairRate.
        EXPECT_EQ(f->sampleRate, 48000.0f);
    }
    EXPECT_EQ(pair.previousInput, 0.25f);
    EXPECT_EQ(pair.previousOutput, -0.5f);
}

TEST(TappedDelayLine, ReadTapCopiesStoredSamplesAcrossTheRingEnd)
{
    amp::TappedDelayLine line(64);
    // The ring length is asked for, not taken to be the 64 passed in, and the expectations below
    // are written in terms of it.
    const int32_t ring = line.ringLength();
    dsp::SignalBuffer out, in;
    // Sample k of the whole input is k + 1, so every stored value names its age.
    int32_t written = 0;
    auto feed = [&] {
        for (int n = 0; n < 16; ++n)
            in[n] = float(++written);
        line.process(out, in);
    };
    // A whole number of blocks fills the ring once and brings the write position back to 0.
    for (int b = 0; b < ring / 16; ++b)
        feed();
    ASSERT_EQ(line.writePosition(), 0);
    dsp::SignalBuffer tap;
    // The second argument is the distance from the write position back to the first sample read,
    // so 16 gives the newest block and 32 the one before.
    line.readTap(tap, 16);  // the block just stored
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(tap[n], float(written - 15 + n));
    line.readTap(tap, 32);  // the block before it
    EXPECT_EQ(tap[0], float(written - 31));

    // A start 5 samples before the ring's end: 5 from the end, 11 from the start.
    feed();  // write position 16
    // Slot 16 less 21 is 5 slots before the end. Those five still hold the last samples of the
    // first pass, and the read then goes on at slot 0 with the block just fed.
    line.readTap(tap, 16 + 5);
    const float ringStart = float(written - 15);  // what ring slot 0 now holds
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(tap[n], float(written - 16 - 4 + n)) << n;
    for (int n = 5; n < 16; ++n)
        EXPECT_EQ(tap[n], ringStart + float(n - 5)) << n;

    // d = 0: the oldest samples, those the next block overwrites.
    line.readTap(tap, 0);
    // ring + 16 samples have been written, so the oldest one left is number 17, whatever the
    // ring's length.
    EXPECT_EQ(tap[0], float(written - ring + 1));
    // Reading leaves the line alone.
    EXPECT_EQ(line.writePosition(), 16);
}

TEST(EnvelopeClipStage, SettersMatchThePowerSagStage)
{
    amp::EnvelopeClipStage stage;
    // Both setters turn seconds into a factor per sample, so the rate has to be there first.
    stage.sampleRate = 44100.0f;
    stage.setRiseTime(0.3f);
    // Equals 1 − 0.01^(1/(0.3 · 44100)): 1 % of a step is left after the rise time. The fall
    // factor is 0.01^(1/(0.07 · 44100)) in the same way.
    EXPECT_NEAR(stage.riseCoefficient, 3.480248e-4f, 1e-10f);
    stage.setFallTime(0.07f);
    EXPECT_NEAR(stage.fallFactor, 0.9985093f, 1e-7f);
    amp::PowerSagStage sag;
    // A PowerSagStage as constructed already has these times. The rise agrees to the last bit, the
    // fall within a rounding error.
    EXPECT_EQ(stage.riseCoefficient, sag.riseCoefficient());
    EXPECT_NEAR(stage.fallFactor, sag.fallFactor(), 2e-7f);

    stage.setFallTimeNatural(0.5f);
    EXPECT_EQ(stage.fallFactor, std::pow(2.718f, -1.0f / (0.5f * 44100.0f)));
    // One sample's time shows the base: 1/2.718, not 1/e.
    stage.setFallTimeNatural(1.0f / 44100.0f);
    // 1/2.718 and 1/e differ by about 3.8e-5, so the two tolerances can tell them apart.
    EXPECT_NEAR(stage.fallFactor, 1.0 / 2.718, 1e-6);
    EXPECT_GT(std::fabs(stage.fallFactor - 1.0 / M_E), 1e-5);

    // Linear to ±0.7, y = v − (v − 0.7)²/2.8 on the knee, ±1.4 beyond ±2.1.
    stage.setClipLevel(1.4f);
    // The list includes both joints. At 0.7 the quadratic term is 0, at 2.1 it is 1.96 / 2.8 =
    // 0.7, which leaves 1.4, so the pieces meet. On the knee, 1.6 gives 1.6 − 0.81 / 2.8 = 1.311.
    for (float v : {0.0f, 0.5f, 0.7f, 1.0f, 1.6f, 2.1f, 3.0f}) {
        const float expected = v <= 0.7f ? v : v >= 2.1f ? 1.4f : v - (v - 0.7f) * (v - 0.7f) / 2.8f;
        // The negated partner shows that the curve is odd.
        float x[2] = {v, -v};
        stage.clipper.process(x, 2);
        EXPECT_NEAR(x[0], expected, 1e-5f) << v;
        EXPECT_NEAR(x[1], -expected, 1e-5f) << v;
    }
}

// The level at DC and at Nyquist of a first-order section (the matched
// design keeps the analog shelf's plateaus there within a few 0.01 dB).
double dcGain(const dsp::OnePoleFilter& f)
{
    // The recursion adds a1 times the previous output, hence the minus in the denominator.
    return (f.b0 + f.b1) / (1.0 - f.a1);
}
// At Nyquist each sample is the negative of the one before, so b1 and a1 change sign against
// dcGain.
double nyquistGain(const dsp::OnePoleFilter& f)
{
    return (f.b0 - f.b1) / (1.0 + f.a1);
}
// An exact test: it is meant for coefficients set to pass-through, not for a design that comes out
// nearly flat.
bool passes(const dsp::OnePoleFilter& f)
{
    return f.b0 == 1.0f && f.b1 == 0.0f && f.a1 == 0.0f;
}

TEST(VoicingFilterBank, EqualSettingsCancelAndGainsMultiplyToOne)
{
    for (int32_t v = 0; v < amp::VoicingFilterBank::kVoicings; ++v) {
        for (int32_t b = 0; b < amp::VoicingFilterBank::kBrightnesses; ++b) {
            amp::VoicingFilterBank bank;
            // The selectors are plain fields and have no effect until recompute turns them into
            // coefficients and gains.
            bank.sourceVoicing = bank.targetVoicing = v;
            bank.sourceBrightness = bank.targetBrightness = b;
            bank.recompute();
            bank.reset();
            EXPECT_NEAR(bank.preGain() * bank.postGain(), 1.0f, 1e-6f) << v << " " << b;
            dsp::SignalBuffer x = enginetest::sineBlock(3000.0f, 0.5f, 44100.0f, 3);
            // Both passes work in place, so the input has to be copied first.
            const dsp::SignalBuffer original = x;
            bank.processPre(1, x);
            bank.processPost(1, x);
            for (int n = 0; n < 16; ++n)
                ASSERT_NEAR(x[n], original[n], 2e-6f) << v << " " << b;
        }
    }
}

TEST(VoicingFilterBank, TargetVoicingAndBrightnessOverNeutralSources)
{
    amp::VoicingFilterBank bank;
    bank.targetVoicing = 2;
    bank.recompute();
    // The two gains are reciprocal here, 0.9 and 1/0.9. Brightness 3 below differs: 2 and 0.75
    // multiply to 1.5.
    EXPECT_FLOAT_EQ(bank.preGain(), 0.9f);
    EXPECT_FLOAT_EQ(bank.postGain(), 1.1111112f);
    const auto& c0 = bank.channel(0);
    EXPECT_NEAR(dcGain(c0.targetShelf), 1.0, 1e-5);
    // The shelf leaves DC at unity and lowers Nyquist by 3 dB. This voicing has no peak section,
    // so those filters pass the signal unchanged.
    EXPECT_NEAR(20 * std::log10(nyquistGain(c0.targetShelf)), -3.0, 0.05);
    EXPECT_EQ(c0.targetPeak.b0, 1.0f);
    EXPECT_EQ(c0.sourcePeak.b0, 1.0f);
    EXPECT_EQ(c0.targetPeak.a1, 0.0f);
    // Channel 1 carries the same coefficients.
    EXPECT_EQ(bank.channel(1).targetShelf.b0, c0.targetShelf.b0);
    EXPECT_EQ(bank.channel(1).targetShelf.a1, c0.targetShelf.a1);

    amp::VoicingFilterBank bright;
    bright.targetBrightness = 3;
    bright.recompute();
    EXPECT_FLOAT_EQ(bright.preGain(), 2.0f);
    EXPECT_FLOAT_EQ(bright.postGain(), 0.75f);
    const auto& b0 = bright.channel(0);
    EXPECT_NEAR(20 * std::log10(nyquistGain(b0.targetBright1)), -6.0, 0.05);
    EXPECT_NEAR(20 * std::log10(nyquistGain(b0.targetBright2)), 3.0, 0.05);
    EXPECT_TRUE(passes(b0.sourceBright1));
    EXPECT_TRUE(passes(b0.sourceBright2));
    // At DC both shelves pass, so a constant goes through as 2 then 2·0.75.
    bright.reset();
    dsp::SignalBuffer between, after;
    // 400 blocks are 6400 samples, enough for the filters to settle, so the last sample shows the
    // DC gain: 0.25 becomes 0.5 and then 0.375.
    for (int i = 0; i < 400; ++i) {
        between = constant(0.25f);
        bright.processPre(0, between);
        // Copied before the second pass, so that between keeps the level after processPre.
        after = between;
        bright.processPost(0, after);
    }
    EXPECT_NEAR(between[15], 0.5f, 1e-4f);
    EXPECT_NEAR(after[15], 0.375f, 1e-4f);
}

TEST(VoicingFilterBank, LevelScaleAndOutOfRangeSelectors)
{
    amp::VoicingFilterBank bank;
    ASSERT_TRUE(bank.setLevelScale(2.0f));
    dsp::SignalBuffer x = constant(1.0f);
    bank.processPre(0, x);
    // The level scale divides before and multiplies after, so 1 becomes 0.5 and then 1 again. With
    // 2 as the factor both steps are exact.
    EXPECT_EQ(x[0], 0.5f);
    bank.processPost(0, x);
    EXPECT_EQ(x[0], 1.0f);
    // Zero and NaN are refused, and the earlier scale of 2 stays in force.
    EXPECT_FALSE(bank.setLevelScale(0.0f));
    EXPECT_FALSE(bank.setLevelScale(NAN));
    EXPECT_EQ(bank.levelScale(), 2.0f);

    bank.targetVoicing = 4;
    bank.recompute();
    // Taken from a valid voicing, to show which values an out-of-range selector leaves alone.
    const float b0 = bank.channel(0).targetShelf.b0;
    const float pre = bank.preGain();
    // Neither selector names a voicing. The filters of voicing 4 remain in both channels, while
    // the gain goes back to 1.
    for (int32_t selector : {8, -1}) {
        bank.targetVoicing = selector;
        bank.recompute();
        EXPECT_EQ(bank.channel(0).targetShelf.b0, b0) << selector;
        EXPECT_EQ(bank.channel(1).targetShelf.b0, b0) << selector;
        EXPECT_EQ(bank.preGain(), 1.0f) << selector;  // no factors from it
    }
    // Voicing 4 had a gain other than 1, so the 1 seen in the loop is a real change.
    EXPECT_EQ(pre, 0.8f);
}

}  // namespace

}  // namespace amp_block_operations_test
