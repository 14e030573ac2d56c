// FirFilter against numpy.convolve over many blocks, with stored taps, taps
// supplied per block and the windowed crossfade; the window itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/dsp/FirFilter.h"
#include "tests/support/PythonReference.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

using dsp::FirFilter;
using dsp::SignalBuffer;
using testsupport::referenceNumber;

std::vector<float> lcgNoise(uint32_t seed, size_t count, float peak)
{
    std::vector<float> v(count);
    for (float& x : v) {
        seed = dsp::lcgStep(seed);
        x = peak * dsp::lcgSample(seed);
    }
    return v;
}

enum class Form { Stored, PerBlock, CrossfadeSame };

// Runs x (whole blocks) through the filter in one of its forms.
std::vector<float> runFir(FirFilter& fir, const std::vector<float>& x, Form form,
                          const std::vector<float>& taps)
{
    std::vector<float> y;
    std::vector<float> stored(taps.rbegin(), taps.rend());
    for (size_t at = 0; at < x.size(); at += dsp::kBlockSize) {
        SignalBuffer in, out;
        in.setFromBlock(x.data() + at);
        if (form == Form::Stored)
            fir.process(out, in);
        else if (form == Form::PerBlock)
            fir.processWithResponse(out, in, taps.data());
        else
            fir.processCrossfade(out, in, stored.data(), stored.data());
        for (int n = 0; n < dsp::kBlockSize; ++n)
            y.push_back(out[n]);
    }
    return y;
}

std::string convRequest(const std::string& key, const std::vector<float>& h,
                        const std::vector<float>& x)
{
    std::string text = "conv " + key + " " + std::to_string(h.size());
    for (float v : h)
        text += " " + referenceNumber(v);
    text += " " + std::to_string(x.size());
    for (float v : x)
        text += " " + referenceNumber(v);
    return text + "\n";
}

TEST(FirFilterTest, OutputEqualsNumpyConvolveAcrossBlocks)
{
    if (!testsupport::havePythonModules("numpy"))
        GTEST_SKIP() << "/usr/bin/python3 with numpy is not available";
    struct Case
    {
        const char* key;
        int length;
        Form form;
    };
    const Case cases[] = {
        {"stored37", 37, Form::Stored},      {"stored16", 16, Form::Stored},
        {"stored1", 1, Form::Stored},        {"stored300", 300, Form::Stored},
        {"perblock23", 23, Form::PerBlock},  {"fade64", 64, Form::CrossfadeSame},
        {"fade10", 10, Form::CrossfadeSame},
    };
    std::string requests;
    std::vector<std::vector<float>> outputs;
    const std::vector<float> x = lcgNoise(7, 40 * dsp::kBlockSize, 0.8f);
    for (const Case& c : cases) {
        std::vector<float> h = lcgNoise(uint32_t(c.length * 31 + 1), size_t(c.length), 0.5f);
        FirFilter fir;
        ASSERT_TRUE(fir.setCoefficients(c.length, h.data()));
        if (c.form == Form::PerBlock) {
            // The stored taps are not used.
            std::vector<float> other(h.size(), 0.25f);
            fir.setCoefficients(c.length, other.data());
        }
        std::vector<float> y = runFir(fir, x, c.form, h);
        if (c.form == Form::CrossfadeSame) {
            // Identical sets: the windowed filter.
            for (int j = 0; j < c.length; ++j)
                h[size_t(c.length - 1 - j)] *= fir.window()[j];
        }
        requests += convRequest(c.key, h, x);
        outputs.push_back(y);
    }
    const auto ref = testsupport::runPythonReference(
        std::string(MAROVIA_TEST_DATA_DIR) + "/fir_reference.py", requests);
    ASSERT_TRUE(ref.ok()) << ref.error;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<double>& expected = ref.at(cases[i].key);
        ASSERT_EQ(expected.size(), x.size()) << cases[i].key;
        for (size_t n = 0; n < x.size(); ++n)
            ASSERT_NEAR(outputs[i][n], expected[n], 2e-5) << cases[i].key << " " << n;
    }
}

