// The two-slot morphing amplifier: what Morph, the model selection, Fireball,
// Level and the rate do to its designs and gains, its latency, and every
// voicing's designs against an independent Python transcription of the
// voicing tables (designs by scipy).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/effects/engines/DriveAmpReference.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/amp/AmpMorphEngine.h"
#include "effects/engines/amp/AmpMorphVoicings.h"

namespace amp_morph_engine_test {

namespace {

using testsupport::referenceNumber;
using E = AmpMorphEngine;

std::string ampMorphScript()
{
    return testsupport::sourceDir() + "/tests/effects/engines/data/amp_morph_reference.py";
}

// All changes go through the engine's parameter entry point, with the row's own value (0 to 100
// for Morph, a whole number for a model) and 0 as last argument.
void set(E& e, int32_t row, float value)
{
    e.setParameter(row, value, 0);
}

// Every prototype of one slot, for comparing whole designs.
std::vector<float> slotDesigns(const E& e, int32_t slot)
{
    // The order is first-order sections (three values each), biquads (five each), then log gains.
    // morphedDesigns fills its vector in the same order, so equal indices mean the same
    // coefficient, and a change in one function needs the same change in the other.
    std::vector<float> v;
    for (int32_t i = 0; i < E::kFirstOrderSections; ++i) {
        const auto& p = slot == 0 ? e.firstOrderSection(i).prototypeA : e.firstOrderSection(i).prototypeB;
        v.insert(v.end(), {p.b0, p.b1, p.a1});
    }
    for (int32_t i = 0; i < E::kBiquadSections; ++i) {
        const auto& p = slot == 0 ? e.biquadSection(i).prototypeA : e.biquadSection(i).prototypeB;
        v.insert(v.end(), {p.b0, p.b1, p.b2, p.a1, p.a2});
    }
    // The gains are taken as base-10 logarithms, because a slot stores them that way;
    // morphedDesigns applies log10 to the delivered linear value to match.
    for (int32_t g = 0; g < E::kGainCount; ++g)
        v.push_back(slot == 0 ? e.gain(g).logA : e.gain(g).logB);
    return v;
}

// What the sections deliver at the current Morph.
std::vector<float> morphedDesigns(E& e)
{
    std::vector<float> v;
    for (int32_t i = 0; i < E::kFirstOrderSections; ++i) {
        const auto& f = e.firstOrderSection(i);
        v.insert(v.end(), {f.b0(), f.b1(), f.a1()});
    }
    for (int32_t i = 0; i < E::kBiquadSections; ++i) {
        const float* c = e.biquadSection(i).coefficients();
        v.insert(v.end(), c, c + 5);
    }
    for (int32_t g = 0; g < E::kGainCount; ++g)
        v.push_back(std::log10(e.gain(g).value));
    return v;
}

// The tolerance is absolute below magnitude 1 and relative above it: an expected 0.2 allows 1e-6,
// an expected 20 allows 2e-5. The size check leaves this helper at once, since the loop indexes b
// by the length of a, but the calling test carries on.
void expectClose(const std::vector<float>& a, const std::vector<float>& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-6f * std::max(1.0f, std::fabs(b[i]))) << what << " entry " << i;
}

void runBlocks(E& e, int blocks, float amplitude = 0.0f)
{
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < blocks; ++b) {
        // The sine's phase runs on across blocks through b * 16 + i and restarts with the next
        // call. With the default amplitude of 0 the input is silence, which is enough to advance
        // values that move once per block.
        for (int i = 0; i < 16; ++i)
            in[0][i] = in[1][i] = amplitude * std::sin(0.05f * float(b * 16 + i));
        e.process(out, in, 0);
    }
}

