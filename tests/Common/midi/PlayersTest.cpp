// The loop player and the groove player against a scripted clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "midi/BlockEvent.h"
#include "midi/LoopPlayer.h"
#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MvMidiPlayer.h"
#include "tests/Common/midi/ScriptedPlug.h"

namespace {

// 120 beats per minute at 48 kHz: 24000 frames per beat.
constexpr double kPlayerTempo = 120.0;
constexpr double kPlayerFramesPerBeat = 24000.0;

// Puts a note-on on each whole beat and its note-off half a beat later, so beatLoop(4) holds 8
// events in time order. The caller gets a bare pointer: LoopPlayer::setLoop() keeps it on success,
// while the groove tests hold it in a unique_ptr and lend it out.
MidiLoop* beatLoop(int beats, int note = 36)
{
    auto* loop = new MidiLoop();
    for (int b = 0; b < beats; ++b) {
        loop->events.push_back(on(b, note));
        loop->events.push_back(off(b + 0.5, note));
    }
    loop->length = beats;
    loop->lengthFinal = 1;
    return loop;
}

class Listener : public LoopPlayerListener
{
public:
    void onRegistered(LoopPlayer*, int id) override { registered = id; }
    void onStarted(bool r) override { started = r ? 2 : 1; }
    void onStopped(int, bool immediate) override { stops.push_back(immediate); }
    int registered = -1;
    // 0 until a start is reported, then 1 for a single pass and 2 for a repeating one, so a
    // missing call differs from a call with false.
    int started = 0;
    std::vector<bool> stops;
};

struct LoopPlayerFixture
{
    LoopPlayerFixture()
    {
        // hostAt() leaves 44100 in the time info, yet the tests expect 24000 frames per beat: the
        // player has to take its rate from the plug.
        plug.sampleRate = 48000.0f;
        plug.host = ScriptedPlug::hostAt(0.0, kPlayerTempo);
        player.setLoop(beatLoop(4));
    }
    // Plays one block at the given song position, changing only a copy of the host's time info.
    // The events come back as a copy too, because the next call uses the same buffer again.
    std::vector<BlockEvent> play(double ppq, int32_t frames)
    {
        VstTimeInfo info = *plug.host;
        info.ppqPos = ppq;
        buffer.beginBlock();
        player.process(info, frames, buffer, 0);
        buffer.sort();
        return {buffer.events, buffer.events + buffer.count};
    }
    ScriptedPlug plug;
    Listener listener;
    LoopPlayer player{&listener, &plug, 7};
    BlockEventBuffer buffer;
};

struct GrooveFixture
{
    GrooveFixture()
    {
        plug.sampleRate = 48000.0f;
        VstTimeInfo clock = ScriptedPlug::hostAt(0.0, kPlayerTempo);
        clock.flags |= kVstBarsValid;
        plug.host = clock;
    }
    // One block at a clock position (bar start from 4/4); answers its events.
    std::vector<PlayedEvent> block(double ppq, int32_t frames = 512, bool follow = true)
    {
        plug.host->ppqPos = ppq;
        plug.host->barStartPos = std::floor(ppq / 4.0) * 4.0;
        plug.played.clear();
        ++plug.block;
        player.processBlock(follow, frames);
        return plug.played;
    }
    ScriptedPlug plug;
    MvMidiPlayer player{&plug, nullptr};
};

double beatOf(const PlayedEvent& e, double blockStart)
{
    return blockStart + e.frame / kPlayerFramesPerBeat;
}

}  // namespace

TEST(LoopPlayer, RepeatFollowsTheSongPosition)
{
    LoopPlayerFixture f;
    EXPECT_EQ(f.listener.registered, 7);
    f.player.start(true);
    EXPECT_EQ(f.listener.started, 2);
    // The position is 9.5 modulo 4 beats; an event lying exactly on the block start belongs to the
    // block.
    const auto events = f.play(9.5, 12000);   // loop position 1.5: the note-off of beat 1, then beat 2 at frame 12000?
    EXPECT_DOUBLE_EQ(f.player.getLoopPos(), 1.5);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].message.status, 0x80);
    EXPECT_EQ(events[0].frame, 0);
}

