// The processing road through the VST2 interface, seen through the probe
// build: MIDI with delta frames reaches the key space at its frame, the
// all-sound-off and all-notes-off controllers, the metronome, the 16-frame
// carry across host block sizes, the output resamplers at another host rate,
// and no heap allocation inside processReplacing.
#include "tools/testhost/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const char* const kProbe = MAROVIA_PROBE;

enum ProbeOutput
{
    kNoteOn = 0,
    kRelease = 1,
    kChoke = 2,
    kSoundOff = 3,
    kToneLeft = 4,
    kToneRight = 5,
    kClick = 6,
};

struct Render
{
    testhost::RenderResult result;
    int32_t latency = 0;   // what the plug-in reported to the host (frames)
    const std::vector<float>& out(int k) const { return result.outputs[size_t(k)]; }
    // Host frames moved by the reported latency: where events sound.
    std::vector<int64_t> late(std::vector<int64_t> frames) const
    {
        for (int64_t& f : frames)
            f += latency;
        return frames;
    }
    std::vector<int64_t> marks(int k) const
    {
        std::vector<int64_t> frames;
        const auto& y = out(k);
        for (size_t i = 0; i < y.size(); ++i)
            if (y[i] != 0.0f)
                frames.push_back(int64_t(i));
        return frames;
    }
};

// compensate: the host runs the plug-in ahead by its latency, as a host that
// compensates it does, and the output is on the host's timeline.
Render render(const std::string& midi, std::vector<int32_t> blocks, int64_t frames, double rate = 44100.0,
              const std::string& transport = "0:tempo=120", bool compensate = false)
{
    testhost::HostOptions options;
    options.sampleRate = rate;
    options.blockSize = 1024;
    options.compensateLatency = compensate;
    testhost::TestHost host(options);
    Render r;
    EXPECT_TRUE(host.load(kProbe)) << host.error();
    EXPECT_TRUE(host.start());
    r.latency = host.effect() ? host.effect()->initialDelay : 0;
    testhost::RenderPlan plan;
    plan.frames = frames;
    plan.blockSizes = std::move(blocks);
    std::string error;
    EXPECT_TRUE(testhost::parseMidiScript(midi, plan.midi, error)) << error;
    EXPECT_TRUE(testhost::parseTransportScript(transport, plan.transport, error)) << error;
    EXPECT_TRUE(host.render(plan, r.result)) << host.error();
    EXPECT_EQ(r.result.overruns(), 0);
    return r;
}

}  // namespace

TEST(VstRoad, NotesReachTheirKeysAtTheFrameTheHostGave)
{
    const std::string midi = "100:90 3c 7f; 777:99 24 40; 5000:90 3d 7f; 5030:80 3d 00; 9999:90 3c 00";
    for (int32_t block : {64, 1024, 512, 16}) {
        const Render r = render(midi, {block}, 12000);
        EXPECT_EQ(r.latency, 15);   // the most the 16-frame carry holds
        EXPECT_EQ(r.marks(kNoteOn), r.late({100, 777, 5000})) << "blocks of " << block;
        EXPECT_FLOAT_EQ(r.out(kNoteOn)[size_t(777 + r.latency)], 64.0f / 127.0f);   // any channel plays
        EXPECT_EQ(r.marks(kRelease), r.late({5030, 9999})) << "blocks of " << block;
    }
}

TEST(VstRoad, HostBlocksThatAreNoMultipleOfSixteenDoNotMoveEvents)
{
    // 100-frame blocks: the engine renders ahead by the carry (12, 8, 4, 0,
    // 12, ...). Every event is placed the latency after its host frame, also
    // one that falls into frames the carry has rendered already (1501, carry
    // 4 at 1500): nothing moves.
    const Render r = render("130:90 3c 7f; 450:90 3c 7f; 1234:90 3c 7f; 1501:90 3c 7f; 1550:b0 78 00", {100}, 3000);
    EXPECT_EQ(r.marks(kNoteOn), r.late({130, 450, 1234, 1501}));
    EXPECT_EQ(r.marks(kSoundOff), r.late({1550}));
}

TEST(VstRoad, AllSoundOffAndAllNotesOffControllers)
{
    const Render r = render("10:90 3c 7f; 20:90 3e 7f; 30:80 3e 00; 300:b0 7b 00; 700:b0 78 00", {64}, 2048);
    EXPECT_EQ(r.marks(kRelease), r.late({30, 300}));   // only the note still held
    EXPECT_EQ(r.marks(kSoundOff), r.late({700}));
}

