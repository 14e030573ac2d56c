// The blend overdrive, the two bass drives and the tone-control preamp: their
// control laws, their analog designs against scipy's bilinear transform of
// the described polynomials, their paths and the delays they report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "effects/core/EngineInfo.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/PeripheryReference.h"
#include "effects/engines/amp/ToneControlPreampEngine.h"
#include "effects/engines/drive/BassPreampDriveEngine.h"
#include "effects/engines/drive/BlendOverdriveEngine.h"
#include "effects/engines/drive/DualPathBassDriveEngine.h"

namespace preamp_drive_test {

namespace {

using enginetest::prepare;

// The script requests further down repeat this rate as the literal text 44100 (centaur, harmonics,
// tcpre), and the treble tone test passes 44100.0f. A new rate has to be entered in those places
// too, or the engine and its reference would be computed at different rates.
constexpr float kRate = 44100.0f;

// Runs `blocks` blocks of a sine on both channels and answers channel 0.
std::vector<float> render(EffectEngine& engine, float hz, float amplitude, int blocks)
{
    // The block index starts at 0 in every call, so a second call on the same engine would not
    // continue the sine of the first. Callers that need a settled signal render once and cut the
    // start off the result.
    std::vector<float> y;
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < blocks; ++b) {
        in[0] = in[1] = enginetest::sineBlock(hz, amplitude, kRate, b);
        engine.process(out, in, 0);
        // The samples are appended before the next block overwrites out, so y ends up with blocks
        // times kBlockSize samples.
        y.insert(y.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
    }
    return y;
}

// --- blend overdrive

TEST(BlendOverdrive, CleanShareFallsWithDriveAndGainsGlideFromSilence)
{
    // The engine is used without prepare here: the gains must be 0 straight from the constructor,
    // before any block has run.
    BlendOverdriveEngine engine;
    EXPECT_EQ(engine.driveGain(), 0.0f);
    EXPECT_EQ(engine.levelGain(), 0.0f);
    dsp::SignalBuffer in[1], out[1];
    engine.process(out, in, 0);
    // The target is 2.5 and one block covers 4 % of the distance to it: 0 + 0.04 * (2.5 - 0) =
    // 0.1. A second process call before this line would change the expected value.
    EXPECT_NEAR(engine.driveGain(), 2.5f * 0.04f, 1e-6f);  // one block of glide
    engine.reset();
    EXPECT_NEAR(engine.driveGain(), 0.1f, 1e-6f);          // reset leaves the gains

    struct Case { float drive; float clean; };
    for (Case c : {Case{0.0f, 0.99f}, Case{5.0f, 0.5f}, Case{10.0f, 0.01f}}) {
        engine.setParameter(BlendOverdriveEngine::kDrive, c.drive, 0);
        EXPECT_NEAR(engine.cleanBlend(), c.clean, 1e-6f) << c.drive;
    }
    // Level 0: the volume pot at 100 Ω, small but not silent.
    engine.setParameter(BlendOverdriveEngine::kLevel, 0.0f, 0);
    // With v = 100 the numerator is 3.5e6 and the denominator 9900 * 168100 + 9.408e7 + 1.6856e7 =
    // 1.775e9, which gives about 0.00197. This is why the lower bound further down can be 0.0019.
    const float v = 100.0f;
    EXPECT_NEAR(engine.levelTarget(), 35000.0f * v / ((10000.0f - v) * (v + 168000.0f) + 9.408e7f + 168560.0f * v),
                1e-8f);
    EXPECT_GT(engine.levelTarget(), 0.0019f);
}

TEST(BlendOverdrive, StagesAreTheBilinearTransformOfTheDescribedFunctions)
{
    // The Python reference is optional in this test: without the modules it is skipped, while a
    // script that runs and fails is an error at the ASSERT on the answers.
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    const std::vector<double> band = enginetest::audioBand();
    std::string requests;
    // Each drive position gets an engine of its own, and all requests are collected into one
    // string so that the script is started once for the three of them.
    for (float n : {0.0f, 0.5f, 1.0f}) {
        BlendOverdriveEngine engine;
        engine.setParameter(BlendOverdriveEngine::kDrive, 10.0f * n, 0);
        using S = BlendOverdriveEngine;
        // n * 10 gives the tags 0, 5 and 10. The loop over the answers spells the same three
        // strings out, so a drive value added here needs its tag added there.
        const std::string tag = std::to_string(int(n * 10));
        // The sections go out as one cascade, so the response of their product is compared and not
        // that of each section. A change that moves gain from one section to the other passes as
        // long as the product stays the same.
        requests += enginetest::sosRequest("gainGot" + tag, kRate, {engine.section(S::kA0), engine.section(S::kA1)}, band);
        requests += enginetest::sosRequest("postGot" + tag, kRate, {engine.section(S::kM1), engine.section(S::kM2)}, band);
        requests += enginetest::sosRequest("cleanGot" + tag, kRate,
                                           {engine.section(S::kB0), engine.section(S::kB1), engine.section(S::kB2)}, band);
        // The number selects the reference function: 1 is compared with the gain stage, 2 with the
        // sections after it and 3 with the clean path. It stands before the drive tag in the key,
        // so drive 5 of the gain stage is want15 and drive 10 is want110.
        for (int which = 1; which <= 3; ++which)
            requests += "centaur want" + std::to_string(which) + tag + " 44100 " + testsupport::referenceNumber(n) + " " +
                        std::to_string(which) + enginetest::numbers(band) + "\n";
    }
    const auto answers = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const char* tag : {"0", "5", "10"}) {
        const auto& gain = answers.at(std::string("gainGot") + tag);
        const auto& post = answers.at(std::string("postGot") + tag);
        const auto& clean = answers.at(std::string("cleanGot") + tag);
        // The loop below indexes the answers by band position, so a short gain answer has to stop
        // the test here.
        ASSERT_EQ(gain.size(), band.size());
        for (size_t i = 0; i < band.size(); ++i) {
            SCOPED_TRACE(std::string("drive ") + tag + ", " + std::to_string(band[i]) + " Hz");
            // The gain stage's real pole is a matched first-order section:
            // it follows the analog pole where the bilinear one warps.
            EXPECT_NEAR(gain[i], answers.at(std::string("want1") + tag)[i], band[i] < 2000.0 ? 0.01 : 0.5);
            EXPECT_NEAR(post[i], answers.at(std::string("want2") + tag)[i], 0.01);
            EXPECT_NEAR(clean[i], answers.at(std::string("want3") + tag)[i], 0.01);
        }
    }
}

TEST(BlendOverdrive, ReportsTheDelayOfItsCascades)
{
    BlendOverdriveEngine engine;
    EngineInfo info;
    engine.getParamInfo(info);
    EXPECT_EQ(info.latency, engine.latency());
    // The lower bound is the fixed delay of the SIMD cascade itself; the filters' own delay can
    // only add to it. The upper bound of 15 is the delay an oversampler would bring.
    EXPECT_GE(info.latency, dsp::SimdBiquadCascade::kLatencySamples);
    EXPECT_LT(info.latency, 15);  // no oversampler behind it
    std::printf("blend overdrive latency %d samples\n", int(info.latency));
}

// --- dual-path bass drive

TEST(DualPathBassDrive, BlendZeroPassesTheDelayedCleanInputTimesTheLevel)
{
    DualPathBassDriveEngine engine;
    prepare(engine, kRate, 1);
    engine.setParameter(DualPathBassDriveEngine::kBlend, 0.0f, 0);
    engine.setParameter(DualPathBassDriveEngine::kLevel, 5.0f, 0);
    // The law fits (30^n - 1) * 0.12068965 with n = level / 10. Level 5 gives (5.477 - 1) * 0.1207
    // = 0.540, and level 10 gives 29 * 0.1207 = 3.5, the value the Mod test below counts on.
    const float level = (std::sqrt(30.0f) - 1.0f) * 0.12068965f;
    EXPECT_NEAR(engine.levelTarget(), level, 1e-6f);
    EngineInfo info;
    engine.getParamInfo(info);
    // The clean path has to be delayed by as much as the oversampled drive path takes, or the two
    // would comb when blended. The reported latency is therefore that of the 2x oversampler even
    // with Blend at 0.
    EXPECT_EQ(info.latency, dsp::Oversampler::kLatency2x);
    std::vector<float> x, y;
    dsp::SignalBuffer in[1], out[1];
    for (int b = 0; b < 600; ++b) {
        in[0] = enginetest::sineBlock(220.0f, 0.5f, kRate, b);
        engine.process(out, in, 0);
        // The input is copied after process has run, so the comparison relies on process leaving
        // its input buffer unchanged.
        x.insert(x.end(), in[0].samples(), in[0].samples() + 16);
        y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
    }
    const size_t d = size_t(info.latency);
    // The first 500 of the 600 blocks are left for the gains to settle, and the last 1600 samples
    // are compared. Starting at sample 8000 also keeps i - d from running below 0.
    for (size_t i = 500 * 16; i < y.size(); ++i)
        ASSERT_NEAR(y[i], x[i - d] * level, 1e-5f) << i;
}

TEST(DualPathBassDrive, ModPicksTheClipperPathAndCalibrationActsAtOnce)
{
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    // A 50 Hz tone driven far into both clippers: each path carries a square
    // wave at its clipper's limit (fundamental 4/π of it), through its own
    // voicing filters; E1 and E2 are flat at their centres.
    constexpr float f = 50.0f;
    // Indexed by the Mod position: 0 is the path with Mod at 0, 1 the path with Mod at 10. Values
    // are the level of the 50 Hz fundamental in dB.
    float got[2];
    for (int mod = 0; mod < 2; ++mod) {
        DualPathBassDriveEngine engine;
        prepare(engine, kRate, 1);
        engine.setParameter(DualPathBassDriveEngine::kDrive, 10.0f, 0);
        engine.setParameter(DualPathBassDriveEngine::kBlend, 10.0f, 0);
        engine.setParameter(DualPathBassDriveEngine::kMod, 10.0f * float(mod), 0);
        engine.setParameter(DualPathBassDriveEngine::kLevel, 10.0f, 0);  // 3.5
        // 3000 blocks are 48000 samples. The last 32768 are analysed, so the first 15232, about a
        // third of a second, are dropped along with the settling of gains and filters.
        const std::vector<float> y = render(engine, f, 10.0f, 3000);
        // The directory belongs to this pass of the loop and has to outlive the script run below,
        // which reads the file from it.
        testsupport::TempDir dir;
        ASSERT_TRUE(enginetest::writeFloat32(dir.file("y.f32"), {std::vector<float>(y.end() - 32768, y.end())}));
        // The 50 in the request is the tone frequency f written out; the two have to change
        // together.
        const auto a = testsupport::runPythonReference(enginetest::peripheryScript(),
                                                       "harmonics h " + dir.file("y.f32") + " 44100 50 1\n");
        ASSERT_TRUE(a.ok()) << a.error;
        got[mod] = float(a.at("h")[0]);
    }
    // The voicing filters at 50 Hz: path 1's 2800 Hz low-pass and matched
    // shelf (analog, scipy) and its −16.5 dB peak at 535 Hz; path 2's
    // 5700 Hz low-pass (−2 dB), +3.5 dB at 115 Hz and −1.8 dB at 700 Hz.
    const std::vector<double> at = {f};
    // Coefficients are in ascending powers of s. For a quadratic whose last coefficient is 1, the
    // corner is the square root of the first: sqrt(309492544) = 17592 rad/s is 2800 Hz, and
    // sqrt(1.2825783e9) = 35813 rad/s is 5700 Hz. The rate of 0 has no effect, because
    // functionRequest writes the rate for bilinear requests only.
    std::string requests =
        enginetest::functionRequest("analog", "p1a", 0, {309492544.0, 0, 0}, {309492544.0, 17592.4, 1.0}, at) +
        enginetest::functionRequest("analog", "p1c", 0, {11309.4, 0.4}, {11309.4, 1.0}, at) +
        enginetest::functionRequest("analog", "p2a", 0, {1.2825783e9}, {1.2825783e9, 64463.58, 1.0}, at);
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(a.ok()) << a.error;
    // The peak filters are evaluated with dsp::Biquad itself, so this share of the expectation
    // follows that class and not scipy.
    const auto peakDb = [](float gainDb, float hz, float q) {
        dsp::Biquad b;
        b.setPeak(gainDb, hz, q);
        return 20.0f * std::log10(b.magnitudeAt(f));
    };
    const float level = 20.0f * std::log10(3.5f);
    const float square = 20.0f * std::log10(4.0f / 3.14159265f);
    // All terms are in dB and add up. Before the filters path 1 stands at -4.4 (limit 0.6) + 2.1
    // (square wave) + 10.9 (level) = 8.5 dB. Path 2, with its limit of 0.4 and the -2 dB of its
    // low-pass, stands at 3.0 dB, so the two expectations differ clearly.
    const float path1 = 20.0f * std::log10(0.6f) + square + float(a.at("p1a")[0] + a.at("p1c")[0]) +
                        peakDb(-16.5f, 535.0f, 1.65f) + level;
    const float path2 = 20.0f * std::log10(0.4f) + square + float(a.at("p2a")[0]) - 2.0f +
                        peakDb(3.5f, 115.0f, 0.55f) + peakDb(-1.8f, 700.0f, 1.0f) + level;
    EXPECT_NEAR(got[0], path1, 0.3f);
    EXPECT_NEAR(got[1], path2, 0.3f);

    DualPathBassDriveEngine engine;
    engine.setParameter(DualPathBassDriveEngine::kGainCalibration, 36.0f, 0);
    // The parameter is in dB: 10^(36 / 20) = 63.0957. No block is processed in between, so a
    // calibration that glided to its value would fail here.
    EXPECT_NEAR(engine.calibration(), 63.0957f, 1e-3f);
}

// --- bass preamp drive

TEST(BassPreampDrive, DriveSetsTheStageGainAndTrebleMovesTheShelfCorner)
{
    struct DriveCase { float drive; float ohms; float gain; };
    // Both cases fit a gain of 1 + 330000 / ohms: 330000 / 3300 = 100 gives 101 at full drive, and
    // 330000 / 103300 = 3.1946 gives 4.1946 at zero. More drive means less resistance.
    for (DriveCase c : {DriveCase{0.0f, 103300.0f, 4.1946f}, DriveCase{10.0f, 3300.0f, 101.0f}}) {
        BassPreampDriveEngine engine;
        engine.setParameter(BassPreampDriveEngine::kDrive, c.drive, 0);
        // The static function takes the knob as 0..1 while setParameter takes 0..10, hence the
        // division.
        EXPECT_NEAR(BassPreampDriveEngine::driveResistance(c.drive / 10.0f), c.ohms, 0.01f);
        EXPECT_NEAR(engine.stageGain(), c.gain, 1e-3f);  // no glide
    }
    struct TrebleCase { float n; float hz; };
    // The corner is lowest with the knob in the middle and rises to eight times that, 5600 Hz,
    // towards both ends. The law depends on the distance from the middle, not on the direction.
    for (TrebleCase c : {TrebleCase{0.5f, 700.0f}, TrebleCase{0.0f, 5600.0f}, TrebleCase{1.0f, 5600.0f}})
        EXPECT_NEAR(BassPreampDriveEngine::trebleCorner(c.n), c.hz, 0.01f) << c.n;
    // Treble 5: the high shelf has gain 1 (with Bass 5 the dual shelf is flat).
    BassPreampDriveEngine engine;
    // No parameter has been set on this engine, so the flat response also fixes the default Bass
    // and Treble positions. The three frequencies lie below, at and above the 700 Hz corner.
    const dsp::Biquad& e1 = engine.filter(BassPreampDriveEngine::kE1);
    for (float hz : {40.0f, 700.0f, 10000.0f})
        EXPECT_NEAR(e1.magnitudeAt(hz), 1.0f, 1e-4f) << hz;
    engine.setParameter(BassPreampDriveEngine::kLevel, 0.0f, 0);
    // The target is exactly 0 at the bottom of this Level knob, where the blend overdrive keeps a
    // small remainder.
    EXPECT_EQ(engine.levelTarget(), 0.0f);
}

TEST(BassPreampDrive, VoicingDipAndDesignsFollowScipy)
{
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    BassPreampDriveEngine engine;
    // The grid has 2 Hz steps, well inside the 6 Hz tolerance on the dip's position. The general
    // band has only 8 points per decade, with neighbours at about 356 and 474 Hz, and would step
    // over the minimum.
    std::vector<double> fine;
    for (double hz = 300.0; hz <= 600.0; hz += 2.0)
        fine.push_back(hz);
    const dsp::BiquadCoefficients w3 = engine.filter(BassPreampDriveEngine::kW3).coefficients();
    const std::vector<double> band = enginetest::audioBand();
    // At s² = -1 / 1.410376e-7 the constant and square terms of both polynomials cancel. That is
    // 2663 rad/s or 424 Hz, and what remains is 0.0004278 / 0.0014618 = 0.293, or -10.7 dB. The
    // two dip checks below test these numbers.
    std::string requests = enginetest::sosRequest("dip", kRate, {w3}, fine) +
                           enginetest::sosRequest("w3", kRate, {w3}, band) +
                           enginetest::functionRequest("bilinear", "w3want", kRate, {1.0, 0.0004278, 1.410376e-7},
                                                       {1.0, 0.0014618, 1.410376e-7}, band);
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(a.ok()) << a.error;
    const auto& dip = a.at("dip");
    // Answers come back in the order of the requested frequencies, so one index serves both dip
    // and fine.
    const size_t lowest = size_t(std::min_element(dip.begin(), dip.end()) - dip.begin());
    EXPECT_NEAR(dip[lowest], -10.7, 0.1);
    EXPECT_NEAR(fine[lowest], 424.0, 6.0);
    for (size_t i = 0; i < band.size(); ++i)
        EXPECT_NEAR(a.at("w3")[i], a.at("w3want")[i], 0.01) << band[i];
}

TEST(BassPreampDrive, BlendZeroPassesTheDelayedCleanInput)
{
    BassPreampDriveEngine engine;
    prepare(engine, kRate, 1);
    EngineInfo info;
    engine.getParamInfo(info);
    EXPECT_EQ(info.latency, dsp::Oversampler::kLatency2x);
    engine.setParameter(BassPreampDriveEngine::kBlend, 0.0f, 0);
    engine.setParameter(BassPreampDriveEngine::kLevel, 10.0f, 0);  // 2
    std::vector<float> x, y;
    dsp::SignalBuffer in[1], out[1];
    for (int b = 0; b < 600; ++b) {
        in[0] = enginetest::sineBlock(330.0f, 0.5f, kRate, b);
        engine.process(out, in, 0);
        x.insert(x.end(), in[0].samples(), in[0].samples() + 16);
        y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
    }
    // The delay is written as the number 3 here, while the check above compares the reported
    // latency with Oversampler::kLatency2x. If that constant changes, this line has to follow.
    for (size_t i = 500 * 16; i < y.size(); ++i)
        ASSERT_NEAR(y[i], 2.0f * x[i - 3], 1e-5f) << i;
}

// --- tone-control preamp

TEST(ToneControlPreamp, NetworkMatchesAnIndependentTranscriptionAndScipy)
{
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    const std::vector<double> band = enginetest::audioBand();
    struct Case { float bass, treble; int32_t model; };
    // The knobs are given as 0..1. The cases cover the middle, both opposite extremes, an uneven
    // setting and both knobs full up, and each of the models 0, 1 and 2 appears at least once.
    const Case cases[] = {{0.5f, 0.5f, 0}, {0.0f, 1.0f, 0}, {1.0f, 0.0f, 1}, {0.2f, 0.8f, 2}, {1.0f, 1.0f, 1}};
    std::string requests;
    std::vector<std::vector<double>> mine;
    int k = 0;
    for (const Case& c : cases) {
        ToneControlPreampEngine engine;
        engine.setParameter(ToneControlPreampEngine::kModel, float(c.model), 0);
        engine.setParameter(ToneControlPreampEngine::kBass, 10.0f * c.bass, 0);
        engine.setParameter(ToneControlPreampEngine::kTreble, 10.0f * c.treble, 0);
        dsp::AnalogPolynomial num, den;
        // The static function yields the analog polynomials directly, while the engine above holds
        // the digital sections designed for the same setting. Checking both tells an error in the
        // network from one in the transform.
        ToneControlPreampEngine::toneNetwork(c.bass, c.treble, c.model, num, den);
        std::vector<double> coefficients;
        // Five coefficients make a fourth-order polynomial, the order that two biquad sections can
        // carry. Numerator first, then denominator, is the order in which the reference answers
        // them.
        for (int i = 0; i < 5; ++i)
            coefficients.push_back(num.coefficients[i]);
        for (int i = 0; i < 5; ++i)
            coefficients.push_back(den.coefficients[i]);
        mine.push_back(coefficients);
        const std::string tag = std::to_string(k++);
        requests += enginetest::sosRequest("got" + tag, kRate,
                                           {engine.toneSection(0, 0).coefficients(), engine.toneSection(0, 1).coefficients()},
                                           band);
        requests += "tcpre want" + tag + " 44100 " + testsupport::referenceNumber(c.bass) + " " +
                    testsupport::referenceNumber(c.treble) + " " + std::to_string(c.model) + enginetest::numbers(band) + "\n";
    }
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(a.ok()) << a.error;
    for (int i = 0; i < k; ++i) {
        SCOPED_TRACE(i);
        const auto& want = a.at("want" + std::to_string(i));
        const auto& got = a.at("got" + std::to_string(i));
        // An answer holds the ten coefficients followed by one response per frequency, which is
        // why the responses are read from index 10 on.
        ASSERT_EQ(want.size(), 10 + band.size());
        // The tolerance is relative because coefficients of different powers of s can differ by
        // many orders of magnitude. A reference coefficient of 0 leaves no tolerance at all and
        // has to be met exactly.
        for (int c = 0; c < 10; ++c)
            EXPECT_NEAR(mine[size_t(i)][size_t(c)], want[size_t(c)], 1e-5 * std::fabs(want[size_t(c)])) << c;
        for (size_t f = 0; f < band.size(); ++f)
            EXPECT_NEAR(got[f], want[10 + f], 0.05) << band[f];
    }
}

TEST(ToneControlPreamp, LevelKeepsItsPolarityFromTheFirstBlock)
{
    ToneControlPreampEngine engine;
    // A new engine plays at the law of the catalog's Level (5), inverted.
    EXPECT_FLOAT_EQ(engine.outputGain(), ToneControlPreampEngine::levelLaw(0.5f));
    EXPECT_LT(engine.outputGain(), 0.0f);
    EXPECT_NEAR(ToneControlPreampEngine::levelLaw(0.0f), -0.01f, 1e-7f);
    EXPECT_NEAR(ToneControlPreampEngine::levelLaw(1.0f), -0.99f, 1e-5f);
    dsp::SignalBuffer in[2], out[2];
    // Level goes up and back down, and the gain is checked after every block. Both ends of the law
    // are negative, so a glide between them stays below 0; one that started from 0 or from a
    // positive gain would flip the polarity on the way and fail.
    for (float level : {0.0f, 10.0f, 0.0f}) {
        engine.setParameter(ToneControlPreampEngine::kLevel, level, 0);
        for (int b = 0; b < 40; ++b) {
            engine.process(out, in, 0);
            ASSERT_LT(engine.outputGain(), 0.0f) << level << " " << b;
        }
    }
    engine.setParameter(ToneControlPreampEngine::kPreGain, -30.0f, 0);
    // Pre gain is in dB: 10^(-30 / 20) = 0.0316.
    EXPECT_NEAR(engine.inputTarget(), 0.0316228f, 1e-6f);
}

TEST(ToneControlPreamp, ModelsPlaceTheClipperAndScaleTheDrive)
{
    // Models 0 and 1 clip after the network, so a loud tone leaves bounded
    // by the clipper's limits (0.6 up, −0.4 down) times the (negative)
    // output gain; model 2 clips first (0.16, −0.24), and the network then
    // shapes the clipped wave's harmonics far past those limits.
    const auto loud = [](int32_t model) {
        ToneControlPreampEngine engine;
        prepare(engine, kRate, 1);
        engine.setParameter(ToneControlPreampEngine::kModel, float(model), 0);
        engine.setParameter(ToneControlPreampEngine::kPreGain, 30.0f, 0);
        engine.setParameter(ToneControlPreampEngine::kLevel, 10.0f, 0);
        std::vector<float> y = render(engine, 200.0f, 1.0f, 800);
        // Half of the 800 blocks is dropped as settling time. The remaining 6400 samples hold
        // about 29 periods of 200 Hz, enough for the extremes to be met.
        y.erase(y.begin(), y.begin() + 400 * 16);
        // The gain is read after rendering, so it is the one that has been reached and not the
        // value at the start.
        const float g = engine.outputGain();
        // The gain g is negative, so dividing by -g removes its size but keeps the inversion. A
        // wave clipped at 0.6 and -0.4 thus comes back with its top at 0.4 and its bottom at -0.6.
        return std::pair<float, float>(*std::max_element(y.begin(), y.end()) / -g,
                                       *std::min_element(y.begin(), y.end()) / -g);
    };
    for (int32_t model : {0, 1}) {
        const auto [top, bottom] = loud(model);
        EXPECT_NEAR(top, 0.4f, 0.02f) << model;   // the lower limit, inverted
        EXPECT_NEAR(bottom, -0.6f, 0.03f) << model;
    }
    const auto [top, bottom] = loud(2);
    EXPECT_GT(std::max(top, -bottom), 1.0f);

    // Small signals stay linear: model 1 is model 0's level × 0.7 times the
    // ratio of the two networks (resistances × 0.9).
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    // Indexed by model. Only the ratio of the two values is used, so the input level and the
    // default output gain cancel out.
    float rms[2];
    for (int32_t model : {0, 1}) {
        ToneControlPreampEngine engine;
        prepare(engine, kRate, 1);
        engine.setParameter(ToneControlPreampEngine::kModel, float(model), 0);
        const std::vector<float> y = render(engine, 1000.0f, 0.01f, 800);
        double sum = 0.0;
        // The start index 400 * 16 appears again in the divisor of the mean below; the two have to
        // stay equal.
        for (size_t i = 400 * 16; i < y.size(); ++i)
            sum += double(y[i]) * y[i];
        rms[model] = float(std::sqrt(sum / double(y.size() - 400 * 16)));
    }
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(),
                                                   "tcpre m0 44100 0.5 0.5 0 1000\ntcpre m1 44100 0.5 0.5 1 1000\n");
    ASSERT_TRUE(a.ok()) << a.error;
    // Index 10 is the first response after the ten coefficients, here the single requested
    // frequency of 1000 Hz. The 0.7 in the check adds -3.1 dB to this difference.
    const double ratioDb = a.at("m1")[10] - a.at("m0")[10];
    EXPECT_NEAR(20.0 * std::log10(rms[1] / rms[0]), 20.0 * std::log10(0.7) + ratioDb, 0.05);
}

