// Groove loop timing edits as tables of cases.
#include <gtest/gtest.h>

#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiLoop.h"

TEST(Quantize, MovesNoteOnsToTheNearestGridPointAndTheirNoteOffsAlong)
{
    struct Case
    {
        const char* name;
        std::vector<MidiMessage> before;
        double wrap;
        std::vector<MidiMessage> after;
    };
    // Each note-off moves by the same amount as its note-on, so a note keeps its duration. With
    // wrapping, 3.9 goes up to 4.0 and becomes 0.0, and its note-off goes from 3.95 to 4.05 and
    // then to 0.05. In the last case the two note-offs change places: channel 0 moves from 1.3 to
    // 1.2 and is then sorted before channel 1 at the same time.
    const Case cases[] = {
        {"0.13 goes up, its note-off moves by 0.12",
         {on(0.13, 36), off(0.5, 36)}, 0.0, {on(0.25, 36), off(0.62, 36)}},
        {"0.12 goes down", {on(0.12, 36), off(0.5, 36)}, 0.0, {on(0.0, 36), off(0.38, 36)}},
        {"a half step rounds up", {on(0.125, 36), off(0.5, 36)}, 0.0,
         {on(0.25, 36), off(0.625, 36)}},
        {"3.9 wraps to 0.0 with its note-off", {on(3.9, 36), off(3.95, 36)}, 4.0,
         {on(0.0, 36), off(3.95 + (4.0 - 3.9) - 4.0, 36)}},
        {"an unwrapped note-off stops at the wrap length", {on(3.6, 38), off(4.1, 38)}, 4.0,
         {on(3.5, 38), off(4.0, 38)}},
        {"only the matching channel's note-off moves",
         {on(1.1, 36), off(1.2, 36, 1), off(1.3, 36)}, 0.0,
         {on(1.0, 36), off(1.2, 36), off(1.2, 36, 1)}},
    };
    for (const Case& c : cases) {
        MidiLoop loop;
        loop.events = c.before;
        loop.length = 4.0;
        // Step 0.25, the full key range 0 to 127, channel -1 for all channels, then the wrap
        // length, where 0.0 means no wrapping.
        loop.quantize(0.25, 0, 127, -1, c.wrap);
        ASSERT_EQ(loop.events.size(), c.after.size()) << c.name;
        for (size_t i = 0; i < c.after.size(); ++i) {
            // Shifted times are sums such as 0.5 + 0.12 that binary fractions cannot hold exactly,
            // hence the tolerance. Comparing the status at each index checks the order as well.
            EXPECT_NEAR(loop.events[i].time, c.after[i].time, 1e-12) << c.name << " #" << i;
            EXPECT_EQ(loop.events[i].status, c.after[i].status) << c.name << " #" << i;
        }
    }
}

TEST(Quantize, ControllersFollowOnlyOverTheFullKeyRange)
{
    const std::vector<MidiMessage> before = {cc(0.1, 4, 10), ev(0.1, 0xA0, 36, 20),
                                             ev(0.1, 0xD3, 30), ev(0.1, 0xE0, 0, 64),
                                             ev(0.1, 0xC0, 5), on(0.1, 36), off(0.2, 36)};
    MidiLoop full;
    full.events = before;
    // The nearest point to 0.1 on a grid of 0.5 is 0.0.
    full.quantize(0.5, 0, 127, -1, 0.0);
    int atZero = 0;
    for (const MidiMessage& e : full.events)
        atZero += e.time == 0.0 ? 1 : 0;
    // The note-off is not among the four: it follows its note-on by -0.1 and lands at 0.1.
    EXPECT_EQ(atZero, 4);   // controller, poly and channel pressure, note-on
    for (const MidiMessage& e : full.events) {
        if (e.kind() == 0xE0 || e.kind() == 0xC0) {
            EXPECT_EQ(e.time, 0.1);   // pitch bend and program change stay
        }
    }

    MidiLoop part;
    part.events = before;
    // Note 36 is inside 30 to 40, but the range is not the full keyboard, so controllers and
    // pressure stay at 0.1 with the other channel events.
    part.quantize(0.5, 30, 40, -1, 0.0);
    for (const MidiMessage& e : part.events) {
        if (!e.isNoteEvent()) {
            EXPECT_EQ(e.time, 0.1);
        }
    }
}

