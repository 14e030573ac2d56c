// MIDI transform rules: reading, the rules on events and grooves, every error
// text, and writing the rules back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ConfigFile.h"
#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiLoopL.h"
#include "tests/Common/midi/SongLogCapture.h"
#include "foundation/TextStream.h"
#include "midi/Transform.h"

namespace {

// The name given to the file turns up in the error texts that the tests compare. The file itself
// is gone when the function returns; the rules outlive it.
std::unique_ptr<Transform> rules(const std::string& text)
{
    auto transform = std::make_unique<Transform>();
    ConfigFile file(text, "edrum");
    transform->readText(file);
    return transform;
}

// transformEvent() rewrites its argument and returns whether the event is to be dropped. run()
// takes the event by value, so the tables of the tests stay as written, and answers both results
// together.
struct Result
{
    int dropped;
    MidiMessage event;
};

Result run(Transform& t, MidiMessage event)
{
    const int dropped = t.transformEvent(event);
    return {dropped, event};
}

}  // namespace

TEST(Transform, RulesOnEvents)
{
    // One event sent through the rules. For a dropped event the expected output is not compared.
    struct Step
    {
        MidiMessage in;
        int dropped;
        MidiMessage out;
    };
    // The steps of a case run in order through one Transform, because some rules remember earlier
    // events: a note-off needs the layer of its note-on, and a controller condition needs the last
    // value received.
    struct Case
    {
        const char* name;
        const char* text;
        std::vector<Step> steps;
    };
    // Velocity 110 matches both rules for note 38 and takes the first, so the order of the lines
    // matters. Scaling 10 by 0.05 gives 0.5 and shifting it by -20 gives -10; both end at 1, since
    // a note-on of velocity 0 means note-off, while a controller may reach 0. Channels are counted
    // from 1 in the rules and from 0 in the events: input on index 3 becomes index 9, which
    // satisfies "onchannel 10" and leaves on index 1.
    const Case cases[] = {
        {"transpose sends every event of the note elsewhere", "note 36 transpose 38\n",
         {{on(0, 36), 0, on(0, 38)}, {off(0, 36), 0, off(0, 38)}, {ev(0, 0xA0, 36, 50), 0, ev(0, 0xA0, 38, 50)}}},
        {"velocity layers choose the rule, the note-off follows its note-on",
         "note 38 velocities 100-127 transpose 40\nnote 38 transpose 39\n",
         {{on(0, 38, 110), 0, on(0, 40, 110)}, {off(0, 38), 0, off(0, 40)}, {on(0, 38, 60), 0, on(0, 39, 60)},
          {zeroOn(0, 38), 0, zeroOn(0, 39)}}},
        {"kill all notes", "note all kill\n",
         {{on(0, 60), 1, ev(0, 0x90, 255, 100)}, {ev(0, 0xC0, 5), 0, ev(0, 0xC0, 5)}, {cc(0, 7, 100), 0, cc(0, 7, 100)}}},
        {"removeother drops program changes and pitch bends, not controllers", "note all kill\nremoveother\n",
         {{ev(0, 0xC0, 5), 1, ev(0, 0xC0, 5)}, {ev(0, 0xE0, 0, 64), 1, ev(0, 0xE0, 0, 64)}, {cc(0, 7, 100), 0, cc(0, 7, 100)}}},
        {"hi-hat by the last value of controller 4",
         "note 46 cc 4 0-63 transpose 46\nnote 46 cc 4 64-127 transpose 42\n",
         {{cc(0, 4, 100), 0, cc(0, 4, 100)}, {on(0, 46), 0, on(0, 42)}, {cc(0, 4, 10), 0, cc(0, 4, 10)}, {on(0, 46), 0, on(0, 46)}}},
        {"scale keeps a velocity above 0", "note 36 scale 0.05\n", {{on(0, 36, 10), 0, on(0, 36, 1)}}},
        {"shift floors a velocity at 1 and a controller at 0", "note 36 shift -20\ncontroller 7 shift -20\n",
         {{on(0, 36, 10), 0, on(0, 36, 1)}, {cc(0, 7, 10), 0, cc(0, 7, 0)}}},
        {"ToAt turns a note into polyphonic aftertouch", "ToAt 49 300\n",
         {{on(0, 49, 90), 0, ev(0, 0xA0, 49, 127)}, {off(0, 49), 0, ev(0, 0xA0, 49, 0)}, {on(0, 48), 0, on(0, 48)}}},
        {"ATThreshold pushes strong pressure to full", "ATThreshold\n",
         {{ev(0, 0xA0, 49, 31), 0, ev(0, 0xA0, 49, 127)}, {ev(0, 0xA0, 49, 30), 0, ev(0, 0xA0, 49, 30)},
          {ev(0, 0xD0, 31), 0, ev(0, 0xD0, 127)}}},
        {"channels: input remap, rule channel, condition", "channel 10\nnote 38 onchannel 10 channel 2\n",
         {{on(0, 38, 90, 3), 0, on(0, 38, 90, 1)}, {on(0, 40, 90, 3), 0, on(0, 40, 90, 9)}}},
        {"aftertouch condition", "note 49 aftertouch 0-127 transpose 50\n",
         {{ev(0, 0xA0, 49, 100), 0, ev(0, 0xA0, 50, 100)}, {on(0, 49), 0, on(0, 49)}}},
        {"stretch scales event times", "stretch 2\n", {{on(1.5, 36), 0, on(3.0, 36)}}},
        {"first data bytes beyond the tables pass unchanged", "note all kill\nremoveother\n",
         {{ev(0, 0x90, 200, 10), 0, ev(0, 0x90, 200, 10)}}},
    };
    for (const Case& c : cases) {
        // A fresh set of rules for each case keeps remembered velocities and controller values
        // from reaching the next one.
        auto t = rules(c.text);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Result r = run(*t, c.steps[i].in);
            EXPECT_EQ(r.dropped, c.steps[i].dropped) << c.name << " step " << i;
            if (!r.dropped) {
                EXPECT_EQ(r.event, c.steps[i].out) << c.name << " step " << i;
            }
        }
    }
}

