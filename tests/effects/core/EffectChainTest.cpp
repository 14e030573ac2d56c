/*
 * Checks a chain by feeding it a rising ramp, so that the value of an output sample tells how late
 * it arrives. The fixture lends delay engines of known latency to fixed ids, and makeSlot turns
 * such an id into an engine, so the creators have to be registered before a slot is made. Slots
 * then go into the chain, and blocks of 16 samples run through process or processWithTaps.
 * Expected values are the same ramp read some samples earlier, which covers delay, switching, taps
 * and summed latencies with one comparison.
 */
#include "effects/core/EffectChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/core/DummyEngine.h"
#include "effects/core/EngineOwner.h"
#include "tests/effects/core/TestEngines.h"

namespace {

using racktest::DelayEngine;

// Ids of the type table lent to delay engines of chosen latencies.
constexpr int32_t kLatency0 = 182;
constexpr int32_t kLatency1 = 185;
constexpr int32_t kLatency3 = 180;
constexpr int32_t kLatency16 = 186;
constexpr int32_t kLatency31 = 187;
constexpr int32_t kLatency32 = 188;

// Keeps the engines a chain gives up alive until the end of the test, so that their addresses can
// still be compared after a replacement.
class Collector : public EngineOwner
{
public:
    ~Collector() override
    {
        // Ownership passes to this list with deferDelete; an engine handed over twice would be
        // deleted twice here.
        for (EffectEngine* e : engines)
            delete e;
    }
    void deferDelete(EffectEngine* engine) override { engines.push_back(engine); }
    std::vector<EffectEngine*> engines;
};

class EffectChainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const EngineCreator creators[] = {
            {kLatency0, &racktest::createDelay<0>},   {kLatency1, &racktest::createDelay<1>},
            {kLatency3, &racktest::createDelay<3>},   {kLatency16, &racktest::createDelay<16>},
            {kLatency31, &racktest::createDelay<31>}, {kLatency32, &racktest::createDelay<32>},
        };
        registerEngineCreators(creators);
        // One channel in and out, which is why run() fills and reads channel 0 alone.
        chain.setFormat(44100.0f, 1, 1);
    }
    void TearDown() override { clearEngineCreators(); }

    // Appends an engine behind the slots already there. State and format are set on the engine
    // before the chain takes the slot. The result is null if the id did not give a DelayEngine.
    DelayEngine* add(int32_t id, bool bypassed = false)
    {
        dsp::RackSlot slot = EffectChain::makeSlot(id);
        slot.engine->setActiveState(bypassed ? 0 : 1);
        // The input count is passed for the outputs too, so an engine added this way is not asked
        // to widen.
        slot.engine->setSampleRate(chain.sampleRate, chain.inChannels, chain.inChannels);
        EXPECT_TRUE(chain.insertSlot(chain.slotCount(), slot));
        return dynamic_cast<DelayEngine*>(slot.engine);
    }

    // Runs `blocks` blocks of the ramp x[n] = n + 1 through the chain (mono);
    // before block b, `before(b)` may switch things.
    template <class Before>
    std::vector<float> run(int blocks, Before before)
    {
        // The ramp starts again at 1 with each call while the same chain is used on, so the tests
        // here call this once per chain.
        std::vector<float> out;
        dsp::SignalBuffer in[2], result[2];
        for (int b = 0; b < blocks; ++b) {
            // Called ahead of the block's processing: a switch made at b takes effect from sample
            // 16 * b on.
            before(b);
            for (int k = 0; k < 16; ++k)
                in[0][k] = float(16 * b + k + 1);
            chain.process(result, in, 0, nullptr);
            for (int k = 0; k < 16; ++k)
                out.push_back(result[0][k]);
        }
        return out;
    }
    std::vector<float> run(int blocks)
    {
        return run(blocks, [](int) {});
    }

    // The value expected of input sample n, with zeros before the start. For a delay of 3, ramp(n
    // - 3) gives 0, 0, 0, 1, 2 and so on. Starting at 1 keeps the first sample apart from silence,
    // and the small whole numbers are exact in a float, so tests can compare with equality.
    static float ramp(int n) { return n < 0 ? 0.0f : float(n + 1); }

    EffectChain chain;
};

