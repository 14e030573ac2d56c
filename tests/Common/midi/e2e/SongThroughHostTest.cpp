// A groove on the song track plays the kit in time with a scripted host
// transport: the instrument (its probe build, which marks every note-on on
// output 0 with velocity / 127) loaded by the test host, the song read from
// song track text, the onsets compared with the frames the host's tempo and
// cycle give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "midi/MidiContainer.h"
#include "midi/MidiFile.h"
#include "midi/SongMidiTrack.h"
#include "midi/MidiLoop.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "foundation/TextStream.h"

namespace {

constexpr double kTempo = 97.0;
constexpr double kRate = 44100.0;
const double kFramesPerBeat = kRate * 60.0 / kTempo;

// Song text with one block: a note-on on every half beat of two bars, each
// with its own velocity (20, 21, ...), so every onset names its beat.
std::string songText()
{
    SongMidiTrack track(nullptr);
    auto* loop = new MidiLoop();
    for (int i = 0; i < 16; ++i) {
        loop->events.push_back(MidiMessage{i * 0.5, static_cast<uint8_t>(36 + i % 8), 0x99, static_cast<uint8_t>(20 + i)});
        loop->events.push_back(MidiMessage{i * 0.5 + 0.25, static_cast<uint8_t>(36 + i % 8), 0x89, 0});
    }
    loop->length = 8.0;
    loop->lengthFinal = 1;
    track.addContainer(new MidiContainer(loop), 0);
    TextStream out;
    track.writeChunk(out, -1, -1);
    return out.text();
}

struct Onset
{
    int64_t frame;
    int velocity;
};

// Heap allocations inside processReplacing after the first block of the last render.
int64_t gAllocations = 0;

// With `compensate` the host compensates the instrument's latency as Ardour
// does (its notes ahead, the position heard reported); otherwise it plays on
// and the latency is taken off the onsets afterwards. The song and the
// groove player play the host's timeline ahead by the latency.
std::vector<Onset> render(const std::string& songPath, const std::string& transport, int64_t frames,
                          std::vector<int32_t> blocks, bool compensate = true)
{
    setenv("MAROVIA_PROBE_SONG", songPath.c_str(), 1);
    testhost::HostOptions options;
    options.sampleRate = kRate;
    options.blockSize = 1024;
    options.compensateLatency = compensate;
    testhost::TestHost host(options);
    std::vector<Onset> onsets;
    EXPECT_TRUE(host.load(MAROVIA_PROBE)) << host.error();
    EXPECT_TRUE(host.start());
    testhost::RenderPlan plan;
    plan.frames = frames;
    plan.blockSizes = std::move(blocks);
    std::string error;
    EXPECT_TRUE(testhost::parseTransportScript(transport, plan.transport, error)) << error;
    testhost::RenderResult result;
    EXPECT_TRUE(host.render(plan, result)) << host.error();
    gAllocations = int64_t(result.processAllocations(1).allocations);
    unsetenv("MAROVIA_PROBE_SONG");
    // Onsets on the host's time line.
    const int64_t latency = host.effect() ? host.effect()->initialDelay : 0;
    EXPECT_GT(latency, 0);
    const int64_t late = compensate ? 0 : latency;
    const std::vector<float>& marks = result.outputs[0];
    for (size_t i = 0; i < marks.size(); ++i) {
        if (marks[i] != 0.0f)
            onsets.push_back({int64_t(i) - late, int(std::lround(marks[i] * 127.0f))});
    }
    return onsets;
}

}  // namespace

