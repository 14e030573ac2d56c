// The parametric equaliser (185) and its mid/side twin (316): the sound after
// the glides settle against the display curve and scipy, glide timing,
// switches, parameter routing.
#include "effects/engines/eq/ParametricEqEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/effects/engines/EqTestSupport.h"
#include "effects/dsp/SmoothedGain.h"

namespace parametric_eq_test {

namespace {

using eqtest::num;

// Bin k of a transform this long lies at k · rate / 65536 Hz, so at 44.1 kHz neighbouring bins are
// about 0.67 Hz apart.
constexpr int32_t kImpulseSamples = 65536;

// One configuration: plain values by row, in the order given.
struct Setting
{
    int32_t row;
    float value;
};

// One engine set-up to compare with the reference. Rows that `settings` leaves out keep the
// engine's defaults, which peqRequest must therefore hold as well.
struct ResponseCase
{
    const char* name;
    float rate;
    std::vector<Setting> settings;
};

// The values the engine holds after the settings (the defaults otherwise),
// as the reference request wants them.
std::string peqRequest(const std::string& key, float rate, const std::vector<Setting>& settings,
                       const std::vector<float>& freqs)
{
    // Rows 0–17, then the five enabled flags derived from rows 35–44.
    std::vector<double> v = {1, 0, 100, 1, 0, 1000, 1, 0, 1000, 1, 0, 1000, 1, 1, 0, 6000, 1, 0};
    // With nothing set, no band is off and none is soloed, so all five are heard.
    bool off[5] = {}, solo[5] = {};
    // Rows 18–34 are passed over, since they have no place in a single equaliser's request. Rows
    // above 44 must not occur: they would index past the end of `solo`.
    for (const Setting& s : settings) {
        if (s.row < 18)
            v[size_t(s.row)] = s.value;
        else if (s.row >= 35 && s.row < 40)
            off[s.row - 35] = !(s.value >= 0.5f);
        else if (s.row >= 40)
            solo[s.row - 40] = s.value > 0.5f;
    }
    // A single solo changes the rule for all five bands, so the flags can only be written once
    // every setting has been read.
    const bool anySolo = std::any_of(std::begin(solo), std::end(solo), [](bool b) { return b; });
    // The level, row 17, goes ahead of rows 0–16 in the request line, so the row loop below stops
    // before it.
    std::string text = "peq " + key + " " + num(rate) + " " + num(v[17]);
    for (int i = 0; i < 17; ++i)
        text += " " + num(v[size_t(i)]);
    // Off wins over solo. {42, 1} gives "0 0 1 0 0", and {39, 0} without a solo gives "1 1 1 1 0".
    for (int k = 0; k < 5; ++k)
        text += (anySolo ? solo[k] : true) && !off[k] ? " 1" : " 0";
    text += " " + std::to_string(freqs.size()) + " " + eqtest::nums(freqs) + "\n";
    return text;
}

// Expects plain values, not positions. The last argument 0 makes each call take effect; with 1 it
// would only be a query and leave the engine as it was.
void applySettings(EffectEngine& engine, const std::vector<Setting>& settings)
{
    for (const Setting& s : settings)
        engine.setParameter(s.row, s.value, 0);
}

// With default settings the cascade must be an exact wire, so the samples are compared without
// tolerance: an impulse at sample 0 comes back as 1.0 at sample 3 and nowhere else, which matches
// the reported latency of 3.
TEST(ParametricEqTest, FlatSettingsPassTheSignalDelayedByTheCascade)
{
    ParametricEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 2);
    EngineInfo info;
    ASSERT_EQ(eq.getParamInfo(info), info.params);
    EXPECT_EQ(info.paramCount, 45);
    EXPECT_EQ(info.latency, 3);
    EXPECT_EQ(info.group, 4);
    EXPECT_FALSE(info.widensToStereo);

