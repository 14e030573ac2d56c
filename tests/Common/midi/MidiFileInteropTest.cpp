// MIDI files against independent tools: files written by mido and csvmidi
// read into the events those tools see; our files read back identically by
// mido and midicsv; the real files of the mma package agree with mido.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/LoopFile.h"
#include "midi/MidiFile.h"
#include "tests/Common/midi/MidiFileTestUtil.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"

using midifiletest::haveMido;
using midifiletest::runMidoTool;
using testsupport::shellQuote;

namespace {

// Channel events per track and each track's end, in ticks, as a tool reads them.
struct ToolView
{
    // One channel message with its absolute tick. The status includes the channel, so a note-on on
    // channel 9 is 0x99; messages with a single data byte have data2 at 0 in both parsers.
    struct Event
    {
        int64_t tick;
        int status, data1, data2;
    };
    int division = 0;
    // In file order, the first track at index 0, unlike MidiFile, which holds its tracks in
    // reverse.
    std::vector<std::vector<Event>> tracks;
    // Always the same size as tracks. A value of -1 means the tool reported no end for that track.
    std::vector<int64_t> ends;
    // Tempos, meters and names are gathered over all tracks in the order the tool prints them,
    // without a note of the track they came from.
    std::vector<int64_t> tempos;                    // microseconds per quarter
    std::vector<std::pair<int, int>> meters;        // numerator, denominator
    std::vector<std::string> names;

    void ensureTrack(size_t index)
    {
        // Only ever grows, so tracks may be announced in any order: index 2 on an empty view makes
        // three tracks. Calling it for each record also lets a track without channel events count,
        // as long as the tool prints any line for it.
        if (tracks.size() <= index) {
            tracks.resize(index + 1);
            ends.resize(index + 1, -1);
        }
    }
};

// Parses the output of "midotool.py dump".
ToolView parseMidoDump(const std::string& text)
{
    ToolView view;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string first;
        in >> first;
        // The one line that does not start with a track number. Its fields are type, division and
        // number of tracks, of which only the division is kept.
        if (first == "file") {
            int type, tracks;
            in >> type >> view.division >> tracks;
            continue;
        }
        // Counted from 0 in this dump, so it serves as the index directly. std::stoul throws on
        // anything that is not a number, which fails the test on unexpected output.
        const size_t track = std::stoul(first);
        int64_t tick;
        std::string kind;
        in >> tick >> kind;
        view.ensureTrack(track);
        if (kind == "event") {
            // Starts with zeros, so a line with just one data byte leaves data2 at 0, the same
            // value parseMidicsv() stores for such messages.
            ToolView::Event e{tick, 0, 0, 0};
            in >> e.status >> e.data1 >> e.data2;
            view.tracks[track].push_back(e);
        } else if (kind == "end") {
            view.ends[track] = tick;
        } else if (kind == "tempo") {
            int64_t us;
            in >> us;
            view.tempos.push_back(us);
        } else if (kind == "meter") {
            int n, d;
            in >> n >> d;
            view.meters.emplace_back(n, d);
        } else if (kind == "track_name") {
            std::string name;
            // Takes the rest of the line after the blanks, so a name with spaces stays whole,
            // where >> would stop at the first one.
            std::getline(in >> std::ws, name);
            view.names.push_back(name);
        }
    }
    return view;
}

