// The allocation counter must catch every way into the heap, on the armed
// thread only, and nothing outside the armed window.
#include "tools/testhost/AllocationCounter.h"
#include "tools/testhost/BlockScript.h"
#include "tools/testhost/MidiScript.h"
#include "tools/testhost/TestHost.h"
#include "tests/platform/vst2/plugin/TestSynthProtocol.h"
#include "platform/vst2/VstOpcodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using testhost::AllocationCounter;
using testhost::AllocationCounts;
using testhost::AllocationScope;

// Where allocations go so that the compiler cannot prove them unused.
void* volatile sink = nullptr;

// One way into the heap together with its way out. The two closures share the global sink:
// allocate leaves its pointer there and release takes it back, so they run as a pair, in that
// order, with no other write to sink in between.
struct Kind
{
    const char* what;
    std::function<void()> allocate;
    std::function<void()> release;
};

// The table is built on the first call. CatchesEveryWayIntoTheHeap makes that call in its loop
// header, before a scope is open, so the heap use of the vector and its std::function objects
// never lands in a row's counts.
const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> table = {
        {"operator new", [] { sink = new int[4]; }, [] { delete[] static_cast<int*>(sink); }},
        {"malloc", [] { sink = std::malloc(24); }, [] { std::free(sink); }},
        {"calloc", [] { sink = std::calloc(3, 8); }, [] { std::free(sink); }},
        {"realloc", [] { sink = std::realloc(nullptr, 40); }, [] { std::free(sink); }},
        {"posix_memalign",
         [] {
             // posix_memalign hands its pointer out through an argument of type void**, which the
             // address of the volatile sink is not, so a local takes it first.
             void* p = nullptr;
             if (posix_memalign(&p, 64, 64) == 0)
                 sink = p;
         },
         [] { std::free(sink); }},
        {"aligned_alloc", [] { sink = std::aligned_alloc(32, 64); }, [] { std::free(sink); }},
        {"strdup inside libc", [] { sink = strdup("copied by the C library"); }, [] { std::free(sink); }},
        {"string growth", [] { sink = new std::string(100, 'x'); }, [] { delete static_cast<std::string*>(sink); }},
    };
    return table;
}

// Each row gets a scope of its own, so a call missed in one kind cannot be covered by another. The
// bounds are "at least one" because a row may need more: "string growth" allocates the string
// object and then a buffer for its 100 characters.
TEST(AllocationCounter, CatchesEveryWayIntoTheHeap)
{
    ASSERT_TRUE(AllocationCounter::available());
    for (const Kind& kind : kinds()) {
        AllocationScope scope;
        kind.allocate();
        kind.release();
        // Stopping before the expectations keeps anything gtest allocates out of the counts.
        AllocationCounts counts = scope.stop();
        EXPECT_GE(counts.allocations, 1) << kind.what;
        EXPECT_GE(counts.frees, 1) << kind.what;
    }
}

TEST(AllocationCounter, CountsNothingOutsideItsWindowOrThread)
{
    // An empty window must read zero, so arming and disarming may not count anything of their own.
    AllocationCounter::arm();
    AllocationCounts nothing = AllocationCounter::disarm();
    EXPECT_EQ(nothing.allocations, 0);
    EXPECT_EQ(nothing.frees, 0);

    // This pair runs between two windows. Were it carried into the next one, the exact 1 and 0
    // expected at the end would be wrong.
    sink = std::malloc(16);   // not armed
    std::free(sink);

    // Another thread allocates while this one is armed: only this thread's
    // single allocation counts.
    std::atomic<int> stage{0};
    // The thread is created before the scope opens, because std::thread allocates its state on the
    // creating thread. It then spins until stage is 1.
    std::thread other([&] {
        while (stage.load() == 0) {
        }
        for (int i = 0; i < 100; ++i)
            std::free(std::malloc(64));
        stage.store(2);
    });
    // Stage goes from 0 to 1 only once this thread is armed, and the wait for 2 lasts until the
    // other thread has finished, so all 100 foreign pairs fall inside the window.
    AllocationScope scope;
    stage.store(1);
    while (stage.load() != 2) {
    }
    sink = std::malloc(8);
    AllocationCounts counts = scope.stop();
    // Freed after stop(), which is why the window is expected to hold one allocation and no free.
    std::free(sink);
    other.join();
    EXPECT_EQ(counts.allocations, 1);
    EXPECT_EQ(counts.frees, 0);
}

