// The gated reverb and the ambience: the cut and fade of the built-in
// response, the engine's impulse response against numpy's convolution, the
// committed generator of that response, and the ambience's combs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>
#include <algorithm>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/PeripheryReference.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "foundation/Resources.h"
#include "effects/engines/reverb/AmbienceReverbEngine.h"
#include "effects/engines/reverb/NonlinearReverbEngine.h"

namespace gated_ambience_reverb_test {

namespace {

using enginetest::prepare;

constexpr float kRate = 44100.0f;
constexpr int32_t kLength = NonlinearReverbEngine::kResponseLength;

TEST(NonlinearReverb, DecayCutsAndFadesTheResponse)
{
    const float* source = NonlinearReverbEngine::response();
    ASSERT_NE(source, nullptr);
    std::vector<float> cut(size_t(kLength), -1.0f);
    struct Case { float decay; int32_t length; int32_t kept; };
    for (Case c : {Case{0.0f, 6553, 2621}, Case{1.0f, 16384, 16384}}) {
        EXPECT_EQ(NonlinearReverbEngine::cutResponse(source, c.decay, cut.data()), c.length) << c.decay;
        for (int32_t i = 0; i < c.kept; ++i)
            ASSERT_EQ(cut[size_t(i)], source[i]) << i;
        const int32_t fade = c.length - c.kept;
        if (fade > 0) {
            const int32_t mid = c.kept + fade / 2;
            EXPECT_NEAR(cut[size_t(mid)], source[mid] * 0.5f, 1e-3f * std::fabs(source[mid]) + 1e-6f);
            EXPECT_NEAR(cut[size_t(c.length - 1)], 0.0f, 1e-5f);
        }
    }
    struct Corner { float high; float hz; };
    for (Corner c : {Corner{-4.5f, 5750.0f}, Corner{0.0f, 18000.0f}, Corner{-9.0f, 1000.0f}, Corner{-0.5f, 16500.0f}})
        EXPECT_NEAR(NonlinearReverbEngine::highCutCorner(c.high), c.hz, 0.01f) << c.high;
}

TEST(NonlinearReverb, LevelsAndRows)
{
    NonlinearReverbEngine engine;
    engine.setParameter(NonlinearReverbEngine::kDry, -40.0f, 0);
    EXPECT_NEAR(engine.dryTarget(), 0.01f, 1e-7f);
    engine.setParameter(NonlinearReverbEngine::kWet, 0.0f, 0);
    EXPECT_NEAR(engine.wetTarget(), 0.12f, 1e-7f);
    engine.setParameterNormalized(NonlinearReverbEngine::kWet, 0.0f, 0);
    EXPECT_EQ(engine.wetTarget(), 0.0f);  // position 0 is off
    engine.setParameter(NonlinearReverbEngine::kPredelay, 0.05f, 0);
    EXPECT_EQ(engine.predelaySamples(), int32_t(0.05f * kRate) + 16);
    EngineInfo info;
    info.latency = 77;
    engine.getParamInfo(info);
    EXPECT_EQ(info.latency, 0);
    EXPECT_EQ(info.reserved, 16384 + 131072);
    EXPECT_TRUE(info.widensToStereo);
    EXPECT_EQ(info.group, 4);
}

TEST(NonlinearReverb, ImpulseResponseIsTheCutResponseAfterPredelayAndHighCut)
{
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    NonlinearReverbEngine engine;
    prepare(engine, kRate, 1);
    engine.setParameterNormalized(NonlinearReverbEngine::kDry, 0.0f, 0);  // off
    engine.setParameter(NonlinearReverbEngine::kWet, 0.0f, 0);
    engine.setParameter(NonlinearReverbEngine::kLevel, 0.0f, 0);
    engine.setParameter(NonlinearReverbEngine::kHigh, -4.5f, 0);
    engine.setParameter(NonlinearReverbEngine::kDecay, 3.0f, 0);
    engine.waitForRebuild();
    EXPECT_EQ(engine.impulseLength(), NonlinearReverbEngine::cutResponse(NonlinearReverbEngine::response(), 1.0f / 3.0f,
                                                                         std::vector<float>(kLength).data()));
    // Let the gains settle on silence, then play an impulse.
    dsp::SignalBuffer in[1], out[1];
    for (int b = 0; b < 600; ++b)
        engine.process(out, in, 0);
    engine.reset();
    std::vector<float> y;
    for (int b = 0; b < 1400; ++b) {
        in[0].clear();
        if (b == 0)
            in[0][0] = 1.0f;
        engine.process(out, in, 0);
        y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
    }
    const dsp::OnePoleFilter& h = engine.highCut();
    testsupport::TempDir dir;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("y.f32"), {y}));
    const std::string request = "gated e " + dir.file("y.f32") + " 44100 " + testsupport::referenceNumber(1.0 / 3.0) +
                                enginetest::numbers({h.b0, h.b1, h.a1, 0.12}) + " 16\n";
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), request);
    ASSERT_TRUE(a.ok()) << a.error;
    EXPECT_LT(a.at("e")[0], -60.0);
}

