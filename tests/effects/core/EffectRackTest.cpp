/*
 * Runs whole racks the way a host does and judges them by the audio, meters and stored parameters
 * that come out. A test sets the format, inserts engines, resets the rack and sets global
 * parameters; most then let the level ramps settle before they send a signal through. Several
 * tests give the same seeded noise to two racks that differ in one respect and compare the results
 * sample by sample. Host blocks that are multiples of 16 run directly, while other sizes go
 * through a FIFO that adds 16 samples of delay, so the block sizes chosen here matter.
 */
#include "effects/core/EffectRack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "effects/core/EffectTypeTable.h"
#include "effects/core/PassThroughRun.h"
#include "tests/effects/core/RackTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace racktest;

class EffectRackTest : public ::testing::Test
{
protected:
    // Racks make their engines through registered creators, so this has to be done before a test
    // inserts id 182 or builds the twenty-slot rack.
    void SetUp() override { registerLatencyEngines(); }
    void TearDown() override { clearEngineCreators(); }
};

StereoSignal noise(size_t length, uint32_t seed)
{
    // A fixed seed gives the same signal again within a build, so two racks can be fed alike. Left
    // and right are drawn in turn from one generator and therefore differ.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    StereoSignal s;
    for (size_t n = 0; n < length; ++n) {
        s.left.push_back(sample(random));
        s.right.push_back(sample(random));
    }
    return s;
}

StereoSignal silence(size_t length)
{
    StereoSignal s;
    s.left.assign(length, 0.0f);
    s.right.assign(length, 0.0f);
    return s;
}

TEST_F(EffectRackTest, TwentySlotRackAlignsAnImpulse)
{
    auto rack = makeTwentySlotRack();
    const int32_t delay = twentySlotRackDelay();
    EXPECT_EQ(rack->getLatency(), delay);
    // Without this the start-up ramps would scale the impulse and the exact sums below would not
    // hold.
    settle(*rack);

    StereoSignal in = silence(1024);
    in.left[100] = 1.0f;
    in.right[100] = -0.5f;
    const StereoSignal out = runHost(*rack, in, 64);
    // The input path and both returns arrive at the same sample, each at
    // unit gain.
    for (size_t n = 0; n < out.left.size(); ++n) {
        // Three paths at unit gain add up: 3 * 1.0 on the left and 3 * -0.5 on the right. A path
        // that came even one sample early or late would leave a second, smaller peak.
        const bool at = n == size_t(100 + delay);
        ASSERT_NEAR(out.left[n], at ? 3.0f : 0.0f, 1e-5f) << n;
        ASSERT_NEAR(out.right[n], at ? -1.5f : 0.0f, 1e-5f) << n;
    }
    EXPECT_EQ(rack->adapterDirect(), true);
}

TEST_F(EffectRackTest, HostBlocksOf64And10DifferOnlyByTheFifoShift)
{
    auto whole = makeTwentySlotRack();
    auto odd = makeTwentySlotRack();
    const StereoSignal in = noise(40000, 7);
    // 64 is a multiple of 16 and runs directly; 10 is not and goes through the FIFO.
    const StereoSignal a = runHost(*whole, in, 64);
    const StereoSignal b = runHost(*odd, in, 10);
    EXPECT_EQ(odd->getLatency(), whole->getLatency() + 16);
    EXPECT_FALSE(odd->adapterDirect());

    // The first ten samples answer the FIFO's held zeros.
    for (size_t n = 0; n < 10; ++n)
        EXPECT_LT(std::fabs(b.left[n]), 1e-6f) << n;
    // Once the start-up ramps have settled, sample for sample the same, 16
    // later.
    size_t compared = 0;
    // The bound on n + 16 keeps the shifted read inside b.
    for (size_t n = 16000; n + 16 < in.left.size(); ++n) {
        ASSERT_EQ(b.left[n + 16], a.left[n]) << n;
        ASSERT_EQ(b.right[n + 16], a.right[n]) << n;
        ++compared;
    }
    // Guards against a loop that compared nothing: 40000 - 16 - 16000 gives 23984 samples.
    EXPECT_GT(compared, 20000u);
}

