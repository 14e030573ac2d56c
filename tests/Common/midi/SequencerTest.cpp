// The song sequencer: host transport or own clock, cycles, sorting, and
// values a host should never send.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "midi/LoopPlayer.h"
#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiContainer.h"
#include "midi/MidiProvider.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "midi/SongMidiTrack.h"

namespace {

// Records the reports without calling the base class or stopping itself, so a report sent twice
// would show as a second entry.
class CountingTrack : public SongMidiTrack
{
public:
    using SongMidiTrack::SongMidiTrack;
    void transportChanged(bool playing) override { changes.push_back(playing); }
    std::vector<bool> changes;
};

struct SequencerFixture
{
    SequencerFixture()
    {
        plug.sequencer = &sequencer;
        sequencer.setSongTrack(&track);
    }
    void addBlock(std::initializer_list<MidiMessage> events, double length, double position = 0.0)
    {
        // The loop is released into the container and the container handed to the track as a bare
        // pointer; the fixture frees neither.
        auto* block = new MidiContainer(makeLoop(events, length, 1).release());
        block->setOffset(position);
        track.addContainer(block, 0);
    }
    void run(int32_t frames = 512)
    {
        // Counting before playing numbers the first block 1; code that indexes by block number has
        // to subtract 1.
        ++plug.block;
        sequencer.processBlock(frames);
    }
    ScriptedPlug plug;
    MVMidiProvider sequencer{&plug};
    CountingTrack track{&plug};
};

}  // namespace

TEST(Sequencer, TheBarStartIsDerivedWhenTheHostGivesNone)
{
    SequencerFixture f;
    // hostAt() does not set kVstBarsValid, so the bar has to be worked out from position and
    // meter: in 4/4, 9.5 gives floor(9.5 / 4) * 4 = 8.0. The result is then flagged valid.
    for (const auto& [position, barStart] : {std::pair{8.0, 8.0}, std::pair{9.5, 8.0}, std::pair{3.9, 0.0}}) {
        f.plug.host = ScriptedPlug::hostAt(position, 120.0);
        ASSERT_NE(f.sequencer.readHostTransport(), nullptr);
        EXPECT_DOUBLE_EQ(f.sequencer.getTimeInfo().barStartPos, barStart) << position;
        EXPECT_TRUE(f.sequencer.getTimeInfo().flags & kVstBarsValid);
    }
}

TEST(Sequencer, ACycleEndInsideTheBlockSplitsIt)
{
    SequencerFixture f;
    f.plug.sampleRate = 44100.0f;
    f.addBlock({on(16.0, 36), off(16.5, 36), on(31.0, 38), off(31.5, 38)}, 32.0);
    f.track.setPlaying(true);
    VstTimeInfo host = ScriptedPlug::hostAt(0.0, 97.0);
    host.flags |= kVstTransportCycleActive | kVstCyclePosValid;
    host.cycleStartPos = 16.0;
    host.cycleEndPos = 32.0;
    const double framesPerBeat = 44100.0 * 60.0 / 97.0;
    // At 97 beats per minute a beat has about 27278 frames, so the block starts 0.0037 beats
    // before the cycle end. Frames 0 to 99 finish the old pass and the other 412 play on from beat
    // 16.
    host.ppqPos = 32.0 - 100.0 / framesPerBeat;
    f.plug.host = host;
    f.run(512);
    ASSERT_GE(f.plug.played.size(), 2u);
    // Frames 0 to 99 from the host's position (the note 38 still sounds: it is
    // cut one frame before the cycle start), then beat 16 at frame 100.
    EXPECT_EQ(f.plug.played[0].status, 0xB0);
    EXPECT_EQ(f.plug.played[0].data1, 123);
    EXPECT_EQ(f.plug.played[0].frame, 99);
    EXPECT_EQ(f.plug.played[1].status, 0x90);
    EXPECT_EQ(f.plug.played[1].data1, 36);
    EXPECT_EQ(f.plug.played[1].frame, 100);
    // The time info left behind describes the second part of the split block: its position is the
    // cycle start, not the host's 31.996.
    EXPECT_DOUBLE_EQ(f.sequencer.getTimeInfo().ppqPos, 16.0);
    EXPECT_DOUBLE_EQ(f.sequencer.getBlockBarStart(), 16.0);
}

