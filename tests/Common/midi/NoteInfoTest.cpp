// Note records for the editors: loops to notes and back, pedal, ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiNoteInfo.h"

namespace {

// Just the notes are returned. Pedal, controller and pressure records go into the model passed in,
// so a test reads them there after the call.
NoteInfoList notesOf(MidiNoteModel& model, const MidiLoop& loop, bool holdByPedal, bool keepPedal = false,
                     float maxLength = -1.0f, bool keepZeroLength = false)
{
    NoteInfoList notes;
    midiLoopToNoteInfos(model, notes, loop, holdByPedal, keepPedal, maxLength, keepZeroLength);
    return notes;
}

// End and release get the same time, which describes a note that no pedal holds. Status 0x90 puts
// it on channel 0.
MidiMessageInfo note(int number, double start, double end, int velocity = 100)
{
    return MidiMessageInfo(number, velocity, start, end, end, 0x90);
}

}  // namespace

TEST(NoteInfo, NotesEndAtTheirNoteOffTheNextNoteOnOrTheLimit)
{
    MidiNoteModel model;
    struct Case
    {
        const char* name;
        std::unique_ptr<MidiLoop> loop;
        float maxLength;
        bool keepZeroLength;
        std::vector<std::pair<double, double>> expected;   // start, end
    };
    // A second note-on of the same key closes the first note at 0.5, and the note-off at 0.75 then
    // belongs to the second. The limit is a position and not a duration: a note from 1.0 with
    // limit 2.0 ends at 2.0, not at 3.0. A limit of -1 leaves the loop length as the end.
    Case cases[] = {
        {"zero length dropped", makeLoop({on(1.0, 36), off(1.0, 36)}, 4.0), -1.0f, false, {}},
        {"zero length kept", makeLoop({on(1.0, 36), off(1.0, 36)}, 4.0), -1.0f, true, {{1.0, 1.0}}},
        {"two note-ons", makeLoop({on(0.0, 36), on(0.5, 36), off(0.75, 36)}, 4.0), -1.0f, false, {{0.0, 0.5}, {0.5, 0.75}}},
        {"no note-off runs to the length", makeLoop({on(1.0, 36)}, 4.0), -1.0f, false, {{1.0, 4.0}}},
        {"no note-off runs to the limit", makeLoop({on(1.0, 36)}, 4.0), 2.0f, false, {{1.0, 2.0}}},
    };
    for (Case& c : cases) {
        const NoteInfoList notes = notesOf(model, *c.loop, false, false, c.maxLength, c.keepZeroLength);
        ASSERT_EQ(notes.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_DOUBLE_EQ(notes[i].start, c.expected[i].first) << c.name;
            EXPECT_DOUBLE_EQ(notes[i].end, c.expected[i].second) << c.name;
            EXPECT_EQ(notes[i].status, 0x90) << c.name;
        }
    }
}

TEST(NoteInfo, TheSustainPedalHoldsTheRelease)
{
    MidiNoteModel model;
    auto loop = makeLoop({on(0.0, 36), cc(0.5, 64, 127), off(1.0, 36), cc(2.0, 64, 0)}, 4.0);
    // The end is where the key goes up, 1.0; the release is where the sound stops, when the pedal
    // lifts at 2.0. The pedal records at 0.5 and 2.0 are read from the model below.
    NoteInfoList held = notesOf(model, *loop, true, true);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_DOUBLE_EQ(held[0].end, 1.0);
    EXPECT_DOUBLE_EQ(held[0].release, 2.0);
    EXPECT_EQ(model.pedalInfos.size(), 2u);
    // Without holding by pedal the release falls back to the note-off, although the loop still
    // contains the pedal events.
    NoteInfoList free = notesOf(model, *loop, false);
    EXPECT_DOUBLE_EQ(free[0].release, 1.0);

    // A pedal value between 0 and 127 lifts a pedal that is down.
    auto half = makeLoop({on(0.0, 36), cc(0.5, 64, 127), off(1.0, 36), cc(1.5, 64, 64)}, 4.0);
    EXPECT_DOUBLE_EQ(notesOf(model, *half, true)[0].release, 1.5);

    // Neither controllers nor key pressure create notes, even though the pressure event carries a
    // key number. Each kind is collected in its own list of the model.
    auto controllers = makeLoop({cc(0.0, 7, 100), cc(1.0, 7, 90), ev(1.5, 0xA0, 49, 127)}, 4.0);
    EXPECT_TRUE(notesOf(model, *controllers, false).empty());
    EXPECT_EQ(model.controllerInfos.size(), 2u);
    EXPECT_EQ(model.pressureInfos.size(), 1u);
}