TEST_F(EffectRackTest, PendingSamplesCarryOverBetweenShortBlocks)
{
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 2, 2);
    rack->reset();
    // The FIFO starts as if a full block were already waiting, which is what lets the first short
    // call be answered at once.
    EXPECT_EQ(rack->adapterFill(), 16);
    const StereoSignal in = noise(10, 3);
    std::vector<int32_t> pending;
    for (int call = 0; call < 3; ++call) {
        StereoSignal out = silence(10);
        const float* ins[2] = {in.left.data(), in.right.data()};
        float* outs[2] = {out.left.data(), out.right.data()};
        rack->processHost(outs, ins, 10, false, nullptr, 0);
        pending.push_back(rack->adapterPending());
        EXPECT_EQ(rack->adapterPending() + rack->adapterFill(), 16);
    }
    // Each call hands out 10 samples, and another block of 16 is added when too few are left: 16 -
    // 10 = 6, then 6 + 16 - 10 = 12, then 12 - 10 = 2.
    EXPECT_EQ(pending, (std::vector<int32_t>{6, 12, 2}));
}

TEST_F(EffectRackTest, LongHostBlocksAreSplitInternally)
{
    auto oneCall = makeTwentySlotRack();
    auto pieces = makeTwentySlotRack();
    const StereoSignal in = noise(2 * EffectRack::kFifoLength + 1000, 11);  // not a multiple of 16
    const StereoSignal a = runHost(*oneCall, in, int32_t(in.left.size()));
    // 1000 is no multiple of 16 either, so both racks go through the FIFO and can be compared
    // without a shift.
    const StereoSignal b = runHost(*pieces, in, 1000);
    for (size_t n = 0; n < in.left.size(); ++n)
        ASSERT_EQ(a.left[n], b.left[n]) << n;

    // A long block that is a multiple of 16 stays in place.
    auto direct = makeTwentySlotRack();
    runHost(*direct, noise(40000, 12), 40000);
    EXPECT_TRUE(direct->adapterDirect());
}

// A 16-bit PCM WAV file of one channel.
void writeWav(const std::string& path, const std::vector<float>& samples, uint32_t rate)
{
    std::vector<uint8_t> bytes;
    // Writes the low bytes of v, lowest first, as WAV wants them whatever the machine's own order:
    // 44100 becomes 44 AC 00 00 in hex.
    auto put = [&](uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    const auto dataBytes = uint32_t(samples.size() * 2);
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The size that follows RIFF leaves out the first 8 bytes of the file: 44 bytes of header less
    // 8 is 36, plus the samples.
    put(36 + dataBytes, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);  // PCM
    // One channel; the byte rate, the 2 bytes per frame and the 16 bits below all follow from that
    // and have to change with it.
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (float s : samples) {
        // Clamped before scaling, because a sample beyond full scale would not fit in 16 bits and
        // would wrap to the other sign. 0.5 becomes 16384.
        const auto v = int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put(uint16_t(v), 2);
    }
    testsupport::writeBytes(path, bytes);
}

// sox's RMS level in dB of a file, the first half second left out.
double soxRmsDb(const std::string& path)
{
    // The null output makes sox analyse without writing a file. The statistics go to standard
    // error, so that is joined to the output that is captured.
    const auto result = testsupport::runCommand("sox " + testsupport::shellQuote(path)
                                                + " -n trim 0.5 stats 2>&1");
    const std::string key = "RMS lev dB";
    const size_t at = result.output.find(key);
    // Records the failure with sox's own text; the return below then keeps substr from being
    // called with a position that does not exist.
    EXPECT_NE(at, std::string::npos) << result.output;
    if (at == std::string::npos)
        return 0.0;
    // stod skips the blanks after the label and stops behind the first number, which is enough for
    // files of one channel.
    return std::stod(result.output.substr(at + key.size()));
}

TEST_F(EffectRackTest, OutputLevelOfMinus6DbMeasuredBySox)
{
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox is not installed";
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 2, 2);
    rack->reset();
    // No settling is needed here: the ramp to the new level falls into the half second that
    // soxRmsDb leaves out.
    setGlobal(*rack, kGlobalOutLevel, -6.0f);

    StereoSignal in = silence(2 * 44100);
    for (size_t n = 0; n < in.left.size(); ++n)
        in.left[n] = in.right[n] = 0.5f * std::sin(2.0 * M_PI * 1000.0 * double(n) / 44100.0);
    const StereoSignal out = runHost(*rack, in, 512);

    testsupport::TempDir dir;
    writeWav(dir.file("in.wav"), in.left, 44100);
    writeWav(dir.file("out.wav"), out.left, 44100);
    // Both files go through the same 16-bit writer and the same measurement, so the difference
    // leaves the rack's gain.
    const double change = soxRmsDb(dir.file("out.wav")) - soxRmsDb(dir.file("in.wav"));
    EXPECT_NEAR(change, -6.0, 0.05);
}