TEST(AmpMorphEngine, MorphEndsGiveEachSlotsDesignsGainsAndLowPass)
{
    E e;
    set(e, E::kModelB, 13);
    set(e, E::kMorph, 0.0f);
    // Slot A's prototypes are the yardstick here, so the test checks the morph itself: at either
    // end the delivered coefficients must be that slot's, with no trace of the other.
    std::vector<float> a = slotDesigns(e, 0);
    expectClose(morphedDesigns(e), a, "morph 0");
    EXPECT_TRUE(e.lowPass().bypassed());
    set(e, E::kMorph, 100.0f);
    expectClose(morphedDesigns(e), slotDesigns(e, 1), "morph 100 %");
    // Slot B's 2500 Hz softening is heard at the B end.
    EXPECT_FALSE(e.lowPass().bypassed());
    EXPECT_NEAR(e.lowPass().corner(), 2500.0f, 0.5f);
    set(e, E::kMorph, 50.0f);
    // Half-way the corner is the geometric mean, sqrt(2500 * 30000) = 8660 Hz, not the arithmetic
    // 16250 Hz. The A end, where the filter is bypassed, thus enters the morph as 30000 Hz.
    EXPECT_NEAR(e.lowPass().corner(), std::sqrt(2500.0 * 30000.0), 2.0);
}

TEST(AmpMorphEngine, ModelSelectionFollowsTheAmplifierChannelTable)
{
    E e;
    const std::vector<float> fresh = slotDesigns(e, 0);
    // A new engine holds model 0 as any selection leaves it: F0 is the
    // neutral 15 Hz high-pass, not a wire.
    dsp::OnePoleFilter neutral;
    // No rate is set on this filter, so the exact comparisons below need its default rate to be
    // the one a new engine designs with.
    neutral.setHighPass(15.0f);
    EXPECT_EQ(e.firstOrderSection(0).prototypeA.b0, neutral.b0);
    EXPECT_EQ(e.firstOrderSection(0).prototypeA.a1, neutral.a1);
    set(e, E::kModelA, 1);
    set(e, E::kModelA, 0);
    // Going to model 1 and back must restore the designs bit for bit; anything model 1 left behind
    // in a section or gain would show up here.
    EXPECT_EQ(slotDesigns(e, 0), fresh);

    struct Case
    {
        int32_t row;
        float value;
        int32_t model;  // the slot's voicing afterwards
    };
    // The rows run in order on one engine and build on each other. Amplifier 1 leaves the voicing
    // alone at first, yet the choice is remembered, so channel 1 then completes it to model 1.
    // Channel 2 is likewise still set when amplifier 14 arrives. Moving a row can change what
    // later rows should expect.
    const Case cases[] = {
        {E::kModelA, 4, 0},    // no voicing: nothing changes
        {E::kAmpA, 1, 0},      // amplifier 1, channel 0: model 14, no voicing
        {E::kChannelA, 1, 1},  // amplifier 1, channel 1: model 1
        {E::kChannelA, 2, 1},
        {E::kAmpA, 14, 13},
        {E::kModelA, 22, 13},
        {E::kAmpA, 3, 3},
    };
    for (const Case& c : cases) {
        const std::vector<float> before = slotDesigns(e, 0);
        const auto* voicing = e.slotVoicing(0);
        set(e, c.row, c.value);
        EXPECT_EQ(e.slotVoicing(0)->model(), c.model) << c.row << '=' << c.value;
        // An unchanged voicing pointer means the selection was refused or led to the same voicing,
        // and then no coefficient may move, not even by rounding. If the pointer changed, the
        // model number above is the whole check.
        if (voicing == e.slotVoicing(0)) {
            EXPECT_EQ(slotDesigns(e, 0), before) << c.row << '=' << c.value;
        }
    }
    EXPECT_EQ(E::modelFor(5, 2), 13);
    EXPECT_EQ(E::modelFor(16, 0), 17);
    // Amplifier 17 is past the end of the table and gives -1. That differs from a combination such
    // as amplifier 1, channel 0, which gives a model number that has no voicing.
    EXPECT_EQ(E::modelFor(17, 0), -1);
}