    for (int32_t channel = 0; channel < 2; ++channel) {
        const std::vector<float> h = eqtest::impulseResponse(eq, channel, channel, 64);
        for (size_t n = 0; n < h.size(); ++n)
            EXPECT_EQ(h[n], n == 3 ? 1.0f : 0.0f) << channel << " " << n;
    }
}

// Checks each set-up from two sides: the curve the engine draws, and the spectrum of an impulse
// really sent through it. Both are held against the same reference filter, so an error common to
// drawing and processing would still show.
TEST(ParametricEqTest, SettledResponseEqualsDisplayCurveAndScipy)
{
    const ResponseCase cases[] = {
        {"shelves", 44100.0f,
         {{1, 12}, {2, 100}, {3, 1}, {4, -6}, {5, 300}, {6, 2}, {7, 9}, {8, 1500}, {9, 0.7f},
          {10, -12}, {11, 8000}, {12, 4}, {14, 6}, {15, 10000}, {16, 1}, {17, -3}}},
        {"cuts", 48000.0f,
         {{0, 2}, {2, 80}, {3, 0.707f}, {4, 5}, {5, 120}, {6, 0.5f}, {13, 2}, {15, 12000},
          {16, 0.8f}, {17, 4}}},
        // Above 0.45·rate the pre-warped design frequency is held: 20 kHz at
        // 32 kHz would otherwise design from a negative frequency.
        {"peaks_low_rate", 32000.0f,
         {{0, 0}, {1, -9}, {2, 60}, {3, 3}, {10, 8}, {11, 20000}, {12, 1}, {13, 0}, {14, 4},
          {15, 20000}, {16, 2}}},
        {"solo_mid2", 96000.0f,
         {{1, 10}, {4, 6}, {7, -8}, {8, 700}, {14, 5}, {42, 1}}},
        {"high_off", 44100.0f, {{14, 12}, {15, 3000}, {4, 3}, {39, 0}, {1, -4}}},
    };
    // The requests of all cases are gathered into one text so the reference runs once. Curves and
    // bins are kept in case order to be matched with the answers afterwards.
    std::string requests;
    std::vector<eqtest::Curve> curves;
    std::vector<std::vector<int32_t>> bins;
    for (const ResponseCase& c : cases) {
        ParametricEqEngine eq;
        eqtest::prepare(eq, c.rate, 1);
        applySettings(eq, c.settings);
        // The longest frequency glide here, 1000 to 20000 Hz at a factor of 1.005 per block, needs
        // about 601 blocks, and 12 dB at 0.02 dB per block needs 600. An impulse sent earlier
        // would meet changing coefficients and its transform would describe no single filter.
        eqtest::runSilence(eq, 3000);
        ASSERT_FALSE(eq.isGliding()) << c.name;
        eq.reset();
        const std::vector<float> h = eqtest::impulseResponse(eq, 0, 0, kImpulseSamples);
        curves.push_back(eqtest::displayCurve(eq, 64));
        bins.push_back(eqtest::logBins(kImpulseSamples, c.rate, 48));
        std::vector<float> binHz;
        for (int32_t k : bins.back())
            binHz.push_back(float(double(k) * c.rate / kImpulseSamples));
        // The same settings are asked for at two sets of frequencies, the curve's own points and
        // the transform's bins, so that each comparison below can go index by index without
        // interpolating.
        requests += peqRequest(std::string(c.name) + "_display", c.rate, c.settings, curves.back().hz);
        requests += peqRequest(std::string(c.name) + "_bins", c.rate, c.settings, binHz);
        requests += eqtest::fftRequest(std::string(c.name) + "_fft", h, bins.back());
    }
    const eqtest::Reference ref = eqtest::runReference(requests);
    EQTEST_REQUIRE_REFERENCE(ref);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = cases[i].name;
        const auto& display = ref.at(name + "_display");
        const auto& atBins = ref.at(name + "_bins");
        const auto& fft = ref.at(name + "_fft");
        // Both sizes are asserted first because the loops below index two lists with one counter.
        ASSERT_EQ(display.size(), curves[i].db.size()) << name;
        ASSERT_EQ(fft.size(), atBins.size()) << name;
        for (size_t p = 0; p < display.size(); ++p)
            EXPECT_NEAR(curves[i].db[p], display[p], 0.02) << name << " at " << curves[i].hz[p] << " Hz";
        for (size_t p = 0; p < fft.size(); ++p)
            EXPECT_TRUE(eqtest::levelsAgree(fft[p], atBins[p], 0.06))
                << name << " bin " << bins[i][p] << ": " << fft[p] << " dB, expected " << atBins[p];
    }
}

