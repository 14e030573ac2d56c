// The signal path: mic channels through faders, pans, sends and buses to the
// outputs, measured on the audio (sox reads the WAV files we write).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/Common/mixer/MixerRig.h"
#include "mixer/RmsMeter.h"

namespace {

using namespace mixertest;

auto dc(float value)
{
    return [value](int) { return value; };
}

TEST(Mixing, MonoMicPannedQuarterGivesCosineAndSine)
{
    if (!haveSox())
        GTEST_SKIP() << "sox not installed";
    MixerRig rig(2);
    rig.mic(0).pan = 0.25f;
    rig.run(4096, {{0, dc(1.0f)}});
    const std::string wav = rig.writeWav("pan.wav", 0, 1);
    EXPECT_NEAR(soxStat(wav, 1, "Mean    amplitude"), std::cos(kPi / 8), 1e-4);
    EXPECT_NEAR(soxStat(wav, 2, "Mean    amplitude"), std::sin(kPi / 8), 1e-4);
}

TEST(Mixing, APanMovedBetweenBlocksHoldsFromTheNextBlock)
{
    // The channel keeps its pan's gains from block to block: each block must
    // still take the pan it finds, whichever the one before.
    MixerRig rig(1);
    const float pans[] = {0.25f, 0.25f, 0.75f, 0.0f, 0.6f, 1.0f, 0.6f};
    for (float pan : pans)
    {
        SCOPED_TRACE("pan " + std::to_string(pan));
        rig.mic(0).pan = pan;
        rig.runBlock({{0, std::vector<float>(64, 0.5f)}});
        const float angle = pan * 1.5707964f;
        const float left = pan == 1.0f ? 0.0f : pan == 0.0f ? 1.0f : std::cos(angle);
        const float right = pan == 1.0f ? 1.0f : pan == 0.0f ? 0.0f : std::sin(angle);
        for (int i : {0, 63})
        {
            EXPECT_EQ(rig.out(0).data[i], 0.5f * left);
            EXPECT_EQ(rig.out(1).data[i], 0.5f * right);
        }
    }
}

TEST(Mixing, SineThroughMicBusAndOutputKeepsThePanLaw)
{
    if (!haveSox())
        GTEST_SKIP() << "sox not installed";
    MixerRig rig(1, 128);
    rig.mic(0).pan = 0.25f;
    rig.mic(0).route = rig.mixer.firstBusPair();   // into buses 0/1
    rig.bus(0).route = 0;                          // and on to outputs 0/1
    rig.bus(0).volume = 0.5f;
    rig.bus(1).volume = 0.5f;
    rig.reroute();
    rig.run(44100, {{0, [](int i) { return float(0.5 * std::sin(2 * kPi * 1000 * i / 44100)); }}});
    const std::string wav = rig.writeWav("sine.wav", 0, 1);
    const double rms = 0.5 / std::sqrt(2.0) * 0.5;
    EXPECT_NEAR(soxStat(wav, 1, "RMS     amplitude"), rms * std::cos(kPi / 8), 1e-4);
    EXPECT_NEAR(soxStat(wav, 2, "RMS     amplitude"), rms * std::sin(kPi / 8), 1e-4);
}

TEST(Mixing, FaderRampsAtMostOneIn128PerSampleInShortBlocks)
{
    if (!haveSox())
        GTEST_SKIP() << "sox not installed";
    MixerRig rig(1, 64);
    rig.mic(0).pan = 0.0f;   // everything to the left output
    rig.run(64, {{0, dc(1.0f)}});
    rig.mic(0).volume = 0.0f;
    rig.run(192, {{0, dc(1.0f)}});
    const auto rows = soxSamples(rig.writeWav("ramp.wav", 0, 1));
    ASSERT_EQ(rows.size(), 256u);
    EXPECT_NEAR(rows[63][0], 1.0, 1e-6);             // the first block jumps to its gain
    EXPECT_NEAR(rows[64][0], 1.0 - 1.0 / 128, 1e-6);
    EXPECT_NEAR(rows[127][0], 0.5, 1e-6);            // the ramp block ends at 0.5 …
    // The next block goes on from there; its step (0.5 / 65) is under the
    // limit, so it ends one step short of 0 and the state takes 0.
    EXPECT_NEAR(rows[128][0], 0.5 - 0.5 / 65, 1e-6);
    EXPECT_NEAR(rows[191][0], 0.5 - 64 * 0.5 / 65, 1e-6);
    EXPECT_EQ(rows[192][0], 0.0);
}

TEST(Mixing, MeterPositionsFollowTheDecibelScale)
{
    struct Case
    {
        double dB;
        float position;
    };
    const Case cases[] = {{0, 0.95f}, {-6, 0.8375f}, {-12, 0.725f}, {-24, 0.5f}, {-36, 0.275f}, {-48, 0.1328f}};
    MixerRig rig(static_cast<int>(std::size(cases)), 256);
    std::map<int, std::function<float(int)>> signals;
    for (int i = 0; i < int(std::size(cases)); ++i)
        signals[i] = dc(float(std::pow(10.0, cases[i].dB / 20)));
    rig.run(256 * 200, signals);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_NEAR(levelToMeterPosition(rig.mic(i).rmsMeter), cases[i].position, 1e-4) << cases[i].dB << " dB";
}

TEST(Metering, ChunksAndLimits)
{
    RmsMeter meter;
    std::vector<float> ones(1000, 1.0f);
    meter.update(ones.data(), 1000);
    // Chunks of 256, 256, 256 and 232 samples.
    double expected = 0;
    for (int d : {256, 256, 256, 232})
        expected = ((2400.0 - d) * expected + d) / 2400.0;
    EXPECT_NEAR(meter.level(), expected, 1e-6);
    const float before = meter.level();
    meter.update(ones.data(), 0);   // an empty block folds nothing in
    EXPECT_EQ(meter.level(), before);

    RmsMeter level;
    level.setLevel(0.5f);   // a full-scale sine, settled
    EXPECT_NEAR(levelToMeterPosition(level), 0.894, 1e-3);
    level.setLevel(4.0f);   // +6 dB has no upper limit
    EXPECT_NEAR(levelToMeterPosition(level), 1.0625, 1e-3);
    level.setLevel(4.1e-10f);
    EXPECT_NEAR(levelToMeterPosition(level), 0.0518, 1e-3);
    level.setLevel(3.9e-10f);
    EXPECT_EQ(levelToMeterPosition(level), 0.0f);
}

TEST(Mixing, BalanceOfAStereoPair)
{
    struct Case
    {
        float balance;
        float left;
        float right;
    };
    for (const Case& c : {Case {0.25f, 1.0f, 0.5f}, Case {1.0f, 0.0f, 1.0f}, Case {-1.0f, 1.0f, 1.0f}})
    {
        MixerRig rig(2);
        rig.mic(0).flags |= Mic::kStereoOut;
        rig.mics.numberMics();   // mics 0 and 1 become a pair, panned 0 and 1
        rig.mic(0).balance = c.balance;
        rig.reroute();
        rig.run(64, {{0, dc(1.0f)}, {1, dc(1.0f)}});
        EXPECT_NEAR(rig.recorded[0].back(), c.left, 1e-6) << c.balance;
        EXPECT_NEAR(rig.recorded[1].back(), c.right, 1e-6) << c.balance;
    }
}

TEST(Mixing, SoloAndMuteStayInTheirDomains)
{
    MixerRig rig(2);
    rig.out(3).setSolo(true);
    for (int k = 0; k < Mixer::kOutputs; ++k)
        EXPECT_EQ(rig.out(k).isSilenced(), k != 3) << k;
    EXPECT_FALSE(rig.bus(0).isSilenced());
    EXPECT_FALSE(rig.mic(0).isSilenced());
    rig.out(3).setSolo(false);
    EXPECT_EQ(rig.mixer.outputSoloCount, 0);

    rig.mic(1).setSolo(true);   // mic 0 falls silent, the outputs carry mic 1 only
    rig.run(64, {{0, dc(1.0f)}, {1, dc(0.25f)}});
    EXPECT_NEAR(rig.recorded[0].back(), 0.25 * std::cos(kPi / 4), 1e-6);
    EXPECT_EQ(levelToMeterPosition(rig.mic(0).rmsMeter), 0.0f);

    rig.mic(1).mute = 1;   // soloed beats muted
    EXPECT_FALSE(rig.mic(1).isSilenced());
}

TEST(Mixing, MutedChannelWithZeroFirstSampleOnlyEndsItsBlock)
{
    MixerRig rig(1);
    OutChannel& out = rig.out(0);
    out.mute = 1;
    out.hasSignal = 0;
    out.data[0] = 0.0f;
    out.data[5] = 0.75f;   // left alone: the buffer had no signal
    out.process(64);
    EXPECT_EQ(out.data[5], 0.75f);
    out.data[0] = 0.5f;
    out.process(64);
    EXPECT_EQ(out.data[5], 0.0f);
}

TEST(Mixing, BleedIsMixedAtLeakVolumeAndFollowsItsSwitch)
{
    MixerRig rig(1);
    rig.mic(0).pan = 0.0f;
    rig.mic(0).leakVol = 0.5f;
    rig.mixer.endBlock(64);
    std::fill_n(rig.mic(0).data, 64, 1.0f);
    std::fill_n(rig.mic(0).bleed.data, 64, 0.2f);
    rig.mixer.process(64);
    EXPECT_NEAR(rig.out(0).data[10], 1.1f, 1e-6);

    rig.mic(0).noBleed = 1;
    rig.mixer.endBlock(64);
    std::fill_n(rig.mic(0).data, 64, 1.0f);
    std::fill_n(rig.mic(0).bleed.data, 64, 0.2f);
    rig.mixer.process(64);
    EXPECT_NEAR(rig.out(0).data[10], 1.0f, 1e-6);
}

TEST(Mixing, BleedSendsFeedTheirBusFromTheBleedSignalOnly)
{
    MixerRig rig(1);
    rig.mic(0).route = AuxChannel::kNoRoute;
    rig.mic(0).sends[17].active = 1;   // bank 1, bus pair 1 (buses 2 and 3)
    rig.mic(0).sends[17].pan = 0.0f;
    rig.bus(2).route = 0;
    rig.reroute();
    rig.mixer.endBlock(64);
    std::fill_n(rig.mic(0).data, 64, 1.0f);
    std::fill_n(rig.mic(0).bleed.data, 64, 0.25f);
    rig.mixer.process(64);
    EXPECT_NEAR(rig.out(0).data[3], 0.25f, 1e-6);
    EXPECT_NEAR(rig.out(1).data[3], 0.0f, 1e-6);

    // Muted: nothing is sent, but the bleed history still records.
    rig.mixer.latcomp = 1;
    rig.mic(0).sends[16].active = 0;
    rig.mic(0).mute = 1;
    rig.mixer.endBlock(64);
    std::fill_n(rig.mic(0).bleed.data, 64, 0.25f);
    rig.mixer.process(64);
    EXPECT_NEAR(rig.out(0).data[3], 0.0f, 1e-6);
}

TEST(Mixing, SendModesTapTheirPoints)
{
    // Mic 0 through a stand-in effect of gain 0.5 and a fader of 0.5, sent
    // to bus pair 0 in each mode; the bus goes to outputs 0/1.
    struct Case
    {
        uint8_t mode;
        float expectedLeft;
    };
    for (const Case& c : {Case {AuxSend::kPre, 1.0f}, Case {AuxSend::kPost, 0.5f}, Case {AuxSend::kPostFader, 0.25f}})
    {
        MixerRig rig(1);
        rig.addEffect(rig.mic(0), 0, 0, 0.5f);
        rig.mic(0).volume = 0.5f;
        rig.mic(0).pan = 0.0f;   // the post-fader tap pans with the channel's pan
        rig.mic(0).route = AuxChannel::kNoRoute;
        AuxSend& send = rig.mic(0).sends[0];
        send.active = 1;
        send.mode = c.mode;
        send.pan = c.mode == AuxSend::kPostFader ? 1.0f : 0.0f;
        rig.bus(0).route = 0;
        rig.reroute();
        rig.run(64, {{0, dc(1.0f)}});
        EXPECT_NEAR(rig.recorded[0].back(), c.expectedLeft, 1e-6) << int(c.mode);
        EXPECT_NEAR(rig.recorded[1].back(), 0.0f, 1e-6) << int(c.mode);
    }
}

TEST(Mixing, BusMuteBlocksPreFaderSendsOnlyWithMuteBlocks)
{
    for (int muteBlocks : {1, 0})
    {
        MixerRig rig(1);
        rig.mic(0).route = rig.mixer.firstBusPair();   // into bus 0
        rig.bus(0).route = AuxChannel::kNoRoute;
        rig.bus(0).mute = 1;
        rig.bus(0).sends[1].active = 1;   // pre-fader to bus pair 1
        rig.bus(0).sends[1].mode = AuxSend::kPre;
        rig.bus(2).route = 0;
        rig.mixer.muteBlocks = muteBlocks;
        rig.reroute();
        rig.run(64, {{0, dc(1.0f)}});
        // The mono mic lands in the bus pair at cos(π/4) on each side.
        const float expected = muteBlocks ? 0.0f : float(2 * std::cos(kPi / 4));
        EXPECT_NEAR(rig.recorded[0].back() + rig.recorded[1].back(), expected, 1e-5) << muteBlocks;
    }
}

TEST(Mixing, SoloOutLetsOnlyItsChannelReachTheOutputs)
{
    MixerRig rig(2);
    rig.mic(0).route = 0;                          // straight out
    rig.mic(1).route = rig.mixer.firstBusPair() + 1;   // into bus 2
    rig.bus(2).route = 1;                          // bus 2 to outputs 2/3
    rig.bus(2).setSoloOut(true);
    rig.reroute();
    rig.run(64, {{0, dc(1.0f)}, {1, dc(1.0f)}}, {0, 2});
    EXPECT_EQ(rig.recorded[0].back(), 0.0f);
    EXPECT_NEAR(rig.recorded[2].back(), std::cos(kPi / 4), 1e-6);
}

TEST(Mixing, BlockedSendActivatesItsBusWithoutSignal)
{
    MixerRig rig(1);
    rig.mic(0).sends[0].active = 1;
    rig.mic(0).sends[0].blocked = 1;
    rig.reroute();
    EXPECT_TRUE(rig.bus(0).hasSources);
    rig.run(64, {{0, dc(1.0f)}});
    EXPECT_EQ(rig.bus(0).data[10], 0.0f);
    EXPECT_TRUE(rig.bus(0).hasSignal);
}

TEST(Mixing, SecondSenderSumsIntoTheScratchWhileTheMainBufferIsClaimed)
{
    MixerRig rig(1);
    OutChannel& bus = rig.bus(0);
    rig.mixer.endBlock(64);
    const OutChannel::Claim first = bus.claimBuffer(64, true);
    const OutChannel::Claim second = bus.claimBuffer(64, true);
    const OutChannel::Claim third = bus.claimBuffer(64, true);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(third);
    EXPECT_FALSE(first.scratch);
    EXPECT_TRUE(second.scratch);
    first.left[0] = 1.0f;
    second.left[0] = 2.0f;
    bus.releaseClaim(second);
    bus.releaseClaim(first);
    bus.mergeScratch(64);
    EXPECT_EQ(bus.data[0], 3.0f);
    EXPECT_EQ(bus.mainClaims.load(), 0);
    EXPECT_EQ(bus.scratchClaims.load(), 0);
}

TEST(Mixing, ClaimsHandEachBufferToOneSenderAtATime)
{
    // Senders on four threads sum into one bus, waiting for a claim each
    // time: a buffer held by two of them at once loses additions.
    MixerRig rig(1);
    OutChannel& bus = rig.bus(0);
    rig.mixer.endBlock(64);
    constexpr int kSenders = 4;
    constexpr int kSums = 20000;
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t)
        senders.emplace_back([&bus] {
            for (int n = 0; n < kSums; ++n)
            {
                const OutChannel::Claim claim = bus.claimWaiting(64, false);
                claim.left[0] += 1.0f;
                claim.left[63] += 2.0f;
                bus.releaseClaim(claim);
            }
        });
    for (std::thread& sender : senders)
        sender.join();
    bus.mergeScratch(64);
    EXPECT_EQ(bus.data[0], float(kSenders * kSums));
    EXPECT_EQ(bus.data[63], float(2 * kSenders * kSums));
    EXPECT_EQ(bus.mainClaims.load(), 0);
    EXPECT_EQ(bus.scratchClaims.load(), 0);
}

