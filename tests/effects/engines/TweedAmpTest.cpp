// The oversampled tube amplifier frame and the two-stage combo: the
// volume-and-tone network against scipy.signal.freqs of its analog form, the
// pot laws and the sensitivity switch, the rows that do nothing, and the
// power stage's sag against a numpy model of its steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/effects/engines/DriveAmpReference.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/amp/TubeAmpEngineBase.h"
#include "effects/engines/amp/TweedAmpEngine.h"

namespace tweed_amp_test {

namespace {

using enginetest::makeEngine;
using enginetest::prepare;

TweedAmpEngine& asTweed(EffectEngine& e)
{
    return static_cast<TweedAmpEngine&>(e);
}

TEST(TweedAmp, VolumeAndToneNetworkFollowsItsAnalogForm)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    const double freqs[] = {50.0, 1000.0};
    std::string requests;
    std::vector<std::vector<double>> digital;
    for (int bright = 0; bright < 2; ++bright) {
        auto engine = makeEngine(TweedAmpEngine::kEffectId);
        prepare(*engine, 44100.0f, 2);
        engine->setParameter(TubeAmpEngineBase::kVolume, 7.0f, 0);
        engine->setParameter(TubeAmpEngineBase::kMid, 5.0f, 0);
        engine->setParameter(TubeAmpEngineBase::kMode1, float(bright), 0);
        const dsp::Biquad& tone = asTweed(*engine).toneNetwork();
        EXPECT_EQ(tone.sampleRate, 88200.0f);
        digital.push_back({20.0 * std::log10(tone.magnitudeAt(50.0f)), 20.0 * std::log10(tone.magnitudeAt(1000.0f))});
        const TweedAmpEngine::Network n = TweedAmpEngine::volumeNetwork(0.7f, 0.5f, bright != 0);
        requests += "analog n" + std::to_string(bright) + " 88200";
        for (double v : {n.num[2], n.num[1], n.num[0], n.den[2], n.den[1], n.den[0]})
            requests += " " + testsupport::referenceNumber(v);
        for (double f : freqs)
            requests += " " + testsupport::referenceNumber(f);
        requests += "\n";
    }
    const auto answers = testsupport::runPythonReference(enginetest::driveAmpScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    const double approx[2][2] = {{-0.5, -8.7}, {0.5, -4.0}};
    for (int bright = 0; bright < 2; ++bright) {
        const auto& analog = answers.at("n" + std::to_string(bright));
        ASSERT_EQ(analog.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(digital[size_t(bright)][size_t(k)], analog[size_t(k)], 0.1) << bright << " " << freqs[k];
            EXPECT_NEAR(analog[size_t(k)], approx[bright][k], 0.3) << bright << " " << freqs[k];
        }
    }
}

TEST(TweedAmp, PotLawsAndTheSensitivitySwitch)
{
    EXPECT_NEAR(TweedAmpEngine::volumeFactorFor(0.0f), 0.005f, 1e-7f);
    EXPECT_NEAR(TweedAmpEngine::volumeFactorFor(1.0f), 0.985f, 1e-5f);
    auto engine = makeEngine(TweedAmpEngine::kEffectId);
    prepare(*engine, 44100.0f, 2);
    TweedAmpEngine& amp = asTweed(*engine);
    engine->setParameter(TubeAmpEngineBase::kMode2, 1.0f, 0);
    const float full = amp.stage1Input();
    engine->setParameter(TubeAmpEngineBase::kMode2, 0.0f, 0);
    EXPECT_FLOAT_EQ(amp.stage1Input(), 0.5f * full);
    EXPECT_FLOAT_EQ(full, amp.stage1Drive());
    // A mode is stored as its clamped plain value truncated toward zero.
    engine->setParameter(TubeAmpEngineBase::kMode3, 7.0f, 0);
    EXPECT_EQ(amp.mode(2), 2);
    engine->setParameter(TubeAmpEngineBase::kLevel, -15.0f, 0);
    EXPECT_NEAR(amp.outputGainTarget(), std::pow(10.0f, -0.75f), 1e-6f);
    EngineInfo info;
    engine->getParamInfo(info);
    EXPECT_EQ(info.paramCount, 24);
    EXPECT_EQ(info.latency, 3);
}

// Noise through the combo; the whole output as bytes.
std::vector<float> renderNoise(EffectEngine& engine)
{
    std::vector<float> y;
    uint32_t state = 1;
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 300; ++b) {
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            state = state * 1664525u + 1013904223u;
            in[0][n] = in[1][n] = (float(state >> 8) / 16777216.0f - 0.5f) * 1.5f;
        }
        engine.process(out, in, 0);
        y.insert(y.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
        y.insert(y.end(), out[1].samples(), out[1].samples() + dsp::kBlockSize);
    }
    return y;
}

TEST(TweedAmp, RowsItDoesNotUseChangeNothing)
{
    auto reference = makeEngine(TweedAmpEngine::kEffectId);
    prepare(*reference, 44100.0f, 2);
    const std::vector<float> expected = renderNoise(*reference);
    const int32_t unused[] = {0, 1, 3, 4, 5, 6, 8, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    for (int32_t row : unused) {
        auto engine = makeEngine(TweedAmpEngine::kEffectId);
        prepare(*engine, 44100.0f, 2);
        engine->setParameterNormalized(row, 1.0f, 0);
        engine->setParameterNormalized(row, 0.0f, 0);
        engine->setParameterNormalized(row, 0.83f, 0);
        const std::vector<float> got = renderNoise(*engine);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0) << "row " << row;
    }
    // Volume does change it.
    auto engine = makeEngine(TweedAmpEngine::kEffectId);
    prepare(*engine, 44100.0f, 2);
    engine->setParameter(TubeAmpEngineBase::kVolume, 2.0f, 0);
    EXPECT_NE(std::memcmp(renderNoise(*engine).data(), expected.data(), expected.size() * sizeof(float)), 0);
}

TEST(TubeAmpFrame, DefaultsKeepTheSagAtOneAndABlockBeforeTheRateIsDefined)
{
    TubeAmpEngineBase frame;  // depth argument 1, amount 0
    dsp::SignalBuffer in[2] = {enginetest::constant(0.9f), enginetest::constant(-0.9f)}, out[2];
    for (int b = 0; b < 50; ++b) {
        frame.process(out, in, 0);
        EXPECT_EQ(frame.sag(), 1.0f);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            ASSERT_TRUE(std::isfinite(out[0][n]));
    }
    // The combo built and run without setSampleRate: defined coefficients.
    TweedAmpEngine combo;
    for (int b = 0; b < 50; ++b) {
        in[0] = enginetest::sineBlock(440.0f, 0.5f, 44100.0f, b);
        combo.process(out, in, 0);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            ASSERT_TRUE(std::isfinite(out[0][n]));
    }
    EXPECT_GT(enginetest::peakOf(out, 1), 1e-4f);
    EXPECT_EQ(combo.channels(), 1);
}

TEST(TubeAmpFrame, PowerStageSagFollowsANumpyModel)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    TubeAmpEngineBase frame;
    frame.setSampleRate(44100.0f, 1, 1);
    frame.powerStage().configure(58.75f, -52.5f, 0.6f, 0.3f, 0.12f, 0.65f, 40.0f);
    frame.reset();
    // A 1 kHz sine at the inner rate in ten steps from 10 to 100 (the
    // clipper's limits are +58.75 and −52.5), about 0.1 s each.
    constexpr float kInner = 88200.0f;
    const size_t step = 8832;  // 552 blocks, about 0.1 s
    std::vector<float> x(10 * step);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 10.0f * float(1 + i / step) * float(std::sin(2.0 * 3.14159265358979 * 1000.0 * double(i) / kInner));
    std::vector<float> y = x;
    std::vector<float> unused(dsp::kBlockSize);
    float lowestSag = 1.0f;
    for (size_t at = 0; at + dsp::kBlockSize <= y.size(); at += dsp::kBlockSize) {
        frame.runSagSection(y.data() + at, unused.data());
        lowestSag = std::min(lowestSag, frame.sag());
    }
    EXPECT_LT(lowestSag, 0.9f);       // the loud steps sag the supply
    EXPECT_GE(lowestSag, 0.65f);      // never below 1 − D
    testsupport::TempDir dir;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("x.f32"), {x}));
    const auto answers = testsupport::runPythonReference(
        enginetest::driveAmpScript(), "power p " + dir.file("x.f32") + " 88200 58.75 -52.5 0.6 0.3 0.12 0.65 40\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    const auto& want = answers.at("p");
    ASSERT_EQ(want.size(), 10u);
    for (size_t k = 0; k < 10; ++k) {
        double sum = 0.0;
        for (size_t i = k * step + step / 2; i < (k + 1) * step; ++i)
            sum += double(y[i]) * y[i];
        const double got = 10.0 * std::log10(sum / double(step - step / 2));
        EXPECT_NEAR(got, want[k], 0.5) << "step " << k;
    }
}

}  // namespace

}  // namespace tweed_amp_test
