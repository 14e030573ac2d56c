// The compander noise-reduction encoder (296) against a float64 model of its
// loop, its filters, meter and inactive behaviour; the echo's sustainer
// against the compressor core it drives.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "effects/engines/EffectEngines.h"
#include "effects/core/EffectRack.h"
#include "effects/core/EngineFactory.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/delay/SustainerEngine.h"
#include "effects/engines/noise/BandSplitNoiseReductionEngine.h"
#include "effects/engines/noise/CompanderNoiseReductionEngine.h"
#include "effects/engines/noise/NoiseReductionModelEngine.h"

namespace noise_reduction_test {

namespace {

constexpr float kRate = 44100.0f;

std::string script()
{
    return testsupport::sourceDir() + "/tests/effects/engines/data/noise_reduction_reference.py";
}

// Wet only at unity level; "Compression" 50 % gives drive 1 and output gain 1.
std::unique_ptr<CompanderNoiseReductionEngine> wetCompander(int32_t channels)
{
    auto e = std::make_unique<CompanderNoiseReductionEngine>();
    enginetest::prepare(*e, kRate, channels);
    // Rows of this engine: 0 is dry, 1 wet, 2 compression and 3 the output level in dB.
    e->setParameter(0, 0.0f, 0);
    e->setParameter(1, 100.0f, 0);
    e->setParameter(2, 50.0f, 0);
    e->setParameter(3, 0.0f, 0);
    return e;
}

// Goertzel level of hz over the samples, linear amplitude.
double toneAmplitude(const std::vector<float>& x, double hz, double rate)
{
    // Correlates the samples with a complex exponential at hz. The factor 2 / N makes a sine of
    // amplitude A read as A, provided the stretch holds whole cycles or very many of them;
    // otherwise other tones leak into the result.
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
        sum += double(x[n]) * std::polar(1.0, -2.0 * M_PI * hz * double(n) / rate);
    return 2.0 * std::abs(sum) / double(x.size());
}

// Mean power over a half-open range in dB, so a sine of amplitude 1 reads about −3 dB. The range
// must not be empty, and pure silence gives minus infinity.
double rmsDb(const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t n = from; n < to; ++n)
        e += double(x[n]) * x[n];
    return 10.0 * std::log10(e / double(to - from));
}

}  // namespace

TEST(CompanderNoiseReduction, ASineSteppingUpTwentyDbRisesAboutTenLikeTheFloat64Loop)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    auto e = wetCompander(1);
    // The division drops the remainder: 2756 blocks, or 44096 samples, make a segment slightly
    // shorter than a second. The model is given n / kRate for that reason, not a full second.
    const int64_t blocksPerSegment = int64_t(kRate) / 16;
    const size_t n = size_t(blocksPerSegment) * 16;
    std::vector<float> y;
    int64_t block = 0;
    // `block` runs on across both levels, so the sine keeps its phase and only the amplitude
    // steps, from 0.03 to 0.3 or 20 dB.
    for (float amp : {0.03f, 0.3f})
        for (int64_t b = 0; b < blocksPerSegment; ++b, ++block) {
            dsp::SignalBuffer in = enginetest::sineBlock(1000.0f, amp, kRate, block), out;
            e->process(&out, &in, 0);
            y.insert(y.end(), out.samples(), out.samples() + 16);
        }
    // The engine's dry/wet levels glide from 0.5 at construction: settled
    // long before the last quarter of each second.
    const double low = rmsDb(y, 3 * n / 4, n);
    const double high = rmsDb(y, n + 3 * n / 4, 2 * n);
    const auto a = testsupport::runPythonReference(
        script(), "compander c 44100 1000 " + testsupport::referenceNumber(double(n) / kRate) + " " +
                      testsupport::referenceNumber(0.03f) + " " + testsupport::referenceNumber(0.3f) + "\n");
    ASSERT_TRUE(a.ok()) << a.error;
    const auto& want = a.at("c");
    ASSERT_EQ(want.size(), 2u);
    // The rise alone would not notice a constant level error common to both segments, so both
    // levels are also held against the model.
    EXPECT_NEAR(high - low, 10.0, 1.0);
    EXPECT_NEAR(high - low, want[1] - want[0], 1.0);
    EXPECT_NEAR(low, want[0], 1.0);
    EXPECT_NEAR(high, want[1], 1.0);
}