TEST(LoopPlayer, ABlockAcrossTheLoopEndContinuesFromTheStart)
{
    LoopPlayerFixture f;
    f.player.start(true);
    // The block begins 100 frames before beat 4, and its other 412 frames cover less than 0.02 of
    // a beat of the next pass. The last note-off, at 3.5, is already behind, which leaves beat 0
    // as the only event.
    const auto events = f.play(4.0 - 100.0 / kPlayerFramesPerBeat, 512);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].frame, 100);   // beat 0 of the next pass
    EXPECT_EQ(events[0].message.status, 0x90);
    EXPECT_EQ(f.player.getWrapCount(), 1);

    ASSERT_TRUE(f.player.setRange(1.0, 2.0));
    EXPECT_FALSE(f.player.setRange(2.0, 2.0));   // an empty range is refused
    const auto ranged = f.play(2.0 - 50.0 / kPlayerFramesPerBeat, 512);
    ASSERT_FALSE(ranged.empty());
    EXPECT_EQ(ranged.back().frame, 50);          // the range's start again
    EXPECT_EQ(ranged.back().message.status, 0x90);
}

// A single pass lasts one loop length from where it joined, not just up to the loop's end: started
// at 6.0, it enters the loop at 6 modulo 4 = 2.0 and ends at 6 + 4 = 10.0.
TEST(LoopPlayer, ASinglePassEndsAfterOneLoopWithAllNotesOff)
{
    LoopPlayerFixture f;
    f.player.start(false);
    double ppq = 6.0;
    const double step = 512.0 / kPlayerFramesPerBeat;
    f.play(ppq, 512);
    EXPECT_DOUBLE_EQ(f.player.getStartOffset(), 2.0);
    std::vector<BlockEvent> last;
    int blocks = 1;
    // The pass takes 4 / (512 / 24000) = 187.5 blocks; the limit of 1000 keeps a player that never
    // stops from hanging the test.
    while (f.listener.stops.empty() && blocks < 1000) {
        ppq += step;
        last = f.play(ppq, 512);
        ++blocks;
    }
    EXPECT_NEAR(ppq, 10.0, step);
    ASSERT_GE(last.size(), 2u);
    // Controller 123 is all-notes-off and 64 is the sustain pedal; a pedal still held could keep
    // notes sounding after their note-offs. Both go on the block's last frame, 511.
    EXPECT_EQ(last[last.size() - 2].message.data1, 123);
    EXPECT_EQ(last[last.size() - 2].frame, 511);
    EXPECT_EQ(last.back().message.data1, 64);
    EXPECT_EQ(last.back().message.status, 0xB0);
    // The next block sends all-notes-off once more and the player stops.
    const auto stopped = f.play(ppq + step, 512);
    EXPECT_FALSE(f.player.isActive());
    ASSERT_EQ(stopped.size(), 2u);
    EXPECT_EQ(stopped[0].frame, 0);
}

// While busy is set, setLoop() returns false and the player keeps its old loop, the 8 events of 4
// beats. Once it returns true the loop belongs to the player, which is why the second call can
// pass a bare pointer.
TEST(LoopPlayer, SetLoopReportsABusyPlayer)
{
    LoopPlayerFixture f;
    f.player.busy.store(true);
    std::unique_ptr<MidiLoop> refused(beatLoop(2));
    EXPECT_FALSE(f.player.setLoop(refused.get()));   // not taken: still the caller's
    EXPECT_EQ(f.player.getLoop()->events.size(), 8u);
    f.player.busy.store(false);
    EXPECT_TRUE(f.player.setLoop(beatLoop(2)));
    EXPECT_EQ(f.player.getLoop()->events.size(), 4u);
    f.player.start(true);
    // The listener hears of an immediate stop during this call, but the messages wait for the next
    // block. That block sends just the two controllers, not the note-on that the loop has at
    // position 0.0.
    f.player.stop(true);
    EXPECT_EQ(f.listener.stops.back(), true);
    const auto events = f.play(0.0, 512);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message.data1, 123);
    EXPECT_EQ(events[1].message.data1, 64);
}

TEST(GroovePlayer, PassesAlignToTheBarsOfTheClock)
{
    GrooveFixture f;
    std::unique_ptr<MidiLoop> loop(beatLoop(8));   // two bars
    f.player.SetMidiLoop(loop.get());
    f.player.setPlaying(MvMidiPlayer::kPlaying);
    f.block(5.3 - 512.0 / kPlayerFramesPerBeat);
    const double start = 5.3;
    const auto events = f.block(start, 24000);
    ASSERT_FALSE(events.empty());
    // The pass is anchored to the start of the running bar, floor(5.3 / 4) * 4 = 4.0, not to where
    // playing began. Loop time at 5.3 is therefore 1.3, and the next event is the note-off at 1.5.
    EXPECT_DOUBLE_EQ(loop->playStart, 4.0);
    EXPECT_NEAR(beatOf(events[0], start), 5.5, 1.0 / kPlayerFramesPerBeat);   // the note-off of loop beat 1
    double ppq = start;
    double secondPass = -1.0;
    for (int b = 0; b < 40 && secondPass < 0; ++b) {
        ppq += 1.0;
        for (const PlayedEvent& e : f.block(ppq, 24000)) {
            if (e.status == 0x90 && loop->playStart > 4.0)
                secondPass = loop->playStart;
        }
    }
    EXPECT_DOUBLE_EQ(secondPass, 12.0);
}

