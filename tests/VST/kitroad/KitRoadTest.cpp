// Notes through the real instrument: a synthetic test kit installed as a
// library, selected when the instrument starts, played by the test host.
// Onsets fall on the scripted frames (behind the latency the instrument
// reports) at the library's rate and at another host rate, every block size
// gives the same audio, processReplacing allocates nothing while notes play,
// and the README's main command renders a groove with the default kit.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "tools/testhost/WavWriter.h"

namespace {

using testsupport::TempDir;

// Laid out as a recorded library: each drum under its own microphone and,
// as bleed, under the overheads; nothing of the snare under the first
// microphone ("Kick").
testkit::KitSpec roadKit()
{
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"OH", 0.4f, 30}};
    spec.layers = 2;
    spec.takes = 1;
    spec.frames = 4410;
    spec.ownFoldersOnly = true;
    return spec;
}

// The test kit as an unsigned add-on library "MVX2_TestKit" of folder, and
// the settings that point the instrument there and admit it. Each pad plays
// its own microphone, and with `bleed` every microphone that holds it.
void installKit(const std::string& folder, const testkit::KitSpec& spec, bool bleed)
{
    ASSERT_TRUE(testkit::installAddOnLibrary(folder, spec, "MVX2_TestKit", "Test Kit", bleed));
}

// The decoded-sample cache files taken away: the next load decodes the
// kit's samples on the loader thread.
void removeSampleCache()
{
    std::filesystem::remove_all(std::string(std::getenv("XDG_CACHE_HOME")) + "/Brantwick/Marovia/Samples");
}

// The frame (with fraction) at which |x| first reaches level, from `from` on.
double crossing(const std::vector<float>& x, double level, size_t from = 0)
{
    for (size_t i = std::max<size_t>(from, 1); i < x.size(); ++i)
        if (std::fabs(x[i]) >= level) {
            const double a = std::fabs(x[i - 1]), b = std::fabs(x[i]);
            return double(i - 1) + (b > a ? (level - a) / (b - a) : 1.0);
        }
    return -1.0;
}

