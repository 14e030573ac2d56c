// The multiband compressors (286, 313): the complementary split nulls
// against the input, the bands against scipy, solo, parallel mix, threshold
// make-up, meters and transfer curves.
#include "effects/engines/dynamics/MultibandCompressorEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/effects/engines/EqTestSupport.h"
#include "effects/dsp/BlockMath.h"

namespace multiband_compressor_test {

namespace {

using eqtest::num;

// Stereo noise of the given peak through the engine; answers the residual
// (output − input) relative to the input, in dB.
double nullDepthDb(MultibandCompressorEngine& mbc, float peak, int32_t blocks)
{
    double residual = 0.0, signal = 0.0;
    for (int32_t b = 0; b < blocks; ++b) {
        dsp::SignalBuffer in[2], out[2];
        for (int32_t c = 0; c < 2; ++c) {
            in[c].fill(2);
            dsp::blockScale(in[c].samples(), peak);
        }
        mbc.process(out, in, 0);
        for (int32_t c = 0; c < 2; ++c)
            for (int n = 0; n < 16; ++n) {
                // The squares are summed in double, since a residual 100 dB down contributes only
                // 1e-10 of the signal's energy.
                const double d = double(out[c][n]) - double(in[c][n]);
                residual += d * d;
                signal += double(in[c][n]) * double(in[c][n]);
            }
    }
    // A ratio of energies, hence 10 and not 20. A perfect null gives minus infinity, which passes
    // a less-than check; without any signal the quotient is NaN, which fails it.
    return 10.0 * std::log10(residual / signal);
}

// Runs silence so that gains set just before can finish gliding. The count is in blocks and does
// not follow the rate: 600 blocks are 9600 samples, 0.22 s at 44.1 kHz but 0.1 s at 96 kHz.
void settle(EffectEngine& e, int32_t blocks = 600)
{
    eqtest::runSilence(e, blocks);
}

TEST(MultibandCompressorTest, TablesOfTheTwoVariants)
{
    MultibandCompressorEngine drive, threshold(true);
    EngineInfo a, b;
    const EngineParamSpec* rowsA = drive.getParamInfo(a);
    const EngineParamSpec* rowsB = threshold.getParamInfo(b);
    EXPECT_EQ(a.paramCount, 31);
    EXPECT_EQ(b.paramCount, 31);
    EXPECT_EQ(a.group, 6);
    EXPECT_EQ(a.latency, 0);
    EXPECT_STREQ(rowsA[5].name, "Drive");
    // The four bands take five rows each from row 5 on, so band k (from 0) starts at 5 + 5k: level
    // at +0, attack at +1, release at +2, ratio at +3. Row 20 is thus the level row of the last
    // band. The tests below address the bands by this layout.
    EXPECT_STREQ(rowsB[20].name, "Threshold");
    EXPECT_EQ(rowsB[24].maximum, 36.0f);
    EXPECT_STREQ(rowsA[30].name, "Parallel Mix");
    // The 31 rows run from 0 to 30, so 31 is the first invalid one and is answered with −1.
    EXPECT_EQ(drive.setParameter(31, 0.0f, 0), -1.0f);

    // The factory's creator tells the variants apart by id.
    std::unique_ptr<EffectEngine> byId(MultibandCompressorEngine::create(313));
    EngineInfo c;
    EXPECT_STREQ(byId->getParamInfo(c)[5].name, "Threshold");
}

TEST(MultibandCompressorTest, IdleBandsSumBackToTheInput)
{
    struct Case
    {
        const char* name;
        bool thresholdVariant;
        float rate;
        std::vector<std::pair<int32_t, float>> settings;
        float peak;
    };
    // The peaks are low so that the compressors stay idle and only the split is measured. The last
    // case plays 0.003 in place of 0.03 because its thresholds of −20 dB raise the level into the
    // cores tenfold, which brings it back to the same 0.03.
    const Case cases[] = {
        // As constructed: the crossovers exist before any row sets them.
        {"constructed", false, 44100.0f, {}, 0.03f},
        {"drive", false, 44100.0f, {{0, 150}, {1, 1200}, {2, 6000}, {30, 100}}, 0.03f},
        {"threshold_96k", true, 96000.0f, {{0, 80}, {1, 500}, {2, 9000}}, 0.03f},
        // 20 dB hotter into each core and 20 dB lower out of it.
        {"threshold_-20", true, 48000.0f,
         {{5, -20}, {10, -20}, {15, -20}, {20, -20}, {0, 300}, {1, 2000}, {2, 12000}}, 0.003f},
    };
    for (const Case& c : cases) {
        MultibandCompressorEngine mbc(c.thresholdVariant);
        eqtest::prepare(mbc, c.rate, 2);
        for (const auto& [row, value] : c.settings)
            mbc.setParameter(row, value, 0);
        settle(mbc);
        // −100 dB is an amplitude error of one part in 100000, so phase or level errors between
        // the bands would show at once.
        EXPECT_LT(nullDepthDb(mbc, c.peak, 2000), -100.0) << c.name;
        // Meters near 0 dB confirm that no band was reducing gain; otherwise the null would not be
        // a test of the split alone.
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_GT(mbc.getMeterValue(k, nullptr, 0), -1e-4f) << c.name << " band " << k;
    }
}

TEST(MultibandCompressorTest, BandsMatchTheCrossoverInScipy)
{
    constexpr int32_t kSize = 16384;
    constexpr float kRate = 44100.0f;
    const float crossovers[3] = {120.0f, 900.0f, 4500.0f};
    std::vector<std::vector<float>> responses;
    for (int32_t k = 0; k < 4; ++k) {
        // A new engine for each band, so exactly one solo row (25 to 28) is on and no state
        // carries over from the band before.
        MultibandCompressorEngine mbc;
        eqtest::prepare(mbc, kRate, 1);
        for (int32_t i = 0; i < 3; ++i)
            mbc.setParameter(i, crossovers[i], 0);
        mbc.setParameter(25 + k, 1.0f, 0);
        settle(mbc);
        // Settling comes first so the new solo and crossover settings have taken hold; the reset
        // then gives the impulse a fresh start.
        mbc.reset();
        responses.push_back(eqtest::impulseResponse(mbc, 0, 0, kSize, 0.01f));
    }
    const std::vector<int32_t> bins = eqtest::logBins(kSize, kRate, 40);
    std::vector<float> hz;
    // The reference is evaluated at the exact bin frequencies, k · 44100 / 16384 or steps of about
    // 2.69 Hz, so no interpolation error enters the comparison.
    for (int32_t k : bins)
        hz.push_back(float(double(k) * kRate / kSize));
    std::string requests = "xover x " + num(kRate) + " " + num(crossovers[0]) + " " +
                           num(crossovers[1]) + " " + num(crossovers[2]) + " " +
                           std::to_string(hz.size()) + " " + eqtest::nums(hz) + "\n";
    for (int32_t k = 0; k < 4; ++k)
        requests += eqtest::fftRequest("band" + std::to_string(k), responses[size_t(k)], bins);
    const eqtest::Reference ref = eqtest::runReference(requests);
    EQTEST_REQUIRE_REFERENCE(ref);
    const auto& expected = ref.at("x");
    // Five values per frequency, the four bands and then their sum. Band 3 at the third frequency
    // (p = 2) is entry 5 · 2 + 3 = 13, and entry 14 is the sum there.
    ASSERT_EQ(expected.size(), 5 * bins.size());
    for (int32_t k = 0; k < 4; ++k) {
        const auto& measured = ref.at("band" + std::to_string(k));
        ASSERT_EQ(measured.size(), bins.size());
        for (size_t p = 0; p < bins.size(); ++p) {
            EXPECT_TRUE(eqtest::levelsAgree(measured[p], expected[5 * p + size_t(k)], 0.02))
                << "band " << k << " at " << hz[p] << " Hz: " << measured[p] << " dB, expected "
                << expected[5 * p + size_t(k)];
            // The four parts add up to a wire.
            EXPECT_NEAR(expected[5 * p + 4], 0.0, 1e-6);
        }
    }
}

TEST(MultibandCompressorTest, TwoSoloedBandsAreHeardTogether)
{
    auto response = [](std::vector<int32_t> soloed) {
        MultibandCompressorEngine mbc;
        eqtest::prepare(mbc, 44100.0f, 2);
        for (int32_t k : soloed)
            mbc.setParameter(25 + k, 1.0f, 0);
        settle(mbc);
        mbc.reset();
        return eqtest::impulseResponse(mbc, 1, 1, 2048, 0.01f);
    };
    const std::vector<float> both = response({0, 2});
    const std::vector<float> first = response({0});
    const std::vector<float> third = response({2});
    // Adding the single responses is valid only while the bands act linearly; the impulse of 0.01
    // is quiet enough to keep them from compressing.
    for (size_t n = 0; n < both.size(); ++n)
        EXPECT_NEAR(both[n], first[n] + third[n], 1e-6f) << n;
    // No solo at all: everything.
    const std::vector<float> all = response({});
    EXPECT_NEAR(all[0], 1.0f, 1e-5f);
}

TEST(MultibandCompressorTest, ParallelMixZeroGivesTheDryInputAtTheMasterLevel)
{
    MultibandCompressorEngine mbc;
    eqtest::prepare(mbc, 44100.0f, 2);
    mbc.setParameter(30, 0.0f, 0);
    mbc.setParameter(4, -6.0f, 0);
    mbc.setParameter(5, 24.0f, 0);  // band 1 driven hard: not heard dry
    settle(mbc, 1000);
    // The response is relative to the impulse height: h[0] is the master gain of 0.501 although
    // the impulse is 0.5. Zeros after it show that no band filter rings into the dry path and that
    // it has no delay.
    const std::vector<float> h = eqtest::impulseResponse(mbc, 0, 0, 64, 0.5f);
    EXPECT_NEAR(h[0], std::pow(10.0f, -6.0f / 20.0f), 1e-5f);
    for (size_t n = 1; n < h.size(); ++n)
        EXPECT_NEAR(h[n], 0.0f, 1e-6f);
}

TEST(MultibandCompressorTest, LoudBandCompressesAndMetersReadIt)
{
    MultibandCompressorEngine mbc;
    eqtest::prepare(mbc, 44100.0f, 2);
    mbc.setParameter(21, 0.01f, 0);  // band 4 attack
    for (int64_t b = 0; b < 3000; ++b) {
        dsp::SignalBuffer in[2], out[2];
        // The phase comes from the running sample number in double, so the sine continues without
        // a jump at block borders, which would spread energy into the other bands.
        for (int n = 0; n < 16; ++n)
            in[0][n] = in[1][n] = float(0.5 * std::sin(2.0 * M_PI * 10000.0 * double(b * 16 + n) / 44100.0));
        mbc.process(out, in, 0);
    }
    EXPECT_LT(mbc.getMeterValue(3, nullptr, 0), -3.0f);
    // Kind 3 of getMeterValueAt reads the same gain reduction as getMeterValue; kind 4 is the held
    // peak, and kind 5 is unknown and gives 0.
    EXPECT_EQ(mbc.getMeterValueAt(3, 0, 3), mbc.getMeterValue(3, nullptr, 0));
    EXPECT_GT(mbc.getMeterValue(0, nullptr, 0), -0.1f);
    EXPECT_EQ(mbc.getMeterValue(4, nullptr, 0), 0.0f);
    // The held peak of band 4 (before its compressor), cleared by the read.
    const float peakDb = mbc.getMeterValueAt(4, 0, 3);
    // The sine peaks at −6 dB, and the bounds leave room for the filters and the gain in front of
    // the tap.
    EXPECT_GT(peakDb, -8.0f);
    EXPECT_LT(peakDb, 0.5f);
    // The first read cleared the peak, so the second finds the floor. That is why the value was
    // stored before the two checks.
    EXPECT_EQ(mbc.getMeterValueAt(4, 0, 3), -10000.0f);
    EXPECT_EQ(mbc.getMeterValueAt(5, 0, 3), 0.0f);

    std::vector<float> curve(240, -12345.0f);
    mbc.getDisplayData(0, 3, curve.data());
    EXPECT_FLOAT_EQ(curve[0], -96.0f);
    // The levels sit at even indices: from −96 at 0 to 23 at 238 are 119 steps over 119 dB, which
    // fits 120 points spaced 1 dB apart.
    EXPECT_FLOAT_EQ(curve[238], 23.0f);
    std::vector<float> untouched(240, -12345.0f);
    // Bands run from 0 to 3; asking for band 4 must leave the caller's buffer as it was.
    mbc.getDisplayData(0, 4, untouched.data());
    EXPECT_EQ(untouched[0], -12345.0f);
}

TEST(MultibandCompressorTest, BandRowsReachTheCoresAtEveryRate)
{
    MultibandCompressorEngine mbc(true);
    eqtest::prepare(mbc, 44100.0f, 2);
    mbc.setParameter(6, 0.05f, 0);    // band 1 attack
    mbc.setParameter(12, 2.0f, 0);    // band 2 release
    // setParameter answers the row's normalised position. A ratio of 3.1 lies at 0.5, which makes
    // the slope −1 − 4 · 0.5 = −3.
    const float ratioPosition = mbc.setParameter(18, 3.1f, 0);  // band 3 ratio
    mbc.setParameter(29, 150.0f, 0);  // side-chain high-pass
    // The factor applies per sample and reaches 10^−2 after the set time: 0.05 s are 2205 samples
    // at 44.1 kHz and 4800 at 96 kHz. A factor kept from the old rate would therefore make the
    // attack too short.
    EXPECT_NEAR(mbc.band(0).core.attackFactor, std::pow(10.0, -2.0 / (0.05 * 44100.0)), 1e-7);
    EXPECT_NEAR(mbc.band(1).core.releaseCoefficient, std::pow(10.0, -2.0 / (2.0 * 44100.0)), 1e-7);
    EXPECT_FLOAT_EQ(mbc.band(2).core.slope, -1.0f - 4.0f * ratioPosition);
    EXPECT_FLOAT_EQ(ratioPosition, 0.5f);

    // A new rate re-derives the times and the side-chain filter.
    mbc.setSampleRate(96000.0f, 2, 2);
    EXPECT_NEAR(mbc.band(0).core.attackFactor, std::pow(10.0, -2.0 / (0.05 * 96000.0)), 1e-7);
    EXPECT_NEAR(mbc.band(1).core.releaseCoefficient, std::pow(10.0, -2.0 / (2.0 * 96000.0)), 1e-7);
    dsp::OnePoleFilter expected;
    expected.sampleRate = 96000.0f;
    expected.setHighPass(150.0f);
    // The single high-pass row serves all bands, so it is checked on the last band and the second
    // channel.
    EXPECT_EQ(mbc.band(3).core.sidechainFilter[1].a1, expected.a1);

    // Threshold −20 dB, level 0: 20 dB hotter into the core.
    mbc.setParameter(5, -20.0f, 0);
    // 20 dB is a factor of 10, and the fixed 0.4 in the exponent adds 8 dB, together about 25.1.
    // The current value is read, not the target, with no block processed in between.
    EXPECT_NEAR(mbc.band(0).core.inputGain.value, std::pow(10.0, 20.0 / 20.0 + 0.4), 1e-4);
}

}  // namespace

}  // namespace multiband_compressor_test
