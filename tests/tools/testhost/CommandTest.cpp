// marovia-testhost as a user runs it; its WAV files are read by scipy.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

using testsupport::kPython;
using testsupport::runCommand;
using testsupport::shellQuote;

// Runs the command through a shell and judges it by its exit code, its printed report and the WAV
// files it leaves. runHost builds each command line and joins the error output to the normal
// output, so every message is found in one string. The WAV files are read by Python rather than by
// the project's own code, so a mistake in writing them cannot be cancelled by the same mistake in
// reading. The exit codes expected here are 0 for success, 1 when loading or creating a file
// fails, 2 for refused arguments and 3 for a strict allocation failure.
const std::string kCommand = MAROVIA_TESTHOST_COMMAND;

// The environment text stands in front of the command, so a NAME=value there holds for this one
// run. The arguments are passed to the shell as they are: callers must quote paths, and scripts
// that contain spaces or semicolons.
testsupport::CommandResult runHost(const std::string& arguments, const std::string& environment = "")
{
    return runCommand(environment + " " + shellQuote(kCommand) + " " + arguments + " 2>&1");
}

// Prints the first frame where the file's first channel is not silent, its RMS
// from there for 4800 frames, and the frames of its single samples above 0.
std::string inspect(const std::string& path)
{
    // The reshape gives a mono file a channel axis too, so the first column can be taken in either
    // case. A silent file yields -1 and 0 instead of the mean of an empty slice.
    std::string script = "import numpy as np; from scipy.io import wavfile\n"
                         "rate, data = wavfile.read(" + shellQuote(path) + ")\n"
                         "x = data.reshape(len(data), -1)[:, 0]\n"
                         "nz = np.nonzero(x)[0]\n"
                         "first = int(nz[0]) if len(nz) else -1\n"
                         "print(rate, len(x), first, round(float(np.sqrt(np.mean(x[first:first + 4800] ** 2))), 2) if first >= 0 else 0)\n";
    return runCommand(std::string(kPython) + " -c " + shellQuote(script)).output;
}

