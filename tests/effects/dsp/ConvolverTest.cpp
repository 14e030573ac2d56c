// The convolver: dry before an impulse, no latency at the engine block,
// crossfade lengths and the pending pair, immediate switches, half-rate
// mode and resampled impulses against a numpy model of the unit,
// re-planning on a rate change, short impulses, and agreement with
// numpy.convolve up to 500,000 taps.
#include "effects/dsp/Convolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/effects/dsp/DspTestSupport.h"
#include "tests/effects/dsp/NumpyExchange.h"

namespace {

using dsp::Convolver;
using dsp::SignalBuffer;

// Runs a channel pair over the inputs (left, right) block by block.
std::vector<std::vector<float>> runPair(Convolver& conv, const std::vector<float>& left,
                                        const std::vector<float>& right, size_t total)
{
    std::vector<std::vector<float>> out(2, std::vector<float>(total, 0.0f));
    SignalBuffer in[2], o[2];
    for (size_t pos = 0; pos + 16 <= total; pos += 16) {
        for (int i = 0; i < 16; ++i) {
            in[0][i] = pos + i < left.size() ? left[pos + i] : 0.0f;
            in[1][i] = pos + i < right.size() ? right[pos + i] : 0.0f;
        }
        conv.process(o, in);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 16; ++i)
                out[size_t(c)][pos + size_t(i)] = o[c][i];
    }
    return out;
}

// One block of constant input; answers the first output sample of channel 0.
float constantBlockResponse(Convolver& conv, float value = 1.0f)
{
    SignalBuffer in[2], out[2];
    for (int i = 0; i < 16; ++i)
        in[0][i] = in[1][i] = value;
    conv.process(out, in);
    return out[0][15];
}

std::vector<float> scaledUnit(float gain, int32_t length = 16)
{
    std::vector<float> h(size_t(length), 0.0f);
    h[0] = gain;
    return h;
}

TEST(ConvolverTest, PassesTheInputBeforeAnyImpulse)
{
    Convolver conv;
    conv.setSampleRate(44100.0f, 2);
    EXPECT_EQ(conv.state(), Convolver::kNoImpulse);
    const std::vector<float> l = numpyref::noise(256, 1), r = numpyref::noise(256, 2);
    const auto out = runPair(conv, l, r, 256);
    EXPECT_EQ(out[0], l);
    EXPECT_EQ(out[1], r);
}

TEST(ConvolverTest, UnitImpulseAtTheEngineBlockAddsNoLatency)
{
    Convolver conv;
    conv.setSampleRate(44100.0f, 2);
    const std::vector<float> h = scaledUnit(1.0f);
    ASSERT_TRUE(conv.setImpulse(h.data(), nullptr, 16, 44100.0f, false));
    EXPECT_EQ(conv.state(), Convolver::kSteady);
    const std::vector<float> l = numpyref::noise(512, 3), r = numpyref::noise(512, 4);
    const auto out = runPair(conv, l, r, 512);
    for (size_t i = 0; i < 512; ++i) {
        ASSERT_NEAR(out[0][i], l[i], 1e-6f) << i;
        ASSERT_NEAR(out[1][i], r[i], 1e-6f) << i;
    }
}

TEST(ConvolverTest, CrossfadesLastTheirBlockCounts)
{
    const struct { float rate; int blocks; } table[] = {{44100.0f, 552}, {48000.0f, 601}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.rate);
        Convolver conv;
        conv.setSampleRate(row.rate, 1);
        const std::vector<float> a = scaledUnit(1.0f), b = scaledUnit(2.0f);
        conv.setImpulse(a.data(), nullptr, 16, row.rate, false);
        constantBlockResponse(conv);
        conv.setImpulse(b.data(), nullptr, 16, row.rate, false);
        EXPECT_EQ(conv.state(), Convolver::kCrossfading);
        int blocks = 0;
        float last = 0.0f;
        while (conv.state() == Convolver::kCrossfading && blocks < 10000) {
            const float y = constantBlockResponse(conv);
            EXPECT_GE(y, last - 1e-6f);  // rises from 1 to 2
            last = y;
            ++blocks;
        }
        EXPECT_EQ(blocks, row.blocks);
        EXPECT_NEAR(constantBlockResponse(conv), 2.0f, 1e-6f);
    }
}

