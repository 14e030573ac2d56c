// Standard MIDI files: chunks, header meta events, decoding, encoding, writing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiFile.h"
#include "tests/Common/midi/MidiFileTestUtil.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"

using midifiletest::bytes;
using midifiletest::Bytes;
using midifiletest::DebugLogCapture;

namespace {

// Builds Standard MIDI files byte by byte, reads them from disk and checks the decoded tracks,
// loops, log text and written bytes. Google Test constructs a new fixture for each test, so each
// has its own folder, and the tests that compare a whole folder listing see just what they made
// themselves. Expected numbers follow from the raw bytes: a delta time of 0x83 0x60 is 3 * 128 +
// 96 = 480 ticks, or 0.5 beats at 960 ticks per quarter.
class MidiFileTest : public ::testing::Test
{
protected:
    // Returns the path rather than an open file, so a test can read the same bytes more than once.
    // A second call with the default name would write to the same path, so tests needing two
    // inputs at once must pass names.
    std::string save(const Bytes& file, const std::string& name = "in.mid")
    {
        const std::string path = dir.file(name);
        testsupport::writeBytes(path, file.data);
        return path;
    }

    testsupport::TempDir dir;
};

// One note at tick 480 of 960 and an end of track at 3840.
const std::vector<uint8_t> kSimpleTrack =
    bytes({0x00, 0xFF, 0x03, 0x04, 'K',  'i',  't',  's',  0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
           0x00, 0xFF, 0x58, 0x04, 0x03, 0x03, 0x0C, 0x08, 0x00, 0xFF, 0x59, 0x02, 0xFE, 0x01,
           0x83, 0x60, 0x99, 0x24, 0x64, 0x83, 0x60, 0x89, 0x24, 0x00, 0x96, 0x40, 0xFF, 0x2F, 0x00});

}  // namespace

TEST_F(MidiFileTest, ReadsTheHeaderMetaEventsOfATrack)
{
    const std::string path = save(Bytes().header(0, 1, 960).track(kSimpleTrack));
    MidiFile file;
    // Fatal on failure, because the lines below index into the tracks and would otherwise touch
    // one that was never read.
    ASSERT_EQ(file.Read(path.c_str()), 1);
    EXPECT_EQ(file.format, 0);
    EXPECT_EQ(file.trackCount, 1);
    EXPECT_EQ(file.division, 960);
    ASSERT_EQ(file.count(), 1u);
    const MidiTrack& track = *file[0];
    EXPECT_EQ(track.name, "Kits");
    // The tempo event holds microseconds per quarter: 0x07A120 is 500000, and 60000000 / 500000
    // gives 120.
    EXPECT_DOUBLE_EQ(track.tempo, 120.0);
    EXPECT_EQ(track.numerator, 3);
    // The meter event stores the denominator as a power of two, so the byte 3 means 8.
    EXPECT_EQ(track.denominator, 8);
    EXPECT_EQ(track.midiClocksPerClick, 12);
    EXPECT_EQ(track.thirtySecondsPerQuarter, 8);
    // The key byte is signed: 0xFE must come out as -2 (two flats), not 254.
    EXPECT_EQ(track.keySharpsFlats, -2);
    EXPECT_EQ(track.keyMinor, 1);
    EXPECT_EQ(track.size, static_cast<int32_t>(kSimpleTrack.size()));
    // Offset of the first byte after the leading meta events: 8 for the name, 7 for the tempo, 8
    // for the meter and 6 for the key make 29. The delta time of the first note starts there.
    EXPECT_EQ(track.headerEnd, 29);

    auto loop = file.toMidiLoop(false);
    EXPECT_EQ(loop->events, eventsOf({ev(0.5, 0x99, 36, 100), ev(1.0, 0x89, 36, 0)}));
    // The deltas 480 + 480 + 2880 put the end of track at tick 3840, and 3840 / 960 is exactly
    // 4.0, so no tolerance is needed.
    EXPECT_EQ(loop->length, 4.0);
    EXPECT_EQ(loop->lengthFinal, 1);
    EXPECT_EQ(loop->numerator, 3);
    EXPECT_EQ(loop->midiClocksPerClick, 24);   // decoded loops take the default clocks
}