// A host sending the Decay it already has (automation read back, a state
// over the same value) leaves the tail playing: a new cut would switch in at
// once and cut it off.
TEST(NonlinearReverb, TheSameDecayAgainKeepsTheTailPlaying)
{
    auto tail = [](bool resend) {
        NonlinearReverbEngine engine;
        prepare(engine, kRate, 1);
        engine.setParameter(NonlinearReverbEngine::kDecay, 3.0f, 0);
        engine.waitForRebuild();
        dsp::SignalBuffer in[1], out[1];
        std::vector<float> y;
        for (int b = 0; b < 400; ++b) {
            in[0].clear();
            if (b == 0)
                in[0][0] = 1.0f;
            if (b == 100 && resend) {
                engine.setParameter(NonlinearReverbEngine::kDecay, 3.0f, 0);
                engine.waitForRebuild();
            }
            engine.process(out, in, 0);
            y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
        }
        return y;
    };
    const std::vector<float> plain = tail(false);
    ASSERT_GT(*std::max_element(plain.begin() + 1600, plain.end()), 1e-4f) << "the tail still sounds";
    EXPECT_EQ(tail(true), plain);
}

// Decay turned while a tone sounds through the reverb: the cut that the
// new Decay gives starts with an empty history, so the sounding reverb is
// handed over to it, never dropped. Judged by scipy on a Blackman-Harris
// window of 2048 samples centred on the moment the new cut arrives, as the
// engines' zipper check judges any control: the largest level farther than
// 400 Hz from the tone stays within 6 dB of the steady runs' at either Decay,
// or of −86 dB under the tone where they are cleaner (a cut dropped at once
// sprays a click across the spectrum some 50 dB above that).
TEST(NonlinearReverb, TurningDecayWhileAToneSoundsHandsTheReverbOver)
{
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    constexpr int kSwitchBlock = 1400;   // past the longest cut, so the reverb sounds in full
    constexpr int kWindow = 2048;
    constexpr int kBlocks = kSwitchBlock + kWindow / 16 + 8;
    constexpr float kFrom = 5.0f, kTo = 2.75f;
    testsupport::TempDir dir;
    std::string requests;
    auto render = [&](const std::string& key, float decay, bool turn) {
        NonlinearReverbEngine engine;
        prepare(engine, kRate, 1);
        engine.setParameter(NonlinearReverbEngine::kDecay, decay, 0);
        engine.waitForRebuild();
        dsp::SignalBuffer in[1], out[1];
        std::vector<float> y;
        for (int b = 0; b < kBlocks; ++b) {
            if (turn && b == kSwitchBlock) {
                engine.setParameter(NonlinearReverbEngine::kDecay, kTo, 0);
                engine.waitForRebuild();   // the new cut arrives with this block
            }
            for (int n = 0; n < 16; ++n)
                in[0][n] = 0.05f * float(std::sin(2.0 * M_PI * 1000.0 * double(b * 16 + n) / kRate));
            engine.process(out, in, 0);
            y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
        }
        const std::string file = dir.file(key + ".f32");
        ASSERT_TRUE(enginetest::writeFloat32(file, {y}));
        requests += "tone_and_rest " + key + " " + file + " 44100 1000 " + std::to_string(kSwitchBlock * 16) + " " +
                    std::to_string(kWindow) + " 400 200\n";
    };
    render("from", kFrom, false);
    render("to", kTo, false);
    render("turned", kFrom, true);
    const auto a = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/engines/data/signal_reference.py", requests);
    ASSERT_TRUE(a.ok()) << a.error;
    const double tone = std::max(a.at("from")[0], a.at("to")[0]);
    const double steady = std::max({a.at("from")[1] - tone, a.at("to")[1] - tone, -86.0});
    EXPECT_LT(a.at("turned")[1] - tone, steady + 6.0) << "steady " << steady << " dB under the tone";
}

