// The pedal drives, the distortion and the bit crushers: their tables and
// control laws, the pedals' filters against scipy, the overdrive's harmonics
// against a numpy model of its description, and the crusher's quantiser,
// picker and anti-alias cascade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/core/EngineFactory.h"
#include "tests/effects/engines/DriveAmpReference.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/drive/BitCrusherEngine.h"
#include "effects/engines/drive/DistortionEngine.h"
#include "effects/engines/drive/PedalDriveEngine.h"
#include "effects/core/params/DriveParams.h"

namespace drive_engines_test {

namespace {

using enginetest::makeEngine;
using enginetest::prepare;

// The cast is not checked at run time, so it may only be given an engine made for a pedal id (0,
// 4, 6 or 9).
PedalDriveEngine& asPedal(EffectEngine& e)
{
    return static_cast<PedalDriveEngine&>(e);
}

TEST(PedalDrive, EachTypeConvertsThroughItsOwnTable)
{
    struct Case
    {
        int32_t id;
        int32_t rows;
        const char* row1;
    };
    // Id 4 is the odd one out, with five rows instead of three and "Low" in row 1 where the others
    // have "Tone". Rows 0 and 2 can be used alike for all four ids.
    const Case cases[] = {{0, 3, "Tone"}, {4, 5, "Low"}, {6, 3, "Tone"}, {9, 3, "Tone"}};
    for (const Case& c : cases) {
        auto engine = makeEngine(c.id);
        ASSERT_NE(engine, nullptr);
        EngineInfo info;
        const EngineParamSpec* rows = engine->getParamInfo(info);
        EXPECT_EQ(info.paramCount, c.rows) << c.id;
        EXPECT_EQ(info.group, 1);
        EXPECT_STREQ(rows[1].name, c.row1);
        EXPECT_EQ(info.latency, asPedal(*engine).latency());
        // The factory converts through the table the engine reports.
        EXPECT_FLOAT_EQ(normalizeEngineValue(c.id, 2, 2.5f), 0.25f);
        // Rows run from 0 to 10, so position 0.3 is 3.0, just as 2.5 is position 0.25. The index
        // equal to the row count is the first one past the table and must give the off value
        // instead of a conversion.
        EXPECT_FLOAT_EQ(denormalizeEngineValue(c.id, 0, 0.3f), 3.0f);
        EXPECT_EQ(normalizeEngineValue(c.id, c.rows, 1.0f), dsp::kParamOffValue);
    }
    // High comes before Mid in the metal table, so rows 3 and 4 are not in order of frequency.
    EXPECT_STREQ(kMetalDriveParams[3].name, "High");
    EXPECT_STREQ(kMetalDriveParams[4].name, "Mid");
}

TEST(PedalDrive, OverdriveLawsAndLevels)
{
    auto engine = makeEngine(0);
    prepare(*engine, 44100.0f, 2);
    PedalDriveEngine& pedal = asPedal(*engine);
    // Turning Drive up raises the gain and pulls the low-pass down together: from 11.9 to 116.17
    // in gain, and from 55727 Hz, above the 22050 Hz Nyquist limit, to 5715.5 Hz.
    engine->setParameter(0, 0.0f, 0);
    EXPECT_NEAR(pedal.lowPassCorner(), 55727.0f, 1.0f);
    EXPECT_NEAR(pedal.driveTarget(), 11.914893f, 1e-4f);
    engine->setParameter(0, 10.0f, 0);
    EXPECT_NEAR(pedal.lowPassCorner(), 5715.5f, 1.0f);
    EXPECT_NEAR(pedal.driveTarget(), 116.17f, 0.01f);
    struct LevelCase
    {
        int32_t id;
        float factor;
    };
    // Level 0 is not silence but -30 dB, a gain of 0.0316228, times a factor that belongs to the
    // pedal. Id 4 gives 0.0316228 × 0.2 = 0.0063246.
    for (const LevelCase& c : {LevelCase{0, 1.0f}, LevelCase{4, 0.2f}, LevelCase{6, 0.4f}, LevelCase{9, 0.6f}}) {
        auto e = makeEngine(c.id);
        e->setParameter(2, 0.0f, 0);
        EXPECT_NEAR(asPedal(*e).levelTarget(), 0.0316228f * c.factor, 1e-6f) << c.id;
    }
    struct DriveCase
    {
        int32_t id;
        float at0, at1;
    };
    // The two numbers are the drive gains at knob 0 and knob 10. Id 4 spans a factor of 100 (40
    // dB), and id 9 runs from 3 dB to 42 dB on top of its 22.4. With gains from 8 to over 10000
    // the tolerance has to be relative.
    const DriveCase drives[] = {{4, 104.18751f, 10418.751f}, {6, 8.2224f, 32.734f}, {9, 22.4f * 1.4125375f, 22.4f * 125.89254f}};
    for (const DriveCase& c : drives) {
        // These engines are not prepared, so the drive target must follow from the parameter
        // alone, without a sample rate.
        auto e = makeEngine(c.id);
        e->setParameter(0, 0.0f, 0);
        EXPECT_NEAR(asPedal(*e).driveTarget(), c.at0, c.at0 * 1e-4f) << c.id;
        e->setParameter(0, 10.0f, 0);
        EXPECT_NEAR(asPedal(*e).driveTarget(), c.at1, c.at1 * 1e-4f) << c.id;
    }
}

TEST(PedalDrive, GainsStartSilentAndGlide)
{
    auto engine = makeEngine(6);
    prepare(*engine, 44100.0f, 2);
    PedalDriveEngine& pedal = asPedal(*engine);
    EXPECT_EQ(pedal.drive(), 0.0f);
    EXPECT_EQ(pedal.level(), 0.0f);
    dsp::SignalBuffer in[2] = {enginetest::constant(0.1f), enginetest::constant(0.1f)}, out[2];
    // The gains start at zero and the first block takes them 4 percent of the way to their
    // targets, so a freshly made pedal fades in instead of starting at full gain.
    engine->process(out, in, 0);
    EXPECT_FLOAT_EQ(pedal.drive(), 0.04f * pedal.driveTarget());
    EXPECT_NEAR(pedal.level(), 0.04f * pedal.levelTarget(), 1e-5f * pedal.levelTarget());
    engine->reset();
    EXPECT_FLOAT_EQ(pedal.drive(), 0.04f * pedal.driveTarget());  // reset leaves the gains
    // A glide that closes 4 percent of the remaining gap per block leaves 0.96^401, about 8e-8,
    // after these blocks; the 1e-3 allowed would be met after some 170.
    for (int b = 0; b < 400; ++b)
        engine->process(out, in, 0);
    EXPECT_NEAR(pedal.drive(), pedal.driveTarget(), 1e-3f * pedal.driveTarget());
}

TEST(PedalDrive, MetalToneSectionsAreFlatAtCentredKnobs)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    auto engine = makeEngine(4);
    prepare(*engine, 44100.0f, 2);
    // Rows 1, 3 and 4 run from 0 to 10, so 5 is the centre, where the three tone sections together
    // must pass every probed frequency unchanged.
    for (int32_t row : {1, 3, 4})
        engine->setParameter(row, 5.0f, 0);
    // A request line carries its name, the rate, the number of sections, five coefficients per
    // section in the order b0, b1, b2, a1, a2, and then the frequencies to probe. The answer has
    // one level in dB per frequency.
    std::string request = "sos t 44100 3";
    for (int k = 1; k <= 3; ++k) {
        const dsp::BiquadCoefficients c = asPedal(*engine).section(2, k);
        for (float v : {c.b0, c.b1, c.b2, c.a1, c.a2})
            request += " " + testsupport::referenceNumber(v);
    }
    for (double f : {30.0, 300.0, 1000.0, 3000.0, 10000.0, 20000.0})
        request += " " + testsupport::referenceNumber(f);
    // The same knobs at 10 lift the treble section by about 13 dB at 20 kHz.
    engine->setParameter(4, 10.0f, 0);
    // The flat sections are already written into the request as text, so moving row 4 now can't
    // alter them. Only section 3 is read again; it must leave 20 Hz alone while it lifts 20 kHz.
    const dsp::BiquadCoefficients mid = asPedal(*engine).section(2, 3);
    request += "\nsos m 44100 1";
    for (float v : {mid.b0, mid.b1, mid.b2, mid.a1, mid.a2})
        request += " " + testsupport::referenceNumber(v);
    request += " 20 20000\n";
    const auto answers = testsupport::runPythonReference(enginetest::driveAmpScript(), request);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (double db : answers.at("t"))
        EXPECT_NEAR(db, 0.0, 0.01);
    ASSERT_EQ(answers.at("m").size(), 2u);
    EXPECT_NEAR(answers.at("m")[0], 0.0, 0.1);
    EXPECT_NEAR(answers.at("m")[1], 12.5, 1.0);
}

// 1 kHz at 0.1 through the overdrive at 44.1 kHz, channel 0, steady part.
std::vector<float> overdriveTone(EffectEngine& engine, int blocks)
{
    // The block number restarts at 0 in each call, so the tone's phase may jump between calls,
    // while the engine keeps its gains and filter states. Both channels get the same tone.
    std::vector<float> y;
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < blocks; ++b) {
        in[0] = in[1] = enginetest::sineBlock(1000.0f, 0.1f, 44100.0f, b);
        engine.process(out, in, 0);
        y.insert(y.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
    }
    return y;
}

TEST(PedalDrive, OverdriveHarmonicsFollowANumpyModel)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    auto engine = makeEngine(0);
    prepare(*engine, 44100.0f, 2);
    for (int32_t row : {0, 1, 2})
        engine->setParameter(row, 5.0f, 0);
    const std::vector<float> warm = overdriveTone(*engine, 600);  // the gains settle
    // 2205 blocks are 35280 samples, exactly 800 periods of 1 kHz at 44.1 kHz. The run is twice
    // that, and only its second half is analysed, which drops the phase jump left by the warm-up
    // and still holds whole periods.
    const std::vector<float> y = overdriveTone(*engine, 2 * 2205);
    std::vector<float> x;
    for (int b = 0; b < 2 * 2205; ++b) {
        const dsp::SignalBuffer s = enginetest::sineBlock(1000.0f, 0.1f, 44100.0f, b);
        x.insert(x.end(), s.samples(), s.samples() + dsp::kBlockSize);
    }
    testsupport::TempDir dir;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("y.f32"), {std::vector<float>(y.begin() + long(y.size() / 2), y.end())}));
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("x.f32"), {x}));
    // The three values of 0.5 are Drive, Tone and Level as positions, matching the rows set to 5
    // of 10 above. Changing the knobs means changing these as well.
    const std::string requests = "harmonics got " + dir.file("y.f32") + " 44100 1000 5\noverdrive want " +
                                 dir.file("x.f32") + " 44100 0.5 0.5 0.5\n";
    const auto answers = testsupport::runPythonReference(enginetest::driveAmpScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    const auto& got = answers.at("got");
    const auto& want = answers.at("want");
    ASSERT_EQ(got.size(), 5u);
    ASSERT_EQ(want.size(), 5u);
    // Index 0 is the fundamental, so h = 1 and h = 3 are the even harmonics. Below -100 dB the
    // exact level carries no information, so both sides only need to lie under that floor; the
    // others must agree within 0.5 dB.
    for (size_t h = 0; h < 5; ++h) {
        if (want[h] < -100.0)
            EXPECT_LT(got[h], -100.0) << "harmonic " << h + 1;  // the symmetric clipper makes no even ones
        else
            EXPECT_NEAR(got[h], want[h], 0.5) << "harmonic " << h + 1;
    }
}