TEST_F(MidiFileTest, SequenceNumbersRenumberTracksAndTextKindsAreLogged)
{
    // Must exist before the read, since it opens the log that the read writes to.
    DebugLogCapture log;
    const auto numbered = bytes({0x00, 0xFF, 0x00, 0x02, 0x01, 0x07, 0x00, 0xFF, 0x02, 0x01, 'c',
                                 0x00, 0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41, 0x00, 0xFF, 0x2F, 0x00});
    // A sequence number event of length 0 carries no number, so the track falls back to a default.
    const auto defaulted = bytes({0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x05, 0x01, 'l', 0x00, 0xFF,
                                  0x2F, 0x00});
    const std::string path = save(Bytes().header(1, 2, 96).track(numbered).track(defaulted));
    MidiFile file;
    ASSERT_EQ(file.Read(path.c_str()), 1);
    // Tracks are held last first, so index 1 is the first track of the file, the one with the
    // explicit number.
    EXPECT_EQ(file[1]->number, 263);
    EXPECT_EQ(file[0]->number, 1);
    // Closes the log as well as reading it, so it has to come after all the work whose messages
    // are wanted.
    const std::string text = log.text();
    EXPECT_NE(text.find("CopyrightPropriety event len3"), std::string::npos) << text;
    EXPECT_NE(text.find("Track number defaults to 1\nLyric"), std::string::npos) << text;
}

TEST_F(MidiFileTest, RejectsAHeaderOfAnotherLength)
{
    DebugLogCapture log;
    const std::string path =
        save(Bytes().text("MThd").u32(8).u16(0).u16(1).u16(960).u16(0).track(kSimpleTrack));
    MidiFile file;
    EXPECT_EQ(file.Read(path.c_str()), 0);
    EXPECT_NE(log.text().find("Got chunk MThd 8\nNo 'MThd 06' found\n"), std::string::npos);
}

TEST_F(MidiFileTest, SkipsSmallForeignChunksOnly)
{
    // Both chunks are complete. The test fixes only that 20 bytes are skipped and 2000 are not;
    // the limit lies somewhere between.
    std::vector<uint8_t> small(20, 0xAB), large(2000, 0xAB);
    {
        DebugLogCapture log;
        const std::string path = save(
            Bytes().header(0, 1, 960).text("XFIH").u32(20).append(small).track(kSimpleTrack));
        MidiFile file;
        EXPECT_EQ(file.Read(path.c_str()), 1);
        // 44 is the size of the track's event bytes, which shows that reading resumed exactly at
        // the chunk after the skipped one.
        EXPECT_NE(log.text().find("Skipping chunk XFIH 20\nGot chunk MTrk 44\n"), std::string::npos);
    }
    {
        DebugLogCapture log;
        const std::string path = save(
            Bytes().header(0, 1, 960).text("XFIH").u32(2000).append(large).track(kSimpleTrack));
        MidiFile file;
        EXPECT_EQ(file.Read(path.c_str()), 0);
        // The large chunk is also logged as skipped, but no track is found after it and the read
        // fails.
        EXPECT_NE(log.text().find("Skipping chunk XFIH 2000\nNo 'MTrk' found\n"), std::string::npos);
    }
}

