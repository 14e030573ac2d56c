// The convolver: dry before an impulse, no latency at the engine block,
// crossfade lengths and the pending pair, immediate switches, half-rate
// mode and resampled impulses, re-planning on a rate change, short
// impulses, and agreement with numpy.convolve up to 500,000 taps.
#include "effects/dsp/Convolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/dsp/ImpulseResampler.h"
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
    // The first crossfade ended: B is active, D incoming, nothing pending.
    EXPECT_EQ(conv.state(), Convolver::kCrossfading);
    EXPECT_FALSE(conv.hasPending());
    EXPECT_NEAR(constantBlockResponse(conv), 2.0f, 1e-5f);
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
    {
        Convolver conv;  // 96 kHz works at 48 kHz: a 48 kHz impulse is used unchanged
        conv.setSampleRate(96000.0f, 2);
        conv.setImpulse(h.data(), nullptr, 3000, 48000.0f, false);
        EXPECT_EQ(conv.activeRateFactor(0), 2);
        EXPECT_EQ(conv.activePlannedLength(0), 3000);
    }
    {
        Convolver conv;  // 88.2 kHz works at 44.1 kHz: resampled
        conv.setSampleRate(88200.0f, 2);
        conv.setImpulse(h.data(), nullptr, 3000, 48000.0f, false);
        EXPECT_EQ(conv.activeRateFactor(1), 2);
        // The resampled impulse starts with its filter's lead-in.
        EXPECT_EQ(conv.activePlannedLength(1), static_cast<int32_t>(3000.0f * 44100.0f / 48000.0f)
                                                   + dsp::bandLimitedLeadIn(48000.0, 44100.0));
    }
    {
        // At half rate a unit impulse passes the band below 20 kHz with the
        // resamplers' small delay and gain close to 1.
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

// The convolver's steady gain for a tone, in dB: RMS out over RMS in across
// half a second, once the impulse has rung in.
double toneGainDb(Convolver& conv, float rate, double hz, size_t settle)
{
    conv.reset();
    const size_t length = settle + size_t(rate / 2.0f);
    std::vector<float> sine(length);
    for (size_t i = 0; i < length; ++i)
        sine[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * double(i) / rate));
    const auto out = runPair(conv, sine, sine, length);
    double in2 = 0.0, out2 = 0.0;
    for (size_t i = settle; i < length; ++i) {
        in2 += double(sine[i]) * sine[i];
        out2 += double(out[0][i]) * out[0][i];
    }
    return 10.0 * std::log10(out2 / in2);
}

const float kRates[] = {44100.0f, 48000.0f, 96000.0f};
const double kTones[] = {100.0, 1000.0, 5000.0, 10000.0, 15000.0, 19000.0, 20000.0};

// An impulse recorded at 44.1, 48 or 96 kHz in a convolver at any of them:
// the response numpy computes from the recording at its own rate holds
// within 0.1 dB to 19 kHz (resampled impulses are band-limited and their
// taps scaled by the ratio of the rates; above 48 kHz the half-rate path is
// flat), a unit impulse gives a path flat within 0.5 dB to 20 kHz, and the
// delay an impulse takes is the convolver's reported latency.
TEST(ConvolverTest, ImpulsesOfEveryRateKeepTheirResponseAtEveryRate)
{
    if (!numpyref::haveNumpy())
        GTEST_SKIP() << "numpy not available";
    numpyref::Exchange x;
    std::vector<float> tones(std::begin(kTones), std::end(kTones));
    x.put("tones.f32", tones);
    std::string commands;
    std::vector<std::vector<float>> impulses;
    for (float ir : kRates) {
        // 30 ms of decaying noise, as a small room would ring.
        std::vector<float> h = numpyref::noise(size_t(0.03f * ir), 11);
        for (size_t i = 0; i < h.size(); ++i)
            h[i] *= 0.2f * std::exp(-float(i) / (0.006f * ir));
        h[0] = 0.6f;
        const std::string name = "h" + std::to_string(int(ir));
        x.put(name, h);
        commands += "response " + name + " " + std::to_string(int(ir)) + " tones.f32 " + name + ".db\n";
        impulses.push_back(h);
    }
    ASSERT_EQ(x.run(commands), "");

    for (float rate : kRates) {
        for (size_t k = 0; k < std::size(kRates); ++k) {
            const float ir = kRates[k];
            SCOPED_TRACE(std::to_string(int(ir)) + " Hz impulse at " + std::to_string(int(rate)) + " Hz");
            const std::vector<double> expected = x.get("h" + std::to_string(int(ir)) + ".db");
            Convolver conv;
            conv.setSampleRate(rate, 1);
            ASSERT_TRUE(conv.setImpulse(impulses[k].data(), nullptr, int32_t(impulses[k].size()), ir, true));
            double worstToNumpy = 0.0;
            for (size_t t = 0; t + 1 < std::size(kTones); ++t) {
                const double gain = toneGainDb(conv, rate, kTones[t], size_t(0.05f * rate));
                EXPECT_NEAR(gain, expected[t], 0.1) << kTones[t];
                worstToNumpy = std::max(worstToNumpy, std::fabs(gain - expected[t]));
            }

            const std::vector<float> unit = scaledUnit(1.0f, 64);
            ASSERT_TRUE(conv.setImpulse(unit.data(), nullptr, 64, ir, true));
            double worstFlatness = 0.0;
            for (double tone : kTones) {
                const double gain = toneGainDb(conv, rate, tone, 4096);
                EXPECT_NEAR(gain, 0.0, 0.5) << tone;
                worstFlatness = std::max(worstFlatness, std::fabs(gain));
            }

            conv.reset();
            std::vector<float> click(4096, 0.0f);
            click[1000] = 1.0f;
            const auto out = runPair(conv, click, click, click.size());
            size_t peak = 0;
            for (size_t i = 0; i < out[0].size(); ++i)
                if (std::fabs(out[0][i]) > std::fabs(out[0][peak]))
                    peak = i;
            EXPECT_EQ(int32_t(peak) - 1000, conv.latency());
            // The half-band pair at 96 kHz, and a resampled impulse's lead-in.
            const float working = rate > 90000.0f ? rate / 2.0f : rate;
            const int32_t leadIn = working == ir ? 0 : dsp::bandLimitedLeadIn(ir, working);
            EXPECT_EQ(conv.latency(), (rate > 90000.0f ? 70 : 0) + leadIn * int32_t(rate / working));
            std::printf("%5d Hz impulse at %5d Hz: %.3f dB from numpy, flat within %.3f dB to 20 kHz, latency %d\n",
                        int(ir), int(rate), worstToNumpy, worstFlatness, int(conv.latency()));
        }
    }
}

