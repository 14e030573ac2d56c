// Resampler kernels: selection by ratio for both entry points, the weight
// sums, delay at ratio 1, and outputs against a float64 model.
#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"

namespace {

using dsp::Resampler;

using dsptest::blocksReferenceScript;

// Repeatable noise in [-1, 1): the unsigned seed wraps modulo 2^32, its top 23 bits are shifted
// down to 0 .. 2^23 - 1, centred by subtracting 2^22 and divided by 2^22. Integers of that size
// fit a float exactly, so the same seed gives the same samples everywhere.
std::vector<float> integerLcgNoise(int count, uint32_t seed)
{
    std::vector<float> x(static_cast<size_t>(count));
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int32_t(seed >> 9) - (1 << 22)) / float(1 << 22);
    }
    return x;
}

TEST(ResamplerTest, RatioOneIsTheInputDelayedByOneSample)
{
    Resampler r;
    const std::vector<float> x = integerLcgNoise(40, 3);
    std::vector<float> out(32);
    r.process(out.data(), x.data(), 32);
    EXPECT_EQ(r.consumed, 32);
    // Exact equality: at phase 0 the kernel must pass a single tap through unweighted. That tap is
    // the second input sample, so x[0] serves as the neighbour before the first output.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(out[size_t(i)], x[size_t(i + 1)]) << i;
    EXPECT_EQ(r.phase, 0.0f);
}

TEST(ResamplerTest, RatioTwoDecimatesWithTheThreeTapKernel)
{
    Resampler r;
    r.ratio = 2.0f;
    const std::vector<float> x = integerLcgNoise(40, 5);
    std::vector<float> out(16);
    r.process(out.data(), x.data(), 16);
    // Two inputs for each output. The last output still reads x[32], one past the 32 consumed, so
    // the input must extend beyond what is reported as consumed.
    EXPECT_EQ(r.consumed, 32);
    for (int i = 0; i < 16; ++i) {
        const float* p = x.data() + 2 * i;
        EXPECT_NEAR(out[size_t(i)], 0.24649934f * p[0] + 0.507f * p[1] + 0.24649934f * p[2], 1e-6f);
    }
}

// At every phase the three-tap kernels keep a constant at their tap sums.
TEST(ResamplerTest, WeightSumsHoldAtEveryPhase)
{
    const std::vector<float> ones(64, 1.0f);
    struct Case
    {
        float ratio;
        float sum;
    };
    // With an input of ones the output is the sum of the weights. At ratio 2.3 that is 2 *
    // 0.24649934 + 0.507 = 0.99999868, the taps of the decimating kernel.
    for (const Case c : {Case{1.7f, 1.0000694f}, Case{2.3f, 0.99999868f}}) {
        // 0.0625 is exact in binary, so the loop visits 16 phases and stops at exactly 1.0 without
        // rounding drift.
        for (float phase = 0.0f; phase < 1.0f; phase += 0.0625f) {
            Resampler r;
            r.ratio = c.ratio;
            r.phase = phase;
            float out[8];
            r.process(out, ones.data(), 8);
            for (float v : out)
                EXPECT_NEAR(v, c.sum, 2e-7f) << c.ratio << " " << phase;
        }
    }
}

// The entry points choose their kernels with different thresholds.
TEST(ResamplerTest, KernelChoiceFollowsEachEntryPoint)
{
    struct Case
    {
        float ratio;
        const char* process;
        const char* history;
    };
    // At 1.0 and 1.25 process still takes the cubic kernel where the history path is already
    // linear; at 1.3 and 1.5 it is linear where the history path is smooth. From 1.9 on the two
    // agree.
    const Case cases[] = {
        {0.7f, "cubic", "cubic"},    {1.0f, "cubic", "linear"},  {1.25f, "cubic", "linear"},
        {1.3f, "linear", "smooth"},  {1.5f, "linear", "smooth"}, {1.9f, "smooth", "smooth"},
        {2.0f, "decimate", "decimate"}, {3.5f, "decimate", "decimate"},
    };
    const std::vector<float> x = integerLcgNoise(128, 11);
    // Calls a kernel directly, past the selection, on a fresh Resampler so that it starts from
    // phase 0 like the object it is compared with.
    auto byKernel = [&](const char* kernel, float ratio, float* out, const float* in) {
        Resampler r;
        r.ratio = ratio;
        const std::string k = kernel;
        if (k == "cubic") r.runCubic(out, in, 16);
        else if (k == "linear") r.runLinear(out, in, 16);
        else if (k == "smooth") r.runSmooth(out, in, 16);
        else r.runDecimate(out, in, 16);
    };
    for (const Case& c : cases) {
        float viaProcess[16], viaKernel[16], viaHistory[16], viaHistoryKernel[16];
        Resampler r;
        r.ratio = c.ratio;
        r.process(viaProcess, x.data(), 16);
        byKernel(c.process, c.ratio, viaKernel, x.data());

        // processWithHistory takes a writable buffer whose first four samples are reserved for the
        // history. Loading the history with x[0] to x[3] makes the joined input equal to x, so the
        // direct kernel call can read x itself.
        std::vector<float> withSlots(x);  // the first four are the history slots
        Resampler h;
        h.ratio = c.ratio;
        for (int k = 0; k < 4; ++k)
            h.history[k] = x[size_t(k)];
        // Set by the caller before processWithHistory, unlike with process, which fills it in. For
        // ratio 1.25 it is 20; the phase is 0 and adds nothing.
        h.consumed = int32_t(16.0f * c.ratio);
        h.processWithHistory(viaHistory, withSlots.data(), 16);
        byKernel(c.history, c.ratio, viaHistoryKernel, x.data());
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(viaProcess[i], viaKernel[i]) << c.ratio;
            EXPECT_EQ(viaHistory[i], viaHistoryKernel[i]) << c.ratio;
        }
    }
}