TEST_F(MidiFileTest, MergesFormatOneTracksWithTheTempoMapOfTheFirst)
{
    // A tempo track (first in the file) and a drum track that inherits its meter.
    const auto tempoTrack = bytes({0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0x00, 0xFF, 0x58,
                                   0x04, 0x06, 0x03, 0x18, 0x08, 0x8F, 0x00, 0xFF, 0x2F, 0x00});
    // Uses running status: 0x2A 0x50 after the kick is a second note-on that reuses 0x99. The
    // deltas 960 + 1920 end this track at tick 2880, or beat 3.0.
    const auto drumTrack = bytes({0x00, 0x99, 0x24, 0x64, 0x00, 0x2A, 0x50, 0x87, 0x40, 0x89,
                                  0x24, 0x00, 0x00, 0x2A, 0x00, 0x8F, 0x00, 0xFF, 0x2F, 0x00});
    const std::string path = save(Bytes().header(1, 2, 960).track(tempoTrack).track(drumTrack));
    MidiFile file;
    ASSERT_EQ(file.Read(path.c_str()), 1);
    ASSERT_EQ(file.count(), 2u);
    EXPECT_EQ(file[0]->number, 1);   // held last track first
    // The drum track has no meter or tempo event of its own; 6/8 and 100 (600000 microseconds per
    // quarter) come from the first track of the file.
    EXPECT_EQ(file[0]->numerator, 6);
    EXPECT_DOUBLE_EQ(file[0]->tempo, 100.0);

    auto loop = file.toMidiLoop(false);
    EXPECT_EQ(loop->events, eventsOf({ev(0.0, 0x99, 36, 100), ev(0.0, 0x99, 42, 80),
                                      ev(1.0, 0x89, 36, 0), ev(1.0, 0x89, 42, 0)}));
    EXPECT_EQ(loop->numerator, 6);
    EXPECT_EQ(loop->denominator, 8);
    EXPECT_EQ(loop->length, 3.0);   // the drum track ends at 3.0, the tempo track at 2.0
}

TEST_F(MidiFileTest, DecodesTicksAtTheDivisionAndMetaRecordsOnRequest)
{
    // After the marker, all events but the first have delta 0 and so share tick 480. The mix
    // includes a program change (0xC0) and a system exclusive event (0xF0), which are absent from
    // the decoded events below, yet their bytes must be stepped over correctly for the later
    // events to be found.
    const auto track = bytes({0x00, 0xFF, 0x06, 0x05, 'V', 'e', 'r', 's', 'e', 0x83, 0x60, 0x90,
                              0x26, 0x40, 0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xC0,
                              0x05, 0x00, 0xD0, 0x30, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xF0, 0x03,
                              0x7E, 0x01, 0xF7, 0x00, 0xB0, 0x04, 0x7F, 0x00, 0x90, 0x26, 0x00});
    const std::string path = save(Bytes().header(0, 1, 960).track(track));
    MidiFile file;
    ASSERT_EQ(file.Read(path.c_str()), 1);
    MidiTrack& t = *file[0];
    // The marker takes 9 bytes and the note ends the header, so the tempo event after the note
    // does not belong to it.
    EXPECT_EQ(t.headerEnd, 9);
    {
        DebugLogCapture log;
        MidiFile again;
        again.Read(path.c_str());
        EXPECT_NE(log.text().find("Marker"), std::string::npos);
    }

    // With false the meta events leave no trace in the list. The final note-on with velocity 0
    // stays a note-on rather than becoming a note-off.
    auto plain = t.toMidiLoop(960, false);
    EXPECT_EQ(plain->events, eventsOf({ev(0.5, 0x90, 38, 64), ev(0.5, 0xD0, 48), ev(0.5, 0xE0, 0, 64),
                                       ev(0.5, 0xB0, 4, 127), zeroOn(0.5, 38)}));
    EXPECT_EQ(plain->length, 0.0);   // no end-of-track event

    // With true the meta events appear among the others as status 0xFF, with their content behind
    // the meta pointer.
    auto withMeta = t.GetLoop(960, true);
    std::vector<int> metaTypes;
    for (const MidiMessageL& e : *withMeta) {
        if (e.status == 0xFF) {
            ASSERT_NE(e.meta, nullptr);
            metaTypes.push_back(e.meta->type);
            if (e.meta->type == 6) {
                EXPECT_EQ(e.meta->text, "Verse");
            }
            if (e.meta->type == 0x51) {
                // 0x0F4240 is 1000000 microseconds per quarter, stored as 60 beats per minute
                // rather than as the raw number.
                EXPECT_DOUBLE_EQ(e.meta->value, 60.0);
            }
        }
    }
    EXPECT_EQ(metaTypes, (std::vector<int>{6, 0x51}));

    // Channel prefixes: with their length byte, and a zero channel byte after
    // a length of 0 (a prefix written without its length).
    MidiTrack prefixed;
    // In the second prefix the 0x00 after the length has to be consumed as the channel byte. Read
    // as a delta time, it would make 0x60 a data byte; consumed, 0x60 is the delta of 96 ticks
    // that puts the note-off at beat 1.0.
    prefixed.data = bytes({0x00, 0xFF, 0x20, 0x01, 0x09, 0x00, 0x99, 0x24, 0x64, 0x00, 0xFF, 0x20,
                           0x00, 0x00, 0x60, 0x89, 0x24, 0x00});
    // The size is a field of its own beside the vector, so a track filled by hand has to set both.
    prefixed.size = static_cast<int32_t>(prefixed.data.size());
    EXPECT_EQ(prefixed.toMidiLoop(96, false)->events,
              eventsOf({ev(0.0, 0x99, 36, 100), ev(1.0, 0x89, 36, 0)}));
}