// Parses midicsv output into the same view.
ToolView parseMidicsv(const std::string& text)
{
    ToolView view;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at every comma and drops the blanks that follow it. Quotes are not treated
        // specially, so a title compared through this parser must not contain a comma.
        std::vector<std::string> fields;
        std::istringstream in(line);
        std::string field;
        while (std::getline(in, field, ','))
            fields.push_back(field.substr(field.find_first_not_of(' ')));
        if (fields.size() < 3)
            continue;
        const int track = std::stoi(fields[0]);
        const int64_t tick = std::stoll(fields[1]);
        const std::string& kind = fields[2];
        // at() throws on a record that is too short, so a format mismatch fails the test loudly.
        auto num = [&](size_t i) { return std::stoi(fields.at(i)); };
        // In "0, 0, Header, 1, 2, 480" field 3 is the format, field 4 the number of tracks and
        // field 5 the division.
        if (kind == "Header") {
            view.division = num(5);
            continue;
        }
        // midicsv numbers tracks from 1 and uses 0 for records of the whole file, such as
        // End_of_file.
        if (track < 1)
            continue;
        const size_t index = static_cast<size_t>(track - 1);
        view.ensureTrack(index);
        // Refers to the tick and index of this line. The kind gives the upper half of the status
        // and field 3 the channel: 0x90 | 9 is 0x99.
        auto add = [&](int status, int d1, int d2) { view.tracks[index].push_back({tick, status, d1, d2}); };
        // Three kinds need converting. Pitch bend is one 14-bit number and is split into its low
        // and high seven bits: 8192 gives 0 and 64. A time signature holds the exponent of its
        // denominator, so 3, 2 means 3/4. A title loses its surrounding quotes. Kinds not named
        // here, such as markers and system exclusive, are skipped.
        if (kind == "Note_on_c")
            add(0x90 | num(3), num(4), num(5));
        else if (kind == "Note_off_c")
            add(0x80 | num(3), num(4), num(5));
        else if (kind == "Poly_aftertouch_c")
            add(0xA0 | num(3), num(4), num(5));
        else if (kind == "Control_c")
            add(0xB0 | num(3), num(4), num(5));
        else if (kind == "Channel_aftertouch_c")
            add(0xD0 | num(3), num(4), 0);
        else if (kind == "Pitch_bend_c")
            add(0xE0 | num(3), num(4) & 0x7F, num(4) >> 7);
        else if (kind == "Program_c")
            add(0xC0 | num(3), num(4), 0);
        else if (kind == "End_track")
            view.ends[index] = tick;
        else if (kind == "Tempo")
            view.tempos.push_back(num(3));
        else if (kind == "Time_signature")
            view.meters.emplace_back(num(3), 1 << num(4));
        else if (kind == "Title_t")
            view.names.push_back(fields.at(3).substr(1, fields.at(3).size() - 2));
    }
    return view;
}

// The loop events a tool's view stands for: ticks at the division, program
// changes left out (loops do not keep them).
std::vector<MidiMessage> loopEventsOf(const std::vector<ToolView::Event>& events, int division)
{
    std::vector<MidiMessage> out;
    // Keeps the order of the tool, which matters for events on the same tick. Tick 240 at division
    // 480 becomes 0.5 quarter notes.
    for (const ToolView::Event& e : events) {
        // The mask removes the channel, so a program change is dropped on all sixteen channels.
        if ((e.status & 0xF0) != 0xC0)
            out.push_back(ev(static_cast<double>(e.tick) / division, e.status, e.data1, e.data2));
    }
    return out;
}