TEST_F(EffectChainTest, BypassedSlotsDelayByTheirLatency)
{
    struct Case
    {
        int32_t id, delay;
    };
    // 1 to 31 samples are matched; 0 and 32 pass undelayed.
    for (const Case& c : {Case{kLatency1, 1}, Case{kLatency3, 3}, Case{kLatency16, 16},
                          Case{kLatency31, 31}, Case{kLatency0, 0}, Case{kLatency32, 0}}) {
        // A chain of its own for each case, so no other slot adds to the delay.
        EffectChain fresh;
        fresh.setFormat(44100.0f, 1, 1);
        dsp::RackSlot slot = EffectChain::makeSlot(c.id);
        slot.engine->setActiveState(0);
        fresh.insertSlot(0, slot);
        dsp::SignalBuffer in[2], out[2];
        // Six blocks are 96 samples, so delays that reach over a block boundary, such as 31, show
        // up in several blocks.
        for (int b = 0; b < 6; ++b) {
            for (int k = 0; k < 16; ++k)
                in[0][k] = ramp(16 * b + k);
            fresh.process(out, in, 0, nullptr);
            for (int k = 0; k < 16; ++k)
                ASSERT_EQ(out[0][k], ramp(16 * b + k - c.delay)) << "id " << c.id << " sample " << 16 * b + k;
        }
        // The engine itself was not run, so the delay seen above comes from the chain.
        EXPECT_EQ(dynamic_cast<DelayEngine*>(fresh.engineAt(0))->blocks, 0);
    }
}

TEST_F(EffectChainTest, SwitchingOffMidStreamContinuesWithoutAGap)
{
    DelayEngine* engine = add(kLatency3);
    const std::vector<float> out = run(8, [&](int b) {
        // Blocks 0 to 2 come from the engine and block 3 on from the chain. Sample 48, the first
        // after the switch, must be ramp(45) = 46; a ring that started empty would give 0.
        if (b == 3)
            engine->setActiveState(0);
    });
    // The engine delays by 3 while it runs; the rings take over with the same
    // delay, fed while the engine ran.
    for (int n = 0; n < int(out.size()); ++n)
        ASSERT_EQ(out[n], ramp(n - 3)) << n;
}

TEST_F(EffectChainTest, DummySlotIsAlwaysPassedBy)
{
    // 94 is the id replaceEngine leaves in an emptied slot. Lending it a real delay engine shows
    // that the chain goes by the id, even with the engine's active state at 1.
    const EngineCreator creators[] = {{94, &racktest::createDelay<5>}};
    registerEngineCreators(creators);
    DelayEngine* engine = add(94);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->activeState, 1);
    const std::vector<float> out = run(3);
    EXPECT_EQ(engine->blocks, 0);
    // Passed by like a switched-off engine: its reported latency is kept.
    for (int n = 0; n < int(out.size()); ++n)
        ASSERT_EQ(out[n], ramp(n - 5));
}

TEST_F(EffectChainTest, LatenciesAreSummedAcrossSlots)
{
    add(kLatency3);
    add(kLatency1, true);
    add(kLatency16);
    // 3 + 1 + 16: the switched-off slot counts as well, since the chain delays by its latency.
    // latencyBefore(2) covers slots 0 and 1, hence 4, and an index past the end gives the whole
    // sum.
    EXPECT_EQ(chain.totalLatency(), 20);
    EXPECT_EQ(chain.latencyBefore(0), 0);
    EXPECT_EQ(chain.latencyBefore(2), 4);
    EXPECT_EQ(chain.latencyBefore(99), 20);
    const std::vector<float> out = run(6);
    for (int n = 0; n < int(out.size()); ++n)
        ASSERT_EQ(out[n], ramp(n - 20)) << n;
}

