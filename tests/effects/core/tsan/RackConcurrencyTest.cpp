// Engines inserted, replaced, removed, moved and swapped, and their parameters
// and switches set, from other threads while the audio thread plays the rack. Built with ThreadSanitizer: any data
// race or use after free fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "effects/core/EffectRack.h"
#include "foundation/Log.h"
#include "tests/effects/core/RackTestSupport.h"

namespace {

using namespace racktest;

class RackConcurrencyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setConsoleMode(true);
        registerLatencyEngines();
        registeredDeletions = 0;
    }
    void TearDown() override { clearEngineCreators(); }
};

// The audio thread: host blocks of changing lengths (multiples of 16 first,
// then odd ones, so both adapter paths run) until told to stop.
void playUntil(EffectRack& rack, const std::atomic<bool>& stop, std::atomic<int64_t>& blocks,
               std::atomic<bool>& finite)
{
    std::vector<float> inL(1024), inR(1024), outL(1024), outR(1024);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    const int32_t lengths[] = {64, 128, 256, 10, 64, 333, 17};
    int64_t n = 0;
    while (!stop.load(std::memory_order_acquire)) {
        const int32_t count = lengths[(n / 50) % 7];
        for (int32_t i = 0; i < count; ++i) {
            inL[size_t(i)] = sample(random);
            inR[size_t(i)] = sample(random);
        }
        const float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        rack.processHost(outs, ins, count, false, nullptr, 0);
        float pickerL[1024], pickerR[1024];
        float* capture[2] = {pickerL, pickerR};
        rack.readPickerCapture(capture, count);
        for (int32_t i = 0; i < count; ++i) {
            if (!std::isfinite(outL[size_t(i)]) || std::fabs(outL[size_t(i)]) > 100.0f)
                finite.store(false, std::memory_order_relaxed);
        }
        ++n;
        blocks.store(n, std::memory_order_release);
    }
}

TEST_F(RackConcurrencyTest, StructuralChangesWhilePlaying)
{
    auto rack = makeTwentySlotRack();
    rack->insertEngine(202, 1, 0, false, nullptr);  // a picker to follow
    rack->attachAudioThread();
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<int64_t> blocks{0};
    std::thread audio(playUntil, std::ref(*rack), std::cref(stop), std::ref(blocks), std::ref(finite));

    // A second control thread reads meters and switches while the first
    // changes the structure.
    std::atomic<bool> readerStop{false};
    std::thread reader([&] {
        std::mt19937 random(3);
        while (!readerStop.load(std::memory_order_acquire)) {
            const int32_t row = int32_t(random() % 4);
            const int32_t slot = int32_t(random() % 6);
            rack->setMetering(row, slot, true);
            rack->getMeter(row, slot, 0, 0, 0);
            rack->setSlotProperty(row, slot, EffectRack::kPropertySidechainMix, 0.0f);
            rack->getSlotProperty(row, slot, EffectRack::kPropertySidechainOn);
            rack->slotCount(row);
            rack->effectIdAt(row, slot);
            rack->readRackPeakDb(int32_t(random() % 8));
            rack->getLatency();
            rack->pickerLatency();
            // Parameters and switches go to engines that the first thread
            // may be removing: the engines outlive every command naming them.
            rack->setParameterNormalized(row, slot, int32_t(random() % 3), float(random() % 100) / 100.0f, 0);
            rack->setSlotProperty(row, slot, EffectRack::kPropertyActive, float(random() % 2));
            rack->setParameter(0, -1, 0, -float(random() % 12), 0);
        }
    });

    std::mt19937 random(2);
    auto pick = [&](int32_t bound) { return bound <= 0 ? 0 : int32_t(random() % uint32_t(bound)); };
    int removed = 0;
    for (int op = 0; op < 4000; ++op) {
        const int32_t row = pick(4);
        const int32_t count = rack->slotCount(row);
        const int32_t id = kLatencyIds[pick(20)].effectId;
        switch (pick(7)) {
        case 0:
            if (count < 8)
                rack->insertEngine(id, row, pick(count + 1), pick(4) == 0, nullptr);
            break;
        case 1:
            if (count > 0)
                rack->replaceEngine(pick(3) == 0 ? 202 : id, row, pick(count), false, nullptr);
            ++removed;
            break;
        case 2:
            if (count > 0) {
                rack->removeEngine(row, pick(count));
                ++removed;
            }
            break;
        case 3:
            if (count > 0)
                rack->moveEngine(row, pick(count), pick(4), 0);
            break;
        case 4: {
            const int32_t row2 = pick(4);
            if (count > 0 && rack->slotCount(row2) > 0)
                rack->swapEngines(row, pick(count), row2, pick(rack->slotCount(row2)));
            break;
        }
        case 5:
            rack->setSplit(pick(3), pick(2) == 0 ? 1000 : pick(6));
            break;
        default:
            rack->collectGarbage();
            break;
        }
        // Let the audio thread run now and then, as a user's edits would.
        if (op % 16 == 0) {
            const int64_t seen = blocks.load(std::memory_order_acquire);
            while (blocks.load(std::memory_order_acquire) < seen + 2)
                std::this_thread::yield();
        }
    }
    readerStop.store(true, std::memory_order_release);
    reader.join();
    stop.store(true, std::memory_order_release);
    audio.join();

    EXPECT_TRUE(finite.load());
    EXPECT_GT(removed, 0);
    EXPECT_GT(blocks.load(), 100);
    // One more block takes the last change over; then the two collections
    // delete everything queued.
    std::vector<float> zeros(16), out(16);
    const float* ins[2] = {zeros.data(), zeros.data()};
    float* outs[2] = {out.data(), out.data()};
    rack->processHost(outs, ins, 16, false, nullptr, 0);
    rack->collectGarbage();
    rack->collectGarbage();
    EXPECT_EQ(rack->pendingDeletions(), 0);
    const int deletedWhilePlaying = registeredDeletions.load();
    EXPECT_GT(deletedWhilePlaying, 0);
    rack.reset();
    EXPECT_GT(registeredDeletions.load(), deletedWhilePlaying);
}

}  // namespace