// Nothing folds back and no image rises: an impulse whose every component
// lies above the working rate's Nyquist frequency (a 30 kHz ring recorded
// at 96 kHz) passes less than −80 dB at 44.1 and 48 kHz; at 96 kHz, where
// the convolution runs at half rate, tones come out with every other
// component 80 dB below them.
TEST(ConvolverTest, NothingFoldsBackAndNoImageRises)
{
    if (!numpyref::haveNumpy())
        GTEST_SKIP() << "numpy not available";
    // A Blackman-windowed burst: its side lobes fall below −100 dB within a
    // few kHz of 30 kHz.
    std::vector<float> ring(1024);
    for (size_t i = 0; i < ring.size(); ++i) {
        const double r = double(i) / double(ring.size() - 1);
        const double blackman = 0.42 - 0.5 * std::cos(2.0 * M_PI * r) + 0.08 * std::cos(4.0 * M_PI * r);
        ring[i] = float(std::cos(2.0 * M_PI * 30000.0 * double(i) / 96000.0) * blackman);
    }
    const std::vector<float> noise = numpyref::noise(48000, 3);
    for (float rate : {44100.0f, 48000.0f}) {
        Convolver conv;
        conv.setSampleRate(rate, 1);
        ASSERT_TRUE(conv.setImpulse(ring.data(), nullptr, int32_t(ring.size()), 96000.0f, true));
        const auto out = runPair(conv, noise, noise, noise.size());
        double in2 = 0.0, out2 = 0.0;
        for (size_t i = 4096; i < noise.size(); ++i) {
            in2 += double(noise[i]) * noise[i];
            out2 += double(out[0][i]) * out[0][i];
        }
        const double folded = 10.0 * std::log10(out2 / in2);
        EXPECT_LT(folded, -80.0) << rate;
        std::printf("30 kHz ring of a 96 kHz impulse at %5d Hz: %.1f dB\n", int(rate), folded);
    }

    numpyref::Exchange x;
    std::string commands;
    const std::vector<float> unit = scaledUnit(1.0f, 64);
    for (double tone : {1000.0, 10000.0, 19000.0}) {
        Convolver conv;
        conv.setSampleRate(96000.0f, 1);
        ASSERT_TRUE(conv.setImpulse(unit.data(), nullptr, 64, 96000.0f, true));
        std::vector<float> sine(40000);
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * tone * double(i) / 96000.0));
        const auto out = runPair(conv, sine, sine, sine.size());
        const std::string name = "tone" + std::to_string(int(tone));
        x.put(name, std::vector<float>(out[0].begin() + 4096, out[0].begin() + 4096 + 32768));
        commands += "spur " + name + " 96000 " + std::to_string(int(tone)) + " " + name + ".db\n";
    }
    ASSERT_EQ(x.run(commands), "");
    for (double tone : {1000.0, 10000.0, 19000.0}) {
        const double spur = x.get("tone" + std::to_string(int(tone)) + ".db")[0];
        EXPECT_LT(spur, -80.0) << tone;
        std::printf("%5d Hz at 96 kHz (half-rate path): largest other component %.1f dB\n", int(tone), spur);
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
    EXPECT_EQ(conv.activePlannedLength(0), 4800 + dsp::bandLimitedLeadIn(44100.0, 48000.0));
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