// The crossfade's weight glides within each block: held over a block it
// would climb in steps every 16 samples, a staircase heard as a buzz.
TEST(ConvolverTest, TheCrossfadeGlidesSampleBySample)
{
    Convolver conv;
    conv.setSampleRate(44100.0f, 1);
    const std::vector<float> a = scaledUnit(1.0f), b = scaledUnit(2.0f);
    conv.setImpulse(a.data(), nullptr, 16, 44100.0f, false);
    const std::vector<float> ones(16 * 600, 1.0f);
    runPair(conv, ones, ones, 16);
    conv.setImpulse(b.data(), nullptr, 16, 44100.0f, false);
    const std::vector<float> y = runPair(conv, ones, ones, ones.size())[0];
    const float perSample = 1.0f / (552.0f * 16.0f);  // 1 to 2 over the 0.2 s
    float largest = 0.0f;
    for (size_t i = 1; i < y.size(); ++i) {
        EXPECT_GE(y[i], y[i - 1] - 1e-6f) << i;
        largest = std::max(largest, y[i] - y[i - 1]);
    }
    EXPECT_LT(largest, 1.5f * perSample);
    EXPECT_NEAR(y.back(), 2.0f, 1e-6f);
}

// A third impulse during a crossfade waits for it; a fourth replaces the
// third, which is never heard.
TEST(ConvolverTest, PendingImpulseWaitsAndTheLatestReplacesIt)
{
    Convolver conv;
    conv.setSampleRate(44100.0f, 1);
    const std::vector<float> a = scaledUnit(1.0f), b = scaledUnit(2.0f), c = scaledUnit(3.0f),
                             d = scaledUnit(4.0f);
    conv.setImpulse(a.data(), nullptr, 16, 44100.0f, false);
    constantBlockResponse(conv);
    conv.setImpulse(b.data(), nullptr, 16, 44100.0f, false);
    for (int i = 0; i < 100; ++i)
        constantBlockResponse(conv);
    conv.setImpulse(c.data(), nullptr, 16, 44100.0f, false);
    EXPECT_TRUE(conv.hasPending());
    conv.setImpulse(d.data(), nullptr, 16, 44100.0f, false);
    EXPECT_TRUE(conv.hasPending());
    EXPECT_EQ(conv.retiredCount(), 2);  // the third pair
    for (int i = 100; i < 552; ++i)
        constantBlockResponse(conv);
    // The first crossfade ended: B is active, D incoming, nothing pending;
    // the block's last sample has D 15/16 of a step in.
    EXPECT_EQ(conv.state(), Convolver::kCrossfading);
    EXPECT_FALSE(conv.hasPending());
    EXPECT_NEAR(constantBlockResponse(conv), 2.0f + 2.0f * conv.crossfadeStep() * 15.0f / 16.0f, 1e-5f);
    int blocks = 1;
    while (conv.state() == Convolver::kCrossfading)
        constantBlockResponse(conv), ++blocks;
    EXPECT_EQ(blocks, 552);
    EXPECT_NEAR(constantBlockResponse(conv), 4.0f, 1e-5f);
    conv.collectRetired();
    EXPECT_EQ(conv.retiredCount(), 0);
}

