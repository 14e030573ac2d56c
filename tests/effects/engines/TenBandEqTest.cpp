// The ten-band equaliser (331): steep designs against the Butterworth shelf
// formulas, display curve against scipy's freqz of the running sections and
// against the sound, glide timing, solo, mid/side, level, parameter rows.
#include "effects/engines/eq/TenBandEqEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "effects/dsp/ButterworthShelf.h"
#include "effects/engines/eq/EqSupport.h"
#include "tests/effects/engines/EqTestSupport.h"
#include "effects/dsp/Prewarp.h"
#include "effects/dsp/SmoothedGain.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/core/params/TenBandEqParams.h"

namespace ten_band_eq_test {

namespace {

constexpr double kPi = std::numbers::pi;

// The fields are not in the order of the parameter rows, which run mode, gain, freq, Q, slope.
// Initialisers follow this struct; setBand does the reordering.
struct BandSetting
{
    int mode;
    int slope;
    float freq;  // Hz
    float gain;  // dB
    float q;
};

// Maps band and offset to a parameter index. Bands count from 0 although their names count from 1.
// Offsets 0 to 4 are the main filter, 5 to 9 the side filter, 10 the mid/side switch, 11 solo and
// 12 bypass; with 13 rows per band, row(9, 12) is 129 and the level follows at 130.
int32_t row(int32_t band, int32_t k)
{
    return kTenBandEqRowsPerBand * band + k;
}

// Sets targets only: frequency, gain and Q then glide as blocks are processed, so tests that
// measure the sound run silence afterwards.
void setBand(EffectEngine& eq, int32_t band, const BandSetting& s, bool side = false)
{
    const int32_t base = row(band, side ? 5 : 0);
    eq.setParameter(base + 0, float(s.mode), 0);
    eq.setParameter(base + 1, s.gain, 0);
    eq.setParameter(base + 2, s.freq, 0);
    eq.setParameter(base + 3, s.q, 0);
    eq.setParameter(base + 4, float(s.slope), 0);
}

// Writes the bypass row of all ten bands, so it also switches keep back on if it was bypassed
// before.
void bypassAllBut(EffectEngine& eq, int32_t keep)
{
    for (int32_t b = 0; b < TenBandEqEngine::kBandCount; ++b)
        eq.setParameter(row(b, 12), b == keep ? 0.0f : 1.0f, 0);
}

// Looks at the side filters too, since setBand and the engine can leave either one on the move.
bool anyGliding(const TenBandEqEngine& eq)
{
    for (int32_t b = 0; b < TenBandEqEngine::kBandCount; ++b)
        if (eq.mainFilter(b).isGliding() || eq.sideFilter(b).isGliding())
            return true;
    return false;
}

// |H| in dB of a response at hz by direct summation (the DTFT).
double dtftDb(const std::vector<float>& h, double hz, double rate)
{
    // The phasor turns by this fixed step per sample, which saves a sine and cosine for each one;
    // double precision keeps the accumulated rounding small over a few thousand samples.
    const std::complex<double> step = std::polar(1.0, -2.0 * kPi * hz / rate);
    std::complex<double> phasor = 1.0;
    std::complex<double> sum = 0.0;
    for (float x : h) {
        sum += double(x) * phasor;
        phasor *= step;
    }
    // The floor of 1e-12 turns a complete null into −240 dB instead of the logarithm of zero.
    return 20.0 * std::log10(std::max(std::abs(sum), 1e-12));
}

// The running sections of channel 0 of a band filter, as a cascade in double.
std::vector<dsp::DigitalSecondOrder> runningCascade(const EqBandFilter& f)
{
    dsp::BiquadCoefficients sections[EqBandFilter::kSectionsPerChannel];
    // Just the first n entries are filled in. n can be 0, when the band runs nothing but a
    // first-order section; that section is not part of the returned cascade.
    const int32_t n = f.runningSections(sections);
    std::vector<dsp::DigitalSecondOrder> out;
    for (int32_t k = 0; k < n; ++k)
        out.push_back(
            {sections[k].b0, sections[k].b1, sections[k].b2, sections[k].a1, sections[k].a2});
    return out;
}

double cascadeDb(const std::vector<dsp::DigitalSecondOrder>& c, double hz, double rate)
{
    const int32_t count = int32_t(c.size());
    return 20.0 * std::log10(dsp::ButterworthShelf::magnitude(c.data(), count, hz, rate));
}

TEST(TenBandEqTest, StartsAsAWireAndDescribesItself)
{
    for (int32_t channels : {1, 2}) {
        TenBandEqEngine eq;
        eqtest::prepare(eq, 44100.0f, channels);
        for (int32_t c = 0; c < channels; ++c) {
            // The last arguments are the driven channel, the channel read and the length. The
            // tolerance of 2e-7 allows for float rounding and little else.
            const std::vector<float> h = eqtest::impulseResponse(eq, c, c, 256);
            for (size_t n = 0; n < h.size(); ++n)
                EXPECT_NEAR(h[n], n == 0 ? 1.0f : 0.0f, 2e-7) << channels << " " << n;
        }
        // Every band is a 0 dB order-2 band shelf at 640 Hz, Q 1.
        for (int32_t b = 0; b < TenBandEqEngine::kBandCount; ++b) {
            EXPECT_EQ(eq.mainFilter(b).mode(), int32_t(EqBandMode::Bell));
            EXPECT_EQ(eq.mainFilter(b).slope(), 1);
            EXPECT_EQ(eq.mainFilter(b).frequencyGlide().current, 640.0f);
            EXPECT_EQ(runningCascade(eq.mainFilter(b)).size(), 2u);
        }
    }
    TenBandEqEngine eq;
    EngineInfo info;
    // Compares pointers: the engine must hand out the shared table itself, not a copy.
    ASSERT_EQ(eq.getParamInfo(info), kTenBandEqParams);
    // Ten bands of 13 rows plus the level.
    EXPECT_EQ(info.paramCount, 131);
    EXPECT_EQ(info.group, 6);
    EXPECT_EQ(info.latency, 0);
    EXPECT_FALSE(info.widensToStereo);
}

TEST(TenBandEqTest, RowsNameEachBandAndClampTheirValues)
{
    std::set<std::string> names;
    // A set drops duplicates, so its size equals the row count only if the names are all
    // different.
    for (int32_t i = 0; i < kTenBandEqParamCount; ++i)
        names.insert(kTenBandEqParams[i].name);
    EXPECT_EQ(names.size(), size_t(kTenBandEqParamCount));
    EXPECT_STREQ(kTenBandEqParams[0].name, "Band 1 Mode");
    EXPECT_STREQ(kTenBandEqParams[5].name, "Band 1Side Mode");
    EXPECT_STREQ(kTenBandEqParams[row(9, 9)].name, "Band 10Side Slope");
    EXPECT_STREQ(kTenBandEqParams[row(9, 12)].name, "Band 10 Bypass");
    EXPECT_STREQ(kTenBandEqParams[130].name, "Level");
    EXPECT_STREQ(kTenBandEqParams[130].unit, "dB");

    TenBandEqEngine eq;
    eqtest::prepare(eq, 48000.0f, 2);
    // An index outside 0 to 130 is refused with a marker value, which differs between the two
    // setters: −1 here, −1000 from the normalized one.
    EXPECT_EQ(eq.setParameter(131, 1.0f, 0), -1.0f);
    EXPECT_EQ(eq.setParameter(-1, 1.0f, 0), -1.0f);
    EXPECT_EQ(eq.setParameterNormalized(131, 0.5f, 0), -1000.0f);
    // Modes above 9 are held at 9; positions come back normalized.
    EXPECT_FLOAT_EQ(eq.setParameter(row(2, 0), 14.0f, 0), 1.0f);
    EXPECT_EQ(eq.mainFilter(2).mode(), 9);
    // The setters answer in opposite scales: setParameter returns the normalized position,
    // setParameterNormalized the plain value, here slope 5 for position 1.
    EXPECT_FLOAT_EQ(eq.setParameterNormalized(row(2, 4), 1.0f, 0), 5.0f);
    EXPECT_EQ(eq.mainFilter(2).slope(), 5);
    // Query only: nothing changes.
    eq.setParameter(row(3, 9), 3.0f, 1);
    // The third argument was 1, so the slope is still the default; the same call with 0 then
    // changes it.
    EXPECT_EQ(eq.sideFilter(3).slope(), 1);
    eq.setParameter(row(3, 9), 3.0f, 0);
    EXPECT_EQ(eq.sideFilter(3).slope(), 3);
    eq.setParameter(row(3, 7), 5000.0f, 0);
    // Offset 7 is the side frequency (5 + 2). Only the target moves at once, and the main filter
    // of the same band must stay where it was.
    EXPECT_EQ(eq.sideFilter(3).frequencyGlide().target, 5000.0f);
    EXPECT_EQ(eq.mainFilter(3).frequencyGlide().target, 640.0f);
}

TEST(TenBandEqTest, GlidesTake139And900And900Blocks)
{
    struct GlideCase
    {
        int32_t k;
        float value;
        int32_t blocks;
    };
    // Offset 2 is frequency, 1 gain, 3 Q. An octave up and an octave down from 640 Hz take the
    // same 139 blocks, and +18 and −18 dB the same 900.
    const GlideCase cases[] = {{2, 1280.0f, 139}, {1, 18.0f, 900}, {3, 10.0f, 900},
                               {2, 320.0f, 139},  {1, -18.0f, 900}};
    for (const GlideCase& c : cases) {
        TenBandEqEngine eq;
        eqtest::prepare(eq, 44100.0f, 2);
        eq.setParameter(row(4, c.k), c.value, 0);
        const EqBandFilter& band = eq.mainFilter(4);
        int32_t blocks = 0;
        std::vector<dsp::DigitalSecondOrder> previous = runningCascade(band);
        // The limit of 2000 turns a glide that never ends into a failed count instead of an
        // endless loop.
        while (band.isGliding() && blocks < 2000) {
            eqtest::runSilence(eq, 1);
            ++blocks;
            const std::vector<dsp::DigitalSecondOrder> now = runningCascade(band);
            // Redesigned on every block of the glide.
            EXPECT_NE(now[0].b1, previous[0].b1) << c.k << " block " << blocks;
            previous = now;
        }
        EXPECT_EQ(blocks, c.blocks) << c.k << " " << c.value;
        const ParamGlide& g =
            c.k == 1 ? band.gainGlide() : c.k == 2 ? band.frequencyGlide() : band.qGlide();
        // Exact comparison: the glide has to land on the target itself, not come to rest near it.
        EXPECT_EQ(g.current, c.value);
    }
}

TEST(TenBandEqTest, BypassedAndSoloedBandsKeepTheirGlides)
{
    TenBandEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 2);
    // The rows are numbered from 0 here, so this is the band the table names Band 2.
    eq.setParameter(row(1, 2), 2000.0f, 0);
    eq.setParameter(row(1, 12), 1.0f, 0);  // band 1 bypassed
    eq.setParameter(row(2, 2), 2000.0f, 0);
    eq.setParameter(row(2, 11), 1.0f, 0);  // band 2 soloed
    eq.setParameter(row(5, 2), 2000.0f, 0);
    // 50 blocks are fewer than the 139 a frequency glide takes here, so a band that runs is caught
    // part way and one that does not still reads 640.
    eqtest::runSilence(eq, 50);
    EXPECT_EQ(eq.mainFilter(1).frequencyGlide().current, 640.0f);
    EXPECT_EQ(eq.mainFilter(2).frequencyGlide().current, 640.0f);
    // Band 5 is not processed while band 2 solos.
    EXPECT_EQ(eq.mainFilter(5).frequencyGlide().current, 640.0f);
    // With the solo released, bands 2 and 5 set off from where they stood; band 1 is still
    // bypassed and stays put.
    eq.setParameter(row(2, 11), 0.0f, 0);
    eqtest::runSilence(eq, 50);
    EXPECT_GT(eq.mainFilter(2).frequencyGlide().current, 640.0f);
    EXPECT_GT(eq.mainFilter(5).frequencyGlide().current, 640.0f);
    EXPECT_EQ(eq.mainFilter(1).frequencyGlide().current, 640.0f);
}

TEST(TenBandEqTest, SectionCountsFollowModeAndSlope)
{
    TenBandEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 1);
    // Notch slope 0: six identical sections; slope 5: one.
    setBand(eq, 0, {3, 0, 1000.0f, 0.0f, 2.0f});
    // No block is run after setBand: mode and slope take effect at once, so the section count can
    // be read directly.
    std::vector<dsp::DigitalSecondOrder> c = runningCascade(eq.mainFilter(0));
    ASSERT_EQ(c.size(), 6u);
    for (const auto& s : c)
        EXPECT_EQ(s.b1, c[0].b1);
    eq.setParameter(row(0, 4), 5.0f, 0);
    EXPECT_EQ(runningCascade(eq.mainFilter(0)).size(), 1u);
    // Indexed by mode, then slope. Modes 2 and 4 run slope + 1 sections, mode 3 runs 6 − slope,
    // and the others share 0, 1, 1, 2, 3, 4.
    const int32_t expected[10][6] = {
        {0, 1, 1, 2, 3, 4}, {0, 1, 1, 2, 3, 4}, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1},
        {1, 2, 3, 4, 5, 6}, {0, 1, 1, 2, 3, 4}, {0, 1, 1, 2, 3, 4}, {0, 1, 1, 2, 3, 4},
        {0, 1, 1, 2, 3, 4}, {0, 1, 1, 2, 3, 4},
    };
    for (int mode = 0; mode < 10; ++mode) {
        for (int slope = 0; slope < 6; ++slope) {
            setBand(eq, 1, {mode, slope, 900.0f, 6.0f, 1.0f});
            EXPECT_EQ(int(runningCascade(eq.mainFilter(1)).size()), expected[mode][slope])
                << mode << " " << slope;
            // Outside modes 2, 3 and 4, slopes 0 and 2 add a first-order section. That is what
            // separates slope 1 from slope 2, which both run one second-order section, and it is
            // all that slope 0 has.
            const bool firstOrder =
                mode != 2 && mode != 3 && mode != 4 && (slope == 0 || slope == 2);
            EXPECT_EQ(eq.mainFilter(1).runsFirstOrder(), firstOrder) << mode << " " << slope;
        }
    }
}