// Each block multiplies the frequency by 1.005. Starting at 1000 Hz, 138 blocks reach about 1990
// Hz and the 139th would pass 2000 Hz, so it lands there. The band is given 9 dB beforehand
// because a flat band has no peak to look for on the curve.
TEST(ParametricEqTest, FrequencyGlideTakes139BlocksForAnOctave)
{
    ParametricEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 2);
    eq.setParameter(4, 9.0f, 0);  // Mid1 Gain
    eqtest::runSilence(eq, 1000);
    // The gain glide, 9 / 0.02 = 450 blocks, has to be over before the frequency moves, or the
    // block count would mix the two.
    ASSERT_FALSE(eq.isGliding());
    const dsp::BiquadCoefficients at1k = eq.runningSection(1);

    eq.setParameter(5, 2000.0f, 0);
    // The display shows where the glide is heading at once: its peak is at
    // 2 kHz already.
    const eqtest::Curve curve = eqtest::displayCurve(eq, 1001);
    const size_t peak = size_t(std::max_element(curve.db.begin(), curve.db.end()) - curve.db.begin());
    // The tolerance is 8 Hz either side. No block has run since the change, so the curve must come
    // from the targets and not from the running coefficients.
    EXPECT_NEAR(curve.hz[peak], 2000.0f, 2000.0f * 0.004f);
    EXPECT_NEAR(curve.db[peak], 9.0f, 0.05f);

    int32_t blocks = 0;
    dsp::BiquadCoefficients previous = at1k;
    // The limit of 1000 keeps a glide that never ends from hanging the test; the count check below
    // then fails instead.
    while (eq.isGliding() && blocks < 1000) {
        eqtest::runSilence(eq, 1);
        ++blocks;
        // Redesigned on every block of the glide.
        const dsp::BiquadCoefficients now = eq.runningSection(1);
        // `previous` starts as the settled 1 kHz design, so the very first block must already
        // bring a new one.
        EXPECT_NE(now.a1, previous.a1) << blocks;
        previous = now;
    }
    EXPECT_EQ(blocks, 139);

    // It ends exactly on the design for 2 kHz (pre-warped).
    dsp::Biquad expected;
    // Pre-warping turns 2000 Hz at 44.1 kHz into about 2013.6 Hz. The comparison is exact because
    // the last step sets the glide to its target instead of stopping near it.
    expected.setPeak(9.0f, float(std::tan(M_PI * 2000.0 / 44100.0) * 44100.0 / M_PI), 1.0f);
    EXPECT_EQ(previous.b0, expected.b0);
    EXPECT_EQ(previous.a1, expected.a1);
    EXPECT_EQ(previous.a2, expected.a2);
}

