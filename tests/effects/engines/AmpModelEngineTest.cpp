// The multi-model amplifier (71) with its gate, and the guitar-amp
// composite (280): voicing selection, the equaliser and gate inside, the
// presence peak measured in the output, fades and latency, every voicing's
// designs against an independent Python transcription of its tables, and
// the composite's Model table, conversions and hand-over between engines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/effects/engines/DriveAmpReference.h"
#include "effects/engines/EffectEngines.h"
#include "effects/core/EngineFactory.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "effects/dsp/SignalBuffer.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/amp/AmpGateEngine.h"
#include "effects/engines/amp/AmpModelEngine.h"
#include "effects/engines/amp/AmpModelVoicings.h"
#include "effects/engines/amp/AmpMorphVoicings.h"
#include "effects/engines/amp/GuitarAmpEngine.h"

namespace amp_model_engine_test {

namespace {

using testsupport::referenceNumber;
using E = AmpModelEngine;
using dsp::SignalBuffer;

void set(EffectEngine& e, int32_t row, float value)
{
    e.setParameter(row, value, 0);
}

// The level (RMS) of the output's last `measure` blocks of a sine at `hz`
// after `settle` blocks, on one channel.
double sineLevel(EffectEngine& e, float hz, float amplitude, float rate, int settle = 600, int measure = 200)
{
    SignalBuffer in[2], out[2];
    double sum = 0.0;
    for (int b = 0; b < settle + measure; ++b) {
        in[0] = in[1] = enginetest::sineBlock(hz, amplitude, rate, b);
        e.process(out, in, 0);
        if (b >= settle)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                sum += double(out[0][n]) * out[0][n];
    }
    return std::sqrt(sum / (measure * dsp::kBlockSize));
}

double db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

TEST(AmpModelEngine, AmpModelAndChannelChooseTheVoicing)
{
    E e;
    e.setSampleRate(44100.0f, 2, 2);
    EXPECT_EQ(e.currentVoicing(), 29);  // a new engine plays 29
    struct Case
    {
        int32_t ampModel, channel, voicing;
    };
    // Amp Models 0–6, 8 and 10 name only empty entries: the voicing stays.
    const Case cases[] = {{7, 1, 30}, {9, 0, 33}, {9, 1, 34}, {7, 0, 29}, {0, 5, 29}, {3, 1, 29},
                          {6, 2, 29}, {8, 1, 29}, {10, 0, 29}, {4, 0, 29}};
    for (const Case& c : cases) {
        set(e, E::kAmpModel, float(c.ampModel));
        set(e, E::kAmpChannel, float(c.channel));
        EXPECT_EQ(e.currentVoicing(), c.voicing) << c.ampModel << "/" << c.channel;
    }
    // 37 and 38 only through Model; Model also refuses empty entries.
    for (int32_t index : {37, 38, 12, 30})
        set(e, E::kModel, float(index));
    EXPECT_EQ(e.currentVoicing(), 30);
    set(e, E::kModel, 38.0f);
    EXPECT_EQ(e.currentVoicing(), 38);
    for (int32_t amp = 0; amp <= 10; ++amp)
        for (int32_t ch = 0; ch <= 12; ++ch) {
            const int32_t v = E::voicingFor(amp, ch);
            if (v == 37 || v == 38)
                ADD_FAILURE() << amp << "/" << ch << " reaches " << v;
        }
}

TEST(AmpModelEngine, AmpChannelConvertsThroughTheCurrentModelsRow)
{
    E e;
    struct Case
    {
        int32_t ampModel;
        float top;
    };
    for (const Case c : {Case{0, 12.0f}, Case{1, 2.0f}, Case{6, 2.0f}, Case{3, 1.0f}, Case{7, 1.0f},
                         Case{10, 1.0f}, Case{4, 0.0f}, Case{5, 0.0f}}) {
        set(e, E::kAmpModel, float(c.ampModel));
        EXPECT_FLOAT_EQ(e.setParameterNormalized(E::kAmpChannel, 1.0f, 1), c.top) << c.ampModel;
    }
    // Amp Model 4: 0..0, any channel is 0.
    set(e, E::kAmpModel, 4.0f);
    EXPECT_FLOAT_EQ(e.setParameter(E::kAmpChannel, 2.0f, 0), 0.0f);
    EXPECT_EQ(e.ampChannel(), 0);
    EXPECT_FLOAT_EQ(e.setParameterNormalized(E::kAmpChannel, 0.7f, 1), 0.0f);
    // Beyond the table: conversion only.
    EXPECT_LT(e.setParameter(26, 1.0f, 0), 0.0f);
}

TEST(AmpModelEngine, EqualiserTakesTheBandsAndIsHeardOnlyUnderVoicings29And30)
{
    for (int32_t voicing : {29, 30, 33, 34, 37, 38}) {
        SCOPED_TRACE(voicing);
        auto level = [voicing](float eqDb) {
            E e;
            e.setSampleRate(44100.0f, 1, 1);
            set(e, E::kModel, float(voicing));
            for (int32_t k = 0; k < 8; ++k)
                set(e, E::kEq0 + k, eqDb);
            for (int32_t k = 0; k < 8; ++k)
                EXPECT_FLOAT_EQ(e.equaliser().sliderPosition(k), (eqDb + 15.0f) / 30.0f);
            return sineLevel(e, 400.0f, 0.01f, 44100.0f);
        };
        const double flat = level(0.0f);
        const double boosted = level(12.0f);
        if (voicing == 29 || voicing == 30)
            EXPECT_GT(std::fabs(db(boosted / flat)), 1.0);
        else
            EXPECT_EQ(boosted, flat);
    }
}

// The presence peak measured in the output: the same small sine with
// Presence 1 against Presence 0. Voicings 37 and 38 place it between the
// triode stages, at twice the rate: designed there it lands at 2600 Hz,
// not an octave up.
TEST(AmpModelEngine, PresenceAddsItsPeakAt2600HzInEveryVoicingThatHasOne)
{
    const float rate = 44100.0f;
    for (int32_t voicing : {33, 34, 37, 38}) {
        SCOPED_TRACE(voicing);
        auto gainDb = [&](float hz) {
            E off, on;
            for (E* e : {&off, &on}) {
                e->setSampleRate(rate, 1, 1);
                set(*e, E::kModel, float(voicing));
                set(*e, E::kDrive, 0.0f);
            }
            set(on, E::kPresence, 10.0f);
            set(off, E::kPresence, 0.0f);
            return db(sineLevel(on, hz, 1e-4f, rate) / sineLevel(off, hz, 1e-4f, rate));
        };
        const double at2600 = gainDb(2600.0f);
        EXPECT_NEAR(at2600, 7.5, 0.3);
        EXPECT_GT(at2600, gainDb(1300.0f) + 1.0);
        EXPECT_GT(at2600, gainDb(5200.0f) + 1.0);
    }
}

TEST(AmpModelEngine, OutputFadesInOver78MsAfterAVoicingChangeAndLevelGlides)
{
    const float rate = 48000.0f;
    E e;
    e.setSampleRate(rate, 1, 1);
    set(e, E::kModel, 37.0f);
    EXPECT_EQ(e.startupRamp(), 0.0f);
    SignalBuffer in[2], out[2];
    int blocks = 0;
    while (e.startupRamp() < 1.0f && blocks < 1000) {
        e.process(out, in, 0);
        ++blocks;
    }
    // 205.1282/rate per block: 1 after 78 ms.
    EXPECT_NEAR(blocks * dsp::kBlockSize / rate, 0.078, 16.0 / rate + 1e-4);
    // Level: 4 % of the remaining way per block, no filter touched.
    const dsp::BiquadCoefficients before = e.biquad(2).coefficients();
    set(e, E::kLevel, 6.0f);
    e.process(out, in, 0);
    const float target = std::pow(10.0f, 6.0f / 20.0f);
    EXPECT_NEAR(e.gainValue(E::kGout), 1.0f + (target - 1.0f) * 0.04f, 1e-6f);
    EXPECT_EQ(e.biquad(2).coefficients().b0, before.b0);
}

TEST(AmpModelEngine, TheGateFollowsTheInputWithoutTouchingTheSound)
{
    E e;
    e.setSampleRate(44100.0f, 2, 2);
    e.reset();
    EXPECT_FLOAT_EQ(e.getMeterValue(0, nullptr, 0), std::pow(10.0f, 0.05f * -1000.0f));
    SignalBuffer in[2], out[2];
    for (int b = 0; b < 200; ++b) {
        in[0] = in[1] = enginetest::sineBlock(220.0f, 0.3f, 44100.0f, b);
        e.process(out, in, 0);
    }
    // Open: the gate's gain near 1 and reported as a factor.
    EXPECT_GT(e.getMeterValue(0, nullptr, 0), 0.9f);
    EXPECT_NEAR(e.getMeterValue(0, nullptr, 0), e.gate().core().gain(), 1e-4f);
    // Silence: the hold, then the release closes it.
    in[0].clear();
    in[1].clear();
    for (int b = 0; b < 3000; ++b)
        e.process(out, in, 0);
    EXPECT_LT(e.getMeterValue(0, nullptr, 0), 1e-4f);
    // The gate's own settings inside the amplifier.
    EXPECT_NEAR(e.gate().core().floorThreshold, 1e-4f, 1e-9f);
    EXPECT_NEAR(e.gate().core().openThreshold, std::pow(10.0f, -32.0f / 20.0f), 1e-7f);
    EXPECT_FLOAT_EQ(e.gate().core().exponent, 0.4f);
    EXPECT_FLOAT_EQ(e.gate().releaseSeconds(), 0.3f);
}

TEST(AmpModelVoicings, DesignsGainsAndStagesMatchAnIndependentTranscription)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    const float rate = 44100.0f;
    std::string requests;
    std::vector<std::string> keys;
    for (int32_t voicing : {29, 30, 33, 34, 37, 38})
        for (float control : {0.0f, 0.5f, 1.0f})
            for (int32_t mode = 0; mode < 2; ++mode) {
                E e;
                e.setSampleRate(rate, 1, 1);
                set(e, E::kModel, float(voicing));
                for (int32_t row : {E::kDrive, E::kBass, E::kMid, E::kTreble, E::kPresence, E::kVolume})
                    set(e, row, 10.0f * control);
                set(e, E::kMode1, float(mode));
                ASSERT_EQ(e.currentVoicing(), voicing);
                const std::string key = "v" + std::to_string(voicing) + "_" + std::to_string(int(control * 10)) + "_"
                                        + std::to_string(mode);
                keys.push_back(key);
                std::string line = "voicing " + key + ' ' + std::to_string(voicing);
                for (int i = 0; i < 6; ++i)
                    line += ' ' + referenceNumber(control);
                line += ' ' + std::to_string(mode) + ' ' + referenceNumber(rate);
                for (int32_t i = 0; i < E::kFirstOrderDesigns; ++i) {
                    const dsp::OnePoleFilter& f = e.firstOrder(i);
                    for (float c : {f.b0, f.b1, f.a1})
                        line += ' ' + referenceNumber(c);
                }
                for (int32_t i = 0; i < E::kBiquadDesigns; ++i) {
                    const dsp::Biquad& b = e.biquad(i);
                    for (float c : {b.b0, b.b1, b.b2, b.a1, b.a2})
                        line += ' ' + referenceNumber(c);
                }
                for (int32_t g : {E::kGin, E::kGmid, E::kGpa})
                    line += ' ' + referenceNumber(e.gainTarget(g));
                line += ' ' + referenceNumber(e.powerStage(0).inputGain) + ' '
                        + referenceNumber(e.powerStage(0).outputGain);
                for (int32_t t = 0; t < 2; ++t) {
                    const amp::TriodeStage& s = e.triode(t);
                    for (float c : {s.inputScale(), s.biasCharge(), s.couplingPole(), s.stageGain()})
                        line += ' ' + referenceNumber(c);
                }
                line += e.equaliserOn() ? " 1" : " 0";
                requests += line + '\n';
            }
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/engines/data/amp_model_reference.py", requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const std::string& key : keys) {
        const auto& a = answers.at(key);
        ASSERT_EQ(a.size(), 6u) << key;
        EXPECT_LT(a[0], 1e-5) << key << ": bilinear designs (relative)";
        // Matched and split sections against their analog prototypes, to
        // 0.3 of their rate.
        EXPECT_LT(a[1], 1.0) << key << ": matched and split designs (dB)";
        EXPECT_LT(a[2], 1e-5) << key << ": gains (relative)";
        EXPECT_LT(a[3], 1e-5) << key << ": stage constants (relative)";
        EXPECT_EQ(a[4], 0.0) << key << ": equaliser switch";
        EXPECT_LT(a[5], 0.05) << key << ": presence peak (dB)";
    }
}