// Level (dB) that the Butterworth shelf of order n with gain G puts at hz
// for a low shelf (high = false) or high shelf with cutoff fc.
double shelfDb(double gainDb, int order, double hz, double fc, double rate, bool high)
{
    const double a = std::pow(10.0, gainDb / 20.0);
    // Both frequencies go through the tangent of the bilinear transform, so omega is exactly 1 at
    // the cutoff whatever the rate.
    double omega = std::tan(kPi * hz / rate) / std::tan(kPi * fc / rate);
    // A high shelf is the low shelf mirrored about its cutoff, which inverting omega achieves.
    if (high)
        omega = 1.0 / omega;
    const double w2n = std::pow(omega, 2.0 * order);
    // At omega 0 the ratio is a², the full gain; far above the cutoff it tends to 1, or 0 dB; at
    // omega 1 it is a, half the gain in dB. A 12 dB shelf therefore passes 6 dB at its cutoff.
    return 10.0 * std::log10((a + w2n) / (1.0 / a + w2n));
}

TEST(TenBandEqTest, SteepShelvesAtQ0707AreButterworthShelves)
{
    // Q 0.707 gives the angle factor 1: the library's plain shelf.
    struct ShelfCase
    {
        int mode;
        int slope;
        float freq;
        float gain;
        float rate;
        double cutoff;  // where the shelf sits
        bool high;
        double offsetDb;  // the tilt's −G/2
    };
    // The cutoff is not the band frequency in modes 5 and 6: the low shelf sits at 1.15 · F (200
    // gives 230), the high shelf at 0.92 · F (3000 gives 2760). The tilt uses F itself and is a
    // high shelf lowered by half its gain, so +10 dB runs from −5 to +5.
    const ShelfCase cases[] = {
        {5, 3, 200.0f, 12.0f, 44100.0f, 230.0, false, 0.0},
        {5, 4, 1000.0f, -9.0f, 48000.0f, 1150.0, false, 0.0},
        {5, 5, 19000.0f, 6.0f, 96000.0f, 20700.0, false, 0.0},  // 1.15 · min(F, 18000)
        {6, 3, 3000.0f, -15.0f, 44100.0f, 2760.0, true, 0.0},
        {6, 5, 8000.0f, 18.0f, 44100.0f, 7360.0, true, 0.0},
        {7, 4, 1500.0f, 10.0f, 44100.0f, 1500.0, true, -5.0},
        {7, 5, 400.0f, -12.0f, 32000.0f, 400.0, true, 6.0},
    };
    for (const ShelfCase& c : cases) {
        TenBandEqEngine eq;
        eqtest::prepare(eq, c.rate, 1);
        setBand(eq, 6, {c.mode, c.slope, c.freq, c.gain, 0.707f});
        // Longer than the 900 blocks of the slowest glides, so the running sections have reached
        // the requested design.
        eqtest::runSilence(eq, 1200);
        const auto cascade = runningCascade(eq.mainFilter(6));
        // Slopes 3, 4 and 5 have no first-order part, so the cascade is the whole filter and the
        // order is twice its size: 4, 6 or 8.
        ASSERT_EQ(int(cascade.size()), c.slope == 3 ? 2 : c.slope == 4 ? 3 : 4);
        const int order = 2 * int(cascade.size());
        for (int i = 0; i <= 40; ++i) {
            // 41 points at equal ratios from 20 Hz to 0.49 · rate. Stopping short of Nyquist keeps
            // the tangent in shelfDb finite.
            const double hz = 20.0 * std::pow(0.49 * c.rate / 20.0, i / 40.0);
            EXPECT_NEAR(cascadeDb(cascade, hz, c.rate),
                        shelfDb(c.gain, order, hz, c.cutoff, c.rate, c.high) + c.offsetDb, 0.01)
                << c.mode << " " << c.slope << " " << hz;
        }
    }
}