TEST_F(EffectChainTest, PeakMeterReadsAndClears)
{
    add(kLatency0);
    // Two different floors: -1000 says there is no reading, -10000 says the meter ran and saw
    // silence.
    EXPECT_EQ(chain.readPeakDb(0), -1000.0f);  // metering off
    chain.setMetering(0, true);
    dsp::SignalBuffer in[2], out[2];
    chain.process(out, in, 0, nullptr);
    EXPECT_EQ(chain.readPeakDb(0), -10000.0f);  // silence
    // The meter takes the magnitude, so a negative sample counts: 20 * log10(0.5) = -6.0206.
    in[0][7] = -0.5f;
    chain.process(out, in, 0, nullptr);
    EXPECT_NEAR(chain.readPeakDb(0), -6.0206f, 1e-3f);
    EXPECT_EQ(chain.readPeakDb(0), -10000.0f);  // the read cleared it
    // A slot that does not exist reads like one with metering off.
    EXPECT_EQ(chain.readPeakDb(5), -1000.0f);
}

TEST_F(EffectChainTest, EmptyChainHandsItsInputToOutputAndTaps)
{
    EffectChain stereo;
    stereo.setFormat(44100.0f, 2, 2);
    dsp::SignalBuffer in[2], out[2], tapA[2], tapB[2];
    in[0].fill(1);
    for (int k = 0; k < 16; ++k)
        in[1][k] = 2.0f;
    // With no slots, tap positions 0 and 1000 both lie past the end, so both taps get what the
    // output gets.
    stereo.processWithTaps(out, tapA, tapB, in, 0, nullptr, 0, 1000);
    for (const dsp::SignalBuffer* pair : {out, tapA, tapB}) {
        EXPECT_EQ(pair[0][9], 1.0f);
        EXPECT_EQ(pair[1][9], 2.0f);
    }
}

TEST_F(EffectChainTest, TapsTakeTheSignalEnteringTheirSlot)
{
    add(kLatency3);
    add(kLatency1);
    dsp::SignalBuffer in[2], out[2], tapA[2], tapB[2];
    std::vector<float> a, b, o;
    for (int blk = 0; blk < 4; ++blk) {
        for (int k = 0; k < 16; ++k)
            in[0][k] = ramp(16 * blk + k);
        // Tap A is taken in front of slot 1, behind the delay of 3. Position 7 has no slot, so tap
        // B gets the output, 3 + 1 = 4 samples late.
        chain.processWithTaps(out, tapA, tapB, in, 0, nullptr, 1, 7);
        for (int k = 0; k < 16; ++k) {
            a.push_back(tapA[0][k]);
            b.push_back(tapB[0][k]);
            o.push_back(out[0][k]);
        }
    }
    for (int n = 0; n < 64; ++n) {
        ASSERT_EQ(a[n], ramp(n - 3)) << n;  // after the first slot
        ASSERT_EQ(b[n], ramp(n - 4)) << n;  // beyond the last: the output
        ASSERT_EQ(o[n], ramp(n - 4)) << n;
    }
}

TEST_F(EffectChainTest, SideChainReachesTheEngineAndItsMix)
{
    DelayEngine* engine = add(kLatency0);
    dsp::SignalBuffer in[2], out[2], sidechain[2];
    in[0].fill(1);
    for (int k = 0; k < 16; ++k)
        sidechain[0][k] = 0.25f;

    chain.process(out, in, 1, sidechain);  // side-chain off: the engine sees none
    EXPECT_EQ(engine->sidechainSeen, 0);

    chain.slot(0).sideChain = true;
    chain.process(out, in, 1, sidechain);
    EXPECT_EQ(engine->sidechainSeen, 1);
    EXPECT_EQ(engine->lastSidechain, 0.25f);
    EXPECT_EQ(out[0][4], 1.0f);  // mix 0: nothing added directly

    chain.slot(0).sideChainLevel = 2.0f;
    chain.process(out, in, 1, sidechain);
    // The level is a plain factor, not decibels: 1.0 + 2.0 * 0.25 = 1.5.
    EXPECT_EQ(out[0][4], 1.5f);
}