TEST_F(EffectRackTest, WithoutEnginesTheOutputIsTheInputThroughItsLevels)
{
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 2, 2);
    rack->reset();
    setGlobal(*rack, kGlobalInLevel, 6.0f);
    setGlobal(*rack, kGlobalInRail, -12.0f);
    setGlobal(*rack, kGlobalOutLevel, 3.0f);
    settle(*rack);
    const StereoSignal in = noise(4096, 5);
    const StereoSignal out = runHost(*rack, in, 256);
    // Levels in a row multiply, so their decibels add: -3 dB, a factor of about 0.708.
    const float gain = std::pow(10.0f, (6.0f - 12.0f + 3.0f) / 20.0f);
    for (size_t n = 0; n < in.left.size(); ++n) {
        // Plus the noise floor of the inputs and of the aux 2 return, about
        // 1e-10.
        ASSERT_NEAR(out.left[n], in.left[n] * gain, 1e-6f) << n;
        ASSERT_NEAR(out.right[n], in.right[n] * gain, 1e-6f) << n;
    }
}

// A rack with nothing to do but its levels runs a host block in one pass
// rather than 16 samples at a time; a rack handed a side-chain (which no
// engine here reads) always takes the block path. Both must give every
// sample and every meter the same, through start-up ramps, settled levels,
// a level changed while playing, and inputs that are not numbers.
TEST_F(EffectRackTest, ARackWithNothingToDoPassesThroughSampleForSampleAsItsBlocksWould)
{
    // One setup of the rack and of the host's calls. expectPass says whether the one-pass route
    // should be taken at all; an open send, for example, rules it out.
    struct Case
    {
        const char* name;
        int32_t inputs;
        int32_t block;
        std::vector<std::pair<int32_t, float>> globals;  // kind, value
        std::vector<std::pair<int32_t, float>> pans;     // kind, position
        bool outMono;
        bool passedBySlots;  // the empty effect, and a switched-off engine, in slots
        bool nonFinite;
        bool expectPass;
        bool inPlace = false;  // the host's outputs are its inputs, one float off 16-byte alignment
    };
    const std::vector<Case> cases = {
        {"defaults", 2, 64, {}, {}, false, false, false, true},
        {"levels", 2, 256, {{kGlobalInLevel, 4.5f}, {kGlobalInRail, -7.0f}, {kGlobalOutLevel, -2.0f},
                            {kGlobalAux1Level, -3.0f}, {kGlobalAux2Level, 2.0f}}, {}, false, false, false, true},
        {"pans", 2, 128, {}, {{43, 0.2f}, {45, 0.9f}, {47, 0.35f}}, false, false, false, true},
        {"mono input", 1, 64, {{kGlobalOutLevel, -5.0f}}, {{43, 0.7f}}, false, false, false, true},
        {"mono output", 2, 512, {{kGlobalInLevel, -1.0f}}, {{43, 0.1f}}, true, false, false, true},
        {"slots passed by", 2, 64, {{kGlobalInRail, 3.0f}}, {}, false, true, false, true},
        {"not numbers", 2, 64, {{kGlobalOutLevel, -4.0f}}, {}, false, false, true, true},
        {"open send", 2, 64, {{kGlobalAux1Send, -6.0f}}, {}, false, false, false, false},
        {"long blocks in place", 2, EffectRack::kMaxHostChunk + 32, {{kGlobalInLevel, -2.5f}},
         {{43, 0.6f}, {45, 0.3f}}, false, false, false, true, true},
        {"not numbers in place", 2, 128, {{kGlobalAux2Level, -1.0f}}, {}, false, false, true, true, true},
    };
    // The stereo loop has a version for each instruction set; both must give
    // what the block path gives.
    const bool hadAvx2 = passthroughrun::usesAvx2();
    for (const bool avx2 : {false, true})
    for (const Case& c : cases) {
        // Tried for each case, but the break leaves just the inner loop. AVX2 comes last, so the
        // outer loop ends right after it.
        if (!passthroughrun::useAvx2(avx2))
            break;  // no AVX2 on this processor
        SCOPED_TRACE(std::string(c.name) + (avx2 ? " (AVX2)" : " (SSE2)"));
        // Two racks set up alike: the first is free to pass through, the second is held to the
        // block path by a side-chain.
        std::unique_ptr<EffectRack> racks[2];
        for (auto& rack : racks) {
            rack = std::make_unique<EffectRack>();
            rack->setFormat(48000.0f, c.inputs, 2);
            if (c.passedBySlots) {
                // Slots that are filled but have nothing to run: the dummy effect in two rows and
                // an engine inserted switched off in a third. They must not keep the rack from
                // passing through.
                rack->insertEngine(kDummyEffectId, EffectRack::kInputRow, 0, false, nullptr);
                rack->insertEngine(182, EffectRack::kAux2Row, 0, true, nullptr);
                rack->insertEngine(kDummyEffectId, EffectRack::kOutputRow, 0, false, nullptr);
            }
            // After the engines are in and before the levels are set, so the start-up ramps are
            // part of what is compared.
            rack->reset();
            for (const auto& [kind, value] : c.globals)
                setGlobal(*rack, kind, value);
            for (const auto& [kind, position] : c.pans)
                rack->setParameterNormalized(EffectRack::kInputRow, EffectRack::kRackSlot, kind, position, 0);
            if (c.outMono)
                rack->setParameter(EffectRack::kOutputRow, EffectRack::kRackSlot, EffectRack::kIndexMono, 1.0f, 0);
        }
        StereoSignal in = noise(48000, 11);
        // The step of 997 leaves 5 when divided by 16, so the quiet samples move through all
        // places of a block instead of hitting the same one.
        for (size_t n = 0; n < in.left.size(); n += 997)
            in.left[n] *= 1e-7f;  // quiet samples, where the noise floor shows
        if (c.nonFinite) {
            in.left[30000] = std::nanf("");
            in.right[30100] = INFINITY;
        }
        // Zeros add nothing to the sound; being handed over is what counts.
        const std::vector<float> sidechain(in.left.size(), 0.0f);
        StereoSignal outs[2];
        std::vector<float> peaks[2];
        for (int r = 0; r < 2; ++r) {
            StereoSignal buffers;
            // One float of offset moves the host's pointers off a 16-byte boundary, which a loop
            // written for aligned loads and stores would not survive.
            const size_t shift = c.inPlace ? 1 : 0;
            buffers.left.assign(in.left.size() + shift, 0.0f);
            buffers.right.assign(in.left.size() + shift, 0.0f);
            if (c.inPlace) {
                std::copy(in.left.begin(), in.left.end(), buffers.left.begin() + 1);
                std::copy(in.right.begin(), in.right.end(), buffers.right.begin() + 1);
            }
            for (size_t at = 0; at < in.left.size(); at += size_t(c.block)) {
                // The last call takes what is left: with blocks of 256, the final one has 128
                // samples.
                const auto count = int32_t(std::min<size_t>(size_t(c.block), in.left.size() - at));
                if (at == 24000) {  // levels changed while playing: a ramp, then settled again
                    setGlobal(*racks[r], kGlobalOutLevel, -9.0f);
                    setGlobal(*racks[r], kGlobalAux1Level, 5.0f);
                }
                float* o[2] = {buffers.left.data() + shift + at, buffers.right.data() + shift + at};
                const float* ins[2] = {in.left.data() + at, in.right.data() + at};
                // Each rack gets its own copy of the input in buffers, because processing in place
                // overwrites it as it goes.
                if (c.inPlace) {
                    ins[0] = o[0];
                    ins[1] = o[1];
                }
                const float* side[1] = {sidechain.data() + at};
                racks[r]->processHost(o, ins, count, false, r == 0 ? nullptr : side, r == 0 ? 0 : 1);
                // A read clears the meter, so both racks have to be read after the same calls for
                // their lists to match.
                if (at % 4096 == 0)
                    for (int32_t p = 0; p < EffectRack::kPeakCount; ++p)
                        peaks[r].push_back(racks[r]->readRackPeakDb(p));
            }
            outs[r].left.assign(buffers.left.begin() + shift, buffers.left.end());
            outs[r].right.assign(buffers.right.begin() + shift, buffers.right.end());
        }
        // Confirms that the second rack really took the other route; otherwise the comparison
        // would be between two equal paths.
        EXPECT_EQ(racks[1]->blocksPassedThrough(), 0u);
        // More than half rather than all, since blocks with a ramp still running may take the
        // block path.
        if (c.expectPass)
            EXPECT_GT(racks[0]->blocksPassedThrough(), racks[0]->blocksProcessed() / 2);
        else
            EXPECT_EQ(racks[0]->blocksPassedThrough(), 0u);
        EXPECT_EQ(racks[0]->nonFiniteInputSamples(), racks[1]->nonFiniteInputSamples());
        EXPECT_EQ(racks[0]->nonFiniteInputSamples(), c.nonFinite ? 2u : 0u);
        // Compares bits, not values: a difference between 0 and -0 would show, and a NaN equals
        // itself if its bits agree.
        EXPECT_EQ(0, std::memcmp(outs[0].left.data(), outs[1].left.data(), in.left.size() * sizeof(float)));
        EXPECT_EQ(0, std::memcmp(outs[0].right.data(), outs[1].right.data(), in.left.size() * sizeof(float)));
        EXPECT_EQ(peaks[0], peaks[1]);
    }
    // Gives later tests the loop they would have had. The checks above are EXPECT, not ASSERT, so
    // a failed one does not leave the test before this line.
    passthroughrun::useAvx2(hadAvx2);
}