DistortionEngine& asDistortion(EffectEngine& e)
{
    return static_cast<DistortionEngine&>(e);
}

TEST(Distortion, ModeSwitchesDriveLawLevelAndKeepsTheLowPass)
{
    auto engine = makeEngine(DistortionEngine::kEffectId);
    prepare(*engine, 44100.0f, 2);
    DistortionEngine& d = asDistortion(*engine);
    EXPECT_EQ(d.mode(), 1);
    // The call returns the plain value, so 1.0 shows that the midpoint goes up to mode 1 rather
    // than down to mode 0.
    EXPECT_FLOAT_EQ(engine->setParameterNormalized(3, 0.5f, 0), 1.0f);  // exactly 0.5: mode 1
    EXPECT_EQ(d.mode(), 1);
    engine->setParameter(0, 3.0f, 0);
    // The corner is taken in mode 1 at Drive 3 and serves as the yardstick for mode 0 further
    // down, where it must come out bit for bit the same.
    const float corner = d.lowPassCorner();
    engine->setParameter(3, 0.0f, 0);
    EXPECT_EQ(d.mode(), 0);
    engine->setParameter(0, 0.0f, 0);
    EXPECT_NEAR(d.driveTarget(), 8.335f, 1e-4f);
    engine->setParameter(0, 10.0f, 0);
    EXPECT_NEAR(d.driveTarget(), 90.85f, 2e-3f);
    engine->setParameter(2, 0.0f, 0);
    EXPECT_NEAR(d.levelTarget(), 0.0316228f * 1.2f, 1e-6f);
    // Mode 0's low-pass follows the stored Drive, whatever the history.
    auto fresh = makeEngine(DistortionEngine::kEffectId);
    prepare(*fresh, 44100.0f, 2);
    // This engine enters mode 0 before its Drive is set, while the other had Drive 3 in mode 1 and
    // then went through 0 and 10 in mode 0. Equal corners show that neither the order nor the
    // earlier values leave a trace.
    fresh->setParameter(3, 0.0f, 0);
    fresh->setParameter(0, 3.0f, 0);
    engine->setParameter(0, 3.0f, 0);
    EXPECT_EQ(asDistortion(*fresh).lowPassCorner(), corner);
    EXPECT_EQ(d.lowPassCorner(), corner);
    fresh->setSampleRate(48000.0f, 2, 2);  // a circuit set-up keeps it too
    EXPECT_NEAR(asDistortion(*fresh).lowPassCorner(), corner, 1e-3f);
}

