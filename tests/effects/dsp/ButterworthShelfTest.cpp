// Butterworth low, high and band shelves against the closed-form magnitude
// of the Butterworth shelf, |H(jΩ)|² = (A + Ω^(2N))/(1/A + Ω^(2N)), mapped to
// the digital frequency axis by the transforms' own frequency relations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "effects/dsp/ButterworthShelf.h"
#include "tests/effects/dsp/DspTestSupport.h"

namespace {

using dsp::ButterworthShelf;
using dsp::DigitalSecondOrder;

using dsptest::kPi;

// The closed form in dB. At omega 0 the ratio is a², the full gain; for large omega it tends to 1,
// which is 0 dB; at omega 1 it is (a + 1) / (1 / a + 1) = a, half the gain in dB. A 12 dB shelf
// thus reads 6 dB at its cutoff.
double shelfPowerDb(double gainDb, int order, double omega)
{
    const double a = std::pow(10.0, gainDb / 20.0);
    const double w2n = std::pow(omega, 2.0 * order);
    return 10.0 * std::log10((a + w2n) / (1.0 / a + w2n));
}

// The count is passed apart from the vector because the tests size the vector for kMaxStages,
// while a design reports how many stages it uses.
double levelDb(const std::vector<DigitalSecondOrder>& stages, int count, double hz, double rate)
{
    return 20.0 * std::log10(ButterworthShelf::magnitude(stages.data(), count, hz, rate));
}

// Probe frequencies spread logarithmically from 10 Hz to just below Nyquist.
std::vector<double> probes(double rate)
{
    std::vector<double> hz;
    // 61 points, both ends included. At 44100 Hz the last is about 22006 Hz. Staying off 0 and
    // Nyquist keeps the tangents in the tests finite and nonzero; those two ends are checked
    // separately.
    for (int i = 0; i <= 60; ++i)
        hz.push_back(10.0 * std::pow(0.499 * rate / 10.0, i / 60.0));
    return hz;
}

// One shelf design, used for the low and the high shelf alike. A negative gain is a cut.
struct ShelfCase
{
    int order;
    double rate;
    double cutoff;  // Hz
    double gainDb;
};

// Mixes odd and even orders, boosts and cuts, and cutoffs from 30 Hz at a rate of 96000 up to
// 20000 Hz at 48000, close to Nyquist.
const ShelfCase kShelfCases[] = {
    {4, 44100.0, 120.0, 12.0},   {6, 44100.0, 1000.0, -18.0}, {8, 44100.0, 8000.0, 6.0},
    {4, 96000.0, 30.0, -9.0},    {8, 48000.0, 20000.0, 18.0}, {3, 44100.0, 500.0, 10.0},
    {5, 32000.0, 2500.0, -4.5},  {2, 44100.0, 15000.0, 3.0},  {8, 44100.0, 60.0, 0.5},
};

TEST(ButterworthShelfTest, LowShelfFollowsTheButterworthShelfMagnitude)
{
    for (const ShelfCase& c : kShelfCases) {
        std::vector<DigitalSecondOrder> stages(ButterworthShelf::kMaxStages);
        const int n =
            ButterworthShelf::designLowShelf(stages.data(), c.order, c.rate, c.cutoff, c.gainDb);
        // A second-order stage takes two orders, and an odd order needs one more stage for the
        // remainder: order 3 gives 2 stages, order 8 gives 4.
        EXPECT_EQ(n, (c.order + 1) / 2);
        // The bilinear transform bends the frequency axis by this tangent. Dividing by its value
        // at the cutoff puts the cutoff at omega 1 whatever the rate.
        const double tc = std::tan(kPi * c.cutoff / c.rate);
        for (double hz : probes(c.rate)) {
            const double omega = std::tan(kPi * hz / c.rate) / tc;
            const double expected = shelfPowerDb(c.gainDb, c.order, omega);
            EXPECT_NEAR(levelDb(stages, n, hz, c.rate), expected, 1e-8)
                << c.order << " " << c.cutoff << " " << hz;
        }
        EXPECT_NEAR(levelDb(stages, n, 0.0, c.rate), c.gainDb, 1e-9);
        EXPECT_NEAR(levelDb(stages, n, c.rate / 2.0, c.rate), 0.0, 1e-9);
        // Half the gain (in dB) at the cutoff.
        EXPECT_NEAR(levelDb(stages, n, c.cutoff, c.rate), c.gainDb / 2.0, 1e-8);
    }
}

TEST(ButterworthShelfTest, HighShelfIsTheMirrorImageOnTheWarpedAxis)
{
    for (const ShelfCase& c : kShelfCases) {
        std::vector<DigitalSecondOrder> stages(ButterworthShelf::kMaxStages);
        const int n =
            ButterworthShelf::designHighShelf(stages.data(), c.order, c.rate, c.cutoff, c.gainDb);
        const double tc = std::tan(kPi * c.cutoff / c.rate);
        for (double hz : probes(c.rate)) {
            // The ratio is the inverse of the low shelf's: omega now falls to 0 towards Nyquist
            // and grows without limit towards 0 Hz, so the same formula gives the gain at the top.
            const double omega = tc / std::tan(kPi * hz / c.rate);
            const double expected = shelfPowerDb(c.gainDb, c.order, omega);
            EXPECT_NEAR(levelDb(stages, n, hz, c.rate), expected, 1e-8)
                << c.order << " " << c.cutoff << " " << hz;
        }
        EXPECT_NEAR(levelDb(stages, n, 0.0, c.rate), 0.0, 1e-9);
        EXPECT_NEAR(levelDb(stages, n, c.rate / 2.0, c.rate), c.gainDb, 1e-9);
    }
}

// The band shelf comes from the low shelf through a digital low-pass to
// band-pass transform; the prototype frequency of a digital frequency w is
// Ω = tan(θ/2), where θ is the low-pass frequency that the allpass
// substitution with the band edges maps w to.
double bandPrototypeOmega(double w, double wl, double wh)
{
    // This is the cosine of the centre frequency, the one that maps to θ = 0. The band edges map
    // to θ = ±π/2 and so to Ω = 1, where the shelf has half its gain; 0 Hz and Nyquist map to θ =
    // π, where Ω grows without limit.
    const double alpha = std::cos((wh + wl) / 2.0) / std::cos((wh - wl) / 2.0);
    const double k = 1.0 / std::tan((wh - wl) / 2.0);
    const double beta = 2.0 * alpha * k / (k + 1.0);
    const double gamma = (k - 1.0) / (k + 1.0);
    const std::complex<double> zi = std::polar(1.0, -w);  // Z⁻¹
    const std::complex<double> lowPassZi =
        -(zi * zi - beta * zi + gamma) / (gamma * zi * zi - beta * zi + 1.0);
    // The value above stands for e^(-jθ), hence the minus sign. Frequencies below the centre give
    // a negative θ, which the magnitude in the next line removes.
    const double theta = -std::arg(lowPassZi);
    return std::fabs(std::tan(theta / 2.0));
}

TEST(ButterworthShelfTest, BandShelfHasItsGainAtTheCentreAndHalfAtTheEdges)
{
    struct BandCase
    {
        int order;
        double rate, low, high, gainDb;
    };
    const BandCase cases[] = {
        {2, 44100.0, 400.0, 1600.0, 12.0}, {3, 44100.0, 40.0, 90.0, -15.0},
        {4, 48000.0, 5000.0, 9000.0, 9.0}, {5, 96000.0, 100.0, 30000.0, -6.0},
        {6, 44100.0, 20450.0, 21750.0, 18.0},  // edges held below Nyquist
        {2, 32000.0, 12.0, 25.0, 7.0},
    };
    for (const BandCase& c : cases) {
        std::vector<DigitalSecondOrder> stages(ButterworthShelf::kMaxStages);
        // The design takes a centre and a width in Hz, so edges of 400 and 1600 are passed as 1000
        // and 1200.
        const int n = ButterworthShelf::designBandShelf(
            stages.data(), c.order, c.rate, (c.low + c.high) / 2.0, c.high - c.low, c.gainDb);
        // The band-pass transform doubles the order, which makes one second-order stage per
        // prototype order. A wrong count stops the test here, since the levels below are computed
        // from n stages.
        ASSERT_EQ(n, c.order);
        const double wl = 2.0 * kPi * c.low / c.rate;
        const double wh = 2.0 * kPi * c.high / c.rate;
        // The full gain is not at the arithmetic centre given to the design: for 400 to 1600 Hz at
        // 44100 it lies near 801 Hz, not 1000.
        const double w0 = std::acos(std::cos((wh + wl) / 2.0) / std::cos((wh - wl) / 2.0));
        EXPECT_NEAR(levelDb(stages, n, w0 * c.rate / (2.0 * kPi), c.rate), c.gainDb, 1e-7) << c.low;
        EXPECT_NEAR(levelDb(stages, n, c.low, c.rate), c.gainDb / 2.0, 1e-7) << c.low;
        EXPECT_NEAR(levelDb(stages, n, c.high, c.rate), c.gainDb / 2.0, 1e-7) << c.high;
        EXPECT_NEAR(levelDb(stages, n, 0.0, c.rate), 0.0, 1e-7);
        EXPECT_NEAR(levelDb(stages, n, c.rate / 2.0, c.rate), 0.0, 1e-7);
        for (double hz : probes(c.rate)) {
            const double omega = bandPrototypeOmega(2.0 * kPi * hz / c.rate, wl, wh);
            EXPECT_NEAR(levelDb(stages, n, hz, c.rate), shelfPowerDb(c.gainDb, c.order, omega),
                        1e-6)
                << c.order << " " << c.low << " " << hz;
        }
    }
}

// A stage is stable when both roots of z² − a1·z − a2 (feedback added) lie
// inside the unit circle.
bool stable(const DigitalSecondOrder& s)
{
    // With a2 = -0.6 the second condition allows |a1| below 1.6, so a1 = 1.5 is stable and 1.7 is
    // not. The first condition keeps the product of the roots below 1 in magnitude.
    return std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 - s.a2;
}

TEST(ButterworthShelfTest, AngleFactorKeepsEndAndCornerGainsAndReshapesTheKnee)
{
    for (const ShelfCase& c : kShelfCases) {
        if (c.order < 2)
            continue;
        // Past (π/2)/θ the first pair would cross into the right half plane.
        const double theta = kPi * (0.5 - 1.0 / (2.0 * c.order));
        // This comes to N / (N - 1): 2 for order 2, 4/3 for order 4, 8/7 for order 8. The higher
        // the order, the less room there is above 1.
        const double vMax = (kPi / 2.0) / theta;
        // Two factors below 1, then two placed relative to the limit, half way and 97 % of the way
        // there. For order 4 these are about 1.167 and 1.323.
        for (double v : {0.14, 0.7, 1.0 + 0.5 * (vMax - 1.0), 1.0 + 0.97 * (vMax - 1.0)}) {
            for (bool high : {false, true}) {
                std::vector<DigitalSecondOrder> plain(ButterworthShelf::kMaxStages);
                std::vector<DigitalSecondOrder> bent(ButterworthShelf::kMaxStages);
                auto design = [&](DigitalSecondOrder* s, double factor) {
                    return high ? ButterworthShelf::designHighShelf(s, c.order, c.rate, c.cutoff,
                                                                    c.gainDb, factor)
                                : ButterworthShelf::designLowShelf(s, c.order, c.rate, c.cutoff,
                                                                   c.gainDb, factor);
                };
                // Factor 1 is the reference shape. Its stage count serves the bent design as well,
                // as both have the same order.
                const int n = design(plain.data(), 1.0);
                design(bent.data(), v);
                for (int k = 0; k < n; ++k)
                    EXPECT_TRUE(stable(bent[size_t(k)])) << c.order << " " << v << " " << k;
                // The angle factor must leave both ends alone, so the bent shelf is compared with
                // the plain one and not with the formula, which holds for factor 1.
                for (double hz : {0.0, c.rate / 2.0}) {
                    EXPECT_NEAR(levelDb(bent, n, hz, c.rate), levelDb(plain, n, hz, c.rate), 1e-8)
                        << c.order << " " << v << " " << hz;
                }
                // The corner keeps half the gain (each pole/zero pair gives g²
                // at Ω = 1 whatever its angle); around it the shape changes.
                EXPECT_NEAR(levelDb(bent, n, c.cutoff, c.rate), c.gainDb / 2.0, 1e-8);
                double largest = 0.0;
                for (double hz : probes(c.rate))
                    largest = std::max(largest, std::fabs(levelDb(bent, n, hz, c.rate) -
                                                          levelDb(plain, n, hz, c.rate)));
                // Without this the test would also pass if the factor were ignored. The 0.5 dB
                // shelf is left out because its whole height gives the shape little room to
                // differ; cuts count by their magnitude.
                if (std::fabs(c.gainDb) >= 3.0) {
                    EXPECT_GT(largest, 0.05) << c.order << " " << v;
                }
            }
        }
    }
}

}  // namespace