TEST_F(MidiFileTest, EncodesWithRunningStatusAndTheEndTick)
{
    struct Case
    {
        const char* name;
        std::vector<MidiMessage> events;
        double length;
        int lengthFinal;
        std::vector<uint8_t> expected;   // after the header meta events
        int endTick;
    };
    // Deltas are counted from the last event written. In the first case the second note is at tick
    // 480 and the end at 3840, leaving 3360 = 26 * 128 + 32, written as 0x9A 0x20. In the case
    // just short of a beat, 3.995 * 960 is about 3835, but both the note-off and the end land on
    // 3839. When events are left out, as with 0xF8 and 0xF0, the next delta must still count from
    // the last written one.
    const Case cases[] = {
        {"two note-ons share one status byte", {on(0.0, 36), on(0.5, 38)}, 4.0, 1,
         bytes({0x00, 0x90, 0x24, 0x64, 0x83, 0x60, 0x26, 0x64, 0x9A, 0x20, 0xFF, 0x2F, 0x00}), 3840},
        {"a controller between them repeats it", {on(0.0, 36), cc(0.0, 4, 90), on(0.5, 38)}, 4.0, 1,
         bytes({0x00, 0x90, 0x24, 0x64, 0x00, 0xB0, 0x04, 0x5A, 0x83, 0x60, 0x90, 0x26, 0x64, 0x9A,
                0x20, 0xFF, 0x2F, 0x00}),
         3840},
        {"a note-on at the length is written at the end tick", {on(0.0, 36), on(4.0, 38)}, 4.0, 0,
         bytes({0x00, 0x90, 0x24, 0x64, 0x9E, 0x00, 0x26, 0x64, 0x00, 0xFF, 0x2F, 0x00}), 3840},
        {"a length just short of a beat ends one tick before it", {on(0.0, 36), off(3.995, 36)},
         3.995, 1, bytes({0x00, 0x90, 0x24, 0x64, 0x9D, 0x7F, 0x80, 0x24, 0x00, 0x00, 0xFF, 0x2F, 0x00}),
         3839},
        {"events past the end tick are pulled back", {on(0.0, 36), off(5.0, 36)}, 4.0, 1,
         bytes({0x00, 0x90, 0x24, 0x64, 0x9E, 0x00, 0x80, 0x24, 0x00, 0x00, 0xFF, 0x2F, 0x00}), 3840},
        {"clock and system exclusive events are not written",
         {on(0.0, 36), ev(0.25, 0xF8, 0), ev(0.25, 0xF0, 1), off(0.5, 36)}, 1.0, 1,
         bytes({0x00, 0x90, 0x24, 0x64, 0x83, 0x60, 0x80, 0x24, 0x00, 0x83, 0x60, 0xFF, 0x2F, 0x00}),
         960},
        {"data bytes are masked to 7 bits", {ev(0.0, 0xB1, 0x84, 0xFF)}, 1.0, 1,
         bytes({0x00, 0xB1, 0x04, 0x7F, 0x87, 0x40, 0xFF, 0x2F, 0x00}), 960},
    };
    for (const Case& c : cases) {
        auto loop = makeLoop({}, c.length, c.lengthFinal);
        // Assigned directly so the encoder gets the list exactly as the case gives it, including
        // events past the length.
        loop->events = c.events;
        MidiTrack track;
        track.numerator = 0;   // no header events: only the loop's bytes
        track.tempo = 0.0;
        track.setFromMidiLoop(*loop, 960);
        EXPECT_EQ(track.data, c.expected) << c.name;
        EXPECT_EQ(track.size, static_cast<int32_t>(c.expected.size())) << c.name;
        EXPECT_EQ(track.endTick, c.endTick) << c.name;
        EXPECT_EQ(track.encodeDivision, 960);
        // The loop's own length is kept unrounded, so 3.995 stays 3.995 although the end tick is
        // 3839.
        EXPECT_EQ(track.loopLength, c.length);
    }
}