BitCrusherEngine& asCrusher(EffectEngine& e)
{
    return static_cast<BitCrusherEngine&>(e);
}

TEST(BitCrusher, ResolutionTablesAndBypass)
{
    for (int32_t id : {184, 330}) {
        auto engine = makeEngine(id);
        EngineInfo info;
        const EngineParamSpec* rows = engine->getParamInfo(info);
        EXPECT_EQ(rows[0].maximum, id == 184 ? 6.0f : 23.0f);
        EXPECT_EQ(info.group, 6);
        // Value 6 switches the quantiser off for both ids, even for 330, whose table goes on to
        // 23. In that longer table 6 is therefore a gap in the middle and not the end.
        engine->setParameter(0, 6.0f, 0);
        EXPECT_FALSE(asCrusher(*engine).quantising()) << id;
        engine->setParameter(0, 5.0f, 0);
        EXPECT_EQ(asCrusher(*engine).scale(), 8388608.0f);  // steps of 2^-23
    }
    // Scales do not grow in step with the index: 0 gives 2, 7 gives 4, 1 gives 8 and 2 gives 128,
    // while 23 gives 2^22, half the scale of index 5. Code must go through scaleFor rather than
    // compare indexes.
    EXPECT_EQ(BitCrusherEngine::scaleFor(7), 4.0f);
    EXPECT_EQ(BitCrusherEngine::scaleFor(23), 4194304.0f);
}

