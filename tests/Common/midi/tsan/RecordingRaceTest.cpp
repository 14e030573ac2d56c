// Live recording: the audio thread records while the idle call takes the
// events out (and recordings stop and start). Every event arrives once and
// whole, or is counted as dropped; nothing of an ended recording joins the
// next one.
#include "midi/MidiLoop.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "midi/SongMidiTrack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

namespace {

class ProbeTrack : public SongMidiTrack
{
public:
    using SongMidiTrack::SongMidiTrack;
    const MidiLoop& take() const { return *takeLoopA; }
};

constexpr double kStep = 1.0 / 1024.0;   // beats between two recorded events (exact in binary)

// The event i: its note and velocity follow from its position.
int noteOf(int i) { return i % 128; }
int velocityOf(int i) { return 1 + (i * 7) % 127; }

TEST(Recording, LiveEventsArriveOnceAndWholeWhileTheIdleCallTakesThemOut)
{
    ScriptedPlug plug;
    ProbeTrack track(&plug);
    track.setPlaying(true);
    track.setRecording(true);
    constexpr int kEvents = 20000;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int i = 0; i < kEvents; ++i) {
            track.recordEvent(i * kStep, 0x90, noteOf(i), velocityOf(i), true);
            if (i % 64 == 63)
                std::this_thread::yield();   // a block's worth, then the next block
        }
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
        track.recordingIdle();
    audio.join();
    track.recordingIdle();
    std::set<int> seen;
    for (const MidiMessage& e : track.take().events) {
        const int i = int(std::lround(e.time / kStep));
        ASSERT_EQ(e.time, i * kStep);
        ASSERT_EQ(e.status, 0x90);
        ASSERT_EQ(e.data1, noteOf(i)) << i;
        ASSERT_EQ(e.data2, velocityOf(i)) << i;
        ASSERT_TRUE(seen.insert(i).second) << "event " << i << " twice";
    }
    EXPECT_EQ(int(seen.size()) + int(track.droppedRecordedEvents()), kEvents);
    EXPECT_GT(seen.size(), 0u);
}

TEST(Recording, StoppingAndStartingWhileTheAudioThreadRecordsKeepsTakesApart)
{
    ScriptedPlug plug;
    ProbeTrack track(&plug);
    track.setPlaying(true);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        for (int i = 0; !stop.load(std::memory_order_acquire); ++i) {
            track.recordEvent(double(i % 4096) * kStep, 0x90, 60, 100, true);
            if (i % 16 == 15)
                std::this_thread::yield();
        }
    });
    for (int round = 0; round < 200; ++round) {
        track.setRecording(true);
        for (int i = 0; i < 3; ++i)
            track.recordingIdle();
        for (const MidiMessage& e : track.take().events)
            ASSERT_TRUE(e.status == 0x90 && e.data1 == 60 && e.data2 == 100) << round;
        track.setRecording(false);
        track.recordingIdle();   // stopped: nothing is taken out any more
        ASSERT_TRUE(track.take().events.empty()) << round;
    }
    stop.store(true, std::memory_order_release);
    audio.join();
}

}  // namespace