// Half a second at 48000 Hz is 24000 frames, and the note is sent at 4800. Both the command's own
// report and the file itself must name that frame.
TEST(TestHostCommand, RendersKarsWithTheNoteOnItsFrame)
{
    testsupport::TempDir dir;
    const std::string wav = dir.file("kars.wav");
    auto run = runHost("/usr/lib/vst/Kars-vst.so --rate 48000 --blocks 100,64,1024 --seconds 0.5 "
                       "--midi '4800:90 3c 64; 12000:80 3c 00' --transport '0:play,tempo=120' --strict-alloc --out "
                       + shellQuote(wav));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("'Kars'"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("later blocks 0 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("first sound at frame 4800"), std::string::npos) << run.output;
    const std::string seen = inspect(wav);
    // The text is cut at its last space: rate, length and first frame must match exactly, while
    // the RMS after it only has a lower bound. It was rounded to two decimals, so 0.06 is the
    // smallest value that passes.
    EXPECT_EQ(seen.substr(0, seen.rfind(' ')), "48000 24000 4800") << seen;
    EXPECT_GT(std::stod(seen.substr(seen.rfind(' '))), 0.05) << seen;
}

// The synth leaves a single sample per note, so the non-zero frames of the first channel are the
// note positions themselves. The second channel carries the note number over 128: 0x3c is 60, and
// 60 / 128 * 128 gives exactly 60.0. Frame 1233 must still be silent.
TEST(TestHostCommand, WritesTheTestSynthsNotesWhereTheyWereSent)
{
    testsupport::TempDir dir;
    const std::string wav = dir.file("synth.wav");
    auto run = runHost(std::string(MAROVIA_TESTSYNTH) + " --frames 3000 --blocks 37,1,700 --midi '1234:90 3c 7f; 2000:90 3e 7f' --out "
                       + shellQuote(wav));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string script = "import numpy as np; from scipy.io import wavfile\n"
                         "rate, data = wavfile.read(" + shellQuote(wav) + ")\n"
                         "print(data.shape[1], list(np.nonzero(data[:, 0])[0]), data[1233, 1], data[1234, 1] * 128)\n";
    auto python = runCommand(std::string(kPython) + " -c " + shellQuote(script));
    EXPECT_EQ(python.output, "2 [1234, 2000] 0.0 60.0\n");
}

// 1000 frames in blocks of 100 make 10 blocks with one allocation each. The first block is
// excused, which leaves the 9 in the message.
TEST(TestHostCommand, StrictAllocationFailsAnAllocatingPlugIn)
{
    const std::string synth = std::string(MAROVIA_TESTSYNTH) + " --frames 1000 --blocks 100";
    auto strict = runHost(synth + " --strict-alloc", "MAROVIA_TESTSYNTH_ALLOCATE=2");
    EXPECT_EQ(strict.exitCode, 3) << strict.output;
    EXPECT_NE(strict.output.find("allocated 9 times after the first block"), std::string::npos) << strict.output;

    // Without --strict-alloc the same allocations are reported, but the run succeeds.
    auto lenient = runHost(synth, "MAROVIA_TESTSYNTH_ALLOCATE=2");
    EXPECT_EQ(lenient.exitCode, 0) << lenient.output;
    EXPECT_NE(lenient.output.find("first block 1 (frees 0), later blocks 9 (frees 0)"), std::string::npos)
        << lenient.output;
}

TEST(TestHostCommand, RealtimeModePacesBlocksWhileOtherThreadsChangeParametersAndSaveState)
{
    // 0.4 s of audio at 48 kHz in 512-frame blocks (38 blocks, the last short).
    const auto began = std::chrono::steady_clock::now();
    auto run = runHost(std::string(MAROVIA_TESTSYNTH) + " --realtime --rate 48000 --blocks 512 --seconds 0.4 "
                       "--midi '0:90 3c 7f' --parameter-storm 100 --save-every 5");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The last block starts at 37 * 512 = 18944 frames, about 0.395 s, and the bound is about
    // 0.389 s. There is no upper bound, because a busy machine may take longer.
    EXPECT_GE(seconds, 0.4 - 512 / 48000.0) << "the last block is handed over when its frames start";
    // Only the total is checked; the number in front of it depends on the machine.
    EXPECT_NE(run.output.find(" of 38\n"), std::string::npos) << run.output;
    long long changes = 0, saves = 0, bytes = 0;
    const size_t at = run.output.find("from other threads: ");
    ASSERT_NE(at, std::string::npos) << run.output;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at, "from other threads: %lld parameter changes, %lld state saves (last %lld bytes)",
                          &changes, &saves, &bytes), 3) << run.output;
    // Lower bounds only, since the scheduling of the threads decides the exact numbers.
    EXPECT_GT(changes, 100) << run.output;
    EXPECT_GT(saves, 10) << run.output;
    EXPECT_EQ(bytes, 17) << "\"test synth state\" and its terminator";

    // Without --realtime the same render runs as fast as it can.
    const auto fastBegan = std::chrono::steady_clock::now();
    // Four seconds of audio must be done in less than four seconds, which a paced render could not
    // manage.
    auto fast = runHost(std::string(MAROVIA_TESTSYNTH) + " --rate 48000 --blocks 512 --seconds 4");
    ASSERT_EQ(fast.exitCode, 0) << fast.output;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - fastBegan).count(), 4.0);
    EXPECT_EQ(fast.output.find("late blocks"), std::string::npos) << fast.output;
}

TEST(TestHostCommand, ExplainsBadArguments)
{
    const std::string synth = MAROVIA_TESTSYNTH;
    struct Row
    {
        std::string arguments;
        int exitCode;
        const char* message;
    };
    // Code 2 means the arguments were refused, code 1 that they were understood but the plug-in or
    // the output file failed. "nan" has its own row because every ordered comparison with it is
    // false, so a plain test for rate <= 0 would let it through.
    const std::vector<Row> table = {
        {"", 2, "no plug-in given"},
        {synth + " --rate 0", 2, "--rate"},
        {synth + " --rate nan", 2, "--rate"},
        {synth + " --blocks 64,-1", 2, "block sizes"},
        {synth + " --blocks 2048 --block-size 1024", 2, "larger than --block-size"},
        {synth + " --midi '0:3c'", 2, "MIDI events"},
        {synth + " --transport '0:dance'", 2, "transport"},
        {synth + " --input hum", 2, "input"},
        {synth + " --frames", 2, "needs a value"},
        {synth + " --colour red", 2, "unknown option"},
        {synth + " --parameter-storm 0", 2, "--parameter-storm"},
        {synth + " --save-every soon", 2, "--save-every"},
        {"/no/such/plugin.so", 1, "cannot load"},
        {synth + " --host-version 0", 1, "no effect"},
        {synth + " --frames 10 --out /no/such/folder/x.wav", 1, "cannot create"},
    };
    for (const Row& row : table) {
        auto run = runHost(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.arguments << "\n" << run.output;
        // A fragment is enough, so the wording around it may change.
        EXPECT_NE(run.output.find(row.message), std::string::npos) << row.arguments << "\n" << run.output;
    }
}

}  // namespace