TEST(BitCrusher, QuantiserRoundsHalfUpAndTheKneeBendsAbove02)
{
    // Downsample 44100 at 44.1 kHz without the anti-alias cascade: the
    // re-sampler passes every sample, kResampleLatency samples late.
    auto engine = makeEngine(330);
    prepare(*engine, 44100.0f, 1);
    engine->setParameter(2, 0.0f, 0);
    engine->setParameter(1, 44100.0f, 0);
    engine->setParameter(3, 0.0f, 0);
    // Several inputs sit on or near a half step. At S = 8, 0.0625 × 8 + 0.5 = 1 gives 0.125, but
    // -0.0625 × 8 + 0.5 = 0 gives 0, so ties go upwards and not away from zero. 0.1875 becomes
    // 0.25, which then meets the knee.
    const float xs[16] = {0.0625f, -0.0625f, 0.06f, 0.07f, 0.18f, -0.18f, 0.1875f, 0.19f,
                          -0.19f, 0.15f, 0.01f, -0.01f, 0.124f, 0.126f, -0.126f, 0.0f};
    for (int32_t k : {0, 7, 1, 2}) {  // S = 2, 4, 8, 128
        engine->setParameter(0, float(k), 0);
        engine->reset();
        const double scale = BitCrusherEngine::scaleFor(k);
        dsp::SignalBuffer in[1], out[1];
        std::vector<float> y;
        // Three equal blocks give 48 output samples. The comparison starts at sample 16 plus the
        // latency, past the start-up, so kResampleLatency may be at most 16 before the index
        // leaves y.
        for (int b = 0; b < 3; ++b) {
            in[0].setFromBlock(xs);
            engine->process(out, in, 0);
            y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
        }
        // Block 1's samples leave kResampleLatency later, bent by the knee
        // where the grid puts them above 0.2.
        dsp::SoftClipper knee;
        knee.setShape(dsp::SoftClipper::kQuadraticKnee, 2.0f, -2.0f, 0.2f, -0.2f);
        for (int n = 0; n < 16; ++n) {
            const double q = std::floor(double(xs[n]) * scale + 0.5) / scale;
            EXPECT_NEAR(y[size_t(16 + n + BitCrusherEngine::kResampleLatency)], knee.shapeSample(float(q)), 1e-9)
                << k << " " << n;
        }
    }
    dsp::SoftClipper knee;
    knee.setShape(dsp::SoftClipper::kQuadraticKnee, 2.0f, -2.0f, 0.2f, -0.2f);
    EXPECT_LT(knee.shapeSample(0.3f), 0.3f);  // Drive 0 still bends above 0.2
    EXPECT_EQ(knee.shapeSample(0.19f), 0.19f);
    // The knee bends from slope 1 at 0.2 to slope 0 at the limit 2, an average slope of one half.
    // Climbing the remaining 1.8 thus takes 3.6 of input, and 0.2 + 3.6 = 3.8 is where the limit
    // is reached.
    EXPECT_EQ(knee.shapeSample(3.8f), 2.0f);
}