TEST(DetectGrid, FindsTheFinestSubdivisionTheHitsNeed)
{
    // Returns the events alone; the length set here does not reach the loop under test, which is
    // built from the events further down.
    auto hits = [](std::initializer_list<double> times) {
        MidiLoop loop;
        for (double t : times)
            loop.events.push_back(on(t, 42));
        loop.length = 4.0;
        return loop.events;
    };
    struct Case
    {
        const char* name;
        std::vector<MidiMessage> events;
        double snap;
        double grid;
    };
    // The result is the coarsest step that still reaches the hits, up to a 4/4 bar of 4.0 for an
    // empty loop. For "second triplets only", 5/3 is no multiple of 2/3 but lies 2/3 into its
    // beat. With snap 0.16 the hits at 0.02, 0.27 and 0.52 count as late sixteenths and do not
    // force a finer grid.
    const Case cases[] = {
        {"empty", {}, 0.0, 4.0},
        {"bars only", hits({0.0, 4.0}), 0.0, 4.0},
        {"half bars", hits({0.0, 2.0}), 0.0, 2.0},
        {"beats", hits({0.0, 1.0, 2.0, 3.0}), 0.0, 1.0},
        {"straight eighths", hits({0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}), 0.0, 0.5},
        {"sixteenths", hits({0.0, 0.25, 0.5, 0.75}), 0.0, 0.25},
        {"32nds", hits({0.0, 0.125}), 0.0, 0.125},
        {"triplet eighths", hits({0.0, 1.0 / 3, 2.0 / 3, 1.0, 4.0 / 3, 5.0 / 3}), 0.0, 1.0 / 3},
        {"second triplets only", hits({2.0 / 3, 5.0 / 3}), 0.0, 2.0 / 3},
        {"sixteenth triplets", hits({0.0, 1.0 / 6, 1.0 / 3, 0.5}), 0.0, 1.0 / 6},
        {"32nd triplets", hits({0.0, 1.0 / 12, 1.0 / 6, 0.25}), 0.0, 1.0 / 12},
        {"late sixteenths snap straight", hits({0.02, 0.27, 0.52, 1.27}), 0.16, 0.25},
    };
    for (const Case& c : cases) {
        MidiLoop loop;
        loop.events = c.events;
        EXPECT_DOUBLE_EQ(loop.detectGrid(0, 127, -1, c.snap), c.grid) << c.name;
    }

    MidiLoop mixed;
    // One loop gives three answers by filter. Channel 0 has hits at 0.0, 0.5 and 0.125, so it
    // needs 0.125; keys 30 to 40 leave out note 50 and need 0.5; channel 1 has just the hit at
    // 0.25.
    mixed.events = {on(0.0, 36), on(0.5, 36), on(0.25, 42, 100, 1), on(0.125, 50)};
    EXPECT_DOUBLE_EQ(mixed.detectGrid(0, 127, 0, 0.0), 0.125);
    EXPECT_DOUBLE_EQ(mixed.detectGrid(30, 40, 0, 0.0), 0.5);
    EXPECT_DOUBLE_EQ(mixed.detectGrid(0, 127, 1, 0.0), 0.25);
}

