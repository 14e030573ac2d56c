// The polyphonic octave generator (318): each voice's pitch measured by
// numpy, silence with every gain at 0, the period window of the frequency
// measurement, and the alignment of the bands and the dry path with the
// reported latency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/PeripheryReference.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/pitch/PolyOctaveEngine.h"

namespace poly_octave_test {

namespace {

enum Row : int32_t { kDry = 0, kVoice = 1, kAttack = 5, kCutoff = 6, kQ = 7, kDetune = 8, kDryIntoAttack = 9 };

constexpr float kRate = 44100.0f;

std::unique_ptr<PolyOctaveEngine> generator()
{
    auto e = std::make_unique<PolyOctaveEngine>();
    enginetest::prepare(*e, kRate, 1);
    e->setParameter(kCutoff, 20000.0f, 0);
    e->setParameter(kQ, 0.7f, 0);
    return e;
}

std::vector<float> renderSine(EffectEngine& e, float hz, int blocks, float amplitude = 0.5f)
{
    std::vector<float> y;
    for (int b = 0; b < blocks; ++b) {
        dsp::SignalBuffer in = enginetest::sineBlock(hz, amplitude, kRate, b), out[2];
        e.process(out, &in, 0);
        y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
    }
    return y;
}

// Index of the largest one-period RMS of y.
size_t envelopePeak(const std::vector<float>& y, int period)
{
    double run = 0.0, best = -1.0;
    size_t at = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        run += double(y[i]) * y[i];
        if (i >= size_t(period))
            run -= double(y[i - period]) * y[i - period];
        if (run > best) {
            best = run;
            at = i;
        }
    }
    return at - size_t(period / 2);
}

}  // namespace

TEST(PolyOctave, EachVoiceMovesA220HzToneByItsOctaves)
{
    ASSERT_TRUE(enginetest::havePeriphery());
    const float expected[4] = {55.0f, 110.0f, 440.0f, 880.0f};
    std::string requests;
    testsupport::TempDir dir;
    for (int k = 0; k < 4; ++k) {
        auto e = generator();
        e->setParameter(kDry, 0.0f, 0);
        for (int v = 0; v < 4; ++v)
            e->setParameter(kVoice + v, v == k ? 10.0f : 0.0f, 0);
        std::vector<float> y = renderSine(*e, 220.0f, 10000);
        y.erase(y.begin(), y.end() - 65536);
        const std::string file = dir.file("v" + std::to_string(k) + ".f32");
        ASSERT_TRUE(enginetest::writeFloat32(file, {y}));
        requests += "tone_purity v" + std::to_string(k) + " " + file + " 44100\n";
    }
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(a.ok()) << a.error;
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(a.at("v" + std::to_string(k))[0], expected[k], expected[k] * 0.01) << k;
}

TEST(PolyOctave, EveryGainAtZeroIsSilence)
{
    auto e = generator();
    e->setParameter(kDry, 0.0f, 0);
    for (int v = 0; v < 4; ++v)
        e->setParameter(kVoice + v, 0.0f, 0);
    for (int into = 0; into < 2; ++into) {
        e->setParameter(kDryIntoAttack, float(into), 0);
        const std::vector<float> y = renderSine(*e, 300.0f, 400);
        for (size_t i = 0; i < y.size(); i += 97)
            ASSERT_EQ(y[i], 0.0f) << i;
    }
}

TEST(PolyOctave, APeriodOutsideTheWindowKeepsTheLastFrequency)
{
    // Band 0 (82 Hz) counts periods of 484..591 samples only.
    auto e = generator();
    e->setParameter(kVoice + 1, 5.0f, 0);
    renderSine(*e, 85.0f, 2000);
    EXPECT_NEAR(e->core(0).smoothed(0), 85.0f, 0.5f);

    // A steady 120 Hz leaks into band 0 with a period of 367 samples: once
    // the onset has rung out, band 0 keeps what it had, while band 2 (114 Hz)
    // measures the tone.
    auto f = generator();
    f->setParameter(kVoice + 1, 5.0f, 0);
    renderSine(*f, 120.0f, 2000);
    const float kept = f->core(0).measured(0);
    EXPECT_LT(kept, 0.9f * 120.0f);
    for (int b = 0; b < 2000; ++b) {
        dsp::SignalBuffer in = enginetest::sineBlock(120.0f, 0.5f, kRate, 2000 + b), out[2];
        f->process(out, &in, 0);
    }
    EXPECT_EQ(f->core(0).measured(0), kept);
    EXPECT_NEAR(f->core(0).smoothed(2), 120.0f, 0.5f);
}