TEST_F(EffectChainTest, ReplaceHandsTheOldEngineOnAndKeepsSlotsInPlace)
{
    add(kLatency3);
    add(kLatency1);
    Collector owner;
    // Fetched before the call, because afterwards the slot holds the new engine.
    EffectEngine* old = chain.engineAt(0);
    // The last argument switches the new engine off, as the active state of 0 below shows; the
    // chain's sample rate is passed on to it.
    EffectEngine* made = chain.replaceEngine(owner, kLatency16, 0, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->activeState, 0);
    EXPECT_EQ(dynamic_cast<DelayEngine*>(made)->sampleRate, 44100.0f);
    EXPECT_EQ(chain.slot(0).latency, 16);
    EXPECT_EQ(chain.slot(0).engineId, kLatency16);
    ASSERT_EQ(owner.engines.size(), 1u);
    EXPECT_EQ(owner.engines[0], old);

    // An id without engine leaves an empty slot: the slot after it stays
    // second.
    EffectEngine* second = chain.engineAt(1);
    // Null is returned although the slot does get an engine, a DummyEngine, and the engine it held
    // still goes to the owner.
    EXPECT_EQ(chain.replaceEngine(owner, 84, 0, false), nullptr);
    EXPECT_EQ(chain.slotCount(), 2);
    EXPECT_EQ(chain.slot(0).engineId, 94);
    EXPECT_NE(dynamic_cast<DummyEngine*>(chain.engineAt(0)), nullptr);
    EXPECT_EQ(chain.engineAt(1), second);
    EXPECT_EQ(owner.engines.size(), 2u);

    // No slot 2 to replace.
    EXPECT_EQ(chain.replaceEngine(owner, kLatency3, 2, false), nullptr);
    EXPECT_EQ(owner.engines.size(), 2u);
}

// An engine that can turn one channel into two: left as is, right inverted.
class WideningEngine : public DelayEngine
{
public:
    WideningEngine() : DelayEngine(0) {}
    const EngineParamSpec* getParamInfo(EngineInfo& info) override
    {
        DelayEngine::getParamInfo(info);
        // Set after the base has filled in its description, so the rest of it stays as DelayEngine
        // reports it.
        info.widensToStereo = true;
        return kRows;
    }
    void setSampleRate(float, int32_t inputs, int32_t outputs) override
    {
        channels = inputs;
        outs = outputs;
    }
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t) override
    {
        out[0].copyFrom(in[0]);
        // The inverted right side appears only when going from one channel to two, which tells it
        // apart from a plain copy; otherwise the second input is passed on.
        for (int k = 0; k < 16; ++k)
            out[1][k] = outs == 2 && channels == 1 ? -in[0][k] : in[1][k];
    }
    int32_t outs = 1;
};

TEST_F(EffectChainTest, MonoToStereoWidensAtTheFirstCapableEngine)
{
    const EngineCreator creators[] = {{283, [](int32_t) -> EffectEngine* { return new WideningEngine; }}};
    registerEngineCreators(creators);
    EffectChain wide;
    DelayEngine* before = nullptr;
    {
        dsp::RackSlot first = EffectChain::makeSlot(kLatency0);
        dsp::RackSlot widening = EffectChain::makeSlot(283);
        dsp::RackSlot after = EffectChain::makeSlot(kLatency0);
        before = dynamic_cast<DelayEngine*>(first.engine);
        wide.insertSlot(0, first);
        wide.insertSlot(1, widening);
        wide.insertSlot(2, after);
    }
    // The format comes after the slots here and is spread over engines already in place: one
    // channel up to slot 1, two behind it.
    wide.setFormat(48000.0f, 1, 2);
    EXPECT_EQ(wide.widenAt, 1);
    EXPECT_EQ(before->channels, 1);
    EXPECT_EQ(dynamic_cast<DelayEngine*>(wide.engineAt(2))->channels, 2);
    dsp::SignalBuffer in[2], out[2];
    in[0].fill(1);
    wide.process(out, in, 0, nullptr);
    EXPECT_EQ(out[0][3], 1.0f);
    EXPECT_EQ(out[1][3], -1.0f);

    // Switched off, the widening slot copies its one channel to both.
    wide.engineAt(1)->setActiveState(0);
    // The right side now equals the left instead of its inverse, and slot 2 still gets two
    // channels.
    wide.process(out, in, 0, nullptr);
    EXPECT_EQ(out[1][3], 1.0f);
}

}  // namespace
