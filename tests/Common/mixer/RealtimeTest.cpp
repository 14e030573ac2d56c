// The audio path never allocates: every way into the heap is counted while a
// block is mixed.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>

#include "tools/testhost/AllocationCounter.h"
#include "tests/Common/mixer/MixerRig.h"

namespace {

using namespace mixertest;

// Allocates through a pointer the optimiser cannot see through: a plain
// new/delete pair may be removed as unused at -O2.
void* (*volatile opaqueAllocate)(std::size_t) = ::operator new;
void (*volatile opaqueFree)(void*) = ::operator delete;

TEST(Realtime, CounterSeesAllocations)
{
    ASSERT_TRUE(testhost::AllocationCounter::available());
    testhost::AllocationScope counter;
    void* p = opaqueAllocate(sizeof(int));
    opaqueFree(p);
    EXPECT_EQ(counter.stop().allocations, 1);
}

TEST(Realtime, MixingABusyBlockAllocatesNothing)
{
    MixerRig rig(8, 128);
    Mixer& mixer = rig.mixer;
    mixer.latcomp = 1;
    rig.mic(2).flags |= Mic::kStereoOut;
    rig.mics.numberMics();
    for (int i = 0; i < 8; ++i)
    {
        rig.mic(i).route = i % 2 == 0 ? mixer.firstBusPair() + (i % 4) : i % 3;
        rig.mic(i).sends[1].active = 1;
        rig.mic(i).sends[18].active = 1;   // bleed to bus pair 2
        rig.mic(i).leakVol = 0.5f;
    }
    rig.addEffect(rig.mic(0), 0, 64);
    rig.addEffect(rig.mic(3), 1, 7, 0.5f);
    rig.addEffect(rig.bus(2), 0, 32);
    rig.mic(3).effectSlots[1].sidechain = &rig.bus(4);
    rig.bus(0).route = 0;
    rig.bus(2).route = 1;
    rig.bus(2).sends[3].active = 1;
    rig.bus(2).sends[3].mode = AuxSend::kPostFader;
    rig.bus(4).route = 2;
    rig.bus(6).route = 3;
    rig.out(4).volume = 0.5f;
    rig.reroute();

    std::map<int, std::vector<float>> inputs;
    for (int i = 0; i < 8; ++i)
        inputs[i] = std::vector<float>(128, 0.25f * float(i + 1));
    rig.runBlock(inputs);

    // A new order and new delays are handed over while the audio runs.
    rig.mic(5).setPendingRoute(mixer.firstBusPair() + 3);
    mixer.rebuildRouting();
    ASSERT_EQ(mixer.prepareOrder(), nullptr);

    int64_t allocations = 0;
    for (int block = 0; block < 20; ++block)
    {
        mixer.endBlock(128);
        for (const auto& [index, samples] : inputs)
            std::copy(samples.begin(), samples.end(), rig.mic(index).data);
        for (int i = 0; i < 8; ++i)
            std::fill_n(rig.mic(i).bleed.data, 128, 0.1f);
        {
            testhost::AllocationScope counter;
            mixer.process(128);
            allocations += counter.stop().allocations;
        }
        if (block == 10)
            mixer.effectLatencyChanged();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_FALSE(mixer.orderPending());
    EXPECT_EQ(rig.mic(5).route, mixer.firstBusPair() + 3);
    EXPECT_NE(rig.out(0).data[100], 0.0f);
}

}  // namespace