TEST(CompanderNoiseReduction, ContentBelowSixteenHertzLeavesTheWetPath)
{
    // A loud 1 kHz tone sets the gain; a 5 Hz tone under it loses the third-
    // order high-pass's ~30 dB relative to it.
    auto e = wetCompander(1);
    std::vector<float> x, y;
    // 4 s make 11025 blocks, and the second half of them is measured. That is about 2 s or ten
    // cycles of the 5 Hz tone, enough to tell it apart from the 1 kHz one.
    const int64_t blocks = int64_t(4 * kRate) / 16;
    for (int64_t b = 0; b < blocks; ++b) {
        dsp::SignalBuffer in = enginetest::sineBlock(1000.0f, 0.2f, kRate, b);
        const dsp::SignalBuffer low = enginetest::sineBlock(5.0f, 0.2f, kRate, b);
        for (int i = 0; i < 16; ++i)
            in[i] += low[i];
        dsp::SignalBuffer out;
        e->process(&out, &in, 0);
        if (b >= blocks / 2) {
            x.insert(x.end(), in.samples(), in.samples() + 16);
            y.insert(y.end(), out.samples(), out.samples() + 16);
        }
    }
    const double gainAt1k = toneAmplitude(y, 1000.0, kRate) / toneAmplitude(x, 1000.0, kRate);
    const double gainAt5 = toneAmplitude(y, 5.0, kRate) / toneAmplitude(x, 5.0, kRate);
    // Dividing by the gain at 1 kHz takes out the compander's own gain, which acts on both tones.
    // A third-order slope from 16 Hz gives 60 · log10(16 / 5), about 30 dB, at 5 Hz; the limit of
    // −25 leaves some margin.
    EXPECT_LT(20.0 * std::log10(gainAt5 / gainAt1k), -25.0);
}

TEST(CompanderNoiseReduction, DryAndWetBlendAtTheOutputLevelAndOnlyChannelZeroMeters)
{
    struct Case { float dry, wet, levelDb; bool silent; };
    const Case cases[] = {{0.0f, 0.0f, 0.0f, true}, {100.0f, 0.0f, -6.0f, false}, {0.0f, 100.0f, 6.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dry + c.wet);
        CompanderNoiseReductionEngine e;
        enginetest::prepare(e, kRate, 2);
        e.setParameter(0, c.dry, 0);
        e.setParameter(1, c.wet, 0);
        e.setParameter(3, c.levelDb, 0);
        dsp::SignalBuffer in[2], out[2];
        // The 2000 blocks, about 0.7 s, let the dry and wet levels arrive. The buffers are
        // overwritten each time, so the checks below look at the last block alone.
        for (int64_t b = 0; b < 2000; ++b) {
            in[0] = enginetest::sineBlock(1000.0f, 0.25f, kRate, b);
            in[1] = enginetest::sineBlock(1000.0f, 0.25f, kRate, b);
            e.process(out, in, 0);
        }
        if (c.silent) {
            // Both gains have to land on zero itself; a glide that merely approaches it would
            // leave a small residue here.
            EXPECT_EQ(enginetest::peakOf(out, 2), 0.0f);
            continue;
        }
        if (c.wet == 0.0f) {
            // Dry only: the input at the level, exactly.
            const float g = std::pow(10.0f, c.levelDb / 20.0f);
            // Checked on the second channel, which must get the same level as the first: −6 dB is
            // a factor of about 0.501.
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(out[1][i], g * in[1][i], 1e-4f);
        }
        // This also covers the dry-only case, so the meter has to run even when the wet signal is
        // turned down to nothing.
        EXPECT_GT(e.getMeterValue(0, nullptr, 0), -60.0f);
    }
    // A silent left channel leaves the meter at its floor whatever the right
    // one carries.
    CompanderNoiseReductionEngine e;
    enginetest::prepare(e, kRate, 2);
    dsp::SignalBuffer in[2], out[2];
    for (int64_t b = 0; b < 2000; ++b) {
        in[1] = enginetest::sineBlock(1000.0f, 0.5f, kRate, b);
        e.process(out, in, 0);
    }
    // −10000 is the meter's answer for an empty value, where a logarithm would give minus
    // infinity.
    EXPECT_EQ(e.getMeterValue(7, nullptr, 0), -10000.0f);
    // Proves that the right channel was playing, without which the floor above would say nothing.
    EXPECT_GT(enginetest::peakOf(&out[1], 1), 0.1f);
}

