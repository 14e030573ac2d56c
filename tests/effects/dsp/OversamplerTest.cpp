// Half-band filters, interpolators and the oversampler: magnitudes from the
// FFT of our impulse responses against the float64 models, DC gain, the
// exact latencies of the chains, the delay and the bypass.
#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/Oversampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/dsp/Halfband.h"
#include "effects/dsp/Interpolators.h"
#include "tests/support/PythonReference.h"
#include "effects/dsp/SignalBuffer.h"
#include "tests/support/TestSupport.h"

namespace {

using dsp::HalfbandState;
using dsp::Oversampler;

constexpr int kResponseLength = 1024;  // samples; every response has died out by then

using dsptest::blocksReferenceScript;

// Base-rate impulse response of up- then down-sampling at `factor`.
std::vector<float> chainResponse(int factor, int blocks)
{
    Oversampler os;
    os.setFactor(factor);
    std::vector<float> h;
    for (int b = 0; b < blocks; ++b) {
        float in[16] = {}, up[64], out[16];
        if (b == 0)
            in[0] = 1.0f;
        os.upsample(up, in);
        if (factor == 4)
            os.downsample4x(out, up);
        else
            os.downsample2x(out, up);
        h.insert(h.end(), out, out + 16);
    }
    return h;
}

using UpsampleFn = void (*)(HalfbandState&, float*, const float*, int32_t);
using DecimateFn = void (*)(HalfbandState&, float*, const float*, int32_t);

// High-rate impulse response of an interpolator, halved to unit gain.
std::vector<float> upResponse(UpsampleFn up)
{
    HalfbandState s;
    std::vector<float> in(kResponseLength / 2, 0.0f), out(kResponseLength);
    in[0] = 1.0f;
    up(s, out.data(), in.data(), kResponseLength / 2);
    for (float& v : out)
        v *= 0.5f;
    return out;
}

// The high-rate half-band that a decimator samples, recovered from an impulse
// on an even and on an odd input: out[i] is h[2i − m] for an impulse at m.
std::vector<float> decimatorResponse(DecimateFn down)
{
    std::vector<float> h(kResponseLength, 0.0f);
    for (int m = 0; m < 2; ++m) {
        HalfbandState s;
        std::vector<float> in(kResponseLength + 2, 0.0f), out(kResponseLength / 2 + 1);
        in[size_t(m)] = 1.0f;
        down(s, out.data(), in.data(), kResponseLength / 2 + 1);
        for (int i = 0; i < kResponseLength / 2; ++i)
            h[size_t(2 * i + m)] = out[size_t(i + m)];
    }
    return h;
}

std::vector<float> interpolator2xResponse()
{
    dsp::Interpolator2x fir;
    std::vector<float> in(kResponseLength / 2, 0.0f), out(kResponseLength);
    in[0] = 1.0f;
    fir.process(out.data(), in.data(), kResponseLength / 2);
    for (float& v : out)
        v *= 0.5f;
    return out;
}

TEST(OversamplerTest, MagnitudesMatchTheFloat64Models)
{
    if (!testsupport::havePythonModules("numpy scipy"))
        GTEST_SKIP() << "numpy/scipy not available to " << testsupport::kPython;
    struct Case
    {
        const char* kind;
        std::vector<float> response;
        // Bound on the model's largest magnitude above 0.6 of the output's Nyquist
        // frequency: about −51, −71 and −93 dB for H4, H5 and H7, −32 dB for H3.
        float stopBand;
    };
    std::vector<Case> cases = {
        {"up_H4", upResponse(&dsp::Upsampler2xPolyphase::process), 0.003f},
        {"up_H5", upResponse(&dsp::Upsampler2xAllpass::process), 3e-4f},
        {"up_H7", upResponse(&dsp::Upsampler2xSteep::process), 3e-5f},
        {"hb_H3", decimatorResponse(&dsp::halfbandDecimate3), 0.025f},
        {"hb_H4", decimatorResponse(&dsp::halfbandDecimate4), 0.003f},
        {"hb_H5", decimatorResponse(&dsp::halfbandDecimate), 3e-4f},
        {"os2", chainResponse(2, kResponseLength / 16), 1.01f},
        {"os4", chainResponse(4, kResponseLength / 16), 1.01f},
        {"fir2x", interpolator2xResponse(), 0.3f},
    };
    std::string requests;
    for (const Case& c : cases) {
        requests += std::string("response ") + c.kind + " " + c.kind + " "
                    + std::to_string(c.response.size());
        for (float v : c.response)
            requests += " " + testsupport::referenceNumber(v);
        requests += "\n";
    }
    const auto answers = testsupport::runPythonReference(blocksReferenceScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const Case& c : cases) {
        const auto& r = answers.at(c.kind);
        ASSERT_EQ(r.size(), 4u) << c.kind;
        EXPECT_LT(r[0], 1e-5) << c.kind << ": magnitude differs from the model";
        EXPECT_NEAR(r[1], 1.0, 1e-9) << c.kind << ": model DC gain";
        EXPECT_LT(r[2], 1e-6) << c.kind << ": impulse response differs from the model";
        EXPECT_LT(r[3], c.stopBand) << c.kind << ": stop band";
    }
}

TEST(OversamplerTest, ChainsPeakAtTheirLatencyWithUnitDcGain)
{
    for (int factor : {2, 4}) {
        const std::vector<float> h = chainResponse(factor, 64);
        const auto peak = std::max_element(h.begin(), h.end(),
                                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        Oversampler os;
        os.setFactor(factor);
        EXPECT_EQ(int(peak - h.begin()), os.latency()) << factor;
        EXPECT_EQ(os.latency(), factor == 4 ? 4 : 3);
        double sum = 0.0;
        for (float v : h)
            sum += v;
        EXPECT_NEAR(sum, 1.0, 1e-5) << factor;
    }
}

// The constants report the delay in whole samples; the chains' group delay
// (from the phase of their impulse responses) is not a whole number and
// grows towards the top of the band (2x: 2.52 samples at 1 kHz, 3.22 at
// 10 kHz, 4.74 at 15 kHz; 4x: 3.60, 4.36, 5.95 at 44.1 kHz): it lies within
// a sample of the constant up to 10 kHz.
TEST(OversamplerTest, GroupDelayLiesWithinASampleOfTheReportedLatency)
{
    for (int factor : {2, 4}) {
        const std::vector<float> h = chainResponse(factor, 64);
        auto phase = [&h](double cycles) {
            double re = 0.0, im = 0.0;
            for (size_t n = 0; n < h.size(); ++n) {
                re += h[n] * std::cos(2.0 * M_PI * cycles * double(n));
                im -= h[n] * std::sin(2.0 * M_PI * cycles * double(n));
            }
            return std::atan2(im, re);
        };
        Oversampler os;
        os.setFactor(factor);
        for (double hz : {100.0, 1000.0, 5000.0, 10000.0}) {
            const double cycles = hz / 44100.0;
            const double delay = -(phase(cycles * 1.001) - phase(cycles * 0.999)) / (2.0 * M_PI * cycles * 0.002);
            EXPECT_NEAR(delay, os.latency(), 1.0) << factor << " " << hz;
        }
    }
}

TEST(OversamplerTest, ConstantsSettleToOne)
{
    HalfbandState up, down;
    std::vector<float> ones(64, 1.0f), out(128);
    for (int k = 0; k < 40; ++k)
        dsp::Upsampler2xAllpass::process(up, out.data(), ones.data(), 64);
    EXPECT_NEAR(out[126], 1.0f, 1e-6f);
    EXPECT_NEAR(out[127], 1.0f, 1e-6f);
    for (int k = 0; k < 40; ++k)
        dsp::halfbandDecimate(down, out.data(), ones.data(), 32);
    EXPECT_NEAR(out[31], 1.0f, 1e-6f);

    dsp::Interpolator2x fir;
    fir.process(out.data(), ones.data(), 8);
    fir.process(out.data(), ones.data(), 8);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[size_t(i)], 1.0f);

    // Four-times interpolators: a constant and a straight line pass exactly.
    dsp::Interpolator4x cubic;
    dsp::Interpolator4xLinear linear;
    float ramp[16], c[64], l[64];
    for (int i = 0; i < 16; ++i)
        ramp[i] = float(i + 3);
    cubic.history[0] = 0.0f, cubic.history[1] = 1.0f, cubic.history[2] = 2.0f;
    linear.history[0] = 0.0f, linear.history[1] = 1.0f, linear.history[2] = 2.0f;
    cubic.process(c, ramp);
    linear.process(l, ramp);
    for (int j = 0; j < 64; ++j) {
        EXPECT_NEAR(c[j], 1.0f + float(j) / 4.0f, 1e-5f) << j;  // between y[i+1] and y[i+2]
        EXPECT_NEAR(l[j], float(j) / 4.0f, 1e-5f) << j;         // between y[i] and y[i+1]
    }
    EXPECT_EQ(cubic.history[2], 18.0f);
}

// The half-block decimation is the same stage and state as the full one.
TEST(OversamplerTest, HalfBlocksContinueTheFullBlockDecimation)
{
    Oversampler whole, halves;
    std::vector<float> x(32 * 6);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = std::sin(0.3f * float(n)) + 0.1f * float(n % 7);
    for (int b = 0; b < 6; ++b) {
        float a[16], h[16];
        whole.downsample2x(a, x.data() + 32 * b);
        halves.downsample2xHalfBlock(h, x.data() + 32 * b);
        halves.downsample2xHalfBlock(h + 8, x.data() + 32 * b + 16);
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ(a[k], h[k]) << b << " " << k;
    }
}

TEST(OversamplerTest, DelayInPlaceShiftsByTheLatency)
{
    for (int factor : {2, 4}) {
        Oversampler os;
        os.setFactor(factor);
        std::vector<float> out;
        for (int b = 0; b < 3; ++b) {
            float block[16];
            for (int k = 0; k < 16; ++k)
                block[k] = float(16 * b + k + 1);
            os.delayInPlace(block);
            out.insert(out.end(), block, block + 16);
        }
        const int l = os.latency();
        for (int n = 0; n < 48; ++n)
            EXPECT_EQ(out[size_t(n)], n < l ? 0.0f : float(n - l + 1)) << factor << " " << n;
    }
}

TEST(OversamplerTest, BypassKeepsTheLatencyAndStartsTheFiltersFromSilence)
{
    Oversampler os;
    float impulse[16] = {}, out[16], up[64];
    impulse[15] = 1.0f;
    os.bypassWithLatency(out, impulse);
    float silence[16] = {};
    os.bypassWithLatency(out, silence);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(out[k], k == 2 ? 1.0f : 0.0f) << k;

    // In place at 4x.
    os.setFactor(4);
    float block[16] = {};
    block[15] = 1.0f;
    os.bypassWithLatency(block, block);
    std::fill(block, block + 16, 0.0f);
    os.bypassWithLatency(block, block);
    EXPECT_EQ(block[3], 1.0f);

    // Up-sampling leaves filter state, the bypass clears it.
    float ones[16];
    std::fill(ones, ones + 16, 1.0f);
    os.upsample(up, ones);
    os.bypassWithLatency(out, silence);
    os.upsample(up, silence);
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(up[k], 0.0f) << k;
}

}  // namespace