TEST(AmpMorphEngine, FireballRaisesTheDriveAndLiftsTheTrebleOnlyWhileOn)
{
    E e;
    // The gain before any boost is kept for the whole test. The later comparisons with it
    // therefore also require that switching Fireball and changing the rate leave the model's own
    // gain untouched.
    const float gin = e.gain(E::kGin).value;
    EXPECT_FALSE(e.fireballOn());
    set(e, E::kFireball, 12.0f);
    EXPECT_TRUE(e.fireballOn());
    EXPECT_NEAR(e.preampGain() / gin, 2.2387f, 1e-4f);  // +7 dB
    const dsp::OnePoleFilter& shelf = e.fireballFilter();
    EXPECT_NEAR(20.0f * std::log10(shelf.magnitudeAt(20000.0f)), 2.8f, 0.15f);
    EXPECT_NEAR(shelf.magnitudeAt(20.0f), 1.0f, 1e-3f);
    // Switched off, the boost stays set but reaches nothing.
    set(e, E::kFireballOn, 0);
    EXPECT_FALSE(e.fireballOn());
    // The comparison is exact, so the switched-off path has to deliver the plain gain and not one
    // multiplied by something close to 1.
    EXPECT_EQ(e.preampGain(), gin);
    set(e, E::kFireballOn, 1);
    EXPECT_NEAR(e.preampGain() / gin, 2.2387f, 1e-4f);
    // A new rate redesigns the shelf and leaves the switch as it is.
    e.setSampleRate(96000.0f, 2, 2);
    EXPECT_TRUE(e.fireballOn());
    EXPECT_NEAR(20.0f * std::log10(e.fireballFilter().magnitudeAt(40000.0f)), 2.8f, 0.15f);
    set(e, E::kFireball, 0.0f);
    // The switch is still 1 here, but an amount of 0 also counts as off: fireballOn needs both the
    // switch and an amount above 0.
    EXPECT_FALSE(e.fireballOn());
    EXPECT_EQ(e.preampGain(), gin);
}

TEST(AmpMorphEngine, OutputFadesInAfterAModelChangeAndLevelGlides)
{
    E e;
    EXPECT_EQ(e.startupRamp(), 1.0f);  // a new engine starts at full level
    set(e, E::kModelA, 3);
    EXPECT_EQ(e.startupRamp(), 0.0f);
    // 888.8889/44100 per block: full after 50 blocks (18 ms).
    runBlocks(e, 49);
    // After 49 blocks the ramp stands at 49 * 0.020156 = 0.988. Block 50 would carry it to 1.008,
    // so the exact 1.0 expected below also shows that it is clamped.
    EXPECT_LT(e.startupRamp(), 1.0f);
    runBlocks(e, 2);
    EXPECT_EQ(e.startupRamp(), 1.0f);

    set(e, E::kLevel, 6.0f);
    // 6 dB is a linear gain of 1.9953. The target jumps there at once, while the gain in use
    // covers 0.04 of the remaining distance per block: 1.0398 after one block and 1.0780 after
    // two.
    const float target = std::pow(10.0f, 6.0f / 20.0f);
    EXPECT_FLOAT_EQ(e.outputTarget(), target);
    runBlocks(e, 1);
    EXPECT_FLOAT_EQ(e.outputGain(), 1.0f + (target - 1.0f) * 0.04f);
    runBlocks(e, 1);
    EXPECT_NEAR(e.outputGain(), target - (target - 1.0f) * 0.96f * 0.96f, 1e-6f);
}

TEST(AmpMorphEngine, ModeFiltersFollowTheRateAndModelThreeKeepsIts14kHzLowPass)
{
    E e;
    set(e, E::kModelB, 13);
    set(e, E::kMode2, 2);
    // Builds the expected shelf outside the engine. The rate is a parameter because this biquad
    // runs at twice the engine's rate, 88200 Hz for 44100 Hz, and a shelf designed at the wrong
    // rate would fail the exact comparisons.
    const auto dualShelf = [](float rate) {
        dsp::Biquad b;
        b.sampleRate = rate;
        b.setDualShelf(115.0f, 2.0f, 2400.0f, 3.0f);
        return b;
    };
    // This is a reference into the engine, not a copy, so the checks after the rate and mode
    // changes read the redesigned coefficients through it.
    const dsp::Biquad& b2 = e.biquadSection(2).prototypeB;
    // The shelf gains 2 and 3 are linear factors, seen well below the 115 Hz corner and well above
    // the 2400 Hz one.
    EXPECT_NEAR(b2.magnitudeAt(10.0f), 2.0f, 0.02f);
    EXPECT_NEAR(b2.magnitudeAt(30000.0f), 3.0f, 0.05f);
    EXPECT_EQ(b2.b0, dualShelf(88200.0f).b0);
    // A new rate designs the mode's shelf again, at twice the new rate.
    e.setSampleRate(96000.0f, 2, 2);
    EXPECT_EQ(b2.a1, dualShelf(192000.0f).a1);
    EXPECT_EQ(b2.b0, dualShelf(192000.0f).b0);
    set(e, E::kMode2, 0);
    // Mode 0 turns the section back into a wire, which has to replace the shelf designed for the
    // previous mode.
    EXPECT_EQ(b2.b0, 1.0f);
    EXPECT_EQ(b2.a1, 0.0f);

    set(e, E::kModelA, 3);
    const dsp::OnePoleFilter& f8 = e.firstOrderSection(8).prototypeA;
    // -3.01 dB is the half-power point, so this places the corner at 14 kHz. The engine is still
    // at 96000 Hz from the step above.
    EXPECT_NEAR(20.0f * std::log10(f8.magnitudeAt(14000.0f)), -3.01f, 0.2f);
    EXPECT_NEAR(f8.magnitudeAt(100.0f), 1.0f, 1e-3f);
}

