// The sampler core's host block: how many engine frames it makes (the
// 16-frame carry of the aligned mode, the resamplers' input), and what each
// host buffer receives.
#include "tests/Common/plugin/FakeHost.h"

#include "plugin/G2Plug.h"
#include "sampledata/MicSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <numeric>
#include <vector>

namespace {

// Host blocks are pushed through an engine whose samples encode their own position, so a dropped,
// repeated or misplaced frame shows up as a wrong number. RampEngine stands at the engine end and
// logs how many frames each request asks for; renderHost stands at the host end, cuts a total into
// blocks and collects what arrives. At equal rates host frame and engine frame coincide, and ramp
// gives the value to expect. The resampling test swaps the ramp for sines and measures pitch and
// level instead. The last tests turn to pin names and to routing changes under a running audio
// thread.
constexpr int kOutputs = G2Plug::kOutputs;

// An engine that writes, into each active output, a ramp of the absolute
// engine frame (1-based) plus 100000 per output: every sample says where it
// came from.
class RampEngine : public G2Plug
{
public:
    explicit RampEngine(int32_t blockSize = 1024, float hostRate = 44100.0f)
        : G2Plug(&FakeHost::callback, 1, 10)
    {
        setNumOutputs(kOutputs);
        getMixer().addMicSet(&channels);
        // An output without sources is delivered as silence, so each one is marked as sounding
        // until a test switches it off.
        for (int k = 0; k < kOutputs; ++k)
            getMixer().output(k)->setHasSources(true);
        setSampleRate(hostRate);
        setBlockSize(blockSize);
    }
    void renderEngine(int32_t frames, bool, double, int32_t) override
    {
        // One entry per engine request; a host block served wholly from the carry adds none.
        engineBlocks.push_back(frames);
        for (int k = 0; k < kOutputs; ++k) {
            float* data = getMixer().output(k)->data;
            for (int32_t i = 0; i < frames; ++i)
                data[i] = tone ? tone(k, engineFrame + i) : float(engineFrame + i + 1) + 100000.0f * float(k);
        }
        // Advanced once, after the loop, so that all outputs of a block start at the same absolute
        // frame.
        engineFrame += frames;
    }
    const char* outputNamePrefix() override { return "MV"; }

    MicSet set;
    // Built from set, which therefore has to be declared before it.
    MicChannelSet channels{set};
    int64_t engineFrame = 0;
    std::vector<int32_t> engineBlocks;
    // When set, it replaces the ramp; its arguments are the output and the 0-based engine frame.
    std::function<float(int, int64_t)> tone;
};

// Renders total frames in host blocks of the given sizes (cycled).
std::vector<std::vector<float>> renderHost(RampEngine& engine, int64_t total, const std::vector<int32_t>& sizes,
                                           std::vector<int32_t>* carries = nullptr)
{
    // -1 is neither silence nor a ramp value, so a frame that was never written is noticed.
    std::vector<std::vector<float>> out(kOutputs, std::vector<float>(size_t(total), -1.0f));
    float* pointers[kOutputs];
    for (int64_t done = 0, b = 0; done < total; ++b) {
        // The last block is cut to what is left: 300 frames in sizes 100 and 37 give 100, 37, 100,
        // 37, 26.
        const int32_t n = int32_t(std::min<int64_t>(sizes[size_t(b) % sizes.size()], total - done));
        for (int k = 0; k < kOutputs; ++k)
            pointers[k] = out[size_t(k)].data() + done;
        // render is called directly and not through processReplacing, so the engine need not be
        // set active first.
        engine.render(nullptr, pointers, n);
        if (carries)
            carries->push_back(engine.carriedFrames());
        done += n;
    }
    return out;
}

// The expected sample, by the same formula as in renderEngine: output 5 at frame 208 gives 209 +
// 500000 = 500209. These whole numbers stay below 2^24, so a float holds them exactly and the
// tests can compare without a tolerance.
float ramp(int k, int64_t hostFrame)
{
    return float(hostFrame + 1) + 100000.0f * float(k);
}

}  // namespace

TEST(G2PlugBlock, AlignedBlocksRenderWholeSixteensAndCarryTheRest)
{
    FakeHost host;
    RampEngine engine;
    engine.alignedBlocks = 1;
    std::vector<int32_t> carries;
    const auto out = renderHost(engine, 500, {100}, &carries);
    // Each request is the block less the carry, rounded up to 16: 100 gives 112 and leaves 12; 100
    // - 12 = 88 gives 96 and leaves 8; 92 gives 96 and leaves 4; 96 fits exactly; then the cycle
    // starts again.
    EXPECT_EQ(engine.engineBlocks, (std::vector<int32_t>{112, 96, 96, 96, 112}));
    EXPECT_EQ(carries, (std::vector<int32_t>{12, 8, 4, 0, 12}));
    for (int k : {0, 1, 17, 31})
        for (int64_t h = 0; h < 500; ++h)
            ASSERT_EQ(out[size_t(k)][size_t(h)], ramp(k, h)) << "output " << k << " frame " << h;
}