TEST(ToneControlPreamp, RollOffIsTheMatchedFourteenKilohertzLowPass)
{
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    ToneControlPreampEngine engine;
    const dsp::OnePoleFilter& r = engine.rollOff(0);
    const std::vector<double> at = {1000.0, 5000.0, 14000.0};
    // The one-pole filter is sent as a biquad whose second-order terms are 0, in the order b0, b1,
    // b2, a1, a2. The reference is the analog 1 / (1 + τs), so the comparison has no bilinear
    // warping in it.
    const std::string requests =
        enginetest::sosRequest("got", kRate, {dsp::BiquadCoefficients {r.b0, r.b1, 0.0f, r.a1, 0.0f}}, at) +
        enginetest::functionRequest("analog", "want", 0, {1.0}, {1.0, ToneControlPreampEngine::kRollOffSeconds}, at);
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(a.ok()) << a.error;
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_NEAR(a.at("got")[i], a.at("want")[i], 0.5) << at[i];
    // This checks the analog reference, and with it the time constant: a corner at 14 kHz needs τ
    // = 1 / (2π * 14000), about 11.4 µs.
    EXPECT_NEAR(a.at("want")[2], -3.0, 0.1);  // τ puts the corner at 14 kHz
}

TEST(TrebleToneOverdrive, ToneMovesTheTrebleShelfThatTheBlendOverdriveFixes)
{
    // The shelf is (D + E s) / (D + G s): gain 1 at low frequencies, E / G far above both corners.
    struct Case
    {
        float tone;  // knob 0..10
        double e, g;
        double zero, pole;  // rad/s: D/E and D/G
    };
    // At tone 5 the zero lies at 4084 rad/s (650 Hz) and the pole at 5672 rad/s (903 Hz), so the
    // middle position already lifts the top by 404024.4 / 290924.4 = 1.39.
    const Case cases[] = {
        {5.0f, 404024.4, 290924.4, 1.65e9 / 404024.4, 1.65e9 / 290924.4},
        {0.0f, 209102.41, 478202.4, 7891.0, 3450.0},
        {10.0f, 580218.61, 84918.6, 2844.0, 19430.0},
    };
    for (const Case& c : cases) {
        const BlendOverdriveEngine::TrebleShelf shelf = BlendOverdriveEngine::trebleShelf(c.tone / 10.0f);
        EXPECT_NEAR(shelf.d, 1.65e9, 1e-6 * 1.65e9) << c.tone;
        EXPECT_NEAR(shelf.e, c.e, 1e-6 * c.e) << c.tone;
        EXPECT_NEAR(shelf.g, c.g, 1e-6 * c.g) << c.tone;
        EXPECT_NEAR(shelf.d / shelf.e, c.zero, 1e-3 * c.zero) << c.tone;
        EXPECT_NEAR(shelf.d / shelf.g, c.pole, 1e-3 * c.pole) << c.tone;
    }
    // These ratios are the shelf's gain at the top: a cut to 0.437 (-7.2 dB) at tone 0 and a lift
    // to 6.83 (+16.7 dB) at tone 10.
    EXPECT_NEAR(209102.41 / 478202.4, 0.437, 1e-3);
    EXPECT_NEAR(580218.61 / 84918.6, 6.83, 1e-2);

    // The factory hands over a raw pointer, which the unique_ptr then owns; the reference below is
    // valid only as long as created lives.
    std::unique_ptr<EffectEngine> created(createTrebleToneOverdriveEngine());
    ASSERT_NE(created, nullptr);
    // static_cast does no check at run time, so this relies on the factory really building a
    // TrebleToneOverdriveEngine.
    auto& treble = static_cast<TrebleToneOverdriveEngine&>(*created);
    BlendOverdriveEngine blend;
    // Both engines get the same rate and channel count, because digital coefficients can be
    // compared only when designed for the same rate.
    prepare(treble, 44100.0f, 2);
    prepare(blend, 44100.0f, 2);
    // Tone 5: its T is the blend overdrive's fixed network F, and it has no F.
    treble.setParameter(BlendOverdriveEngine::kTone, 5.0f, 0);
    // The coefficients are copied, so setting the tone to 10 later on does not alter what is
    // compared here.
    const dsp::BiquadCoefficients t = treble.section(BlendOverdriveEngine::kT);
    const dsp::BiquadCoefficients f = blend.section(BlendOverdriveEngine::kF);
    EXPECT_NEAR(t.b0, f.b0, 1e-6f);
    EXPECT_NEAR(t.b1, f.b1, 1e-6f);
    EXPECT_NEAR(t.b2, f.b2, 1e-6f);
    EXPECT_NEAR(t.a1, f.a1, 1e-6f);
    EXPECT_NEAR(t.a2, f.a2, 1e-6f);
    // The slot that this engine does not need has to pass its input through: b0 of 1 and no
    // feedback.
    const dsp::BiquadCoefficients none = treble.section(BlendOverdriveEngine::kF);
    EXPECT_EQ(none.b0, 1.0f);
    EXPECT_EQ(none.a1, 0.0f);
    // Everything before the treble network is the blend overdrive's.
    for (int32_t s : {BlendOverdriveEngine::kA0, BlendOverdriveEngine::kM1, BlendOverdriveEngine::kB0})
        EXPECT_EQ(treble.section(s).b0, blend.section(s).b0) << s;

    EngineInfo info;
    treble.getParamInfo(info);
    // Like the blend overdrive it reports the delay its cascades measure, not
    // an oversampler's 15 samples that it does not have.
    EXPECT_EQ(info.latency, treble.latency());
    EXPECT_LT(info.latency, 15);
    EXPECT_EQ(info.group, 1);
    EXPECT_FALSE(info.widensToStereo);

    // Tone 10 lifts the top by the shelf's 6.83 (times the fixed low-pass):
    // both channels alike.
    treble.setParameter(BlendOverdriveEngine::kTone, 10.0f, 0);
    treble.setParameter(BlendOverdriveEngine::kDrive, 0.0f, 0);
    dsp::SignalBuffer in[2], out[2];
    double energy[2] = {};
    for (int64_t b = 0; b < 2000; ++b) {
        in[0] = enginetest::sineBlock(1000.0f, 0.01f, 44100.0f, b);
        in[1] = in[0];
        treble.process(out, in, 0);
        // Blocks 0 to 1000 are left out while gains and filters settle; the energy is summed over
        // the remaining 999 blocks.
        if (b > 1000)
            for (int n = 0; n < 16; ++n) {
                energy[0] += out[0][n] * out[0][n];
                energy[1] += out[1][n] * out[1][n];
            }
    }
    // Two silent channels would be equal as well, so the energy has to be above 0 for the next
    // check to mean anything. That check can ask for exact equality because both channels receive
    // identical samples.
    EXPECT_GT(energy[0], 0.0);
    EXPECT_EQ(energy[0], energy[1]);
}

}  // namespace

}  // namespace preamp_drive_test