// At a tempo of its own (the clock's, here) the player runs on its own time:
// a pass it starts while the clock stands far behind that time plays from
// its next beat, not on the clock's bar, where it would lie in the past,
// sound nothing and end the preview.
TEST(GroovePlayer, AtATempoOfItsOwnAPassPlaysOnItsOwnTime)
{
    GrooveFixture f;
    std::unique_ptr<MidiLoop> loop(beatLoop(8));
    f.player.SetMidiLoop(loop.get());
    f.player.setFixedTempo(kPlayerTempo);
    f.player.setPlaying(MvMidiPlayer::kPlaying);
    for (int b = 0; b < 40; ++b)
        f.block(double(b), 24000);
    f.player.setPlaying(MvMidiPlayer::kStopped);
    // The host goes back to bar 3 and rolls; one pass is asked for.
    f.player.setPlaying(MvMidiPlayer::kFinishPass);
    int noteOns = 0;
    // Ten one-beat blocks leave two beats spare after the 8-beat pass: exactly eight note-ons show
    // that it sounded in full and did not repeat.
    for (int b = 0; b < 10; ++b)
        for (const PlayedEvent& e : f.block(8.0 + b, 24000))
            noteOns += e.status == 0x90;
    EXPECT_EQ(noteOns, 8);
    EXPECT_EQ(f.player.getPlayState(), MvMidiPlayer::kStopped);
}

// The loop is shorter than a bar, so a pass that waited for the next bar line would leave gaps of
// 4 beats. A spacing of 1.0 shows that each pass begins where the last one ended.
TEST(GroovePlayer, AOneBeatLoopFollowsItself)
{
    GrooveFixture f;
    std::unique_ptr<MidiLoop> loop(beatLoop(1));
    f.player.SetMidiLoop(loop.get());
    f.player.setPlaying(MvMidiPlayer::kPlaying);
    std::vector<double> onsets;
    double ppq = 0.0;
    for (int b = 0; b < 20; ++b, ppq += 0.5) {
        for (const PlayedEvent& e : f.block(ppq, 12000))
            if (e.status == 0x90)
                onsets.push_back(beatOf(e, ppq));
    }
    ASSERT_GE(onsets.size(), 8u);
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR(onsets[i] - onsets[i - 1], 1.0, 1e-6);
}

TEST(GroovePlayer, FinishingStopsAtThePassEndWithOneAllNotesOff)
{
    GrooveFixture f;
    std::unique_ptr<MidiLoop> loop(beatLoop(4));
    f.player.SetMidiLoop(loop.get());
    f.player.setPlaying(MvMidiPlayer::kPlaying);
    double ppq = 0.0;
    f.block(ppq, 24000);
    ppq += 1.0;
    f.block(ppq, 24000);
    // Asked while a pass is running, kFinishPass lets it play out and reads back as
    // kStopAtPassEnd; asked of a stopped player, it starts one pass and stops after it.
    f.player.setPlaying(MvMidiPlayer::kFinishPass);
    EXPECT_EQ(f.player.getPlayState(), MvMidiPlayer::kStopAtPassEnd);
    int allOff = 0, noteOns = 0;
    for (int b = 0; b < 8; ++b) {
        ppq += 1.0;
        for (const PlayedEvent& e : f.block(ppq, 24000)) {
            allOff += e.status == 0xB0 && e.data1 == 123;
            noteOns += e.status == 0x90;
        }
    }
    EXPECT_EQ(noteOns, 2);   // beats 2 and 3 of the pass
    EXPECT_EQ(allOff, 1);
    EXPECT_EQ(f.player.getPlayState(), MvMidiPlayer::kStopped);
    EXPECT_EQ(f.plug.playerStops, 1);
}