TEST(TenBandEqTest, ShelfFactorKeepsTheEndGainsAndTheSectionsStable)
{
    for (int mode : {5, 6, 7}) {
        for (int slope : {3, 4, 5}) {
            // Values on both sides of 0.707, so the angle factor is no longer 1 and the plain
            // Butterworth formula does not apply. Just the ends and the stability are checked.
            for (float q : {0.1f, 0.4f, 2.0f, 10.0f}) {
                TenBandEqEngine eq;
                eqtest::prepare(eq, 44100.0f, 1);
                setBand(eq, 0, {mode, slope, 1000.0f, 12.0f, q});
                eqtest::runSilence(eq, 1000);
                const auto cascade = runningCascade(eq.mainFilter(0));
                // Both poles lie inside the unit circle if |a2| < 1 and |a1| < 1 − a2. The minus
                // sign belongs to coefficients whose feedback terms are added; with subtracted
                // terms it would be 1 + a2.
                for (const auto& s : cascade)
                    EXPECT_TRUE(std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 - s.a2)
                        << mode << " " << slope << " " << q;
                const double dc = cascadeDb(cascade, 0.0, 44100.0);
                const double nyquist = cascadeDb(cascade, 22050.0, 44100.0);
                // Q may reshape the transition but not the end levels: +12 and 0 dB for mode 5,
                // the reverse for mode 6, and −6 and +6 dB for the tilt of mode 7.
                const double low = mode == 5 ? 12.0 : mode == 6 ? 0.0 : -6.0;
                const double high = mode == 5 ? 0.0 : mode == 6 ? 12.0 : 6.0;
                EXPECT_NEAR(dc, low, 0.01) << mode << " " << slope << " " << q;
                EXPECT_NEAR(nyquist, high, 0.01) << mode << " " << slope << " " << q;
            }
        }
    }
}