// Contrasts the two kinds of smoothing: band gains move by a fixed amount per block and arrive,
// while the level covers a fixed share of the remaining distance.
TEST(ParametricEqTest, GainsGlideLinearlyAndTheLevelSmoothly)
{
    ParametricEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 1);
    eq.setParameter(7, 15.0f, 0);  // Mid2 Gain: 0.02 dB per block, 750 blocks
    int32_t blocks = 0;
    while (eq.isGliding() && blocks < 2000) {
        eqtest::runSilence(eq, 1);
        ++blocks;
    }
    // 15 / 0.02 = 750. One block either way is allowed because 0.02 has no exact binary form and
    // the rounding adds up over the steps.
    EXPECT_NEAR(blocks, 750, 1);

    // Level −18 dB: the output gain covers 4 % of the way per block, sample
    // by sample.
    ParametricEqEngine levelled;
    eqtest::prepare(levelled, 44100.0f, 1);
    levelled.setParameter(17, -18.0f, 0);
    const double target = std::pow(10.0, -18.0 / 20.0);  // 0.1259
    // No blocks are run first, on purpose: the impulse has to pass while the level is still moving
    // from 1 towards 0.1259.
    std::vector<float> h = eqtest::impulseResponse(levelled, 0, 0, 16);
    // The cascade's delay puts the impulse at sample 3 of the first block, so the gain seen is
    // that of sample 3: the target plus the part of the distance still left there.
    EXPECT_NEAR(h[3], target + (1.0 - target) * dsp::SmoothedGain::kDecay[3], 1e-5);
    // After 1000 blocks 0.96^1000 of the distance is left, far below the tolerance.
    eqtest::runSilence(levelled, 1000);
    h = eqtest::impulseResponse(levelled, 0, 0, 16);
    EXPECT_NEAR(h[3], target, 1e-5);
}

// The sections are read straight after each switch with no block in between, so switching must act
// at once and not wait for a glide.
TEST(ParametricEqTest, SoloAndOffSwitchesChooseTheHeardBands)
{
    ParametricEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 1);
    // Every band gets a gain, because a band at 0 dB would be a wire anyway and could not show
    // whether it is heard.
    for (int32_t gainRow : {1, 4, 7, 10, 14})
        eq.setParameter(gainRow, 6.0f, 0);
    eqtest::runSilence(eq, 500);
    // These coefficients give output = input, the form an unheard band must take.
    const auto isWire = [](const dsp::BiquadCoefficients& c) {
        return c.b0 == 1.0f && c.b1 == 0.0f && c.b2 == 0.0f && c.a1 == 0.0f && c.a2 == 0.0f;
    };
    for (int32_t band = 0; band < 5; ++band)
        EXPECT_FALSE(isWire(eq.runningSection(band))) << band;

    eq.setParameter(42, 1.0f, 0);  // Mid2 Solo: only mid 2 is heard
    for (int32_t band = 0; band < 5; ++band)
        EXPECT_EQ(isWire(eq.runningSection(band)), band != 2) << band;

    // The solo of a switched-off band still mutes the others, so all five become wires.
    eq.setParameter(37, 0.0f, 0);  // Mid2 onoff off while soloed: nothing left
    for (int32_t band = 0; band < 5; ++band)
        EXPECT_TRUE(isWire(eq.runningSection(band))) << band;

    eq.setParameter(42, 0.0f, 0);  // no solo: all but mid 2
    for (int32_t band = 0; band < 5; ++band)
        EXPECT_EQ(isWire(eq.runningSection(band)), band == 2) << band;
}

// The single equaliser lists the side rows but has no side branch, so setting them may only return
// a converted position. The 0.9 for 12 dB fits a range of −15 to 15: (12 + 15) / 30.
TEST(ParametricEqTest, SideRowsAndBadIndexesChangeNothing)
{
    ParametricEqEngine eq;
    eqtest::prepare(eq, 44100.0f, 1);
    const dsp::BiquadCoefficients before = eq.runningSection(0);
    // Side copies: the position comes back, nothing moves.
    EXPECT_FLOAT_EQ(eq.setParameter(19, 12.0f, 0), 0.9f);
    EXPECT_FLOAT_EQ(eq.setParameter(18, 1.0f, 0), 1.0f);
    EXPECT_FALSE(eq.isGliding());
    eqtest::runSilence(eq, 10);
    EXPECT_EQ(eq.runningSection(0).b0, before.b0);

    // Rows are looked up first.
    EXPECT_EQ(eq.setParameter(45, 1.0f, 0), -1.0f);
    // The two setters report a bad index differently: −1 where a position is returned, −1000 where
    // a plain value is.
    EXPECT_EQ(eq.setParameter(-1, 1.0f, 0), -1.0f);
    EXPECT_EQ(eq.setParameterNormalized(45, 0.5f, 0), -1000.0f);

    // A value outside the row is clamped; a query changes nothing.
    EXPECT_FLOAT_EQ(eq.setParameter(5, 99999.0f, 1), 1.0f);
    EXPECT_FALSE(eq.isGliding());
    // Position 1 reads as 400 Hz, the top of the row. Had the query been applied, the move from
    // 100 Hz would now be gliding.
    EXPECT_FLOAT_EQ(eq.setParameterNormalized(2, 1.0f, 1), 400.0f);
    EXPECT_FALSE(eq.isGliding());
}