TEST_F(MidiFileTest, WritesANewFileThatReadsBackTheSame)
{
    MidiFile file;   // 960 ticks per quarter, format 0, one track
    ASSERT_EQ(file.count(), 1u);
    MidiTrack& track = *file[0];
    // The name, tempo, meter and key are set before the loop is encoded, because encoding turns
    // these fields into the header events at the front of the data.
    track.setName("Groove 1");
    track.tempo = 96.0;
    track.numerator = 7;
    track.denominator = 8;
    track.keySharpsFlats = 2;
    // All times are whole ticks at 960 per quarter (0.25 is 240, 3.25 is 3120), so the events read
    // back can be compared exactly. The length of 3.5 beats is one bar of 7/8.
    auto loop = makeLoop({on(0.0, 36, 110), cc(0.25, 4, 30), off(0.5, 36), on(3.0, 38, 90),
                          off(3.25, 38), ev(3.25, 0xA0, 49, 127)},
                         3.5, 1, 7, 8);
    track.setFromMidiLoop(*loop, file.division);
    const std::string path = dir.file("out.mid");
    ASSERT_EQ(file.Write(path.c_str()), 1);

    MidiFile back;
    ASSERT_EQ(back.Read(path.c_str()), 1);
    EXPECT_EQ(back.division, 960);
    EXPECT_EQ(back[0]->name, "Groove 1");
    // 96 beats per minute is exactly 625000 microseconds per quarter, so the whole number stored
    // in the file loses nothing here.
    EXPECT_DOUBLE_EQ(back[0]->tempo, 60000000.0 / 625000.0);
    EXPECT_EQ(back[0]->numerator, 7);
    EXPECT_EQ(back[0]->denominator, 8);
    EXPECT_EQ(back[0]->keySharpsFlats, 2);
    auto again = back.toMidiLoop(false);
    EXPECT_EQ(again->events, loop->events);
    EXPECT_EQ(again->length, 3.5);
    EXPECT_EQ(again->lengthFinal, 1);

    // No temporary file is left beside the target.
    const auto listing = testsupport::runCommand("ls -A " + testsupport::shellQuote(dir.path()));
    // The -A option lists dot files too, so a hidden temporary file would also be noticed.
    EXPECT_EQ(listing.output, "out.mid\n");
}

