// Damaged and hostile MIDI files: clean rejection or bounded reading with a
// log line, never a read outside the data (run under AddressSanitizer), and a
// bounded random-mutation run of the reader over seed files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "midi/GrooveFileInfo.h"
#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiFile.h"
#include "tests/Common/midi/MidiFileTestUtil.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"

using midifiletest::bytes;
using midifiletest::Bytes;
using midifiletest::DebugLogCapture;

namespace {

// A drum hit at 0.5 and the end of track at 4.0 (960 ticks per quarter).
const std::vector<uint8_t> kHit = bytes({0x83, 0x60, 0x99, 0x24, 0x64, 0x83, 0x60, 0x89, 0x24,
                                         0x00, 0x96, 0x40, 0xFF, 0x2F, 0x00});

// Joins raw track bytes without checking them. For a well-formed track the prefix must end on a
// complete event, because kHit opens with its own delta time (0x83 0x60, 480 ticks). Some of the
// damage cases break that rule on purpose.
std::vector<uint8_t> withPrefix(std::initializer_list<int> prefix, const std::vector<uint8_t>& rest)
{
    std::vector<uint8_t> out = bytes(prefix);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Everything a caller may do with a file that was read, as far as it goes.
size_t exercise(MidiFile& file)
{
    // Counts over both decodings of each track, so a note that shows up with and without meta
    // records counts twice. Use the total only to tell "something was decoded" from "nothing was".
    size_t events = 0;
    for (MidiTrack* track : file.items()) {
        for (bool meta : {false, true}) {
            const auto list = track->GetLoop(file.division, meta);
            double last = 0.0;
            for (const MidiMessageL& e : *list) {
                EXPECT_GE(e.time, last);   // decoding never goes back in time
                last = e.time;
                // Only channel messages promise 7-bit data bytes; records with a status of 0xF0 or
                // more are left out of the check.
                if (e.status < 0xF0) {
                    EXPECT_LT(e.data1, 0x80);
                    EXPECT_LT(e.data2, 0x80);
                }
                ++events;
            }
        }
        // Changes the track itself, so it comes after both decodings. Callers that compare events
        // with exact expectations must do so before calling exercise().
        track->offsetVelocities(7);
    }
    // A null loop is a legal outcome here, since a rejected file may hold nothing to convert; the
    // editing steps are then skipped.
    if (auto loop = file.toMidiLoop(true)) {
        loop->computeIntensity();
        loop->detectGrid(0, 127, -1, 0.1);
        loop->quantize(0.25, 0, 127, -1, loop->getRoundedLength());
        loop->fixOverlappingNotes();
        loop->balanceNoteOffs();
        loop->topVelocityAverage();
        // A default MidiFile already holds one track, so out[0] can be filled without adding one.
        // What the edited loop writes there must convert back to a loop.
        MidiFile out;
        out[0]->setFromMidiLoop(*loop, out.division);
        auto again = out.toMidiLoop(false);
        EXPECT_NE(again, nullptr);
    }
    return events;
}

// gtest builds a new fixture object for each test, so each one works with a TempDir of its own.
class MidiFileHostileTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(MidiFileHostileTest, RejectsOrBoundsEachDamage)
{
    struct Case
    {
        const char* name;
        Bytes file;
        // Read() gives 0 for a damaged file, yet the tracks it got as far as reading stay in the
        // object. That is why several cases pair 0 with two loop events.
        int readResult;
        const char* logLine;
        size_t loopEvents;   // events of the loop made of what was read
    };
    // The optional second argument of track() is the length announced in the chunk, whatever the
    // data really holds: kHit has 15 bytes, so announcing 40 must log "15 of 40 bytes" and still
    // deliver its note-on and note-off. Damage inside a track, by contrast, leaves the read result
    // at 1, and decoding keeps the events it could make out. In the meta length case 0x8F 0x7F
    // means 15 * 128 + 127 = 2047 bytes, where one is left.
    const Case cases[] = {
        {"division 0", Bytes().header(0, 1, 0).track(kHit), 0, "Division 0 is not a tick count\n", 0},
        {"time-code division", Bytes().header(0, 1, 0xE728).track(kHit), 0,
         "Time-code division 59176 is not supported\n", 0},
        {"chunk length beyond the file", Bytes().header(0, 1, 960).track(kHit, 0x7FFFFFF0), 0,
         "Track 0 cut short: 15 of 2147483632 bytes\n", 2},
        {"chunk length of 4 GB", Bytes().header(0, 1, 960).track(kHit, 0xFFFFFFFF), 0,
         "Track 0 cut short: 15 of 4294967295 bytes\n", 2},
        {"file ends inside the track", Bytes().header(0, 1, 960).track(kHit, 40), 0,
         "Track 0 cut short: 15 of 40 bytes\n", 2},
        {"time signature exponent 200",
         Bytes().header(0, 1, 960).track(withPrefix({0x00, 0xFF, 0x58, 0x04, 0x04, 0xC8, 0x18, 0x08}, kHit)),
         1, "Ignoring time signature 4/2^200\n", 2},
        {"time signature numerator 0",
         Bytes().header(0, 1, 960).track(withPrefix({0x00, 0xFF, 0x58, 0x02, 0x00, 0x02}, kHit)), 1,
         "Ignoring time signature 0/2^2\n", 2},
        {"event cut after its status", Bytes().header(0, 1, 960).track(bytes({0x00, 0x99, 0x24, 0x64, 0x00, 0x99})),
         1, "GetLoop  mtrack0 data=6\n", 1},
        {"endless variable-length number",
         Bytes().header(0, 1, 960).track(bytes({0x00, 0x99, 0x24, 0x64, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), 1,
         "GetLoop  mtrack0 data=10\n", 1},
        {"meta length beyond the track",
         Bytes().header(0, 1, 960).track(withPrefix({0x00, 0x99, 0x24, 0x64, 0x00, 0xFF, 0x06, 0x8F, 0x7F, 'a'}, {})),
         1, "GetLoop  mtrack0 data=10\n", 1},
        {"leading meta length beyond the track",
         Bytes().header(0, 1, 960).track(bytes({0x00, 0xFF, 0x03, 0x81, 0x00, 'a'})), 1, "Track Name", 0},
        {"system exclusive without its end",
         Bytes().header(0, 1, 960).track(bytes({0x00, 0x99, 0x24, 0x64, 0x00, 0xF0, 0x05, 0x01, 0x02})), 1,
         "GetLoop  mtrack0 data=9\n", 1},
        {"data before any status", Bytes().header(0, 1, 960).track(withPrefix({0x00, 0x24, 0x64}, kHit)), 1,
         "MidiLen:: Strange midi status 0\n", 1},
        {"status where a data byte belongs",
         Bytes().header(0, 1, 960).track(withPrefix({0x00, 0x99, 0x99, 0x24}, kHit)), 1,
         "GetLoop: 1 damaged events dropped\n", 2},
        {"more tracks announced than held", Bytes().header(1, 5, 960).track(kHit), 0, "No 'MTrk' found\n", 2},
        {"empty file", Bytes(), 0, "Got chunk  0\nNo 'MThd 06' found\n", 0},
        {"header id only", Bytes().text("MThd"), 0, "Got chunk MThd 0\n", 0},
        {"header without a division", Bytes().text("MThd").u32(6).u16(0).u16(1), 0, "Couldn't read division\n", 0},
        {"header without a track count", Bytes().text("MThd").u32(6).u16(0), 0, "Couldn't read nr_tracks\n", 0},
        {"header without a format", Bytes().text("MThd").u32(6), 0, "Couldn't read format\n", 0},
        {"binary chunk id", Bytes().raw({0, 1, 2, 0xFF}).u32(2000), 0, "Got chunk ???? 2000\n", 0},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("hostile.mid");
        testsupport::writeBytes(path, c.file.data);
        // Must exist before Read(), and stay until the text is fetched below: some expected lines
        // come from reading, others only from decoding the tracks.
        DebugLogCapture log;
        MidiFile file;
        EXPECT_EQ(file.Read(path.c_str()), c.readResult) << c.name;
        // Taken before exercise(), which shifts velocities in the tracks.
        const auto loop = file.toMidiLoop(false);
        EXPECT_EQ(loop ? loop->events.size() : 0u, c.loopEvents) << c.name;
        exercise(file);
        // A failed read can leave fewer tracks than the header announced. Setting trackCount one
        // above the number held recreates that mismatch for every such case, and Write() must
        // refuse it with 0.
        if (c.readResult == 0 && file.count() > 0) {
            file.trackCount = file.count() + 1;
            EXPECT_EQ(file.Write(dir.file("never.mid").c_str()), 0) << c.name;
        }
        const std::string text = log.text();
        // A substring search, so other log lines may surround the expected one.
        EXPECT_NE(text.find(c.logLine), std::string::npos) << c.name << "\n" << text;
    }
}

TEST_F(MidiFileHostileTest, BoundedTimeSignaturesKeepTheDefaultMeter)
{
    // Both signatures carry the exponent 0xC8, which is 200, so the denominator would be 2^200.
    // Two in a row show that neither the first nor a later one gets through.
    const std::string path = dir.file("meter.mid");
    testsupport::writeBytes(
        path, Bytes()
                  .header(0, 1, 960)
                  .track(withPrefix({0x00, 0xFF, 0x58, 0x04, 0x04, 0xC8, 0x18, 0x08, 0x00, 0xFF, 0x58,
                                     0x04, 0x04, 0xC8, 0x18, 0x08},
                                    kHit))
                  .data);
    MidiFile file;
    ASSERT_EQ(file.Read(path.c_str()), 1);
    EXPECT_EQ(file[0]->denominator, 4);
    // Decoded with meta records on, so a kept signature would show up as an event with a non-null
    // meta.
    const auto list = file[0]->GetLoop(file.division, true);
    for (const MidiMessageL& e : *list)
        EXPECT_EQ(e.meta, nullptr);   // no record for the unusable meter
    // GrooveFileInfo reads the file by path on its own, so it has to reach the same default of 4.
    GrooveFileInfo info;
    ASSERT_TRUE(info.read(path.c_str()));
    EXPECT_EQ(info.denominator, 4);
}

TEST_F(MidiFileHostileTest, DecodingWithADivisionOfZeroGivesAnEmptyLoop)
{
    // Filled by hand, without a file, to reach GetLoop() with a division that Read() rejects. The
    // data and size members are separate and have to be set together.
    MidiTrack track;
    track.data = kHit;
    track.size = static_cast<int32_t>(kHit.size());
    DebugLogCapture log;
    const auto list = track.GetLoop(0, false);
    EXPECT_TRUE(list->empty());
    EXPECT_NE(log.text().find("GetLoop: no ticks per quarter note (0)\n"), std::string::npos);
}

TEST_F(MidiFileHostileTest, SurvivesRandomMutationsOfRealFiles)
{
    // Seeds: our own files and, when installed, a few real grooves.
    std::vector<std::vector<uint8_t>> seeds = {
        Bytes().header(0, 1, 960).track(withPrefix({0x00, 0xFF, 0x03, 0x02, 'a', 'b', 0x00, 0xFF, 0x58,
                                                    0x04, 0x06, 0x03, 0x18, 0x08},
                                                   kHit)).data,
        Bytes()
            .header(1, 2, 96)
            .track(bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x06, 0x01, 'A', 0x60,
                          0xFF, 0x2F, 0x00}))
            .track(bytes({0x00, 0x99, 0x24, 0x64, 0x00, 0x2A, 0x50, 0x10, 0xB9, 0x04, 0x40, 0x00, 0xA9,
                          0x31, 0x7F, 0x00, 0xD9, 0x10, 0x00, 0xF0, 0x02, 0x01, 0xF7, 0x00, 0xE9, 0x00,
                          0x40, 0x20, 0x89, 0x24, 0x00, 0x00, 0x2A, 0x00, 0x30, 0xFF, 0x2F, 0x00}))
            .data,
    };
    // These paths exist only on some machines. The error_code overload makes a missing file count
    // as "no" where the other one could throw.
    for (const char* real : {"/usr/share/mma/lib/stdlib/gypsyjazz.mid",
                             "/usr/share/doc/mma/examples/midi-inc/drum.mid",
                             "/usr/share/doc/mma/examples/triggers/trunc.mid"}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(real, error))
            seeds.push_back(testsupport::readBytes(real));
    }

    // The fixed seed repeats the same mutations from run to run, provided the same seed files are
    // found: their number goes into the first pick of each round.
    std::mt19937 random(20240613);
    // Gives an index from 0 to n - 1. Without the test for zero, n - 1 would wrap round to the
    // largest size_t.
    auto pick = [&](size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    // Mostly values at the edges of 7, 8, 31 and 32 bits, written over four bytes at a time by the
    // default branch below.
    const uint32_t interesting[] = {0, 1, 6, 0x7F, 0x80, 0xFF, 0x7FFFFFFF, 0xFFFFFFFF, 1000, 1001};
    const std::string path = dir.file("fuzz.mid");
    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    size_t events = 0;
    DebugLogCapture log;   // keeps the reader's chatter out of the test output
    // Ends after 3000 rounds or about three seconds, whichever comes first, so slow machines do
    // not stall.
    for (; runs < 3000; ++runs) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(3))
            break;
        std::vector<uint8_t> data = seeds[pick(seeds.size())];
        const int mutations = 1 + static_cast<int>(pick(4));
        // Erasing or truncating can empty the data, and then there is no byte left to pick, so the
        // loop stops early.
        for (int m = 0; m < mutations && !data.empty(); ++m) {
            const size_t at = pick(data.size());
            switch (pick(6)) {
            case 0: data[at] = static_cast<uint8_t>(pick(256)); break;
            case 1: data[at] ^= static_cast<uint8_t>(1u << pick(8)); break;
            case 2: data.insert(data.begin() + at, static_cast<uint8_t>(pick(256))); break;
            // Removes one to eight bytes; std::min keeps the end of the range inside the data when
            // fewer remain.
            case 3: data.erase(data.begin() + at, data.begin() + std::min(data.size(), at + 1 + pick(8))); break;
            case 4: data.resize(at); break;
            default: {
                // Written with the high byte first, as MIDI files store their numbers: 0x7FFFFFFF
                // becomes 7F FF FF FF. Near the end of the data only the bytes that fit are
                // replaced.
                const uint32_t v = interesting[pick(std::size(interesting))];
                for (int b = 0; b < 4 && at + b < data.size(); ++b)
                    data[at + b] = static_cast<uint8_t>(v >> (24 - 8 * b));
            }
            }
        }
        testsupport::writeBytes(path, data);
        MidiFile file;
        // The result is ignored on purpose, as a mutated file may be accepted or refused. Either
        // way exercise() must cope with whatever was kept.
        file.Read(path.c_str());
        events += exercise(file);
        if (runs % 16 == 0) {
            GrooveFileInfo info;
            info.read(path.c_str());
        }
    }
    // Guards against a run so slow that the time limit left hardly anything tested.
    EXPECT_GT(runs, 100);
    std::printf("%d mutated files read\n", runs);
    EXPECT_GT(events, 0u);
}
