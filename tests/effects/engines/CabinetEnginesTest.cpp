// The tapped delay line, the two bass cabinets against a numpy/scipy model of
// their description, and the impulse-response cabinet: its length classes,
// its rates and its output against numpy.convolve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "effects/dsp/AlignedAlloc.h"
#include "effects/dsp/BlockMath.h"
#include "tests/effects/engines/DriveAmpReference.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/amp/BassCabinetEngine.h"
#include "effects/engines/amp/CabinetIrEngine.h"
#include "effects/engines/amp/TappedDelayLine.h"
#include "effects/dsp/Biquad.h"

namespace cabinet_engines_test {

namespace {

using enginetest::makeEngine;
using enginetest::prepare;

// Sample t of the run has the value t + 1, so a read value tells which moment it came from, and 0
// is left to mean "before the start". ramp(0) is 1 to 16 and ramp(2) starts at 33; whole numbers
// of this size are exact in float.
dsp::SignalBuffer ramp(int32_t block)
{
    dsp::SignalBuffer b;
    for (int n = 0; n < dsp::kBlockSize; ++n)
        b[n] = float(block * dsp::kBlockSize + n + 1);
    return b;
}

TEST(TappedDelayLine, TapsReadThePastAcrossTheWrap)
{
    amp::TappedDelayLine line(2048);
    dsp::SignalBuffer out;
    line.process(out, ramp(0));
    for (int n = 0; n < dsp::kBlockSize; ++n)
        EXPECT_EQ(out[n], 0.0f);  // no taps: silence

    const int32_t d16 = 16;
    const float one = 1.0f;
    // Clears out the ramp that the tapless call above has already written, so that the first block
    // reads zeros.
    line.clear();
    line.setTaps(1, &d16, &one);
    for (int32_t b = 0; b < 3; ++b) {
        line.process(out, ramp(b));
        for (int n = 0; n < dsp::kBlockSize; ++n)
            EXPECT_EQ(out[n], b == 0 ? 0.0f : ramp(b - 1)[n]);  // the previous block exactly
    }

    // 2047 samples back reads across the end of the ring.
    const int32_t d2047 = 2047;
    line.clear();
    line.setTaps(1, &d2047, &one);
    for (int32_t b = 0; b < 300; ++b) {
        line.process(out, ramp(b));
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            // t is the moment the tap should be reading. It becomes 0 at block 127, sample 15 (127
            // · 16 + 15 = 2047), where the first nonzero output, 1, is due. 300 blocks are 4800
            // samples, more than twice round the ring of 2048.
            const int64_t t = int64_t(b) * dsp::kBlockSize + n - 2047;
            ASSERT_EQ(out[n], t < 0 ? 0.0f : float(t + 1)) << b << " " << n;
        }
    }
}

TEST(TappedDelayLine, BadTapsAreClampedInsteadOfOverrunning)
{
#ifdef NDEBUG
    // With assertions compiled out, setTaps has to limit its arguments itself: 40 taps become 32,
    // a delay of 5000 becomes 2047, the longest this line can hold, and a negative one becomes 0.
    amp::TappedDelayLine line(2048);
    std::vector<int32_t> delays(40, 5000);
    std::vector<float> gains(40, 0.5f);
    line.setTaps(40, delays.data(), gains.data());
    EXPECT_EQ(line.tapCount(), 32);
    EXPECT_EQ(line.tapDelay(31), 2047);
    const int32_t negative = -3;
    line.setTaps(1, &negative, gains.data());
    EXPECT_EQ(line.tapDelay(0), 0);
#else
    // With assertions compiled in, the same call has to end the process. EXPECT_DEATH makes it in
    // a child process, so the test program itself survives.
    amp::TappedDelayLine line(2048);
    std::vector<int32_t> delays(40, 5000);
    std::vector<float> gains(40, 0.5f);
    EXPECT_DEATH(line.setTaps(40, delays.data(), gains.data()), "");
#endif
}

// The cast is unchecked: the argument must be an engine made for id 282 or 284.
BassCabinetEngine& asCabinet(EffectEngine& e)
{
    return static_cast<BassCabinetEngine&>(e);
}

TEST(BassCabinet, TapsFollowTheRateTruncatedInSinglePrecision)
{
    struct Case
    {
        int32_t id;
        int32_t delays[6];
    };
    // Single precision decides the last tap of 282: 0.000861678 · 44100 is 37.9999998, which
    // rounds to 38 as a float but would truncate to 37 in double. For 284 the product is about
    // 111.99999, which stays below 112 and gives 111. Computing in double or rounding to nearest
    // would break this table.
    const Case cases[] = {{282, {0, 6, 6, 8, 16, 38}}, {284, {0, 27, 42, 55, 89, 111}}};
    for (const Case& c : cases) {
        auto engine = makeEngine(c.id);
        prepare(*engine, 44100.0f, 2);
        EngineInfo info;
        engine->getParamInfo(info);
        EXPECT_EQ(info.paramCount, 1);  // only "Xpos" is described
        EXPECT_EQ(info.latency, asCabinet(*engine).latency());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(asCabinet(*engine).taps(1).tapDelay(i), c.delays[i]) << c.id << " tap " << i;
        // A rate change redesigns; a channel count alone does not.
        engine->setSampleRate(96000.0f, 2, 2);
        // At 96 kHz the products are about 82.7 and 243.8, truncated to 82 and 243.
        EXPECT_EQ(asCabinet(*engine).taps(0).tapDelay(5), int32_t(96000.0f * (c.id == 282 ? 0.000861678f : 0.0025396824f)));
        engine->setSampleRate(96000.0f, 1, 1);
        EXPECT_EQ(asCabinet(*engine).channels(), 1);
    }
}

TEST(BassCabinet, ZposRaisesTheSecondHighPassTo124Hz)
{
    for (int32_t id : {282, 284}) {
        auto engine = makeEngine(id);
        prepare(*engine, 44100.0f, 2);
        engine->setParameter(1, 1.0f, 0);  // Zpos, reached by index
        // The expected section is designed with the library's own Biquad at the same rate, so the
        // coefficients can be compared exactly. The two cabinets differ in the second argument,
        // 1.8 against 1.6.
        dsp::Biquad expected;
        expected.sampleRate = 44100.0f;
        expected.setHighPass(124.0f, id == 282 ? 1.8f : 1.6f);
        const dsp::BiquadCoefficients got = asCabinet(*engine).sectionA(1);
        EXPECT_EQ(got.b0, expected.b0) << id;
        EXPECT_EQ(got.a1, expected.a1) << id;
        EXPECT_EQ(got.a2, expected.a2) << id;
        EXPECT_EQ(asCabinet(*engine).taps(0).tapGain(5), 0.375f);
    }
}

TEST(BassCabinet, ImpulseResponseMatchesTheTapsThroughScipyCascades)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    struct Case
    {
        const char* key;
        int32_t id;
        float rate;
        int xpos, zpos, tweeter;
    };
    // The four cases cover both cabinets, both settings of each switch and one higher rate without
    // running every combination.
    const Case cases[] = {{"a", 282, 44100.0f, 0, 0, 0}, {"b", 282, 44100.0f, 1, 1, 1},
                          {"c", 284, 44100.0f, 0, 1, 1}, {"d", 284, 96000.0f, 1, 0, 0}};
    testsupport::TempDir dir;
    std::string requests;
    for (const Case& c : cases) {
        auto engine = makeEngine(c.id);
        prepare(*engine, c.rate, 2);
        engine->setParameter(0, float(c.xpos), 0);
        engine->setParameter(1, float(c.zpos), 0);
        engine->setParameter(2, float(c.tweeter), 0);
        std::vector<float> response;
        dsp::SignalBuffer in[2], out[2];
        // The impulse is the first sample of 256 blocks, so the output is the impulse response
        // itself, 4096 samples long. Both channels get the same input and must give identical
        // output; after that channel 0 is enough.
        for (int b = 0; b < 256; ++b) {
            in[0].clear();
            in[1].clear();
            if (b == 0)
                in[0][0] = in[1][0] = 1.0f;
            engine->process(out, in, 0);
            for (int n = 0; n < dsp::kBlockSize; ++n)
                EXPECT_EQ(out[0][n], out[1][n]);
            response.insert(response.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
        }
        // The cascades' lanes delay by six samples; the model has none.
        response.erase(response.begin(), response.begin() + 6);
        const std::string path = dir.file(std::string(c.key) + ".f32");
        ASSERT_TRUE(enginetest::writeFloat32(path, {response}));
        requests += "cabinet " + std::string(c.key) + " " + (c.id == 282 ? "8x10 " : "1x15 ") +
                    testsupport::referenceNumber(c.rate) + " " + std::to_string(c.xpos) + " " +
                    std::to_string(c.zpos) + " " + std::to_string(c.tweeter) + " " + path + "\n";
    }
    const auto answers = testsupport::runPythonReference(enginetest::driveAmpScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const Case& c : cases) {
        const auto& a = answers.at(c.key);
        // Seven numbers come back: the difference from the model in dB, then the six tap delays
        // the script worked out, which is why the check at the end skips the first.
        ASSERT_EQ(a.size(), 7u) << c.key;
        // Single-precision sections with corners at 24 to 34 Hz round off
        // about 70 dB below the response; float64 sosfilt does not.
        EXPECT_LT(a[0], -65.0) << c.key;
    }
    // numpy's float32 truncation gives the same tap delays.
    const std::vector<double> at44 = {0, 6, 6, 8, 16, 38};
    EXPECT_EQ(std::vector<double>(answers.at("a").begin() + 1, answers.at("a").end()), at44);
}

// Unchecked like asCabinet: valid only for engines made with CabinetIrEngine::kEffectId.
CabinetIrEngine& asIr(EffectEngine& e)
{
    return static_cast<CabinetIrEngine&>(e);
}

// A decaying noise response of `length` samples, smoothed like a speaker's
// (four one-pole passes, corner near 1.2 kHz): the cabinet's cubic
// resampler is only meant for responses without much above a few kHz.
std::vector<float> response(int32_t length, uint32_t seed = 3)
{
    // The fixed seed makes the noise repeat from call to call, so tests that ask for the same
    // length work with the same response.
    std::mt19937 random(seed);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<float> r(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        r[size_t(i)] = normal(random) * std::exp(-6.0f * float(i) / float(length));
    // Each pass overwrites r with its filtered values, so the next one filters the result of the
    // one before; y starts from 0 again each time.
    for (int pass = 0; pass < 4; ++pass) {
        float y = 0.0f;
        for (float& x : r)
            x = y += 0.2f * (x - y);
    }
    return r;
}

TEST(CabinetIr, LengthClassFollowsTheResampledLength)
{
    struct Case
    {
        float rate;
        int32_t count;
        int32_t lengthClass;
        bool half;
        float ratio;
    };
    // The class is the smallest of 2048, 4096, 8192 and 16384 that holds the response after
    // resampling, so 2048 samples fit at 44.1 kHz but need 4096 at 48 kHz, while 1800 become about
    // 1959 and still fit. The ratio is 44100 divided by the rate of the convolution. At 96 kHz
    // that runs at half rate, 48 kHz, and gives the same 0.91875.
    const Case cases[] = {
        {44100.0f, 2048, 2048, false, 1.0f},   {44100.0f, 2049, 4096, false, 1.0f},
        {44100.0f, 20000, 16384, false, 1.0f}, {48000.0f, 2048, 4096, false, 0.91875f},  // 2229 samples at 48 kHz
        {48000.0f, 1800, 2048, false, 0.91875f}, {96000.0f, 2048, 4096, true, 0.91875f},
    };
    for (const Case& c : cases) {
        auto engine = makeEngine(CabinetIrEngine::kEffectId);
        prepare(*engine, c.rate, 2);
        const std::vector<float> r = response(c.count);
        engine->setData(0, r.data(), c.count);
        const CabinetIrEngine& ir = asIr(*engine);
        EXPECT_EQ(ir.lengthClass(), c.lengthClass) << c.rate << " " << c.count;
        // impulseCount() counts samples of the recording before resampling, cut at 16384, so 20000
        // reads back as 16384.
        EXPECT_EQ(ir.impulseCount(), std::min(c.count, 16384));
        EXPECT_EQ(ir.halfRate(), c.half);
        EXPECT_EQ(ir.convolutionBlock(), c.half ? 8 : 16);
        EXPECT_FLOAT_EQ(ir.ratio(), c.ratio);
    }
    // A negative count and other kinds change nothing.
    auto engine = makeEngine(CabinetIrEngine::kEffectId);
    prepare(*engine, 44100.0f, 2);
    const std::vector<float> r = response(100);
    engine->setData(0, r.data(), -5);
    engine->setData(1, r.data(), 100);
    EXPECT_FALSE(asIr(*engine).loaded());
    engine->idle();  // the refusal's log line, off the audio thread
}

TEST(CabinetIr, SilentBeforeALoadThenLevelScales)
{
    auto engine = makeEngine(CabinetIrEngine::kEffectId);
    prepare(*engine, 44100.0f, 2);
    dsp::SignalBuffer in[2] = {enginetest::constant(0.5f), enginetest::constant(0.5f)}, out[2];
    engine->process(out, in, 0);
    // Without a response the engine puts out silence; it does not pass its input through.
    EXPECT_EQ(enginetest::peakOf(out, 2), 0.0f);

    const float unit = 1.0f;
    engine->setData(0, &unit, 1);
    // The level is in decibels: 10^(-20/20) = 0.1, which turns the input of 0.5 into 0.05. The
    // first block after the change already has the full factor.
    EXPECT_FLOAT_EQ(engine->setParameter(1, -20.0f, 0), 0.0f);
    EXPECT_FLOAT_EQ(asIr(*engine).levelGain(), 0.1f);
    engine->process(out, in, 0);
    for (int n = 0; n < dsp::kBlockSize; ++n)
        EXPECT_FLOAT_EQ(out[0][n], 0.05f);  // a unit response at full rate: no delay
    EngineInfo info;
    engine->getParamInfo(info);
    EXPECT_EQ(info.latency, 0);
}

// Output of the engine for noise, channel 0.
std::vector<float> render(EffectEngine& engine, const std::vector<float>& input)
{
    std::vector<float> y;
    dsp::SignalBuffer in[2], out[2];
    // Whole blocks only: a remainder shorter than a block at the end of the input is dropped, and
    // the output is shorter by as much.
    for (size_t at = 0; at + dsp::kBlockSize <= input.size(); at += dsp::kBlockSize) {
        in[0].setFromBlock(input.data() + at);
        in[1].setFromBlock(input.data() + at);
        engine.process(out, in, 0);
        y.insert(y.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
    }
    return y;
}

TEST(CabinetIr, ConvolutionMatchesNumpyAtFullAndHalfRate)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    struct Case
    {
        const char* key;
        float rate;
        int32_t count;
        double limitDb;
    };
    // The half-rate case is allowed 10 dB more deviation than the two that convolve at the host's
    // rate.
    const Case cases[] = {{"f44", 44100.0f, 3000, -60.0}, {"f48", 48000.0f, 2048, -60.0}, {"h96", 96000.0f, 4000, -50.0}};
    testsupport::TempDir dir;
    std::string requests;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> input(16 * 2048);
    for (float& x : input)
        x = noise(random);
    // One input file serves all three cases; the response and the output are written per case
    // under its key.
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("in.f32"), {input}));
    for (const Case& c : cases) {
        auto engine = makeEngine(CabinetIrEngine::kEffectId);
        prepare(*engine, c.rate, 2);
        const std::vector<float> r = response(c.count);
        engine->setData(0, r.data(), c.count);
        const std::vector<float> y = render(*engine, input);
        ASSERT_TRUE(enginetest::writeFloat32(dir.file(std::string(c.key) + ".ir"), {r}));
        ASSERT_TRUE(enginetest::writeFloat32(dir.file(std::string(c.key) + ".out"), {y}));
        // The last field tells the script which path the engine took, so that it can model the
        // half-rate one accordingly.
        requests += "convolve " + std::string(c.key) + " " + dir.file("in.f32") + " " + dir.file(std::string(c.key) + ".ir") +
                    " " + dir.file(std::string(c.key) + ".out") + " " + testsupport::referenceNumber(c.rate) + " " +
                    (asIr(*engine).halfRate() ? "1" : "0") + "\n";
    }
    const auto answers = testsupport::runPythonReference(enginetest::driveAmpScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const Case& c : cases) {
        const auto& a = answers.at(c.key);
        ASSERT_EQ(a.size(), 2u) << c.key;
        EXPECT_LT(a[0], c.limitDb) << c.key;
        if (std::string(c.key) == "h96") {
            // The reported latency depends on the rate and not on the loaded response, so a newly
            // prepared engine without data is enough to ask for it.
            auto engine = makeEngine(CabinetIrEngine::kEffectId);
            prepare(*engine, c.rate, 2);
            EngineInfo info;
            engine->getParamInfo(info);
            EXPECT_EQ(a[1], double(info.latency)) << "measured delay of the half-rate path";
        }
    }
}