TEST(KitRoad, OnsetsFallOnTheScriptedFramesAndNothingAllocates)
{
    TempDir folder;
    const testkit::KitSpec spec = roadKit();
    installKit(folder.path(), spec, false);
    // Where a cell's onset crosses a quarter of its peak, in library frames.
    const std::vector<float> cell = testkit::renderCell(spec, 0, 1, 0, 0);
    float peak = 0.0f;
    for (float v : cell)
        peak = std::max(peak, std::fabs(v));
    const double cellCrossing = crossing(cell, 0.25 * peak);

    for (double rate : {44100.0, 48000.0}) {
        testhost::HostOptions options;
        options.sampleRate = rate;
        options.blockSize = 512;
        options.offline = true;
        testhost::TestHost host(options);
        ASSERT_TRUE(host.load(MAROVIA_PLUGIN)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
        testhost::RenderPlan plan;
        plan.frames = int64_t(rate);
        plan.blockSizes = {512, 100, 333};
        const std::vector<int64_t> hits = {1000, 7777, 15001, 30000};
        for (int64_t frame : hits) {
            plan.midi.push_back({frame, {0x90, 36, 127}});
            plan.midi.push_back({frame + 50, {0x80, 36, 0}});
        }
        testhost::RenderResult result;
        ASSERT_TRUE(host.render(plan, result)) << host.error();
        const std::vector<float>& out = result.outputs[0];
        float outPeak = 0.0f;
        for (size_t i = 0; i < size_t(hits[1]); ++i)
            outPeak = std::max(outPeak, std::fabs(out[i]));
        ASSERT_GT(outPeak, 0.0f) << rate;
        // Every note sounds the reported latency after its frame.
        const int32_t latency = host.effect()->initialDelay;
        EXPECT_GT(latency, 0) << rate;
        EXPECT_LE(latency, 32) << rate;
        for (size_t h = 0; h < hits.size(); ++h) {
            const double expected = double(hits[h] + latency) + cellCrossing * rate / double(spec.rate);
            const double found = crossing(out, 0.25 * outPeak, size_t(hits[h]) - (h == 0 ? 0 : 200));
            EXPECT_NEAR(found, expected, 1.0) << "hit " << h << " at " << rate << " Hz";
        }
        EXPECT_EQ(result.processAllocations(1).allocations, 0) << rate;
        EXPECT_EQ(result.processAllocations(1).frees, 0) << rate;
        host.stop();
        host.unload();
    }
}

TEST(KitRoad, EveryBlockSizeGivesTheSameAudio)
{
    // Kick and snare on frames that fall anywhere in 16-frame groups, with
    // note-offs and a choke; rendered in blocks of 1, 7, 64, 256 and 4096
    // frames (and an irregular mix), at the library's rate and at 48 kHz.
    TempDir folder;
    installKit(folder.path(), roadKit(), true);
    std::vector<testhost::ScheduledEvent> midi;
    for (int64_t frame : {3, 1000, 1001, 2017, 4099, 6666, 9000, 9013})
        midi.push_back({frame, {0x90, uint8_t(frame % 2 ? 38 : 36), uint8_t(40 + frame % 80)}});
    midi.push_back({5000, {0x80, 36, 0}});
    midi.push_back({7003, {0xA0, 38, 127}});
    std::sort(midi.begin(), midi.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    for (double rate : {44100.0, 48000.0}) {
        std::vector<std::vector<float>> reference;
        for (const std::vector<int32_t>& sizes : std::vector<std::vector<int32_t>>{
                 {4096}, {1}, {7}, {64}, {256}, {1, 7, 100, 333, 16, 1023}}) {
            testhost::HostOptions options;
            options.sampleRate = rate;
            options.blockSize = *std::max_element(sizes.begin(), sizes.end());   // as a host announces it
            options.offline = true;
            testhost::TestHost host(options);
            ASSERT_TRUE(host.load(MAROVIA_PLUGIN)) << host.error();
            ASSERT_TRUE(host.start()) << host.error();
            testhost::RenderPlan plan;
            plan.frames = 12000;
            plan.blockSizes = sizes;
            plan.midi = midi;
            testhost::RenderResult result;
            ASSERT_TRUE(host.render(plan, result)) << host.error();
            host.stop();
            host.unload();
            if (reference.empty()) {
                reference = {result.outputs[0], result.outputs[1]};
                float peak = 0.0f;
                for (float v : reference[0])
                    peak = std::max(peak, std::fabs(v));
                ASSERT_GT(peak, 0.1f) << rate;
                continue;
            }
            for (size_t c = 0; c < 2; ++c) {
                double worst = 0.0;
                size_t at = 0;
                for (size_t i = 0; i < reference[c].size(); ++i)
                    if (const double d = std::fabs(double(result.outputs[c][i]) - reference[c][i]); d > worst)
                        worst = d, at = i;
                EXPECT_LE(worst, 1e-6) << rate << " Hz, first block " << sizes[0] << ", channel " << c
                                       << ", frame " << at;
            }
        }
    }
}

// A host that opens a session in real time and then renders it ahead of the
// clock with the instrument already running, its kit still loading on the
// loader thread: an export that says it is offline (the first note at once),
// and one that only renders as fast as it can (some hosts' freewheeling; a
// quarter of a second ahead is where the instrument can tell). Each waits for
// the samples instead of rendering silence, and sounds as a render begun
// offline does.
TEST(KitRoad, ARenderAheadOfTheClockWaitsForTheKitStillLoading)
{
    TempDir folder;
    testkit::KitSpec spec = roadKit();
    spec.layers = 8;
    spec.takes = 4;
    spec.frames = 44100;   // enough samples that loading outlasts the host's first blocks
    installKit(folder.path(), spec, true);
    struct Case
    {
        const char* name;
        bool saysOffline;
        int64_t firstNote;
    };
    for (const Case& c : {Case{"offline export", true, 0}, Case{"freewheeling without the flag", false, 22050}}) {
        SCOPED_TRACE(c.name);
        testhost::RenderPlan plan;
        plan.frames = c.firstNote + 8192;
        plan.blockSizes = {256};
        plan.midi = {{c.firstNote, {0x90, 36, 110}}, {c.firstNote + 3000, {0x90, 38, 90}}};
        std::vector<std::vector<float>> rendered[2];
        for (const bool offlineFromTheStart : {true, false}) {
            removeSampleCache();   // the kit decodes while the host renders
            testhost::HostOptions options;
            options.blockSize = 256;
            options.offline = offlineFromTheStart;
            testhost::TestHost host(options);
            ASSERT_TRUE(host.load(MAROVIA_PLUGIN)) << host.error();
            ASSERT_TRUE(host.start()) << host.error();
            if (c.saysOffline)
                host.setOffline(true);   // the export begins at once
            testhost::RenderResult result;
            ASSERT_TRUE(host.render(plan, result)) << host.error();
            rendered[offlineFromTheStart ? 0 : 1] = {result.outputs[0], result.outputs[1]};
            host.stop();
            host.unload();
        }
        for (size_t ch = 0; ch < 2; ++ch) {
            const std::vector<float>& reference = rendered[0][ch];
            const std::vector<float>& ahead = rendered[1][ch];
            float peak = 0.0f;
            for (size_t i = size_t(c.firstNote); i < size_t(c.firstNote) + 3000; ++i)
                peak = std::max(peak, std::fabs(reference[i]));
            ASSERT_GT(peak, 0.05f) << ch;   // the first note sounds in the reference
            double worst = 0.0;
            for (size_t i = 0; i < reference.size(); ++i)
                worst = std::max(worst, std::fabs(double(ahead[i]) - reference[i]));
            EXPECT_LE(worst, 1e-6) << "channel " << ch;
        }
    }
}

// The loader thread runs at idle priority, and on a busy machine it waits
// seconds for a processor. A kit whose decoded frames the sample cache holds
// is loaded by the thread that opens the instrument instead: a host in real
// time hears the first note of its first block. Without the cache the loader
// thread still does it, and that first block is silent.
TEST(KitRoad, AKitInTheSampleCacheSoundsInTheFirstBlock)
{
    TempDir folder;
    testkit::KitSpec spec = roadKit();
    spec.layers = 8;
    spec.takes = 4;
    spec.frames = 44100;   // enough that decoding outlasts the first block
    installKit(folder.path(), spec, true);
    removeSampleCache();
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "frames in the sample cache" : "no sample cache yet");
        testhost::HostOptions options;
        options.blockSize = 256;
        testhost::TestHost host(options);
        ASSERT_TRUE(host.load(MAROVIA_PLUGIN)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
        testhost::RenderPlan plan;
        plan.frames = 256;
        plan.blockSizes = {256};
        plan.midi = {{0, {0x90, 36, 110}}};
        testhost::RenderResult result;
        ASSERT_TRUE(host.render(plan, result)) << host.error();
        float peak = 0.0f;
        for (float v : result.outputs[0])
            peak = std::max(peak, std::fabs(v));
        if (cached) {
            EXPECT_GT(peak, 0.05f);
        } else {
            EXPECT_EQ(peak, 0.0f);
            // The loader gets there: notes sound once it has, and the pass it
            // ends writes the cache file for the next instance.
            // The loader runs at a background weight: with every core busy
            // it takes many times as long as alone, so the wait is generous.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (peak <= 0.05f && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ASSERT_TRUE(host.render(plan, result)) << host.error();
                for (float v : result.outputs[0])
                    peak = std::max(peak, std::fabs(v));
            }
            ASSERT_GT(peak, 0.05f) << "the loader never loaded the kit";
        }
        host.stop();
        host.unload();
    }
}