TEST(NonlinearReverb, TheCommittedGeneratorMakesTheBuiltInResponse)
{
    const float* r = NonlinearReverbEngine::response();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[2546], 3.04713f);
    EXPECT_EQ(r[kLength + 2436], -3.42004f);
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    const std::string tool = testsupport::sourceDir() + "/tools/gatedresponse/make_gated_response.py";
    testsupport::TempDir dir;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + tool + " " + dir.path()).c_str()), 0);
    std::ifstream made(dir.file("response.bin"), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(made)), std::istreambuf_iterator<char>());
    const std::span<const uint8_t> builtIn = findResource("NonlinearReverb", "response.bin");
    ASSERT_EQ(bytes.size(), builtIn.size());
    EXPECT_EQ(std::memcmp(bytes.data(), builtIn.data(), bytes.size()), 0);

    const std::string out = dir.file("check.txt");
    ASSERT_EQ(std::system(("/usr/bin/python3 " + tool + " --check " + dir.file("response.bin") + " > " + out).c_str()), 0);
    std::ifstream check(out);
    std::string what;
    int peaks = 0;
    while (check >> what) {
        if (what == "peak") {
            int channel = 0, index = 0;
            double value = 0;
            check >> channel >> index >> value;
            EXPECT_EQ(index, channel == 0 ? 2546 : 2436);
            EXPECT_FLOAT_EQ(float(value), channel == 0 ? 3.04713f : -3.42004f);
            ++peaks;
            continue;
        }
        double v = 0;
        check >> v;
        if (what == "energy")
            EXPECT_GE(v, 0.9);
        else if (what == "tail")
            EXPECT_LT(v, -60.0);
        else if (what == "correlation")
            EXPECT_LT(std::fabs(v), 0.3);
        else
            ADD_FAILURE() << what;
    }
    EXPECT_EQ(peaks, 2);
}

// --- ambience

TEST(AmbienceReverb, CombsFollowRingingSizeAndTime)
{
    AmbienceReverbEngine engine;
    // A new engine runs at 44.1 kHz before any setSampleRate.
    EXPECT_EQ(engine.combDelay(5), int32_t(0.0617f * 44100.0f));
    EXPECT_EQ(engine.allpassDelay(0), 220);
    EXPECT_EQ(engine.allpassDelay(1), 74);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(AmbienceReverbEngine::combSeconds(k, 0.0f, 1.0f),
                        0.5f * AmbienceReverbEngine::combSeconds(k, 0.5f, 1.0f));
        EXPECT_FLOAT_EQ(AmbienceReverbEngine::combSeconds(k, 1.0f, 1.0f),
                        2.0f * AmbienceReverbEngine::combSeconds(k, 0.5f, 1.0f));
        EXPECT_FLOAT_EQ(AmbienceReverbEngine::combSeconds(k + 3, 0.0f, 1.0f),
                        AmbienceReverbEngine::combSeconds(k + 3, 1.0f, 1.0f));
    }
    engine.setParameter(AmbienceReverbEngine::kTime, 0.44f, 0);
    engine.setParameter(AmbienceReverbEngine::kSize, 100.0f, 0);
    EXPECT_NEAR(engine.combGain(5), 0.144f, 5e-4f);
    EXPECT_EQ(engine.combDelay(5), int32_t(0.1234f * 44100.0f));
    // Measured: every comb loses 60 dB per Time, so the tail's level falls
    // by 30 dB between 0.1 s and 0.32 s.
    {
        dsp::SignalBuffer in[2], out[2];
        std::vector<float> y;
        for (int b = 0; b < 1200; ++b) {
            in[0].clear();
            in[1].clear();
            if (b == 0)
                in[0][0] = in[1][0] = 1.0f;
            engine.process(out, in, 0);
            y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
        }
        const auto windowDb = [&y](float seconds) {
            const size_t from = size_t(seconds * 44100.0f);
            double sum = 0.0;
            for (size_t i = from; i < from + 4410; ++i)
                sum += double(y[i]) * y[i];
            return 10.0 * std::log10(sum);
        };
        EXPECT_NEAR(windowDb(0.1f) - windowDb(0.32f), 30.0, 2.0);
    }
    engine.setSampleRate(96000.0f, 2, 2);
    EXPECT_EQ(engine.allpassDelay(0), 480);
    EXPECT_EQ(engine.allpassDelay(1), 163);
    engine.setParameter(AmbienceReverbEngine::kDiffusion, 100.0f, 0);
    EXPECT_FLOAT_EQ(engine.allpassGain(1), 0.84f);
}

TEST(AmbienceReverb, DescribesItselfAndPlaysFromConstruction)
{
    AmbienceReverbEngine engine;
    EngineInfo info;
    info.latency = 99;
    engine.getParamInfo(info);
    EXPECT_EQ(info.latency, 0);
    EXPECT_EQ(info.reserved, 16384 + 1589248);
    EXPECT_TRUE(info.widensToStereo);
    EXPECT_EQ(info.paramCount, 5);
    dsp::SignalBuffer in[2], out[2];
    float tail = 0.0f;
    for (int b = 0; b < 400; ++b) {
        in[0].clear();
        in[1].clear();
        if (b == 0)
            in[0][0] = in[1][0] = 1.0f;
        engine.process(out, in, 0);
        if (b > 2)
            tail = std::max(tail, enginetest::peakOf(out, 2));
    }
    EXPECT_GT(tail, 1e-3f);  // the combs ring
    EXPECT_LT(tail, 0.5f);
}

}  // namespace

}  // namespace gated_ambience_reverb_test