TEST(CompanderNoiseReduction, MeterReadsTwentyLogOfItsValue)
{
    CompanderNoiseReductionEngine e;
    enginetest::prepare(e, kRate, 1);
    dsp::SignalBuffer in, out;
    for (int64_t b = 0; b < 500; ++b) {
        in = enginetest::sineBlock(1000.0f, 0.5f, kRate, b);
        e.process(&out, &in, 0);
    }
    // The logarithm below needs a value clearly above zero, so the test stops here if nothing was
    // metered.
    ASSERT_GT(e.meterValue(), 1e-4f);
    EXPECT_NEAR(e.getMeterValue(0, nullptr, 0), 20.0f * std::log10(e.meterValue()), 1e-4f);
    e.reset();
    EXPECT_EQ(e.getMeterValue(0, nullptr, 0), -10000.0f);
}

TEST(CompanderNoiseReduction, ResetRestoresTheRestingLoopAndInactiveOnlyDecaysTheMeter)
{
    auto e = wetCompander(1);
    dsp::SignalBuffer in, out;
    for (int64_t b = 0; b < 300; ++b) {
        in = enginetest::sineBlock(1000.0f, 0.5f, kRate, b);
        e->process(&out, &in, 0);
    }
    // The loud tone must have pulled the gain well away from rest, or the check after the reset
    // would pass without any reset.
    EXPECT_LT(e->compander(0).gain(), 0.5f * noise::RmsCompander::kRestGain);
    const float before = e->meterValue();
    e->setActiveState(0);
    // The constant marks the output buffer. Inactive, this engine does not even copy its input, so
    // it is the caller who has to provide the dry signal.
    dsp::SignalBuffer untouched = enginetest::constant(0.125f);
    e->process(&untouched, &in, 0);
    EXPECT_EQ(untouched[3], 0.125f);  // the buffers are left as they were
    EXPECT_LT(e->meterValue(), before);
    e->reset();
    EXPECT_EQ(e->compander(0).envelope(), -5.0f);
    // e^2.5 is 12.182494, so with the resting envelope at −5 the gain is the exponential of minus
    // half the envelope.
    EXPECT_FLOAT_EQ(e->compander(0).gain(), 12.182494f);
}

TEST(CompanderNoiseReduction, AnInactiveSlotInARackPassesItsInput)
{
    // The rack with a switched-off 296 plays what the same rack plays
    // without it.
    registerEffectEngines();
    // The same input goes through both racks in step, and each sample has to match exactly.
    EffectRack with, without;
    for (EffectRack* r : {&with, &without})
        r->setFormat(kRate, 2, 2);
    ASSERT_NE(with.insertEngine(296, 1, 0, false, "dynamic"), nullptr);
    with.setActive(1, 0, 0);
    dsp::SignalBuffer in[2], got[2], want[2];
    float peak = 0.0f;
    for (int64_t b = 0; b < 50; ++b) {
        in[0] = enginetest::sineBlock(440.0f, 0.3f, kRate, b);
        in[1] = enginetest::sineBlock(660.0f, 0.3f, kRate, b);
        with.processBlock(got, in, 0);
        without.processBlock(want, in, 0);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(got[c][i], want[c][i]) << "block " << b;
        peak = std::max(peak, enginetest::peakOf(got, 2));
    }
    // Without this, two racks that both play silence would pass as well.
    EXPECT_GT(peak, 0.1f);
    clearEngineCreators();
}

