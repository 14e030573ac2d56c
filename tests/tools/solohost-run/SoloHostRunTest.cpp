// The instrument headless on the run's JACK server: solohost-run hosts the real
// Marovia.so with a one-pad test kit and the metronome; a JACK client of the
// test (python3-jack-client) records the host's outputs and sends notes into
// its MIDI port after the beats. The clicks lie on the beats' frames, and
// each note sounds one block after it was sent.
#include "tests/host/JackServerCheck.h"
#include "foundation/Registry.h"
#include "tests/host/SnareKit.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using testsupport::TempDir;

constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr int kBeat = kRate / 2;   // frames, 120 beats per minute

// solohost-run as a child process whose standard output the test reads.
class HostProcess
{
public:
    explicit HostProcess(const std::vector<std::string>& args)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        out_ = fdopen(pipeFds[0], "r");
    }
    ~HostProcess()
    {
        stop();
        if (out_ != nullptr)
            fclose(out_);
    }
    // Lines up to (and with) the one that contains `marker`; empty when the output ends first.
    std::vector<std::string> readUntil(const std::string& marker)
    {
        std::vector<std::string> lines;
        char line[1024];
        while (out_ != nullptr && fgets(line, sizeof(line), out_) != nullptr) {
            lines.emplace_back(line);
            if (lines.back().find(marker) != std::string::npos)
                return lines;
        }
        return {};
    }
    // SIGTERM; the exit status (-1 when it did not end normally).
    int stop()
    {
        if (pid_ <= 0)
            return status_;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }
    std::string rest()
    {
        std::string text;
        char line[1024];
        while (out_ != nullptr && fgets(line, sizeof(line), out_) != nullptr)
            text += line;
        return text;
    }
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    int status_ = -1;
};

template <class T>
std::vector<T> readValues(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// Frames where a sound starts: above the threshold after at least `quiet` frames below it.
std::vector<int64_t> onsets(const std::vector<float>& signal, float threshold, int quiet)
{
    std::vector<int64_t> found;
    int64_t silent = quiet;
    for (size_t i = 0; i < signal.size(); ++i) {
        if (std::fabs(signal[i]) > threshold) {
            if (silent >= quiet)
                found.push_back(int64_t(i));
            silent = 0;
        } else {
            ++silent;
        }
    }
    return found;
}

void installKit(const std::string& folder)
{
    ASSERT_TRUE(testkit::installAddOnLibrary(folder, snareKitSpec(kRate), "MVX2_TestKit", "Test Kit"));
}

// The click folder below the installed resources, as the machine's "ResourcePath" names it.
void installClicks(const std::string& resources)
{
    const std::string clicks = resources + "/Clicks";
    mkdir(resources.c_str(), 0755);
    mkdir(clicks.c_str(), 0755);
    // Bursts of 4 ms at 3 kHz starting at their peak: 0.5 for the first beat, 0.25 for the others.
    for (const auto& [name, volume] : {std::pair{"Click1_Hard", "0.5"}, std::pair{"Click1_Soft", "0.25"}}) {
        const std::string command = "sox -n -r 48000 -b 32 -e floating-point -c 1 " +
                                    testsupport::shellQuote(clicks + "/" + name + ".wav") +
                                    " synth 0.004 sine 3000 0 25 vol " + volume;
        ASSERT_EQ(testsupport::runCommand(command).exitCode, 0) << command;
    }
    // The machine hive of the test's own settings folder, which an installation would have written.
    std::filesystem::create_directories(std::string(std::getenv("MAROVIA_REGISTRY_DIR")) + "/machine");
    ASSERT_TRUE(registryWrite(0, "ResourcePath", resources.c_str(), "SOFTWARE/Brantwick/Marovia2"));
}

// The text after "prefix" on the line that has it.
std::string after(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& line : lines)
        if (size_t at = line.find(prefix); at != std::string::npos) {
            std::string rest = line.substr(at + prefix.size());
            while (!rest.empty() && (rest.back() == '\n' || rest.back() == ')'))
                rest.pop_back();
            return rest;
        }
    return {};
}