// The test cabinet as a user's WAV file reaches it, under a 1 kHz tone: the
// same level at every host rate, full and half rate alike (its response is
// recorded at 44.1 kHz; resampled to the convolution rate, each tap stands
// for 44100 / rate taps of the recording).
TEST(CabinetIr, KeepsItsLevelAtEveryRate)
{
    double reference = 0.0;
    // 44100 has to stay first: its level becomes the reference that the other rates are compared
    // with.
    for (float rate : {44100.0f, 32000.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f}) {
        SCOPED_TRACE(rate);
        auto engine = makeEngine(CabinetIrEngine::kEffectId);
        prepare(*engine, rate, 2);
        ASSERT_TRUE(enginetest::loadTestImpulse(*engine, CabinetIrEngine::kEffectId));
        const int blocks = int(0.5f * rate) / dsp::kBlockSize;
        dsp::SignalBuffer in[2], out[2];
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b) {
            in[0] = in[1] = enginetest::sineBlock(1000.0f, 0.25f, rate, b);
            engine->process(out, in, 0);
            // The first half of the half second lets the convolution fill up. The divisor below
            // counts the blocks from blocks / 2 on, which also holds for an odd number of blocks.
            if (b >= blocks / 2)
                sum += dsp::blockSumOfSquares(out[0].samples());
        }
        const double level = 10.0 * std::log10(sum / double((blocks - blocks / 2) * dsp::kBlockSize));
        std::printf("cabinet at %6.0f Hz: %.3f dB\n", double(rate), level);
        if (rate == 44100.0f)
            reference = level;
        else
            EXPECT_NEAR(level, reference, 0.1);
    }
}

