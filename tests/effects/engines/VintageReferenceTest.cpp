// Gain traces of the FET, variable-mu and optical cells against their
// per-sample recurrences rewritten in float64 Python
// (data/vintage_reference.py): every sample's gain within 1e-4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/vintage/FetCompressorChannel.h"
#include "effects/engines/vintage/OptoChannel.h"
#include "effects/engines/vintage/VariMuChannel.h"

namespace vintage_reference_test {

namespace {

using testsupport::referenceNumber;

// Each test runs a compressor channel over a synthetic tone in blocks of 16 and stores the gain of
// every sample. It then writes the case's settings, filter coefficients and input samples as one
// line of text, and a single run of the Python script answers all the lines of that test. Answers
// are looked up by a key such as "v2" and compared with the stored traces. The coefficients come
// from the channel itself, so filter design is not under test here, only the gain recurrence. A
// last bound in each test proves that the gain really moved, and without numpy the tests are
// skipped.
std::string script()
{
    return std::string(MAROVIA_TEST_DATA_DIR) + "/vintage_reference.py";
}

// A 220 Hz tone whose level steps up, peaks and falls away, with a
// second partial so that the detectors see more than one sine.
std::vector<float> programme(int samples, float rate, float peak, float phase)
{
    std::vector<float> x(static_cast<size_t>(samples));
    for (int n = 0; n < samples; ++n) {
        const float t = float(n) / float(samples);
        // Levels are set by the fraction of the length: for 6400 samples the tone is quiet for
        // about the first 960, full until about 3520, at 0.3 until about 4480, and nearly silent
        // after that, which exposes attack as well as release.
        const float envelope = t < 0.15f ? 0.1f : t < 0.55f ? 1.0f : t < 0.7f ? 0.3f : 0.02f;
        const double w = 2.0 * 3.14159265358979 * double(n) / rate;
        // The weights 0.8 and 0.2 add up to 1, so no sample exceeds peak. The phase shifts only
        // the 220 Hz partial, so two signals made with different phases also differ in shape.
        x[size_t(n)] = float(peak * envelope * (0.8 * std::sin(220.0 * w + phase) + 0.2 * std::sin(1330.0 * w)));
    }
    return x;
}

// Each number brings its own leading space, so the samples can follow the last header field
// directly; that field holds the sample count.
void appendSamples(std::string& request, const std::vector<float>& x)
{
    for (float v : x)
        request += " " + referenceNumber(v);
}

void expectTrace(const std::vector<float>& ours, const std::vector<double>& expected, const std::string& what)
{
    // Must stop the function on a mismatch, because the loop below indexes expected by the length
    // of ours.
    ASSERT_EQ(expected.size(), ours.size()) << what;
    double worst = 0.0;
    size_t at = 0;
    for (size_t n = 0; n < ours.size(); ++n) {
        // The error is absolute up to a gain of 1 and relative above it. Against an expected 4.0,
        // a result of 4.0002 counts as 0.00005 and passes; against 0.5 the same difference counts
        // as 0.0002 and fails.
        const double d = std::fabs(double(ours[n]) - expected[n]) / std::max(1.0, std::fabs(expected[n]));
        if (d > worst) {
            worst = d;
            at = n;
        }
    }
    EXPECT_LT(worst, 1e-4) << what << ": sample " << at << " ours " << ours[at] << " model " << expected[at];
}

bool haveNumpy()
{
    return testsupport::havePythonModules("numpy");
}

// inputDb is converted to a linear gain before use. lfSens is not sent to the script as such; it
// can reach it only through the detector filter coefficients.
struct FetCase
{
    float rate;
    int signals;
    float attack, release;
    int ratio, revision;
    float inputDb, lfSens;
};

TEST(VintageReferenceTest, FetGainTracesMatchTheModel)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy not available to " << testsupport::kPython;
    // The five rows use each ratio index from 0 to 4 once, and cover three revisions, one and two
    // signals, and both ends of the attack and release positions.
    const FetCase cases[] = {
        {44100.0f, 1, 0.3f, 0.6f, 0, 1, 24.0f, 0.0f},
        {48000.0f, 2, 0.0f, 1.0f, 4, 0, 18.0f, 10.0f},
        {96000.0f, 2, 1.0f, 0.0f, 2, 2, 30.0f, 0.0f},
        {44100.0f, 1, 0.5f, 0.5f, 3, 1, 12.0f, 15.0f},
        {176400.0f, 1, 0.8f, 0.2f, 1, 0, 24.0f, 5.0f},
    };
    constexpr int kSamples = 16 * 400;
    std::string requests;
    std::vector<std::vector<float>> traces;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const FetCase& c = cases[k];
        FetCompressorChannel ch;
        ch.attackPosition = c.attack;
        ch.releasePosition = c.release;
        ch.ratio = c.ratio;
        ch.revision = c.revision;
        ch.lfSensitivity = c.lfSens;
        // The settings above must be in place before the coefficients and detector filters are
        // computed from them, and the reset comes last so that the trace starts from rest.
        ch.setSampleRate(c.rate, c.signals);
        ch.computeCoefficients();
        ch.updateDetectorFilters();
        ch.reset();
        const float target = std::pow(10.0f, c.inputDb / 20.0f);
        // The script receives one constant input gain for the whole case, so the channel is set to
        // that same value before its first block.
        ch.inputGain.setValue(target);
        // Both signals are built and passed even when the case uses one; the request below carries
        // only the first c.signals of them.
        std::vector<float> x[2] = {programme(kSamples, c.rate, 0.6f, 0.0f), programme(kSamples, c.rate, 0.4f, 1.0f)};