TEST(Sustainer, RowsReachTheCoreAsDescribed)
{
    SustainerEngine e;
    enginetest::prepare(e, kRate, 1);
    struct Case { int32_t row; float value; float want; };
    // The row runs from 0 to 10 and the slope is −1 − 4 · value / 10: 5 gives −3, and 10 gives −5.
    const Case ratios[] = {{2, 0.0f, -1.0f}, {2, 10.0f, -5.0f}, {2, 5.0f, -3.0f}};
    for (const Case& c : ratios) {
        e.setParameter(c.row, c.value, 0);
        EXPECT_FLOAT_EQ(e.core().slope, c.want) << c.value;
    }
    e.setParameter(1, 2.5f, 0);
    // 2.5 s at 44.1 kHz are 110250 samples. The base is the rounded 2.718 and not e, and the
    // expectation has to use the same number to agree to float precision.
    EXPECT_FLOAT_EQ(e.core().releaseCoefficient, float(std::pow(2.718, -1.0 / 110250.0)));
    e.setParameter(0, 12.0f, 0);
    e.setParameter(3, -6.0f, 0);
    // The gains glide, so right after the row is set it is the target that holds the new value.
    EXPECT_FLOAT_EQ(e.core().inputGain.target, std::pow(10.0f, 12.0f / 20.0f));
    EXPECT_FLOAT_EQ(e.core().outputGain.target, std::pow(10.0f, -6.0f / 20.0f));
    // This is −9 dB as a linear factor, the same threshold that the next test gives its own core
    // as −9 dB.
    EXPECT_FLOAT_EQ(e.core().threshold, 0.3548134f);
    // Per sample; after 882 samples, or 20 ms, the product is down to 10^−2.
    EXPECT_FLOAT_EQ(e.core().attackFactor, std::pow(10.0f, -100.0f / kRate));
    // A new rate re-derives the release from its time.
    e.setSampleRate(96000.0f, 1, 1);
    EXPECT_FLOAT_EQ(e.core().releaseCoefficient, float(std::pow(2.718, -1.0 / (2.5 * 96000.0))));
    // The output filter: 0.85 at both ends, unity in the middle.
    EXPECT_NEAR(e.core().outputFilter[0].magnitudeAt(1000.0f), 1.0f, 0.02f);
    EXPECT_LT(e.core().outputFilter[0].magnitudeAt(20.0f), 0.9f);
}

TEST(Sustainer, ResetAndProcessAreTheCoresOwn)
{
    // The echo's settings: the engine and a core set by hand from the same
    // constants play the same samples, before and after a reset.
    SustainerEngine e;
    enginetest::prepare(e, kRate, 1);
    const float settings[4] = {9.0f, 1.0f, 3.0f, -4.0f};
    for (int32_t r = 0; r < 4; ++r)
        e.setParameter(r, settings[r], 0);

    dsp::CompressorCore core;
    // The rate comes before the filter settings because their coefficients depend on it. The
    // output filters below likewise get theirs before the shelves are computed.
    core.setSampleRate(kRate, 1);
    core.threshold = 0.3548134f;
    core.thresholdDb = -9.0f;
    core.attackFactor = std::pow(10.0f, -100.0f / kRate);
    core.gainSmoother.setLowPass(157.00002f);
    core.setSidechainFrequency(200.0f);
    core.setLinearMode(0);
    for (dsp::Biquad& f : core.outputFilter) {
        f.sampleRate = kRate;
        f.setDualShelf(100.0f, 0.85f, 18000.0f, 0.85f);
    }
    core.inputGain.setValue(std::pow(10.0f, 9.0f / 20.0f));
    core.releaseCoefficient = std::pow(2.718f, -1.0f / kRate);
    // The ratio row of 3 out of 10 gives the 0.3, and so a slope of −2.2.
    core.slope = -1.0f - 4.0f * 0.3f;
    core.outputGain.setValue(std::pow(10.0f, -4.0f / 20.0f));
    // Both sides are reset after the last setting. They must start from equal gains and filter
    // states, since the comparison is exact from the first sample on.
    core.reset();
    e.reset();

    float maxGainReductionDb = 0.0f;
    // The second round starts after a reset of both, so state that only one side clears would show
    // up as a difference there.
    for (int round = 0; round < 2; ++round) {
        for (int64_t b = 0; b < 3000; ++b) {
            const dsp::SignalBuffer in = enginetest::sineBlock(220.0f, 0.5f, kRate, b);
            dsp::SignalBuffer got, want;
            e.process(&got, &in, 0);
            core.process(&want, &in, 0);
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(got[i], want[i]) << "round " << round << " block " << b;
            // Gain reduction is negative in dB, so the minimum keeps the strongest one.
            maxGainReductionDb = std::min(maxGainReductionDb, core.gainReductionDb());
        }
        e.reset();
        core.reset();
    }
    EXPECT_LT(maxGainReductionDb, -3.0f);  // it really compresses
}