TEST(AmpMorphEngine, ReportedLatencyIsTheImpulseDelay)
{
    E e;
    EngineInfo info;
    e.getParamInfo(info);
    EXPECT_EQ(info.latency, 13u);
    EXPECT_EQ(info.paramCount, 18u);
    // Every section a wire, so that only the path's own delay is left.
    for (int32_t i = 0; i < E::kFirstOrderSections; ++i) {
        e.firstOrderSection(i).prototypeA.setPassThrough();
        // The prototypes are written directly and not through a parameter row, so the test has to
        // mark the sections as changed itself before it calls setMorph.
        e.firstOrderSection(i).dirty = 1;
    }
    for (int32_t i = 0; i < E::kBiquadSections; ++i) {
        e.biquadSection(i).prototypeA.setPassThrough();
        e.biquadSection(i).dirty = 1;
    }
    // Only slot A was turned into wires, so Morph must be at the A end or slot B's filters would
    // add their own delay. The reset comes last, so that the measurement starts from cleared state
    // with the new sections in place.
    e.setMorph(0.0f);
    e.reset();
    // The delay of a small 1 kHz tone, from the phase of its fundamental:
    // the half-band filters' group delay is flat there, the triode stages'
    // coupling high-passes (near 7 Hz) shift it by a few hundredths.
    const float rate = 44100.0f;
    const double w = 6.283185307179586 * 1000.0 / rate;
    dsp::SignalBuffer in[2], out[2];
    std::complex<double> inSum, outSum;
    for (int b = 0; b < 400; ++b) {
        // The low level of 0.01 keeps the triode stages close to linear, so the fundamental's
        // phase reflects delay and not distortion.
        for (int i = 0; i < 16; ++i)
            in[0][i] = in[1][i] = 0.01f * float(std::sin(w * (b * 16 + i)));
        e.process(out, in, 0);
        // The first 200 blocks, 3200 samples or about 73 ms, are left out so that start-up
        // transients do not enter the sums.
        if (b < 200)
            continue;
        for (int i = 0; i < 16; ++i) {
            // Multiplying by this phasor and summing is a one-bin Fourier transform at 1 kHz.
            // Input and output use the same phasor and the same span, so the difference of their
            // angles is the lag.
            const std::complex<double> phasor = std::polar(1.0, -w * (b * 16 + i));
            inSum += double(in[0][i]) * phasor;
            outSum += double(out[0][i]) * phasor;
        }
    }
    double phase = std::arg(inSum) - std::arg(outSum);
    // The difference of two angles can come out negative and is wrapped up by full turns. A lag of
    // 13 samples is 1.852 radians; if it appears as -4.431, adding 6.283 restores it. One period
    // is 44.1 samples, so a longer delay would be read short by whole periods.
    while (phase < 0.0)
        phase += 6.283185307179586;
    EXPECT_NEAR(phase / w, 13.0, 0.25);
}

TEST(AmpMorphEngine, MonoLeavesTheSecondChannelAlone)
{
    E e;
    e.setSampleRate(48000.0f, 1, 1);
    dsp::SignalBuffer in[2], out[2];
    for (int i = 0; i < 16; ++i) {
        in[0][i] = 0.3f;
        // 7.0 is a marker the engine would not produce by chance from this input. It must survive
        // all ten blocks, which shows that the second output is not even cleared.
        out[1][i] = 7.0f;
    }
    for (int b = 0; b < 10; ++b)
        e.process(out, in, 0);
    EXPECT_EQ(out[1][5], 7.0f);
}

