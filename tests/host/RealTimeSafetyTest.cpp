// The audio callback allocates nothing and takes no blocking lock over ten
// seconds of audio while the other threads change everything they may.
#include "tools/testhost/AllocationCounter.h"
#include "tests/host/AudioStress.h"
#include "tools/testhost/LockCounter.h"
#include "tests/platform/vst2/plugin/TestSynthProtocol.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Counts heap use and mutex locks on the audio thread, inside the callbacks only.
struct CountingProbe : AudioProbe
{
    // Both counters start and stop together, so the two totals cover the same stretches of the
    // audio thread's work.
    void arm() override
    {
        testhost::AllocationCounter::arm();
        testhost::LockCounter::arm();
    }
    void disarm() override
    {
        // The counts are added, not assigned: a run has many callbacks, and an allocation in an
        // early one must still show in the total.
        allocations += testhost::AllocationCounter::disarm();
        locks += testhost::LockCounter::disarm();
    }
    testhost::AllocationCounts allocations;
    int64_t locks = 0;
};

TEST(RealTimeSafety, TheAudioCallbackNeitherAllocatesNorLocksWhileSettingsChange)
{
    // Without a working counter the zero checks below would pass with nothing measured, so the
    // test stops here.
    ASSERT_TRUE(testhost::AllocationCounter::available());
    testsupport::TempDir resources;
    mkdir(resources.file("Clicks").c_str(), 0755);
    for (const char* name : {"Click1_Hard", "Click1_Soft", "Click2_Hard"})
        testsupport::runCommand("sox -n -r 48000 -c 1 " + resources.file("Clicks/") + name +
                                ".wav synth 0.02 sine 1500 2>&1");
    CountingProbe probe;
    const AudioStressResult result = runAudioStress(MAROVIA_TESTSYNTH, nullptr, resources.path(), probe);
    // 10 s at 48000 frames is 480000 frames, and 480000 / 256 = 1875.
    EXPECT_EQ(result.callbacks, 1875) << "ten seconds at 48 kHz in 256-frame callbacks";
    EXPECT_GT(result.guiRounds, 100);
    EXPECT_GT(result.midiDelivered, 100);
    // Zeros from callbacks without a plug-in would prove little; at most 174 of the 1875 may go by
    // without a rendered block.
    EXPECT_GT(result.blocksRendered, 1700) << "the plug-in was out of its slot only briefly";
    EXPECT_EQ(probe.allocations.allocations, 0);
    EXPECT_EQ(probe.allocations.frees, 0);
    EXPECT_EQ(probe.locks, 0);
}

TEST(RealTimeSafety, TheProbeSeesAPlugInThatAllocates)
{
    testsupport::TempDir resources;
    CountingProbe probe;
    // For half a second the synth allocates on purpose, and exactly one allocation per rendered
    // block must be counted. This shows that the zeros above come from a quiet callback, not from
    // a blind counter.
    const AudioStressResult result =
        runAudioStress(MAROVIA_TESTSYNTH, nullptr, resources.path(), probe, 0.5, int(AllocationMode::Malloc));
    EXPECT_EQ(probe.allocations.allocations, result.blocksRendered);
}

}  // namespace