TEST(ConvolverTest, ImmediateInstallationSwitchesAtTheNextBlock)
{
    Convolver conv;
    conv.setSampleRate(44100.0f, 1);
    const std::vector<float> a = scaledUnit(1.0f), b = scaledUnit(2.0f), c = scaledUnit(5.0f);
    conv.setImpulse(a.data(), nullptr, 16, 44100.0f, false);
    constantBlockResponse(conv);
    conv.setImpulse(b.data(), nullptr, 16, 44100.0f, false);
    for (int i = 0; i < 50; ++i)
        constantBlockResponse(conv);
    conv.setImpulse(c.data(), nullptr, 16, 44100.0f, true);
    EXPECT_EQ(conv.state(), Convolver::kSteady);
    // The new unit starts from silence: its first block holds only this input.
    EXPECT_NEAR(constantBlockResponse(conv), 5.0f, 1e-5f);
    // The active and incoming pairs the audio thread held are freed once it
    // has moved on.
    EXPECT_EQ(conv.retiredCount(), 4);
    conv.collectRetired();
    EXPECT_EQ(conv.retiredCount(), 0);
}

TEST(ConvolverTest, HalfRateModeAndResampledImpulses)
{
    const std::vector<float> h = numpyref::noise(3000, 5);
    struct Case
    {
        float rate;
        float impulseRate;
        int32_t factor;
        int32_t length;  // at the working rate
    };
    const Case cases[] = {
        {96000.0f, 48000.0f, 2, 3000},  // works at 48 kHz: used unchanged
        {88200.0f, 48000.0f, 2, 2756},  // works at 44.1 kHz: resampled
        {64000.0f, 32000.0f, 2, 3000},  // above 48 kHz: half rate
        {48000.0f, 48000.0f, 1, 3000},
        {48000.0f, 44100.0f, 1, 3265},  // trunc(3000 · 48000 / 44100)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Convolver conv;
        conv.setSampleRate(c.rate, 2);
        conv.setImpulse(h.data(), nullptr, 3000, c.impulseRate, false);
        EXPECT_EQ(conv.activeRateFactor(0), c.factor);
        EXPECT_EQ(conv.activeRateFactor(1), c.factor);
        EXPECT_EQ(conv.activePlannedLength(1), c.length);
    }
    {
        // At half rate a unit impulse passes a 1 kHz tone at unit gain.
        Convolver conv;
        conv.setSampleRate(96000.0f, 1);
        const std::vector<float> unit = scaledUnit(1.0f);
        conv.setImpulse(unit.data(), nullptr, 16, 48000.0f, false);
        std::vector<float> sine(9600);
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * double(i) / 96000.0));
        const auto out = runPair(conv, sine, sine, sine.size());
        double in2 = 0.0, out2 = 0.0;
        for (size_t i = 4800; i < sine.size(); ++i) {
            in2 += double(sine[i]) * sine[i];
            out2 += double(out[0][i]) * out[0][i];
        }
        EXPECT_NEAR(10.0 * std::log10(out2 / in2), 0.0, 0.1);
    }
}