TEST(G2PlugBlock, ACarryLongerThanTheBlockRendersNothingAndKeepsTheRest)
{
    FakeHost host;
    RampEngine engine;
    engine.alignedBlocks = 1;
    std::vector<int32_t> carries;
    const auto out = renderHost(engine, 100 + 8 + 8, {100, 8, 8}, &carries);
    // The first block leaves 12 frames. The second takes 8 of them and asks the engine for
    // nothing, the third uses the last 4 and needs 4 more, so 16 are made and 12 stay.
    EXPECT_EQ(engine.engineBlocks, (std::vector<int32_t>{112, 16}));
    EXPECT_EQ(carries, (std::vector<int32_t>{12, 4, 12}));
    for (int64_t h = 0; h < 116; ++h)
        ASSERT_EQ(out[3][size_t(h)], ramp(3, h)) << h;
}

TEST(G2PlugBlock, EveryPartitionOfTheHostBlocksGivesTheSameSamples)
{
    FakeHost host;
    // The uneven row mixes blocks shorter than, equal to and longer than a group of 16. From a
    // fresh start its carries run 15, 8, 4, 7, 7, 8.
    const std::vector<std::vector<int32_t>> partitions = {{100}, {64}, {1024}, {1, 7, 100, 333, 16, 1023}};
    for (const auto& sizes : partitions) {
        // A fresh engine for each partition, because the carry and engineFrame run on from one
        // render to the next.
        RampEngine engine;
        engine.alignedBlocks = 1;
        const auto out = renderHost(engine, 6000, sizes);
        for (int k = 0; k < kOutputs; ++k)
            for (int64_t h = 0; h < 6000; ++h)
                ASSERT_EQ(out[size_t(k)][size_t(h)], ramp(k, h)) << "first size " << sizes[0] << " output " << k;
    }
}

TEST(G2PlugBlock, WithoutAlignedBlocksTheEngineMakesExactlyTheHostBlock)
{
    FakeHost host;
    RampEngine engine;
    // alignedBlocks is left at its default, so no request is rounded up to 16.
    renderHost(engine, 300, {100, 37});
    EXPECT_EQ(engine.engineBlocks, (std::vector<int32_t>{100, 37, 100, 37, 26}));
}

TEST(G2PlugBlock, InactiveOutputsAreSilentAndReverseStereoSwapsEachPair)
{
    FakeHost host;
    RampEngine engine;
    engine.alignedBlocks = 1;
    engine.reverseStereo = 1;
    for (int k = 4; k < kOutputs; ++k)
        engine.getMixer().output(k)->setHasSources(false);
    const auto out = renderHost(engine, 200, {100});
    for (int64_t h = 0; h < 200; ++h) {
        ASSERT_EQ(out[0][size_t(h)], ramp(1, h));   // the right channel of pair 1 on buffer 1
        ASSERT_EQ(out[1][size_t(h)], ramp(0, h));
        // Buffer 5 receives output 4, the first of those switched off above.
        ASSERT_EQ(out[5][size_t(h)], 0.0f);
    }
    // An output that wakes up starts from silence, not from an old carry.
    engine.getMixer().output(5)->setHasSources(true);
    const auto later = renderHost(engine, 100, {100});
    for (int h = 0; h < 8; ++h)
        EXPECT_EQ(later[4][size_t(h)], 0.0f) << h;
    // The 200 frames before took 112 + 96 = 208 engine frames and left a carry of 8. Output 5 was
    // idle then, so those 8 play as silence, and its first sounding sample is engine frame 208.
    // The reversed pair puts it on buffer 4.
    EXPECT_EQ(later[4][8], ramp(5, 208));
}

