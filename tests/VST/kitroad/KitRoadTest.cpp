// Notes through the real instrument: a synthetic test kit installed as a
// library, selected when the instrument starts, played by the test host.
// Onsets fall on the scripted frames at the library's rate and at another
// host rate, processReplacing allocates nothing while notes play, and the
// README's main command renders a groove with the default kit.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "TestHost.h"
#include "TestKit.h"
#include "TestSupport.h"
#include "WavWriter.h"

namespace {

using testsupport::TempDir;

testkit::KitSpec roadKit()
{
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}};
    spec.layers = 2;
    spec.takes = 1;
    spec.frames = 4410;
    return spec;
}

// The test kit as an unsigned add-on library "MVX2_TestKit" of folder, and
// the settings that point the instrument there and admit it.
void installKit(const std::string& folder, const testkit::KitSpec& spec)
{
    ASSERT_TRUE(testkit::installAddOnLibrary(folder, spec, "MVX2_TestKit", "Test Kit"));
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
    installKit(folder.path(), spec);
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
        for (size_t h = 0; h < hits.size(); ++h) {
            const double expected = double(hits[h]) + cellCrossing * rate / double(spec.rate);
            const double found = crossing(out, 0.25 * outPeak, size_t(hits[h]) - (h == 0 ? 0 : 200));
            EXPECT_NEAR(found, expected, 1.0) << "hit " << h << " at " << rate << " Hz";
        }
        EXPECT_EQ(result.processAllocations(1).allocations, 0) << rate;
        EXPECT_EQ(result.processAllocations(1).frees, 0) << rate;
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

}  // namespace
