// Processing order and latency compensation: a 64-sample stand-in effect on
// one path, impulses measured on the outputs, refused loops.
#include <gtest/gtest.h>

#include "tests/Common/foundation/LogCapture.h"
#include "mixer/EffectCore.h"
#include "tests/Common/mixer/MixerRig.h"

namespace {

using namespace mixertest;

auto impulseAt(int position)
{
    return [position](int i) { return i == position ? 1.0f : 0.0f; };
}

// Frames at which a channel of a WAV is not silent, as sox reads it.
std::vector<int> soxImpulses(const std::string& wav, int channel)
{
    std::vector<int> positions;
    // Each row is one frame and each column one channel, so the row index is the frame number.
    // Values up to 1e-6 count as silence, so a tiny rounding residue in the file adds no position.
    const auto rows = soxSamples(wav);
    for (size_t i = 0; i < rows.size(); ++i)
        if (std::abs(rows[i][size_t(channel)]) > 1e-6)
            positions.push_back(int(i));
    return positions;
}

class CountingListener : public MixerLatencyListener
{
public:
    void latencyChanged() override { ++calls; }
    int calls = 0;
};

// Mic 1 through a 64-sample effect to outputs 0/1, mic 2 without effect to
// outputs 2/3; both hard left.
void twoPaths(MixerRig& rig, bool latcomp)
{
    rig.mic(0).pan = 0.0f;
    rig.mic(1).pan = 0.0f;
    // Routes count stereo pairs, not single outputs: 0 means outputs 0/1 and 1 means outputs 2/3.
    rig.mic(0).route = 0;
    rig.mic(1).route = 1;
    rig.addEffect(rig.mic(0), 2, 64);
    rig.mixer.latcomp = latcomp;
    rig.reroute();
}

TEST(Latency, CompensationDelaysTheOtherOutputs)
{
    if (!haveSox())
        GTEST_SKIP() << "sox not installed";
    LogCapture logs;
    for (const bool latcomp : {true, false})
    {
        MixerRig rig(2, 32);
        CountingListener listener;
        rig.mixer.latencyListener = &listener;
        twoPaths(rig, latcomp);
        rig.run(256, {{0, impulseAt(10)}, {1, impulseAt(10)}}, {0, 2});
        const std::string wav = rig.writeWav(latcomp ? "on.wav" : "off.wav", 0, 2);
        // The effect's path needs no extra delay, so its impulse leaves at 10 + 64 = 74 in both
        // passes. The path without effect leaves at 74 only when it is compensated, and at 10
        // otherwise. WAV channel 1 holds output 2, the second output passed to writeWav.
        EXPECT_EQ(soxImpulses(wav, 0), std::vector<int>{74}) << latcomp;
        EXPECT_EQ(soxImpulses(wav, 1), std::vector<int>{latcomp ? 74 : 10}) << latcomp;
        EXPECT_EQ(rig.mixer.maxOutputLatency, latcomp ? 64 : 0);
        EXPECT_EQ(listener.calls, latcomp ? 1 : 0);
    }
    const std::string debug = logs.debug();
    EXPECT_NE(debug.find("Output 1/2 Latency 64\n"), std::string::npos);
    EXPECT_EQ(debug.find("Output 3/4 Latency"), std::string::npos);
}

TEST(Latency, TurningCompensationOffDropsEveryDelay)
{
    MixerRig rig(2, 32);
    twoPaths(rig, true);
    // Output 2 makes up the difference between the longest path and its own: 64 - 0 = 64 frames.
    EXPECT_EQ(rig.out(2).postHistory.size, 64);
    rig.mixer.latcomp = 0;
    rig.reroute();
    EXPECT_EQ(rig.out(2).postHistory.size, 0);
    EXPECT_EQ(rig.mixer.maxOutputLatency, 0);
    rig.run(64, {{0, impulseAt(10)}, {1, impulseAt(10)}}, {0, 2});
    EXPECT_EQ(rig.recorded[2][10], 1.0f);
}

TEST(Latency, PathsMeetingAtABusAreAligned)
{
    MixerRig rig(2, 32);
    rig.mixer.latcomp = 1;
    for (int i : {0, 1})
    {
        rig.mic(i).pan = 0.0f;
        rig.mic(i).route = rig.mixer.firstBusPair();
    }
    rig.bus(0).route = 0;
    rig.addEffect(rig.mic(0), 0, 64);
    rig.addEffect(rig.bus(0), 0, 16);
    rig.reroute();
    // The bus starts from the latest signal arriving at it, 64 from mic 1, and adds its own
    // effect: 64 + 16 = 80.
    EXPECT_EQ(rig.bus(0).baseLatency, 64);
    EXPECT_EQ(rig.bus(0).totalLatency, 80);
    EXPECT_EQ(rig.mixer.maxOutputLatency, 80);
    rig.run(256, {{0, impulseAt(5)}, {1, impulseAt(5)}});
    std::vector<int> hits;
    for (size_t i = 0; i < rig.recorded[0].size(); ++i)
        if (rig.recorded[0][i] != 0.0f)
            hits.push_back(int(i));
    // Searching the whole recording shows that nothing came early. Mic 2 without its delay would
    // pass only the bus effect and show up at 5 + 16 = 21; aligned, both arrive at 5 + 80 = 85.
    ASSERT_EQ(hits, std::vector<int>{85});
    EXPECT_NEAR(rig.recorded[0][85], 2.0f, 1e-6);   // both impulses arrive together
}

TEST(Latency, PreFaderSendIsDelayedToItsBus)
{
    // Mic 1 has a 64-sample effect and goes to bus 0; mic 2 sends pre-fader
    // into the same bus. Its send is delayed to meet mic 1's signal.
    MixerRig rig(2, 32);
    rig.mixer.latcomp = 1;
    rig.mic(0).route = rig.mixer.firstBusPair();
    rig.mic(0).pan = 0.0f;
    rig.addEffect(rig.mic(0), 0, 64);
    // With no route of its own, mic 2 can reach the output by its send alone, so the sum below
    // proves the send's delay. Send 0 belongs to bus pair 0.
    rig.mic(1).route = AuxChannel::kNoRoute;
    rig.mic(1).sends[0].active = 1;
    rig.mic(1).sends[0].pan = 0.0f;
    rig.bus(0).route = 0;
    rig.reroute();
    rig.run(200, {{0, impulseAt(3)}, {1, impulseAt(3)}});
    // 3 + 64 = 67. An undelayed send would put mic 2's impulse at frame 3 and leave 1.0 here.
    EXPECT_NEAR(rig.recorded[0][67], 2.0f, 1e-6);
}

TEST(Latency, ChangedEffectLatencyIsHandedOverAtTheNextBlock)
{
    MixerRig rig(2, 32);
    twoPaths(rig, true);
    rig.run(64, {});
    const std::string preset = standInPreset(16);
    rig.mic(0).effectSlots[2].effect->setChunk(reinterpret_cast<const uint8_t*>(preset.data()), int(preset.size()));
    // Only marks the latencies as out of date; the delays keep their old lengths until processing
    // runs again and takes over the new ones.
    rig.mixer.effectLatencyChanged();
    EXPECT_TRUE(rig.mixer.latencyDirty());
    EXPECT_EQ(rig.out(2).postHistory.size, 64);   // still the old delay
    rig.run(32, {});
    EXPECT_FALSE(rig.mixer.latencyDirty());
    EXPECT_EQ(rig.out(2).postHistory.size, 16);
    EXPECT_EQ(rig.mixer.previousMaxOutputLatency, 16);
}

TEST(Order, EveryChannelComesAfterItsSources)
{
    MixerRig rig(3);
    // Bus routes follow the 16 output pairs, and each one names a pair of buses: firstBusPair() +
    // 2 is pair 2, so its left half is bus 4. The chain runs mic 1, bus 4, bus 2, output 0,
    // against the index order of the buses.
    rig.mic(0).route = rig.mixer.firstBusPair() + 2;   // bus 4
    rig.bus(4).route = rig.mixer.firstBusPair() + 1;   // bus 2
    rig.bus(2).route = 0;
    rig.mic(1).effectSlots[0].host = &rig.mics.effectHost;
    rig.addEffect(rig.mic(1), 0, 0);
    // A sidechain carries no route, yet it counts as a source: bus 2 has to be finished before the
    // effect on mic 2 reads it in the same block.
    rig.mic(1).effectSlots[0].sidechain = &rig.bus(2);   // mic 2 waits for bus 2
    rig.reroute();
    const auto order = rig.mixer.activeOrder();
    auto position = [&](const OutChannel* channel) {
        return std::find(order.begin(), order.end(), channel) - order.begin();
    };
    EXPECT_LT(position(&rig.mic(0)), position(&rig.bus(4)));
    EXPECT_LT(position(&rig.bus(4)), position(&rig.bus(2)));
    EXPECT_LT(position(&rig.bus(2)), position(&rig.mic(1)));
    EXPECT_LT(position(&rig.bus(2)), position(&rig.bus(3)));   // a right partner after its left
}

TEST(Order, BusLoopIsRefusedAndTheOldOrderStays)
{
    MixerRig rig(2);
    rig.mic(0).route = rig.mixer.firstBusPair();   // mic 1 into bus 0
    rig.bus(0).route = 0;
    rig.reroute();
    const std::vector<OutChannel*> before(rig.mixer.activeOrder().begin(), rig.mixer.activeOrder().end());

    // Bus 0 sends to bus pair 1 (bus 2) while bus 2 is routed back to bus 0.
    rig.bus(0).sends[1].pendingActive = 1;
    rig.bus(2).setPendingRoute(rig.mixer.firstBusPair());
    rig.mixer.rebuildRouting();
    // Null means the order could be built; on a loop a channel comes back and nothing is left
    // pending for the audio thread.
    OutChannel* loop = rig.mixer.prepareOrder();
    EXPECT_NE(loop, nullptr);
    EXPECT_FALSE(rig.mixer.orderPending());
    loop = rig.mixer.buildOrder();
    EXPECT_NE(loop, nullptr);
    EXPECT_EQ(std::vector<OutChannel*>(rig.mixer.activeOrder().begin(), rig.mixer.activeOrder().end()), before);

    // The old routing goes on working.
    rig.run(64, {{0, [](int) { return 1.0f; }}});
    EXPECT_NEAR(rig.recorded[0].back(), std::cos(kPi / 4), 1e-6);
    EXPECT_EQ(rig.bus(2).route, AuxChannel::kNoRoute);
}

TEST(Order, PreparedOrderIsTakenAtTheNextBlock)
{
    MixerRig rig(1);
    rig.mic(0).pan = 0.0f;
    rig.run(64, {{0, [](int) { return 1.0f; }}}, {0, 2});
    EXPECT_EQ(rig.recorded[0].back(), 1.0f);

    rig.mic(0).setPendingRoute(1);   // to outputs 2/3, through the editor
    rig.mixer.rebuildRouting();
    ASSERT_EQ(rig.mixer.prepareOrder(), nullptr);
    EXPECT_TRUE(rig.mixer.orderPending());
    EXPECT_EQ(rig.mic(0).route, 0);   // nothing changes before the audio thread takes it
    // Cleared by hand, so the 1 found after the run can only come from the run taking the prepared
    // order.
    rig.mixer.routingChanged = 0;
    rig.run(64, {{0, [](int) { return 1.0f; }}}, {0, 2});
    EXPECT_FALSE(rig.mixer.orderPending());
    EXPECT_EQ(rig.mixer.routingChanged, 1);
    EXPECT_EQ(rig.mic(0).route, 1);
    EXPECT_EQ(rig.recorded[0].back(), 0.0f);
    EXPECT_EQ(rig.recorded[2].back(), 1.0f);
    EXPECT_TRUE(rig.out(2).isActive());
    EXPECT_FALSE(rig.out(0).isActive());
}

TEST(Order, ChannelIndexSpaces)
{
    MixerRig rig(3);
    EXPECT_EQ(rig.out(0).getName(), "Out 1/2");
    EXPECT_EQ(rig.out(1).getName(), "Out 2R");
    EXPECT_EQ(rig.out(31).getName(), "Out 32R");
    EXPECT_EQ(rig.bus(0).getName(), "Bus 1/2");
    EXPECT_EQ(rig.out(0).rightPartner, &rig.out(1));
    EXPECT_EQ(rig.mixer.target(0), &rig.out(0));
    EXPECT_EQ(rig.mixer.target(16), &rig.bus(0));
    EXPECT_EQ(rig.mixer.target(32), nullptr);
    // Channel indices start at 0 for mics, 64 for buses and 96 for outputs. Index 97 is the right
    // half of output pair 0, which getChannel() refuses and getAnyChannel() returns.
    EXPECT_EQ(rig.mixer.getChannel(97), nullptr);
    EXPECT_EQ(rig.mixer.getAnyChannel(97), &rig.out(1));
    OutChannel* partner = nullptr;
    EXPECT_EQ(rig.mixer.getChannel(65, &partner), nullptr);
    EXPECT_EQ(rig.mixer.getChannel(64, &partner), &rig.bus(0));
    EXPECT_EQ(partner, &rig.bus(1));
    // A channel without a right half sets the partner to null, so bus 1 from the call before does
    // not linger in it.
    EXPECT_EQ(rig.mixer.getChannel(2, &partner), &rig.mic(2));
    EXPECT_EQ(partner, nullptr);
    EXPECT_EQ(rig.mixer.getChannel(3), nullptr);
    EXPECT_EQ(rig.mixer.channelIndex(&rig.out(5)), 101);
    EXPECT_EQ(rig.mixer.channelIndex(&rig.bus(5)), 69);
    EXPECT_EQ(rig.mixer.channelIndex(&rig.mic(1)), 1);
    // The slot number sits in the bits from 16 up and the channel index below them: slot 3 of
    // channel 1 gives 3 * 65536 + 1 = 196609. Slot 1 of bus 2 uses channel index 64 + 2 = 66.
    EXPECT_EQ(rig.mic(1).effectSlots[3].key, 3 << 16 | 1);
    EXPECT_EQ(rig.bus(2).effectSlots[1].key, 1 << 16 | 66);

    auto it = rig.mixer.newSourceIterator();
    std::vector<OutChannel*> sources;
    while (OutChannel* channel = it->next())
        sources.push_back(channel);
    ASSERT_EQ(sources.size(), 3u + 16u);
    EXPECT_EQ(sources[0], &rig.mic(0));
    EXPECT_EQ(sources[3], &rig.bus(0));
    EXPECT_EQ(sources[4], &rig.bus(2));
}

}  // namespace

