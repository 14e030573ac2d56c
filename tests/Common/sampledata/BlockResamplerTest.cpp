#include "sampledata/BlockResampler.h"
#include "sampledata/Silence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Runs a resampler block by block over `input` (zero beyond its end) and
// returns `outFrames` output frames.
std::vector<float> runBlocks(BlockResampler& r, const std::vector<float>& input, uint32_t outFrames,
                             uint32_t blockFrames)
{
    std::vector<float> out(outFrames);
    size_t consumed = 0;
    std::vector<float> block;
    for (uint32_t done = 0; done < outFrames;) {
        const uint32_t n = std::min(blockFrames, outFrames - done);
        const uint32_t m = r.inputFramesFor(n);
        block.assign(m, 0.0f);
        for (uint32_t i = 0; i < m && consumed + i < input.size(); ++i)
            block[i] = input[consumed + i];
        r.process(block.data(), m, out.data() + done, n);
        consumed += m;
        done += n;
    }
    return out;
}

}  // namespace

TEST(BlockResampler, RatioCloseToOneSnapsToExactlyOne)
{
    BlockResampler r(2);
    r.setRatio(1.0 + 0.9e-5);
    EXPECT_EQ(r.ratio(), 1.0);
    r.setRatio(1.0 + 1.1e-5);
    EXPECT_NE(r.ratio(), 1.0);
    r.setRatio(48000.0 / 44100.0);
    EXPECT_DOUBLE_EQ(r.ratio(), 48000.0 / 44100.0);
}

