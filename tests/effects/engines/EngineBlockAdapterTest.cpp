// EngineBlockAdapter and BlockAdapter around real and recording engines: no
// delay for host buffers of whole blocks, 16 samples for good after any
// other length, the latency they report, the anti-denormal block on the main
// inputs only, forwarding, and long host buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/dsp/AntiDenormalNoise.h"
#include "effects/engines/adapters/BlockAdapter.h"
#include "effects/engines/adapters/EngineBlockAdapter.h"
#include "effects/dsp/BlockMath.h"
#include "tests/effects/engines/EqTestSupport.h"
#include "effects/engines/eq/ParametricEqEngine.h"

namespace engine_block_adapter_test {

namespace {

// Passes its main inputs through and keeps the last blocks it was given.
class RecordingEngine : public EffectEngine
{
public:
    // Counted so the tests can see that an adapter's reset reaches the engine; the channel counts
    // and the recorded blocks stay as they were.
    int32_t reset() override
    {
        ++resets;
        return 0;
    }
    // The counts given here steer process(). They cover the main channels only, as the side
    // chain's arrive with each call.
    void setSampleRate(float rate, int32_t in, int32_t out) override
    {
        sampleRate = rate;
        inputs = in;
        outputs = out;
    }
    float setParameterNormalized(int32_t, float normalized, int32_t) override { return normalized; }
    // The fixed 0.25 differs from the values passed in, so a caller that gets it back knows the
    // result came from the engine and was not echoed by the adapter.
    float setParameter(int32_t index, float value, int32_t) override
    {
        lastIndex = index;
        lastValue = value;
        return 0.25f;
    }
    // Main and side-chain inputs are recorded one after the other, so together they must fit the
    // four slots of lastIn. An output without a main input of its own repeats the first one: with
    // one input and two outputs, both carry input 0, never the side chain.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechain) override
    {
        ++calls;
        sidechainSeen = sidechain;
        for (int32_t c = 0; c < inputs + sidechain; ++c)
            lastIn[c] = in[c];
        for (int32_t c = 0; c < outputs; ++c)
            out[c] = in[c < inputs ? c : 0];
    }

