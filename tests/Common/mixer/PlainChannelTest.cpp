// A plain mic channel (mono, heard, no send, no delay; effects in its slots
// or not) mixes its block in a short path of its own. Whatever moves a channel in and out of
// that path between blocks, the outputs, the bus and the meter must be what
// the full steps give: a twin mixer whose channel keeps a blocked send (it
// claims a bus and adds nothing) never takes the short path and is the
// reference, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mixer/AuxSend.h"
#include "tests/Common/mixer/MixerRig.h"

namespace {

using namespace mixertest;

constexpr int kBlocks = 8;

// A change made to a rig between blocks (processing held off), before block
// `block`.
struct Step
{
    int block;
    std::function<void(MixerRig&)> apply;
};

void setUp(MixerRig& rig, bool keepFullSteps)
{
    rig.mic(0).volume = 0.8f;
    rig.mic(0).pan = 0.3f;
    rig.mic(0).leakVol = 0.7f;
    rig.mic(1).pan = 0.9f;
    rig.bus(0).route = 1;   // bus pair 0 to outputs 2/3
    if (keepFullSteps)
    {
        AuxSend& inert = rig.mic(0).sends[15];
        inert.active = 1;
        inert.blocked = 1;
    }
    rig.reroute();
}

struct Render
{
    std::vector<float> outputs[4];
    std::vector<float> meter;   // mic 0's level after each block
};

// Changes (processing held off) that move mic 0 out of the plain path.
std::function<void(MixerRig&)> switchSend(int send, bool on)
{
    return [=](MixerRig& r) {
        r.mic(0).sends[size_t(send)].active = on ? 1 : 0;
        r.mic(0).sendsChanged();
        r.reroute();
    };
}

std::function<void(MixerRig&)> routeTo(int pair)
{
    return [=](MixerRig& r) {
        r.mic(0).route = pair;
        r.reroute();
    };
}

std::function<void(MixerRig&)> putEffect(int mic, int slot, int latency, float gain)
{
    return [=](MixerRig& r) {
        r.addEffect(r.mic(mic), slot, latency, gain);
        r.reroute();
    };
}

std::function<void(MixerRig&)> takeEffect(int mic, int slot)
{
    return [=](MixerRig& r) {
        r.mic(mic).effectSlots[size_t(slot)].setEffect(0);
        r.reroute();
    };
}

Render render(const std::vector<Step>& steps, bool keepFullSteps, int frames)
{
    MixerRig rig(2, frames);
    setUp(rig, keepFullSteps);
    Render result;
    for (int block = 0; block < kBlocks; ++block)
    {
        for (const Step& step : steps)
            if (step.block == block)
                step.apply(rig);
        rig.mixer.endBlock(frames);
        for (int i = 0; i < frames; ++i)
        {
            const int t = block * frames + i;
            rig.mic(0).data[i] = float(std::sin(0.05 * t));
            rig.mic(0).bleed.data[i] = float(0.3 * std::cos(0.11 * t));
            rig.mic(1).data[i] = float(0.5 * std::sin(0.031 * t + 1.0));
        }
        rig.mixer.process(frames);
        for (int k = 0; k < 4; ++k)
            result.outputs[k].insert(result.outputs[k].end(), rig.out(k).data, rig.out(k).data + frames);
        result.meter.push_back(rig.mic(0).rmsMeter.level());
    }
    return result;
}

TEST(PlainChannel, MovingInAndOutOfThePlainPathRendersAsTheFullSteps)
{
    struct Case
    {
        std::string name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"steady", {}},
        {"pan moved, to an end and back",
         {{2, [](MixerRig& r) { r.mic(0).pan = 0.65f; }},
          {3, [](MixerRig& r) { r.mic(0).pan = 1.0f; }},
          {5, [](MixerRig& r) { r.mic(0).pan = 0.3f; }}}},
        {"fader moves (ramps across blocks)",
         {{2, [](MixerRig& r) { r.mic(0).volume = 0.1f; }}, {5, [](MixerRig& r) { r.mic(0).volume = 1.4f; }}}},
        {"muted, then heard again",
         {{2, [](MixerRig& r) { r.mic(0).mute = 1; }}, {4, [](MixerRig& r) { r.mic(0).mute = 0; }}}},
        {"another mic soloed, then not",
         {{2, [](MixerRig& r) { r.mic(1).setSolo(true); }}, {5, [](MixerRig& r) { r.mic(1).setSolo(false); }}}},
        {"a bus soloed out",
         {{3, [](MixerRig& r) { r.bus(0).setSoloOut(true); }}, {6, [](MixerRig& r) { r.bus(0).setSoloOut(false); }}}},
        {"a pre-fader send to the bus switched on, then off",
         {{2, switchSend(0, true)}, {5, switchSend(0, false)}}},
        {"an effect put in, then taken out",
         {{2, putEffect(0, 1, 0, 0.5f)}, {5, takeEffect(0, 1)}}},
        {"an effect in place while the fader, the pan and the bleed level move",
         {{1, putEffect(0, 2, 0, 0.7f)},
          {3, [](MixerRig& r) { r.mic(0).volume = 0.3f; }},
          {4, [](MixerRig& r) { r.mic(0).pan = 0.8f; }},
          {6, [](MixerRig& r) { r.mic(0).leakVol = 1.3f; }}}},
        {"effects switched off with one in place",
         {{1, putEffect(0, 0, 0, 0.5f)},
          {3, [](MixerRig& r) { r.mic(0).effectsDisabled = 1; }},
          {6, [](MixerRig& r) { r.mic(0).effectsDisabled = 0; }}}},
        {"routed to the bus, then to outputs 2/3",
         {{2, routeTo(Mixer::kOutputs / 2)}, {5, routeTo(1)}}},   // bus pair 0, then outputs 2/3
        {"route changed straight between blocks (no new order)",
         {{3, [](MixerRig& r) { r.mic(0).route = 1; }}, {6, [](MixerRig& r) { r.mic(0).route = 0; }}}},
        {"bleed switched off, its level moved",
         {{2, [](MixerRig& r) { r.mic(0).noBleed = 1; }},
          {4,
           [](MixerRig& r) {
               r.mic(0).noBleed = 0;
               r.mic(0).leakVol = 0.0f;
           }},
          {6, [](MixerRig& r) { r.mic(0).leakVol = 1.2f; }}}},
        {"delayed into a bus beside a later mic, then not",
         {{2,
           [](MixerRig& r) {
               r.mixer.latcomp = 1;
               r.addEffect(r.mic(1), 0, 30);
               r.mic(0).route = r.mic(1).route = r.mixer.firstBusPair();
               r.reroute();
           }},
          {5, takeEffect(1, 0)},
          {7,
           [](MixerRig& r) {
               r.mixer.latcomp = 0;
               r.mic(0).route = 0;
               r.reroute();
           }}}},
    };
    // A small block, and one the meter folds in as several chunks with
    // frames after the last eight.
    for (int frames : {64, 603})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name + ", blocks of " + std::to_string(frames));
            const Render plain = render(c.steps, false, frames);
            const Render full = render(c.steps, true, frames);
            for (int k = 0; k < 4; ++k)
                for (size_t i = 0; i < full.outputs[k].size(); ++i)
                    ASSERT_EQ(plain.outputs[k][i], full.outputs[k][i]) << "output " << k << ", frame " << i;
            for (size_t b = 0; b < full.meter.size(); ++b)
                ASSERT_EQ(plain.meter[b], full.meter[b]) << "meter after block " << b;
            double heard = 0.0;
            for (float x : plain.outputs[0])
                heard += std::fabs(x);
            EXPECT_GT(heard, 1.0);   // the channel was mixed at all
        }
    }
}

