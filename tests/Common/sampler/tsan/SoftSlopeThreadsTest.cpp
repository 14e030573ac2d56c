// A pad's soft slope worked out again and again on a loader thread, under the
// pad's lock as a load pass ends, while the audio thread plays soft hits whose
// velocity gain reads it. Any report ends the program (halt_on_error).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/Lock.h"
#include "sampler/Pad.h"
#include "tests/Common/sampler/KitRig.h"

namespace {

TEST(SoftSlopeThreads, TheLoaderWorksOutTheSlopeWhileSoftHitsReadIt)
{
    testkit::KitSpec spec;
    spec.pads = {"Kick"};
    spec.layers = 4;
    spec.takes = 2;
    spec.frames = 2048;
    // The velocity volume: a hit below the softest layer's centre takes its
    // gain from the soft slope.
    samplertest::KitRig rig(spec, samplertest::padConfigFor(spec, " velvol 1\n"));
    Pad* pad = rig.pad("Kick");
    ASSERT_NE(pad, nullptr);
    ASSERT_EQ(pad->layerVector().layerCount(), 4);
    const float slope = pad->softSlope;

    std::atomic<bool> done{false};
    std::thread loader([&] {
        while (!done.load(std::memory_order_acquire)) {
            LockGuard guard(pad->padLock());
            pad->computeSoftSlope();
        }
    });
    for (int hit = 0; hit < 400; ++hit) {
        rig.midi(0x90, 36, 1 + hit % 12);
        rig.render(64);
        rig.clear();
    }
    done.store(true, std::memory_order_release);
    loader.join();
    // Worked out from the same rows each time: the slope a hit finds is the one.
    EXPECT_EQ(pad->softSlope, slope);
    EXPECT_GT(slope, 0.0f);
}

}  // namespace