TEST(SoloHostRun, TheInstrumentPlaysOnJackWithMidiAndTheMetronome)
{
    REQUIRE_JACK_SERVER();
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox is not installed";
    if (testsupport::runCommand(std::string(testsupport::kPython) + " -c 'import jack' 2>&1").exitCode != 0)
        GTEST_SKIP() << "python3-jack-client is not installed";

    TempDir folder;
    installKit(folder.file("kits"));
    installClicks(folder.file("resources"));

    HostProcess host({SOLOHOST_RUN, MAROVIA_PLUGIN, "--type", "JACK", "--device", "system", "--jack-midi", "1",
                      "--metronome", "--tempo", "120"});
    ASSERT_TRUE(host.running());
    const std::vector<std::string> lines = host.readUntil("solohost-run: ready");
    ASSERT_FALSE(lines.empty()) << "solohost-run did not get ready: " << host.rest();
    const std::string midiPort = after(lines, "solohost-run: MIDI input JACK MIDI In 1 (");
    ASSERT_FALSE(midiPort.empty());
    EXPECT_NE(after(lines, "solohost-run: audio ").find("JACK \"system\", 48000 Hz, 256 frames"), std::string::npos);
    bool clicksLoaded = false;
    for (const std::string& line : lines)
        clicksLoaded |= line.find("solohost-run: 2 click sounds, metronome on") != std::string::npos;
    EXPECT_TRUE(clicksLoaded) << "both click sounds load from the resource folder's \"Clicks\"";
    // The kit loads in the background.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    const std::string out = folder.file("session");
    const std::string session = std::string(testsupport::kPython) + " " +
                                testsupport::shellQuote(std::string(MAROVIA_TEST_DATA_DIR) + "/jack_session.py") +
                                " --audio-client Marovia --midi-port " + testsupport::shellQuote(midiPort) +
                                " --seconds 6 --notes 5 --note 36 --out " + testsupport::shellQuote(out) + " 2>&1";
    const auto result = testsupport::runCommand(session);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(host.stop(), 0);

    const auto left = readValues<float>(out + ".left.f32");
    const auto right = readValues<float>(out + ".right.f32");
    const auto cycleFrames = readValues<int64_t>(out + ".frames.i64");
    ASSERT_EQ(left.size(), size_t(6 * kRate / kBlock * kBlock));
    ASSERT_EQ(cycleFrames.size() * kBlock, left.size());
    // Positions count the recorded frames, one host block per JACK cycle (the
    // dummy driver's frame time jumps over a late cycle, the blocks do not).
    for (size_t c = 1; c < cycleFrames.size(); ++c)
        ASSERT_EQ((cycleFrames[c] - cycleFrames[c - 1]) % kBlock, 0) << "cycles are whole blocks";
    std::ifstream text(out + ".txt");
    std::vector<int64_t> sent;
    for (std::string key; text >> key;) {
        int64_t value = 0;
        text >> value;
        if (key == "sent")
            sent.push_back(value);
    }
    ASSERT_EQ(sent.size(), 5u) << "the session found no first-beat click to follow";

    // Sort the onsets into clicks (a click starts at its peak) and notes.
    std::vector<int64_t> hard, clicks, notes;
    for (int64_t at : onsets(left, 1e-6f, 2000)) {
        const float peak = left[size_t(at)];
        EXPECT_EQ(peak, right[size_t(at)]) << "both sides carry it";
        if (std::fabs(peak - 0.5f) < 1e-3f)
            hard.push_back(at), clicks.push_back(at);
        else if (std::fabs(peak - 0.25f) < 1e-3f)
            clicks.push_back(at);
        else
            notes.push_back(at);
    }
    ASSERT_FALSE(hard.empty());
    ASSERT_GE(clicks.size(), 8u);
    // Clicks start on their beats' frames, inside the JACK cycles that hold them:
    // counted from a first beat (a bar's start, beat 4k, which begins a cycle),
    // beat m starts m × 24000 frames later.
    const int64_t origin = hard.front();
    EXPECT_EQ(origin % kBlock, 0) << "a bar's first beat at 120 BPM starts a cycle";
    int beat = 0;
    for (int64_t at : clicks) {
        if (at < origin)
            continue;
        EXPECT_EQ(at - origin, int64_t(beat) * kBeat) << "beat " << beat;
        EXPECT_EQ(std::find(hard.begin(), hard.end(), at) != hard.end(), beat % 4 == 0) << "beat " << beat;
        ++beat;
    }
    // Each note sounds one block plus the instrument's reported latency after it
    // was sent, wherever in its cycle it was sent; the MIDI clock's whole
    // milliseconds (at the cycle, at the block) and the threads' wake-ups move it
    // by up to three milliseconds.
    ASSERT_EQ(notes.size(), sent.size());
    // frames: the instrument renders groups of 16 frames and places every note
    // 15 frames behind its frame when the kit's rate is the host's.
    constexpr int64_t kInstrumentLatency = 15;
    constexpr int64_t kSlack = 3 * kRate / 1000;
    // A loaded machine may wake the MIDI thread late: a note may then come up
    // to a block later, never earlier and never more than one. A block of
    // delay in the instrument itself would make every note late: most must be
    // on time.
    std::string latencies;
    int lateNotes = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        const int64_t latency = notes[i] - sent[i];
        latencies += " " + std::to_string(latency);
        EXPECT_GE(latency, kBlock + kInstrumentLatency - kSlack) << "note " << i << " sent at " << sent[i];
        if (latency > kBlock + kInstrumentLatency + kSlack)
            ++lateNotes;
        EXPECT_LE(latency, 2 * kBlock + kInstrumentLatency + kSlack) << "note " << i << " sent at " << sent[i];
    }
    EXPECT_LT(2 * lateNotes, int(sent.size())) << "notes later than one block plus the latency:" << latencies;
    std::printf("note latencies (frames; sent at frames %% 256 =");
    for (int64_t at : sent)
        std::printf(" %lld", static_cast<long long>(at % kBlock));
    std::printf("):%s\n", latencies.c_str());
}

}  // namespace