TEST(Transform, EveryErrorTextWithItsLine)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Lines are counted from 1, as the unknown word on the second line shows. A time signature
    // without a denominator and one with a denominator of 0 give the same message with a different
    // quoted value.
    const Case cases[] = {
        {"timesig 4\n", "Error in configfile 'edrum' line 1 :Time Signature(something like 4/4) denominator invalid: ''\n"},
        {"timesig 4/0\n", "Error in configfile 'edrum' line 1 :Time Signature(something like 4/4) denominator invalid: '0'\n"},
        {"marker\n", "Error in configfile 'edrum' line 1 :'marker' needs to be followed by a text to be used for matching\n"},
        {"marker \"Verse\" shout\n", "Error in configfile 'edrum' line 1 :No such action available for markers: shout\n"},
        {"tempo 90\nswing 3\n", "Error in configfile 'edrum' line 2 :No such transform available: swing\n"},
        {"note 36 transpose 38 louder\n", "Error in configfile 'edrum' line 1 :No such note transform available: louder\n"},
    };
    for (const Case& c : cases) {
        // The capture must exist before the rules are read, because the errors are written during
        // reading and its constructor chooses the log folder. One per case keeps each log down to
        // a single message.
        SongLogCapture log;
        auto t = rules(c.text);
        // The error line ends the message's own line end.
        EXPECT_EQ(log.errors(), std::string(c.message) + "\n") << c.text;
    }
    // A free-standing rule has no controller values to test.
    SongLogCapture log;
    MessageTransformCore free;
    ConfigFile file("cc 4 0-63\n", "rule");
    ReaderContext ctx(file);
    std::string line;
    ASSERT_TRUE(ctx.readLine(line));
    ctx.setLine(line);
    // The line was already read to get at its text, so the reader is put back to the keyword for
    // readEntry() to find "cc" as its first word. The entry is refused with 0.
    ctx.rewindToKeyword();
    EXPECT_EQ(free.readEntry(ctx), 0);
    EXPECT_EQ(log.errors(), "Error in configfile 'rule' line 1 :No CC conditions available for this MIDI message\n\n");
    // The words before a failing one stay in force.
    auto partial = rules("note 36 transpose 38 louder\n");
    // "transpose 38" was taken over before "louder" failed. This reading logs an error too, which
    // is why the log was compared before it.
    EXPECT_EQ(run(*partial, on(0, 36)).event, on(0, 38));
}

