// The rhythm engine's developer commands of marovia-testhost, with MIDI
// files written and read back by mido.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using testsupport::kPython;
using testsupport::runCommand;
using testsupport::shellQuote;

// Runs the two rhythm commands through the shell and compares their results with input whose right
// answer is known. For timing correction, one mido script writes a beat with a single late snare,
// the command corrects the file, and a second script reads the snares back. For beat tracking, the
// test writes an envelope as text and compares the printed frames. Error output is joined to the
// normal output, so a failed check shows the command's message.
testsupport::CommandResult runRhythm(const std::string& arguments)
{
    return runCommand(shellQuote(MAROVIA_TESTHOST_COMMAND) + " " + arguments + " 2>&1");
}

// Two bars of a rock beat at 480 ticks a quarter, the first snare 10 ticks
// (0.0208 beats) late.
const char* const kWriteRock =
    "import mido, sys\n"
    "events = []\n"
    "for bar in range(2):\n"
    "    b = bar * 1920\n"
    "    for k in (0, 960): events.append((b + k, 36, 110))\n"
    "    for s in (480, 1440): events.append((b + s + (10 if bar == 0 and s == 480 else 0), 38, 105))\n"
    "    for e in range(8): events.append((b + e * 240, 42, 80))\n"
    "msgs = []\n"
    "for t, n, v in events:\n"
    "    msgs.append((t, 1, mido.Message('note_on', channel=9, note=n, velocity=v)))\n"
    "    msgs.append((t + 48, 0, mido.Message('note_off', channel=9, note=n, velocity=0)))\n"
    "msgs.sort(key=lambda m: (m[0], m[1], m[2].note))\n"
    "track = mido.MidiTrack([mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0)])\n"
    "now = 0\n"
    "for t, _, m in msgs:\n"
    "    track.append(m.copy(time=t - now)); now = t\n"
    "f = mido.MidiFile(type=0, ticks_per_beat=480); f.tracks.append(track); f.save(sys.argv[1])\n";

// The snares' note-on ticks and their lengths, scaled to 480 a quarter.
const char* const kReadSnares =
    "import mido, sys\n"
    "f = mido.MidiFile(sys.argv[1]); scale = 480 / f.ticks_per_beat\n"
    "now = 0; start = 0; out = []\n"
    "for m in mido.merge_tracks(f.tracks):\n"
    "    now += m.time\n"
    "    if getattr(m, 'note', None) != 38: continue\n"
    "    if m.type == 'note_on' and m.velocity > 0: start = now\n"
    "    else: out.append((round(start * scale), round((now - start) * scale)))\n"
    "print(out)\n";

// The late snare starts at tick 490 and ends at 538. The expected (480, 48) needs both ends moved
// by 10, to 480 and 528; moving only the start would print a length of 58.
TEST(RhythmCommands, CorrectTimingPutsTheLateSnareOnTheBeatAndKeepsItsLength)
{
    testsupport::TempDir dir;
    const std::string in = dir.file("rock.mid");
    const std::string out = dir.file("fixed.mid");
    // After -c and its script, the next argument is sys.argv[1], which is where both scripts look
    // for their file.
    ASSERT_EQ(runCommand(std::string(kPython) + " -c " + shellQuote(kWriteRock) + " " + shellQuote(in)).exitCode, 0);
    auto run = runRhythm("--correct-timing " + shellQuote(in) + " " + shellQuote(out));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto read = runCommand(std::string(kPython) + " -c " + shellQuote(kReadSnares) + " " + shellQuote(out));
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // The second bar begins at tick 1920, so its snares are at 2400 and 3360. They were on the
    // beat already and must not move.
    EXPECT_EQ(read.output, "[(480, 48), (1440, 48), (2400, 48), (3360, 48)]\n");

    // A missing input file and an option without its value both end with code 2.
    EXPECT_EQ(runRhythm("--correct-timing " + shellQuote(dir.file("missing.mid")) + " " + shellQuote(out)).exitCode, 2);
    EXPECT_EQ(runRhythm("--correct-timing " + shellQuote(in) + " " + shellQuote(out) + " --strength").exitCode, 2);
}

TEST(RhythmCommands, TrackBeatsPrintsTheClicksOfAnEnvelope)
{
    testsupport::TempDir dir;
    const std::string envelope = dir.file("clicks.txt");
    {
        // The inner block closes the stream, so the whole envelope is on disk before the command
        // opens it.
        std::ofstream file(envelope);
        for (int f = 0; f < 500; ++f)
            file << (f % 50 == 0 ? 1.0 : 0.0) << "\n";
    }
    // A peak every 50 frames at 100 frames per second is one every half second, or 120 beats per
    // minute. The list also offers 90, which does not fit the peaks.
    auto run = runRhythm("--track-beats " + shellQuote(envelope) + " --fps 100 --tempos 120,90");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The beats are frame numbers, one per line. The first peak, at frame 0, counts as well, and
    // the last is 450 because the envelope ends at frame 499.
    EXPECT_EQ(run.output, "0\n50\n100\n150\n200\n250\n300\n350\n400\n450\n");
    EXPECT_EQ(runRhythm("--track-beats " + shellQuote(envelope) + " --tempos fast").exitCode, 2);
}

}  // namespace
