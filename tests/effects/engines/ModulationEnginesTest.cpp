// The flanger, chorus and vibrato (one modulated-delay core), the phaser and
// the tremolo: delays fitted by numpy models, swings from a sine's
// instantaneous phase (scipy's hilbert), the phaser stage against scipy's
// bilinear transform, the tremolo against its divider model, and the sync
// and song-position rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/engines/EffectEngines.h"
#include "effects/core/EffectRack.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/chain/Preset.h"
#include "tests/support/PythonReference.h"
#include "effects/chain/SharedRes.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/modulation/ModulatedDelayEngines.h"
#include "effects/engines/modulation/PhaserEngine.h"
#include "effects/engines/modulation/TremoloEngine.h"

namespace modulation_engines_test {

namespace {

const std::string kScript = "/tests/effects/engines/data/modulation_reference.py";

template <class Engine>
std::unique_ptr<Engine> prepared(float rate = 44100.0f, int32_t inputs = 2, int32_t outputs = 2)
{
    auto engine = std::make_unique<Engine>();
    engine->createParamValues();
    engine->reset();
    engine->setActiveState(1);
    engine->setSampleRate(rate, inputs, outputs);
    return engine;
}

// Runs `blocks` blocks of input `source(sample, channel)`; answers both outputs.
std::vector<std::vector<float>> render(EffectEngine& engine, int64_t blocks, int64_t first,
                                       const std::function<float(int64_t, int32_t)>& source)
{
    std::vector<std::vector<float>> out(2);
    dsp::SignalBuffer in[2], o[2];
    for (int64_t b = 0; b < blocks; ++b) {
        for (int32_t c = 0; c < 2; ++c)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                in[c][n] = source((first + b) * dsp::kBlockSize + n, c);
        engine.process(o, in, 0);
        for (int c = 0; c < 2; ++c)
            out[size_t(c)].insert(out[size_t(c)].end(), o[c].samples(), o[c].samples() + dsp::kBlockSize);
    }
    return out;
}

float silence(int64_t, int32_t)
{
    return 0.0f;
}

// A noise burst of 256 samples (fixed seed), then silence.
float burst(int64_t n, int32_t)
{
    if (n >= 256)
        return 0.0f;
    uint32_t s = uint32_t(n) * 2654435761u + 12345u;
    s ^= s >> 13;
    s *= 1274126177u;
    return float(int32_t(s)) / 2147483648.0f * 0.5f;
}

// Depth 0: the flanger's wet path is a comb at sampleRate × Delay, feeding
// back 0.1 of the filtered delay output at Resonance 0.
TEST(Flanger, DepthZeroIsAFixedCombThatStillFeedsBack)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    auto flanger = prepared<FlangerEngine>();
    flanger->setParameter(FlangerEngine::kDepth, 0.0f, 0);
    flanger->setParameter(FlangerEngine::kDelay, 0.007f, 0);
    flanger->setParameter(FlangerEngine::kResonance, 0.0f, 0);
    flanger->setParameter(FlangerEngine::kMix, 100.0f, 0);
    flanger->setParameter(FlangerEngine::kOutLevel, 0.0f, 0);
    flanger->setParameter(FlangerEngine::kSpeed, 0.1f, 0);
    render(*flanger, 800, 0, silence);  // the smoothed delay and levels settle
    EXPECT_NEAR(flanger->core().lastDelay(0), 308.7f, 0.01f);
    // The voice low-pass follows the LFO, 0.15 octave per unit; at 0.1 Hz it
    // stays put over the burst's 46 ms.
    const float v = 2.0f * std::fabs(float(flanger->core().lfo(0).phase) * 0x1p-31f) - 1.0f;
    const float cutoff = 6000.0f * std::exp2(0.15f * v);
    testsupport::TempDir dir;
    const auto out = render(*flanger, 128, 0, burst);
    std::vector<float> x;
    for (int64_t n = 0; n < 128 * 16; ++n)
        x.push_back(burst(n, 0));
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("in.f32"), {x}));
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("out.f32"), {out[0]}));
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + kScript,
        "comb fit " + dir.file("in.f32") + " " + dir.file("out.f32") + " 44100 " +
            testsupport::referenceNumber(cutoff) + " 2.4 1\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    const auto& fit = answers.at("fit");
    EXPECT_NEAR(fit.at(0), 308.7, 0.051);  // delay, samples
    EXPECT_NEAR(fit.at(1), 0.1, 1e-9);     // feedback
    EXPECT_LT(fit.at(2), 1e-3);            // residual
}