// The first cell carries the wanted point count in. A count that is below 2, fractional, NaN or
// huge must leave the buffer alone, which the −7 markers reveal.
TEST(ParametricEqTest, DisplayCurveRefusesUnusablePointCounts)
{
    ParametricEqEngine eq;
    for (float count : {1.0f, 0.0f, -5.0f, 2.5f, std::nanf(""), 1e9f}) {
        std::vector<float> points(8, -7.0f);
        points[0] = count;
        eq.getDisplayData(0, 0, points.data());
        for (size_t i = 1; i < points.size(); ++i)
            EXPECT_EQ(points[i], -7.0f) << count;
    }
    eq.getDisplayData(0, 0, nullptr);
    // Two is the smallest count accepted, and it yields just the ends of the axis. The engine was
    // not prepared here, so the curve has to work without that.
    const eqtest::Curve two = eqtest::displayCurve(eq, 2);
    EXPECT_FLOAT_EQ(two.hz[0], 20.0f);
    EXPECT_FLOAT_EQ(two.hz[1], 20000.0f);
    EXPECT_NEAR(two.db[0], 0.0f, 1e-4f);
}

// --- mid/side twin -----------------------------------------------------------

const std::vector<Setting> kMidSettings = {{1, 9}, {2, 200}, {4, -6}, {5, 900}, {14, 4}};
// Written with the single equaliser's row numbers; the twin takes them 18 higher. Row 17 must stay
// out, since 17 + 18 = 35 is the first on/off switch and not a level.
const std::vector<Setting> kSideSettings = {{7, 12}, {8, 3000}, {9, 2}, {0, 2}, {2, 300}};

// Two single equalisers stand in for the twin's branches. An impulse on the left alone is half mid
// and half side, so the left output must be (hm + hs) / 2 and the right (hm − hs) / 2. With equal
// branches the right side would stay silent.
TEST(MidSideEqTest, StereoIsCodedAsMidAndSide)
{
    MidSideEqEngine twin;
    eqtest::prepare(twin, 44100.0f, 2);
    EngineInfo info;
    twin.getParamInfo(info);
    EXPECT_EQ(info.paramCount, 45);
    EXPECT_EQ(info.latency, 3);

    ParametricEqEngine mid, side;
    eqtest::prepare(mid, 44100.0f, 1);
    eqtest::prepare(side, 44100.0f, 1);
    for (const Setting& s : kMidSettings) {
        twin.setParameter(s.row, s.value, 0);
        mid.setParameter(s.row, s.value, 0);
    }
    for (const Setting& s : kSideSettings) {
        twin.setParameter(s.row + 18, s.value, 0);
        side.setParameter(s.row, s.value, 0);
    }
    for (EffectEngine* e : {static_cast<EffectEngine*>(&twin), static_cast<EffectEngine*>(&mid),
                            static_cast<EffectEngine*>(&side)}) {
        eqtest::runSilence(*e, 2000);
        e->reset();
    }
    const std::vector<float> left = eqtest::impulseResponse(twin, 0, 0, 4096);
    // The tail of the first impulse would otherwise still ring into the second measurement.
    twin.reset();
    const std::vector<float> right = eqtest::impulseResponse(twin, 0, 1, 4096);
    const std::vector<float> hm = eqtest::impulseResponse(mid, 0, 0, 4096);
    const std::vector<float> hs = eqtest::impulseResponse(side, 0, 0, 4096);
    for (size_t n = 0; n < left.size(); ++n) {
        EXPECT_NEAR(left[n], 0.5f * (hm[n] + hs[n]), 1e-6f) << n;
        EXPECT_NEAR(right[n], 0.5f * (hm[n] - hs[n]), 1e-6f) << n;
    }

    // The two display curves are the branches'.
    const eqtest::Curve midCurve = eqtest::displayCurve(twin, 32, 0);
    const eqtest::Curve sideCurve = eqtest::displayCurve(twin, 32, 1);
    const eqtest::Curve midAlone = eqtest::displayCurve(mid, 32);
    const eqtest::Curve sideAlone = eqtest::displayCurve(side, 32);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_FLOAT_EQ(midCurve.db[i], midAlone.db[i]);
        EXPECT_FLOAT_EQ(sideCurve.db[i], sideAlone.db[i]);
    }
}