TEST_F(EffectRackTest, InputModeOneFeedsBothSidesFromTheFirstInput)
{
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 2, 2);
    rack->reset();
    setGlobal(*rack, kGlobalMonoStereo, 1.0f);
    settle(*rack);
    StereoSignal in = noise(512, 9);
    // With the second input silent, whatever arrives on the right must have come from the first.
    std::fill(in.right.begin(), in.right.end(), 0.0f);
    const StereoSignal out = runHost(*rack, in, 64);
    for (size_t n = 0; n < in.left.size(); ++n)
        ASSERT_NEAR(out.right[n], in.left[n], 1e-6f) << n;
}

// The rack's tick counter: 20 s at 44.1 kHz from construction; a new format
// sets its rate and channels, and a reset counts 20 s at that rate.
TEST_F(EffectRackTest, ItsTickCounterFollowsTheFormatAndItsReset)
{
    auto rack = std::make_unique<EffectRack>();
    EXPECT_EQ(rack->tickCounter().countdown, 882000);
    rack->setFormat(48000.0f, 2, 2);
    EXPECT_EQ(rack->tickCounter().sampleRate, 48000.0f);
    EXPECT_EQ(rack->tickCounter().channels, 2);
    // Still 20 s at the old rate, 20 * 44100: the format alone does not restart the count. The
    // reset below makes it 20 * 48000 = 960000.
    EXPECT_EQ(rack->tickCounter().countdown, 882000);
    rack->reset();
    EXPECT_EQ(rack->tickCounter().countdown, 960000);
}