// Depth 100: the delay swings between h/1.6 and h/0.4 (flanger and chorus)
// and between h/1.5 and 2h (vibrato); measured from the phase of a 50 Hz
// sine against the input, less the voice low-pass's group delay.
TEST(ModulatedDelay, FullDepthSwingsTheDelayAsSet)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ModulatedDelayEngine>()> make;
        float shortest, longest;  // samples at 44100 Hz, h = 4 ms (176.4)
        float lowPassHz, damping;
        bool wetOnly;
    };
    const Case cases[] = {
        {"chorus",
         [] {
             auto e = prepared<ChorusEngine>();
             e->setParameter(ChorusEngine::kSpeed, 0.5f, 0);
             e->setParameter(ChorusEngine::kDepth, 100.0f, 0);
             e->setParameter(ChorusEngine::kMix, 100.0f, 0);
             return std::unique_ptr<ModulatedDelayEngine>(std::move(e));
         },
         176.4f / 1.6f, 176.4f / 0.4f, 2300.0f, 2.0f, false},
        {"vibrato",
         [] {
             auto e = prepared<VibratoEngine>();
             e->setParameter(VibratoEngine::kSpeed, 0.9f, 0);
             e->setParameter(VibratoEngine::kDepth, 100.0f, 0);
             e->setParameter(VibratoEngine::kLevel, 100.0f, 0);
             return std::unique_ptr<ModulatedDelayEngine>(std::move(e));
         },
         176.4f / 1.5f, 2.0f * 176.4f, 10000.0f, 2.0f, true},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        auto engine = c.make();
        auto sine = [](int64_t n, int32_t) { return float(0.5 * std::sin(2.0 * M_PI * 50.0 * double(n) / 44100.0)); };
        render(*engine, 1000, 0, sine);
        const int64_t blocks = 6 * 2756;
        auto out = render(*engine, blocks, 1000, sine);
        std::vector<float> x, wet;
        for (int64_t n = 0; n < blocks * 16; ++n) {
            x.push_back(sine(1000 * 16 + n, 0));
            wet.push_back(c.wetOnly ? out[0][size_t(n)] : out[0][size_t(n)] - x.back());
        }
        ASSERT_TRUE(enginetest::writeFloat32(dir.file("x.f32"), {x}));
        ASSERT_TRUE(enginetest::writeFloat32(dir.file("y.f32"), {wet}));
        const auto answers = testsupport::runPythonReference(
            testsupport::sourceDir() + kScript,
            std::string("sweep d ") + dir.file("x.f32") + " " + dir.file("y.f32") + " 44100 50\n");
        ASSERT_TRUE(answers.ok()) << answers.error;
        // The low-pass ω²/(s² + dω s + ω²) delays a 50 Hz tone by d/ω seconds.
        const double lowPass = c.damping / (2.0 * M_PI * c.lowPassHz) * 44100.0;
        EXPECT_NEAR(answers.at("d").at(0) - lowPass, c.shortest, 0.02 * c.shortest) << c.name;
        EXPECT_NEAR(answers.at("d").at(1) - lowPass, c.longest, 0.02 * c.longest) << c.name;
    }
}

// A synced LFO follows the tempo and note only: one bar (T19 index 3) at
// 120 BPM is 0.5 Hz whatever Speed and the envelope push say.
TEST(ModulatedDelay, ASyncedLfoIgnoresSpeedAndTheEnvelope)
{
    auto flanger = prepared<FlangerEngine>();
    flanger->setTempo(120.0f);
    flanger->setParameter(FlangerEngine::kSyncNote, 3.0f, 0);
    flanger->setParameter(FlangerEngine::kSync, 1.0f, 0);
    flanger->setParameter(FlangerEngine::kSpeed, 7.0f, 0);
    flanger->setParameter(FlangerEngine::kDest, 1.0f, 0);     // envelope to speed
    flanger->setParameter(FlangerEngine::kAmount, 100.0f, 0);
    render(*flanger, 200, 0, [](int64_t n, int32_t) { return (n / 20) % 2 == 0 ? 0.9f : -0.9f; });
    const dsp::Lfo& lfo = flanger->core().lfo(0);
    const double hz = double(lfo.increment) * 2756.25 / 4294967296.0;
    EXPECT_NEAR(hz, 0.5, 0.0001);
    flanger->setParameter(FlangerEngine::kSync, 0.0f, 0);
    render(*flanger, 1, 200, silence);
    EXPECT_GT(double(flanger->core().lfo(0).increment) * 2756.25 / 4294967296.0, 7.0);
}