    int32_t calls = 0, resets = 0, inputs = 2, outputs = 2, sidechainSeen = -1, lastIndex = -1;
    float sampleRate = 0.0f, lastValue = 0.0f;
    dsp::SignalBuffer lastIn[4];
};

// A slow sine of amplitude 0.5 around the offset; different offsets keep the two channels apart,
// so swapped channels would show.
std::vector<float> signal(size_t count, float offset)
{
    std::vector<float> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = offset + 0.5f * std::sin(0.05f * float(i));
    return v;
}

// Runs stereo input through the adapter in host buffers of the given lengths.
template <class Adapter>
std::vector<std::vector<float>> runHost(Adapter& adapter, const std::vector<std::vector<float>>& in,
                                        const std::vector<int32_t>& lengths)
{
    // The lengths are used in rotation and the last buffer is cut to what remains: 4000 samples in
    // buffers of 64 end with one of 32. Each length must be above zero, or the loop would not
    // advance.
    const size_t total = in[0].size();
    std::vector<std::vector<float>> out(2, std::vector<float>(total));
    size_t at = 0;
    for (size_t k = 0; at < total; ++k) {
        const size_t count = std::min(size_t(lengths[k % lengths.size()]), total - at);
        const float* ins[2] = {in[0].data() + at, in[1].data() + at};
        float* outs[2] = {out[0].data() + at, out[1].data() + at};
        adapter.process(outs, ins, int32_t(count));
        at += count;
    }
    return out;
}

// The engine itself, block by block, on the input delayed by `delay`.
std::vector<std::vector<float>> direct(EffectEngine& engine,
                                       const std::vector<std::vector<float>>& in, int32_t delay)
{
    // Without a delay the input length has to be a multiple of 16, because reads are bounded only
    // at the start; 4000 and 70000 both are.
    const size_t total = in[0].size();
    std::vector<std::vector<float>> out(2, std::vector<float>(total));
    for (size_t at = 0; at < total; at += 16) {
        dsp::SignalBuffer bi[2], bo[2];
        for (int c = 0; c < 2; ++c) {
            for (int n = 0; n < 16; ++n) {
                // With a delay of 16 the whole first block reads before the start and becomes
                // zeros.
                const int64_t src = int64_t(at) + n - delay;
                bi[c][n] = src >= 0 ? in[size_t(c)][size_t(src)] : 0.0f;
            }
            // Added after the delay, so the noise stays aligned to the engine's blocks and also
            // lands on the leading zeros, as it does in the adapter's queue.
            dsp::blockAdd(bi[c].samples(), dsp::antiDenormalNoiseBlock.samples());
        }
        engine.process(bo, bi, 0);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 16 && at + size_t(n) < total; ++n)
                out[size_t(c)][at + size_t(n)] = bo[c][n];
    }
    return out;
}

// Each call goes through identical steps, since the tests compare two of these engines sample by
// sample for exact equality. The result is a raw heap pointer that the caller must hand on or
// wrap.
ParametricEqEngine* makeEq()
{
    auto* eq = new ParametricEqEngine;
    eqtest::prepare(*eq, 44100.0f, 2);
    eq->setParameter(4, 9.0f, 0);  // a mid band at +9 dB
    eqtest::runSilence(*eq, 1000);
    eq->reset();
    return eq;
}

TEST(EngineBlockAdapterTest, WholeBlocksRunStraightThroughOtherLengthsSixteenLate)
{
    const std::vector<std::vector<float>> in = {signal(4000, 0.0f), signal(4000, 0.1f)};
    struct Case
    {
        std::vector<int32_t> lengths;
        int32_t delay;
    };
    // One odd length is enough to delay everything: in {10, 64} the first buffer already starts
    // the queue, so the output is 16 late from sample 0.
    const Case cases[] = {{{64}, 0}, {{10, 64}, 16}, {{333, 1, 4000}, 16}};
    for (const Case& c : cases) {
        EngineBlockAdapter adapter(makeEq());
        adapter.setSampleRate(44100.0f, 2, 2);
        std::unique_ptr<EffectEngine> twin(makeEq());
        const auto out = runHost(adapter, in, c.lengths);
        const auto expected = direct(*twin, in, c.delay);
        for (int ch = 0; ch < 2; ++ch)
            for (size_t n = 0; n < out[0].size(); ++n)
                ASSERT_EQ(out[size_t(ch)][n], expected[size_t(ch)][n]) << c.delay << " " << n;
        // The equaliser's own 3 samples, plus the queue's 16 once it runs.
        EXPECT_EQ(adapter.latency(64), 3 + c.delay);
        // Holds in the undelayed case too: asking about 10 samples gives the queued figure, 3 +
        // 16, even if only whole blocks have run so far.
        EXPECT_EQ(adapter.latency(10), 19);
    }
}

TEST(EngineBlockAdapterTest, TenSamplesSwitchToTheQueueUntilReset)
{
    auto* engine = new RecordingEngine;
    EngineBlockAdapter adapter(engine);
    adapter.setSampleRate(48000.0f, 2, 2);
    EXPECT_EQ(engine->sampleRate, 48000.0f);
    std::vector<float> a(64, 0.5f), b(64, -0.5f), oa(64), ob(64);
    const float* ins[2] = {a.data(), b.data()};
    float* outs[2] = {oa.data(), ob.data()};
    // The queue starts with 16 zeros. The first 10 samples need one block and leave 6 over; the
    // next 10 use those and need another block, leaving 12; the last 12 are served without a call.
    const int32_t lengths[] = {10, 10, 12};
    const int32_t calls[] = {1, 1, 0};
    for (int k = 0; k < 3; ++k) {
        const int32_t before = engine->calls;
        adapter.process(outs, ins, lengths[k]);
        EXPECT_EQ(engine->calls - before, calls[k]) << k;
    }
    // The 32 samples so far add up to whole blocks, yet the adapter stays on the queue.
    EXPECT_FALSE(adapter.directOk());
    adapter.process(outs, ins, 64);
    EXPECT_EQ(adapter.latency(64), 16);
    // The first 16 samples of that call are the end of the input before it.
    EXPECT_NEAR(oa[0], 0.5f, 1e-6f);
    adapter.reset();
    EXPECT_EQ(engine->resets, 1);
    EXPECT_TRUE(adapter.directOk());
    EXPECT_EQ(adapter.latency(64), 0);
    // Nothing pending: the next whole-block buffer runs straight through.
    adapter.process(outs, ins, 64);
    EXPECT_TRUE(adapter.directOk());
}

TEST(EngineBlockAdapterTest, OnlyMainInputsGetTheAntiDenormalBlock)
{
    auto* engine = new RecordingEngine;
    EngineBlockAdapter adapter(engine);
    // One main input plus one side chain: the caller's pointer array holds the main channel first,
    // then the side chain.
    adapter.setSideChainChannels(1);
    adapter.setSampleRate(44100.0f, 1, 2);
    std::vector<float> main(16, 0.0f), side(16, 0.25f), o0(16), o1(16);
    const float* ins[2] = {main.data(), side.data()};
    float* outs[2] = {o0.data(), o1.data()};
    adapter.process(outs, ins, 16);
    EXPECT_EQ(engine->sidechainSeen, 1);
    for (int n = 0; n < 16; ++n) {
        // The main input is silent, so what the engine receives is exactly the added block.
        EXPECT_EQ(engine->lastIn[0][n], dsp::antiDenormalNoiseBlock[n]);
        EXPECT_EQ(engine->lastIn[1][n], 0.25f);
    }
    // One block straight from the caller: no anti-denormal block.
    std::vector<float> ramp(16);
    for (int n = 0; n < 16; ++n)
        ramp[size_t(n)] = float(n);
    const float* rampIns[2] = {ramp.data(), side.data()};
    adapter.processBlock(outs, rampIns);
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(engine->lastIn[0][n], float(n));
        // The second output repeats the main input, as the engine has just one; a side-chain leak
        // would show as 0.25.
        EXPECT_EQ(o1[size_t(n)], float(n));
    }
    // Forwarding.
    EXPECT_EQ(adapter.setParameter(3, 7.0f, 0), 0.25f);
    EXPECT_EQ(engine->lastIndex, 3);
    EXPECT_EQ(engine->lastValue, 7.0f);
}