TEST_F(EffectRackTest, LowAndHighChangeNothingAudible)
{
    auto plain = makeTwentySlotRack();
    auto shaped = makeTwentySlotRack();
    setGlobal(*shaped, kGlobalLow, 9.0f);
    setGlobal(*shaped, kGlobalHigh, -9.0f);
    const StereoSignal in = noise(4096, 1);
    const StereoSignal a = runHost(*plain, in, 64);
    const StereoSignal b = runHost(*shaped, in, 64);
    // Exact equality, as the two settings must not touch the signal at all, while the position
    // below shows that they are stored nonetheless.
    EXPECT_EQ(a.left, b.left);
    EXPECT_NEAR(shaped->getNormalized(0, -1, kGlobalLow), 1.0f, 1e-6f);
}

// The level of a constant input after the ramps settle, through a rack whose
// sends and returns are at 0 dB: the input path and both returns add up.
float settledDcLevel(EffectRack& rack)
{
    settle(rack);
    // 25600 samples in calls of 64, of which just the last left one is returned, so that a ramp
    // started by a preceding change has ended by then.
    StereoSignal dc = silence(64 * 400);
    std::fill(dc.left.begin(), dc.left.end(), 0.1f);
    dc.right = dc.left;
    return runHost(rack, dc, 64).left.back();
}

