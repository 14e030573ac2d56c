// The cut filter (180) and its mid/side twin (310): slopes against the analog
// prototypes, the designed sections against scipy, glides, switches and the
// output clipper.
#include "effects/engines/eq/CutFilterEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/effects/engines/EqTestSupport.h"

namespace cut_filter_test {

namespace {

using eqtest::num;

// Length of the measured impulse responses and also the FFT size, so bin k lies at k · rate /
// 32768. That is a spacing of 1.35 Hz at 44.1 kHz and 2.93 Hz at 96 kHz.
constexpr int32_t kSize = 32768;

// Compares exactly: a switched-off section must hold the literal identity, and a design that is
// merely close to flat does not count.
bool isWire(const dsp::BiquadCoefficients& c)
{
    return c.b0 == 1.0f && c.b1 == 0.0f && c.b2 == 0.0f && c.a1 == 0.0f && c.a2 == 0.0f;
}

// Rows 8 and 9 switch the low-pass and the high-pass. With both off, the four lanes must be wires
// and a small impulse must come out unchanged, three samples late, which agrees with the reported
// latency.
TEST(CutFilterTest, BothFiltersOffLeaveOnlyTheClipper)
{
    CutFilterEngine cut;
    eqtest::prepare(cut, 44100.0f, 2);
    EngineInfo info;
    cut.getParamInfo(info);
    EXPECT_EQ(info.paramCount, 12);
    EXPECT_EQ(info.latency, 3);
    cut.setParameter(8, 0.0f, 0);
    cut.setParameter(9, 0.0f, 0);
    for (int32_t lane = 0; lane < 4; ++lane)
        EXPECT_TRUE(isWire(cut.section(lane))) << lane;
    // The impulse is 0.1 high but the expected peak is 1, so the helper returns the response
    // divided by the input level. The small level keeps the clipper out of the measurement.
    const std::vector<float> h = eqtest::impulseResponse(cut, 1, 1, 32, 0.1f);
    for (size_t n = 0; n < h.size(); ++n)
        EXPECT_FLOAT_EQ(h[n], n == 3 ? 1.0f : 0.0f);

    // Above the knee the quadratic clipper bends the signal towards ±6.
    dsp::SignalBuffer in[2], out[2];
    // Four blocks are 64 samples of constant input, well past the latency of 3, so the last sample
    // shows the settled curve. The left input of 20 must end on the limit of 6, while the right
    // input of −3 is only bent, to somewhere between −3 and −2.
    for (int b = 0; b < 4; ++b) {
        for (int n = 0; n < 16; ++n) {
            in[0][n] = 20.0f;
            in[1][n] = -3.0f;
        }
        cut.process(out, in, 0);
    }
    EXPECT_FLOAT_EQ(out[0][15], 6.0f);
    EXPECT_GT(out[1][15], -3.0f);
    EXPECT_LT(out[1][15], -2.0f);
}

// Compares each impulse response with two references: the digital design over the whole range
// within 0.06 dB, and the analog prototype within 0.3 dB at low frequencies only. Requests for all
// cases are collected first so that the script runs once.
TEST(CutFilterTest, SectionsMatchScipyAndSlopesMatchTheAnalogPrototypes)
{
    struct Case
    {
        const char* name;
        float rate;
        int32_t lpfOrder;
        float lpfHz;
        int32_t hpfOrder;
        float hpfHz;
        bool lpfOn, hpfOn;
    };
    // The cases cover the three orders, three sample rates and each filter on its own. lpf_top
    // puts the cutoff at 20 kHz, close to the 22.05 kHz Nyquist limit, where warping is strongest.
    const Case cases[] = {
        {"o0", 44100.0f, 0, 4000.0f, 0, 100.0f, true, true},
        {"o1", 48000.0f, 1, 6000.0f, 1, 300.0f, true, true},
        {"o2", 44100.0f, 2, 2500.0f, 2, 60.0f, true, true},
        {"hpf_only", 96000.0f, 2, 20000.0f, 1, 1000.0f, false, true},
        {"lpf_top", 44100.0f, 1, 20000.0f, 0, 20.0f, true, false},
    };
    std::string requests;
    std::vector<std::vector<int32_t>> bins;
    for (const Case& c : cases) {
        CutFilterEngine cut;
        eqtest::prepare(cut, c.rate, 1);
        cut.setParameter(0, c.lpfHz, 0);
        cut.setParameter(1, float(c.lpfOrder), 0);
        cut.setParameter(2, c.hpfHz, 0);
        cut.setParameter(3, float(c.hpfOrder), 0);
        cut.setParameter(8, c.lpfOn ? 1.0f : 0.0f, 0);
        cut.setParameter(9, c.hpfOn ? 1.0f : 0.0f, 0);
        // Parameter changes glide, and an impulse sent during a glide would measure a moving
        // filter. The silence lets the glides finish, the assertion confirms it, and reset() then
        // clears the filter memory.
        eqtest::runSilence(cut, 2000);
        ASSERT_FALSE(cut.isGliding());
        cut.reset();
        // Small enough to stay below the clipper's knee.
        const std::vector<float> h = eqtest::impulseResponse(cut, 0, 0, kSize, 0.1f);
        // The reference is asked at the exact bin frequencies rather than at round ones, so
        // designed and measured levels belong to the same points and need no interpolation.
        bins.push_back(eqtest::logBins(kSize, c.rate, 40));
        std::vector<float> hz;
        for (int32_t k : bins.back())
            hz.push_back(float(double(k) * c.rate / kSize));
        // One string serves both the cut and the cutanalog request, so the two references cannot
        // drift apart. The script reads the fields by position: rate, low-pass order and cutoff,
        // high-pass order and cutoff, the two switches, then the count and the frequencies.
        const std::string params = num(c.rate) + " " + std::to_string(c.lpfOrder) + " " +
                                   num(c.lpfHz) + " " + std::to_string(c.hpfOrder) + " " +
                                   num(c.hpfHz) + (c.lpfOn ? " 1" : " 0") + (c.hpfOn ? " 1" : " 0") +
                                   " " + std::to_string(hz.size()) + " " + eqtest::nums(hz) + "\n";
        requests += "cut " + std::string(c.name) + " " + params;
        requests += "cutanalog " + std::string(c.name) + "_analog " + params;
        requests += eqtest::fftRequest(std::string(c.name) + "_fft", h, bins.back());
    }
    const eqtest::Reference ref = eqtest::runReference(requests);
    EQTEST_REQUIRE_REFERENCE(ref);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string name = c.name;
        const auto& designed = ref.at(name);
        const auto& analog = ref.at(name + "_analog");
        const auto& measured = ref.at(name + "_fft");
        ASSERT_EQ(designed.size(), bins[i].size()) << name;
        ASSERT_EQ(measured.size(), bins[i].size()) << name;
        // Below a tenth of the rate (and half the low-pass cutoff, where the
        // resonant sections' warping does not reach) the designs follow the
        // analog prototypes.
        const double analogLimit = std::min(c.rate / 10.0, c.lpfOn ? c.lpfHz / 2.0 : 1e9);
        for (size_t p = 0; p < measured.size(); ++p) {
            const double hz = double(bins[i][p]) * c.rate / kSize;
            EXPECT_TRUE(eqtest::levelsAgree(measured[p], designed[p], 0.06))
                << name << " at " << hz << " Hz: " << measured[p] << " dB, designed " << designed[p];
            if (hz < analogLimit) {
                EXPECT_TRUE(eqtest::levelsAgree(measured[p], analog[p], 0.3))
                    << name << " at " << hz << " Hz: " << measured[p] << " dB, analog " << analog[p];
            }
        }
    }
}

// The two probe frequencies are an octave apart and at least four octaves below the 2 kHz cutoff,
// where the slope has reached its final value. Orders 0, 1 and 2 must give 12, 18 and 24 dB.
TEST(CutFilterTest, OrdersGiveTwelveEighteenAndTwentyFourDecibelsPerOctave)
{
    for (int32_t order = 0; order < 3; ++order) {
        CutFilterEngine cut;
        eqtest::prepare(cut, 44100.0f, 1);
        cut.setParameter(8, 0.0f, 0);  // low-pass off
        cut.setParameter(2, 2000.0f, 0);
        cut.setParameter(3, float(order), 0);
        // Lets the cutoff glide to 2 kHz, since section() reports the coefficients in use at the
        // moment.
        eqtest::runSilence(cut, 1000);
        // |H| of the high-pass at 62.5 and 125 Hz from its sections.
        auto levelAt = [&](float hz) {
            double m = 1.0;
            // Lanes 2 and 3 hold the high-pass. They run in series, so their magnitudes multiply;
            // a lane that is a wire contributes a factor of 1.
            for (int32_t lane = 2; lane < 4; ++lane) {
                dsp::Biquad b;
                const dsp::BiquadCoefficients s = cut.section(lane);
                b.b0 = s.b0, b.b1 = s.b1, b.b2 = s.b2, b.a1 = s.a1, b.a2 = s.a2;
                m *= b.magnitudeAt(hz);
            }
            return 20.0 * std::log10(m);
        };
        EXPECT_NEAR(levelAt(125.0f) - levelAt(62.5f), 12.0 + 6.0 * order, 0.2) << order;
    }
}

// A glide by a constant ratio of about 1.005 per block needs ln 2 / ln 1.005 = 139 blocks for an
// octave, about 50 ms at this rate.
TEST(CutFilterTest, CutoffGlideTakes139BlocksForAnOctave)
{
    CutFilterEngine cut;
    eqtest::prepare(cut, 44100.0f, 2);
    cut.setParameter(0, 8000.0f, 0);
    int32_t blocks = 0;
    dsp::BiquadCoefficients previous = cut.section(0);
    // The cap of 1000 ends the loop if the glide never finishes; the count below then fails
    // instead of the test hanging.
    while (cut.isGliding() && blocks < 1000) {
        eqtest::runSilence(cut, 1);
        ++blocks;
        // b0 has to move in every block of the glide, so a design refreshed only now and then
        // would fail here.
        EXPECT_NE(cut.section(0).b0, previous.b0) << blocks;
        previous = cut.section(0);
    }
    EXPECT_EQ(blocks, 139);
    // An order change redesigns at once from the current frequency.
    cut.setParameter(1, 2.0f, 0);
    // Checked without processing a block in between. 24 dB per octave needs two second-order
    // sections, so lane 1 must hold a design as soon as the row is set.
    EXPECT_FALSE(isWire(cut.section(1)));
}

TEST(CutFilterTest, SoloChoosesTheHeardFilter)
{
    CutFilterEngine cut;
    eqtest::prepare(cut, 44100.0f, 1);
    // Order 2 on both filters fills the four lanes. A wire found below is then due to solo and not
    // to a low order that leaves a lane unused.
    cut.setParameter(1, 2.0f, 0);
    cut.setParameter(3, 2.0f, 0);
    cut.setParameter(11, 1.0f, 0);  // HPF Solo
    EXPECT_TRUE(isWire(cut.section(0)));
    EXPECT_TRUE(isWire(cut.section(1)));
    EXPECT_FALSE(isWire(cut.section(2)));
    EXPECT_FALSE(isWire(cut.section(3)));
    cut.setParameter(10, 1.0f, 0);  // both soloed: as none
    for (int32_t lane = 0; lane < 4; ++lane)
        EXPECT_FALSE(isWire(cut.section(lane))) << lane;
    // Side rows do nothing here; unknown rows are refused.
    EXPECT_FLOAT_EQ(cut.setParameter(5, 1.0f, 0), 0.5f);
    // Rows run from 0 to 11, so 12 is the first unknown one. A valid call returns the normalised
    // value instead, such as 0.5 for order 1 in the range 0 to 2.
    EXPECT_EQ(cut.setParameter(12, 1.0f, 0), -1.0f);
}

// Two mono cut filters serve as the reference: one set like the mid half of the twin, the other
// like its side half. Rows 0 to 3 of the twin set the mid, and rows 6 and 7 are the side's
// versions of rows 2 and 3.
TEST(MidSideCutFilterTest, StereoIsCodedAsMidAndSideAndMonoUsesTheMid)
{
    MidSideCutFilterEngine twin;
    CutFilterEngine mid, side;
    eqtest::prepare(twin, 44100.0f, 2);
    eqtest::prepare(mid, 44100.0f, 1);
    eqtest::prepare(side, 44100.0f, 1);
    EngineInfo info;
    twin.getParamInfo(info);
    EXPECT_EQ(info.paramCount, 12);
    // Mid: low-pass at 1 kHz; side: high-pass at 800 Hz, 24 dB.
    twin.setParameter(0, 1000.0f, 0);
    mid.setParameter(0, 1000.0f, 0);
    twin.setParameter(6, 800.0f, 0);
    twin.setParameter(7, 2.0f, 0);
    side.setParameter(2, 800.0f, 0);
    side.setParameter(3, 2.0f, 0);
    // The switch row acts on mid and side together, so it is repeated on both reference engines.
    EXPECT_FLOAT_EQ(twin.setParameter(9, 0.0f, 0), 0.0f);  // HPF off on both
    mid.setParameter(9, 0.0f, 0);
    side.setParameter(9, 0.0f, 0);
    // The casts give the list one common type. Each engine must finish its glides and be cleared
    // before its impulse response is taken.
    for (EffectEngine* e : {static_cast<EffectEngine*>(&twin), static_cast<EffectEngine*>(&mid),
                            static_cast<EffectEngine*>(&side)}) {
        eqtest::runSilence(*e, 2000);
        e->reset();
    }
    const std::vector<float> left = eqtest::impulseResponse(twin, 1, 0, 2048, 0.1f);
    // Without this the tail of the first impulse would be added to the second measurement.
    twin.reset();
    const std::vector<float> right = eqtest::impulseResponse(twin, 1, 1, 2048, 0.1f);
    const std::vector<float> hm = eqtest::impulseResponse(mid, 0, 0, 2048, 0.1f);
    const std::vector<float> hs = eqtest::impulseResponse(side, 0, 0, 2048, 0.1f);
    // An impulse on the right: mid = x/2, side = −x/2.
    for (size_t n = 0; n < left.size(); ++n) {
        // Decoding is left = mid + side and right = mid − side. With mid = hm/2 and side = −hs/2
        // this gives the two expressions; if both filters were equal, the left would cancel and
        // the right would be the plain response.
        EXPECT_NEAR(left[n], 0.5f * (hm[n] - hs[n]), 1e-6f) << n;
        EXPECT_NEAR(right[n], 0.5f * (hm[n] + hs[n]), 1e-6f) << n;
    }

    MidSideCutFilterEngine mono;
    eqtest::prepare(mono, 44100.0f, 1);
    mono.setParameter(0, 1000.0f, 0);
    mono.setParameter(9, 0.0f, 0);
    // A side setting that the mid reference does not have. If it reached the mono signal, the
    // exact comparison below would fail.
    mono.setParameter(6, 800.0f, 0);
    eqtest::runSilence(mono, 2000);
    mono.reset();
    // mid still holds the tail of its earlier impulse response, and the outputs are compared for
    // exact equality.
    mid.reset();
    EXPECT_EQ(eqtest::impulseResponse(mono, 0, 0, 512), eqtest::impulseResponse(mid, 0, 0, 512));

    EXPECT_EQ(twin.setParameter(12, 0.0f, 0), -1.0f);
    // The normalised setter reports a refused row with −1000, whereas setParameter uses −1.
    EXPECT_EQ(twin.setParameterNormalized(-1, 0.0f, 0), -1000.0f);
}

}  // namespace

}  // namespace cut_filter_test