// The side rows are set too, so that any leak from that branch would show. Equality is exact: a
// mono signal must take the same arithmetic as in a single equaliser, with no halving and
// recombining.
TEST(MidSideEqTest, MonoInputUsesTheMidBranchAlone)
{
    MidSideEqEngine twin;
    ParametricEqEngine mid;
    eqtest::prepare(twin, 48000.0f, 1);
    eqtest::prepare(mid, 48000.0f, 1);
    for (const Setting& s : kMidSettings) {
        twin.setParameter(s.row, s.value, 0);
        mid.setParameter(s.row, s.value, 0);
    }
    for (const Setting& s : kSideSettings)
        twin.setParameter(s.row + 18, s.value, 0);
    eqtest::runSilence(twin, 2000);
    eqtest::runSilence(mid, 2000);
    twin.reset();
    mid.reset();
    const std::vector<float> a = eqtest::impulseResponse(twin, 0, 0, 2048);
    const std::vector<float> b = eqtest::impulseResponse(mid, 0, 0, 2048);
    EXPECT_EQ(a, b);
}

TEST(MidSideEqTest, RowsAreRoutedToTheirBranches)
{
    MidSideEqEngine twin;
    eqtest::prepare(twin, 44100.0f, 2);
    // The side's mode row offers 0..1 in the twin's table, but the branch
    // converts by its own row (0..2): position 1 is the low cut.
    EXPECT_FLOAT_EQ(twin.setParameterNormalized(18, 1.0f, 0), 2.0f);
    EXPECT_FLOAT_EQ(twin.setParameterNormalized(0, 0.5f, 0), 1.0f);
    // Level goes to both.
    twin.setParameter(17, -6.0f, 0);
    // No block is run after the changes; the curve follows the targets. Its last point, at 20 kHz,
    // lies where the flat mid branch leaves only the level.
    const eqtest::Curve mid = eqtest::displayCurve(twin, 8, 0);
    EXPECT_NEAR(mid.db[7], -6.0f, 1e-3f);
    // Switches go to both: the side low cut off leaves only the level.
    twin.setParameter(35, 0.0f, 0);
    // The first point is 20 Hz, where an active low cut would pull the curve well below −6 dB.
    const eqtest::Curve side = eqtest::displayCurve(twin, 8, 1);
    EXPECT_NEAR(side.db[0], -6.0f, 1e-3f);

    EXPECT_EQ(twin.setParameter(45, 0.0f, 0), -1.0f);
    EXPECT_EQ(twin.setParameterNormalized(-3, 0.0f, 0), -1000.0f);
    std::vector<float> points = {4.0f, -7.0f, -7.0f};
    twin.getDisplayData(0, 2, points.data());
    EXPECT_EQ(points[1], -7.0f);
}

}  // namespace

}  // namespace parametric_eq_test