TEST(GroovePlayer, VelocityOffsetAndScale)
{
    struct Case
    {
        int offset, mode, expected;
    };
    // Mode 0 adds the offset to the velocity and mode 1 scales by it. Results stop at 1, not 0,
    // because a MIDI note-on with velocity 0 means note-off.
    for (const Case c : {Case{10, 0, 110}, Case{10, 1, 116}, Case{-200, 0, 1}, Case{-200, 1, 1}}) {
        GrooveFixture f;
        std::unique_ptr<MidiLoop> loop(beatLoop(1));
        f.player.SetMidiLoop(loop.get());
        f.player.setVelocityOffset(c.offset);
        f.player.setVelocityMode(c.mode);
        f.player.setPlaying(MvMidiPlayer::kPlaying);
        const auto events = f.block(0.0, 12000);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].data2, c.expected) << c.offset << " " << c.mode;
    }
}

TEST(GroovePlayer, OnlyAClockThatMovesBackMoreThanHalfABeatRestartsThePass)
{
    for (const double back : {0.4, 0.6}) {
        GrooveFixture f;
        std::unique_ptr<MidiLoop> loop(beatLoop(8));
        f.player.SetMidiLoop(loop.get());
        f.player.setPlaying(MvMidiPlayer::kPlaying);
        double ppq = 0.0;
        for (int b = 0; b < 6; ++b, ppq += 0.5)
            f.block(ppq, 12000);
        // Six half-beat blocks ran from 0.0 to 2.5, so the next is due at 3.0. The step back is
        // measured from 2.5, the last clock position: 2.1 is 0.9 behind the due position but only
        // 0.4 behind the last, and the player runs on.
        const double lastStart = ppq - 0.5;   // where the last block began
        const double before = loop->playStart;
        const auto events = f.block(lastStart - back, 12000);
        if (back < 0.5) {
            EXPECT_DOUBLE_EQ(loop->playStart, before) << back;
            EXPECT_NEAR(f.player.getPosition(), ppq, 1e-9) << back;   // runs on
        } else {
            // The bar start is 0.0 in both cases, so getPosition() is the check that tells running
            // on (3.0) from starting again at the clock (1.9).
            EXPECT_NEAR(f.player.getPosition(), lastStart - back, 1e-9) << back;
            EXPECT_DOUBLE_EQ(loop->playStart, 0.0) << back;   // a new pass on the bar grid
        }
    }
}

TEST(GroovePlayer, APendingPositionJumpsWithinTheLoop)
{
    GrooveFixture f;
    std::unique_ptr<MidiLoop> loop(beatLoop(8));
    f.player.SetMidiLoop(loop.get());
    f.player.setPlaying(MvMidiPlayer::kPlaying);
    f.block(0.0, 12000);
    // The position is in loop time and takes effect at the next block. The jump passes over
    // note-offs on the way, so all-notes-off has to precede what is played at the new place.
    f.player.setPendingPosition(3.5);
    const auto events = f.block(0.5, 12000);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].status, 0xB0);   // all-notes-off first
    EXPECT_EQ(events[0].data1, 123);
    EXPECT_EQ(events[1].status, 0x80);   // the note-off at loop time 3.5
    EXPECT_EQ(events[1].frame, 0);
}

TEST(GroovePlayer, KeepsAskingAClockThatFailedAndTellsMakerHosts)
{
    GrooveFixture f;
    f.plug.makerHost = true;
    std::unique_ptr<MidiLoop> loop(beatLoop(4));
    f.player.SetMidiLoop(loop.get());
    f.player.setPlaying(MvMidiPlayer::kPlaying);
    EXPECT_EQ(f.plug.hostTexts, (std::vector<std::string>{"MaroviaStarted"}));
    VstTimeInfo good = *f.plug.host;
    // With no host set, getTimeInfo() returns null. The loop below calls processBlock() directly
    // because block() writes through plug.host.
    f.plug.host.reset();
    for (int b = 0; b < 12; ++b)
        f.player.processBlock(true, 512);
    EXPECT_EQ(f.player.clockFailureCount(), 12);
    good.tempo = 90.0;
    f.plug.host = good;
    f.block(30.0);
    EXPECT_DOUBLE_EQ(f.player.getTempo(), 90.0);
    EXPECT_EQ(f.player.clockFailureCount(), 0);
    f.plug.host->tempo = std::nan("");
    f.block(30.1);
    EXPECT_DOUBLE_EQ(f.player.getTempo(), 90.0);   // not a number: not taken
    f.player.setPlaying(MvMidiPlayer::kStopped);
    EXPECT_EQ(f.plug.hostTexts.back(), "MaroviaStopped");
}
