// Marovia64 played on a JACK-only system as a person plays it: the program
// with the real Marovia.so and a one-pad kit on the run's JACK server, a
// project at 100 BPM opened from the command line, the metronome switched on
// with Ctrl+T, and a JACK client of the test (python3-jack-client) in the
// role of a keyboard connected to the program's own JACK MIDI port. The
// recording of the program's outputs holds the clicks the build synthesised,
// each on its beat's frame at the project's tempo, and each note's drum
// within two blocks of the note.
#include "tests/host/JackServerCheck.h"
#include "tests/Marovia2Host/Marovia64Fixture.h"
#include "foundation/Registry.h"
#include "tests/host/SnareKit.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr double kTempo = 100.0;
constexpr int kBeat = 28800;   // frames: 60 / 100 BPM at 48 kHz

template <class T>
std::vector<T> readValues(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// Frames where a sound starts: above the threshold after at least `quiet`
// frames below it (a sound the recording begins in is none).
std::vector<int64_t> soundStarts(const std::vector<float>& signal, float threshold, int quiet)
{
    std::vector<int64_t> found;
    int64_t silent = 0;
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

// The program's JACK ports, as jack_lsp lists them.
std::vector<std::string> jackPorts()
{
    std::vector<std::string> ports;
    std::string line;
    std::istringstream lines(testsupport::runCommand("jack_lsp 2>/dev/null").output);
    while (std::getline(lines, line))
        ports.push_back(line);
    return ports;
}

}  // namespace

TEST_F(Marovia64Test, OnJackTheProgramsMidiPortPlaysTheDrumAndTheClicksKeepTheProjectsTempo)
{
    REQUIRE_JACK_SERVER();
    if (testsupport::runCommand(std::string(testsupport::kPython) + " -c 'import jack' 2>&1").exitCode != 0)
        GTEST_SKIP() << "python3-jack-client is not installed";
    const std::string& root = dir_.path();
    // The real plug-in where the installation says it is, and a kit for it.
    std::filesystem::copy_file(MAROVIA_PLUGIN, pluginFolder_ + "/Marovia.so",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(testkit::installAddOnLibrary(root + "/kits", snareKitSpec(kRate), "MVX2_TestKit", "Test Kit"));
    writeUserPreference("AudioOutDevice", "system");
    // A project at 100 BPM with the first sound as the first beat's click and its soft form for the others.
    const std::string project = root + "/Hundred.mrvp";
    testsupport::writeFile(project, "mrvpV 1 1\ntempo 100\ntimeSigNum 4\ntimeSigDenum 4\nclickDelta 1\n"
                                    "click1 Click1_Hard\nclick2 Click1_Soft\nclick1Vol 1\nclick2Vol 1\n");

    const pid_t pid = start({project});
    ASSERT_GT(pid, 0);
    const Window window = waitForWindow("Hundred.mrvp - Marovia", 30000);
    ASSERT_NE(window, None) << standardError(pid);
    ASSERT_TRUE(waitForTrace("host: audio settings", 20000)) << standardError(pid);
    // The program's own JACK MIDI port exists, beside its audio client.
    const std::vector<std::string> ports = jackPorts();
    ASSERT_NE(std::find(ports.begin(), ports.end(), "Marovia MIDI:midi_in_1"), ports.end())
        << "no JACK MIDI port of the program";
    ASSERT_NE(std::find(ports.begin(), ports.end(), "Marovia:out_1"), ports.end());
    // The metronome clicks while the song is stopped too (the user unticks "ON
    // only when the song track is playing" in Settings > Metronome Settings)
    // and is switched on (Settings > Toggle Metronome); the kit loads meanwhile.
    const VSTGUI::CRect at = client_->rootRect(window);
    auto click = [](int x, int y) {
        return xtest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    };
    // Settings > an item, until the program says it ran the item's command (a
    // busy machine may draw the menu late).
    auto chooseSetting = [&](int itemY, const std::string& command) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!click(int(at.left) + 73, int(at.top) + 11))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(700 + 300 * attempt));
            if (!click(int(at.left) + 130, int(at.top) + itemY))
                return false;
            if (waitForTrace(command, 5000))
                return true;
            xtest::xdotool({"key", "Escape"});   // a menu left open goes
        }
        return false;
    };
    ASSERT_TRUE(chooseSetting(62, "host: command 6008")) << "Metronome Settings did not open";
    const Window metronome = waitForWindow("Metronome Settings", 5000);
    ASSERT_NE(metronome, None);
    // The dialog takes its size once laid out: its place once it stays put.
    VSTGUI::CRect dialog = client_->rootRect(metronome);
    for (int still = 0, i = 0; still < 4 && i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const VSTGUI::CRect now = client_->rootRect(metronome);
        still = now == dialog ? still + 1 : 0;
        dialog = now;
    }
    // "ON only when the song track is playing", until the program says it is
    // off (a busy machine may take the dialog's first click before the box
    // listens: the metronome then kept waiting for the song, and no click came).
    bool unticked = false;
    for (int attempt = 0; attempt < 3 && !unticked; ++attempt) {
        ASSERT_TRUE(click(int(dialog.left) + 18, int(dialog.top) + 21));
        unticked = waitForTrace("host: ClickOnPlay 0", 4000);
    }
    ASSERT_TRUE(unticked) << "the box did not take the click";
    ASSERT_TRUE(click(int(dialog.right) - 58, int(dialog.bottom) - 22));   // OK
    for (int i = 0; i < 100 && !client_->viewableWindowsNamed("Metronome Settings").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(client_->viewableWindowsNamed("Metronome Settings").empty()) << "the dialog did not close";
    ASSERT_TRUE(chooseSetting(87, "host: command 6009")) << "Toggle Metronome was not chosen";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    // The click sounds the program plays are the build's, beside it.
    const std::string clicks = std::filesystem::path(MAROVIA64_COMMAND).parent_path().string() + "/Clicks";
    const auto hard = testsupport::runCommand(
        std::string(testsupport::kPython) +
        " -c 'import sys; from scipy.io import wavfile; r,d=wavfile.read(sys.argv[1]); print(d[0]/32768.0)' " +
        testsupport::shellQuote(clicks + "/Click1_Hard.wav"));
    ASSERT_EQ(hard.exitCode, 0) << hard.output;
    const double firstBeatLevel = std::stod(hard.output);
    ASSERT_GT(firstBeatLevel, 0.5);

    const std::string out = root + "/session";
    const std::string session = std::string(testsupport::kPython) + " " +
                                testsupport::shellQuote(std::string(MAROVIA_TEST_DATA_DIR) + "/jack_play.py") +
                                " --audio-client Marovia --midi-port 'Marovia MIDI:midi_in_1' --seconds 8 --tempo 100" +
                                " --first-beat-level " + std::to_string(firstBeatLevel) +
                                " --notes 5 --note 36 --out " + testsupport::shellQuote(out) + " 2>&1";
    const auto result = testsupport::runCommand(session);
    kill(pid, SIGTERM);
    waitExit(pid);
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const auto left = readValues<float>(out + ".left.f32");
    ASSERT_EQ(left.size(), size_t(8 * kRate / kBlock * kBlock));
    std::ifstream text(out + ".txt");
    std::vector<int64_t> sent;
    for (std::string key; text >> key;) {
        int64_t value = 0;
        text >> value;
        if (key == "sent")
            sent.push_back(value);
    }
    ASSERT_EQ(sent.size(), 5u) << "no first-beat click of the build's sound was heard";

    // Clicks start at their sounds' levels; the rest are the drum.
    std::vector<int64_t> firstBeats, clicksHeard, drums;
    for (int64_t at : soundStarts(left, 0.01f, 400)) {
        const float level = left[size_t(at)];
        if (std::fabs(level - firstBeatLevel) < 0.02)
            firstBeats.push_back(at), clicksHeard.push_back(at);
        else if (std::fabs(level - firstBeatLevel / 2) < 0.02)
            clicksHeard.push_back(at);
        else
            drums.push_back(at);
    }
    ASSERT_FALSE(firstBeats.empty());
    ASSERT_GE(clicksHeard.size(), 10u);
    // At 100 BPM each click starts on its beat's own frame, m × 28800 frames
    // after a first beat, and every fourth beat is a first beat.
    const int64_t origin = firstBeats.front();
    int beat = 0;
    for (int64_t at : clicksHeard) {
        if (at < origin)
            continue;
        EXPECT_EQ(at - origin, int64_t(beat) * kBeat) << "beat " << beat;
        EXPECT_EQ(std::find(firstBeats.begin(), firstBeats.end(), at) != firstBeats.end(), beat % 4 == 0)
            << "beat " << beat;
        ++beat;
    }
    // Each note's drum within two blocks (plus the instrument's 15 frames of
    // latency and the MIDI clock's whole milliseconds) after the note.
    auto listed = [](const std::vector<int64_t>& frames) {
        std::string text;
        for (int64_t f : frames)
            text += " " + std::to_string(f);
        return text;
    };
    ASSERT_EQ(drums.size(), sent.size()) << "drums at" << listed(drums) << ", notes sent at" << listed(sent)
                                         << ", clicks at" << listed(clicksHeard);
    constexpr int64_t kInstrumentLatency = 15;
    constexpr int64_t kSlack = 3 * kRate / 1000;
    std::string onsets;
    for (size_t i = 0; i < sent.size(); ++i) {
        const int64_t latency = drums[i] - sent[i];
        onsets += " " + std::to_string(latency);
        // Never before the note; the MIDI clock's millisecond steps may place a
        // note earlier in the next block than it was sent in its own.
        EXPECT_GT(latency, 0) << "note " << i;
        EXPECT_LE(latency, 2 * kBlock + kInstrumentLatency + kSlack) << "note " << i;
    }
    std::printf("Marovia64 on JACK: %zu clicks at %g BPM from frame %lld; note onsets after the note (frames):%s\n",
                clicksHeard.size(), kTempo, static_cast<long long>(origin), onsets.c_str());
}
