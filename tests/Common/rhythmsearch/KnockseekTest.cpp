// The tap recorder under a scripted clock: where taps land, when the loop
// grows, wraps and is handed on, what a restart and a stop do, and what the
// player is given.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/Common/rhythmsearch/KnockseekFakes.h"

using namespace rhythmtest;

namespace {

// Times match within a millionth of a beat, since positions are computed as doubles. The mask
// drops the channel from the status byte, so 0x90 finds a note-on on any channel. Velocity is not
// compared.
bool hasEvent(const MidiLoop& loop, double time, int status, int note)
{
    for (const MidiMessage& e : loop.events)
        if (std::fabs(e.time - time) < 1e-6 && (e.status & 0xF0) == status && e.data1 == note)
            return true;
    return false;
}

int noteOns(const MidiLoop& loop)
{
    int n = 0;
    for (const MidiMessage& e : loop.events)
        n += e.isNoteOn() ? 1 : 0;
    return n;
}

// Three beats per bar make 9 beats in all. The notes at 6.0 and 8.0 lie in the third bar, so a cut
// to two bars leaves them outside the loop.
std::unique_ptr<MidiLoop> threeBarsOfThreeFour()
{
    auto loop = std::make_unique<MidiLoop>(3, 4, 24, 8);
    for (double t : {0.0, 1.0, 3.0, 4.5, 6.0, 8.0})
        loop->addNote(t, 36, 100, 0.1, 0);
    loop->length = 9.0;
    loop->lengthFinal = 1;
    return loop;
}

// The recorder holds a reference to the provider and calls it even from its destructor, so the
// provider must be declared first: members are destroyed in reverse order.
struct Rig
{
    FakeTapProvider provider;
    Knockseek recorder {provider};