TEST(TenBandEqTest, SteepBellIsABandShelfBetweenTheConstantQEdges)
{
    struct BellCase
    {
        int slope;
        float freq, gain, q, rate;
    };
    const BellCase cases[] = {
        {1, 1000.0f, 12.0f, 1.0f, 44100.0f}, {2, 250.0f, -9.0f, 3.0f, 48000.0f},
        {4, 5000.0f, 15.0f, 0.5f, 44100.0f}, {5, 120.0f, -18.0f, 2.0f, 48000.0f},
        // Near Nyquist the edges are held at rate/2 − 600 and rate/2 − 300.
        {4, 20000.0f, 10.0f, 10.0f, 32000.0f},
    };
    for (const BellCase& c : cases) {
        TenBandEqEngine eq;
        eqtest::prepare(eq, c.rate, 2);
        setBand(eq, 3, {4, c.slope, c.freq, c.gain, c.q});
        eqtest::runSilence(eq, 1500);
        const auto cascade = runningCascade(eq.mainFilter(3));
        ASSERT_EQ(int(cascade.size()), c.slope + 1);
        const double d = 1.0 / c.q;
        // x solves x² + d·x − 1 = 0, so the edges x · F and F / x have F as their geometric mean
        // and lie F / Q apart. At 1000 Hz and Q 1, x is 0.618 and the edges are 618 and 1618 Hz.
        const double x = (std::sqrt(d * d + 4.0) - d) / 2.0;
        const double low = std::max(std::min(x * c.freq, c.rate / 2.0 - 600.0), 12.0);
        const double high = std::max(std::min(c.freq / x, c.rate / 2.0 - 300.0), 25.0);
        // Guards the test's own arithmetic: this case must really run into the limits. Its 20 kHz
        // centre is above the 16 kHz Nyquist, so both edges end up held.
        if (c.freq == 20000.0f) {
            EXPECT_EQ(low, 15400.0);
            EXPECT_EQ(high, 15700.0);
        }
        const double wl = 2.0 * kPi * low / c.rate;
        const double wh = 2.0 * kPi * high / c.rate;
        // The bilinear transform moves the centre of the band: the full gain is reached where cos
        // w0 = cos((wh + wl) / 2) / cos((wh − wl) / 2), not at the geometric mean of the edges.
        const double w0 = std::acos(std::cos((wh + wl) / 2.0) / std::cos((wh - wl) / 2.0));
        EXPECT_NEAR(cascadeDb(cascade, w0 * c.rate / (2.0 * kPi), c.rate), c.gain, 0.01) << c.freq;
        // In dB the edges carry half the gain, and the curve is back at 0 near DC and at Nyquist.
        EXPECT_NEAR(cascadeDb(cascade, low, c.rate), c.gain / 2.0, 0.01) << c.freq;
        EXPECT_NEAR(cascadeDb(cascade, high, c.rate), c.gain / 2.0, 0.01) << c.freq;
        EXPECT_NEAR(cascadeDb(cascade, 5.0, c.rate), 0.0, 0.01);
        EXPECT_NEAR(cascadeDb(cascade, c.rate / 2.0, c.rate), 0.0, 0.01);
    }
}