TEST(Transform, TimeSignaturesAndValues)
{
    SongLogCapture log;
    auto t = rules("timesig 6/8\ndivision 480\nmidiformat 1\nnotelen 0.25\ntempo 97\nkeysig -2 1\n");
    EXPECT_EQ(t->timeSigNumerator, 6);
    EXPECT_EQ(t->timeSigDenominator, 8);
    EXPECT_NE(log.debug().find("New time sig 6/8\n"), std::string::npos);
    EXPECT_EQ(t->division, 480);
    EXPECT_EQ(t->keySignature, -2);
    EXPECT_EQ(t->keySignatureMode, 1);
    // A numerator of 0 needs no denominator and is no error, unlike "4" alone. An erased key
    // signature is kept as -98, well outside the -7 to 7 that MIDI allows for sharps and flats.
    auto zero = rules("timesig 0\nkeysig erase\n");
    EXPECT_EQ(zero->timeSigNumerator, 0);
    EXPECT_EQ(zero->keySignature, -98);
    EXPECT_TRUE(log.errors().empty());
}

TEST(Transform, GroovesWithMarkersAndStretch)
{
    SongLogCapture log;
    auto t = rules("note 36 transpose 35\nmarker \"Verse\" rename \"Chorus\"\nmarker \"Count\" kill\nstretch 2\n");
    MidiLoopL groove;
    // Builds a marker as a meta event: status 0xFF, the type in the first data byte, and the text
    // in a separate object that the event owns.
    auto marker = [](double time, const char* text) {
        MidiMessageL e;
        e.time = time;
        e.status = 0xFF;
        e.data1 = MidiMetaEvent::kMarker;
        e.setMeta(std::make_unique<MidiMetaEvent>(MidiMetaEvent::kMarker, text, -1));
        return e;
    };
    // The list holds the events in order; the front is the first event.
    groove.add(MidiMessageL(off(1.0, 36)));
    groove.add(MidiMessageL(ev(0.75, 0xC0, 3)));
    groove.add(marker(0.5, "Other"));
    groove.add(marker(0.5, "Count"));
    groove.add(marker(0.25, "Verse"));
    groove.add(MidiMessageL(on(0.0, 36)));
    groove.length = 4.0;
    t->applyToLoop(groove, 480);
    std::vector<std::string> seen;
    for (const MidiMessageL& e : groove) {
        // Each event becomes one string, time first: a marker shows its text, other events their
        // status and first data byte in decimal. 144/35 is thus a note-on, 192/3 a program change
        // and 128/35 a note-off.
        seen.push_back(std::to_string(e.time) + (e.meta ? " " + e.meta->text : " " + std::to_string(e.status) + "/" +
                                                                                   std::to_string(e.data1)));
    }
    // All times are doubled. The kick moves from 36 to 35, "Verse" at 0.25 becomes "Chorus" at
    // 0.5, "Count" is gone, and its neighbour "Other", which has no rule, stays at twice 0.5.
    EXPECT_EQ(seen, (std::vector<std::string>{"0.000000 144/35", "0.500000 Chorus", "1.000000 Other",
                                              "1.500000 192/3", "2.000000 128/35"}));
    EXPECT_DOUBLE_EQ(groove.length, 8.0);
    EXPECT_NE(log.debug().find("Handling Marker 'Verse'\n"), std::string::npos);

    MidiMessageL renamed = marker(1.0, "Verse");
    // The answer 1 means that a marker rule applied, not that the event is to be dropped: renaming
    // and killing both give it. An event without a matching rule gives 0.
    EXPECT_EQ(t->transformEventWithMarkers(renamed), 1);
    EXPECT_EQ(renamed.meta->text, "Chorus");
    MidiMessageL killed = marker(1.0, "Count");
    EXPECT_EQ(t->transformEventWithMarkers(killed), 1);
    MidiMessageL plain(on(0.0, 40));
    EXPECT_EQ(t->transformEventWithMarkers(plain), 0);
}