TEST(EngineBlockAdapterTest, LongHostBuffersAreTakenInPieces)
{
    const std::vector<std::vector<float>> in = {signal(70000, 0.0f), signal(70000, -0.2f)};
    EngineBlockAdapter adapter(makeEq());
    std::unique_ptr<EffectEngine> twin(makeEq());
    // The 5 samples at the start force the queue, hence the delay of 16 below. The rotation then
    // restarts after 65000 samples: another 5, and a last buffer of 4995.
    const auto out = runHost(adapter, in, {5, 60000, 4995});
    const auto expected = direct(*twin, in, 16);
    for (int ch = 0; ch < 2; ++ch)
        for (size_t n = 0; n < out[0].size(); ++n)
            ASSERT_EQ(out[size_t(ch)][n], expected[size_t(ch)][n]) << n;
}

TEST(BlockAdapterTest, SixtyFourRunsFourBlocksTenKeepsSix)
{
    RecordingEngine engine;
    BlockAdapter adapter(&engine);
    std::vector<float> a = signal(64, 0.0f), b = signal(64, 1.0f), oa(64), ob(64);
    const float* ins[2] = {a.data(), b.data()};
    float* outs[2] = {oa.data(), ob.data()};
    adapter.process(outs, ins, 64);
    EXPECT_EQ(engine.calls, 4);
    // The noise block starts again with every engine block, hence the index modulo 16.
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(oa[size_t(n)], a[size_t(n)] + dsp::antiDenormalNoiseBlock[n % 16]);

    RecordingEngine fresh;
    BlockAdapter slow(&fresh);
    slow.process(outs, ins, 10);
    EXPECT_EQ(fresh.calls, 1);
    // The response to the 16 queued zeros: the anti-denormal block alone.
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(oa[size_t(n)], dsp::antiDenormalNoiseBlock[n]);
    // One block of 16 was made and 10 samples were handed out.
    EXPECT_EQ(slow.pending(), 6);
    // Later whole blocks stay on the queue: 16 samples late.
    slow.process(outs, ins, 64);
    // The 6 kept samples come out first, so index 6 is the 17th sample of the stream: the first
    // input sample of the earlier call, at the start of a new noise block.
    EXPECT_EQ(oa[6], dsp::antiDenormalNoiseBlock[0] + a[0]);
    slow.reset();
    EXPECT_TRUE(slow.directAllowed());
    EXPECT_EQ(slow.pending(), 0);
}

}  // namespace

}  // namespace engine_block_adapter_test