// One band alone (the others bypassed) in every mode and slope: the display
// curve equals scipy's freqz of the running sections, and the sound (the
// DTFT of the impulse response) equals the display.
TEST(TenBandEqTest, DisplayCurveEqualsTheFreqzProductAndTheSound)
{
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 32000.0f};
    const float freqs[] = {150, 300, 500, 800, 1200, 2000, 3000, 5000, 8000, 12000};
    const float qs[] = {0.5f, 0.8f, 1.4f, 2.0f};
    constexpr int32_t kPoints = 48;
    constexpr int32_t kImpulse = 8192;

    // Holds what the check needs after the engine is gone: the reference script runs once, after
    // all sixty cases have been measured.
    struct Case
    {
        BandSetting band;
        float rate;
        eqtest::Curve display;
        std::vector<float> impulse;
    };
    std::vector<Case> cases;
    std::string requests;
    for (int mode = 0; mode < 10; ++mode) {
        for (int slope = 0; slope < 6; ++slope) {
            // Numbers the cases 0 to 59 in loop order. The same number is the key sent to the
            // script and the index into cases, so a case must not be skipped or reordered.
            const int i = mode * 6 + slope;
            Case c;
            const float gain = (i % 2 ? -1.0f : 1.0f) * (3.0f + 2.5f * slope);
            // Varies the settings without running every combination. Mode 4 with slope 2 is case
            // 26: +8 dB at 150 Hz, Q 1.4, at 96 kHz.
            c.band = {mode, slope, freqs[(mode + 3 * slope) % 10], gain, qs[i % 4]};
            c.rate = rates[i % 4];
            TenBandEqEngine eq;
            eqtest::prepare(eq, c.rate, 1);
            // Moves the work around so that each of the ten bands carries six cases.
            const int32_t band = i % 10;
            bypassAllBut(eq, band);
            setBand(eq, band, c.band);
            eqtest::runSilence(eq, 1500);
            // The display shows the targets, whereas the sections and the sound follow the current
            // values; they can be compared only once the glides have arrived.
            ASSERT_FALSE(anyGliding(eq));
            eq.reset();
            c.impulse = eqtest::impulseResponse(eq, 0, 0, kImpulse);
            c.display = eqtest::displayCurve(eq, kPoints);

            const EqBandFilter& f = eq.mainFilter(band);
            const auto cascade = runningCascade(f);
            // One line per case: key, rate, section count, five coefficients per section,
            // first-order flag and its three coefficients, point count and frequencies. The
            // first-order numbers are sent even when the flag is 0, so the layout does not change.
            std::string request = "sos c" + std::to_string(i) + " " + eqtest::num(c.rate) + " " +
                                  std::to_string(cascade.size());
            for (const auto& s : cascade)
                request += " " + eqtest::nums(std::vector<double>{s.b0, s.b1, s.b2, s.a1, s.a2});
            const dsp::FirstOrderCoefficients fo = f.runningFirstOrder();
            request += f.runsFirstOrder() ? " 1" : " 0";
            request += " " + eqtest::nums(std::vector<double>{fo.b0, fo.b1, fo.a1});
            // The reference is evaluated at the engine's own display frequencies, so the curves
            // are compared point by point without interpolation.
            request += " " + std::to_string(kPoints) + " " + eqtest::nums(c.display.hz) + "\n";
            requests += request;
            cases.push_back(std::move(c));
        }
    }
    const std::string script = std::string(MAROVIA_TEST_DATA_DIR) + "/tenband_reference.py";
    const testsupport::ReferenceAnswers ref = testsupport::runPythonReference(script, requests);
    ASSERT_TRUE(ref.ok()) << ref.error;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::vector<double>& expected = ref.at("c" + std::to_string(i));
        ASSERT_EQ(expected.size(), size_t(kPoints)) << i;
        for (int32_t p = 0; p < kPoints; ++p) {
            const double hz = c.display.hz[size_t(p)];
            EXPECT_TRUE(eqtest::levelsAgree(c.display.db[size_t(p)], expected[size_t(p)], 0.01))
                << "mode " << c.band.mode << " slope " << c.band.slope << " at " << hz
                << " Hz: display " << c.display.db[size_t(p)] << " freqz " << expected[size_t(p)];
            // The sound gets a wider tolerance than the curve: it comes from float samples and a
            // response cut off at 8192 samples.
            const double sound = dtftDb(c.impulse, hz, c.rate);
            EXPECT_TRUE(eqtest::levelsAgree(sound, c.display.db[size_t(p)], 0.05))
                << "mode " << c.band.mode << " slope " << c.band.slope << " at " << hz
                << " Hz: sound " << sound << " display " << c.display.db[size_t(p)];
        }
    }
}