// Checks every track and the merged loop of our reading against a tool's view.
void expectSameAsTool(const std::string& path, const ToolView& view, const std::string& label)
{
    // The assertions below leave only this function when they fail; the calling test goes on with
    // its next case. The label tells which one failed.
    MidiFile file;
    ASSERT_EQ(file.Read(path.c_str()), 1) << label;
    ASSERT_EQ(file.division, view.division) << label;
    // Has to hold before the loop below, which indexes the file by the tool's number of tracks.
    ASSERT_EQ(file.count(), view.tracks.size()) << label;
    std::vector<std::tuple<double, size_t, size_t, MidiMessage>> all;
    double longest = 0.0;
    for (size_t t = 0; t < view.tracks.size(); ++t) {
        // With three tracks, the tool's track 0 is file[2] and its track 2 is file[0].
        MidiTrack& track = *file[file.count() - 1 - t];   // held in reverse file order
        const auto list = track.GetLoop(file.division, false);
        const std::vector<MidiMessage> expected = loopEventsOf(view.tracks[t], view.division);
        EXPECT_EQ(listEvents(*list), expected) << label << " track " << t;
        // Compared exactly: both sides are meant to be the same tick divided by the same division.
        // A track for which the tool saw no end has -1 here and fails.
        EXPECT_EQ(list->length, static_cast<double>(view.ends[t]) / view.division) << label << " track " << t;
        longest = std::max(longest, list->length);
        // Track and position go along with each event, to settle the order of events that share a
        // time.
        for (size_t i = 0; i < expected.size(); ++i)
            all.emplace_back(expected[i].time, t, i, expected[i]);
    }
    // Only format 1 is checked as a merged loop; for other formats the comparison ends with the
    // single tracks.
    if (file.format != 1)
        return;
    // Orders by time, then by track in the file, then by position in the track. If tracks 1 and 2
    // both start with a note at 0.0, the one from track 1 comes first. No two entries share all
    // three keys, so it does not matter that std::sort is not stable, and MidiMessage itself never
    // needs an ordering.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a))
            < std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b));
    });
    std::vector<MidiMessage> merged;
    for (const auto& item : all)
        merged.push_back(std::get<3>(item));
    const auto loop = file.toMidiLoop(false);
    EXPECT_EQ(loop->events, merged) << label << " merged";
    // The merged loop lasts as long as the longest track, even if that one has no events near its
    // end.
    EXPECT_EQ(loop->length, longest) << label;
}

class MidiFileInteropTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(MidiFileInteropTest, ReadsFilesWrittenByMido)
{
    if (!haveMido())
        GTEST_SKIP() << "python3-mido is not installed";
    struct Case
    {
        const char* name;
        int format, division;
        // One string per track, with events separated by semicolons. The leading number is the
        // delta in ticks from the event before, which is why it can return to 0 after 120.
        std::vector<std::string> tracks;
    };
    const Case cases[] = {
        {"format 0 with running status, every channel event and a sysex", 0, 480,
         {"0 name Beat;0 tempo 500000;0 meter 4 4;0 on 9 36 100;0 on 9 42 80;120 off 9 42 0;"
          "0 cc 9 4 64;120 on 9 38 90;0 pc 9 5;0 cp 9 60;0 pp 9 49 127;120 pb 9 -8192;"
          "0 on 9 42 0;0 sysex 126,1,2;240 off 9 36 64;0 marker Fill;480 on 0 50 1;7 off 0 50 0"}},
        {"format 1 with a tempo track and ties across tracks", 1, 96,
         {"0 tempo 400000;0 meter 6 8;0 marker A;288 marker B",
          "0 on 9 36 100;48 off 9 36 0;0 on 9 36 90;48 off 9 36 0;96 cc 9 4 10",
          "0 on 9 38 100;48 on 9 38 0;48 on 9 38 70;144 on 9 38 0"}},
        {"format 1 at 960 with long deltas", 1, 960,
         {"0 on 1 60 64;100000 off 1 60 0", "3 on 2 61 64;200000 off 2 61 0"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A new name for each case, so the files of all of them stay side by side in the folder.
        const std::string path = dir.file("mido" + std::to_string(index++) + ".mid");
        std::string arguments = "write " + shellQuote(path) + " " + std::to_string(c.format) + " "
            + std::to_string(c.division);
        // Quoted as one argument each; otherwise the shell would split a track at its blanks and
        // take each semicolon as the end of the command.
        for (const std::string& track : c.tracks)
            arguments += " " + shellQuote(track);
        ASSERT_EQ(runMidoTool(arguments).exitCode, 0) << c.name;
        // The expectation is what mido reads back from the file, not the text above, so both
        // readers are judged on the same bytes.
        const auto dump = runMidoTool("dump " + shellQuote(path));
        ASSERT_EQ(dump.exitCode, 0) << c.name;
        expectSameAsTool(path, parseMidoDump(dump.output), c.name);
    }
}

TEST_F(MidiFileInteropTest, ReadsFilesWrittenByCsvmidi)
{
    if (!testsupport::haveProgram("csvmidi"))
        GTEST_SKIP() << "midicsv is not installed";
    const std::string csv = dir.file("in.csv"), path = dir.file("in.mid");
    // At 480 ticks per quarter the tempo track ends at 3.0 and the drum track at 4.0. The
    // different ends show which track decides the length of the merged loop.
    testsupport::writeFile(csv,
                           "0, 0, Header, 1, 2, 480\n"
                           "1, 0, Start_track\n"
                           "1, 0, Tempo, 500000\n"
                           "1, 0, Time_signature, 3, 2, 24, 8\n"
                           "1, 0, Marker_t, \"Intro\"\n"
                           "1, 1440, End_track\n"
                           "2, 0, Start_track\n"
                           "2, 0, Note_on_c, 9, 36, 100\n"
                           "2, 0, Note_on_c, 9, 42, 80\n"
                           "2, 240, Note_off_c, 9, 36, 0\n"
                           "2, 240, Note_on_c, 9, 42, 0\n"
                           "2, 480, Control_c, 9, 4, 90\n"
                           "2, 480, Poly_aftertouch_c, 9, 49, 120\n"
                           "2, 600, Channel_aftertouch_c, 9, 30\n"
                           "2, 720, Pitch_bend_c, 9, 8192\n"
                           "2, 720, System_exclusive, 3, 126, 127, 247\n"
                           "2, 960, Note_on_c, 9, 38, 127\n"
                           "2, 1200, Note_off_c, 9, 38, 64\n"
                           "2, 1920, End_track\n"
                           "0, 0, End_of_file\n");
    ASSERT_EQ(testsupport::runCommand("csvmidi " + shellQuote(csv) + " " + shellQuote(path)).exitCode, 0);

    MidiFile file;
    ASSERT_EQ(file.Read(path.c_str()), 1);
    const auto loop = file.toMidiLoop(false);
    // Times are ticks divided by 480, so 600 becomes 1.25. The pitch bend of 8192 arrives as the
    // data bytes 0 and 64, the velocity-0 note-on stays a note-on, and the system exclusive
    // message does not appear at all.
    EXPECT_EQ(loop->events,
              eventsOf({ev(0.0, 0x99, 36, 100), ev(0.0, 0x99, 42, 80), ev(0.5, 0x89, 36, 0),
                        ev(0.5, 0x99, 42, 0), ev(1.0, 0xB9, 4, 90), ev(1.0, 0xA9, 49, 120),
                        ev(1.25, 0xD9, 30), ev(1.5, 0xE9, 0, 64), ev(2.0, 0x99, 38, 127),
                        ev(2.5, 0x89, 38, 64)}));
    EXPECT_EQ(loop->length, 4.0);
    EXPECT_EQ(loop->numerator, 3);   // the drum track inherits the tempo track's meter
    EXPECT_EQ(loop->denominator, 4);

    std::vector<std::string> metas;
    // Tracks are held in reverse file order, so of two tracks the first one in the file is
    // file[1].
    const auto tempoTrack = file[1]->GetLoop(file.division, true);
    for (const MidiMessageL& e : *tempoTrack) {
        ASSERT_NE(e.meta, nullptr);
        metas.push_back(std::to_string(e.meta->type) + " " + e.meta->text);
    }
    // Type 81 is the tempo (0x51), 88 the time signature (0x58) and 6 the marker. Only the marker
    // has text, hence the bare blank after the other two, and the end of the track gives no
    // record.
    EXPECT_EQ(metas, (std::vector<std::string>{"81 ", "88 ", "6 Intro"}));

    // The same file again, now against midicsv's own reading of it, which also covers each track
    // separately.
    expectSameAsTool(path, parseMidicsv(testsupport::runCommand("midicsv " + shellQuote(path)).output),
                     "csvmidi file");
}

TEST_F(MidiFileInteropTest, OurFilesReadBackIdenticallyInMidoAndMidicsv)
{
    const bool mido = haveMido(), midicsv = testsupport::haveProgram("midicsv");
    // One of the tools is enough. This also guarantees at least one view per case, which
    // views.front() further down relies on.
    if (!mido && !midicsv)
        GTEST_SKIP() << "neither mido nor midicsv is installed";
    struct Case
    {
        const char* name;
        std::vector<MidiMessage> events;
        double length;
        int lengthFinal;
        // What the tools must see: ticks at 960 per quarter note.
        std::vector<ToolView::Event> expected;
        // Tick of the end-of-track event, which has to match the length of the loop after
        // rounding.
        int64_t end;
    };
    // Ticks are times multiplied by 960: 0.25 is 240 and 2.9 is 2784. The exception is 3.995,
    // which would be 3835.2 but must come out as 3839, one tick before the beat at 3840, for the
    // note-off and the end of the track alike. In the first case two events share tick 1920 and
    // must keep their order.
    const Case cases[] = {
        {"running status across kinds",
         {on(0.0, 36), on(0.0, 42, 80), cc(0.25, 4, 64), on(0.5, 38, 90), zeroOn(0.75, 36),
          off(1.0, 42), ev(1.0, 0xA9, 49, 127), ev(1.5, 0xD9, 20), ev(2.0, 0xE9, 0, 64),
          off(2.0, 38)},
         4.0, 1,
         {{0, 0x90, 36, 100}, {0, 0x90, 42, 80}, {240, 0xB0, 4, 64}, {480, 0x90, 38, 90},
          {720, 0x90, 36, 0}, {960, 0x80, 42, 0}, {960, 0xA9, 49, 127}, {1440, 0xD9, 20, 0},
          {1920, 0xE9, 0, 64}, {1920, 0x80, 38, 0}},
         3840},
        {"a note-on at the length lands on the end", {on(0.0, 36), off(0.5, 36), on(4.0, 38)}, 4.0,
         0, {{0, 0x90, 36, 100}, {480, 0x80, 36, 0}, {3840, 0x90, 38, 100}}, 3840},
        {"a length just short of a beat ends a tick before it", {on(0.0, 36), off(3.995, 36)},
         3.995, 1, {{0, 0x90, 36, 100}, {3839, 0x80, 36, 0}}, 3839},
        {"a length off the grid ends on its own tick", {on(0.0, 36), off(2.9, 36)}, 2.9, 1,
         {{0, 0x90, 36, 100}, {2784, 0x80, 36, 0}}, 2784},
    };
    for (const Case& c : cases) {
        MidiFile file;
        // The expected ticks hold only for this default division of a new file.
        EXPECT_EQ(file.division, 960);
        MidiTrack& track = *file[0];
        track.setName("Groove");
        track.tempo = 90.0;
        track.numerator = 7;
        track.denominator = 8;
        auto loop = makeLoop({}, c.length, c.lengthFinal);
        // Assigned after makeLoop(), so the track gets exactly the events listed in the case.
        loop->events = c.events;
        track.setFromMidiLoop(*loop, file.division);
        const std::string path = dir.file("ours.mid");
        ASSERT_EQ(file.Write(path.c_str()), 1) << c.name;

        std::vector<ToolView> views;
        if (mido) {
            const auto dump = runMidoTool("dump " + shellQuote(path));
            ASSERT_EQ(dump.exitCode, 0) << c.name;
            views.push_back(parseMidoDump(dump.output));
        }
        if (midicsv) {
            const auto dump = testsupport::runCommand("midicsv " + shellQuote(path));
            ASSERT_EQ(dump.exitCode, 0) << c.name;
            views.push_back(parseMidicsv(dump.output));
        }
        for (const ToolView& view : views) {
            // Stops here if the number of tracks is wrong, because everything below uses tracks[0]
            // and ends[0].
            ASSERT_EQ(view.tracks.size(), 1u) << c.name;
            EXPECT_EQ(view.division, 960);
            ASSERT_EQ(view.tracks[0].size(), c.expected.size()) << c.name;
            for (size_t i = 0; i < c.expected.size(); ++i) {
                const auto& got = view.tracks[0][i];
                const auto& want = c.expected[i];
                // Event has no comparison of its own, so its four members are compared as tuples
                // of references.
                EXPECT_EQ(std::tie(got.tick, got.status, got.data1, got.data2),
                          std::tie(want.tick, want.status, want.data1, want.data2))
                    << c.name << " #" << i;
            }
            EXPECT_EQ(view.ends[0], c.end) << c.name;
            // The file stores whole microseconds per quarter: 60000000 / 90 is 666666.67, rounded
            // to 666667.
            EXPECT_EQ(view.tempos, std::vector<int64_t>{666667}) << c.name;   // 90 beats per minute
            EXPECT_EQ(view.meters, (std::vector<std::pair<int, int>>{{7, 8}})) << c.name;
            EXPECT_EQ(view.names, std::vector<std::string>{"Groove"}) << c.name;
        }
        // Closes the circle: our reader must see in our own file what the first available tool
        // sees. One view is enough, since both were checked against the same expectations above.
        expectSameAsTool(path, views.front(), c.name);
    }
}

TEST_F(MidiFileInteropTest, ReadsTheMmaGroovesWithMidosTemposMetersAndNotes)
{
    if (!haveMido())
        GTEST_SKIP() << "python3-mido is not installed";
    std::vector<std::string> paths;
    for (const char* root : {"/usr/share/mma", "/usr/share/doc/mma"}) {
        // With an error code, a folder that is missing or cannot be opened is passed over instead
        // of throwing.
        std::error_code error;
        if (!std::filesystem::is_directory(root, error))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
            if (entry.is_regular_file() && entry.path().extension() == ".mid")
                paths.push_back(entry.path().string());
        }
    }
    if (paths.empty())
        GTEST_SKIP() << "the mma package is not installed";
    // Directory iteration has no defined order; sorting makes the command line and any failure
    // output the same from run to run.
    std::sort(paths.begin(), paths.end());

    // All files go into a single call, so the Python tool starts once and not once per file.
    std::string arguments = "summary";
    for (const std::string& path : paths)
        arguments += " " + shellQuote(path);
    const auto summary = runMidoTool(arguments);
    ASSERT_EQ(summary.exitCode, 0);
    std::map<std::string, std::string> expected;   // path -> our summary text
    {
        std::istringstream lines(summary.output);
        std::string path, tempos, meters, notes;
        // Each file takes four lines: its path, then its tempos, meters and notes. An incomplete
        // group at the end is not stored.
        while (std::getline(lines, path) && std::getline(lines, tempos) && std::getline(lines, meters)
               && std::getline(lines, notes))
            expected[path] = tempos + "\n" + meters + "\n" + notes + "\n";
    }
    // Catches a file the tool left out before the loop below looks it up; expected[path] would
    // otherwise quietly create an empty text.
    ASSERT_EQ(expected.size(), paths.size());

    for (const std::string& path : paths) {
        MidiFile file;
        ASSERT_EQ(file.Read(path.c_str()), 1) << path;
        std::ostringstream tempos, meters;
        tempos << "tempos";
        meters << "meters";
        int notes = 0;
        // Counts down because tracks are held in reverse, and the texts compared list tempos and
        // meters in file order. Using t - 1 with t > 0 keeps the unsigned counter from wrapping
        // below zero.
        for (size_t t = file.count(); t > 0; --t) {   // file order
            const auto list = file[t - 1]->GetLoop(file.division, true);
            for (const MidiMessageL& e : *list) {
                // The record holds beats per minute, the tool prints microseconds per quarter: 120
                // turns back into 500000. Rounding removes the small error of the double division,
                // which a plain cast could turn into a number one too low. The meter goes through
                // int so that it prints as numbers, not as characters.
                if (e.meta && e.meta->type == MidiMetaEvent::kTempo)
                    tempos << " " << std::llround(60000000.0 / e.meta->value);
                else if (e.meta && e.meta->type == MidiMetaEvent::kTimeSignature)
                    meters << " " << int(e.meta->numerator) << "/" << int(e.meta->denominator);
                else if (e.isNoteOn())
                    ++notes;
            }
        }
        // The words "tempos" and "meters" are there even when a file has none, so such files still
        // compare line by line.
        EXPECT_EQ(tempos.str() + "\n" + meters.str() + "\nnotes " + std::to_string(notes) + "\n",
                  expected[path])
            << path;
        // The whole groove converts, and measures.
        const auto loop = file.toMidiLoop(false);
        ASSERT_NE(loop, nullptr);
        // With notes the intensity must not be negative; without any, a result of -1 is accepted
        // too.
        EXPECT_GE(loop->computeIntensity(), notes > 0 ? 0.0 : -1.0);
    }
}

TEST_F(MidiFileInteropTest, LoopFilesCarryNameTempoAndTheLoopsMeterAndReadBackAsTheLoop)
{
    if (!haveMido())
        GTEST_SKIP() << "python3-mido is not installed";
    // Seven eighths last 3.5 quarter notes, so the length is exactly one bar of the loop's 7/8
    // meter.
    auto loop = makeLoop({on(0.0, 36), on(0.5, 42, 80), off(1.0, 36), off(1.0, 42), on(2.5, 38, 90), off(3.0, 38)},
                         3.5, 1, 7, 8);
    const std::string path = dir.file("loop.mid");
    ASSERT_TRUE(writeLoopAsMidiFile(*loop, "Groove", 90.0, path));

    const auto dump = runMidoTool("dump " + shellQuote(path));
    ASSERT_EQ(dump.exitCode, 0);
    const ToolView view = parseMidoDump(dump.output);
    EXPECT_EQ(view.division, 960);
    ASSERT_EQ(view.tracks.size(), 1u);
    // Exact equality works because these times fall on whole ticks at 960, for instance 2.5 on
    // 2400, and the division brings back the same doubles.
    EXPECT_EQ(loopEventsOf(view.tracks[0], view.division), loop->events);
    // The length of 3.5 quarter notes at 960 ticks each, although the last event is already at
    // 3.0.
    EXPECT_EQ(view.ends[0], 3360);
    EXPECT_EQ(view.tempos, std::vector<int64_t>{666667});   // 90 beats per minute
    EXPECT_EQ(view.meters, (std::vector<std::pair<int, int>>{{7, 8}}));
    EXPECT_EQ(view.names, std::vector<std::string>{"Groove"});

    double tempo = 0.0;
    const std::unique_ptr<MidiLoop> back = readLoopFromMidiFile(path, &tempo);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->events, loop->events);
    EXPECT_EQ(back->length, 3.5);
    // Not exact, as the tempo went through whole microseconds: 60000000 / 666667 is about
    // 89.99996.
    EXPECT_NEAR(tempo, 90.0, 1e-3);

    // Of a format-1 file the tempo is the first track's, even when a later
    // track opens with another one.
    const std::string twoTracks = dir.file("two.mid");
    // The first track says 400000 microseconds, which is 150 beats per minute, and the second
    // 600000, which is 100. The result therefore shows which of them was used.
    ASSERT_EQ(runMidoTool("write " + shellQuote(twoTracks) + " 1 480 " + shellQuote("0 tempo 400000") + " "
                          + shellQuote("0 tempo 600000;0 on 9 36 100;240 off 9 36 0"))
                  .exitCode,
              0);
    ASSERT_NE(readLoopFromMidiFile(twoTracks, &tempo), nullptr);
    EXPECT_NEAR(tempo, 150.0, 1e-3);

    // A file that does not exist gives a null pointer, and the tempo argument may be left out.
    EXPECT_EQ(readLoopFromMidiFile(dir.file("missing.mid")), nullptr);
    // Writing does not create missing folders; it reports the failure by returning false.
    EXPECT_FALSE(writeLoopAsMidiFile(*loop, "Groove", 90.0, dir.file("no-such-folder/loop.mid")));
}