TEST(KitRoad, TheMainCommandRendersAGrooveThatSoxReads)
{
    if (!testsupport::haveProgram("soxi"))
        GTEST_SKIP() << "sox is not installed";
    TempDir dir;
    // A short groove: four bars of kick, snare and hi-hat at 120 bpm (written by mido).
    const std::string midi = dir.file("groove.mid");
    const std::string script =
        "import mido\n"
        "m = mido.MidiFile(ticks_per_beat=480)\n"
        "t = mido.MidiTrack(); m.tracks.append(t)\n"
        "t.append(mido.MetaMessage('set_tempo', tempo=500000))\n"
        "for beat in range(8):\n"
        "    note = 36 if beat % 2 == 0 else 38\n"
        "    t.append(mido.Message('note_on', channel=9, note=note, velocity=100, time=0))\n"
        "    t.append(mido.Message('note_on', channel=9, note=42, velocity=80, time=0))\n"
        "    t.append(mido.Message('note_off', channel=9, note=note, velocity=0, time=240))\n"
        "    t.append(mido.Message('note_off', channel=9, note=42, velocity=0, time=240))\n"
        "m.save('" + midi + "')\n";
    testsupport::writeFile(dir.file("make.py"), script);
    ASSERT_EQ(testsupport::runCommand(std::string(testsupport::kPython) + " " + dir.file("make.py")).exitCode, 0);
    const std::string wav = dir.file("out.wav");
    const std::string env = "HOME=" + testsupport::shellQuote(dir.file("home")) +
                            " XDG_DATA_HOME=" + testsupport::shellQuote(dir.file("home/data")) + " ";
    const auto run = testsupport::runCommand(env + testsupport::shellQuote(MAROVIA_PLAY) + " " +
                                             testsupport::shellQuote(midi) + " " + testsupport::shellQuote(wav));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("peak"), std::string::npos) << run.output;
    // The kit was built into the data folder on this first run.
    EXPECT_TRUE(std::filesystem::exists(dir.file("home/data/Brantwick/Marovia/MVX2_GMRockKit/pads")));
    // 8 beats at 120 bpm: the last event (a note-off) at 4 s, then 2 s of tail.
    const auto channels = testsupport::runCommand("soxi -c " + testsupport::shellQuote(wav));
    EXPECT_EQ(channels.output, "2\n");
    const auto samples = testsupport::runCommand("soxi -s " + testsupport::shellQuote(wav));
    EXPECT_EQ(samples.output, std::to_string(int64_t(4 * 44100) + 2 * 44100) + "\n");
    const auto stat = testsupport::runCommand("sox " + testsupport::shellQuote(wav) + " -n stat 2>&1");
    const size_t at = stat.output.find("Maximum amplitude:");
    ASSERT_NE(at, std::string::npos) << stat.output;
    EXPECT_GT(std::stod(stat.output.substr(at + 18)), 0.05) << stat.output;
}