namespace {

// Steady output of the four-band encoder for a sine, after 1.5 s.
struct BandRun
{
    std::vector<float> x, y;
};

// Plays 4134 blocks and keeps the second half, 33072 samples, so the onset is left out. Input and
// output are stored with matching indices, which lets callers subtract a scaled input sample by
// sample. The engine is not reset here and keeps the rows that the caller has set.
BandRun runBandSplit(BandSplitNoiseReductionEngine& e, float hz, float amp)
{
    BandRun r;
    const int64_t blocks = int64_t(1.5f * kRate) / 16;
    for (int64_t b = 0; b < blocks; ++b) {
        const dsp::SignalBuffer in = enginetest::sineBlock(hz, amp, kRate, b);
        dsp::SignalBuffer out;
        e.process(&out, &in, 0);
        if (b >= blocks / 2) {
            r.x.insert(r.x.end(), in.samples(), in.samples() + 16);
            r.y.insert(r.y.end(), out.samples(), out.samples() + 16);
        }
    }
    return r;
}

// Wet only at unity level: out = (sidechain + x)·0.5·10^(0.9 − n).
std::unique_ptr<BandSplitNoiseReductionEngine> wetBandSplit(float compression, bool vocal)
{
    auto e = std::make_unique<BandSplitNoiseReductionEngine>();
    enginetest::prepare(*e, kRate, 1);
    // The rows are ordered differently from the compander's: 0 is dry, 1 the vocal switch, 2
    // compression, 3 wet and 4 the output level.
    e->setParameter(0, 0.0f, 0);
    e->setParameter(1, vocal ? 1.0f : 0.0f, 0);
    e->setParameter(2, compression, 0);
    e->setParameter(3, 100.0f, 0);
    e->setParameter(4, 0.0f, 0);
    return e;
}

}  // namespace

TEST(BandSplitNoiseReduction, AQuietInputIsLiftedByUpToTwentyDbAndALoudOneBarely)
{
    struct Case { float amp; double minDb, maxDb; };
    // Compression 100 %: drive 1, side-chain gain 10^−0.1.
    const Case cases[] = {{0.0005f, 17.0, 20.05}, {0.5f, -40.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amp);
        auto e = wetBandSplit(100.0f, false);
        const BandRun r = runBandSplit(*e, 1000.0f, c.amp);
        std::vector<float> side(r.y.size());
        // Solves the wet formula for the side-chain: at 100 % the output is (sidechain + x) ·
        // 0.397, so dividing by 0.397 and subtracting x leaves the side-chain alone. A lift of 20
        // dB means that it is ten times the input.
        const float wet = 0.5f * std::pow(10.0f, -0.1f);
        for (size_t n = 0; n < side.size(); ++n)
            side[n] = r.y[n] / wet - r.x[n];
        const double liftDb = 20.0 * std::log10(toneAmplitude(side, 1000.0, kRate) / c.amp);
        EXPECT_GE(liftDb, c.minDb);
        EXPECT_LE(liftDb, c.maxDb);
    }
}

TEST(BandSplitNoiseReduction, VocalModKeepsContentBelowThreeKilohertzToTheDryAndDirectPaths)
{
    for (bool vocal : {true, false}) {
        SCOPED_TRACE(vocal);
        auto e = wetBandSplit(50.0f, vocal);
        // Overrides the dry level of 0 that the helper has set, so dry and direct are both present
        // and have to be subtracted.
        e->setParameter(0, 40.0f, 0);
        const BandRun r = runBandSplit(*e, 100.0f, 0.3f);
        // Dry and direct: x·(0.4 + 0.5·10^0.4).
        const float direct = 0.4f + 0.5f * std::pow(10.0f, 0.4f);
        std::vector<float> rest(r.y.size());
        for (size_t n = 0; n < rest.size(); ++n)
            rest[n] = r.y[n] - direct * r.x[n];
        // Relative to the whole output: with the vocal switch on, the side-chain may hold hardly
        // any of the 100 Hz tone, while with it off it must hold a clear share.
        const double restDb = 20.0 * std::log10(toneAmplitude(rest, 100.0, kRate) / toneAmplitude(r.y, 100.0, kRate));
        if (vocal)
            EXPECT_LT(restDb, -25.0);
        else
            EXPECT_GT(restDb, -15.0);
    }
}