TEST_F(EffectRackTest, SoloAndMuteChooseTheAudiblePaths)
{
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 2, 2);
    rack->reset();
    // Opens both sends and both returns, so that three equal paths reach the output and each is
    // worth 0.1 in the sums below.
    for (int32_t kind : {kGlobalAux1Send, kGlobalAux2Send, kGlobalAux1Level, kGlobalAux2Level})
        setGlobal(*rack, kind, 0.0f);
    EXPECT_NEAR(settledDcLevel(*rack), 0.3f, 1e-5f);
    setGlobal(*rack, kGlobalAux1Solo, 1.0f);
    EXPECT_NEAR(settledDcLevel(*rack), 0.1f, 1e-5f);  // only the aux 1 return
    // Mute wins over solo on its own bus, and the solo still keeps the other two paths silent.
    setGlobal(*rack, kGlobalAux1Mute, 1.0f);
    EXPECT_NEAR(settledDcLevel(*rack), 0.0f, 1e-6f);  // soloed and muted: nothing
    // The settings add up from step to step: aux 1 is still muted here, so two of the three paths
    // remain.
    setGlobal(*rack, kGlobalAux1Solo, 0.0f);
    EXPECT_NEAR(settledDcLevel(*rack), 0.2f, 1e-5f);  // input and aux 2
}

TEST_F(EffectRackTest, SilentSendsLeaveTheNoiseFloorOnTheirBus)
{
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 2, 2);
    // Stands on the aux 1 bus as a probe: the samples it keeps in memory show what the bus
    // carried, apart from what reaches the output.
    auto* engine = dynamic_cast<DelayEngine*>(rack->insertEngine(182, EffectRack::kAux1Row, 0, false, nullptr));
    ASSERT_NE(engine, nullptr);
    rack->reset();
    setGlobal(*rack, kGlobalAux1Send, -1000.0f);  // off
    runHost(*rack, noise(4096, 2), 64);
    float largest = 0.0f;
    for (float s : engine->memory[0])
        largest = std::max(largest, std::fabs(s));
    // Both bounds matter: a bus of plain zeros would fail the first, and signal leaking through
    // the closed send would fail the second.
    EXPECT_GT(largest, 0.0f);     // not zeros
    EXPECT_LT(largest, 1.1e-10f);  // the floor
}