TEST(SongThroughHost, AGroovePlaysTheKitOnTheHostsBeats)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("song.txt");
    testsupport::writeFile(path, songText());
    const int64_t frames = int64_t(7.9 * kFramesPerBeat);
    // Host blocks that are no multiple of 16 frames: the engine runs ahead by
    // its 16-frame carry, and an event inside frames it has already rendered
    // sounds at the first frame it has not (up to 15 frames late).
    const struct
    {
        std::vector<int32_t> blocks;
        double late;   // frames an onset may come late
    } cases[] = {{{512}, 1.0}, {{64}, 1.0}, {{1024}, 1.0}, {{100}, 16.0}, {{1024, 37}, 16.0}};
    for (const auto& c : cases) {
        const std::vector<Onset> onsets = render(path, "0:tempo=97,play", frames, c.blocks);
        ASSERT_EQ(onsets.size(), 16u) << "blocks of " << c.blocks[0];
        for (size_t i = 0; i < onsets.size(); ++i) {
            const double expected = i * 0.5 * kFramesPerBeat;
            EXPECT_GE(double(onsets[i].frame), expected - 1.0) << "half beat " << i << ", blocks of " << c.blocks[0];
            EXPECT_LE(double(onsets[i].frame), expected + c.late) << "half beat " << i << ", blocks of " << c.blocks[0];
            EXPECT_EQ(onsets[i].velocity, 20 + int(i));
        }
    }
}

TEST(SongThroughHost, TheHostsCycleRepeatsItsPartOfTheSong)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("song.txt");
    testsupport::writeFile(path, songText());
    // Beats 0 to 8, then the cycle 4 to 8 twice more.
    const int64_t frames = int64_t(15.9 * kFramesPerBeat);
    const std::vector<Onset> onsets = render(path, "0:tempo=97,loop=4-8,play", frames, {512});
    if (testhost::AllocationCounter::available()) {
        EXPECT_EQ(gAllocations, 0);   // the song plays without touching the heap
    }
    std::vector<std::pair<double, int>> expected;
    for (int i = 0; i < 16; ++i)
        expected.emplace_back(i * 0.5, 20 + i);
    for (int pass = 1; pass <= 2; ++pass) {
        for (int i = 8; i < 16; ++i) {
            const double unfolded = 8.0 + (pass - 1) * 4.0 + (i * 0.5 - 4.0);
            if (unfolded < 15.9)
                expected.emplace_back(unfolded, 20 + i);
        }
    }
    ASSERT_EQ(onsets.size(), expected.size());
    for (size_t i = 0; i < onsets.size(); ++i) {
        EXPECT_NEAR(double(onsets[i].frame), expected[i].first * kFramesPerBeat, 1.0) << i;
        EXPECT_EQ(onsets[i].velocity, expected[i].second) << i;
    }
}

TEST(SongThroughHost, TheGroovePlayerRepeatsAGrooveOnTheBars)
{
    testsupport::TempDir dir;
    // One bar with a note-on on every beat, velocities 30 to 33.
    MidiLoop bar;
    for (int i = 0; i < 4; ++i) {
        bar.events.push_back(MidiMessage{double(i), 38, 0x99, static_cast<uint8_t>(30 + i)});
        bar.events.push_back(MidiMessage{i + 0.25, 38, 0x89, 0});
    }
    bar.length = 4.0;
    bar.lengthFinal = 1;
    MidiFile file;
    file[0]->setFromMidiLoop(bar, file.division);
    const std::string path = dir.file("bar.mid");
    ASSERT_EQ(file.Write(path.c_str()), 1);

    setenv("MAROVIA_PROBE_GROOVE", path.c_str(), 1);
    const std::vector<Onset> onsets =
        render(dir.file("none.txt"), "0:tempo=97,play", int64_t(11.5 * kFramesPerBeat), {512});
    unsetenv("MAROVIA_PROBE_GROOVE");
    if (testhost::AllocationCounter::available()) {
        EXPECT_EQ(gAllocations, 0);
    }
    ASSERT_EQ(onsets.size(), 12u);   // three passes of the bar
    for (size_t i = 0; i < onsets.size(); ++i) {
        EXPECT_NEAR(double(onsets[i].frame), double(i) * kFramesPerBeat, 1.0) << i;
        EXPECT_EQ(onsets[i].velocity, 30 + int(i % 4)) << i;
    }
}
