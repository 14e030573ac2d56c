// The audio path never allocates: every allocation of the test program (all
// forms of operator new are replaced here) is counted while a block is mixed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "MixerRig.h"

namespace {

std::atomic<bool> gCounting {false};
std::atomic<long> gAllocations {0};

void* countedAllocation(std::size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedAllocation(std::size_t size, std::align_val_t alignment)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size)
{
    return countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocation(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return countedAlignedAllocation(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return countedAlignedAllocation(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAllocation(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAllocation(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAlignedAllocation(size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAlignedAllocation(size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace {

using namespace mixertest;

class CountAllocations
{
public:
    CountAllocations()
    {
        gAllocations = 0;
        gCounting = true;
    }
    ~CountAllocations() { gCounting = false; }
    long count() const { return gAllocations.load(); }
};

TEST(Realtime, CounterSeesAllocations)
{
    CountAllocations counter;
    auto* p = new int(3);
    delete p;
    EXPECT_EQ(counter.count(), 1);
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

    long allocations = 0;
    for (int block = 0; block < 20; ++block)
    {
        mixer.endBlock(128);
        for (const auto& [index, samples] : inputs)
            std::copy(samples.begin(), samples.end(), rig.mic(index).data);
        for (int i = 0; i < 8; ++i)
            std::fill_n(rig.mic(i).bleed.data, 128, 0.1f);
        {
            CountAllocations counter;
            mixer.process(128);
            allocations += counter.count();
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