TEST(BlockResampler, RatioOneCopiesSamplesExactlyInEveryMode)
{
    std::vector<float> input(5000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(std::sin(i * 0.3) * 0.7 + (i % 7) * 0.01);
    for (int mode = 0; mode < 3; ++mode) {
        BlockResampler r(mode);
        r.setRatio(1.0);
        const auto out = runBlocks(r, input, 4000, 333);
        for (uint32_t i = 0; i < 4000; ++i)
            ASSERT_EQ(out[i], input[i]) << "mode " << mode << " frame " << i;
    }
}

TEST(BlockResampler, ToneKeepsItsFrequencyAcrossRatesWithModeAccuracy)
{
    // A 1 kHz tone at 44.1 kHz resampled to 48 kHz and to 32 kHz, compared
    // with the same tone computed at the output rate.
    struct Case
    {
        int mode;
        double outRate;
        double tolerance;
    };
    const Case cases[] = {{0, 48000, 2e-2}, {1, 48000, 2e-3}, {2, 48000, 2e-4},
                          {0, 32000, 2e-2}, {1, 32000, 2e-3}, {2, 32000, 2e-4}};
    const double inRate = 44100, f = 1000;
    std::vector<float> input(20000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(0.5 * std::sin(2 * M_PI * f * i / inRate));
    for (const auto& c : cases) {
        BlockResampler r(c.mode);
        r.setRatio(c.outRate / inRate);
        const auto out = runBlocks(r, input, 12000, 512);
        double worst = 0;
        for (uint32_t j = 64; j < 12000; ++j)
            worst = std::max(worst, std::abs(out[j] - 0.5 * std::sin(2 * M_PI * f * j / c.outRate)));
        EXPECT_LT(worst, c.tolerance) << "mode " << c.mode << " rate " << c.outRate;
    }
}

TEST(BlockResampler, BlockSizeDoesNotChangeTheOutput)
{
    std::vector<float> input(30000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(std::sin(i * 0.0123) + 0.3 * std::sin(i * 0.91));
    // Blocks shorter than the sinc's taps read windows that straddle the
    // carried frames and the new input in every block.
    for (int mode = 0; mode < 3; ++mode) {
        for (double ratio : {44100.0 / 96000.0, 48000.0 / 44100.0}) {
            BlockResampler a(mode);
            a.setRatio(ratio);
            const auto one = runBlocks(a, input, 10000, 10000);
            for (uint32_t blockFrames : {1u, 5u, 64u, 333u}) {
                BlockResampler b(mode);
                b.setRatio(ratio);
                const auto many = runBlocks(b, input, 10000, blockFrames);
                for (uint32_t i = 0; i < 10000; ++i)
                    ASSERT_NEAR(one[i], many[i], 1e-6)
                        << "mode " << mode << " ratio " << ratio << " block " << blockFrames << " frame " << i;
            }
        }
    }
}

TEST(BlockResampler, SixteenFrameModeAsksForWholeGroupsAndStaysInStep)
{
    BlockResampler r(2);
    r.setRatio(44100.0 / 48000.0);
    uint64_t consumed = 0, produced = 0;
    std::vector<float> in(4096, 0.0f), out(4096);
    for (int block = 0; block < 500; ++block) {
        const uint32_t n = 128 + block % 7;
        const uint32_t m = r.inputFramesFor(n);
        EXPECT_EQ(m % 16, 0u);
        r.process(in.data(), m, out.data(), n);
        consumed += m;
        produced += n;
    }
    // Consumed input matches produced output at the ratio, within one group
    // plus the look-ahead.
    EXPECT_NEAR(double(consumed), produced * 48000.0 / 44100.0, 16 + 8 + 1);
}

TEST(BlockResampler, CopiedPositionConsumesTheSameInputAsTheOriginal)
{
    BlockResampler a(2), b(2);
    a.setRatio(0.7);
    b.setRatio(0.7);
    std::vector<float> in(4096, 0.25f), out(4096);
    for (int i = 0; i < 5; ++i)
        a.process(in.data(), a.inputFramesFor(100), out.data(), 100);
    b.copyPosition(a);
    for (int i = 0; i < 20; ++i) {
        const uint32_t n = 50 + i;
        ASSERT_EQ(a.inputFramesFor(n), b.inputFramesFor(n));
        const uint32_t m = a.inputFramesFor(n);
        a.process(in.data(), m, out.data(), n);
        b.process(in.data(), m, out.data(), n);
    }
    EXPECT_NEAR(out[60], 0.25f, 1e-3);   // b has left its silent start behind
}

// Resamplers share the windowed-sinc tables of one cut-off: a table made for
// one cut-off never serves another. A 21 kHz tone at 44.1 kHz goes through
// upsampling to 48 kHz; downsampling to 32 kHz (cut-off below 16 kHz) takes it
// out, whichever resamplers were made before and whatever ratio they had.
TEST(BlockResampler, EachCutOffKeepsItsOwnTable)
{
    std::vector<float> input(20000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(0.5 * std::sin(2 * M_PI * 21000.0 * double(i) / 44100.0));
    auto rms = [](const std::vector<float>& v) {
        double sum = 0.0;
        for (size_t j = 1000; j < v.size(); ++j)
            sum += double(v[j]) * v[j];
        return std::sqrt(sum / double(v.size() - 1000));
    };
    BlockResampler down(2);
    down.setRatio(32000.0 / 44100.0);
    const auto removed = runBlocks(down, input, 12000, 256);
    BlockResampler up(2);
    up.setRatio(48000.0 / 44100.0);
    const auto kept = runBlocks(up, input, 12000, 256);
    EXPECT_LT(rms(removed), 0.05);
    EXPECT_GT(rms(kept), 0.2);   // near the input Nyquist frequency: a little lower

    BlockResampler turned(2);   // made with cut-off 1, then turned down
    turned.setRatio(48000.0 / 44100.0);
    turned.setRatio(32000.0 / 44100.0);
    EXPECT_EQ(runBlocks(turned, input, 12000, 256), removed);
    BlockResampler back(2);     // and a later one at 48 kHz again
    back.setRatio(32000.0 / 44100.0);
    back.setRatio(48000.0 / 44100.0);
    EXPECT_EQ(runBlocks(back, input, 12000, 256), kept);
}

// A pair in step gives what two resamplers give on their own, bit for bit,
// block after block; a pair out of step is resampled channel by channel.
TEST(BlockResampler, PairsGiveWhatTwoResamplersGive)
{
    std::vector<float> left(30000), right(30000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = float(0.6 * std::sin(i * 0.07) + 0.2 * std::sin(i * 1.3));
        right[i] = float(0.5 * std::cos(i * 0.011) - 0.3 * std::sin(i * 2.1));
    }
    for (double ratio : {48000.0 / 44100.0, 32000.0 / 44100.0, 2.0}) {
        for (bool inStep : {true, false}) {
            BlockResampler a(2), b(2), pa(2), pb(2);
            for (BlockResampler* r : {&a, &b, &pa, &pb})
                r->setRatio(ratio);
            std::vector<float> oa, ob, opa, opb, block;
            auto feed = [&](BlockResampler& r, const std::vector<float>& in, size_t at, uint32_t m) {
                (void)r;
                block.assign(m + 1, 0.0f);   // never empty: its data is a real buffer
                for (uint32_t i = 0; i < m && at + i < in.size(); ++i)
                    block[i] = in[at + i];
                return block;
            };
            if (!inStep) {   // one block more on one side: another phase
                std::vector<float> skip(64);
                const auto first = feed(b, right, 0, b.inputFramesFor(64));
                b.process(first.data(), uint32_t(first.size()), skip.data(), 64);
                pb.process(first.data(), uint32_t(first.size()), skip.data(), 64);
            }
            EXPECT_EQ(pa.inStepWith(pb), inStep);
            size_t consumedA = 0, consumedB = inStep ? 0 : size_t(b.inputFramesFor(64));
            uint32_t sizes[] = {64, 256, 17, 1000, 3};
            for (int k = 0; k < 40; ++k) {
                const uint32_t n = sizes[k % 5];
                const uint32_t m = a.inputFramesFor(n);   // one input length for both, as the instrument gives
                const auto inA = feed(a, left, consumedA, m);
                const auto inB = feed(b, right, consumedB, m);
                std::vector<float> outA(n), outB(n), outPA(n), outPB(n);
                a.process(inA.data(), m, outA.data(), n);
                b.process(inB.data(), m, outB.data(), n);
                pa.processPair(pb, inA.data(), inB.data(), m, outPA.data(), outPB.data(), n);
                oa.insert(oa.end(), outA.begin(), outA.end());
                ob.insert(ob.end(), outB.begin(), outB.end());
                opa.insert(opa.end(), outPA.begin(), outPA.end());
                opb.insert(opb.end(), outPB.begin(), outPB.end());
                consumedA += m;
                consumedB += m;
            }
            ASSERT_GT(oa.size(), 500u);
            EXPECT_EQ(opa, oa) << "ratio " << ratio << (inStep ? " in step" : " out of step");
            EXPECT_EQ(opb, ob) << "ratio " << ratio << (inStep ? " in step" : " out of step");
            EXPECT_EQ(pa.inStepWith(pb), inStep && a.inStepWith(b));
        }
    }
}

// Silence between two stretches of signal: blocks that find only silence
// (in their input and in what they carried) give silence and move the read
// position on as the full loop does, so the signal after them lands where one
// long block puts it; a pair gives what two resamplers give.
TEST(BlockResampler, SilenceBetweenSignalsResamplesAsOneLongBlock)
{
    std::vector<float> input(12000, 0.0f), other(12000, 0.0f);
    for (size_t i = 0; i < input.size(); ++i) {
        const bool sounding = i < 2000 || i >= 7000;
        input[i] = sounding ? float(std::sin(i * 0.05) + 0.3 * std::sin(i * 0.77)) : 0.0f;
        other[i] = i < 4000 || i >= 9000 ? float(0.5 * std::cos(i * 0.031)) : 0.0f;
    }
    for (double ratio : {48000.0 / 44100.0, 44100.0 / 96000.0}) {
        BlockResampler one(2), blocks(2);
        one.setRatio(ratio);
        blocks.setRatio(ratio);
        const uint32_t outFrames = uint32_t(10000 * ratio);
        const auto whole = runBlocks(one, input, outFrames, outFrames);
        const auto cut = runBlocks(blocks, input, outFrames, 64);
        for (uint32_t i = 0; i < outFrames; ++i)
            ASSERT_NEAR(cut[i], whole[i], 1e-6) << "ratio " << ratio << " frame " << i;
        // Well inside the silence: exactly silent.
        for (uint32_t i = uint32_t(2100 * ratio); i < uint32_t(6900 * ratio); ++i)
            ASSERT_EQ(cut[i], 0.0f) << "ratio " << ratio << " frame " << i;

        BlockResampler a(2), b(2), pa(2), pb(2);
        for (BlockResampler* r : {&a, &b, &pa, &pb})
            r->setRatio(ratio);
        size_t consumed = 0;
        for (uint32_t done = 0; done < outFrames; done += 64) {
            const uint32_t m = a.inputFramesFor(64);
            std::vector<float> inA(m + 1, 0.0f), inB(m + 1, 0.0f);
            for (uint32_t k = 0; k < m && consumed + k < input.size(); ++k) {
                inA[k] = input[consumed + k];
                inB[k] = other[consumed + k];
            }
            std::vector<float> outA(64), outB(64), outPA(64), outPB(64);
            a.process(inA.data(), m, outA.data(), 64);
            b.process(inB.data(), m, outB.data(), 64);
            pa.processPair(pb, inA.data(), inB.data(), m, outPA.data(), outPB.data(), 64);
            ASSERT_EQ(outPA, outA) << "ratio " << ratio << " block at " << done;
            ASSERT_EQ(outPB, outB) << "ratio " << ratio << " block at " << done;
            consumed += m;
        }
        EXPECT_TRUE(pa.inStepWith(pb));
    }
}

// Only zeros (of either sign) are silence, wherever the first other value
// stands: inside the sixteen-sample steps or in the rest after them.
TEST(Silence, OnlyZerosOfEitherSignAreSilent)
{
    EXPECT_TRUE(silentSamples(nullptr, 0));
    for (int frames = 1; frames <= 40; ++frames) {
        std::vector<float> block(size_t(frames), 0.0f);
        EXPECT_TRUE(silentSamples(block.data(), frames)) << frames;
        block[size_t(frames) / 2] = -0.0f;
        EXPECT_TRUE(silentSamples(block.data(), frames)) << frames;
        for (int at = 0; at < frames; ++at)
            for (float value : {1e-40f, -0.25f, std::nanf("")}) {
                std::vector<float> sounding(size_t(frames), 0.0f);
                sounding[size_t(at)] = value;
                ASSERT_FALSE(silentSamples(sounding.data(), frames)) << value << " at " << at << " of " << frames;
                ASSERT_TRUE(silentSamples(sounding.data(), at)) << "before " << at;
            }
    }
}