TEST(G2PlugBlock, OutputsThatFallSilentAndSoundAgainFillEveryDirtyHostBufferEachBlock)
{
    // Which outputs have sources changes from block to block; before each
    // block the host fills its buffers with garbage. Every buffer must come
    // back fully written: the ramp where its output is active, else silence,
    // and an output that wakes up in the aligned mode plays the frames of its
    // carry as silence (the carry was cleared while it was idle), however
    // many blocks the carry lasts.
    struct Case
    {
        const char* name;
        uint8_t aligned;
        uint8_t reversed;
        std::vector<int32_t> sizes;
    };
    const std::vector<Case> cases = {
        {"plain, 64-frame blocks", 0, 0, {64}},
        {"plain, uneven blocks", 0, 0, {64, 37, 100}},
        {"aligned, uneven blocks", 1, 0, {64, 37, 100, 16}},
        {"aligned, reversed pairs", 1, 1, {64, 37, 100}},
        {"aligned, blocks the carry covers", 1, 0, {100, 8, 8}},
    };
    // Outputs 0 and 1 sound in every block. The others rest in one block out of three, at a phase
    // that depends on k: output 3 rests in blocks 0, 3, 6 and so on. From block 7 on, multiples of
    // 5 no longer rest.
    auto activeIn = [](int k, int block) { return k < 2 || (k * 7 + block) % 3 != 0 || (block > 6 && k % 5 == 0); };
    FakeHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RampEngine engine(256);
        engine.alignedBlocks = c.aligned;
        engine.reverseStereo = c.reversed;
        std::vector<std::vector<float>> buffers(kOutputs, std::vector<float>(256));
        float* pointers[kOutputs];
        for (int k = 0; k < kOutputs; ++k)
            pointers[k] = buffers[size_t(k)].data();
        int64_t start = 0;
        // Per output, how many frames at the front of its carry are silence.
        std::vector<int32_t> silentLead(kOutputs, 0);
        for (int block = 0; block < 12; ++block) {
            const int32_t n = c.sizes[size_t(block) % c.sizes.size()];
            for (int k = 0; k < kOutputs; ++k) {
                engine.getMixer().output(k)->setHasSources(activeIn(k, block));
                std::fill(buffers[size_t(k)].begin(), buffers[size_t(k)].end(), 12345.0f);
            }
            engine.render(nullptr, pointers, n);
            for (int k = 0; k < kOutputs; ++k) {
                // Flipping the lowest bit swaps the partners of a pair: 4 becomes 5 and 5 becomes
                // 4.
                const int buffer = c.reversed ? k ^ 1 : k;
                for (int32_t i = 0; i < n; ++i) {
                    const bool sounds = activeIn(k, block) && !(c.aligned && i < silentLead[size_t(k)]);
                    ASSERT_EQ(buffers[size_t(buffer)][size_t(i)], sounds ? ramp(k, start + i) : 0.0f)
                        << "block " << block << " output " << k << " frame " << i;
                }
                ASSERT_EQ(buffers[size_t(buffer)][size_t(n)], 12345.0f) << "written past the block";
                // After an idle block the whole carry is silence; an active block uses up n frames
                // of it. With sizes 100, 8, 8, output 3 is idle first, so its lead is 12; the next
                // block plays 8 silent frames and leaves 4; the third plays 4 silent frames and
                // then the ramp.
                silentLead[size_t(k)] =
                    activeIn(k, block) ? std::max(0, silentLead[size_t(k)] - n) : engine.carriedFrames();
            }
            start += n;
        }
    }
}

TEST(G2PlugBlock, AnOutputWithoutAHostBufferIsSkipped)
{
    FakeHost host;
    RampEngine engine;
    std::vector<float> left(64), right(64);
    // The entries after the first two stay null, though the mixer still has sources on all
    // outputs.
    float* pointers[kOutputs] = {};
    pointers[0] = left.data();
    pointers[1] = right.data();
    engine.setNumOutputs(2);
    engine.render(nullptr, pointers, 64);
    EXPECT_EQ(left[10], ramp(0, 10));
    EXPECT_EQ(right[10], ramp(1, 10));
}

TEST(G2PlugBlock, AHostBlockLongerThanAnnouncedIsRenderedInPieces)
{
    FakeHost host;
    RampEngine engine(256);
    engine.alignedBlocks = 1;
    // One host block of 1000 frames against an announced 256; the ramp has to run on across the
    // seams between the pieces.
    const auto out = renderHost(engine, 1000, {1000});
    for (int64_t h = 0; h < 1000; ++h)
        ASSERT_EQ(out[2][size_t(h)], ramp(2, h));
    for (int32_t m : engine.engineBlocks)
        EXPECT_LE(m, engine.allocatedFrames());
    EXPECT_EQ(engine.clippedBlocks(), 0u);
}

TEST(G2PlugBlock, RatesWithinOneHundredThousandthAreNotResampled)
{
    FakeHost host;
    // 0.3 Hz off is about 0.7 hundred-thousandths of 44100 and counts as equal, with a ratio of
    // exactly 1. The 1 Hz below is about 2.3 and switches the resamplers on.
    RampEngine engine(512, 44100.3f);
    EXPECT_FALSE(engine.resampling());
    EXPECT_EQ(engine.rateRatio(), 1.0);
    RampEngine other(512, 44101.0f);
    EXPECT_TRUE(other.resampling());
}