TEST(TenBandEqTest, DisplayShowsTheTargetsOfTheBandsNotBypassed)
{
    TenBandEqEngine engine;
    // The calls go through the base type; the concrete engine stays at hand for mainFilter.
    EffectEngine& eq = engine;
    eqtest::prepare(eq, 44100.0f, 2);
    setBand(eq, 0, {4, 0, 1000.0f, 12.0f, 1.0f});
    setBand(eq, 1, {5, 1, 100.0f, -12.0f, 1.0f});
    eq.setParameter(row(1, 12), 1.0f, 0);
    setBand(eq, 2, {6, 2, 8000.0f, 6.0f, 1.0f}, true);  // a side filter: not shown
    eq.setParameter(130, -6.0f, 0);                      // the level: not shown
    const eqtest::Curve before = eqtest::displayCurve(eq, 32);
    // Nothing processed yet: the glides are still at 640 Hz and 0 dB, but
    // the curve already shows a 12 dB peak at 1 kHz.
    EXPECT_TRUE(engine.mainFilter(0).isGliding());
    dsp::Biquad peak;
    // Mode 4 with slope 0 is a single section, so one plain peak filter is the reference. Its
    // frequency is pre-warped here.
    peak.setPeak(12.0f, dsp::prewarpedHz(1000.0f, 44100.0f), 1.0f);
    for (size_t i = 0; i < before.hz.size(); ++i)
        EXPECT_NEAR(before.db[i], 20.0 * std::log10(peak.magnitudeAt(before.hz[i])), 1e-3)
            << before.hz[i];
    EXPECT_FLOAT_EQ(before.hz.front(), 20.0f);
    EXPECT_NEAR(before.hz.back(), 20000.0f, 0.01f);

    std::vector<float> garbage = {1.0f, -5.0f, 7.0f};
    // With zeros for the leading arguments the buffer must be left alone.
    eq.getDisplayData(0, 0, garbage.data());
    EXPECT_EQ(garbage[1], -5.0f);
}