// The voices add into a mic's buffers, so every block must find the frames
// it renders at 0, whatever blocks of what lengths came before (a short
// plain block leaves its bleed at 0 itself instead of a clear at the block
// end). Blocks of varying length, the bleed added as voices add it, against
// the full steps.
TEST(PlainChannel, EachBlockStartsFromClearedBuffersAsTheBlockLengthsVary)
{
    const std::vector<std::vector<int>> runs = {
        {603, 64, 603},        // a long block's bleed beyond a short one's
        {64, 256, 64, 64},     // short blocks of two lengths
        {603, 64, 64, 128},    // longer than the last one, shorter than before
        {40, 64, 603, 8, 64},  // a block that is not whole groups of eight
    };
    for (const std::vector<int>& run : runs)
    {
        std::vector<float> outputs[2][4];
        for (int full = 0; full < 2; ++full)
        {
            MixerRig rig(2, 603);
            setUp(rig, full != 0);
            int t = 0;
            for (int frames : run)
            {
                rig.mixer.endBlock(frames);
                for (int m = 0; m < 2; ++m)
                    for (int i = 0; i < frames; ++i)
                    {
                        ASSERT_EQ(rig.mic(m).bleed.data[i], 0.0f) << "mic " << m << ", frame " << i;
                        ASSERT_EQ(rig.mic(m).data[i], 0.0f) << "mic " << m << ", frame " << i;
                    }
                for (int i = 0; i < frames; ++i, ++t)
                {
                    rig.mic(0).data[i] += float(std::sin(0.05 * t));
                    rig.mic(0).bleed.data[i] += float(0.3 * std::cos(0.11 * t));
                    rig.mic(1).bleed.data[i] += float(0.2 * std::sin(0.07 * t));
                }
                rig.mixer.process(frames);
                for (int k = 0; k < 4; ++k)
                    outputs[full][k].insert(outputs[full][k].end(), rig.out(k).data, rig.out(k).data + frames);
            }
        }
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(outputs[0][k], outputs[1][k]) << "output " << k << ", blocks of " << ::testing::PrintToString(run);
    }
}

}  // namespace