TEST_F(EffectRackTest, GateSilencesQuietInput)
{
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 2, 2);
    rack->reset();
    setGlobal(*rack, kGlobalGateOnOff, 1.0f);
    setGlobal(*rack, kGlobalGateThresh, -20.0f);  // open above −16 dB, floor −22 dB
    settle(*rack);
    StereoSignal quiet = noise(44096, 4);  // whole blocks: the rack stays in place
    for (float& s : quiet.left)
        s *= 0.01f;  // about −46 dB
    quiet.right = quiet.left;
    const StereoSignal out = runHost(*rack, quiet, 64);
    // The first half second is left out, to give the gate time to close.
    for (size_t n = 44100 / 2; n < out.left.size(); ++n)
        ASSERT_LT(std::fabs(out.left[n]), 1e-8f) << n;

    // The same noise at full size, peaking near -6 dB and so above the opening level. It goes
    // through the same rack, whose gate must open again from its closed state; the last sample
    // alone is checked, well after that.
    const StereoSignal loud = noise(44096, 4);
    const StereoSignal passed = runHost(*rack, loud, 64);
    EXPECT_NEAR(passed.left.back(), loud.left.back(), 1e-3f);
}

TEST_F(EffectRackTest, LfoModulatesItsTargetAndStandsStillWithoutDepth)
{
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 2, 2);
    auto* engine = dynamic_cast<DelayEngine*>(rack->insertEngine(182, EffectRack::kInputRow, 0, false, nullptr));
    ASSERT_NE(engine, nullptr);
    rack->reset();
    rack->setParameterNormalized(0, 0, 0, 0.5f, 0);  // "Depth" at 0.5
    EXPECT_EQ(rack->getNormalized(0, 0, 0), 0.5f);
    setGlobal(*rack, kGlobalLfo1Waveform, 3.0f);  // saw
    setGlobal(*rack, kGlobalLfo1Speed, 10.0f);
    // Names the parameter to move by row, slot and index: here the first parameter of the engine
    // just inserted.
    const EffectRack::LfoTarget target{0, 0, 0};
    rack->setData(0, -1, 0, &target, 3);

    // Counting calls shows that the engine is left alone, which its value could not tell, as a
    // repeated 0.5 would look the same.
    const int callsBefore = engine->parameterCalls;
    settle(*rack, 100);  // depth 0: the LFO does not run
    EXPECT_EQ(engine->parameterCalls, callsBefore);

    setGlobal(*rack, kGlobalLfo1Depth, 100.0f);
    // With the saw at 0 the parameter lands exactly on its set position, so modulation begins
    // without a jump.
    settle(*rack, 1);  // the first step reads the saw at phase 0: value 0
    EXPECT_EQ(engine->values[0], 0.5f);
    settle(*rack, 50);
    EXPECT_NE(engine->values[0], 0.5f);
    EXPECT_EQ(rack->getNormalized(0, 0, 0), 0.5f);  // the store keeps the set position

    // Bound elsewhere or unbound, the old target goes back where it was set.
    rack->setParameterNormalized(0, 0, 1, 0.25f, 0);
    const EffectRack::LfoTarget other{0, 0, 1};
    rack->setData(0, -1, 0, &other, 3);
    // Checked before more blocks run, so it is the rebinding itself that puts the old target back.
    EXPECT_EQ(engine->values[0], 0.5f);
    settle(*rack, 20);
    EXPECT_NE(engine->values[1], -0.5f);
    // A target left at its defaults binds the LFO to nothing.
    const EffectRack::LfoTarget none{};
    rack->setData(0, -1, 0, &none, 3);
    // Position 0.25 on a range of -1 to 1 is -1 + 0.25 * 2 = -0.5.
    EXPECT_EQ(engine->values[1], -0.5f);  // "Offset" −1..1 at 0.25
    const int callsAfter = engine->parameterCalls;
    settle(*rack, 10);
    EXPECT_EQ(engine->parameterCalls, callsAfter);
}