// ---- the gate -----------------------------------------------------------

TEST(AmpGateEngine, ReleaseMeterStoredCountAndSilentBlocks)
{
    AmpGateEngine g;
    g.setSampleRate(44100.0f, 1, 1);
    g.setParameter(AmpGateEngine::kRelease, 0.04f, 0);
    EXPECT_NEAR(g.core().releaseCoefficient(), 1.0 - std::pow(10.0, -2.0 / 1764.0), 1e-7);
    g.reset();
    EXPECT_EQ(g.getMeterValue(0, nullptr, 0), -1000.0f);
    EXPECT_EQ(g.getMeterValue(1, nullptr, 0), 0.0f);
    g.setSampleRate(48000.0f, 1, -1);
    EXPECT_EQ(g.channelCount(), 1);

    // A quiet input just above the floor after reset: the closing gain
    // starts from 0 toward (0.0011/0.00398)^1 at the slow release, its
    // first value below 1e-5 and its last above: the whole block is silent.
    g.setSampleRate(44100.0f, 1, 1);
    g.setParameter(AmpGateEngine::kRatio, 1.0f, 0);
    g.setParameter(AmpGateEngine::kRelease, 3.0f, 0);
    g.reset();
    SignalBuffer in[2], out[2];
    in[0] = enginetest::constant(0.0011f);
    g.process(out, in, 0);
    EXPECT_GT(g.core().gain(), 1e-5f);
    for (int n = 0; n < dsp::kBlockSize; ++n)
        EXPECT_EQ(out[0][n], 0.0f);
    g.process(out, in, 0);
    EXPECT_GT(out[0][0], 0.0f);
    EXPECT_NEAR(out[0][15], 0.0011f * g.core().gain(), 1e-9f);
}