TEST(Mixing, OutputHistoryDelaysByItsSize)
{
    OutChannel out(nullptr);
    out.allocate(128);
    out.gatheredMin = 0;
    out.gatheredMax = 64;   // the largest output latency; this output has none
    out.sizeDelays();
    out.applyPending();
    ASSERT_EQ(out.postHistory.size, 64);
    for (int i = 0; i < 128; ++i)
        out.data[i] = float(i + 1);
    out.hasSignal = 1;
    out.process(128);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(out.data[i], 0.0f) << i;
    for (int i = 64; i < 128; ++i)
        EXPECT_EQ(out.data[i], float(i - 63)) << i;
}

TEST(Mixing, BounceFileNamesAreSafe)
{
    OutChannel channel(nullptr);
    channel.name = "Out 1/2";
    EXPECT_EQ(channel.bounceFileName(true), "Out_1+2");
    channel.setUserName("My: Kick/Snare");
    EXPECT_EQ(channel.bounceFileName(true), "Out_My__Kick+Snare");
    EXPECT_EQ(channel.bounceFileName(false), "My__Kick+Snare");
}

}  // namespace

namespace {

TEST(History, GrowingKeepsTheNewestSamplesInOrder)
{
    CircularFloatBuffer history;
    history.allocate(4);
    const float samples[6] = {1, 2, 3, 4, 5, 6};
    history.write(6 - 2, samples + 2);   // holds 3 4 5 6
    FloatBuffer staged;
    staged.allocate(8);
    history.takeOver(staged);
    float out[8];
    history.readBack(-8, 8, out);
    const float expected[8] = {0, 0, 0, 0, 3, 4, 5, 6};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    const float next = 7;
    history.write(1, &next);
    history.readBack(-2, 2, out);
    EXPECT_EQ(out[0], 6.0f);
    EXPECT_EQ(out[1], 7.0f);

    FloatBuffer smaller;
    smaller.allocate(2);
    history.takeOver(smaller);
    history.readBack(-2, 2, out);
    EXPECT_EQ(out[0], 6.0f);
    EXPECT_EQ(out[1], 7.0f);
}

TEST(Mixing, ASilencedLeftHalfSilencesItsPair)
{
    MixerRig rig(2);
    rig.mic(0).flags |= Mic::kStereoOut;
    rig.mics.numberMics();
    rig.out(0).mute = 1;
    rig.reroute();
    rig.run(64, {{0, dc(1.0f)}, {1, dc(1.0f)}});
    EXPECT_EQ(rig.recorded[0].back(), 0.0f);
    EXPECT_EQ(rig.recorded[1].back(), 0.0f);   // not the unprocessed right input
}

TEST(Mixing, AStereoPairReachesOnlyTheTargetOfItsLeftHalf)
{
    MixerRig rig(2);
    rig.mic(0).flags |= Mic::kStereoOut;
    rig.mics.numberMics();
    rig.mic(0).route = 1;   // the right half keeps its own route 0, which does not count
    rig.reroute();
    EXPECT_FALSE(rig.out(0).isActive());
    EXPECT_TRUE(rig.out(2).isActive());
    EXPECT_TRUE(rig.out(3).isActive());
    rig.run(64, {{0, dc(0.5f)}, {1, dc(0.25f)}}, {2, 3});
    EXPECT_EQ(rig.recorded[2].back(), 0.5f);   // the pair passes bit for bit
    EXPECT_EQ(rig.recorded[3].back(), 0.25f);
}

}  // namespace