TEST(NoteInfo, BackToALoopKeepsChannelsAndTheMergeOrder)
{
    MidiNoteModel model;
    auto loop = makeLoop({on(0.0, 38, 90, 9), off(0.5, 38, 9), on(0.5, 42, 70, 2), off(1.0, 42, 2)}, 2.0);
    NoteInfoList notes = notesOf(model, *loop, false);
    MidiLoop back;
    back.length = 2.0;
    // The two notes meet at 0.5 on different channels; the note-off has to come out before the
    // note-on, each with its own channel.
    noteInfosToMidiLoop(model, notes, {}, back, false, -1.0, false, false);
    EXPECT_EQ(back.events, (std::vector<MidiMessage>{on(0.0, 38, 90, 9), off(0.5, 38, 9), on(0.5, 42, 70, 2),
                                                     off(1.0, 42, 2)}));

    // At one time T: the controller, then the note-off, then the note-on; a
    // pressure event before both.
    model = MidiNoteModel();
    addControllerInfo(model, 7, 100, 1.0);
    model.pressureInfos.emplace_back(49, 127, 1.0, 1.0, 0.0, 0xA0);
    MidiLoop merged;
    noteInfosToMidiLoop(model, {note(36, 0.0, 1.0), note(38, 1.0, 1.5)}, {}, merged, true, -1.0, false, false);
    // The six events are the note-on of 36 at 0.0, the four that meet at 1.0, and the note-off of
    // 38 at 1.5. Indexes 1 to 4 are therefore the ones whose order is in question.
    ASSERT_EQ(merged.events.size(), 6u);
    EXPECT_EQ(merged.events[1].status, 0xA0);
    EXPECT_EQ(merged.events[2].status, 0xB0);
    EXPECT_EQ(merged.events[3].status, 0x80);
    EXPECT_EQ(merged.events[4].status, 0x90);

    // Controllers alone are written; pedal records alone are not.
    model = MidiNoteModel();
    addPedalInfo(model, 64, 127, 0.5);
    MidiLoop pedalOnly;
    noteInfosToMidiLoop(model, {}, {}, pedalOnly, false, -1.0, false, false);
    EXPECT_TRUE(pedalOnly.events.empty());
    addControllerInfo(model, 300, 7, 0.25);
    noteInfosToMidiLoop(model, {}, {}, pedalOnly, false, -1.0, false, false);
    // Once a controller record exists, the pedal record is written with it. The controller at 0.25
    // sorts before the pedal at 0.5, so index 0 is the controller.
    EXPECT_EQ(pedalOnly.events.size(), 2u);
    // The % is applied before the &: 300 % 256 = 44, and 44 fits into the seven bits of a MIDI
    // data byte.
    EXPECT_EQ(pedalOnly.events[0].data1, 300 % 256 & 0x7F);
}

TEST(NoteInfo, RepedallingLiftsAHeldPedalAroundChosenTimes)
{
    MidiNoteModel model;
    addPedalInfo(model, 64, 127, 0.0);
    addPedalInfo(model, 64, 0, 3.0);
    MidiLoop loop;
    loop.length = 4.0;
    // Around 1.0 the pedal is lifted 0.05 before and pressed again 0.05 after, at 0.95 and 1.05.
    // The time 3.02 lies next to the recorded lift at 3.0 and adds no events of its own.
    noteInfosToMidiLoop(model, {note(36, 0.0, 1.0)}, {1.0, 3.02}, loop, false, -1.0, true, true);
    std::vector<std::pair<double, int>> pedal;
    for (const MidiMessage& e : loop.events) {
        if (e.isController())
            pedal.emplace_back(e.time, e.data2);
    }
    ASSERT_EQ(pedal.size(), 5u);   // down, lifted around 1.0, up at 3.0, off at the end
    EXPECT_DOUBLE_EQ(pedal[1].first, 0.95);
    EXPECT_EQ(pedal[1].second, 0);
    EXPECT_DOUBLE_EQ(pedal[2].first, 1.05);
    EXPECT_EQ(pedal[2].second, 127);
    // The closing pedal-off comes 0.05 before the loop length 4.0.
    EXPECT_DOUBLE_EQ(pedal[4].first, 3.95);
    // The added lifts appear in the loop but do not stay in the model, so a repeated conversion
    // starts from the same two records.
    EXPECT_EQ(model.pedalInfos.size(), 2u);   // restored
}