TEST(FirFilterTest, UnitAndDelayedUnitResponsesPassTheInput)
{
    const std::vector<float> x = lcgNoise(3, 8 * dsp::kBlockSize, 1.0f);
    for (int delay : {0, 1, 17}) {
        std::vector<float> h(24, 0.0f);
        h[size_t(delay)] = 1.0f;
        FirFilter fir;
        fir.setCoefficients(24, h.data());
        const std::vector<float> y = runFir(fir, x, Form::Stored, h);
        for (size_t n = 0; n < x.size(); ++n)
            EXPECT_EQ(y[n], n >= size_t(delay) ? x[n - size_t(delay)] : 0.0f) << delay << " " << n;
    }
}

TEST(FirFilterTest, ResetForgetsThePastInput)
{
    const std::vector<float> h = lcgNoise(11, 50, 0.5f);
    const std::vector<float> loud = lcgNoise(5, 4 * dsp::kBlockSize, 1.0f);
    const std::vector<float> quiet = lcgNoise(9, 4 * dsp::kBlockSize, 0.01f);
    FirFilter fresh, used;
    fresh.setCoefficients(50, h.data());
    used.setCoefficients(50, h.data());
    runFir(used, loud, Form::Stored, h);
    used.reset();
    EXPECT_EQ(runFir(used, quiet, Form::Stored, h), runFir(fresh, quiet, Form::Stored, h));
}

TEST(FirFilterTest, WindowTapersTheFirstAndLastQuarter)
{
    FirFilter fir;  // 16 taps from construction
    const float expected16[16] = {0.1464f, 0.5f, 0.8536f, 1, 1, 1, 1, 1,
                                  1,       1,    1,       1, 1, 0.8536f, 0.5f, 0.1464f};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(fir.window()[i], expected16[i], 1e-3) << i;
    // A length that is not a multiple of 4: quarters of 2, mirrored.
    std::vector<float> h(10, 0.1f);
    fir.setCoefficients(10, h.data());
    const float expected10[10] = {0.5f, 1, 1, 1, 1, 1, 1, 1, 1, 0.5f};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(fir.window()[i], expected10[i], 1e-4) << i;
}

TEST(FirFilterTest, CrossfadeMovesLinearlyBetweenTheTwoSets)
{
    const int length = 32;
    const std::vector<float> a = lcgNoise(21, length, 0.5f);
    const std::vector<float> b = lcgNoise(22, length, 0.5f);
    const std::vector<float> x = lcgNoise(23, 6 * dsp::kBlockSize, 1.0f);
    FirFilter mixed, onlyA, onlyB;
    for (FirFilter* f : {&mixed, &onlyA, &onlyB})
        f->setCoefficients(length, a.data());
    for (size_t at = 0; at < x.size(); at += dsp::kBlockSize) {
        SignalBuffer in, yMixed, yA, yB;
        in.setFromBlock(x.data() + at);
        mixed.processCrossfade(yMixed, in, a.data(), b.data());
        onlyA.processCrossfade(yA, in, a.data(), a.data());
        onlyB.processCrossfade(yB, in, b.data(), b.data());
        for (int i = 0; i < dsp::kBlockSize; ++i) {
            const float t = float(i) / 16.0f;
            EXPECT_NEAR(yMixed[i], (1.0f - t) * yA[i] + t * yB[i], 1e-5) << at + size_t(i);
        }
        EXPECT_EQ(yMixed[0], yA[0]);
    }
}

TEST(FirFilterTest, UnusableLengthsChangeNothing)
{
    FirFilter fir;
    std::vector<float> h = {0.0f, 1.0f};
    ASSERT_TRUE(fir.setCoefficients(2, h.data()));
    EXPECT_FALSE(fir.setCoefficients(0, h.data()));
    EXPECT_FALSE(fir.setCoefficients(-4, h.data()));
    EXPECT_FALSE(fir.setCoefficients(8, nullptr));
    EXPECT_EQ(fir.length(), 2);
    const std::vector<float> x = lcgNoise(1, 2 * dsp::kBlockSize, 1.0f);
    const std::vector<float> y = runFir(fir, x, Form::Stored, h);
    EXPECT_EQ(y[5], x[4]);
}

}  // namespace
