// What the audio thread of a rack can count on: changes arrive at the start of
// a block, latencies are true in every block, samples that are not numbers
// never get in or out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effects/core/EffectChain.h"
#include "effects/core/EffectRack.h"
#include "foundation/Log.h"
#include "tests/effects/core/RackTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace racktest;

constexpr int32_t kSwitchedId = 290;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class RackHandOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerLatencyEngines();
        const EngineCreator switched{kSwitchedId, [](int32_t) -> EffectEngine* { return new SwitchedDelayEngine; }};
        registerEngineCreators({&switched, 1});
        setConsoleMode(false);
        setLogFolder(logs.path());
        rack = std::make_unique<EffectRack>();
        rack->setFormat(44100.0f, 2, 2);
        engine = static_cast<SwitchedDelayEngine*>(rack->insertEngine(kSwitchedId, 0, 0, false, nullptr));
        ASSERT_NE(engine, nullptr);
        settle(*rack);
    }
    void TearDown() override
    {
        rack.reset();
        setLogFolder("");
        clearEngineCreators();
    }

    std::string errorLog() const { return testsupport::readFile(logs.file("errlog.doc")); }

    // One impulse through a host block of 256; the sample it came out at.
    int32_t impulseDelay()
    {
        StereoSignal in;
        in.left.assign(256, 0.0f);
        in.right.assign(256, 0.0f);
        in.left[40] = 1.0f;
        const StereoSignal out = runHost(*rack, in, 256);
        for (size_t n = 0; n < out.left.size(); ++n)
            if (std::fabs(out.left[n]) > 0.5f)
                return int32_t(n) - 40;
        return -1;
    }

    testsupport::TempDir logs;
    std::unique_ptr<EffectRack> rack;
    SwitchedDelayEngine* engine = nullptr;
};

// Attached, a change waits for the next block and nothing else: the engine
// still has its old value until the audio thread takes the change.
TEST_F(RackHandOverTest, AttachedChangesArriveAtTheStartOfTheNextBlock)
{
    rack->attachAudioThread();
    const int calls = engine->parameterCalls;
    EXPECT_EQ(rack->setParameter(0, 0, 0, 7.0f, 0), 7.0f / 31.0f);
    EXPECT_EQ(rack->getNormalized(0, 0, 0), 7.0f / 31.0f);   // the store answers at once
    EXPECT_EQ(engine->parameterCalls, calls);
    EXPECT_EQ(rack->getLatency(), 0);
    EXPECT_EQ(impulseDelay(), 7);
    EXPECT_EQ(engine->parameterCalls, calls + 1);
    EXPECT_EQ(rack->getLatency(), 7);

    // convertOnly changes nothing, now or later.
    rack->setParameter(0, 0, 0, 3.0f, 1);
    EXPECT_EQ(impulseDelay(), 7);
    EXPECT_EQ(rack->droppedCommands(), 0u);
}

// A switch that moves an engine's latency is read back where it lands: the
// rack's latency is the measured delay in every block, and bypassing the
// slot keeps the delay (the bypass ring follows the new latency).
TEST_F(RackHandOverTest, LatencyFollowsSwitchesAndBypassShiftsNothing)
{
    struct Step
    {
        float latency;   // the engine's "Latency" row
        int32_t active;  // the slot's switch
    };
    const Step steps[] = {{0, 1}, {3, 1}, {3, 0}, {3, 1}, {12, 1}, {12, 0}, {0, 0}, {0, 1}};
    for (bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "attached" : "not attached");
        if (attached)
            rack->attachAudioThread();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.latency);
            rack->setParameter(0, 0, 0, step.latency, 0);
            rack->setSlotProperty(0, 0, EffectRack::kPropertyActive, float(step.active));
            const int32_t measured = impulseDelay();
            EXPECT_EQ(measured, int32_t(step.latency));
            EXPECT_EQ(rack->getLatency(), measured);
        }
    }
}

