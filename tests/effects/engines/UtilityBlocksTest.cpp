// Blocks that no factory id reaches: the volume engine, the fractional
// picker, the block peak-hold gate and the random dropout generator, driven
// directly and checked against closed-form figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "effects/core/EngineInfo.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/engines/amp/AmpGateEngine.h"
#include "effects/engines/amp/DropoutGenerator.h"
#include "effects/engines/amp/PeakHoldGate.h"
#include "effects/engines/dynamics/DeEsserGainComputer.h"
#include "effects/engines/utility/FractionalPicker.h"
#include "effects/engines/utility/VolumeEngine.h"

namespace utility_blocks_test {

namespace {

using enginetest::constant;

// --- volume engine ---------------------------------------------------------

float settledGain(VolumeEngine& engine)
{
    dsp::SignalBuffer in[2] = {constant(1.0f), constant(1.0f)};
    dsp::SignalBuffer out[2];
    for (int b = 0; b < 2000; ++b)
        engine.process(out, in, 0);
    EXPECT_EQ(out[0][0], out[1][15]);
    return out[0][0];
}

TEST(VolumeEngine, TravelRunsInDecibelsAndMutesAtTheBottomOfADeepRange)
{
    struct Case
    {
        float volume, minVolume;
        float gainDb;  // NaN: muted
    };
    const Case cases[] = {
        {0.0f, -36.0f, NAN},   {0.0f, -48.0f, NAN},     {0.0f, -35.0f, -35.0f},
        {0.99f, -48.0f, NAN},  {2.0f, -48.0f, -47.04f}, {50.0f, -30.0f, -15.0f},
        {100.0f, -48.0f, 0.0f}, {0.99f, -30.0f, -29.703f},  // a shallow range never mutes
    };
    for (const Case& c : cases) {
        std::unique_ptr<EffectEngine> engine(createVolumeEngine());
        ASSERT_NE(engine, nullptr);
        auto& volume = static_cast<VolumeEngine&>(*engine);
        engine->setSampleRate(44100.0f, 2, 2);
        engine->setParameter(VolumeEngine::kMinVolume, c.minVolume, 0);
        engine->setParameter(VolumeEngine::kVolume, c.volume, 0);
        const float gain = settledGain(volume);
        if (std::isnan(c.gainDb)) {
            EXPECT_EQ(volume.gain().target, 0.0f) << c.volume << " " << c.minVolume;
            EXPECT_EQ(gain, 0.0f);
        } else {
            EXPECT_NEAR(20.0f * std::log10(gain), c.gainDb, 0.01f) << c.volume << " " << c.minVolume;
        }
    }
    // −15 dB as a linear gain.
    VolumeEngine half;
    half.setParameter(VolumeEngine::kVolume, 50.0f, 0);
    EXPECT_NEAR(half.gain().target, 0.17783f, 1e-5f);
}

TEST(VolumeEngine, ANewEnginePassesItsInputAtUnity)
{
    std::unique_ptr<EffectEngine> engine(createVolumeEngine());
    enginetest::prepare(*engine, 44100.0f, 2);
    dsp::SignalBuffer in[2] = {constant(0.5f), constant(-0.25f)};
    dsp::SignalBuffer out[2];
    engine->process(out, in, 0);
    EXPECT_EQ(out[0][3], 0.5f);
    EXPECT_EQ(out[1][3], -0.25f);
}

TEST(VolumeEngine, TableConversionsAndChannels)
{
    VolumeEngine engine;
    EngineInfo info;
    const EngineParamSpec* rows = engine.getParamInfo(info);
    ASSERT_EQ(info.paramCount, 2);
    EXPECT_STREQ(rows[0].name, "Volume");
    EXPECT_STREQ(rows[1].name, "Min Volume");
    EXPECT_EQ(info.group, 5);
    EXPECT_FALSE(info.widensToStereo);
    EXPECT_EQ(info.latency, 0);

    // The normalized call forwards its plain value; convertOnly applies nothing.
    EXPECT_FLOAT_EQ(engine.setParameterNormalized(VolumeEngine::kMinVolume, 0.5f, 1), -29.0f);
    EXPECT_EQ(engine.rangeDb(), -30.0f);
    EXPECT_FLOAT_EQ(engine.setParameterNormalized(VolumeEngine::kMinVolume, 0.0f, 0), -48.0f);
    EXPECT_EQ(engine.rangeDb(), -48.0f);
    EXPECT_FLOAT_EQ(engine.setParameter(VolumeEngine::kVolume, 150.0f, 0), 1.0f);  // clamped
    EXPECT_EQ(engine.setParameter(7, 1.0f, 0), -1.0f);

    // One channel: the second output block stays as it was.
    engine.setSampleRate(48000.0f, 1, 1);
    dsp::SignalBuffer in[2] = {constant(1.0f), constant(1.0f)};
    dsp::SignalBuffer out[2] = {constant(9.0f), constant(9.0f)};
    engine.process(out, in, 0);
    EXPECT_EQ(out[0][0], 1.0f);
    EXPECT_EQ(out[1][0], 9.0f);
}

// --- fractional picker -----------------------------------------------------

TEST(FractionalPicker, StepsRepeatOrSkipInputSamples)
{
    std::vector<float> src(64);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = float(i);
    struct Case
    {
        float step;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {2.5f, {0, 2, 5, 7, 10, 12, 15, 17}},
        {1.0f, {0, 1, 2, 3, 4, 5, 6, 7}},
        {0.5f, {0, 0, 1, 1, 2, 2, 3, 3}},
        {1.0f / 3.0f, {0, 0, 0, 1, 1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        FractionalPicker picker{0.0f, c.step};
        std::vector<float> dst(c.expected.size(), -1.0f);
        picker.pick(dst.data(), src.data(), int32_t(dst.size()));
        EXPECT_EQ(dst, c.expected) << c.step;
        EXPECT_LT(picker.phase, 1.0f);
    }
}

TEST(FractionalPicker, PhaseCarriesReadIndexRestartsAndValuesCopyBitForBit)
{
    // 0.5 then 0.5: the second call starts over at src[0] but one step late.
    FractionalPicker picker{0.0f, 0.75f};
    float src[4] = {10, 11, 12, 13};
    float dst[3];
    picker.pick(dst, src, 3);  // phases 0, .75, .5 → reads 0, 0, 1; phase .25
    EXPECT_EQ(dst[0], 10.0f);
    EXPECT_EQ(dst[1], 10.0f);
    EXPECT_EQ(dst[2], 11.0f);
    EXPECT_FLOAT_EQ(picker.phase, 0.25f);
    picker.pick(dst, src, 2);  // phase .25 → reads 0, then 1
    EXPECT_EQ(dst[0], 10.0f);
    EXPECT_EQ(dst[1], 11.0f);

    for (int32_t count : {0, -3}) {
        const float before = picker.phase;
        dst[0] = 7.0f;
        picker.pick(dst, src, count);
        EXPECT_EQ(picker.phase, before);
        EXPECT_EQ(dst[0], 7.0f);
    }

    // A NaN payload and a negative zero survive unchanged.
    const uint32_t words[2] = {0x7FC01234u, 0x80000000u};
    uint32_t out[2] = {};
    FractionalPicker copier{0.0f, 1.0f};
    copier.pick(out, words, 2);
    EXPECT_EQ(out[0], words[0]);
    EXPECT_EQ(out[1], words[1]);

    // A step no float phase can count with writes nothing instead of looping.
    FractionalPicker wild{0.0f, 1e30f};
    dst[0] = 7.0f;
    wild.pick(dst, src, 3);
    EXPECT_EQ(dst[0], 7.0f);
}

// --- peak-hold gate ----------------------------------------------------------

TEST(PeakHoldGate, DefaultsAndTheAttackCurve)
{
    PeakHoldGate gate;
    EXPECT_NEAR(gate.attackCoefficient(), 0.09915820f, 1e-7f);
    EXPECT_NEAR(gate.releaseFactor(), 0.99947798f, 1e-7f);
    EXPECT_EQ(gate.holdLength(), 4410);
    EXPECT_NEAR(gate.thresholdLevel(), 0.0031622776f, 1e-9f);

    gate.reset();
    dsp::SignalBuffer& gains = gate.process(gate.gainBlock(), constant(1.0f));
    for (int n = 0; n < dsp::kBlockSize; ++n)
        EXPECT_NEAR(gains[n], 1.0 - std::pow(0.9008418, n + 1), 2e-6) << n;
    EXPECT_NEAR(gains[1], 0.1884840f, 1e-6f);
    for (int b = 0; b < 200; ++b)
        gate.process(gate.gainBlock(), constant(1.0f));
    EXPECT_LT(gate.getGain(), 1.0f);
    EXPECT_GT(gate.getGain(), 0.9999f);
}

TEST(PeakHoldGate, HoldsForTheHoldLengthThenReleasesToZero)
{
    PeakHoldGate gate;
    gate.setSampleRate(44100.0f);
    gate.reset();
    dsp::SignalBuffer out;
    const dsp::SignalBuffer loud = constant(0.5f);
    gate.process(out, loud);
    // A peak equal to the threshold level counts as quiet.
    const dsp::SignalBuffer quiet = constant(gate.thresholdLevel());
    int closedOn = 0;
    for (int b = 1; b <= 400 && closedOn == 0; ++b) {
        const float before = gate.getGain();
        gate.process(out, quiet);
        if (out[0] < before)
            closedOn = b;
    }
    EXPECT_EQ(closedOn, 276);
    // Released gains fall by kr per sample and end at exactly 0.
    for (int b = 0; b < 2000; ++b)
        gate.process(out, constant(0.0f));
    EXPECT_EQ(gate.getGain(), 0.0f);

    // Just above the threshold opens the gate.
    gate.process(out, constant(std::nextafter(gate.thresholdLevel(), 1.0f)));
    EXPECT_GT(gate.getGain(), 0.0f);
}

TEST(PeakHoldGate, AZeroHoldStillOpensOnLoudBlocks)
{
    PeakHoldGate gate;
    gate.setHold(0.0f);
    gate.reset();
    dsp::SignalBuffer out;
    gate.process(out, constant(1.0f));
    EXPECT_GT(out[15], out[0]);  // rising: open
    const float open = gate.getGain();
    gate.process(out, constant(0.0f));
    EXPECT_LT(gate.getGain(), open);  // the next quiet block closes it
}

TEST(PeakHoldGate, SettersRecomputeAtTheStoredRate)
{
    PeakHoldGate gate;
    gate.setSampleRate(48000.0f);
    gate.setAttack(0.01f);
    gate.setRelease(0.5f);
    gate.setHold(0.25f);
    gate.setThreshold(-20.0f);
    EXPECT_NEAR(gate.attackCoefficient(), 1.0 - std::pow(10.0, -2.0 / 480.0), 1e-6);
    EXPECT_NEAR(gate.releaseFactor(), std::pow(10.0, -2.0 / 24000.0), 1e-7);
    EXPECT_EQ(gate.holdLength(), 12000);
    EXPECT_NEAR(gate.thresholdLevel(), 0.1f, 1e-7f);
    gate.setSampleRate(96000.0f);
    EXPECT_EQ(gate.holdLength(), 24000);
}

// --- dropout generator -------------------------------------------------------

struct SharedStateGuard
{
    uint32_t saved = dsp::sharedRandomState.load();
    ~SharedStateGuard() { dsp::sharedRandomState.store(saved); }
};

// Blocks until the state changes from `from`; answers their count.
int blocksInState(DropoutGenerator& generator, dsp::SignalBuffer* buffers, int32_t from)
{
    int blocks = 0;
    while (generator.state() == from && blocks < 10'000'000) {
        generator.process(buffers);
        ++blocks;
    }
    return blocks;
}

TEST(DropoutGenerator, RampsDownToAboutFifteenPercentAndHoldsThere)
{
    SharedStateGuard guard;
    DropoutGenerator generator;
    generator.setSampleRate(44100.0f, 2);
    dsp::SignalBuffer buffers[2] = {constant(1.0f), constant(1.0f)};
    // The first wait: 15 s, and the block that ends it passes unchanged.
    const int idle = blocksInState(generator, buffers, DropoutGenerator::kIdle);
    EXPECT_EQ(idle, 661500 / 16 + 1);
    EXPECT_EQ(buffers[0][15], 1.0f);

    const int down = blocksInState(generator, buffers, DropoutGenerator::kRampingDown);
    EXPECT_EQ(down, 235);
    EXPECT_NEAR(generator.level(), 0.1474f, 2e-4f);
    buffers[0] = constant(1.0f);
    buffers[1] = constant(1.0f);
    generator.process(buffers);
    EXPECT_NEAR(20.0f * std::log10(buffers[1][7]), -16.6f, 0.05f);
    EXPECT_EQ(buffers[0][0], buffers[1][15]);
}

// Held and idle times are drawn in seconds at the rate in force; the first
// wait is 661500 samples at any rate (15 s only at 44.1 kHz).
TEST(DropoutGenerator, HeldAndIdleTimesScaleWithTheRateButNotTheFirstWait)
{
    SharedStateGuard guard;
    dsp::sharedRandomState.store(12345u);
    struct Range
    {
        float rate;
        int32_t holdMin, holdMax, idleMin, idleMax;  // samples
    };
    const Range ranges[] = {{44100.0f, 26460, 48510, 441000, 617400}, {48000.0f, 28800, 52800, 480000, 672000}};
    for (const Range& r : ranges) {
        DropoutGenerator generator;
        generator.setSampleRate(r.rate, 1);
        dsp::SignalBuffer buffer = constant(1.0f);
        const int first = blocksInState(generator, &buffer, DropoutGenerator::kIdle);
        EXPECT_EQ(first, 661500 / 16 + 1) << r.rate;
        int32_t holdLo = INT32_MAX, holdHi = 0, idleLo = INT32_MAX, idleHi = 0;
        for (int dropout = 0; dropout < 40; ++dropout) {
            blocksInState(generator, &buffer, DropoutGenerator::kRampingDown);
            holdLo = std::min(holdLo, generator.counter());
            holdHi = std::max(holdHi, generator.counter());
            blocksInState(generator, &buffer, DropoutGenerator::kHeldDown);
            blocksInState(generator, &buffer, DropoutGenerator::kRampingUp);
            idleLo = std::min(idleLo, generator.counter());
            idleHi = std::max(idleHi, generator.counter());
            blocksInState(generator, &buffer, DropoutGenerator::kIdle);
        }
        EXPECT_GE(holdLo, r.holdMin);
        EXPECT_LE(holdHi, r.holdMax);
        EXPECT_GE(idleLo, r.idleMin);
        EXPECT_LE(idleHi, r.idleMax);
        // Many draws spread over the ranges.
        EXPECT_GT(holdHi - holdLo, (r.holdMax - r.holdMin) / 2);
        EXPECT_GT(idleHi - idleLo, (r.idleMax - r.idleMin) / 2);
    }
}

TEST(DropoutGenerator, NoChannelsLeavesBuffersAloneAndBadRatesAreRefused)
{
    SharedStateGuard guard;
    DropoutGenerator generator;
    generator.setSampleRate(44100.0f, 0);
    dsp::SignalBuffer buffer = constant(1.0f);
    blocksInState(generator, &buffer, DropoutGenerator::kIdle);
    blocksInState(generator, &buffer, DropoutGenerator::kRampingDown);
    EXPECT_EQ(generator.state(), DropoutGenerator::kHeldDown);
    EXPECT_EQ(buffer[0], 1.0f);

    const float step = generator.step();
    generator.setSampleRate(0.0f, 2);
    generator.setSampleRate(NAN, 2);
    EXPECT_EQ(generator.step(), step);
}

// --- stand-alone amp gate ---------------------------------------------------

TEST(AmpGateEngine, ACreatedGateHasTheDefaultsAndGatesLikeAnEmbeddedOne)
{
    std::unique_ptr<EffectEngine> created(createAmpGateEngine());
    ASSERT_NE(created, nullptr);
    auto& gate = static_cast<AmpGateEngine&>(*created);
    EXPECT_EQ(gate.core().sampleRate(), 44100.0f);
    EXPECT_NEAR(gate.core().openThreshold, 0.003981072f, 1e-9f);
    EXPECT_NEAR(gate.core().floorThreshold, 0.001f, 1e-9f);
    EXPECT_NEAR(gate.core().attackCoefficient(), 0.099158205f, 1e-8f);
    EXPECT_NEAR(gate.core().releaseCoefficient(), 0.00017402756f, 1e-10f);
    EXPECT_EQ(gate.core().holdLength(), 2205);
    EXPECT_EQ(gate.core().exponent, 0.6f);

    // The amplifier holds its gate by value; from the first reset on the two
    // must not differ by a bit over bursts, decays and silence.
    AmpGateEngine embedded;
    enginetest::prepare(*created, 44100.0f, 2);
    enginetest::prepare(embedded, 44100.0f, 2);
    for (int64_t b = 0; b < 3000; ++b) {
        const float amplitude = (b / 200) % 2 == 0 ? 0.5f * std::exp(-0.01f * float(b % 200)) : 0.0f;
        dsp::SignalBuffer in[2] = {enginetest::sineBlock(220.0f, amplitude, 44100.0f, b),
                                   enginetest::sineBlock(330.0f, amplitude, 44100.0f, b)};
        dsp::SignalBuffer a[2], e[2];
        created->process(a, in, 0);
        embedded.process(e, in, 0);
        ASSERT_EQ(std::memcmp(a, e, sizeof(a)), 0) << b;
    }
}

// --- de-esser detector set-up ---------------------------------------------

TEST(DeEsserDetector, ANewDetectorReducesNothingAndReRatesItsCoefficients)
{
    DeEsserDetector detector;
    EXPECT_EQ(detector.threshold, 1.0f);
    EXPECT_EQ(detector.slope, 1.0f);
    EXPECT_NEAR(detector.attackCoefficient(), 0.00020882945f, 1e-10f);
    EXPECT_NEAR(detector.releaseCoefficient(), 0.00020882945f, 1e-10f);
    detector.reset();
    for (float level : {0.0f, 0.5f, 1.0f, 4.0f, 1000.0f}) {
        float block[16];
        for (float& v : block)
            v = level;
        detector.process(block);
        EXPECT_EQ(detector.gain(), 1.0f) << level;
    }
    detector.setSampleRate(48000.0f);
    const double expected = 1.0 - std::pow(10.0, -2.0 / 24000.0);
    EXPECT_NEAR(detector.attackCoefficient(), expected, 1e-9);
    EXPECT_NEAR(detector.releaseCoefficient(), expected, 1e-9);
    EXPECT_NEAR(detector.attackCoefficient(), 0.00019186f, 1e-8f);
}

}  // namespace

}  // namespace utility_blocks_test