TEST(CabinetIr, SelectLengthClassRebuildsOnlyOnAChange)
{
    // Two engines with the same response and the same input: b is left alone and shows what a
    // would have played without the call under test.
    auto a = makeEngine(CabinetIrEngine::kEffectId);
    auto b = makeEngine(CabinetIrEngine::kEffectId);
    const std::vector<float> r = response(1000);
    for (auto* engine : {a.get(), b.get()}) {
        prepare(*engine, 44100.0f, 1);
        engine->setData(0, r.data(), 1000);
    }
    ASSERT_EQ(asIr(*a).lengthClass(), 2048);
    using enginetest::constant;
    dsp::SignalBuffer in[2] = {constant(1.0f), constant(1.0f)};
    dsp::SignalBuffer outA[2], outB[2];
    a->process(outA, in, 0);
    b->process(outB, in, 0);
    // Index 0 with the 2048 class current: not even a rebuild, so the tail
    // the convolution holds plays on exactly as in the untouched engine.
    asIr(*a).selectLengthClass(0);
    in[0] = constant(0.0f);
    in[1] = constant(0.0f);
    a->process(outA, in, 0);
    b->process(outB, in, 0);
    for (int n = 0; n < 16; ++n)
        ASSERT_EQ(outA[0][n], outB[0][n]) << n;
    // Makes sure there was a tail to compare; two silent outputs would have agreed as well.
    EXPECT_NE(outA[0][15], 0.0f);

    struct Case
    {
        int32_t index, length;
    };
    // Index i selects 2048 · 2^i for 0 to 3. Values outside that range, such as 7 and -1, fall
    // back to 2048.
    for (const Case c : {Case{1, 4096}, Case{2, 8192}, Case{3, 16384}, Case{7, 2048}, Case{-1, 2048}}) {
        asIr(*a).selectLengthClass(c.index);
        EXPECT_EQ(asIr(*a).lengthClass(), c.length) << c.index;
    }
    // A change rebuilt: the new class starts from silence.
    asIr(*a).selectLengthClass(1);
    // The input is still zero here, so anything but silence would be a remainder of the old
    // convolution.
    a->process(outA, in, 0);
    EXPECT_EQ(outA[0][15], 0.0f);
}