TEST_F(EffectRackTest, SyncedLfoTakesItsPhaseFromTheSongPosition)
{
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 2, 2);
    auto* engine = dynamic_cast<DelayEngine*>(rack->insertEngine(182, EffectRack::kInputRow, 0, false, nullptr));
    rack->reset();
    // The middle of the range, so that at full depth the saw swings the parameter over the whole
    // of it, 0 to 1.
    rack->setParameterNormalized(0, 0, 0, 0.5f, 0);
    setGlobal(*rack, kGlobalLfo1Waveform, 3.0f);  // saw
    setGlobal(*rack, 19, 3.0f);                   // "LFO1 Sync Speed": one whole note
    setGlobal(*rack, 20, 1.0f);                   // "LFO1 Sync"
    setGlobal(*rack, kGlobalLfo1Depth, 100.0f);
    const EffectRack::LfoTarget target{0, 0, 0};
    rack->setData(0, -1, 0, &target, 3);
    struct Case
    {
        double beats;
        float value;  // the saw's value there, half a cycle before the phase
    };
    // A whole note lasts four beats: two beats in is half a cycle.
    for (const Case& c : {Case{0.0, -1.0f}, Case{2.0, 0.0f}, Case{3.0, 0.5f}, Case{6.0, 0.0f}}) {
        // Set ahead of the single step that reads it. The cases jump freely in song time, so the
        // phase cannot come from counting samples.
        rack->setSongPosition(c.beats);
        settle(*rack, 1);
        // The saw moves the parameter around its set position of 0.5 by half its range, so the
        // four cases give 0, 0.5, 0.75 and 0.5.
        EXPECT_NEAR(engine->values[0], 0.5f + 0.5f * c.value, 1e-4f) << c.beats;
    }
}

TEST_F(EffectRackTest, RackPeaksReadInDecibelsAndClear)
{
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 2, 2);
    rack->reset();
    settle(*rack);
    // Empties the meter of whatever settling left in it, so that the first reading below comes
    // from the two impulses.
    rack->readRackPeakDb(0);
    StereoSignal in = silence(64);
    in.left[5] = 0.5f;
    in.right[9] = 0.25f;
    runHost(*rack, in, 64);
    EXPECT_NEAR(rack->getMeter(0, -1, 1, 0, 0), -6.0206f, 1e-3f);
    // The two channels are metered apart: 0.25 on the right is -12.04 dB, although the left peaked
    // higher.
    EXPECT_NEAR(rack->getMeter(0, -1, 1, 1, 0), -12.0412f, 1e-3f);
    EXPECT_EQ(rack->getMeter(0, -1, 1, 0, 0), -10000.0f);  // read and cleared
    EXPECT_NEAR(rack->getMeter(0, -1, 2, 0, 0), -6.0206f, 1e-3f);
    EXPECT_EQ(rack->getMeter(0, -1, 4, 0, 2), -1000.0f);
    // An unknown meter number answers -1, which differs from both the empty and the silent
    // reading.
    EXPECT_EQ(rack->getMeter(0, -1, 9, 0, 0), -1.0f);
}

TEST_F(EffectRackTest, GlobalParametersConvertAndStorePositions)
{
    auto rack = std::make_unique<EffectRack>();
    EXPECT_EQ(rack->getNormalized(0, -1, 0), -1.0f);  // never set
    // The store must still read -1 on the next line, so asking for a conversion does not count as
    // setting the parameter.
    EXPECT_NEAR(rack->setParameter(0, -1, 0, 0.0f, 1), 0.5f, 1e-6f);  // convert only
    EXPECT_EQ(rack->getNormalized(0, -1, 0), -1.0f);
    EXPECT_NEAR(rack->setParameterNormalized(0, -1, 3, 0.0f, 0), -1000.0f, 1e-3f);  // "Out Level" off
    // 0 is a stored position like any other and has to stay distinct from the -1 of a parameter
    // not yet set.
    EXPECT_EQ(rack->getNormalized(0, -1, 3), 0.0f);
    EXPECT_EQ(rack->setParameter(0, -1, 48, 1.0f, 0), -1.0f);
    EXPECT_EQ(rack->getNormalized(0, -1, 64), -1.0f);
    // An empty slot refuses in the same way as an unknown global index, with -1, and needs no
    // engine to do so.
    EXPECT_EQ(rack->setParameter(1, 0, 0, 1.0f, 0), -1.0f);  // empty slot
    // Mono goes in through the parameter call and is read back as a slot property, so both have to
    // refer to the same setting.
    rack->setParameter(3, -1, EffectRack::kIndexMono, 1.0f, 0);
    EXPECT_EQ(rack->getSlotProperty(3, -1, EffectRack::kPropertyMono), 1.0f);
}

}  // namespace