TEST(PolyOctave, BandsAndTheDryPathArriveTogetherAtTheReportedLatency)
{
    auto e = generator();
    EngineInfo info;
    e->getParamInfo(info);
    const int32_t latency = info.latency;
    EXPECT_EQ(latency, e->core(0).latency());
    EXPECT_GT(latency, 1260);  // the upper rows' table delay and their ringing

    // The plain dry path: an impulse comes out exactly `latency` samples late.
    e->setParameter(kDry, 10.0f, 0);
    std::vector<float> y;
    for (int b = 0; b < 200; ++b) {
        dsp::SignalBuffer in, out[2];
        if (b == 0)
            in[0] = 1.0f;
        e->process(out, &in, 0);
        y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
    }
    size_t peak = 0;
    for (size_t i = 0; i < y.size(); ++i)
        if (std::fabs(y[i]) > std::fabs(y[peak]))
            peak = i;
    // The output low-pass (20 kHz) moves the peak by at most a sample.
    EXPECT_NEAR(double(peak), double(latency), 1.0);

    // The bands (the dry signal taken from them): tone bursts at band centres
    // low, middle and high all come out `latency` late, give or take the
    // phase slope that the neighbouring bands (every other one inverted) add
    // to the sum: within 12 % (4 ms), where the upper rows used to arrive
    // 1500 samples after the dry path.
    std::vector<double> delays;
    for (float hz : {82.0f, 415.0f, 1020.0f, 2280.8f}) {
        SCOPED_TRACE(hz);
        auto g = generator();
        g->setParameter(kDry, 10.0f, 0);
        g->setParameter(kDryIntoAttack, 1.0f, 0);
        std::vector<float> in, out;
        const double centre = 0.5 * kRate, sigma = 0.08 * kRate;
        for (int b = 0; b < 5000; ++b) {
            dsp::SignalBuffer x, z[2];
            for (int s = 0; s < 16; ++s) {
                const double t = b * 16 + s;
                x[s] = float(0.5 * std::exp(-0.5 * std::pow((t - centre) / sigma, 2.0))
                             * std::sin(2.0 * M_PI * hz * t / kRate));
            }
            g->process(z, &x, 0);
            in.insert(in.end(), x.samples(), x.samples() + 16);
            out.insert(out.end(), z[0].samples(), z[0].samples() + 16);
        }
        const int period = int(kRate / hz);
        const double delay = double(envelopePeak(out, period)) - double(envelopePeak(in, period));
        EXPECT_NEAR(delay, latency, 0.12 * latency);
        delays.push_back(delay);
    }
    EXPECT_LT(*std::max_element(delays.begin(), delays.end()) - *std::min_element(delays.begin(), delays.end()),
              0.12 * latency);
}

TEST(PolyOctave, AttackAndDetuneSettings)
{
    auto e = generator();
    e->setParameter(kAttack, 0.03f, 0);
    EXPECT_EQ(e->core(0).attackStep(), 1.0f);  // no onset shaping at the minimum
    e->setParameter(kAttack, 2.0f, 0);
    EXPECT_FLOAT_EQ(e->core(0).attackStep(), 0.16f / (2.0f * kRate));
    EXPECT_FLOAT_EQ(e->core(1).compensation(), std::log(2.0f) + 1.0f);
    e->setParameter(kDetune, 10.0f, 0);
    EXPECT_FLOAT_EQ(e->core(0).detuneDepth(), 0.03f);
    EXPECT_FLOAT_EQ(e->core(0).lfoRate(3), 6.5f);
}

}  // namespace poly_octave_test