TEST(CabinetIr, NormalizedImpulsesAreResampledCutAndScaled)
{
    struct Case
    {
        int32_t count;
        float rate;
        int32_t length;  // expected; −1: about count·44100/rate
    };
    // The result is one sample shorter than count · 44100 / rate suggests: 1000 gives 999 at ratio
    // 1, and 4000 at 88.2 kHz gives 1999. 40000 samples at 96 kHz would give about 18375 and are
    // cut to 16384.
    const Case cases[] = {
        {1000, 44100.0f, 999},
        {4000, 88200.0f, 1999},
        {3000, 48000.0f, -1},
        {40000, 44100.0f, 16384},
        {40000, 96000.0f, 16384},
    };
    for (const Case& c : cases) {
        const std::vector<float> r = response(c.count);
        float* out = nullptr;
        const int32_t length = normalizeCabinetImpulse(&out, r.data(), c.count, c.rate);
        ASSERT_NE(out, nullptr);
        // The buffer is aligned to 16 bytes and belongs to the caller, who has to release it with
        // dsp::alignedFree.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(out) % 16, 0u);
        if (c.length >= 0)
            EXPECT_EQ(length, c.length) << c.count << " " << c.rate;
        else
            EXPECT_NEAR(length, c.count * 44100.0 / c.rate, 2.0);
        double energy = 0.0;
        // Sums the blocks that the scaling is based on: a block counts when it starts at length -
        // 17 or earlier. With 999 samples that is 62 blocks, or 992 samples; with 16384 the last
        // full block is left out; with 16 or fewer nothing counts.
        for (int32_t start = 0; start <= length - 17; start += 16)
            for (int n = 0; n < 16; ++n)
                energy += double(out[start + n]) * out[start + n];
        EXPECT_NEAR(energy, 0.0625, 1e-5) << c.count << " " << c.rate;
        if (c.rate == 44100.0f) {
            // Ratio 1 reads each window's second sample, which the zero in
            // front makes source sample k: a plain copy times one scale.
            const float scale = out[0] / r[0];
            for (int k = 0; k < 50; ++k)
                EXPECT_NEAR(out[k], r[size_t(k)] * scale, 1e-6f * std::fabs(scale)) << k;
        }
        dsp::alignedFree(out);
    }

    // Silence comes back unscaled; nothing to count (L ≤ 16) likewise.
    const std::vector<float> silent(500, 0.0f);
    float* out = nullptr;
    // Silence has no energy to scale by. The copy must come back as plain zeros, not as the result
    // of a division by zero.
    ASSERT_EQ(normalizeCabinetImpulse(&out, silent.data(), 500, 44100.0f), 499);
    ASSERT_NE(out, nullptr);
    for (int k = 0; k < 499; ++k)
        ASSERT_EQ(out[k], 0.0f);
    dsp::alignedFree(out);
    const float few[10] = {1, 0.5f, 0.25f, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(normalizeCabinetImpulse(&out, few, 10, 44100.0f), 9);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.5f);
    dsp::alignedFree(out);

    // Too short for one output sample, or bad arguments: no buffer.
    const float one = 1.0f;
    for (const float rate : {44100.0f, 96000.0f, 0.0f, -1.0f, NAN}) {
        // Starts from a pointer that is not null, so finding nullptr afterwards proves that the
        // function wrote it. The value is merely a marker and is not dereferenced here.
        out = reinterpret_cast<float*>(&out);
        EXPECT_EQ(normalizeCabinetImpulse(&out, &one, 1, rate), 0) << rate;
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(normalizeCabinetImpulse(&out, few, 0, 44100.0f), 0);
    EXPECT_EQ(out, nullptr);
}

}  // namespace

}  // namespace cabinet_engines_test
