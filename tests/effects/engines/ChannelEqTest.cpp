// The stepped channel equaliser (405): its circuit against scipy.signal.freqs
// (mirrored mid band, cut-filter corners), its bands against their analog
// prototypes, the colour path and the oversampling latency.
#include "effects/engines/eq/ChannelEqEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "tests/effects/dsp/AnalogReference.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/EqTestSupport.h"
#include "effects/engines/eq/ChannelEqCircuit.h"

namespace channel_eq_test {

namespace {

using eq::AnalogBandPrototype;
namespace channel = eq::channel;

// Coefficients go out constant term first, numerator then denominator, which is the order the
// cut-filter overload below must also produce.
std::string analogOf(const AnalogBandPrototype& p)
{
    return analogtest::poly({p.n0, p.n1, p.n2}) + ' ' + analogtest::poly({p.d0, p.d1, p.d2});
}

// The two parts of a cut filter as one third-order transfer function.
std::string analogOf(const channel::CutFilterParts& parts)
{
    const AnalogBandPrototype& s = parts.secondOrder;
    const AnalogBandPrototype& f = parts.firstOrder;
    // Multiplies (a2·s² + a1·s + a0) by (b1·s + b0) and returns the cubic from s⁰ up to s³. With
    // 1, 2, 3 and 1, 4 it computes (s² + 2s + 3)(s + 4) and returns {12, 11, 6, 1}.
    auto times = [](double a2, double a1, double a0, double b1, double b0) {
        return std::vector<double>{a0 * b0, a1 * b0 + a0 * b1, a2 * b0 + a1 * b1, a2 * b1};
    };
    return analogtest::poly(times(s.n2, s.n1, s.n0, f.n1, f.n0)) + ' '
           + analogtest::poly(times(s.d2, s.d1, s.d0, f.d1, f.d0));
}

// Sine level (peak amplitude) of the engine's output on channel 0 at `hz`
// after the transients, from a DFT over whole periods.
double sineGain(EffectEngine& engine, float rate, float hz, float amplitude, double* secondHarmonic = nullptr)
{
    const eqtest::SineResponse r = eqtest::sineResponse(engine, rate, hz, amplitude, 400, 600);
    // A DFT bin of magnitude M over N samples stands for a sine of peak 2M/N. Dividing by the
    // input amplitude makes both results ratios, so the harmonic is relative to the input sine,
    // not to the output's fundamental. For M = 120, N = 480 and amplitude 0.5 the gain is 1.
    if (secondHarmonic != nullptr)
        *secondHarmonic = 2.0 * std::abs(r.second) / double(r.samples) / amplitude;
    return 2.0 * std::abs(r.fundamental) / double(r.samples) / amplitude;
}

TEST(ChannelEqTest, CreatedByIdWithTwelveRowsAndOversamplingLatency)
{
    auto engine = enginetest::makeEngine(ChannelEqEngine::kEffectId);
    ASSERT_NE(engine, nullptr);
    eqtest::prepare(*engine, 44100.0f, 2);
    EngineInfo info;
    engine->getParamInfo(info);
    EXPECT_EQ(info.paramCount, 12);
    EXPECT_EQ(info.group, 6);
    EXPECT_EQ(info.latency, 0);
    const std::vector<float> before = eqtest::impulseResponse(*engine, 0, 0, 256, 1e-3f);
    // Row 11 turns the oversampling on; the info has to be read again because the latency moves
    // from 0 to 3 samples.
    engine->setParameter(11, 1.0f, 0);
    EngineInfo oversampled;
    engine->getParamInfo(oversampled);
    EXPECT_EQ(oversampled.latency, 3);
    // Starts the second impulse from cleared state, so nothing left over from the first response
    // enters the comparison.
    engine->reset();
    const std::vector<float> after = eqtest::impulseResponse(*engine, 0, 0, 256, 1e-3f);
    // The direct path is delayed by exactly the reported samples (the colour
    // path's square is far below at this level).
    for (size_t n = 0; n + 3 < after.size(); ++n)
        EXPECT_NEAR(after[n + 3], before[n], 1e-4) << n;
}

TEST(ChannelEqTest, FlatSettingsStillColourTheSignal)
{
    ChannelEqEngine engine;
    eqtest::prepare(engine, 48000.0f, 2);
    // Pairs of row and value. The band gains in rows 1, 3 and 6 sit at step 5, halfway between the
    // full cut at 0 and the full boost at 10.
    const float flat[][2] = {{1, 5}, {3, 5}, {6, 5}, {7, 0}, {8, 4}, {9, 0}, {10, 0}};
    for (const auto& s : flat)
        engine.setParameter(int32_t(s[0]), s[1], 0);
    double second = 0.0;
    const double gain = sineGain(engine, 48000.0f, 1000.0f, 0.5f, &second);
    // The trims (0.892 and 1.122) and the input stage leave the level near 1;
    // the squared colour adds a second harmonic.
    EXPECT_NEAR(20.0 * std::log10(gain), 0.0, 0.1);
    // The window of -50 to -20 dB is 0.3 % to 10 % of the input amplitude: the colour must be
    // present but stay well below the signal.
    EXPECT_GT(20.0 * std::log10(second), -50.0);
    EXPECT_LT(20.0 * std::log10(second), -20.0);
    // The 7.23 Hz high-pass of the off position is there: DC does not pass.
    dsp::SignalBuffer in[2] = {enginetest::constant(0.1f), enginetest::constant(0.1f)};
    dsp::SignalBuffer out[2];
    // 3000 blocks of 16 samples last one second at 48 kHz. A 7.23 Hz high-pass has a time constant
    // near 22 ms, so the step has died away long before the last sample is read.
    for (int b = 0; b < 3000; ++b)
        engine.process(out, in, 0);
    EXPECT_LT(std::fabs(out[0][15]), 1e-3f);
}

TEST(ChannelEqTest, MidBoostAndCutMirrorEachOther)
{
    const float rate = 44100.0f;
    // The grid ends at 19845 Hz, below half the rate, because the digital sections are evaluated
    // on the same frequencies further down.
    const std::vector<double> hz = analogtest::logFrequencies(20.0, 0.45 * rate, 80);
    // Requests for all nine settings are collected first so that the reference runs once; the loop
    // after it must rebuild the same keys to find the curves.
    std::string requests;
    for (int32_t q = 0; q <= 2; ++q)
        for (int32_t f : {0, 5, 10}) {
            const std::string key = "q" + std::to_string(q) + "f" + std::to_string(f);
            requests += "analog " + key + "cut " + analogOf(channel::midBand(f, 0, q)) + ' ' + analogtest::poly(hz) + '\n';
            requests += "analog " + key + "boost " + analogOf(channel::midBand(f, 10, q)) + ' ' + analogtest::poly(hz) + '\n';
        }
    const analogtest::Reference ref = analogtest::runReference(requests);
    ANALOG_REQUIRE_REFERENCE(ref);
    ChannelEqEngine engine;
    eqtest::prepare(engine, rate, 2);
    for (int32_t q = 0; q <= 2; ++q)
        for (int32_t f : {0, 5, 10}) {
            const std::string key = "q" + std::to_string(q) + "f" + std::to_string(f);
            const std::vector<double>& cut = ref.at(key + "cut");
            const std::vector<double>& boost = ref.at(key + "boost");
            ASSERT_EQ(cut.size(), hz.size());
            double deepest = 0.0;
            for (size_t k = 0; k < hz.size(); ++k) {
                // Levels in dB that add up to zero mean the two transfer functions are reciprocal
                // in magnitude.
                EXPECT_NEAR(cut[k] + boost[k], 0.0, 1e-6) << key << " at " << hz[k];
                deepest = std::min(deepest, cut[k]);
            }
            EXPECT_LT(deepest, -8.0) << key;  // a real cut, not two flat curves

            // The digital bands mirror each other too, to the matching's precision.
            engine.setParameter(2, float(f), 0);
            engine.setParameter(4, float(q), 0);
            engine.setParameter(3, 0.0f, 0);
            // Kept as a copy, since moving row 3 to 10 next redesigns the engine's mid band and
            // the cut curve is still needed.
            const dsp::Biquad cutBand = engine.midBand();
            engine.setParameter(3, 10.0f, 0);
            const dsp::Biquad boostBand = engine.midBand();
            for (double at : hz)
                EXPECT_NEAR(analogtest::sectionDb({&cutBand}, {}, at, rate)
                                + analogtest::sectionDb({&boostBand}, {}, at, rate),
                            0.0, 0.3)
                    << key << " at " << at;
        }
}

// The frequency where the level has fallen 3 dB below the pass band, from
// levels on a log grid (linear interpolation in log frequency).
double cornerHz(const std::vector<double>& hz, const std::vector<double>& db, bool highPass)
{
    // The pass-band level is read at one end of the grid, so the grid must reach well into the
    // flat part: its top for a high-pass, its bottom for a low-pass.
    const double pass = highPass ? db.back() : db.front();
    for (size_t k = 1; k < hz.size(); ++k) {
        // The walk starts in the pass band and heads for the stop band, with j one step nearer the
        // pass band than i. For a high-pass on 3000 points, k = 1 gives i = 2998 and j = 2999.
        const size_t i = highPass ? hz.size() - 1 - k : k;
        const size_t j = highPass ? i + 1 : i - 1;
        if (db[i] <= pass - 3.0 && db[j] > pass - 3.0) {
            // With a pass level of 0 dB, -2.5 dB at j and -3.5 dB at i, t is 0.5 and the corner is
            // the geometric mean of the two frequencies. The strict test on j keeps the divisor
            // from being zero.
            const double t = (pass - 3.0 - db[j]) / (db[i] - db[j]);
            return std::exp(std::log(hz[j]) + t * (std::log(hz[i]) - std::log(hz[j])));
        }
    }
    // No crossing on the grid gives 0, which lies outside every tolerance used below and so fails
    // the test.
    return 0.0;
}

TEST(ChannelEqTest, CutFilterCornersLieWhereTheCircuitPutsThem)
{
    // Purely analog curves need no sample rate, so the grid can run past the highest expected
    // corner of 56.5 kHz. Neighbouring points are about 0.35 % apart, fine against the 3 %
    // tolerance.
    const std::vector<double> hz = analogtest::logFrequencies(5.0, 200000.0, 3000);
    std::string requests;
    for (int32_t p = 1; p <= 3; ++p)
        requests += "analog hp" + std::to_string(p) + ' ' + analogOf(channel::highPass(p)) + ' '
                    + analogtest::poly(hz) + '\n';
    for (int32_t p = 0; p <= 4; ++p)
        requests += "analog lp" + std::to_string(p) + ' ' + analogOf(channel::lowPass(p)) + ' '
                    + analogtest::poly(hz) + '\n';
    const analogtest::Reference ref = analogtest::runReference(requests);
    ANALOG_REQUIRE_REFERENCE(ref);
    const double highPassCorners[] = {40.0, 62.0, 79.0};
    for (int32_t p = 1; p <= 3; ++p)
        EXPECT_NEAR(cornerHz(hz, ref.at("hp" + std::to_string(p)), true), highPassCorners[p - 1],
                    0.03 * highPassCorners[p - 1])
            << p;
    const double lowPassCorners[] = {6200.0, 8800.0, 12200.0, 15500.0, 56500.0};
    for (int32_t p = 0; p <= 4; ++p)
        EXPECT_NEAR(cornerHz(hz, ref.at("lp" + std::to_string(p)), false), lowPassCorners[p],
                    0.03 * lowPassCorners[p])
            << p;
}

TEST(ChannelEqTest, BandsFollowTheirAnalogPrototypesUpToTheTopOfTheBand)
{
    // The settings drive the engine while the prototype is computed directly, so both must name
    // the same steps: rows 5 and 6 feed lowBand, rows 2, 3 and 4 midBand, rows 0 and 1 highBand.
    struct Case
    {
        std::string key;
        std::vector<std::pair<int32_t, float>> settings;
        AnalogBandPrototype prototype;
        int band;  // 0 low, 1 mid, 2 high
    };
    std::vector<Case> cases = {
        {"lowboost", {{5, 0}, {6, 10}}, channel::lowBand(0, 10), 0},
        {"lowcut", {{5, 2}, {6, 1}}, channel::lowBand(2, 1), 0},
        {"midhigh", {{2, 10}, {3, 8}, {4, 0}}, channel::midBand(10, 8, 0), 1},
        {"midwide", {{2, 3}, {3, 2}, {4, 2}}, channel::midBand(3, 2, 2), 1},
        {"highboost", {{0, 0}, {1, 7}}, channel::highBand(0, 7), 2},
        {"highboost2", {{0, 2}, {1, 9}}, channel::highBand(2, 9), 2},
    };
    for (float rate : {44100.0f, 96000.0f}) {
        // The upper end follows the rate, 19845 Hz at 44.1 kHz and 43200 Hz at 96 kHz, so the
        // reference is run again for each rate.
        const std::vector<double> hz = analogtest::logFrequencies(20.0, 0.45 * rate, 100);
        std::string requests;
        for (const Case& c : cases)
            requests += "analog " + c.key + ' ' + analogOf(c.prototype) + ' ' + analogtest::poly(hz) + '\n';
        const analogtest::Reference ref = analogtest::runReference(requests);
        ANALOG_REQUIRE_REFERENCE(ref);
        for (const Case& c : cases) {
            // A new engine per case keeps the settings of one case from leaking into the next.
            ChannelEqEngine engine;
            eqtest::prepare(engine, rate, 2);
            for (const auto& [row, value] : c.settings)
                engine.setParameter(row, value, 0);
            const dsp::Biquad& section =
                c.band == 0 ? engine.lowBand() : c.band == 1 ? engine.midBand() : engine.highBand();
            const std::vector<double>& expected = ref.at(c.key);
            ASSERT_EQ(expected.size(), hz.size());
            for (size_t k = 0; k < hz.size(); ++k)
                EXPECT_NEAR(analogtest::sectionDb({&section}, {}, hz[k], rate), expected[k], 0.5)
                    << c.key << " at " << hz[k] << " Hz, " << rate;
        }
    }
}

TEST(ChannelEqTest, BothChannelsSoundAlikeAndGainsGlide)
{
    ChannelEqEngine engine;
    eqtest::prepare(engine, 44100.0f, 2);
    engine.setParameter(6, 9.0f, 0);
    engine.setParameter(3, 2.0f, 0);
    engine.setParameter(9, 6.0f, 0);  // In Gain +6 dB, gliding
    float first = 0.0f, last = 0.0f;
    for (int64_t b = 0; b < 400; ++b) {
        dsp::SignalBuffer in[2] = {enginetest::sineBlock(200.0f, 0.05f, 44100.0f, b),
                                   enginetest::sineBlock(200.0f, 0.05f, 44100.0f, b)};
        dsp::SignalBuffer out[2];
        engine.process(out, in, 0);
        // Exact equality is intended: identical input must take identical arithmetic on both
        // channels, even while the gain is moving.
        for (int n = 0; n < dsp::kBlockSize; ++n)
            ASSERT_EQ(out[0][n], out[1][n]);
        // Blocks 20 and 399 are 6064 samples apart, 27.5 periods of 220.5 samples. They cover the
        // same stretch of the sine with opposite sign, so their peaks differ by gain and not by
        // phase.
        if (b == 20)
            first = enginetest::peakOf(out, 1);
        last = enginetest::peakOf(out, 1);
    }
    EXPECT_LT(first, last);  // the gain was still on its way in block 20
}

}  // namespace

}  // namespace channel_eq_test