    // One tap at the clock's position, applied by the next idle call.
    void tapAt(double position, int velocity = 100, int note = 38)
    {
        // The clock stays put until idle() has run, so the tap's position also serves as that
        // call's wrap check. A tapAt below the previous position therefore counts as a new pass.
        provider.position.store(position);
        recorder.recordTap(velocity, note, true, 0.0);
        recorder.idle();
    }
    void idleAt(double position)
    {
        provider.position.store(position);
        recorder.idle();
    }
    // Both loops are asked for anew on each call, so a check sees the ones the recorder holds now,
    // even after growth or a restart. They exist only once tapping has started.
    const MidiLoop& play() const { return *recorder.getPlayLoop(); }
    const MidiLoop& record() const { return *recorder.getRecordLoop(); }
};

// Only setUp may be left null; script and check are called without a test.
struct ScriptCase
{
    const char* label;
    std::function<void(Rig&)> setUp;       // before startTapping
    std::function<void(Rig&)> script;      // while tapping
    std::function<void(Rig&)> check;
};

TEST(Knockseek, ScriptedTaps)
{
    const std::vector<ScriptCase> cases = {
        {"the first tap grows an empty 4/4 pattern to two bars",
         nullptr,
         [](Rig& r) {
             // An empty pattern starts at one bar. Its note-off for note 0 lies an eighth of a
             // beat before the end: 4 - 0.125 = 3.875, and after growth 8 - 0.125 = 7.875.
             EXPECT_EQ(r.play().length, 4.0);
             EXPECT_TRUE(hasEvent(r.play(), 3.875, 0x80, 0));
             r.tapAt(1.3);
         },
         [](Rig& r) {
             EXPECT_EQ(r.play().length, 8.0);
             EXPECT_TRUE(hasEvent(r.play(), 7.875, 0x80, 0));
             EXPECT_TRUE(hasEvent(r.play(), 1.3, 0x90, 38));
             // A tap is stored as a short note whose note-off follows 0.05 beats later.
             EXPECT_TRUE(hasEvent(r.play(), 1.35, 0x80, 38));
             EXPECT_TRUE(hasEvent(r.record(), 1.3, 0x90, 38));
             EXPECT_EQ(r.record().length, 8.0);
             EXPECT_FALSE(r.recorder.isEmptyPattern());
             // The player runs the grown loop.
             EXPECT_EQ(r.provider.player.load(), r.recorder.getPlayLoop());
         }},
        {"a tap just before the end of an 8-beat loop wraps to the record loop only",
         nullptr,
         [](Rig& r) {
             r.provider.grid = 0.25;
             // This tap is needed to grow the loop from 4 to 8 beats; only then is 7.95 just
             // before the end, 0.05 away.
             r.tapAt(1.0);
             r.tapAt(7.95);
         },
         [](Rig& r) {
             EXPECT_EQ(r.play().length, 8.0);
             EXPECT_TRUE(hasEvent(r.record(), 0.0, 0x90, 38));
             EXPECT_TRUE(hasEvent(r.record(), 0.05, 0x80, 38));
             EXPECT_FALSE(hasEvent(r.play(), 0.0, 0x90, 38));
             // The play loop keeps only the tap at 1.0, while the record loop has that one and the
             // wrapped one at 0.0.
             EXPECT_EQ(noteOns(r.play()), 1);
             EXPECT_EQ(noteOns(r.record()), 2);
         }},
        {"a tap outside the wrap window of a coarse grid lands where it was struck",
         nullptr,
         [](Rig& r) {
             r.provider.grid = 0.125;
             r.tapAt(1.0);
             // 0.15 beats before the end is too far to wrap with this grid, although the next case
             // wraps a tap that is even farther away.
             r.tapAt(7.85);
         },
         [](Rig& r) {
             EXPECT_TRUE(hasEvent(r.play(), 7.85, 0x90, 38));
             EXPECT_EQ(noteOns(r.play()), 2);
         }},
        {"a half-beat grid widens the wrap window to a quarter beat",
         nullptr,
         [](Rig& r) {
             r.provider.grid = 0.5;
             r.tapAt(1.0);
             // 8 - 7.8 = 0.2 beats, inside the quarter-beat window that the half-beat grid gives.
             r.tapAt(7.8);
         },
         [](Rig& r) {
             EXPECT_TRUE(hasEvent(r.record(), 0.0, 0x90, 38));
             EXPECT_EQ(noteOns(r.play()), 1);
         }},
        {"note -1 is stored as 44 and velocity 0 is no tap",
         nullptr,
         [](Rig& r) {
             r.tapAt(2.0, 90, -1);
             r.tapAt(3.0, 0, 40);
         },
         [](Rig& r) {
             EXPECT_TRUE(hasEvent(r.play(), 2.0, 0x90, 44));
             EXPECT_TRUE(hasEvent(r.record(), 2.0, 0x90, 44));
             EXPECT_EQ(noteOns(r.play()), 1);
             EXPECT_EQ(noteOns(r.record()), 1);
         }},
        {"a negative position counts from the loop end",
         nullptr,
         [](Rig& r) { r.tapAt(-1.0); },
         [](Rig& r) { EXPECT_TRUE(hasEvent(r.play(), 3.0, 0x90, 38)); }},
        {"a three-bar 3/4 search pattern is taken over cut to 6 beats and never extended",
         [](Rig& r) {
             r.provider.pattern = threeBarsOfThreeFour();
             r.provider.source = threeBarsOfThreeFour();
             // The extra note 42 is the only difference between the two loops, so it shows which
             // one each of the recorder's loops was copied from.
             r.provider.source->addNote(2.0, 42, 80, 0.1, 0);
         },
         [](Rig& r) {
             EXPECT_EQ(r.play().length, 6.0);
             EXPECT_EQ(r.record().length, 6.0);
             EXPECT_EQ(r.recorder.getNumerator(), 3);
             EXPECT_EQ(r.recorder.getDenominator(), 4);
             EXPECT_TRUE(r.recorder.continuesExistingPattern());
             EXPECT_TRUE(hasEvent(r.record(), 2.0, 0x90, 42));   // the edited loop
             EXPECT_FALSE(hasEvent(r.play(), 2.0, 0x90, 42));
             r.tapAt(1.5);
         },
         [](Rig& r) {
             EXPECT_EQ(r.play().length, 6.0);
             // Growth would have left a note-off for note 0 an eighth before the end, at 5.875 for
             // 6 beats or 11.875 for 12. Neither may appear in a pattern taken over.
             EXPECT_FALSE(hasEvent(r.play(), 5.875, 0x80, 0));
             EXPECT_FALSE(hasEvent(r.play(), 11.875, 0x80, 0));
             EXPECT_TRUE(hasEvent(r.play(), 1.5, 0x90, 38));
         }},
        {"a pattern without events starts an empty one in the default meter",
         [](Rig& r) {
             // This loop has a 3/4 meter but no notes, so its meter is passed over for the 6/8 set
             // on the next line.
             r.provider.pattern = std::make_unique<MidiLoop>(3, 4, 24, 8);
             r.recorder.setDefaultMeter(6, 8);
         },
         [](Rig& r) {
             EXPECT_TRUE(r.recorder.isEmptyPattern());
             EXPECT_EQ(r.recorder.getNumerator(), 6);
             // A 6/8 bar is 6 * 4 / 8 = 3 quarter-note beats. The play loop starts with one bar,
             // while the record loop already has two, so its end note-off is at 6 - 0.125 = 5.875.
             EXPECT_EQ(r.play().length, 3.0);
             EXPECT_EQ(r.record().length, 6.0);
             EXPECT_TRUE(hasEvent(r.record(), 5.875, 0x80, 0));
             r.tapAt(0.5);
         },
         [](Rig& r) { EXPECT_EQ(r.play().length, 6.0); }},
        {"a fall of the position after a pass with taps hands the loop on once",
         nullptr,
         [](Rig& r) {
             r.tapAt(2.0);
             r.idleAt(7.5);
             EXPECT_EQ(r.provider.handOvers, 0);
             // 0.2 is below the last position of 7.5, so a pass has ended, and the tap at 2.0
             // makes it worth handing on.
             r.idleAt(0.2);
             EXPECT_EQ(r.provider.handOvers, 1);
             r.idleAt(0.3);
             r.idleAt(7.6);
             r.idleAt(0.1);   // a pass without taps
             EXPECT_EQ(r.provider.handOvers, 1);
             EXPECT_FLOAT_EQ(r.recorder.getLastPosition(), 0.1f);
             // A tap early in the next pass waits for that pass to end.
             r.tapAt(2.0);
             r.idleAt(2.1);
             EXPECT_EQ(r.provider.handOvers, 1);
             r.idleAt(0.2);
         },
         [](Rig& r) {
             EXPECT_EQ(r.provider.handOvers, 2);
             // The fake notes this during the hand-over itself: the player had already been taken
             // off the loop being analysed. Afterwards it runs the play loop again.
             EXPECT_FALSE(r.provider.playerHadHandedLoop);
             EXPECT_EQ(r.provider.player.load(), r.recorder.getPlayLoop());
         }},
        {"a wrapped tap alone in a pass is handed on one check after the wrap",
         nullptr,
         [](Rig& r) {
             r.provider.grid = 0.25;
             r.tapAt(1.0);
             r.idleAt(0.5);   // wrap: first hand-over
             r.tapAt(7.95);   // wrapped
             // The fall from 7.95 to 0.1 does not hand on at once. The last position becomes -1
             // instead, and the next idle call makes the hand-over, here at 0.15.
             r.idleAt(0.1);   // wrap seen: marked for the next check
             EXPECT_EQ(r.provider.handOvers, 1);
             EXPECT_FLOAT_EQ(r.recorder.getLastPosition(), -1.0f);
             r.idleAt(0.15);
         },
         [](Rig& r) { EXPECT_EQ(r.provider.handOvers, 2); }},
        {"a negative position at the wrap check is not stored",
         nullptr,
         [](Rig& r) {
             r.tapAt(2.0);
             // -0.5 is below 2.0 but is not taken as the end of a pass, and the last position
             // stays at 2.0.
             r.idleAt(-0.5);
         },
         [](Rig& r) {
             EXPECT_EQ(r.provider.handOvers, 0);
             EXPECT_FLOAT_EQ(r.recorder.getLastPosition(), 2.0f);
         }},
        {"without hand-over per pass nothing is handed on while tapping",
         nullptr,
         [](Rig& r) {
             r.recorder.analyseEachPass = false;
             r.tapAt(2.0);
             // The same fall after a tap would hand the loop on if analyseEachPass were still set.
             r.idleAt(0.2);
         },
         [](Rig& r) { EXPECT_EQ(r.provider.handOvers, 0); }},
        {"a restart starts empty although a search pattern exists",
         [](Rig& r) { r.provider.pattern = threeBarsOfThreeFour(); },
         [](Rig& r) {
             r.tapAt(1.0);
             // startTapping took over the 3/4 search pattern; the restart ignores it and falls
             // back to one empty 4/4 bar, with the player on the new play loop.
             r.recorder.restart();
         },
         [](Rig& r) {
             EXPECT_TRUE(r.recorder.isEmptyPattern());
             EXPECT_EQ(r.recorder.getNumerator(), 4);
             EXPECT_EQ(r.play().length, 4.0);
             EXPECT_EQ(noteOns(r.play()), 0);
             EXPECT_EQ(noteOns(r.record()), 0);
             EXPECT_EQ(r.provider.player.load(), r.recorder.getPlayLoop());
         }},
    };
    for (const ScriptCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A fresh rig for each case keeps clock, grid, hand-over count and loops from carrying
        // over.
        Rig rig;
        // Calling an empty std::function throws, so cases without preparation have to be skipped
        // here.
        if (c.setUp)
            c.setUp(rig);
        rig.recorder.startTapping();
        ASSERT_TRUE(rig.recorder.isTapping());
        c.script(rig);
        c.check(rig);
    }
}

TEST(Knockseek, TapsAreIgnoredWhileNotTapping)
{
    Rig rig;
    rig.provider.position = 1.0;
    rig.recorder.recordTap(100, 38, true, 0.0);
    rig.recorder.recordScreenTap(100, 38, true, 0.0);
    // Tapping starts only after the taps, and idle would apply whatever was waiting. An empty
    // record loop thus shows that they were refused when struck, not kept for later.
    rig.recorder.startTapping();
    rig.recorder.idle();
    EXPECT_EQ(noteOns(rig.record()), 0);
}

TEST(Knockseek, AnOffsetIsAddedUnlessThePositionIsExact)
{
    Rig rig;
    rig.recorder.startTapping();
    rig.provider.position = 1.0;
    // With false the offset counts, 1.0 + 0.25 = 1.25; with true the position is exact and stays
    // 1.0. Different notes keep the two results apart, and one idle call applies both.
    rig.recorder.recordTap(100, 38, false, 0.25);
    rig.recorder.recordScreenTap(100, 40, true, 0.25);
    rig.recorder.idle();
    EXPECT_TRUE(hasEvent(rig.play(), 1.25, 0x90, 38));
    EXPECT_TRUE(hasEvent(rig.play(), 1.0, 0x90, 40));
}

TEST(Knockseek, StoppingHandsTheFinishedPatternToTheProviderInOrder)
{
    Rig rig;
    rig.recorder.startTapping();
    // Drops the calls made by startTapping, so that the list below holds only what stopping
    // causes.
    rig.provider.calls.clear();
    rig.provider.position = 2.0;
    rig.recorder.recordTap(100, 38, true, 0.0);   // still queued: it counts
    rig.recorder.stopTapping();
    EXPECT_FALSE(rig.recorder.isTapping());
    // No idle call ran, so stopTapping itself must apply the queued tap. The player is detached
    // before the loop is analysed, and the finished pattern is delivered before the final stop.
    EXPECT_EQ(rig.provider.calls, (std::vector<std::string> {"attach", "detach", "analyse", "finished", "stop"}));
    ASSERT_NE(rig.provider.finishedPlay, nullptr);
    EXPECT_TRUE(hasEvent(*rig.provider.finishedPlay, 2.0, 0x90, 38));
    ASSERT_NE(rig.provider.finishedRecord, nullptr);
    EXPECT_TRUE(hasEvent(*rig.provider.finishedRecord, 2.0, 0x90, 38));
    EXPECT_FALSE(rig.provider.finishedQuietly);
    EXPECT_EQ(rig.provider.player.load(), nullptr);
}

TEST(Knockseek, AFullQueueDropsAndCountsTaps)
{
    Rig rig;
    rig.recorder.startTapping();
    rig.provider.position = 1.0;
    // Nothing empties the queue inside this loop, so exactly the 44 taps beyond its capacity are
    // dropped and every slot is used.
    for (uint32_t i = 0; i < Knockseek::kTapQueueSize + 44; ++i)
        rig.recorder.recordTap(100, 38, true, 0.0);
    EXPECT_EQ(rig.recorder.droppedTaps(), 44u);
    rig.recorder.idle();
    // The queued taps share one position and one note, yet each is stored as its own note-on;
    // duplicates are not merged.
    EXPECT_EQ(noteOns(rig.record()), static_cast<int>(Knockseek::kTapQueueSize));
}

TEST(Knockseek, ARecorderDestroyedWhileTappingDetachesThePlayerFirst)
{
    FakeTapProvider provider;
    {
        // The inner block ends the recorder's life before the provider's. A player still pointing
        // at the play loop after that would read freed memory.
        Knockseek recorder(provider);
        recorder.startTapping();
        // Makes sure there is a loop to detach; otherwise the null check after the block would
        // prove nothing.
        EXPECT_NE(provider.player.load(), nullptr);
    }
    EXPECT_EQ(provider.player.load(), nullptr);
}

}  // namespace