// +3 dB band-pass of Q 1 at f0 (pre-warped): the analog response at the
// warped frequency.
double soloDb(double hz, double f0, double rate)
{
    const double omega = std::tan(kPi * hz / rate) / std::tan(kPi * f0 / rate);
    // At f0 omega is 1 and the fraction is 1, leaving the +3 dB. At omega 2 the fraction is 2 /
    // √13, which gives about −2.1 dB.
    return 3.0 + 20.0 * std::log10(omega / std::sqrt((1.0 - omega * omega) * (1.0 - omega * omega) +
                                                     omega * omega));
}

TEST(TenBandEqTest, SoloPlaysTheLowestSoloedBandAsABandPass)
{
    TenBandEqEngine eq;
    eqtest::prepare(eq, 48000.0f, 2);
    setBand(eq, 0, {4, 1, 200.0f, 12.0f, 1.0f});  // loud elsewhere, silenced by the solo
    setBand(eq, 3, {1, 3, 2000.0f, -6.0f, 1.0f});
    setBand(eq, 7, {4, 0, 6000.0f, 12.0f, 1.0f});
    eq.setParameter(row(7, 11), 1.0f, 0);
    eq.setParameter(row(3, 11), 1.0f, 0);
    eq.setParameter(row(3, 12), 1.0f, 0);  // bypass is ignored while soloed
    // Band 7 was soloed first, yet band 3 wins because its index is lower.
    EXPECT_EQ(eq.soloBand(), 3);
    eqtest::runSilence(eq, 200);
    eq.reset();
    const std::vector<float> h = eqtest::impulseResponse(eq, 1, 1, 8192);
    for (double hz : {100.0, 500.0, 1000.0, 2000.0, 4000.0, 10000.0})
        EXPECT_NEAR(dtftDb(h, hz, 48000.0), soloDb(hz, 2000.0, 48000.0), 0.01) << hz;
    // The solo band-pass follows a new frequency at once.
    eq.setParameter(row(3, 2), 3000.0f, 0);
    // Clears the tail of the first impulse. No silence is run afterwards, so the response has to
    // use 3000 Hz from its first sample, although the glides of a soloed band stand still.
    eq.reset();
    const std::vector<float> moved = eqtest::impulseResponse(eq, 0, 0, 8192);
    EXPECT_NEAR(dtftDb(moved, 3000.0, 48000.0), 3.0, 0.01);
    // Band 3 off: band 7 is the lowest soloed band.
    eq.setParameter(row(3, 11), 0.0f, 0);
    EXPECT_EQ(eq.soloBand(), 7);
    eq.setParameter(row(7, 11), 0.0f, 0);
    EXPECT_EQ(eq.soloBand(), -1);
}

TEST(TenBandEqTest, SoloedMidSideBandFiltersTheSideThroughItsSideFilter)
{
    TenBandEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 2);
    eq.setParameter(row(3, 10), 1.0f, 0);
    setBand(eq, 3, {4, 0, 500.0f, -10.0f, 2.0f}, true);  // side filter: a −10 dB bell
    eq.setParameter(row(3, 11), 1.0f, 0);
    // The expected −10 dB needs the side filter to finish its glides, so these blocks must move it
    // even though the band is soloed.
    eqtest::runSilence(eq, 1000);
    eq.reset();
    // Mid (L = R): the band-pass.
    std::vector<float> left, right;
    for (int32_t b = 0; b < 512; ++b) {
        // The impulse goes into both channels by hand, because impulseResponse drives just one.
        dsp::SignalBuffer in[2], out[2];
        if (b == 0)
            in[0][0] = in[1][0] = 1.0f;
        eq.process(out, in, 0);
        for (int n = 0; n < 16; ++n) {
            left.push_back(out[0][n]);
            right.push_back(out[1][n]);
        }
    }
    // Compared bit for bit: a pure mid signal may not leave the slightest difference between the
    // channels.
    EXPECT_EQ(left, right);
    // The main filter's frequency was never set, so the band-pass is centred on the default 640
    // Hz.
    EXPECT_NEAR(dtftDb(left, 640.0, 44100.0), 3.0, 0.01);
    EXPECT_NEAR(dtftDb(left, 160.0, 44100.0), soloDb(160.0, 640.0, 44100.0), 0.01);
    // Side (L = −R): the side filter's bell.
    eq.reset();
    // The right channel is not collected this time; it is checked sample by sample as the mirror
    // of the left.
    left.clear();
    for (int32_t b = 0; b < 512; ++b) {
        dsp::SignalBuffer in[2], out[2];
        if (b == 0) {
            in[0][0] = 1.0f;
            in[1][0] = -1.0f;
        }
        eq.process(out, in, 0);
        for (int n = 0; n < 16; ++n) {
            left.push_back(out[0][n]);
            EXPECT_FLOAT_EQ(out[1][n], -out[0][n]);
        }
    }
    EXPECT_NEAR(dtftDb(left, 500.0, 44100.0), -10.0, 0.02);
    EXPECT_NEAR(dtftDb(left, 20000.0, 44100.0), 0.0, 0.02);
}