TEST(G2PlugBlock, AnotherHostRateRunsEveryOutputThroughItsResampler)
{
    FakeHost host;
    constexpr double kLibraryRate = 44100.0, kHostRate = 48000.0;
    RampEngine engine(512, float(kHostRate));
    engine.alignedBlocks = 1;
    ASSERT_TRUE(engine.resampling());
    EXPECT_NEAR(engine.rateRatio(), kHostRate / kLibraryRate, 1e-12);
    // A different pitch for each output, from 300 Hz up in steps of 150, so that outputs mixed up
    // with each other would be found out.
    auto frequency = [](int k) { return 300.0 + 150.0 * k; };
    engine.tone = [&](int k, int64_t n) { return float(std::sin(2.0 * M_PI * frequency(k) * double(n) / kLibraryRate)); };
    const int64_t total = 48000;
    const auto out = renderHost(engine, total, {512, 100, 333});
    // Each engine block is what the reference resampler needs, in 16-frame groups.
    for (int32_t m : engine.engineBlocks)
        EXPECT_EQ(m % 16, 0);
    const int64_t engineTotal = std::accumulate(engine.engineBlocks.begin(), engine.engineBlocks.end(), int64_t(0));
    // 48000 host frames last one second, so about 44100 engine frames are due. The margin of 64
    // leaves room for the rounding to 16 and for what the resamplers hold.
    EXPECT_NEAR(double(engineTotal), double(total) * kLibraryRate / kHostRate, 64.0);
    for (int k = 0; k < kOutputs; ++k) {
        const std::vector<float>& y = out[size_t(k)];
        // Frequency by rising zero crossings after the start, level by the RMS.
        int crossings = 0;
        int64_t first = -1, last = -1;
        double squares = 0.0;
        // The first 1000 frames are left out so that the resamplers' start does not disturb the
        // level.
        for (int64_t i = 1000; i < total; ++i) {
            squares += double(y[size_t(i)]) * y[size_t(i)];
            if (y[size_t(i) - 1] < 0.0f && y[size_t(i)] >= 0.0f) {
                if (first < 0)
                    first = i;
                last = i;
                ++crossings;
            }
        }
        ASSERT_GT(crossings, 10) << "output " << k;
        // n crossings enclose n - 1 whole periods, hence the minus one.
        const double measured = (crossings - 1) * kHostRate / double(last - first);
        EXPECT_NEAR(measured, frequency(k), frequency(k) * 0.002) << "output " << k;
        EXPECT_NEAR(std::sqrt(squares / double(total - 1000)), std::sqrt(0.5), 0.005) << "output " << k;
    }
}

TEST(G2PlugOutputs, PinsArePairsNamedWithThePrefixAndAbletonSeesPairs)
{
    auto names = [](const char* vendor) {
        // Each vendor gets its own host and engine; the labels are copied out before both go.
        FakeHost host;
        host.vendor = vendor;
        RampEngine engine;
        std::vector<std::string> labels;
        for (int i = 0; i < 4; ++i) {
            VstPinProperties pin{};
            EXPECT_TRUE(engine.getOutputProperties(i, &pin));
            EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
            EXPECT_EQ(pin.arrangementType, kSpeakerArrStereo);
            labels.emplace_back(pin.label);
        }
        VstPinProperties pin{};
        EXPECT_FALSE(engine.getOutputProperties(32, &pin));
        return labels;
    };
    // The number is that of the pair, so pins 0 and 1 are both 1. An ordinary host sees the right
    // pin marked with R, the two named below see one label for both.
    EXPECT_EQ(names("Test"), (std::vector<std::string>{"MV1", "MV1R", "MV2", "MV2R"}));
    EXPECT_EQ(names("Ableton"), (std::vector<std::string>{"MV1", "MV1", "MV2", "MV2"}));
    EXPECT_EQ(names("Twelve Tone Systems"), (std::vector<std::string>{"MV1", "MV1", "MV2", "MV2"}));
}

TEST(G2PlugRouting, ANewOrderReachesARunningEngineOrIsPutInForceWhileSuspended)
{
    FakeHost host;
    RampEngine engine(256);
    engine.setActive(1);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<std::vector<float>> buffers(kOutputs, std::vector<float>(256));
        float* pointers[kOutputs];
        for (int k = 0; k < kOutputs; ++k)
            pointers[k] = buffers[size_t(k)].data();
        while (!stop.load())
            engine.processReplacing(nullptr, pointers, 256);
    });
    // Checked with EXPECT, not ASSERT: an early return here would destroy a thread that has not
    // been joined, which ends the whole program.
    EXPECT_EQ(engine.rebuildRoutingSafely(), 0);
    EXPECT_FALSE(engine.getMixer().orderPending());
    EXPECT_TRUE(engine.isActive());
    stop = true;
    audio.join();

    // No block comes: the order is put in force under a suspension.
    EXPECT_EQ(engine.rebuildRoutingSafely(), 0);
    EXPECT_FALSE(engine.getMixer().orderPending());
    EXPECT_TRUE(engine.isActive());
}