// Single calls of process, and a stream of calls with history, against the
// kernels written out in float64 in the reference script.
TEST(ResamplerTest, OutputsMatchTheFloat64Model)
{
    if (!testsupport::havePythonModules("numpy scipy"))
        GTEST_SKIP() << "numpy/scipy not available to " << testsupport::kPython;
    struct Case
    {
        const char* entry;
        float ratio;
        float phase;
        int count;
        int blocks;
    };
    const Case cases[] = {
        {"process", 0.63f, 0.25f, 50, 1},  {"process", 1.2f, 0.9f, 40, 1},
        {"process", 1.4f, 0.1f, 40, 1},    {"process", 1.77f, 0.5f, 30, 1},
        {"process", 2.6f, 0.3f, 20, 1},    {"history", 0.81f, 0.0f, 16, 12},
        {"history", 1.1f, 0.0f, 16, 12},   {"history", 1.6f, 0.0f, 16, 12},
        {"history", 2.2f, 0.0f, 16, 12},   {"history", 1.3f, 0.0f, 7, 20},
    };
    const std::vector<float> x = integerLcgNoise(600, 17);
    std::string requests;
    for (size_t c = 0; c < std::size(cases); ++c) {
        const Case& k = cases[c];
        // One line per case: name, entry point, ratio, phase, count, blocks, then all samples. The
        // script answers the whole batch in one run.
        requests += "resample r" + std::to_string(c) + " " + k.entry + " "
                    + testsupport::referenceNumber(k.ratio) + " " + testsupport::referenceNumber(k.phase)
                    + " " + std::to_string(k.count) + " " + std::to_string(k.blocks);
        for (float v : x)
            requests += " " + testsupport::referenceNumber(v);
        requests += "\n";
    }
    const auto answers = testsupport::runPythonReference(blocksReferenceScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;

    for (size_t c = 0; c < std::size(cases); ++c) {
        const Case& k = cases[c];
        Resampler r;
        r.ratio = k.ratio;
        r.phase = k.phase;
        std::vector<float> out;
        if (std::string(k.entry) == "process") {
            out.resize(size_t(k.count));
            r.process(out.data(), x.data(), k.count);
        } else {
            size_t next = 0;  // first new input sample not yet handed over
            for (int b = 0; b < k.blocks; ++b) {
                // Whole samples the block moves past, including the fraction left by the previous
                // one. It must be computed before the call below, which advances the phase.
                r.consumed = int32_t(std::trunc(float(k.count) * r.ratio + r.phase));
                // Four history slots, the new samples, and four more for the kernel to look ahead
                // into. What lies past the end of x stays zero.
                std::vector<float> in(4 + size_t(r.consumed) + 4, 0.0f);
                for (int32_t i = 0; i < r.consumed + 4 && next + size_t(i) < x.size(); ++i)
                    in[4 + size_t(i)] = x[next + size_t(i)];
                std::vector<float> part(size_t(k.count));
                r.processWithHistory(part.data(), in.data(), k.count);
                // Advances by the consumed samples alone, so the four look-ahead samples are
                // handed over again as the start of the next block.
                next += size_t(r.consumed);
                out.insert(out.end(), part.begin(), part.end());
            }
        }
        const auto& expected = answers.at("r" + std::to_string(c));
        // The script appends the final phase after the outputs, hence one value more; it is
        // checked after the loop.
        ASSERT_EQ(expected.size(), out.size() + 1) << c;
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], expected[i], 2e-5) << "case " << c << " output " << i;
        EXPECT_NEAR(r.phase, expected.back(), 1e-4) << c;
    }
}

}  // namespace