namespace {

TEST(Routing, OutputsReachedAndFeedingMics)
{
    MixerRig rig(3);
    rig.mic(0).route = rig.mixer.firstBusPair() + 1;   // mic 1 into bus 2
    rig.bus(2).route = rig.mixer.firstBusPair() + 2;   // bus 2 into bus 4
    rig.bus(4).route = 3;                              // bus 4 to outputs 6/7
    rig.mic(1).route = 2;                              // mic 2 straight to outputs 4/5
    rig.mic(2).route = AuxChannel::kNoRoute;           // mic 3 only by a send to bus 2
    rig.mic(2).sends[1].active = 1;
    rig.reroute();

    int direct = -1;
    EXPECT_EQ(rig.mic(0).resolveOutput(&direct), 3);
    EXPECT_EQ(direct, 1);   // through buses whose routes end at an output
    EXPECT_EQ(rig.mic(1).resolveOutput(&direct), 2);
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(rig.mic(2).resolveOutput(&direct), 3);
    EXPECT_EQ(direct, 0);   // only a send leads there

    EXPECT_EQ(rig.out(4).findFeedingMic(&direct, nullptr), &rig.mic(1));
    EXPECT_EQ(direct, 1);
    // Mic 3 reaches this output too, but only through its send; the mic whose routes lead here is
    // the one returned.
    EXPECT_EQ(rig.out(6).findFeedingMic(&direct, nullptr), &rig.mic(0));
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(rig.out(0).findFeedingMic(&direct, nullptr), nullptr);

    // A loop that a text put in place (never ordered) does not recurse forever.
    rig.bus(4).route = rig.mixer.firstBusPair() + 1;
    EXPECT_EQ(rig.mic(0).resolveOutput(&direct), -1);
}

TEST(Routing, DefaultRoutesBeyondTheOutputsAreClamped)
{
    LogCapture logs;
    MixerRig rig(2);
    rig.mic(1).defaultRoute = 20;
    rig.mixer.setup();
    // Routes are numbered from 0, so with 16 output pairs the last usable one is 15; setup()
    // lowers 20 to it and logs the old value.
    EXPECT_EQ(rig.mic(1).defaultRoute, 15);
    EXPECT_NE(logs.errors().find("Mic 'Mic 2' has a default route to 20 but there are only 16 outputs.\n"),
              std::string::npos);
}

TEST(Routing, SidechainFeedsTheEffectOfAnotherChannel)
{
    MixerRig rig(2);
    rig.mic(0).pan = 0.0f;
    rig.mic(1).route = AuxChannel::kNoRoute;   // heard only through the sidechain
    rig.addEffect(rig.mic(0), 0, 0);
    EffectDSP& effect = *rig.mic(0).effectSlots[0].effect;
    auto* chain = static_cast<ZorizOzaEffectDSP&>(effect).core();
    effectCoreDispatch(chain, kCoreSetParameter, kCoreSidechainOn, 1.0f, nullptr);
    effectCoreDispatch(chain, kCoreSetParameter, kCoreSidechainMix, 0.5f, nullptr);
    rig.mic(0).effectSlots[0].sidechainName = "Mic 2";
    // Turns the stored name into the channel itself. It has to come before reroute(), because the
    // order can place mic 2 ahead of mic 1 only once the link is known.
    rig.mixer.resolveSidechains();
    rig.reroute();
    const auto order = rig.mixer.activeOrder();
    EXPECT_LT(std::find(order.begin(), order.end(), &rig.mic(1)), std::find(order.begin(), order.end(), &rig.mic(0)));
    rig.run(64, {{0, [](int) { return 0.25f; }}, {1, [](int) { return 1.0f; }}});
    // 0.25 from the mic itself plus half of the sidechain's 1.0 gives 0.75.
    EXPECT_NEAR(rig.recorded[0].back(), 0.75f, 1e-6);
}

}  // namespace