TEST(KitRoad, TheDefaultKitLeavesHeadroomInTheLoudestOfMmasGrooves)
{
    // 8beat1 is the loudest groove of mma's library with the default mix.
    const std::string groove = "/usr/share/mma/lib/pflib/8beat1.mid";
    if (!std::filesystem::exists(groove) || !testsupport::haveProgram("sox"))
        GTEST_SKIP() << "mma or sox is not installed";
    TempDir dir;
    const std::string wav = dir.file("8beat1.wav");
    const std::string env = "HOME=" + testsupport::shellQuote(dir.file("home")) +
                            " XDG_DATA_HOME=" + testsupport::shellQuote(dir.file("home/data")) + " ";
    const auto run = testsupport::runCommand(env + testsupport::shellQuote(MAROVIA_PLAY) + " " +
                                             testsupport::shellQuote(groove) + " " + testsupport::shellQuote(wav));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto stat = testsupport::runCommand("sox " + testsupport::shellQuote(wav) + " -n stat 2>&1");
    const size_t at = stat.output.find("Maximum amplitude:");
    ASSERT_NE(at, std::string::npos) << stat.output;
    const double peak = std::stod(stat.output.substr(at + 18));
    EXPECT_LT(20.0 * std::log10(peak), -1.0) << stat.output;
    EXPECT_GT(20.0 * std::log10(peak), -12.0) << stat.output;   // and still a full mix
}

}  // namespace