TEST(VstRoad, EveryHostBlockSizeGivesTheSameSamples)
{
    const std::string midi = "400:90 3c 7f; 1213:90 40 50; 2000:80 3c 00; 4011:b0 78 00";
    const int64_t frames = 8000;
    const Render reference = render(midi, {64}, frames, 44100.0, "0:tempo=120,play");
    for (const std::vector<int32_t>& blocks : {std::vector<int32_t>{100}, {1024}, {64, 100, 1024, 7}}) {
        const Render other = render(midi, blocks, frames, 44100.0, "0:tempo=120,play");
        for (int k = 0; k < 32; ++k)
            for (int64_t i = 0; i < frames; ++i)
                ASSERT_EQ(other.out(k)[size_t(i)], reference.out(k)[size_t(i)])
                    << "output " << k << " frame " << i << " first block " << blocks[0];
    }
    EXPECT_FALSE(reference.marks(kToneLeft).empty());
    EXPECT_EQ(reference.marks(kNoteOn), reference.late({400, 1213}));
}

TEST(VstRoad, TheMetronomeClicksOnEveryBeatWithTheBarKeyOnTheOne)
{
    // The metronome plays the host's timeline ahead by the latency: in a host
    // that compensates it, every click sounds on its beat.
    const Render r = render("", {64}, 4 * 22050 + 100, 44100.0, "0:tempo=120,sig=3/4,play", true);
    EXPECT_GT(r.latency, 0);
    EXPECT_EQ(r.marks(kClick), (std::vector<int64_t>{0, 22050, 44100, 66150, 88200}));
    EXPECT_FLOAT_EQ(r.out(kClick)[0], 127.0f / 127.0f);
    EXPECT_FLOAT_EQ(r.out(kClick)[22050], 126.0f / 127.0f);
    EXPECT_FLOAT_EQ(r.out(kClick)[66150], 1.0f);   // 3/4: the next bar
    const Render stopped = render("", {64}, 30000, 44100.0, "0:tempo=120,sig=4/4");
    EXPECT_TRUE(stopped.marks(kClick).empty());
}

TEST(VstRoad, AnotherHostRateRunsTheOutputResamplers)
{
    const double rate = 48000.0;   // the library plays at 44.1 kHz
    const Render r = render("2400:90 3c 7f", {512, 100}, 48000, rate);
    // The tone keeps its pitch: 441 Hz at the host rate.
    const std::vector<float>& y = r.out(kToneLeft);
    int crossings = 0;
    int64_t first = -1, last = -1;
    for (size_t i = 2000; i < y.size(); ++i) {
        if (y[i - 1] < 0.0f && y[i] >= 0.0f) {
            if (first < 0)
                first = int64_t(i);
            last = int64_t(i);
            ++crossings;
        }
    }
    ASSERT_GT(crossings, 100);
    EXPECT_NEAR((crossings - 1) * rate / double(last - first), 441.0, 0.5);
    EXPECT_EQ(r.out(kToneRight), y);
    // The note's impulse comes out of the resampler around its frame.
    size_t peak = 0;
    for (size_t i = 0; i < r.out(kNoteOn).size(); ++i)
        if (std::fabs(r.out(kNoteOn)[i]) > std::fabs(r.out(kNoteOn)[peak]))
            peak = i;
    EXPECT_EQ(r.latency, 26);   // 24 library frames at 48/44.1
    EXPECT_NEAR(double(peak), 2400.0 + r.latency, 1.0);
    EXPECT_GT(r.out(kNoteOn)[peak], 0.5f);
}

TEST(VstRoad, ProcessReplacingDoesNotAllocateAfterTheFirstBlock)
{
    if (!testhost::AllocationCounter::available())
        GTEST_SKIP() << "this build cannot count allocations";
    std::string midi;
    for (int i = 0; i < 200; ++i)
        midi += std::to_string(i * 431) + ":90 " + std::to_string(36 + i % 40) + " 64; ";
    midi += "50000:b0 7b 00; 60000:b0 78 00; 70000:d0 7f";
    for (double rate : {44100.0, 96000.0}) {
        const Render r = render(midi, {1024, 100, 333, 1, 64}, 88200, rate, "0:tempo=97,sig=7/8,play; 40000:stop; 50000:play");
        EXPECT_EQ(r.result.processAllocations(1).allocations, 0) << rate;
        EXPECT_EQ(r.result.eventAllocations(0).allocations, 0) << rate;
    }
}