TEST(Transform, RenamedMarkersAreNotRenamedAgain)
{
    // A marker renamed to itself, and a chain A to B with B killed: each
    // marker of the groove is rewritten once, and the walk ends. The renamed
    // markers stay although "removeother" drops markers without an entry.
    auto t = rules("marker \"Loop\" rename \"Loop\"\nmarker \"A\" rename \"B\"\nmarker \"B\" kill\n"
                   "stretch 2\nremoveother\n");
    MidiLoopL groove;
    // The later marker is added first, since add() puts each event in front of those already
    // there.
    for (auto [time, text] : {std::pair{0.5, "A"}, std::pair{0.25, "Loop"}}) {
        MidiMessageL e;
        e.time = time;
        e.status = 0xFF;
        e.data1 = MidiMetaEvent::kMarker;
        e.setMeta(std::make_unique<MidiMetaEvent>(MidiMetaEvent::kMarker, text, -1));
        groove.add(std::move(e));
    }
    t->applyToLoop(groove, 480);
    std::vector<std::string> seen;
    for (const MidiMessageL& e : groove)
        seen.push_back(std::to_string(e.time) + " " + e.meta->text);
    // The times also show that each marker is handled once: 0.25 becomes 0.5, where a second pass
    // would have stretched it to 1.0. Had "B" been looked up again, its kill rule would have
    // removed the marker that came from "A".
    EXPECT_EQ(seen, (std::vector<std::string>{"0.500000 Loop", "1.000000 B"}));
}

TEST(Transform, WrittenRulesReadBackToTheSameRules)
{
    // The rules cover ranges, a single value and a range open at its upper end, besides the
    // settings that stand on lines of their own.
    const std::string text =
        "channel 10\nremoveother\nAutoAtOff\nATThreshold\nToAt 49 57\n"
        "note 36 transpose 38 scale 0.5\nnote 38 velocities 100-127 transpose 40\nnote 38 transpose 39\n"
        "note 40-42 kill\nnote 46 cc 4 64- transpose 42\nnote 47 velocities 0 shift -3\ncontroller 7 channel 2 shift 5\n"
        "note all onchannel 3 channel 4\n";
    auto first = rules(text);
    TextStream written;
    first->writeText(written);
    auto second = rules(written.text());
    TextStream again;
    second->writeText(again);
    // The second writing is compared with the first and not with the source text, which may put
    // the same rules in another form.
    EXPECT_EQ(again.text(), written.text());
    // A rule lost in the first writing would be missing from both texts, so events are sent
    // through as well. The probes meet both velocity layers of note 38, the killed range, the
    // velocity condition of note 47 on either side, the controller rule and the note turned into
    // aftertouch.
    for (const MidiMessage& probe : {on(0, 38, 110), on(0, 38, 50), on(0, 36, 100), on(0, 41, 1), on(0, 47, 0),
                                     on(0, 47, 20), cc(0, 7, 60), on(0, 60, 10, 2), on(0, 49, 70)}) {
        // Rules can remember earlier events, so both sets get the same probes in the same order
        // and equally often. Sending them to just one side would let the two drift apart.
        EXPECT_EQ(run(*first, probe).event, run(*second, probe).event);
        EXPECT_EQ(run(*first, probe).dropped, run(*second, probe).dropped);
    }
}