        std::vector<float> trace;
        for (int b = 0; b < kSamples / 16; ++b) {
            float out[2][16], gains[16];
            float* o[2] = {out[0], out[1]};
            const float* in[2] = {x[0].data() + 16 * b, x[1].data() + 16 * b};
            ch.process(o, in, gains);
            trace.insert(trace.end(), gains, gains + 16);
        }
        traces.push_back(trace);

        // The fields are positional, so their order has to match what the script reads. The linear
        // target is sent rather than the decibel value, so both sides work from the same number,
        // and the filter of signal 0 stands for both signals.
        std::string r = "fet f" + std::to_string(k) + " " + referenceNumber(c.rate) + " "
                        + std::to_string(c.signals) + " " + referenceNumber(c.attack) + " "
                        + referenceNumber(c.release) + " " + std::to_string(c.ratio) + " "
                        + std::to_string(c.revision) + " 1 " + referenceNumber(target) + " "
                        + referenceNumber(ch.detectorFilter[0].b0) + " " + referenceNumber(ch.detectorFilter[0].b1)
                        + " " + referenceNumber(ch.detectorFilter[0].a1) + " " + std::to_string(kSamples);
        for (int s = 0; s < c.signals; ++s)
            appendSamples(r, x[s]);
        requests += r + "\n";
    }
    const auto answers = testsupport::runPythonReference(script(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (size_t k = 0; k < std::size(cases); ++k) {
        expectTrace(traces[k], answers.at("f" + std::to_string(k)), "fet case " + std::to_string(k));
        // The case compressed: somewhere the gain fell well below the input gain.
        const float target = std::pow(10.0f, cases[k].inputDb / 20.0f);
        // The traced gain includes the input gain. For the first case 24 dB is about 15.85, so the
        // trace has to dip below about 7.92.
        EXPECT_LT(*std::min_element(traces[k].begin(), traces[k].end()), 0.5f * target) << k;
    }
}

// inputDb and levelDb become linear gains, while threshold and dc are handed over as they are.
// sidechainHz reaches the script only as the coefficients designed from it.
struct VariMuCase
{
    float rate;
    int model, timeConstant;
    float inputDb, threshold, dc, levelDb, sidechainHz;
};

TEST(VintageReferenceTest, VariMuGainTracesMatchTheModel)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy not available to " << testsupport::kPython;
    // Each of the three models appears twice and each time constant from 0 to 5 once, at four
    // different sample rates.
    const VariMuCase cases[] = {
        {44100.0f, 0, 3, 6.0f, 2.8f, 0.2f, -3.0f, 40.0f},
        {44100.0f, 1, 5, 10.0f, 3.5f, 0.1f, 0.0f, 100.0f},
        {48000.0f, 2, 4, 0.0f, 3.0f, 0.3f, 2.0f, 30.0f},
        {96000.0f, 0, 0, 14.0f, 1.5f, 0.05f, 0.0f, 480.0f},
        {88200.0f, 1, 1, 4.0f, 3.5f, 0.45f, -6.0f, 60.0f},
        {44100.0f, 2, 2, 8.0f, 2.0f, 0.2f, 0.0f, 32.0f},
    };
    constexpr int kSamples = 16 * 500;
    std::string requests;
    std::vector<std::vector<float>> traces;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const VariMuCase& c = cases[k];
        VariMuChannel ch;
        ch.model = c.model;
        // The variant alternates between cases but is not part of the request, so the gain trace
        // must not depend on it.
        ch.variant = int32_t(k % 2);
        ch.timeConstant = c.timeConstant;
        ch.sidechainFrequency = c.sidechainHz;
        // Model, time constant and side-chain frequency are assigned first, since the
        // rate-dependent constants and filter are derived from them here.
        ch.setSampleRate(c.rate);
        ch.reset();
        ch.inputGain = std::pow(10.0f, c.inputDb / 20.0f);
        ch.threshold = c.threshold;
        ch.dcThreshold = c.dc;
        const float level = std::pow(10.0f, c.levelDb / 20.0f);
        ch.outputLevel.setValue(level);
        const std::vector<float> x = programme(kSamples, c.rate, 0.7f, 0.0f);
        std::vector<float> trace;
        for (int b = 0; b < kSamples / 16; ++b) {
            float out[16], gains[16];
            ch.processGain(out, x.data() + 16 * b, nullptr, gains);
            trace.insert(trace.end(), gains, gains + 16);
        }
        traces.push_back(trace);
        const dsp::OnePoleFilter& f = ch.sidechainFilter;
        std::string r = "varimu v" + std::to_string(k) + " " + referenceNumber(c.rate) + " "
                        + std::to_string(c.model) + " " + std::to_string(c.timeConstant) + " "
                        + referenceNumber(ch.inputGain) + " " + referenceNumber(c.threshold) + " "
                        + referenceNumber(c.dc) + " 1 " + referenceNumber(level) + " " + referenceNumber(f.b0)
                        + " " + referenceNumber(f.b1) + " " + referenceNumber(f.a1) + " "
                        + std::to_string(kSamples);
        appendSamples(r, x);
        requests += r + "\n";
    }
    const auto answers = testsupport::runPythonReference(script(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (size_t k = 0; k < std::size(cases); ++k) {
        expectTrace(traces[k], answers.at("v" + std::to_string(k)), "vari-mu case " + std::to_string(k));
        const VariMuCase& c = cases[k];
        // The gain without compression: input and output decibels add, and model 1 has a further
        // factor of 1.2. The second case gives 3.162 · 1.2, about 3.79, so its trace must fall
        // below about 3.04.
        const float rest = std::pow(10.0f, (c.inputDb + c.levelDb) / 20.0f) * (c.model == 1 ? 1.2f : 1.0f);
        EXPECT_LT(*std::min_element(traces[k].begin(), traces[k].end()), 0.8f * rest) << k;
    }
}

// emphasis is not written to the request; it is represented there by the five side-chain filter
// coefficients.
struct OptoCase
{
    float rate;
    int model;
    float timeScale;
    int limit;
    float peakReduction, emphasis;
    int signals;
};

TEST(VintageReferenceTest, OpticalGainTracesMatchTheModel)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy not available to " << testsupport::kPython;
    const OptoCase cases[] = {
        {44100.0f, 0, 1.0f, 0, 0.5f, 0.5f, 1},
        {44100.0f, 0, 1.0f, 1, 0.8f, 1.0f, 2},
        {48000.0f, 1, 4.0f, 0, 0.7f, 0.0f, 2},
        {96000.0f, 1, 0.25f, 1, 0.6f, 0.3f, 1},
    };
    std::string requests;
    std::vector<std::vector<float>> traces;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const OptoCase& c = cases[k];
        // The length follows the rate so that every case lasts 0.8 s, and it is cut to whole
        // blocks: 44100 Hz gives 2205 blocks, or 35280 samples. Full level then lasts from about
        // 0.12 s to 0.44 s.
        const int samples = 16 * int(0.8f * c.rate / 16.0f);  // 0.3 s of tone, then its fall
        OptoChannel ch;
        ch.model = c.model;
        ch.timeScale = c.timeScale;
        ch.limit = c.limit;
        ch.emphasis = c.emphasis;
        ch.setSampleRate(c.rate, c.signals);
        ch.reset();
        // Peak reduction is also turned into a drive value inside the channel, and the request
        // carries both the setting and drive.target.
        ch.setPeakReduction(c.peakReduction);
        std::vector<float> x[2] = {programme(samples, c.rate, 0.5f, 0.0f), programme(samples, c.rate, 0.35f, 2.0f)};
        std::vector<float> trace;
        for (int b = 0; b < samples / 16; ++b) {
            float out[2][16];
            float* o[2] = {out[0], out[1]};
            const float* in[2] = {x[0].data() + 16 * b, x[1].data() + 16 * b};
            ch.process(o, in, 0);
            // The cell gains are read from the channel after each call, not from an output
            // argument, so they must be copied before the next block is processed.
            trace.insert(trace.end(), ch.cellGain(), ch.cellGain() + 16);
        }
        traces.push_back(trace);
        const dsp::Biquad& f = ch.sidechainFilter[0];
        std::string r = "opto o" + std::to_string(k) + " " + referenceNumber(c.rate) + " "
                        + std::to_string(c.model) + " " + referenceNumber(c.timeScale) + " "
                        + std::to_string(c.limit) + " " + referenceNumber(c.peakReduction) + " 1 "
                        + referenceNumber(ch.drive.target) + " " + referenceNumber(f.b0) + " "
                        + referenceNumber(f.b1) + " " + referenceNumber(f.b2) + " " + referenceNumber(f.a1)
                        + " " + referenceNumber(f.a2) + " " + std::to_string(c.signals) + " "
                        + std::to_string(samples);
        for (int s = 0; s < c.signals; ++s)
            appendSamples(r, x[s]);
        requests += r + "\n";
    }
    const auto answers = testsupport::runPythonReference(script(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (size_t k = 0; k < std::size(cases); ++k) {
        expectTrace(traces[k], answers.at("o" + std::to_string(k)), "optical case " + std::to_string(k));
        // No input gain is set in this test, so the bound is a fixed 0.7, about -3.1 dB, and not
        // scaled by the case.
        EXPECT_LT(*std::min_element(traces[k].begin(), traces[k].end()), 0.7f) << k;
    }
}

}  // namespace

}  // namespace vintage_reference_test