// Exact equality also finds double counting: a counter that saw a call both in a wrapper and in
// the function below it would report 10 here, not 5.
TEST(AllocationCounter, CountsExactly)
{
    AllocationScope scope;
    for (int i = 0; i < 5; ++i) {
        sink = std::malloc(8);
        std::free(sink);
    }
    AllocationCounts counts = scope.stop();
    EXPECT_EQ(counts.allocations, 5);
    EXPECT_EQ(counts.frees, 5);
}

// Through the host: the test synth misbehaves inside processReplacing in each
// of these ways, once per block, and each one is caught.
TEST(AllocationCounter, CatchesAPlugInThatAllocatesInProcessReplacing)
{
    // One misbehaviour of the synth and the exact heap calls that each block must then show. The
    // None row is the baseline: with zero expected, the ordinary event and time work has to do
    // without the heap.
    struct Row
    {
        AllocationMode mode;
        int64_t allocationsPerBlock;
        int64_t freesPerBlock;
    };
    const std::vector<Row> table = {
        {AllocationMode::None, 0, 0},         {AllocationMode::New, 1, 0},
        {AllocationMode::Malloc, 1, 0},       {AllocationMode::Calloc, 1, 0},
        {AllocationMode::Realloc, 1, 0},      {AllocationMode::PosixMemalign, 1, 0},
        {AllocationMode::AlignedAlloc, 1, 0}, {AllocationMode::Strdup, 1, 0},
        {AllocationMode::VectorGrowth, 2, 0}, {AllocationMode::Free, 0, 1},
    };
    // A new host for each row, so a mode set in one row cannot reach the next.
    for (const Row& row : table) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        testhost::TestHost host;
        ASSERT_TRUE(host.load(MAROVIA_TESTSYNTH)) << host.error();
        ASSERT_TRUE(host.start());
        // The mode travels as the float argument. It is sent before render, since the first block
        // is already held to the row's counts.
        host.dispatch(effVendorSpecific, kTestSynthIndex, kTestSynthAllocate, nullptr, static_cast<float>(row.mode));
        testhost::RenderPlan plan;
        // 1000 frames in blocks of 100 give the 10 reports checked below.
        plan.frames = 1000;
        plan.blockSizes = {100};
        std::string error;
        // Events make the host and the synth do their whole work: the event
        // list, time info and the echo back to the host.
        ASSERT_TRUE(testhost::parseMidiScript("5:90 3c 64; 150:80 3c 00; 420:90 40 10", plan.midi, error));
        plan.transport = {testhost::TransportChange{}};
        plan.transport[0].playing = true;
        testhost::RenderResult result;
        ASSERT_TRUE(host.render(plan, result)) << host.error();
        ASSERT_EQ(result.blocks.size(), 10u);
        // The events at frames 5, 150 and 420 lie in blocks 0, 1 and 4; the other blocks carry
        // none and must still show the same counts.
        for (const testhost::BlockReport& block : result.blocks) {
            EXPECT_EQ(block.process.allocations, row.allocationsPerBlock) << "block at " << block.start;
            EXPECT_EQ(block.process.frees, row.freesPerBlock) << "block at " << block.start;
            // Event handling is counted apart from processing and must stay at zero in every mode.
            EXPECT_EQ(block.events.allocations, 0);
        }
        EXPECT_EQ(result.pluginEvents.size(), 3u);
    }
}

}  // namespace
