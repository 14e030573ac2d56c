// The three-band equaliser (181): transparency, the sound against scipy, and
// changes that act in the very next block.
#include "effects/engines/eq/ThreeBandEqEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/effects/engines/EqTestSupport.h"

namespace three_band_eq_test {

namespace {

using eqtest::num;

// One setParameter call of a case: {1, 10} sets row 1 to 10. Rows a case leaves out keep the
// engine's defaults.
struct Setting
{
    int32_t row;
    float value;
};

TEST(ThreeBandEqTest, FlatGainsPassTheSignalAtTheLevel)
{
    // No gain is set, so the impulse must come out untouched, only later. The comparison is exact,
    // and the 1 has to appear at index 3, the same number the engine reports as its latency.
    ThreeBandEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 2);
    EngineInfo info;
    eq.getParamInfo(info);
    EXPECT_EQ(info.paramCount, 12);
    EXPECT_EQ(info.latency, 3);
    EXPECT_EQ(info.group, 4);
    for (int32_t c = 0; c < 2; ++c) {
        const std::vector<float> h = eqtest::impulseResponse(eq, c, c, 32);
        for (size_t n = 0; n < h.size(); ++n)
            EXPECT_EQ(h[n], n == 3 ? 1.0f : 0.0f);
    }
    // Row 11 is the level in dB: 6 dB is 10^(6/20) = 10^0.3, about 1.995. The silence comes first
    // so that the impulse meets the settled level.
    eq.setParameter(11, 6.0f, 0);
    eqtest::runSilence(eq, 1000);
    const std::vector<float> h = eqtest::impulseResponse(eq, 1, 1, 32);
    EXPECT_NEAR(h[3], std::pow(10.0f, 0.3f), 1e-5f);
}

TEST(ThreeBandEqTest, ResponseMatchesScipy)
{
    struct Case
    {
        const char* name;
        float rate;
        std::vector<Setting> settings;
    };
    const Case cases[] = {
        {"shelves", 44100.0f, {{1, 10}, {2, 100}, {4, -6}, {5, 700}, {6, 2}, {8, 10}, {9, 8000}, {11, -2}}},
        {"peaks", 48000.0f, {{0, 0}, {1, -8}, {2, 60}, {3, 2}, {4, 5}, {5, 3000}, {7, 0}, {8, 7}, {9, 12000}, {10, 3}}},
        {"low_rate", 22050.0f, {{4, 4}, {5, 5000}, {8, -6}, {9, 20000}}},
    };
    constexpr int32_t kSize = 32768;
    std::string requests;
    std::vector<std::vector<int32_t>> bins;
    std::vector<std::vector<float>> responses;
    for (const Case& c : cases) {
        ThreeBandEqEngine eq;
        eqtest::prepare(eq, c.rate, 1);
        // Row values in table order, the defaults where a case sets nothing.
        std::vector<double> v = {1, 0, 100, 1, 0, 1000, 1, 1, 0, 6000, 1, 0};
        // Each setting goes to the engine and into v, so the reference is asked for the same
        // filter, defaults included.
        for (const Setting& s : c.settings) {
            eq.setParameter(s.row, s.value, 0);
            v[size_t(s.row)] = s.value;
        }
        eqtest::runSilence(eq, 1000);
        eq.reset();
        responses.push_back(eqtest::impulseResponse(eq, 0, 0, kSize));
        bins.push_back(eqtest::logBins(kSize, c.rate, 40));
        std::vector<float> hz;
        for (int32_t k : bins.back())
            hz.push_back(float(double(k) * c.rate / kSize));
        // The order is name, rate, level (row 11), then rows 0 to 10, then the frequency count and
        // the frequencies. The level is therefore sent ahead of its place in the table.
        requests += "three " + std::string(c.name) + " " + num(c.rate) + " " + num(v[11]);
        for (int i = 0; i < 11; ++i)
            requests += " " + num(v[size_t(i)]);
        requests += " " + std::to_string(hz.size()) + " " + eqtest::nums(hz) + "\n";
        // The second request measures the recorded impulse response at the same bins. Its "_fft"
        // name keeps the two answers apart, and they must have equal lengths to be compared point
        // by point.
        requests += eqtest::fftRequest(std::string(c.name) + "_fft", responses.back(), bins.back());
    }
    const eqtest::Reference ref = eqtest::runReference(requests);
    EQTEST_REQUIRE_REFERENCE(ref);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = cases[i].name;
        const auto& expected = ref.at(name);
        const auto& measured = ref.at(name + "_fft");
        ASSERT_EQ(expected.size(), bins[i].size()) << name;
        ASSERT_EQ(measured.size(), bins[i].size()) << name;
        for (size_t p = 0; p < expected.size(); ++p)
            EXPECT_TRUE(eqtest::levelsAgree(measured[p], expected[p], 0.06))
                << name << " bin " << bins[i][p] << ": " << measured[p] << " dB, expected " << expected[p];
    }
    // A +10 dB shelf moves the far end by about 5 dB (half the gain).
    EXPECT_NEAR(ref.at("shelves_fft").front(), 5.0 - 2.0, 0.3);
}

TEST(ThreeBandEqTest, ChangesActInTheNextBlock)
{
    ThreeBandEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 1);
    eq.setParameter(4, 6.0f, 0);
    // No audio runs between setParameter and section(), so the new design has to exist as soon as
    // setParameter returns.
    const dsp::BiquadCoefficients at1k = eq.section(1);
    eq.setParameter(5, 2000.0f, 0);
    const dsp::BiquadCoefficients at2k = eq.section(1);
    EXPECT_NE(at1k.a1, at2k.a1);
    dsp::Biquad expected;
    // The frequency is prewarped: 2000 Hz at 44100 Hz becomes about 2013.6 Hz. The sum is done in
    // double and rounded once to float, because the checks below are for exact equality.
    expected.setPeak(6.0f, float(std::tan(M_PI * 2000.0 / 44100.0) * 44100.0 / M_PI), 1.0f);
    EXPECT_EQ(at2k.a1, expected.a1);
    EXPECT_EQ(at2k.b0, expected.b0);

    // Level needs no redesign; a query changes nothing; rows are checked.
    EXPECT_FLOAT_EQ(eq.setParameter(11, 0.0f, 0), 0.5f);
    EXPECT_EQ(eq.section(1).a1, at2k.a1);
    // A last argument of 1 only asks, so 300 Hz must not reach the filter.
    eq.setParameter(5, 300.0f, 1);
    EXPECT_EQ(eq.section(1).a1, at2k.a1);
    // Rows run from 0 to 11, so 12 is the first one refused. The two setters report a bad row
    // differently, with -1 and -1000.
    EXPECT_EQ(eq.setParameter(12, 0.0f, 0), -1.0f);
    EXPECT_EQ(eq.setParameterNormalized(-1, 0.0f, 0), -1000.0f);
}

}  // namespace

}  // namespace three_band_eq_test