TEST(ModulatedDelay, APresetSetsTheSyncRowsThroughTheCatalogsRate)
{
    SharedRes::initialise();
    {
        Preset preset;
        ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_FLANGER"));
        EffectRack* rack = preset.getRack();
        dsp::SignalBuffer in[2], out[2];
        rack->processBlock(out, in, 0);
        auto* flanger = static_cast<FlangerEngine*>(rack->engineAt(0, 0));
        ASSERT_NE(flanger, nullptr);
        const ParamAddress rate = ParamAddress::slot(0, 0, "rate");
        ASSERT_TRUE(preset.setParameterSynced(rate, true));
        rack->processBlock(out, in, 0);
        // The catalog's synced default: index 8 of the note table, a quarter.
        EXPECT_EQ(flanger->core().lfo(0).tempoSync, 1);
        EXPECT_FLOAT_EQ(flanger->core().lfo(0).noteLength, 0.25f);
        EXPECT_FLOAT_EQ(flanger->core().lfo(1).noteLength, 0.25f);
    }
    SharedRes::deleteInstance();
}

TEST(ModulatedDelay, LevelsEnvelopeAndInputsAreAsSet)
{
    auto vibrato = prepared<VibratoEngine>();
    vibrato->setParameter(VibratoEngine::kLevel, 0.0f, 0);
    EXPECT_NEAR(vibrato->core().wet.target, 0.0251f, 0.00005f);
    EXPECT_NEAR(vibrato->core().envelopeCoef, 0.996664f, 1e-6f);

    // One input feeds both voices: with the shared LFO both outputs match.
    auto chorus = prepared<ChorusEngine>(44100.0f, 1, 2);
    chorus->setParameter(ChorusEngine::kMix, 100.0f, 0);
    chorus->setMono(1);
    const auto out = render(*chorus, 400, 0, burst);
    double e = 0.0;
    for (size_t n = 0; n < out[0].size(); ++n) {
        ASSERT_EQ(out[0][n], out[1][n]) << n;
        e += double(out[0][n]) * out[0][n];
    }
    EXPECT_GT(e, 1.0);
}

// The envelope can push the sweep to E = 1 while the LFO sits at −1: the
// delay stays bounded (divisor 0.05, the line less two samples) instead of
// running off to infinity and wrapping round the line.
TEST(ModulatedDelay, AFullEnvelopePushKeepsTheDelayInsideTheLine)
{
    auto flanger = prepared<FlangerEngine>();
    EXPECT_FLOAT_EQ(flanger->core().voiceDelay(0.007f, 1.0f, -1.0f), 44100.0f * 0.007f / 0.05f);
    EXPECT_FLOAT_EQ(flanger->core().voiceDelay(0.007f, 1.0f, -0.999f), 44100.0f * 0.007f / 0.05f);
    EXPECT_FLOAT_EQ(flanger->core().voiceDelay(0.05f, 1.0f, -1.0f), 16382.0f);
    flanger->setParameter(FlangerEngine::kDelay, 0.007f, 0);
    flanger->setParameter(FlangerEngine::kDepth, 100.0f, 0);
    flanger->setParameter(FlangerEngine::kDest, 0.0f, 0);
    flanger->setParameter(FlangerEngine::kAmount, 100.0f, 0);
    flanger->setParameter(FlangerEngine::kSpeed, 0.1f, 0);
    float longest = 0.0f;
    float pushed = 0.0f;
    dsp::SignalBuffer in[2] = {enginetest::constant(0.0f), enginetest::constant(0.0f)}, out[2];
    for (int b = 0; b < 2756 * 12; ++b) {
        in[0] = in[1] = enginetest::sineBlock(200.0f, 1.0f, 44100.0f, b);
        flanger->process(out, in, 0);
        longest = std::max(longest, flanger->core().lastDelay(0));
        pushed = std::max(pushed, flanger->core().lastPush());
        ASSERT_TRUE(std::isfinite(out[0][0]) && std::fabs(out[0][0]) < 20.0f) << b;
    }
    EXPECT_EQ(pushed, 1.0f);
    EXPECT_LE(longest, 16382.0f);
    EXPECT_GT(longest, 308.7f / 0.1f);
}