TEST(AmpGateEngine, StereoDetectorIsTheMeanOfBothChannels)
{
    // Opposite channels cancel in the detector: the gate never opens,
    // although each channel alone would open it.
    AmpGateEngine g;
    g.setSampleRate(44100.0f, 2, 2);
    g.reset();
    SignalBuffer in[2], out[2];
    for (int b = 0; b < 50; ++b) {
        in[0] = enginetest::constant(0.5f);
        in[1] = enginetest::constant(-0.5f);
        g.process(out, in, 0);
    }
    EXPECT_EQ(g.core().gain(), 0.0f);
    // Half of one channel: (0.02 + 0)/2 = 0.01 opens it (above −48 dB).
    for (int b = 0; b < 50; ++b) {
        in[0] = enginetest::constant(0.02f);
        in[1].clear();
        g.process(out, in, 0);
    }
    EXPECT_GT(g.core().gain(), 0.9f);
    EXPECT_NEAR(out[0][5], 0.02f * g.core().gain(), 1e-3f);
}

// ---- the composite ------------------------------------------------------

TEST(GuitarAmpEngine, ModelTableSendsItsSettingsAndPicksTheEngine)
{
    GuitarAmpEngine g;
    struct Case
    {
        int32_t model;
        int32_t modelA;  // −1: the multi-model amplifier plays
        int32_t mode1;
        int32_t voicing;
    };
    const Case cases[] = {{0, 0, 1, -1}, {1, 5, 0, -1},  {2, 13, 1, -1}, {3, 1, 1, -1}, {4, 12, 0, -1},
                          {5, 3, 0, -1}, {6, -1, 0, 33}, {7, -1, 0, 34}, {8, 2, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        set(g, 0, float(c.model));
        EXPECT_EQ(g.model(), c.model);
        EXPECT_EQ(g.multiModelPlays(), c.modelA < 0);
        if (c.modelA >= 0) {
            // Models without a voicing of their own (4 → 12 has one) keep slot A.
            ASSERT_NE(g.morphEngine().slotVoicing(0), nullptr);
            EXPECT_EQ(g.morphEngine().slotVoicing(0)->model(), c.modelA);
            EXPECT_EQ(g.morphEngine().mode(0), c.mode1);
        } else {
            EXPECT_EQ(g.multiModelEngine().currentVoicing(), c.voicing);
        }
        EngineInfo info;
        g.getParamInfo(info);
        EXPECT_EQ(info.latency, c.modelA < 0 ? 18 : 13);
        EXPECT_EQ(info.paramCount, 18);
        EXPECT_STREQ(info.params[0].name, "Model");
    }
    EXPECT_FLOAT_EQ(g.setParameter(0, 12.0f, 0), 1.0f);
    EXPECT_EQ(g.model(), 8);
}

TEST(GuitarAmpEngine, TheFactoryConvertsModelThroughTheCompositesOwnRow)
{
    registerEffectEngines();
    EXPECT_FLOAT_EQ(normalizeEngineValue(280, 0, 8.0f), 1.0f);
    EXPECT_FLOAT_EQ(denormalizeEngineValue(280, 0, 1.0f), 8.0f);
    EXPECT_FLOAT_EQ(denormalizeEngineValue(280, 0, 0.5f), 4.0f);
}

TEST(GuitarAmpEngine, ToneControlsReachBothEnginesSoSwitchingKeepsTheTone)
{
    GuitarAmpEngine g;
    g.setSampleRate(44100.0f, 2, 2);
    set(g, 0, 5.0f);
    const float drive = 7.0f, bass = 2.0f, mid = 9.0f, high = 1.0f, presence = 4.0f, volume = 6.0f, level = -3.0f;
    set(g, 3, drive);
    set(g, 4, bass);
    set(g, 5, mid);
    set(g, 6, high);
    set(g, 7, presence);
    set(g, 8, volume);
    set(g, 11, level);
    set(g, 9, 2.0f);  // Mode1 reaches only the amp-morph engine
    const AmpModelEngine& m = g.multiModelEngine();
    EXPECT_FLOAT_EQ(m.control(AmpModelEngine::kDriveControl), 0.7f);
    EXPECT_FLOAT_EQ(m.control(AmpModelEngine::kBassControl), 0.2f);
    EXPECT_FLOAT_EQ(m.control(AmpModelEngine::kMidControl), 0.9f);
    EXPECT_FLOAT_EQ(m.control(AmpModelEngine::kTrebleControl), 0.1f);
    EXPECT_FLOAT_EQ(m.control(AmpModelEngine::kPresenceControl), 0.4f);
    EXPECT_FLOAT_EQ(m.control(AmpModelEngine::kVolumeControl), 0.6f);
    EXPECT_NEAR(m.gainTarget(AmpModelEngine::kGout), std::pow(10.0f, -0.15f), 1e-6f);
    EXPECT_EQ(m.mode(0), 0);
    const AmpMorphEngine& a = g.morphEngine();
    EXPECT_FLOAT_EQ(a.control(AmpMorphEngine::kDriveControl), 0.7f);
    EXPECT_FLOAT_EQ(a.control(AmpMorphEngine::kHighControl), 0.1f);

    // 5 → 6 → 5: the amp-morph engine resumes as it was left.
    auto designs = [&a] {
        std::vector<float> v;
        for (int32_t i = 0; i < AmpMorphEngine::kBiquadSections; ++i)
            v.push_back(a.biquadSection(i).prototypeA.b0);
        v.push_back(a.gain(AmpMorphEngine::kGin).value);
        return v;
    };
    const std::vector<float> before = designs();
    set(g, 0, 6.0f);
    EXPECT_TRUE(g.multiModelPlays());
    set(g, 0, 5.0f);
    EXPECT_FALSE(g.multiModelPlays());
    EXPECT_EQ(designs(), before);
}

TEST(GuitarAmpEngine, NoSideChainReachesTheInnerEngines)
{
    // Exactly the two channel buffers: an inner engine that read a side
    // chain would read past them (the sanitizers stop it).
    for (float model : {0.0f, 6.0f}) {
        GuitarAmpEngine g, reference;
        for (GuitarAmpEngine* e : {&g, &reference}) {
            e->setSampleRate(44100.0f, 2, 2);
            set(*e, 0, model);
        }
        std::unique_ptr<SignalBuffer[]> in(new SignalBuffer[2]);
        SignalBuffer out[2], outRef[2];
        for (int b = 0; b < 100; ++b) {
            in[0] = in[1] = enginetest::sineBlock(330.0f, 0.2f, 44100.0f, b);
            g.process(out, in.get(), 2);
            reference.process(outRef, in.get(), 0);
            for (int n = 0; n < dsp::kBlockSize; ++n)
                ASSERT_EQ(out[0][n], outRef[0][n]);
        }
    }
}

}  // namespace

}  // namespace amp_model_engine_test