TEST(AmpMorphVoicings, DesignsGainsAndStagesMatchAnIndependentTranscription)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    // Seven models, three knob positions and three modes make 63 requests. They are collected
    // first and answered by a single Python run.
    const int32_t models[] = {0, 1, 2, 3, 5, 12, 13};
    const float rate = 44100.0f;
    std::string requests;
    std::vector<std::string> keys;
    for (int32_t model : models)
        for (float control : {0.0f, 0.5f, 1.0f})
            for (int32_t mode = 0; mode < 3; ++mode) {
                // A new engine for each combination keeps one setting's state out of the next.
                E e;
                set(e, E::kModelA, float(model));
                // This walks the rows by number, so the knobs from kDrive to kVolume must stay
                // contiguous. The request line below carries six control values for them, as 0 to
                // 1 where the engine takes 0 to 10.
                for (int32_t row = E::kDrive; row <= E::kVolume; ++row)
                    set(e, row, 10.0f * control);
                set(e, E::kMode1, float(mode));
                set(e, E::kMorph, 0.0f);
                // A model number without a voicing would leave the slot on its former one, and the
                // request would then pair that voicing's coefficients with the wrong model number.
                ASSERT_EQ(e.slotVoicing(0)->model(), model);
                // For model 13, control 0.5 and mode 2 the key is v13_5_2. It has to be unique,
                // because the answers are looked up by it.
                const std::string key = "v" + std::to_string(model) + "_" + std::to_string(int(control * 10))
                                        + "_" + std::to_string(mode);
                keys.push_back(key);
                std::string line = "voicing " + key + ' ' + std::to_string(model);
                for (int i = 0; i < 6; ++i)
                    line += ' ' + referenceNumber(control);
                line += ' ' + std::to_string(mode) + ' ' + referenceNumber(rate);
                // The fields carry no names, so their order is the agreement with the script:
                // controls, mode, rate, first-order sections, biquads, gains, two triode stages,
                // low-pass corner.
                for (int32_t i = 0; i < E::kFirstOrderSections; ++i) {
                    const auto& p = e.firstOrderSection(i).prototypeA;
                    for (float c : {p.b0, p.b1, p.a1})
                        line += ' ' + referenceNumber(c);
                }
                for (int32_t i = 0; i < E::kBiquadSections; ++i) {
                    const auto& p = e.biquadSection(i).prototypeA;
                    for (float c : {p.b0, p.b1, p.b2, p.a1, p.a2})
                        line += ' ' + referenceNumber(c);
                }
                // Gains are sent as linear values after the morph, as is the corner below. They
                // describe slot A only because Morph was set to 0 above.
                for (int32_t g = 0; g < E::kGainCount; ++g)
                    line += ' ' + referenceNumber(e.gain(g).value);
                for (int32_t t = 0; t < 2; ++t) {
                    const auto& s = e.triode(t);
                    for (float c : {s.inputScale(), s.upperThreshold(), s.lowerThreshold(), s.biasCharge(),
                                    s.couplingPole()})
                        line += ' ' + referenceNumber(c);
                }
                line += ' ' + referenceNumber(e.lowPass().corner());
                requests += line + '\n';
            }
    const auto answers = testsupport::runPythonReference(ampMorphScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const std::string& key : keys) {
        const auto& a = answers.at(key);
        // The script returns six error measures per key and not the expected values, which is why
        // the checks below are upper bounds. The size is asserted first because they index the
        // answer directly.
        ASSERT_EQ(a.size(), 6u) << key;
        EXPECT_LT(a[0], 1e-5) << key << ": bilinear designs (relative)";
        // The matched first-order designs against their analog prototypes,
        // to 0.3 of the rate.
        EXPECT_LT(a[1], 1.0) << key << ": matched designs (dB)";
        EXPECT_LT(a[2], 1e-5) << key << ": gains (relative)";
        EXPECT_LT(a[3], 1e-5) << key << ": stage constants (relative)";
        EXPECT_LT(a[4], 1e-5) << key << ": low-pass corner (relative)";
        EXPECT_LT(a[5], 0.01) << key << ": four-knob network (dB)";
    }
}

}  // namespace

}  // namespace amp_morph_engine_test