TEST(StretchWithFeel, DoublesGridPositionsAndKeepsThePlayedOffsets)
{
    // A sixteenth groove played 0.02 beat late, at 120 beats per minute.
    MidiLoop loop;
    loop.events = {on(0.0, 36), off(0.1, 36), on(0.27, 42), off(0.3, 42), on(1.27, 38),
                   off(1.4, 38)};
    loop.length = 2.0;
    loop.lengthFinal = 1;
    // Only the grid position is scaled: 0.27 is 0.25 + 0.02 and becomes 0.5 + 0.02 = 0.52, where
    // plain scaling would give 0.54. Note-offs keep their distance to the note-on, so 0.3 becomes
    // 0.52 + 0.03 = 0.55.
    loop.stretchWithFeel(2.0, 120);
    const std::vector<double> times = {0.0, 0.1, 0.52, 0.55, 2.52, 2.65};
    ASSERT_EQ(loop.events.size(), times.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(loop.events[i].time, times[i], 1e-12) << i;
    EXPECT_EQ(loop.length, 4.0);
}

TEST(Stretch, ChangesTheMeterForTwoThirdsAndOneAndAHalf)
{
    struct Case
    {
        int numerator, denominator;
        double factor;
        int newNumerator, newDenominator;
    };
    // The meter changes just for the combinations that have a counterpart: 4/4 times 1.5 becomes
    // 6/8, and 6/8 times 2/3 becomes 4/4. 3/8 times 2/3 and 3/4 times 1.5 keep their meter
    // although the times are scaled.
    const Case cases[] = {
        {3, 4, 2.0 / 3.0, 4, 4}, {6, 4, 2.0 / 3.0, 4, 4}, {6, 8, 2.0 / 3.0, 4, 4},
        {12, 8, 2.0 / 3.0, 4, 4}, {3, 8, 2.0 / 3.0, 3, 8}, {4, 4, 1.5, 6, 8},
        {3, 4, 1.5, 3, 4}, {4, 4, 2.0, 4, 4},
    };
    for (const Case& c : cases) {
        auto loop = makeLoop({on(1.5, 36)}, 3.0, 1, c.numerator, c.denominator);
        loop->midiClocksPerClick = 36;
        // The result tells whether the times were scaled, not whether the meter changed: 3/8
        // returns true with its meter kept, while a factor of 1.0 returns false.
        EXPECT_TRUE(loop->stretch(c.factor));
        EXPECT_EQ(loop->numerator, c.newNumerator) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(loop->denominator, c.newDenominator) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(loop->midiClocksPerClick, 36);
        EXPECT_DOUBLE_EQ(loop->events[0].time, 1.5 * c.factor);
    }

    auto sixEight = makeLoop({}, 3.0, 1, 6, 8);
    sixEight->stretch(2.0 / 3.0);
    EXPECT_DOUBLE_EQ(sixEight->length, 2.0);

    auto unchanged = makeLoop({on(1.0, 36)}, 4.0);
    EXPECT_FALSE(unchanged->stretch(1.0));
    EXPECT_EQ(unchanged->length, 4.0);
}

TEST(ScaleAndShift, MoveEveryEventAndTheLength)
{
    auto loop = makeLoop({on(1.0, 36), off(1.5, 36)}, 3.5);
    // The new length is the rounded one times the factor, 4.0 * 0.5 = 2.0, and not 3.5 * 0.5 =
    // 1.75.
    loop->scaleTime(0.5);   // rounded length 4.0 before scaling
    EXPECT_EQ(loop->events, eventsOf({on(0.5, 36), off(0.75, 36)}));
    EXPECT_EQ(loop->length, 2.0);
    loop->shiftTime(1.0);
    EXPECT_EQ(loop->events, eventsOf({on(1.5, 36), off(1.75, 36)}));
    EXPECT_EQ(loop->length, 3.0);
}

TEST(SetLength, CutsNotesAcrossTheNewEndJustBeforeIt)
{
    auto loop = makeLoop({on(0.0, 42), off(0.5, 42), on(1.5, 36), on(2.0, 38), off(2.5, 36),
                          off(2.6, 38), cc(3.0, 4, 10)},
                         4.0);
    // Note 36 sounds across 2.0, so its note-off moves from 2.5 to 1.999. Note 38 starts exactly
    // at the new end and goes together with its note-off, as does the controller at 3.0.
    loop->setLength(2.0);
    EXPECT_EQ(loop->events, eventsOf({on(0.0, 42), off(0.5, 42), on(1.5, 36), off(1.999, 36)}));
    EXPECT_EQ(loop->length, 2.0);

    loop->setLength(6.0);   // extending keeps every event
    // The events cut off before do not come back when the loop grows again.
    EXPECT_EQ(loop->events.size(), 4u);
    EXPECT_EQ(loop->length, 6.0);
}

TEST(RepeatToLength, RepeatsThePatternUpToTheNewLength)
{
    auto loop = makeLoop({on(0.0, 36), off(0.5, 36), on(2.0, 38), off(2.5, 38)}, 4.0, 1);
    // The loop already has this length, so nothing may be added.
    loop->repeatToLength(4.0);
    EXPECT_EQ(loop->events.size(), 4u);

    // The second pass is the pattern moved by 4.0.
    loop->repeatToLength(8.0);
    EXPECT_EQ(loop->events, eventsOf({on(0.0, 36), off(0.5, 36), on(2.0, 38), off(2.5, 38),
                                      on(4.0, 36), off(4.5, 36), on(6.0, 38), off(6.5, 38)}));
    EXPECT_EQ(loop->length, 8.0);

    auto shortPeriod = makeLoop({on(0.0, 42)}, 1.0, 1);
    // The second argument sets a period shorter than the loop. Copies of the hit follow at 0.5,
    // 1.0 and 1.5; one at 2.0 would lie on the new end and is left out.
    shortPeriod->repeatToLength(2.0, 0.5);
    EXPECT_EQ(shortPeriod->events, eventsOf({on(0.0, 42), on(0.5, 42), on(1.0, 42), on(1.5, 42)}));
}

TEST(TrimLeadingBars, RemovesWholeEmptyBars)
{
    auto loop = makeLoop({on(9.3, 36), off(9.5, 36)}, 12.0);
    // Two bars of 4.0 lie before 9.3, so 8.0 is taken from the times and from the length: 9.3
    // becomes 1.3 and 12.0 becomes 4.0. The position within the bar is kept.
    EXPECT_TRUE(loop->trimLeadingBars());
    EXPECT_NEAR(loop->events[0].time, 1.3, 1e-12);
    EXPECT_EQ(loop->length, 4.0);

    auto early = makeLoop({on(3.9, 36)}, 4.0);
    // A first event at 3.9 is still in the first bar, so no whole bar is empty. False means that
    // nothing was removed, also for a loop without events.
    EXPECT_FALSE(early->trimLeadingBars());
    EXPECT_FALSE(makeLoop({}, 4.0)->trimLeadingBars());

    auto threeFour = makeLoop({on(6.5, 36)}, 9.0, 0, 3, 4);
    // A 3/4 bar is 3.0 long, so 6.0 is removed.
    EXPECT_TRUE(threeFour->trimLeadingBars());
    EXPECT_EQ(threeFour->events[0].time, 0.5);
}

TEST(RecalcLength, EndsAfterTheLastEventOnABeatOrBar)
{
    struct Case
    {
        double last;
        bool bars;
        double oldLength, newLength;
        bool unchanged;
    };
    // The new end lies strictly after the last event: 3.0 gives 4.0 by beats, and 4.0 gives 8.0 by
    // bars. An event between grid points goes to the next one, 3.2 to 4.0.
    const Case cases[] = {
        {3.0, false, 2.0, 4.0, false}, {3.2, false, 4.0, 4.0, true}, {4.0, true, 4.0, 8.0, false},
        {3.9, true, 4.0, 4.0, true},
    };
    for (const Case& c : cases) {
        auto loop = makeLoop({on(0.0, 36), off(c.last, 36)}, c.oldLength);
        // The return value is true when the length stayed the same, so a caller that reacts to
        // changes has to negate it.
        EXPECT_EQ(loop->recalcLength(c.bars), c.unchanged) << c.last;
        EXPECT_EQ(loop->length, c.newLength) << c.last;
    }
    auto empty = makeLoop({}, 4.0);
    empty->recalcLength(true);
    EXPECT_EQ(empty->length, 0.0);
}

TEST(GridStepInBeat, FindsTheNearestStepWithinTheBeat)
{
    // The fraction of the beat times the number of steps is rounded: 1.26 gives 0.26 * 4 = 1.04,
    // so step 1. 2.9 gives 3.6, so 4. The result can therefore equal the number of steps, and a
    // table indexed by it needs one entry more.
    EXPECT_EQ(gridStepInBeat(1.5, 2), 1);
    EXPECT_EQ(gridStepInBeat(1.26, 4), 1);
    EXPECT_EQ(gridStepInBeat(2.0, 4), 0);
    EXPECT_EQ(gridStepInBeat(2.9, 4), 4);   // rounds up to the next beat
    EXPECT_EQ(gridStepInBeat(0.36, 3), 1);
}