TEST(Phaser, TheStageIsTheBilinearNetworkAndItsAllPasses)
{
    EXPECT_NEAR(PhaserStage::timeConstant(-1.0f), 6.631651e-05f, 1e-10f);
    EXPECT_NEAR(PhaserStage::timeConstant(1.0f), 7.3439e-04f, 2e-8f);
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    testsupport::TempDir dir;
    std::string requests;
    for (float x : {-1.0f, 1.0f}) {
        PhaserStage stage;
        stage.setSampleRate(44100.0f);
        stage.feedback = 0.55f;
        std::vector<float> y;
        for (int b = 0; b < 256; ++b) {
            dsp::SignalBuffer in = enginetest::constant(0.0f), out;
            if (b == 0)
                in[0] = 0.001f;
            stage.process(out.samples(), in.samples(), x);
            y.insert(y.end(), out.samples(), out.samples() + 16);
        }
        const std::string key = x < 0.0f ? "bottom" : "top";
        ASSERT_TRUE(enginetest::writeFloat32(dir.file(key), {y}));
        requests += "phaser " + key + " " + dir.file(key) + " 44100 " +
                    testsupport::referenceNumber(PhaserStage::timeConstant(x)) + " 0.55 0.001\n";
    }
    const auto answers = testsupport::runPythonReference(testsupport::sourceDir() + kScript, requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    EXPECT_LT(answers.at("bottom").at(0), 1e-4);
    EXPECT_LT(answers.at("top").at(0), 1e-4);
}

TEST(Phaser, ResonanceLevelAndTheStartingValues)
{
    PhaserEngine fresh;
    // Defined before Resonance and Level are first set.
    EXPECT_FLOAT_EQ(fresh.stage(0).feedback, 0.2f);
    EXPECT_FLOAT_EQ(fresh.dryReduction(), 0.15f);

    auto phaser = prepared<PhaserEngine>();
    phaser->setParameter(PhaserEngine::kResonance, 100.0f, 0);
    EXPECT_FLOAT_EQ(phaser->stage(1).feedback, 0.9f);
    phaser->setParameter(PhaserEngine::kResonance, 0.0f, 0);
    EXPECT_FLOAT_EQ(phaser->stage(1).feedback, 0.2f);
    phaser->setParameter(PhaserEngine::kLevel, 100.0f, 0);
    EXPECT_FLOAT_EQ(phaser->wetTarget(), 1.0f);
    EXPECT_FLOAT_EQ(1.0f - phaser->dryReduction() * phaser->wetTarget(), 0.85f);

    // Level 0 passes the input unchanged once the wet gain has glided away.
    phaser->setParameter(PhaserEngine::kLevel, 0.0f, 0);
    auto sine = [](int64_t n, int32_t c) { return float(0.4 * std::sin(0.05 * double(n) + c)); };
    render(*phaser, 600, 0, sine);
    const auto out = render(*phaser, 50, 600, sine);
    for (size_t n = 0; n < out[0].size(); ++n)
        ASSERT_EQ(out[1][n], sine(600 * 16 + int64_t(n), 1)) << n;
}

TEST(Phaser, SongPositionMovesOnlySyncedLfos)
{
    auto free = prepared<PhaserEngine>();
    const int32_t before = free->lfo(0).phase;
    free->setSongPosition(6.0);
    EXPECT_EQ(free->lfo(0).phase, before);

    auto synced = prepared<PhaserEngine>();
    synced->setParameter(PhaserEngine::kSyncNote, 3.0f, 0);  // one bar
    synced->setParameter(PhaserEngine::kSync, 1.0f, 0);
    synced->setSongPosition(6.0);  // beats: 1.5 bars
    EXPECT_EQ(synced->lfo(0).phase, 0);
    const double p = 1.5 + double(0.35f);
    EXPECT_EQ(synced->lfo(1).phase, int32_t(uint32_t(int64_t((p - std::floor(p) - 0.5) * 4294901760.0))));
}

TEST(Tremolo, TheDividerFollowsTheLampAndCellModel)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy"));
    const auto answers = testsupport::runPythonReference(testsupport::sourceDir() + kScript,
                                                         "divider dark -1 1\ndivider lit 1 1\ndivider half 0.3 0.5\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    float r = 0.0f;
    EXPECT_EQ(TremoloEngine::dividerGain(0.7f, 0.0f, 1e6f, r), 1.0f);  // Intens 0
    EXPECT_NEAR(TremoloEngine::dividerGain(-1.0f, 1.0f, 1e9f, r), answers.at("dark").at(0), 1e-5);
    EXPECT_NEAR(answers.at("dark").at(0), 0.99701, 1e-5);
    EXPECT_NEAR(TremoloEngine::dividerGain(1.0f, 1.0f, 1e6f, r), answers.at("lit").at(0), 1e-5);
    EXPECT_NEAR(answers.at("lit").at(0), 0.0625, 1e-4);
    EXPECT_NEAR(TremoloEngine::dividerGain(0.3f, 0.5f, 1e6f, r), answers.at("half").at(0), 1e-5);
    // The cell recovers slowly: at most 10 kΩ more per block.
    TremoloEngine::dividerGain(-1.0f, 1.0f, 2000.0f, r);
    EXPECT_FLOAT_EQ(r, 12000.0f);
    TremoloEngine::dividerGain(1.0f, 1.0f, 12000.0f, r);  // and falls at once
    EXPECT_NEAR(r, 1999.8f, 0.1f);
}

TEST(Tremolo, GainSpeedPanningAndTheCellsRecovery)
{
    auto tremolo = prepared<TremoloEngine>();
    const auto ones = [](int64_t, int32_t) { return 1.0f; };
    // Intens 0: exactly unity gain once the gain filter has settled.
    auto settled = render(*tremolo, 2000, 0, ones);
    EXPECT_EQ(tremolo->targetGain(), 1.0f);
    EXPECT_NEAR(settled[0].back(), 1.0f, 1e-6f);
    EXPECT_NEAR(settled[1].back(), 1.0f, 1e-6f);

    // The default speed is the middle of the curve, 2.58 Hz: the gain's
    // strongest frequency at full depth.
    tremolo->setParameter(TremoloEngine::kIntens, 10.0f, 0);
    float previous = tremolo->cellResistance();
    std::vector<double> gain;
    dsp::SignalBuffer in[2] = {enginetest::constant(1.0f), enginetest::constant(1.0f)}, out[2];
    for (int b = 0; b < 2756 * 8; ++b) {
        tremolo->process(out, in, 0);
        gain.push_back(out[0][15]);
        ASSERT_LE(tremolo->cellResistance() - previous, TremoloEngine::kLargestRise + 0.5f) << b;
        previous = tremolo->cellResistance();
    }
    double best = 0.0, bestHz = 0.0;
    for (double hz = 1.0; hz < 5.0; hz += 0.005) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < gain.size(); ++i) {
            re += gain[i] * std::cos(2.0 * M_PI * hz * double(i) / 2756.25);
            im += gain[i] * std::sin(2.0 * M_PI * hz * double(i) / 2756.25);
        }
        if (re * re + im * im > best) {
            best = re * re + im * im;
            bestHz = hz;
        }
    }
    EXPECT_NEAR(bestHz, 2.58, 0.02);

    // Panning: left and right gains always add up to one.
    tremolo->setParameter(TremoloEngine::kPanning, 1.0f, 0);
    tremolo->setParameter(TremoloEngine::kWaveform, 1.0f, 0);
    const auto panned = render(*tremolo, 3000, 0, ones);
    for (size_t n = 0; n < panned[0].size(); ++n)
        ASSERT_NEAR(panned[0][n] + panned[1][n], 1.0f, 1e-5f) << n;
}

}  // namespace

}  // namespace modulation_engines_test