// An impulse recorded at 44.1 or 48 kHz, in a convolver at 32 to 192 kHz,
// against numpy's model of the unit (resampled by the four kernels with its
// taps scaled, half rate above 48 kHz): the same output sample for sample,
// and nothing before the click that starts it: the convolved signal starts
// where its input does at every rate.
TEST(ConvolverTest, ResampledAndHalfRateImpulsesMatchTheModelAndStartWithTheirInput)
{
    if (!numpyref::haveNumpy())
        GTEST_SKIP() << "numpy not available";
    const float kHostRates[] = {32000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f};
    const float kImpulseRates[] = {44100.0f, 48000.0f};
    constexpr size_t kClick = 1000;
    numpyref::Exchange x;
    // A click, then noise: the onset and the whole response.
    std::vector<float> input = numpyref::noise(8192, 4);
    for (size_t i = 0; i < 2048; ++i)
        input[i] = i == kClick ? 1.0f : 0.0f;
    x.put("x", input);
    // 40 ms of decaying noise, as a small room rings.
    std::vector<float> h = numpyref::noise(1764, 11);
    for (size_t i = 0; i < h.size(); ++i)
        h[i] *= 0.3f * std::exp(-float(i) / 300.0f);
    h[0] = 0.7f;
    x.put("h", h);
    std::string commands;
    for (float ir : kImpulseRates)
        for (float rate : kHostRates)
            commands += "convolver x h " + std::to_string(int(ir)) + " " + std::to_string(int(rate)) + " y"
                        + std::to_string(int(ir)) + "_" + std::to_string(int(rate)) + "\n";
    ASSERT_EQ(x.run(commands), "");
    for (float ir : kImpulseRates) {
        for (float rate : kHostRates) {
            SCOPED_TRACE(std::to_string(int(ir)) + " Hz impulse at " + std::to_string(int(rate)) + " Hz");
            Convolver conv;
            conv.setSampleRate(rate, 1);
            ASSERT_TRUE(conv.setImpulse(h.data(), nullptr, int32_t(h.size()), ir, true));
            const auto out = runPair(conv, input, input, input.size());
            const std::vector<double> model = x.get("y" + std::to_string(int(ir)) + "_" + std::to_string(int(rate)));
            ASSERT_EQ(model.size(), input.size());
            double peak = 0.0, worst = 0.0;
            for (size_t i = 0; i < model.size(); ++i) {
                peak = std::max(peak, std::fabs(model[i]));
                worst = std::max(worst, std::fabs(double(out[0][i]) - model[i]));
            }
            // Before the click only the transforms' rounding (the click's
            // block is transformed whole); from the click on, the response
            // (at half rate its first sample is small: the interpolator's
            // −1/16 of the decimator's first output).
            for (size_t i = 0; i < kClick; ++i)
                ASSERT_LT(std::fabs(out[0][i]), 1e-6 * peak) << i;
            EXPECT_GT(std::fabs(out[0][kClick]), 1e-4 * peak);
            EXPECT_LT(worst / peak, 1e-4);
        }
    }
}

// A smooth response recorded at 44.1 kHz (a 3 kHz low-pass of 64 taps)
// passes a 1 kHz tone at the same level at every rate: resampled, each tap
// stands for 44100 / working rate taps of the recording.
TEST(ConvolverTest, AResampledImpulseKeepsItsLevel)
{
    const std::vector<float> h = dsptest::smoothLowPass44k();
    double reference = 0.0;
    for (float rate : {44100.0f, 32000.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f}) {
        SCOPED_TRACE(rate);
        Convolver conv;
        conv.setSampleRate(rate, 1);
        ASSERT_TRUE(conv.setImpulse(h.data(), nullptr, int32_t(h.size()), 44100.0f, true));
        std::vector<float> sine(size_t(rate / 4.0f));
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * double(i) / rate));
        const auto out = runPair(conv, sine, sine, sine.size() / 16 * 16);
        double in2 = 0.0, out2 = 0.0;
        for (size_t i = out[0].size() / 2; i < out[0].size(); ++i) {
            in2 += double(sine[i]) * sine[i];
            out2 += double(out[0][i]) * out[0][i];
        }
        const double gain = 10.0 * std::log10(out2 / in2);
        if (rate == 44100.0f)
            reference = gain;
        else
            EXPECT_NEAR(gain, reference, 0.05);
    }
}

TEST(ConvolverTest, SampleRateChangeReplansTheLoadedImpulse)
{
    Convolver conv;
    conv.setSampleRate(44100.0f, 1);
    const std::vector<float> h = numpyref::noise(4410, 6);
    conv.setImpulse(h.data(), nullptr, 4410, 44100.0f, false);
    EXPECT_EQ(conv.activeRateFactor(0), 1);
    EXPECT_EQ(conv.activePlannedLength(0), 4410);
    conv.setSampleRate(96000.0f, 1);
    EXPECT_EQ(conv.activeRateFactor(0), 2);
    EXPECT_EQ(conv.activePlannedLength(0), 4800);
    EXPECT_EQ(conv.state(), Convolver::kSteady);
    conv.setSampleRate(96000.5f, 1);  // within 1 Hz: nothing rebuilt
    EXPECT_EQ(conv.retiredCount(), 2);
}