// The aux 1 path follows a latency change of an engine in the input chain:
// the return mixer's alignment is taken again with the new latency.
TEST_F(RackHandOverTest, ThePathsAreRealignedWhenALatencyChanges)
{
    setGlobal(*rack, kGlobalAux1Send, 0.0f);
    setGlobal(*rack, kGlobalAux1Level, 0.0f);
    rack->setSplit(0, 0);   // aux 1 taps before the switched engine
    rack->attachAudioThread();
    settle(*rack);
    for (float latency : {5.0f, 0.0f, 21.0f}) {
        rack->setParameter(0, 0, 0, latency, 0);
        StereoSignal in;
        in.left.assign(512, 0.0f);
        in.right.assign(512, 0.0f);
        in.left[100] = 1.0f;
        const StereoSignal out = runHost(*rack, in, 128);
        // Both paths meet at the input path's delay: one impulse of 2.
        EXPECT_NEAR(out.left[size_t(100 + latency)], 2.0f, 1e-4f) << latency;
        float elsewhere = 0.0f;
        for (size_t n = 0; n < out.left.size(); ++n)
            if (n != size_t(100 + latency))
                elsewhere = std::max(elsewhere, std::fabs(out.left[n]));
        EXPECT_LT(elsewhere, 1e-4f) << latency;
        EXPECT_EQ(rack->getLatency(), int32_t(latency));
    }
}

// NaNs and infinities of the host's input play as silence; the rest of the
// block plays; the count reaches the log in one line, from the control side.
TEST_F(RackHandOverTest, InputSamplesThatAreNotNumbersPlayAsSilence)
{
    rack->attachAudioThread();
    StereoSignal in;
    in.left.assign(256, 0.25f);
    in.right.assign(256, 0.25f);
    in.left[17] = kNaN;
    in.right[99] = std::numeric_limits<float>::infinity();
    in.left[200] = -std::numeric_limits<float>::infinity();
    const StereoSignal out = runHost(*rack, in, 64);
    for (size_t n = 0; n < out.left.size(); ++n) {
        ASSERT_TRUE(std::isfinite(out.left[n]) && std::isfinite(out.right[n])) << n;
        const bool bad = n == 17 || n == 200;
        EXPECT_NEAR(out.left[n], bad ? 0.0f : 0.25f, 1e-4f) << n;
    }
    EXPECT_NEAR(out.right[99], 0.0f, 1e-4f);
    EXPECT_EQ(rack->nonFiniteInputSamples(), 3u);
    EXPECT_TRUE(rack->reportFaults());
    EXPECT_NE(errorLog().find("3 input samples that were not numbers"), std::string::npos);
    EXPECT_FALSE(rack->reportFaults());   // said once
}

// The control side's upkeep reaches every engine in every row, and reports
// faults with it.
TEST_F(RackHandOverTest, IdleGivesEveryEngineItsIdleWorkAndReportsFaults)
{
    auto* second = static_cast<SwitchedDelayEngine*>(rack->insertEngine(kSwitchedId, 3, 0, false, nullptr));
    ASSERT_NE(second, nullptr);
    rack->attachAudioThread();
    StereoSignal in;
    in.left.assign(64, 0.25f);
    in.right.assign(64, 0.25f);
    in.left[5] = kNaN;
    runHost(*rack, in, 64);
    rack->idle();
    EXPECT_EQ(engine->idleCalls.load(), 1);
    EXPECT_EQ(second->idleCalls.load(), 1);
    EXPECT_NE(errorLog().find("1 input samples that were not numbers"), std::string::npos);
}