TEST(NoteInfo, RangeOperations)
{
    NoteInfoList notes{note(36, 0.0, 4.0, 100), note(38, 1.0, 1.5), note(40, 1.9, 2.5), note(42, 2.0, 2.1),
                       note(44, 2.5, 3.0), note(46, 0.0, 0.5)};
    // The window includes its start but not its end: 42 at 2.0 goes, 44 at 2.5 stays. Note 36
    // sounds across the window and is split into two, which brings the count to five. Note 40
    // starts at 1.9 and would last just 0.04 up to the cut at 1.94.
    removeNoteTimeRange(notes, 2.0, 2.5);
    // 36: cut at 1.94 and a softer tail from 2.5; 40 starts too close to the
    // window and goes; 42 lies inside; 44 and 38 and 46 stay.
    std::vector<std::tuple<int, double, double, int>> got;
    for (const MidiMessageInfo& n : notes)
        got.emplace_back(n.data1, n.start, n.end, n.data2);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(std::get<0>(got[0]), 36);
    EXPECT_NEAR(std::get<2>(got[0]), 2.0 - 0.06, 1e-6);
    // The tail is searched by key and start, so the check does not depend on where it is inserted.
    // Comparing with == works because 2.5 has an exact binary form.
    const auto tail = std::find_if(got.begin(), got.end(), [](auto& t) { return std::get<0>(t) == 36 && std::get<1>(t) == 2.5; });
    ASSERT_NE(tail, got.end());
    // 20 * log10(5) is about 13.98; with 0.999999 added and the fraction cut off this is 14, so
    // the tail has velocity 86. The addition makes the cast round up.
    EXPECT_EQ(std::get<3>(*tail), 100 - static_cast<int>(20.0 * std::log10(5.0) + 0.999999));

    NoteInfoList target{note(38, 1.0, 1.2)};
    NoteInfoList source{note(36, 0.0, 3.0), note(38, 0.5, 2.0), note(42, 0.0, 1.1)};
    // Note 36 began before the window and sounds through it, so its copy runs from the window
    // start to 0.06 before the window end. Note 42 reaches just 0.1 into the window.
    copyNoteTails(target, source, 1.0, 2.0);
    ASSERT_EQ(target.size(), 2u);   // 38 overlaps a target note; 42 barely sounds in the window
    EXPECT_EQ(target[1].data1, 36);
    EXPECT_DOUBLE_EQ(target[1].start, 1.0);
    EXPECT_NEAR(target[1].end, 2.0 - 0.06, 1e-6);

    NoteInfoList split{note(48, 0.0, 1.95), note(36, 2.0, 3.0)};
    // Note 48 ends just before 2.0 and 36 starts at it; their keys differ by the 12 passed in. The
    // reference note 36 sounds across 2.0 without a break, so the two pieces become one note up to
    // 3.0.
    joinSplitNotes(split, {note(36, 1.0, 3.0)}, 2.0, 4.0, 12, false);
    ASSERT_EQ(split.size(), 1u);
    EXPECT_DOUBLE_EQ(split[0].end, 3.0);

    MidiNoteModel a, b;
    addPedalInfo(a, 64, 127, 1.0);
    addPedalInfo(a, 64, 0, 2.0);
    addPedalInfo(b, 64, 127, 1.5);
    // Both records of a lie on an edge of the window. A count of two afterwards shows that one of
    // them gave way to the record from b at 1.5.
    replacePedalRange(a, b, 1.0, 2.0);
    ASSERT_EQ(a.pedalInfos.size(), 2u);
    EXPECT_DOUBLE_EQ(a.pedalInfos[1].start, 1.5);
}