// Shorter than 16 samples: the impulse is zero-padded and convolves.
TEST(ConvolverTest, ShortImpulsesAreZeroPadded)
{
    Convolver conv;
    conv.setSampleRate(44100.0f, 1);
    const std::vector<float> h = {0.5f, -0.25f, 0.125f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    conv.setImpulse(h.data(), nullptr, 10, 44100.0f, false);
    const std::vector<float> x = numpyref::noise(160, 7);
    const auto out = runPair(conv, x, x, 160);
    for (size_t n = 0; n < 160; ++n) {
        double direct = 0.0;
        for (size_t k = 0; k < h.size() && k <= n; ++k)
            direct += double(h[k]) * x[n - k];
        ASSERT_NEAR(out[0][n], direct, 1e-5) << n;
    }
}

TEST(ConvolverTest, ResetStartsFromSilenceAndKeepsTheImpulse)
{
    Convolver conv;
    conv.setSampleRate(44100.0f, 1);
    const std::vector<float> h = numpyref::noise(2000, 8);
    conv.setImpulse(h.data(), nullptr, 2000, 44100.0f, false);
    const std::vector<float> x = numpyref::noise(800, 9);
    const auto first = runPair(conv, x, x, 4000);
    conv.reset();
    const auto again = runPair(conv, x, x, 4000);
    EXPECT_EQ(first[0], again[0]);
}

// Impulse lengths across every plan, up to 500,000 taps, against
// numpy.convolve; the chain starts at the engine block, so no shift.
TEST(ConvolverTest, MatchesNumpyConvolveForImpulsesUpTo500000Taps)
{
    if (!numpyref::haveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    const int32_t lengths[] = {1, 16, 100, 1536, 1537, 12289, 24577, 98305, 196609, 393217, 500000};
    const size_t signal = 2048;
    numpyref::Exchange exchange;
    const std::vector<float> x = numpyref::noise(signal, 21);
    exchange.put("x", x);
    std::string commands;
    for (int32_t n : lengths) {
        exchange.put("h" + std::to_string(n), numpyref::noise(size_t(n), uint32_t(n)));
        commands += "convolve x h" + std::to_string(n) + " y" + std::to_string(n) + '\n';
    }
    const std::string failure = exchange.run(commands);
    ASSERT_TRUE(failure.empty()) << failure;
    for (int32_t n : lengths) {
        SCOPED_TRACE(n);
        const std::vector<float> h = numpyref::noise(size_t(n), uint32_t(n));
        Convolver conv;
        conv.setSampleRate(44100.0f, 1);
        ASSERT_TRUE(conv.setImpulse(h.data(), nullptr, n, 44100.0f, false));
        const std::vector<double> reference = exchange.get("y" + std::to_string(n));
        const auto out = runPair(conv, x, x, (reference.size() + 15) / 16 * 16);
        double peak = 0.0, worst = 0.0;
        for (size_t i = 0; i < reference.size(); ++i) {
            peak = std::max(peak, std::fabs(reference[i]));
            worst = std::max(worst, std::fabs(out[0][i] - reference[i]));
        }
        EXPECT_LT(worst / peak, 3e-5);
    }
}

TEST(ConvolverTest, StereoImpulsesConvolveTheirOwnChannels)
{
    Convolver conv;
    conv.setSampleRate(44100.0f, 2);
    const std::vector<float> l = scaledUnit(1.0f, 40), r = scaledUnit(-0.5f, 40);
    conv.setImpulse(l.data(), r.data(), 40, 44100.0f, false);
    const std::vector<float> x = numpyref::noise(320, 10);
    const auto out = runPair(conv, x, x, 320);
    for (size_t i = 0; i < 320; ++i) {
        ASSERT_NEAR(out[0][i], x[i], 1e-6f);
        ASSERT_NEAR(out[1][i], -0.5f * x[i], 1e-6f);
    }
}

}  // namespace
