// The stepped block adapter under every block adapter: host buffers of any
// length give the same signal (straight, or 16 samples late once a length
// that is not a multiple of 16 came), long buffers included; and LatencyDelay.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "effects/dsp/LatencyDelay.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SteppedBlockAdapter.h"

namespace {

using dsp::SteppedBlockAdapter;

// A stand-in engine that keeps state across blocks: a running sum per
// channel (plus the channel number), so that a block run twice or skipped
// shows.
struct Accumulator
{
    // One sum per channel, so run takes at most four channels.
    double sum[4] = {};
    // Blocks processed so far; the difference across one host buffer tells how many blocks it
    // triggered.
    int32_t runs = 0;
    void run(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t channels)
    {
        ++runs;
        for (int32_t c = 0; c < channels; ++c)
            for (int n = 0; n < dsp::kBlockSize; ++n) {
                // Each output depends on all samples before it, yet stays bounded: a steady input
                // of 1 gives 1, 1.5, 1.75 and so on towards 2.
                sum[c] = sum[c] * 0.5 + in[c][n];
                out[c][n] = float(sum[c]) + float(c);
            }
    }
};

std::vector<float> ramp(size_t count, float offset)
{
    std::vector<float> v(count);
    // The period 977 shares no factor with the block size of 16, so repeats land at other places
    // within a block and a shifted block cannot pass unnoticed.
    for (size_t i = 0; i < count; ++i)
        v[i] = offset + float(i % 977) * 0.001f;
    return v;
}

// Feeds the input through the adapter in host buffers of the given lengths
// (cycled) and returns each channel's output.
std::vector<std::vector<float>> feedAdapter(SteppedBlockAdapter& adapter, Accumulator& engine,
                                            const std::vector<std::vector<float>>& input,
                                            const std::vector<int32_t>& lengths)
{
    const int32_t channels = int32_t(input.size());
    const size_t total = input[0].size();
    // The fill value lies outside anything the engine gives for these ramps, so a sample the
    // adapter never wrote shows up.
    std::vector<std::vector<float>> output(size_t(channels), std::vector<float>(total, -99.0f));
    size_t at = 0;
    for (size_t k = 0; at < total; ++k) {
        // The last piece is cut to what is left. Lengths must be positive, or the loop would not
        // advance.
        const size_t count = std::min(size_t(lengths[k % lengths.size()]), total - at);
        const float* ins[4];
        float* outs[4];
        for (int32_t c = 0; c < channels; ++c) {
            ins[c] = input[size_t(c)].data() + at;
            outs[c] = output[size_t(c)].data() + at;
        }
        // A true answer from begin or step means one block is ready: the engine must run exactly
        // once before the next step. When begin returns false, the buffer needed no engine run and
        // step is not called.
        if (adapter.begin(ins, outs, int32_t(count)))
            do
                engine.run(adapter.outputBlocks(), adapter.inputBlocks(), channels);
            while (adapter.step());
        at += count;
    }
    return output;
}

// The engine run on whole blocks of the input delayed by `delay` samples.
std::vector<std::vector<float>> reference(const std::vector<std::vector<float>>& input,
                                          int32_t delay)
{
    const int32_t channels = int32_t(input.size());
    const size_t total = input[0].size();
    Accumulator engine;
    std::vector<std::vector<float>> output(size_t(channels), std::vector<float>(total, 0.0f));
    for (size_t at = 0; at < total; at += dsp::kBlockSize) {
        dsp::SignalBuffer in[4], out[4];
        for (int32_t c = 0; c < channels; ++c)
            for (int n = 0; n < dsp::kBlockSize; ++n) {
                // Signed arithmetic, so that the first samples give a negative index instead of
                // wrapping. With a delay of 16, block 0 is all zeros and block 1 holds input
                // samples 0 to 15.
                const int64_t src = int64_t(at) + n - delay;
                in[c][n] = src >= 0 && size_t(src) < total ? input[size_t(c)][size_t(src)] : 0.0f;
            }
        engine.run(out, in, channels);
        for (int32_t c = 0; c < channels; ++c)
            for (int n = 0; n < dsp::kBlockSize && at + size_t(n) < total; ++n)
                output[size_t(c)][at + size_t(n)] = out[c][n];
    }
    return output;
}

TEST(SteppedBlockAdapterTest, AnyHostLengthsGiveTheSameSignal)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> lengths;
        int32_t delay;
    };
    // Each late case starts with a length that is not a multiple of 16, so its whole output is 16
    // late and one fixed delay describes it. The straight cases stay straight to the end because
    // the total, 120000 = 7500 · 16, leaves a last piece that is also a multiple of 16.
    const Case cases[] = {
        {"64", {64}, 0},
        {"16 and 4096", {16, 4096, 32}, 0},
        {"10", {10}, 16},
        {"10 then 64", {10, 64, 64, 64}, 16},
        {"1", {1}, 16},
        {"odd mix", {7, 100, 1, 15, 16, 17, 333}, 16},
        {"longer than the queue", {30001, 5, 50000}, 16},
        {"a queue-sized piece", {24561, 24576, 3}, 16},
    };
    for (const Case& c : cases) {
        const std::vector<std::vector<float>> input = {ramp(120000, 0.0f), ramp(120000, 0.3f)};
        // The adapter and the engine both carry state, so each case needs a fresh pair.
        SteppedBlockAdapter adapter(2);
        adapter.setChannels(2, 2);
        Accumulator engine;
        const auto output = feedAdapter(adapter, engine, input, c.lengths);
        const auto expected = reference(input, c.delay);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t n = 0; n < output[ch].size(); ++n)
                ASSERT_EQ(output[ch][n], expected[ch][n])
                    << c.name << " channel " << ch << " at " << n;
        // Input waiting for the engine and output waiting for the host add up to one block,
        // whichever path was taken.
        EXPECT_EQ(adapter.queued() + adapter.pending(), 16) << c.name;
    }
}