TEST(TenBandEqTest, MidSideBandsEqualiseMidAndSideApart)
{
    TenBandEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 2);
    eq.setParameter(row(0, 10), 1.0f, 0);
    setBand(eq, 0, {4, 0, 1000.0f, 12.0f, 1.0f});         // mid: +12 dB
    setBand(eq, 0, {6, 1, 4000.0f, -12.0f, 0.707f}, true);  // side: −12 dB high shelf
    eqtest::runSilence(eq, 1500);
    eq.reset();
    const std::vector<float> ll = eqtest::impulseResponse(eq, 0, 0, 8192);
    // impulseResponse returns one output, so the other needs a second pass; the reset before it
    // makes both start from the same state.
    eq.reset();
    const std::vector<float> lr = eqtest::impulseResponse(eq, 0, 1, 8192);
    // An impulse on L alone is half mid, half side: L' + R' is the mid
    // response, L' − R' the side response.
    std::vector<float> mid(ll.size()), side(ll.size());
    for (size_t n = 0; n < ll.size(); ++n) {
        mid[n] = ll[n] + lr[n];
        side[n] = ll[n] - lr[n];
    }
    // Each response is probed where its own filter acts and where it should be flat. Mid must read
    // 0 dB at 18 kHz, where the side shelf takes 12 dB away, so a mix-up of the two filters would
    // show.
    EXPECT_NEAR(dtftDb(mid, 1000.0, 44100.0), 12.0, 0.01);
    EXPECT_NEAR(dtftDb(mid, 18000.0, 44100.0), 0.0, 0.05);
    EXPECT_NEAR(dtftDb(side, 100.0, 44100.0), 0.0, 0.05);
    EXPECT_NEAR(dtftDb(side, 18000.0, 44100.0), -12.0, 0.05);

    // A mono engine ignores the switch: its single channel gets the main filter.
    TenBandEqEngine mono;
    eqtest::prepare(mono, 44100.0f, 1);
    mono.setParameter(row(0, 10), 1.0f, 0);
    setBand(mono, 0, {4, 0, 1000.0f, 12.0f, 1.0f});
    setBand(mono, 0, {6, 1, 4000.0f, -12.0f, 0.707f}, true);
    eqtest::runSilence(mono, 1500);
    mono.reset();
    const std::vector<float> h = eqtest::impulseResponse(mono, 0, 0, 8192);
    EXPECT_NEAR(dtftDb(h, 1000.0, 44100.0), 12.0, 0.01);
    // A flat 18 kHz shows that the side shelf has no part in the mono signal.
    EXPECT_NEAR(dtftDb(h, 18000.0, 44100.0), 0.0, 0.05);
}

TEST(TenBandEqTest, LevelRampsFourPercentOfTheRemainingWayPerBlockSampleBySample)
{
    TenBandEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 2);
    eq.setParameter(130, -15.0f, 0);
    const double target = std::pow(10.0, -15.0 / 20.0);
    // From gain 1 down to 0.1778 the way is 0.8222. After the first block 96 percent of it is
    // left, which puts the level at 0.9671.
    double left = 1.0 - target;   // of the way, at the block's start
    for (int32_t b = 1; b <= 100; ++b) {
        dsp::SignalBuffer in[2], out[2];
        in[0].fill(1);
        in[1].fill(1);
        eq.process(out, in, 0);
        // The bands are wires: the block is the level itself.
        EXPECT_NEAR(out[0][7], target + left * dsp::SmoothedGain::kDecay[7], 2e-5) << b;
        // Placed between the two checks on purpose: sample 7 is reckoned from the way left at the
        // start of the block, while sample 15, the last one, must already have the full 4 percent
        // behind it.
        left *= 0.96;
        EXPECT_NEAR(out[1][15], target + left, 2e-5) << b;
    }
}

TEST(TenBandEqTest, ResetClearsTheMemoriesAndKeepsTheDesign)
{
    TenBandEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 2);
    // Slope 5 runs four sections in this mode and six in the bell below, which gives the reset
    // plenty of memories to clear.
    setBand(eq, 2, {0, 5, 200.0f, 0.0f, 1.0f});
    setBand(eq, 4, {4, 5, 3000.0f, 9.0f, 2.0f});
    eqtest::runSilence(eq, 1000);
    eq.reset();
    const std::vector<float> fresh = eqtest::impulseResponse(eq, 1, 1, 1024);
    // Loud samples alternating at ±0.9 fill the memories of both channels with something that
    // would be plain to see in the next response.
    for (int32_t b = 0; b < 50; ++b) {
        dsp::SignalBuffer in[2], out[2];
        for (int n = 0; n < 16; ++n)
            in[0][n] = in[1][n] = (n % 2 ? 0.9f : -0.9f);
        eq.process(out, in, 0);
    }
    eq.reset();
    // Exact equality covers both halves of the claim: leftover memory or a changed coefficient
    // would alter the samples.
    EXPECT_EQ(eqtest::impulseResponse(eq, 1, 1, 1024), fresh);
}

}  // namespace

}  // namespace ten_band_eq_test
