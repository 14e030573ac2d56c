// The six-tap delay (291): tap times measured on impulses, the fixed factor,
// the regeneration switch, the wobble's off position and every analogue
// prototype against scipy's freqs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/PeripheryReference.h"
#include "tests/support/PythonReference.h"
#include "effects/engines/delay/TappedDelayEngine.h"

namespace tapped_delay_test {

namespace {

// The six taps take rows 7 to 12, so tap k is kTap0 + k and the fixed delay factor follows at 13.
enum Row : int32_t {
    kMixA = 0, kRegeneration = 3, kRegenLevel = 4, kRegenHiCut = 5, kRegenTap = 6, kTap0 = 7, kDelayFixed = 13,
    kDelayCvMix = 14, kDelaySweep = 15, kDelayMod = 16,
};

constexpr float kRate = 44100.0f;

// Only tap `tap` on side A, fully wet, factor fixed at `fixed`, settled.
std::unique_ptr<TappedDelayEngine> singleTap(int tap, float fixed)
{
    auto e = std::make_unique<TappedDelayEngine>();
    enginetest::prepare(*e, kRate, 1);
    e->setParameter(kMixA, 100.0f, 0);
    e->setParameter(kDelayCvMix, 0.0f, 0);
    e->setParameter(kDelayFixed, fixed, 0);
    // A tap row holds its routing: 0 sends the tap to side A, 2 to neither side. Silencing the
    // other five leaves one echo to measure.
    for (int k = 0; k < 6; ++k)
        e->setParameter(kTap0 + k, k == tap ? 0.0f : 2.0f, 0);
    dsp::SignalBuffer in, out[2];
    // 48000 samples of silence, a little over a second, let the smoothed values settle before an
    // impulse is sent. Without this the delay could still be moving during the measurement.
    for (int b = 0; b < 3000; ++b)
        e->process(out, &in, 0);
    return e;
}

// Feeds a unit impulse in the first sample and collects 16 samples of side A per block, so an
// index in the result is a delay in samples. The engine is not reset first: what it still holds
// from earlier input would show up in the response.
std::vector<float> impulseResponse(EffectEngine& e, int blocks)
{
    std::vector<float> y;
    for (int b = 0; b < blocks; ++b) {
        dsp::SignalBuffer in, out[2];
        if (b == 0)
            in[0] = 1.0f;
        e.process(out, &in, 0);
        y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
    }
    return y;
}

// Compares magnitudes, so an inverted echo counts as well. On a tie the earlier index stays; if
// from lies at or past the end, from itself comes back.
int peakIndex(const std::vector<float>& y, int from)
{
    int best = from;
    for (int i = from; i < int(y.size()); ++i)
        if (std::fabs(y[i]) > std::fabs(y[best]))
            best = i;
    return best;
}

}  // namespace

TEST(TappedDelay, TapsReadTheirTimesScaledByTheFixedFactor)
{
    TappedDelayEngine e;
    // No sample rate has been set on this engine, so the tap times must already be usable after
    // construction.
    EXPECT_NEAR(e.tapSamples(0), 58.359f, 0.001f);
    const struct { int tap; float fixed; } cases[] = {{0, 1.0f}, {0, 3.0f}, {5, 2.0f}, {3, 5.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tap);
        auto d = singleTap(c.tap, c.fixed);
        EXPECT_NEAR(d->delayFactor(), c.fixed, 1e-3f);  // "Delay CV Mix" 0
        // 200 blocks give 3200 samples; a new case needs a delay that fits into them.
        const std::vector<float> y = impulseResponse(*d, 200);
        // The filters delay the peak by a few samples beyond the tap.
        const float expected = c.fixed * TappedDelayEngine::kTapSeconds[c.tap] * kRate;
        // The search starts at index 1 so that a sample passing through undelayed is not taken for
        // the echo.
        EXPECT_NEAR(float(peakIndex(y, 1)), expected, 6.0f);
    }
}

TEST(TappedDelay, RegenerationOffMutesTheLoopWhateverItsLevel)
{
    auto e = singleTap(5, 2.0f);
    e->setParameter(kRegenTap, 2.0f, 0);  // tap 5 feeds back
    e->setParameter(kRegenLevel, 100.0f, 0);
    // The switch wins over the level: at 100 percent the gain is still exactly 0.
    EXPECT_EQ(e->regenGain(), 0.0f);
    // Arrival of tap 5 in samples at factor 2, which is also one trip round the loop.
    const int echo = int(2.0f * TappedDelayEngine::kTapSeconds[5] * kRate);
    auto late = [&](EffectEngine& d) {
        const std::vector<float> y = impulseResponse(d, 600);
        double energy = 0.0;
        // The first echo arrives at 1 · echo and the second at 2 · echo. Starting at 1.5 leaves
        // the first out, so the remaining energy can only come from regeneration.
        for (int i = int(1.5f * echo); i < int(y.size()); ++i)
            energy += double(y[i]) * y[i];
        return energy;
    };
    // Measured while the switch is still off; the same engine is then switched on, so this order
    // matters.
    EXPECT_LT(late(*e), 1e-12);
    e->setParameter(kRegeneration, 1.0f, 0);
    EXPECT_FLOAT_EQ(e->regenGain(), 0.6f);
    EXPECT_GT(late(*e), 1e-3);

    // A tap assigned to no side still feeds the loop: the second echo comes
    // from tap 0's side A reading the regenerated signal.
    auto f = singleTap(0, 2.0f);
    f->setParameter(kRegenTap, 2.0f, 0);
    f->setParameter(kRegeneration, 1.0f, 0);
    f->setParameter(kRegenLevel, 100.0f, 0);
    const std::vector<float> y = impulseResponse(*f, 300);
    double after = 0.0;
    // Tap 0 has long sounded by the time tap 5 is reached, so energy from here on has been through
    // the loop.
    for (int i = echo; i < int(y.size()); ++i)
        after += double(y[i]) * y[i];
    EXPECT_GT(after, 1e-4);
}

TEST(TappedDelay, DelayModBelowATenthOfAPercentStopsTheWobble)
{
    // One value on either side of the 0.1 percent threshold.
    for (float mod : {0.05f, 50.0f}) {
        SCOPED_TRACE(mod);
        TappedDelayEngine e;
        enginetest::prepare(e, kRate, 1);
        e.setParameter(kDelaySweep, 2.0f, 0);
        e.setParameter(kDelayMod, mod, 0);
        float lo = 1e9f, hi = 0.0f;
        dsp::SignalBuffer in, out[2];
        // 320000 samples, about 7.3 seconds, give the slow wobble time to reach its extremes.
        for (int b = 0; b < 20000; ++b) {
            e.process(out, &in, 0);
            lo = std::min(lo, e.sweepRate());
            hi = std::max(hi, e.sweepRate());
        }
        if (mod < 0.1f) {
            // Below the threshold the depth is exactly 0, not merely small, while the wobble's own
            // rate still reads 20.
            EXPECT_EQ(e.modulationDepth(), 0.0f);
            EXPECT_FLOAT_EQ(e.wobbleRate(), 20.0f);
            EXPECT_NEAR(lo, 2.0f, 1e-3f);  // exactly the sweep setting
            EXPECT_NEAR(hi, 2.0f, 1e-3f);
        } else {
            // A ratio is enough to prove movement and leaves the exact extent of the swing open.
            EXPECT_GT(hi / lo, 1.5f);
        }
    }
}

TEST(TappedDelay, TheHighCutIsDefinedBeforeTheFirstRate)
{
    TappedDelayEngine e;  // no setSampleRate: the constructor's design
    // A reference to the engine's own filter: the later setParameter calls redesign it, and h
    // shows the result without being fetched again.
    const dsp::Biquad& h = e.filter(TappedDelayEngine::kHighCut);
    // DC gain c = 1 − 0.5·0.5² at the middle position.
    EXPECT_NEAR(h.magnitudeAt(5.0f), 0.875f, 1e-3f);
    // One infinite or NaN coefficient makes the whole sum non-finite, so a single check covers all
    // five.
    EXPECT_TRUE(std::isfinite(h.b0 + h.b1 + h.b2 + h.a1 + h.a2));
    e.setParameter(kRegenHiCut, 800.0f, 0);
    // Dividing by the level at 5 Hz removes the DC gain, which depends on the position. The ratio
    // is stored before the next call changes the filter behind h.
    const float dark = h.magnitudeAt(3000.0f) / h.magnitudeAt(5.0f);
    e.setParameter(kRegenHiCut, 12000.0f, 0);
    EXPECT_LT(dark, 0.5f * h.magnitudeAt(3000.0f) / h.magnitudeAt(5.0f));
}

TEST(TappedDelay, EachAnaloguePrototypeMatchesScipyFreqs)
{
    ASSERT_TRUE(enginetest::havePeriphery());
    // At 96 kHz the highest test frequency, 9 kHz, is far below Nyquist, so the digital designs
    // can be held against analogue curves within 0.3 dB.
    const float rate = 96000.0f;
    TappedDelayEngine e;
    e.setSampleRate(rate, 1, 2);
    struct Prototype { TappedDelayEngine::FilterId id; std::vector<double> num, den; };  // ascending powers
    // Example: {68000, 1.3464, 1.1319552e-5} reads 68000 + 1.3464·s + 1.1319552e-5·s², which with
    // numerator 68000 has unity gain at DC. The input filter starts slightly lower, at 2692.8 /
    // 2700 or −0.02 dB.
    const Prototype prototypes[] = {
        {TappedDelayEngine::kInputFilter, {2692.8, 0.127907991}, {2700.0, 0.0734454021, 6.67156485e-7}},
        {TappedDelayEngine::kLine1, {1.0}, {1.0, 8.316e-6, 1.18972804e-10}},
        {TappedDelayEngine::kLine2, {1.0}, {1.0, 1.7595e-5, 1.03275e-10}},
        {TappedDelayEngine::kOutput1, {68000.0}, {68000.0, 1.3464, 1.1319552e-5}},
        {TappedDelayEngine::kOutput2, {27000.0}, {27000.0, 0.144585, 3.91494859e-6}},
        {TappedDelayEngine::kRegen1, {1.0}, {1.0, 3.0e-5, 2.25e-10}},
        {TappedDelayEngine::kRegen2, {1.0}, {1.0, 2.04e-5, 2.04e-10}},
        {TappedDelayEngine::kRegen3, {75000.0}, {75000.0, 0.661725, 2.10853123e-5}},
    };
    const std::vector<double> freqs = {50.0, 300.0, 1000.0, 3000.0, 6000.0, 9000.0};
    std::string requests;
    for (size_t i = 0; i < std::size(prototypes); ++i)
        requests += enginetest::functionRequest("analog", "f" + std::to_string(i), rate, prototypes[i].num,
                                                prototypes[i].den, freqs);
    // The third line filter is first order and has its own accessor, so it stays out of the table.
    // Its corner, 1 / (2π · 4.05e-6), is near 39.3 kHz: at 9 kHz it loses just 0.22 dB, which
    // calls for the tighter tolerance below.
    requests += enginetest::functionRequest("analog", "line3", rate, {1.0}, {1.0, 4.05e-6}, freqs);
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(a.ok()) << a.error;
    for (size_t i = 0; i < std::size(prototypes); ++i) {
        const auto& db = a.at("f" + std::to_string(i));
        for (size_t j = 0; j < freqs.size(); ++j) {
            SCOPED_TRACE(testing::Message() << "filter " << i << " at " << freqs[j] << " Hz");
            const double ours = 20.0 * std::log10(e.filter(prototypes[i].id).magnitudeAt(float(freqs[j])));
            EXPECT_NEAR(ours, db[j], 0.3);
        }
    }
    const auto& line3 = a.at("line3");
    for (size_t j = 0; j < freqs.size(); ++j)
        EXPECT_NEAR(20.0 * std::log10(e.lineFilter3().magnitudeAt(float(freqs[j]))), line3[j], 0.05);
}

}  // namespace tapped_delay_test