TEST(BitCrusher, DownsamplePicksTwoOrThreeSamplesPerBlock)
{
    auto engine = makeEngine(184);
    prepare(*engine, 44100.0f, 2);
    engine->setParameter(2, 0.0f, 0);
    engine->setParameter(1, 8000.0f, 0);
    // 8000 / 44100 = 0.1814 picks per input sample, or 2.90 per block of 16. A block can only hold
    // a whole number, so the count moves between 2 and 3 and only its average over many blocks
    // shows the ratio.
    EXPECT_NEAR(asCrusher(*engine).ratio(), 0.18140589f, 1e-6f);
    dsp::SignalBuffer in[2], out[2];
    int total = 0;
    for (int b = 0; b < 100; ++b) {
        in[0] = in[1] = enginetest::sineBlock(300.0f, 0.5f, 44100.0f, b);
        engine->process(out, in, 0);
        const int picks = asCrusher(*engine).lastPicks(0);
        EXPECT_TRUE(picks == 2 || picks == 3) << picks;
        total += picks;
    }
    EXPECT_NEAR(double(total) / 100.0, 16.0 * 0.18140589, 0.05);
    // Downsample 44100 at 44.1 kHz: r = 1.
    engine->setParameter(1, 44100.0f, 0);
    EXPECT_EQ(asCrusher(*engine).ratio(), 1.0f);
}

TEST(BitCrusher, LowHostRatesClampTheHalfRate)
{
    auto engine = makeEngine(330);
    prepare(*engine, 32000.0f, 2);
    engine->setParameter(1, 44100.0f, 0);
    // Without the clamp the ratio would be 44100 / 32000 = 1.38, more picks than input samples. At
    // 0.9 the effective rate is 28800 Hz and its half, 14400 Hz, stays under the host's Nyquist
    // limit of 16000 Hz.
    EXPECT_NEAR(asCrusher(*engine).ratio(), 0.9f, 1e-6f);
    engine->setParameter(2, 0.0f, 0);
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 50; ++b) {
        in[0] = in[1] = enginetest::sineBlock(1000.0f, 0.5f, 32000.0f, b);
        engine->process(out, in, 0);
        EXPECT_LE(asCrusher(*engine).lastPicks(0), BitCrusherEngine::kMaxPicks);
        EXPECT_LT(enginetest::peakOf(out, 2), 1.0f);
    }
    // The anti-alias corner stays below Nyquist: a stable low-pass.
    const dsp::BiquadCoefficients c = asCrusher(*engine).antialiasSection();
    // With the leading denominator coefficient at 1, a2 is the product of the two poles, so a size
    // of 1 or more would put a pole on or outside the unit circle.
    EXPECT_LT(std::fabs(c.a2), 1.0f);
    EXPECT_GT(c.b0, 0.0f);
}

TEST(BitCrusher, AntialiasCascadeIsMinus3dBAt92PercentOfTheHalfRate)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    auto engine = makeEngine(184);
    prepare(*engine, 44100.0f, 2);
    engine->setParameter(1, 8000.0f, 0);
    const dsp::BiquadCoefficients c = asCrusher(*engine).antialiasSection();
    std::string one;
    for (float v : {c.b0, c.b1, c.b2, c.a1, c.a2})
        one += " " + testsupport::referenceNumber(v);
    // 3680 Hz is 0.92 × 4000, with 4000 Hz as half of the 8000 Hz rate. The same section is
    // written three times for the cascade, so its loss and the tolerance both triple: 3 dB to 9
    // dB, 0.05 to 0.15.
    const std::string requests = "sos one 44100 1" + one + " 3680\nsos three 44100 3" + one + one + one + " 3680\n";
    const auto answers = testsupport::runPythonReference(enginetest::driveAmpScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    EXPECT_NEAR(answers.at("one")[0], -3.0, 0.05);
    EXPECT_NEAR(answers.at("three")[0], -9.0, 0.15);
}

}  // namespace

}  // namespace drive_engines_test
