// A real-time thread posting parameter changes and MIDI to the processor base
// never waits for the message thread's walk over queued actions and MIDI:
// the walk runs outside the posting locks. Run under ThreadSanitizer too.
#include "tests/effects/plugin/RecordingProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A post that waited for the walk would take tens of milliseconds. Without
// ThreadSanitizer a post stays under 100 µs; with it every access is checked
// and one preemption of the posting thread on a loaded machine reaches that
// bound, so there the bound only separates waiting from not waiting.
#if defined(__SANITIZE_THREAD__)
constexpr double kPostBoundMicroseconds = 5000.0;
#else
constexpr double kPostBoundMicroseconds = 100.0;
#endif

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")

void spin(std::chrono::microseconds duration)
{
    const auto end = Clock::now() + duration;
    while (Clock::now() < end)
    {
    }
}

struct Outcome
{
    double longestPostMicroseconds = 0.0;
    int postsDuringWalk = 0;
};

// 1000 queued actions at 20 µs each and 2000 MIDI messages at 10 µs each:
// a walk of about 40 ms, which a post held by the walk would wait for.
Outcome runOnce()
{
    processortest::RecordingProcessor processor;
    processor.parameterWork = [](int, float, int) { spin(std::chrono::microseconds(20)); };
    processor.midiWork = [] { spin(std::chrono::microseconds(10)); };

    std::thread feeder([&] {
        for (int i = 0; i < 1000; ++i)
            processor.setParameter(i % 4, 0.5f);
        juce::MidiBuffer block;
        for (int i = 0; i < 100; ++i)
            block.addEvent(juce::MidiMessage::noteOn(1, 36, 0.5f), i);
        for (int i = 0; i < 20; ++i)
            processor.postMidiBuffer(block, 128);
    });
    feeder.join();

    std::atomic<bool> stop{false};
    Outcome outcome;
    std::thread audio([&] {
        juce::MidiBuffer block;
        block.addEvent(juce::MidiMessage::noteOn(1, 38, 0.5f), 3);
        double longest = 0.0;
        int during = 0;
        for (int i = 0; !stop.load(std::memory_order_acquire); ++i)
        {
            const bool walking = processor.getHostUpdater().isPerforming();
            const auto start = Clock::now();
            if (i % 2 == 0)
                processor.setParameter(i % 4, 0.25f);
            else
                processor.postMidiBuffer(block, 64);
            const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            longest = std::max(longest, took);
            during += walking ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        outcome.longestPostMicroseconds = longest;
        outcome.postsDuringWalk = during;
    });

    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while ((processor.numApplied() < 1000 || processor.numMidi() < 2000) && Clock::now() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_GE(processor.numApplied(), 1000u);
    EXPECT_GE(processor.numMidi(), 2000u);
    // Let the last posts land before the processor goes.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    return outcome;
}

TEST(HostActionWait, PostsFromTheAudioThreadDoNotWaitForTheMessageThreadsWalk)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // A post preempted by the shared machine can take longer once; five
    // runs give the bound its chance without hiding a post that waits for
    // the walk (which takes tens of milliseconds).
    std::vector<double> longest;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const Outcome outcome = runOnce();
        EXPECT_GT(outcome.postsDuringWalk, 0) << "the posts must overlap the walk";
        longest.push_back(outcome.longestPostMicroseconds);
        if (outcome.longestPostMicroseconds < kPostBoundMicroseconds)
            break;
    }
    RecordProperty("longestPostMicroseconds", testing::PrintToString(longest));
    EXPECT_LT(*std::min_element(longest.begin(), longest.end()), kPostBoundMicroseconds)
        << "longest post per run (µs): " << testing::PrintToString(longest);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

}  // namespace