TEST(Sequencer, WithoutAHostClockItRunsOnItsOwnAt120)
{
    SequencerFixture f;
    f.plug.sampleRate = 48000.0f;
    f.track.setPlaying(true);
    f.run(480);
    f.run(480);
    EXPECT_DOUBLE_EQ(f.sequencer.currentTempo(), 120.0);
    EXPECT_DOUBLE_EQ(f.sequencer.getPosition(), 2 * 480 * 120.0 / (48000.0 * 60.0));
    // isPlaying() tells of the host's transport, so it is false here although the track plays.
    // fixedTempo stays 0.0: the 120 is only a fallback, and the host's 90 can replace it below.
    EXPECT_FALSE(f.sequencer.isPlaying());
    EXPECT_DOUBLE_EQ(f.sequencer.fixedTempo.load(), 0.0);
    // Once the host answers, its tempo is followed again.
    f.plug.host = ScriptedPlug::hostAt(4.0, 90.0);
    f.run(480);
    EXPECT_DOUBLE_EQ(f.sequencer.currentTempo(), 90.0);
}

TEST(Sequencer, AStoppingHostIsReportedOnce)
{
    SequencerFixture f;
    f.track.setPlaying(true);
    f.plug.host = ScriptedPlug::hostAt(0.0, 120.0);
    f.run();
    f.plug.host->flags &= ~kVstTransportPlaying;
    f.run();
    f.run();
    // Three blocks give two reports: the change to playing, the change to stopped, and nothing for
    // the third, which is still stopped.
    EXPECT_EQ(f.track.changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(f.sequencer.isPlaying());

    // With nothing to play the record still says the host stopped.
    SequencerFixture idle;
    idle.plug.host = ScriptedPlug::hostAt(3.0, 120.0);
    idle.run();
    EXPECT_TRUE(idle.sequencer.isPlaying());
    idle.plug.host->flags &= ~kVstTransportPlaying;
    idle.run();
    EXPECT_FALSE(idle.sequencer.isPlaying());
}

// Beat 0.5 is frame 12000 for both the note-off and the next note-on of note 36. In the other
// order the note-off would cut the note that had just begun.
TEST(Sequencer, NoteOffsGoFirstAtOneFrame)
{
    SequencerFixture f;
    f.addBlock({on(0.0, 36), off(0.5, 36), on(0.5, 36), off(0.75, 36)}, 4.0);
    f.track.setPlaying(true);
    f.plug.host = ScriptedPlug::hostAt(0.0, 120.0);
    f.plug.sampleRate = 48000.0f;
    f.run(24000);
    ASSERT_EQ(f.plug.played.size(), 4u);
    EXPECT_EQ(f.plug.played[1].frame, 12000);
    EXPECT_EQ(f.plug.played[1].status, 0x80);
    EXPECT_EQ(f.plug.played[2].status, 0x90);
}

TEST(Sequencer, RenderModeRestartsAtTheStartPosition)
{
    SequencerFixture f;
    f.addBlock({on(0.0, 36), off(0.5, 36)}, 4.0);
    f.track.setPlaying(true);
    f.plug.host = ScriptedPlug::hostAt(50.0, 120.0);
    f.sequencer.renderMode = 1;
    f.sequencer.startPosition = 0.0;
    // Asks the next block to begin at startPosition; the host's 50.0 must not show up in the time
    // info.
    f.sequencer.restart = 1;
    f.run(512);
    EXPECT_DOUBLE_EQ(f.sequencer.getTimeInfo().ppqPos, 0.0);
    ASSERT_FALSE(f.plug.played.empty());
    EXPECT_EQ(f.plug.played[0].frame, 0);
    EXPECT_TRUE(f.track.changes.empty());   // the host is ignored
}

TEST(Sequencer, TheOwnClockKeepsItsPlaceWhenBlockSizesVary)
{
    // Rendering a song: a note on every beat at 120 bpm and 44.1 kHz (22050
    // frames a beat), played in blocks of changing sizes; each note falls
    // on its frame of the song.
    SequencerFixture f;
    f.plug.sampleRate = 44100.0f;
    f.addBlock({on(0.0, 36), off(0.25, 36), on(1.0, 38), off(1.25, 38), on(2.0, 42), off(2.25, 42)}, 4.0);
    f.track.setPlaying(true);
    f.sequencer.renderMode = 1;
    f.sequencer.startPosition = 0.0;
    f.sequencer.restart = 1;
    const int32_t sizes[] = {15, 2048, 7, 1000, 333};
    std::vector<int64_t> starts;   // the song frame of each block
    int64_t frame = 0;
    // The uneven sizes make the notes land at odd places within their blocks. If the advance of
    // each block were rounded, the error would grow with the number of blocks and move the later
    // notes off their frames.
    for (int i = 0; frame < 3 * 22050; ++i) {
        starts.push_back(frame);
        const int32_t n = sizes[size_t(i) % std::size(sizes)];
        f.run(n);
        frame += n;
    }
    std::vector<int64_t> noteOns;
    for (const auto& e : f.plug.played)
        if (e.status == 0x90 && e.data2 > 0)
            noteOns.push_back(starts[size_t(e.block - 1)] + e.frame);
    EXPECT_EQ(noteOns, (std::vector<int64_t>{0, 22050, 44100}));
}

TEST(Sequencer, ValuesAHostShouldNeverSendAreNotTaken)
{
    struct Case
    {
        const char* name;
        double tempo;
        double ppq;
        float sampleRate;
    };
    const Case cases[] = {
        {"tempo 0", 0.0, 1.0, 44100.0f},
        {"tempo not a number", std::nan(""), 1.0, 44100.0f},
        {"negative tempo", -120.0, 1.0, 44100.0f},
        {"infinite tempo", HUGE_VAL, 1.0, 44100.0f},
        {"tempo beyond the range", 1000.5, 1.0, 44100.0f},
        {"position not a number", 120.0, std::nan(""), 44100.0f},
        {"sample rate 0", 120.0, 1.0, 0.0f},
    };
    for (const Case& c : cases) {
        SequencerFixture f;
        // At 120 beats per minute and 44100 Hz these events lie 0, about 220 and 441 frames after
        // beat 1.0, close enough for one block of 512 to hold them.
        f.addBlock({on(1.0, 36), off(1.01, 36), on(1.02, 38)}, 4.0);
        f.track.setPlaying(true);
        f.plug.sampleRate = c.sampleRate;
        f.plug.host = ScriptedPlug::hostAt(c.ppq, c.tempo);
        for (int b = 0; b < 4; ++b)
            f.run(512);
        EXPECT_TRUE(std::isfinite(f.sequencer.getPosition())) << c.name;
        EXPECT_TRUE(isUsableTempo(f.sequencer.currentTempo())) << c.name;
        // A zero rate or a non-finite value can turn a beat-to-frame conversion into infinity or
        // not-a-number. A case may play nothing, but an event that does come must have a frame
        // from 0 to 511.
        for (const PlayedEvent& e : f.plug.played) {
            EXPECT_GE(e.frame, 0) << c.name;
            EXPECT_LT(e.frame, 512) << c.name;
        }
    }
}

TEST(Sequencer, ALoopPlayerStartsAtTheNextBar)
{
    ScriptedPlug plug;
    plug.sampleRate = 48000.0f;
    MVMidiProvider sequencer(&plug);
    plug.sequencer = &sequencer;
    LoopPlayer player(nullptr, &plug, 1);
    player.setLoop(makeLoop({on(0.0, 36), off(0.5, 36)}, 4.0, 1).release());
    ASSERT_TRUE(sequencer.addPlayer(&player));
    plug.host = ScriptedPlug::hostAt(5.0, 120.0);
    // From 5.0 in 4/4 the next bar line is 8.0, which becomes the player's loop time 0. When the
    // host reaches 8.0, the note-on at beat 0 is due at frame 0.
    sequencer.startPlayersAtNextBar();
    EXPECT_DOUBLE_EQ(player.getLoop()->playStart, 8.0);
    player.start(true);
    plug.host->ppqPos = 8.0;
    sequencer.processBlock(512);
    ASSERT_FALSE(plug.played.empty());
    EXPECT_EQ(plug.played[0].status, 0x90);
    EXPECT_EQ(plug.played[0].frame, 0);
}