TEST(SteppedBlockAdapterTest, TenTenTwelveRunsTheEngineOnceOnceNever)
{
    SteppedBlockAdapter adapter(1);
    Accumulator engine;
    const std::vector<float> input = ramp(32, 1.0f);
    std::vector<float> output(32);
    const int32_t lengths[] = {10, 10, 12};
    // The queue starts with 16 zeros. The first 10 run them: 10 samples go out, 6 stay pending, 10
    // are queued. The next 10 use those 6 and need 4 more, so a second run leaves 12 pending and 4
    // queued. The last 12 are served from pending alone, which leaves 16 queued.
    const int32_t runs[] = {1, 1, 0};
    size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        const float* in = input.data() + at;
        float* out = output.data() + at;
        const int32_t before = engine.runs;
        if (adapter.begin(&in, &out, lengths[k]))
            do
                engine.run(adapter.outputBlocks(), adapter.inputBlocks(), 1);
            while (adapter.step());
        EXPECT_EQ(engine.runs - before, runs[k]) << k;
        at += size_t(lengths[k]);
    }
    // The first 16 outputs answer the queue's 16 zeros.
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(output[size_t(n)], 0.0f);
    // The lengths add up to 32, a multiple of 16, but the adapter stays on the late path until
    // reset.
    EXPECT_FALSE(adapter.directAllowed());
    EXPECT_EQ(adapter.pending(), 0);
    // reset: the straight path again, from silence.
    adapter.reset();
    EXPECT_TRUE(adapter.directAllowed());
    EXPECT_EQ(adapter.queued(), 16);
}

TEST(LatencyDelayTest, DelaysEveryChannelAcrossBuffersOfAnyLength)
{
    // No delay, one sample, both sides of the block size, and 32, the longest the line accepts.
    for (int32_t delay : {0, 1, 15, 16, 17, 32}) {
        dsp::LatencyDelay line;
        line.setChannels(2);
        line.setDelay(delay);
        const std::vector<float> a = ramp(700, 1.0f), b = ramp(700, -2.0f);
        // The second channel runs in place: its output overwrites its input, so the line must save
        // samples before writing over them. b stays untouched for the comparison.
        std::vector<float> outA(700), inPlace = b;
        // Pieces of 1 and 5 are shorter than most of the delays, so the history has to build up
        // over several calls; 40 and 100 are longer than any of them.
        const int32_t lengths[] = {16, 5, 40, 1, 32, 33, 100};
        size_t at = 0;
        for (int k = 0; at < a.size(); ++k) {
            const size_t count = std::min(size_t(lengths[k % 7]), a.size() - at);
            const float* ins[2] = {a.data() + at, inPlace.data() + at};
            float* outs[2] = {outA.data() + at, inPlace.data() + at};
            line.process(outs, ins, int32_t(count));
            at += count;
        }
        for (size_t n = 0; n < a.size(); ++n) {
            const float expectA = n >= size_t(delay) ? a[n - size_t(delay)] : 0.0f;
            const float expectB = n >= size_t(delay) ? b[n - size_t(delay)] : 0.0f;
            ASSERT_EQ(outA[n], expectA) << delay << " " << n;
            ASSERT_EQ(inPlace[n], expectB) << delay << " " << n;
        }
    }
}

TEST(LatencyDelayTest, ThirtyTwoSamplesOfDelayGiveTheOldestSixteenFirst)
{
    dsp::LatencyDelay line;
    line.setDelay(32);
    std::vector<float> first(32), out(16);
    std::iota(first.begin(), first.end(), 1.0f);
    const float* in = first.data();
    float* o = out.data();
    std::vector<float> sink(32);
    float* s = sink.data();
    line.process(&s, &in, 32);  // history now 1..32
    const std::vector<float> zeros(16, 0.0f);
    const float* z = zeros.data();
    // 16 zeros push out samples 1 to 16, while 17 to 32 remain in the history.
    line.process(&o, &z, 16);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(out[size_t(n)], float(n + 1));
    // A delay above the maximum is capped at 32.
    line.setDelay(99);
    EXPECT_EQ(line.delay(), 32);
    line.clear();
    // Zeros come out only if clear emptied the history and kept the delay: with no delay, 1 to 16
    // would come straight through.
    line.process(&o, &in, 16);
    EXPECT_EQ(out, zeros);
}

}  // namespace