TEST_F(MidiFileTest, TrackOrderIsReversedOnReadAndRestoredByACopy)
{
    // Byte 2 of each track is its note number, which serves below as a label for the track.
    auto trackWith = [](int note) {
        return bytes({0x00, 0x90, note, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    };
    const std::string path =
        save(Bytes().header(1, 3, 96).track(trackWith(1)).track(trackWith(2)).track(trackWith(3)));
    MidiFile file;
    ASSERT_EQ(file.Read(path.c_str()), 1);
    EXPECT_EQ(file[0]->data[2], 3);
    EXPECT_EQ(file[2]->data[2], 1);

    // Events at one time end up in the file's track order.
    auto loop = file.toMidiLoop(false);
    ASSERT_EQ(loop->events.size(), 3u);
    // All three notes are at time 0, so this order comes from the merge, which has to undo the
    // reversed storage.
    EXPECT_EQ(loop->events[0].data1, 1);
    EXPECT_EQ(loop->events[2].data1, 3);

    MidiFile copy(file);
    EXPECT_EQ(copy.format, 1);
    EXPECT_EQ(copy.trackCount, 3);
    EXPECT_EQ(copy.division, 96);
    // The copy holds the tracks in file order, the reverse of the object it was made from: its
    // index 0 matches index 2 of the source.
    EXPECT_EQ(copy[0]->data[2], 1);
    EXPECT_NE(copy[0]->data.data(), file[2]->data.data());   // copied, not shared
    const std::string written = dir.file("copy.mid");
    ASSERT_EQ(copy.Write(written.c_str()), 1);
    // Compares whole files, so chunk lengths and header fields must match along with the events.
    EXPECT_EQ(testsupport::readBytes(written), testsupport::readBytes(path));
}

TEST_F(MidiFileTest, OffsetsNoteOnVelocitiesInPlace)
{
    // The bytes 0x26 0x7A and 0x2A 0x00 are note-ons by running status, so the edit has to
    // remember the last status. The controller then replaces it, which keeps the 0x64 at index 18
    // from being taken for a velocity.
    const auto events = bytes({0x00, 0xFF, 0x03, 0x01, 'x', 0x00, 0x99, 0x24, 0x64, 0x00, 0x26,
                               0x7A, 0x00, 0x2A, 0x00, 0x00, 0xB9, 0x04, 0x64, 0x00, 0xF0, 0x02,
                               0x10, 0xF7, 0x00, 0x99, 0x24, 0x05, 0x00, 0x89, 0x24, 0x50, 0x00,
                               0xFF, 0x2F, 0x00});
    MidiTrack track;
    track.data = events;
    track.size = static_cast<int32_t>(events.size());
    // Marks where the events start, just after the 5 bytes of the track name.
    track.headerEnd = 5;
    track.offsetVelocities(10);
    std::vector<uint8_t> expected = events;
    expected[8] = 0x6E;    // 100 + 10
    expected[11] = 0x7F;   // 122 + 10 clamps to 127
    expected[27] = 0x0F;   // 5 + 10; velocity 0, controllers and note-offs stay
    EXPECT_EQ(track.data, expected);
    track.offsetVelocities(-200);
    // The lower limit is 1, not 0: a note-on with velocity 0 acts as a note-off and would silence
    // the hit. The one that already had velocity 0 stays 0.
    EXPECT_EQ(track.data[8], 1);
    EXPECT_EQ(track.data[14], 0);
}

TEST_F(MidiFileTest, WriteFailsWithoutDamagingAnything)
{
    MidiFile file;
    auto loop = makeLoop({on(0.0, 36)}, 1.0, 1);
    // Gives the file a valid track, so the failures below come from the target path and not from
    // the content.
    file[0]->setFromMidiLoop(*loop, 960);
    {
        DebugLogCapture log;
        const std::string missing = dir.file("no/such/folder/out.mid");
        EXPECT_EQ(file.Write(missing.c_str()), 0);
        EXPECT_NE(log.text().find("Could not open/create file '" + missing + "'\n"), std::string::npos);
    }
    // A read-only folder: the old file stays as it was.
    const std::string folder = dir.file("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/out.mid";
    testsupport::writeFile(target, "old");
    chmod(folder.c_str(), 0555);
    if (access(folder.c_str(), W_OK) != 0) {   // root can write anywhere
        EXPECT_EQ(file.Write(target.c_str()), 0);
        // The target itself is writable; it is the folder that refuses new entries.
        EXPECT_EQ(testsupport::readFile(target), "old");
    }
    // Write permission has to come back, or the file inside could not be removed when the test
    // folder is cleaned up.
    chmod(folder.c_str(), 0755);
    // A folder in the way of the rename.
    const std::string blocked = dir.file("blocked.mid");
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    // A file cannot be renamed over a directory, so this fails at the last step, when the data has
    // already been written elsewhere.
    EXPECT_EQ(file.Write(blocked.c_str()), 0);
    const auto listing = testsupport::runCommand("ls -A " + testsupport::shellQuote(dir.path()));
    // The missing folder from the first case is not listed either: a failed write does not create
    // the folders of its path.
    EXPECT_EQ(listing.output, "blocked.mid\nlocked\n");   // no temporary file left behind

    // A file that announces more tracks than it holds is not written.
    file.trackCount = 2;
    EXPECT_EQ(file.Write(dir.file("two.mid").c_str()), 0);
    // Returning 0 is not enough; nothing may exist under the target name.
    EXPECT_NE(access(dir.file("two.mid").c_str(), F_OK), 0);
}
