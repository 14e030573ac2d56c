// The null rhythm input: the recorder reports a cleared take, the engine only
// cuts the loop at two bars' worth of beats.
#include <gtest/gtest.h>

#include "Knockseek.h"
#include "MidiLoop.h"

namespace {

// Checks the two null classes by what they leave behind: the recorder through the listener it is
// handed, the engine through the events that remain in a loop. The listener notes from a report
// just whether the first loop pointer was null and the quiet flag; its other overrides return
// fixed values so that it can be instantiated.
struct RecordingListener : KnockseekListener
{
    void patternRecorded(MidiLoop* loop, MidiLoop*, bool quiet) override
    {
        cleared = loop == nullptr;
        wasQuiet = quiet;
    }
    void setTapPlayLoop(MidiLoop*) override {}
    void tapRecordingChanged(MidiLoop*) override {}
    void tapLoopUpdated(MidiLoop*) override {}
    double getTapPosition(bool) override { return 0.0; }
    MidiLoop* getPatternLoop() override { return nullptr; }
    MidiLoop* getPatternSecondLoop() override { return nullptr; }
    double getTapGrid() override { return 0.5; }
    void* getTapLoopLock() override { return nullptr; }
    // Starts false, so a true value after clear() proves that patternRecorded was called with a
    // null first loop.
    bool cleared = false;
    bool wasQuiet = false;
};

TEST(NullKnockseek, ClearReportsAnEmptyPattern)
{
    RecordingListener listener;
    NullKnockseek recorder(listener);
    EXPECT_FALSE(recorder.isRecording());
    recorder.clear();
    EXPECT_TRUE(listener.cleared);
    EXPECT_EQ(listener.unusedQuery(), -1);
}

TEST(NullTapLoopCleaner, DropsEventsFromTwiceTheNumeratorOn)
{
    for (int numerator : {3, 4, 7})
    {
        MidiLoop loop(numerator, 4);
        // For numerator 3 the edge is 6.0: the note at 5.99 lies before it and the one at exactly
        // 6.0 does not, so the strict comparison below tests the boundary itself.
        const double edge = 2.0 * numerator;
        loop.addNote(0.0, 36, 100, 0.1, 9);
        loop.addNote(edge - 0.01, 38, 100, 0.005, 9);
        loop.addNote(edge, 38, 100, 0.1, 9);
        loop.addNote(edge + 1.0, 42, 100, 0.1, 9);
        NullTapLoopCleaner engine(nullptr);
        engine.cleanTapLoop(nullptr, loop, false, 120.0, nullptr);
        for (const MidiMessage& event : loop.events)
            EXPECT_LT(event.time, edge) << numerator;
        // An engine that emptied the loop would pass the check above without comparing anything;
        // the note at 0.0 has to survive.
        EXPECT_FALSE(loop.events.empty());
    }
}

} // namespace