TEST(BandSplitNoiseReduction, SilenceGivesSilenceAndDryWetZeroGiveSilence)
{
    auto e = wetBandSplit(50.0f, false);
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 100; ++b)
        e->process(out, in, 0);
    EXPECT_EQ(enginetest::peakOf(out, 1), 0.0f);
    // Dry is already 0 from the helper, so this closes the last path. The following blocks give
    // the wet level time to reach zero, and the peak is taken from the last one.
    e->setParameter(3, 0.0f, 0);
    for (int64_t b = 0; b < 2000; ++b) {
        in[0] = enginetest::sineBlock(500.0f, 0.5f, kRate, b);
        e->process(out, in, 0);
    }
    EXPECT_EQ(enginetest::peakOf(out, 1), 0.0f);
}

TEST(NoiseReductionModel, ChoosingTheSameModelKeepsItsStateAndAnotherResetsIt)
{
    NoiseReductionModelEngine e;
    enginetest::prepare(e, kRate, 1);
    e.setParameter(0, 1.0f, 0);
    dsp::SignalBuffer in, out;
    for (int64_t b = 0; b < 300; ++b) {
        in = enginetest::sineBlock(1000.0f, 0.5f, kRate, b);
        e.process(&out, &in, 0);
    }
    const float gain = e.compander().compander(0).gain();
    // Kept and reset states can be told apart only if the gain has left its resting value, hence
    // the assertion.
    ASSERT_LT(gain, 0.5f * noise::RmsCompander::kRestGain);
    e.setParameter(0, 1.0f, 0);
    EXPECT_EQ(e.compander().compander(0).gain(), gain);
    // Going to the other model and back counts as a change, so the compander must be at rest again
    // although no block was processed in between.
    e.setParameter(0, 0.0f, 0);
    e.setParameter(0, 1.0f, 0);
    EXPECT_FLOAT_EQ(e.compander().compander(0).gain(), noise::RmsCompander::kRestGain);
}

TEST(NoiseReductionModel, CompressionReachesOnlyTheBandSplitWhoseWetRunsFromPointThreeToPointNine)
{
    struct Case { float compression; float wantWet; };
    // The wet target is 0.3 + 0.6 · compression / 100, so 50 gives 0.6. The drive rises along with
    // it from 10^−1.2, about 0.063, through 0.251 to 1.
    const Case cases[] = {{0.0f, 0.3f}, {50.0f, 0.6f}, {100.0f, 0.9f}};
    std::vector<float> companderOut[3];
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        NoiseReductionModelEngine e;
        enginetest::prepare(e, kRate, 1);
        e.setParameter(2, 100.0f, 0);
        e.setParameter(4, c.compression, 0);
        EXPECT_NEAR(e.bandSplit().wetTarget(), c.wantWet, 1e-5f);
        EXPECT_NEAR(e.bandSplit().drive(), std::pow(10.0f, 1.2f * c.compression / 100.0f - 1.2f), 1e-5f);
        // Model 1 is the compander. From here on its output is recorded for each compression
        // value, and the three recordings must match bit for bit, which shows that the row does
        // not reach it.
        e.setParameter(0, 1.0f, 0);
        for (int64_t b = 0; b < 400; ++b) {
            const dsp::SignalBuffer in = enginetest::sineBlock(700.0f, 0.4f, kRate, b);
            dsp::SignalBuffer out;
            e.process(&out, &in, 0);
            companderOut[k].insert(companderOut[k].end(), out.samples(), out.samples() + 16);
        }
        ++k;
    }
    EXPECT_EQ(companderOut[0], companderOut[1]);
    EXPECT_EQ(companderOut[0], companderOut[2]);
}

TEST(NoiseReductionModel, InactiveCopiesTheInputAndOnlyTheCompanderHearsTheState)
{
    NoiseReductionModelEngine e;
    enginetest::prepare(e, kRate, 2);
    // With this row at −12 the samples must still come through unchanged, so the inactive copy
    // bypasses the setting.
    e.setParameter(5, -12.0f, 0);
    e.setActiveState(0);
    EXPECT_EQ(e.compander().activeState, 0);
    // The band split keeps its active state of 1, so it is the model engine itself that has to
    // stop processing when inactive.
    EXPECT_EQ(e.bandSplit().activeState, 1);
    dsp::SignalBuffer in[2], out[2];
    in[0] = enginetest::sineBlock(300.0f, 0.3f, kRate, 3);
    in[1] = enginetest::sineBlock(500.0f, 0.3f, kRate, 3);
    // Unlike the compander by itself, which leaves the output buffers untouched when inactive,
    // this engine writes the input into them.
    e.process(out, in, 0);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[c][i], in[c][i]);
}

}  // namespace noise_reduction_test