// An engine whose output stops being numbers is reset, gets its parameters
// again and passes silence for that block; the next block plays again.
TEST_F(RackHandOverTest, AnEngineThatBreaksIsResetAndSilencedForOneBlock)
{
    rack->setParameter(0, 0, 0, 2.0f, 0);   // a latency the reset must keep
    const int resets = engine->resets;
    const int calls = engine->parameterCalls;
    engine->faulty = true;
    std::vector<float> ones(64, 0.5f), left(64), right(64);
    const float* ins[2] = {ones.data(), ones.data()};
    float* outs[2] = {left.data(), right.data()};
    rack->processHost(outs, ins, 16, false, nullptr, 0);
    for (float v : left)
        EXPECT_LT(std::fabs(v), 1e-6f);   // silence, not NaN
    EXPECT_EQ(engine->resets, resets + 1);
    EXPECT_GT(engine->parameterCalls, calls);
    EXPECT_EQ(engine->latency, 2);
    EXPECT_EQ(rack->engineResets(), 1u);
    rack->processHost(outs, ins, 64, false, nullptr, 0);
    EXPECT_NEAR(left[63], 0.5f, 1e-4f);
    EXPECT_TRUE(rack->reportFaults());
    EXPECT_NE(errorLog().find("1 engine outputs that were not numbers were silenced"), std::string::npos);
    EXPECT_NE(errorLog().find("last effect id 290"), std::string::npos);

    // A setting that keeps breaking the engine keeps it silent, never NaN.
    rack->setParameter(0, 0, 1, 1.0f, 0);
    for (int b = 0; b < 8; ++b) {
        rack->processHost(outs, ins, 64, false, nullptr, 0);
        for (float v : left)
            ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_GE(rack->engineResets(), 9u);
}

// An output whose samples are numbers but lie far above any real signal (an
// unstable filter's 1e38) is stopped as a NaN is, and said apart in the log;
// a loud one below the runaway level plays.
TEST_F(RackHandOverTest, AnEngineWhoseOutputRunsAwayIsResetAsOneThatBreaks)
{
    struct Case
    {
        float value;
        bool reset;
    };
    const Case cases[] = {
        {1.0e38f, true},
        {-2.0f * EffectChain::kRunawayLevel, true},
        {std::numeric_limits<float>::infinity(), true},
        {0.5f * EffectChain::kRunawayLevel, false},
    };
    std::vector<float> ones(16, 0.5f), left(16), right(16);
    const float* ins[2] = {ones.data(), ones.data()};
    float* outs[2] = {left.data(), right.data()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const uint64_t resets = rack->engineResets();
        const uint64_t runaways = rack->engineRunaways();
        engine->faultValue = c.value;
        engine->faulty = true;
        rack->processHost(outs, ins, 16, false, nullptr, 0);
        EXPECT_EQ(rack->engineResets(), resets + (c.reset ? 1u : 0u));
        EXPECT_EQ(rack->engineRunaways(), runaways + (c.reset && std::isfinite(c.value) ? 1u : 0u));
        // The rack's noise floor and gains aside.
        EXPECT_NEAR(left[5], c.reset ? 0.0f : c.value, 1e-6f + 1e-5f * std::fabs(c.value));
        engine->faulty = false;
    }
    EXPECT_TRUE(rack->reportFaults());
    EXPECT_NE(errorLog().find("1 engine outputs that were not numbers were silenced"), std::string::npos);
    EXPECT_NE(errorLog().find("2 engine outputs ran away past 10000 (+80 dBFS)"), std::string::npos);
}

// A queue the audio thread stopped taking from fills; what does not fit is
// counted (the owner then builds the rack again) instead of blocking the
// caller for good or growing without end.
TEST_F(RackHandOverTest, AFullQueueDropsChangesAndSaysSo)
{
    rack->attachAudioThread();
    for (uint32_t n = 0; n < RackCommandQueue::kCapacity; ++n)
        rack->setParameter(0, -1, kGlobalInLevel, -float(n % 24), 0);
    EXPECT_EQ(rack->droppedCommands(), 0u);
    rack->setParameter(0, -1, kGlobalInLevel, -3.0f, 0);
    EXPECT_EQ(rack->droppedCommands(), 1u);
    EXPECT_NE(errorLog().find("took no changes for 200 ms"), std::string::npos);
    // One block takes everything that fitted.
    std::vector<float> zeros(16), out(16);
    const float* ins[2] = {zeros.data(), zeros.data()};
    float* outs[2] = {out.data(), out.data()};
    rack->processHost(outs, ins, 16, false, nullptr, 0);
    rack->setParameter(0, -1, kGlobalInLevel, -3.0f, 0);
    EXPECT_EQ(rack->droppedCommands(), 1u);
}

}  // namespace
