// The matching equaliser: its state block, captures and their controls, the
// correction design (limits, amount, smoothing, silent captures), the
// minimum-phase filter it runs, and a capture of the same noise with and
// without a known equaliser that must give that equaliser back.
#include "effects/engines/eq/MatchingEqEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "effects/dsp/Biquad.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/EqTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"

namespace matching_eq_test {

namespace {

using matching::kBins;

std::string script()
{
    return std::string(MAROVIA_TEST_DATA_DIR) + "/matching_reference.py";
}

struct Noise
{
    uint32_t seed = 1;
    float next()
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    }
};

std::vector<float> stateBlock(float referenceRate, float targetRate, const std::vector<float>& reference,
                              const std::vector<float>& target)
{
    std::vector<float> block;
    block.push_back(referenceRate);
    block.push_back(targetRate);
    block.insert(block.end(), reference.begin(), reference.end());
    block.insert(block.end(), target.begin(), target.end());
    return block;
}

std::vector<float> correctionOf(MatchingEqEngine& engine)
{
    engine.waitForDesign();
    std::vector<float> c(kBins);
    engine.copyCorrection(c.data());
    return c;
}

// Runs `blocks` blocks of a signal (the same on both channels) through the
// engine; `source` gives one sample at a time.
template <class Source>
void feed(MatchingEqEngine& engine, int blocks, Source source)
{
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < 16; ++i)
            in[0][i] = in[1][i] = source();
        engine.process(out, in, 0);
    }
}

TEST(MatchingEqTest, StateBlockHas32784BytesAndStartsFlat)
{
    EXPECT_EQ(MatchingEqEngine::kStateBytes, 32784);
    MatchingEqEngine engine;
    std::vector<float> block(MatchingEqEngine::kStateFloats, -1.0f);
    engine.getDisplayData(0, 3, block.data());
    EXPECT_EQ(block[0], 44100.0f);
    EXPECT_EQ(block[1], 44100.0f);
    for (int i = 2; i < MatchingEqEngine::kStateFloats; ++i)
        ASSERT_EQ(block[size_t(i)], 1.0f) << i;
    // A block handed over comes back unchanged.
    std::vector<float> reference(kBins), target(kBins);
    for (int k = 0; k < kBins; ++k) {
        reference[size_t(k)] = 1.0f + 0.001f * float(k);
        target[size_t(k)] = 2.0f - 0.0002f * float(k);
    }
    const std::vector<float> given = stateBlock(48000.0f, 96000.0f, reference, target);
    engine.setData(0, given.data(), MatchingEqEngine::kStateBytes);
    engine.getDisplayData(0, 3, block.data());
    EXPECT_EQ(block, given);
}

TEST(MatchingEqTest, FlatSpectraPassTheInputWithoutDelay)
{
    std::unique_ptr<EffectEngine> engine = enginetest::makeEngine(317);
    ASSERT_NE(engine, nullptr);
    eqtest::prepare(*engine, 44100.0f, 2);
    static_cast<MatchingEqEngine&>(*engine).waitForDesign();
    const std::vector<float> h = eqtest::impulseResponse(*engine, 0, 0, 4096);
    int peak = 0;
    for (int i = 1; i < 4096; ++i)
        if (std::fabs(h[size_t(i)]) > std::fabs(h[size_t(peak)]))
            peak = i;
    EXPECT_EQ(peak, 0);
    EXPECT_NEAR(h[0], 0.877f, 0.02f);  // the fixed smoothing section's first tap
    // The gain at 1 kHz is unity: a sine passes at its level.
    double in2 = 0, out2 = 0;
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 2000; ++b) {
        for (int i = 0; i < 16; ++i)
            in[0][i] = in[1][i] = float(std::sin(2 * M_PI * 1000.0 * (b * 16 + i) / 44100.0));
        engine->process(out, in, 0);
        if (b >= 1000)
            for (int i = 0; i < 16; ++i) {
                in2 += double(in[0][i]) * in[0][i];
                out2 += double(out[1][i]) * out[1][i];
            }
    }
    EXPECT_NEAR(10 * std::log10(out2 / in2), 0.0, 0.1);
}

// The demonstration of the engine: white noise as the reference, the same
// noise through a known equaliser as the target; the designed correction,
// and the filter the engine then runs, follow that equaliser within ±1 dB
// from 50 Hz to 15 kHz (scipy's freqz of the same sections).
TEST(MatchingEqTest, CorrectionRecoversAKnownEqualiser)
{
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "numpy/scipy are not available to /usr/bin/python3";
    const float rate = 44100.0f;
    MatchingEqEngine engine;
    engine.setSampleRate(rate, 2, 2);
    dsp::Biquad sections[3];
    for (dsp::Biquad& s : sections)
        s.sampleRate = rate;
    sections[0].setPeak(6.0f, 1000.0f, 1.0f);
    sections[1].setPeak(-5.0f, 5000.0f, 0.7f);
    sections[2].setPeak(4.0f, 120.0f, 0.8f);

    const int blocks = 60 * MatchingEqEngine::kHop / 16;  // 60 analyses per channel
    engine.reset();
    engine.setParameter(0, 1.0f, 0);
    EXPECT_EQ(engine.captureState(), MatchingEqEngine::kCapturingReference);
    Noise a;
    feed(engine, blocks, [&] { return 0.5f * a.next(); });
    engine.setParameter(0, 0.0f, 0);
    EXPECT_EQ(engine.captureState(), MatchingEqEngine::kIdle);

    engine.reset();
    engine.setParameter(1, 1.0f, 0);
    Noise b;
    feed(engine, blocks, [&] {
        float x[16] = {0.5f * b.next()};
        for (dsp::Biquad& s : sections) {
            // One sample at a time through each section's recursion.
            const float y = s.b0 * x[0] + s.b1 * s.x1 + s.b2 * s.x2 + s.a1 * s.y1 + s.a2 * s.y2;
            s.x2 = s.x1;
            s.x1 = x[0];
            s.y2 = s.y1;
            s.y1 = y;
            x[0] = y;
        }
        return x[0];
    });
    engine.setParameter(1, 0.0f, 0);
    const std::vector<float> correction = correctionOf(engine);

    std::vector<float> frequencies;
    std::vector<int> bins;
    for (int k = 1; k < kBins - 1; ++k) {
        const float f = float(k) * rate / 8192.0f;
        if (f >= 50.0f && f <= 15000.0f) {
            frequencies.push_back(f);
            bins.push_back(k);
        }
    }
    std::string request = "sections eq " + eqtest::num(rate) + " 3";
    for (const dsp::Biquad& s : sections)
        request += ' ' + eqtest::nums(std::vector<double>{s.b0, s.b1, s.b2, s.a1, s.a2});
    request += ' ' + std::to_string(frequencies.size()) + ' ' + eqtest::nums(frequencies) + '\n';

    // The filter the engine runs once the crossfades are over (the design
    // after the reference capture, then this one, each over 0.2 s).
    for (int b = 0; b < 5000 && engine.convolver().state() != dsp::Convolver::kSteady; ++b)
        eqtest::runSilence(engine, 1);
    ASSERT_EQ(engine.convolver().state(), dsp::Convolver::kSteady);
    const std::vector<float> h = eqtest::impulseResponse(engine, 0, 0, 8192);
    request += "fftdb run 8192 " + eqtest::nums(h) + '\n';
    const testsupport::ReferenceAnswers ref = testsupport::runPythonReference(script(), request);
    ASSERT_TRUE(ref.ok()) << ref.error;
    const std::vector<double>& eqDb = ref.at("eq");
    const std::vector<double>& runDb = ref.at("run");
    ASSERT_EQ(eqDb.size(), frequencies.size());
    ASSERT_EQ(runDb.size(), 4097u);
    for (size_t i = 0; i < bins.size(); ++i) {
        const double designed = 20 * std::log10(correction[size_t(bins[i])]);
        ASSERT_NEAR(designed, eqDb[i], 1.0) << frequencies[i] << " Hz, correction";
        ASSERT_NEAR(runDb[size_t(bins[i])], eqDb[i], 1.0) << frequencies[i] << " Hz, filter";
    }
}

TEST(MatchingEqTest, RatiosAreLimitedToFortyDecibels)
{
    MatchingEqEngine engine;
    std::vector<float> reference(kBins, 1.0f), target(kBins, 1.0f);
    for (int k = 1000; k < 1200; ++k)
        reference[size_t(k)] = 1000.0f;  // 60 dB louder
    for (int k = 2000; k < 2200; ++k)
        target[size_t(k)] = 1000.0f;
    reference[0] = 1e6f;  // DC and Nyquist are limited too
    target[kBins - 1] = 1e6f;
    const std::vector<float> block = stateBlock(44100.0f, 44100.0f, reference, target);
    engine.setData(0, block.data(), MatchingEqEngine::kStateBytes);
    const std::vector<float> c = correctionOf(engine);
    EXPECT_FLOAT_EQ(c[1100], 0.01f);
    EXPECT_FLOAT_EQ(c[2100], 100.0f);
    EXPECT_FLOAT_EQ(c[0], 0.01f);
    EXPECT_FLOAT_EQ(c[kBins - 1], 100.0f);
    EXPECT_FLOAT_EQ(c[500], 1.0f);
}

TEST(MatchingEqTest, AmountZeroLeavesOnlyDcAndNyquist)
{
    MatchingEqEngine engine;
    const std::vector<float> reference(kBins, 1.0f), target(kBins, 2.0f);
    const std::vector<float> block = stateBlock(44100.0f, 44100.0f, reference, target);
    engine.setData(0, block.data(), MatchingEqEngine::kStateBytes);
    EXPECT_NEAR(correctionOf(engine)[300], 2.0f, 1e-5f);
    engine.setParameter(2, 50.0f, 0);  // Amount 50 %: the square root
    EXPECT_NEAR(correctionOf(engine)[300], std::sqrt(2.0f), 1e-5f);
    engine.setParameter(2, 0.0f, 0);
    const std::vector<float> c = correctionOf(engine);
    for (int k = 1; k < kBins - 1; ++k)
        ASSERT_EQ(c[size_t(k)], 1.0f) << k;
    EXPECT_FLOAT_EQ(c[0], 2.0f);
    EXPECT_FLOAT_EQ(c[kBins - 1], 2.0f);
}

TEST(MatchingEqTest, SmoothSpreadsANarrowPeak)
{
    MatchingEqEngine engine;
    std::vector<float> reference(kBins, 1.0f), target(kBins, 1.0f);
    target[1000] = 10.0f;
    engine.setData(0, stateBlock(44100.0f, 44100.0f, reference, target).data(), 0);
    engine.setParameter(3, 50.0f, 0);
    const std::vector<float> c = correctionOf(engine);
    EXPECT_LT(c[1000], 5.0f);
    EXPECT_GT(c[1003], 1.2f);
    EXPECT_GT(c[997], 1.2f);
    for (int k = 1; k < kBins - 1; ++k)
        ASSERT_GE(c[size_t(k)], 1.0f - 1e-5f) << k;
}

// Spectra read at their own capture rates: a target captured at twice the
// rate puts the same frequency at half the bin.
TEST(MatchingEqTest, SpectraAreReadAtTheirCaptureRates)
{
    MatchingEqEngine engine;
    std::vector<float> reference(kBins, 1.0f), target(kBins, 1.0f);
    for (int k = 400; k < 600; ++k)
        target[size_t(k)] = 4.0f;  // 2.2–3.2 kHz at 88.2 kHz
    engine.setData(0, stateBlock(44100.0f, 88200.0f, reference, target).data(), 0);
    const std::vector<float> c = correctionOf(engine);
    EXPECT_FLOAT_EQ(c[1000], 4.0f);  // bin 1000 at 44.1 kHz is 5.4 kHz: target bin 500
    EXPECT_FLOAT_EQ(c[500], 1.0f);
}

TEST(MatchingEqTest, CaptureControls)
{
    MatchingEqEngine engine;
    engine.setSampleRate(48000.0f, 2, 2);
    // The reference row starts, the target row stops: the capture becomes the target.
    engine.setParameter(0, 1.0f, 0);
    engine.setParameter(1, 1.0f, 0);  // a second start while capturing does nothing
    EXPECT_EQ(engine.captureState(), MatchingEqEngine::kCapturingReference);
    Noise n;
    // The output is the input while a capture runs.
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 3 * MatchingEqEngine::kHop / 16; ++b) {
        for (int i = 0; i < 16; ++i) {
            in[0][i] = n.next();
            in[1][i] = 0.5f * in[0][i];
        }
        engine.process(out, in, 0);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(out[c][i], in[c][i]);
    }
    EXPECT_EQ(engine.captureCount(), 6);  // three analyses of two channels
    engine.setParameter(1, 0.0f, 0);
    EXPECT_EQ(engine.captureState(), MatchingEqEngine::kIdle);
    EXPECT_EQ(engine.targetRate(), 48000.0f);
    EXPECT_EQ(engine.referenceRate(), 44100.0f);
    EXPECT_EQ(engine.referenceSpectrum()[100], 1.0f);
    EXPECT_GT(engine.targetSpectrum()[100], 10.0f);

    // A capture stopped before its first analysis keeps the old spectrum.
    const float before = engine.targetSpectrum()[100];
    engine.setParameter(1, 1.0f, 0);
    feed(engine, 10, [&] { return n.next(); });
    engine.setParameter(1, 0.0f, 0);
    EXPECT_EQ(engine.captureCount(), 0);
    EXPECT_EQ(engine.targetSpectrum()[100], before);
}

// The two capture operations: the same state machine as the rows, and a
// stored spectrum that is the mean of the windowed transforms' magnitudes.
TEST(MatchingEqTest, CaptureOperationsAverageWindowedSpectra)
{
    if (!testsupport::havePythonModules("numpy"))
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    const int hops = 5;
    const int length = hops * MatchingEqEngine::kHop;
    std::vector<float> x[2] = {std::vector<float>(size_t(length)), std::vector<float>(size_t(length))};
    Noise n;
    for (int i = 0; i < length; ++i) {
        x[0][size_t(i)] = n.next();
        x[1][size_t(i)] = 0.3f * n.next() + 0.2f * std::sin(0.05f * float(i));
    }
    auto run = [&](MatchingEqEngine& engine) {
        dsp::SignalBuffer in[2], out[2];
        for (int b = 0; b < length / 16; ++b) {
            in[0].setFromBlock(x[0].data() + 16 * b);
            in[1].setFromBlock(x[1].data() + 16 * b);
            engine.process(out, in, 0);
        }
    };

    MatchingEqEngine byOperations;
    byOperations.setSampleRate(48000.0f, 2, 2);
    byOperations.endCapture(true);  // nothing runs: nothing happens
    EXPECT_EQ(byOperations.captureState(), MatchingEqEngine::kIdle);
    byOperations.startCapture(1);
    byOperations.startCapture(0);  // while capturing: nothing
    EXPECT_EQ(byOperations.captureState(), MatchingEqEngine::kCapturingTarget);
    run(byOperations);
    EXPECT_EQ(byOperations.captureCount(), 2 * hops);
    byOperations.endCapture(false);  // the flag, not the start, picks the spectrum
    EXPECT_EQ(byOperations.captureState(), MatchingEqEngine::kIdle);
    EXPECT_EQ(byOperations.referenceRate(), 48000.0f);
    EXPECT_EQ(byOperations.targetRate(), 44100.0f);

    // The rows drive the same two halves.
    MatchingEqEngine byRows;
    byRows.setSampleRate(48000.0f, 2, 2);
    byRows.setParameter(1, 1.0f, 0);
    run(byRows);
    byRows.setParameter(0, 0.0f, 0);
    for (int k = 0; k < kBins; ++k)
        ASSERT_EQ(byRows.referenceSpectrum()[k], byOperations.referenceSpectrum()[k]) << k;

    std::vector<float> window(matching::kAnalysisSize);
    matching::fillAnalysisWindow(window.data());
    std::string request = "capmean mean " + std::to_string(matching::kAnalysisSize) + ' '
                          + std::to_string(MatchingEqEngine::kHop) + " 2 " + std::to_string(length) + ' '
                          + eqtest::nums(window) + ' ' + eqtest::nums(x[0]) + ' ' + eqtest::nums(x[1]) + '\n';
    const testsupport::ReferenceAnswers ref = testsupport::runPythonReference(script(), request);
    ASSERT_TRUE(ref.ok()) << ref.error;
    const std::vector<double>& mean = ref.at("mean");
    ASSERT_EQ(mean.size(), size_t(kBins));
    int compared = 0;
    for (int k = 0; k < kBins; ++k) {
        if (mean[size_t(k)] < 1e-3)
            continue;  // near the floor the float sums carry no relative precision
        ASSERT_NEAR(byOperations.referenceSpectrum()[k], mean[size_t(k)], 1e-4 * mean[size_t(k)]) << k;
        ++compared;
    }
    EXPECT_GT(compared, kBins / 2);

    // Ending before any hop: no spectrum changes, back to filtering.
    const float before = byOperations.targetSpectrum()[50];
    byOperations.startCapture(1);
    feed(byOperations, 10, [&] { return n.next(); });
    byOperations.endCapture(true);
    EXPECT_EQ(byOperations.targetSpectrum()[50], before);
    EXPECT_EQ(byOperations.captureState(), MatchingEqEngine::kIdle);
}

// A capture of silence, and state blocks of zeros, give a flat correction
// instead of 0/0.
TEST(MatchingEqTest, SilentCapturesGiveAFlatCorrection)
{
    MatchingEqEngine engine;
    engine.setParameter(0, 1.0f, 0);
    feed(engine, 2 * MatchingEqEngine::kHop / 16, [] { return 0.0f; });
    engine.setParameter(0, 0.0f, 0);
    engine.setParameter(1, 1.0f, 0);
    feed(engine, 2 * MatchingEqEngine::kHop / 16, [] { return 0.0f; });
    engine.setParameter(1, 0.0f, 0);
    std::vector<float> c = correctionOf(engine);
    for (int k = 0; k < kBins; ++k)
        ASSERT_EQ(c[size_t(k)], 1.0f) << k;

    const std::vector<float> zeros(kBins, 0.0f), ones(kBins, 1.0f);
    engine.setData(0, stateBlock(44100.0f, 44100.0f, zeros, ones).data(), 0);
    c = correctionOf(engine);
    for (int k = 0; k < kBins; ++k)
        ASSERT_TRUE(std::isfinite(c[size_t(k)]) && c[size_t(k)] <= 100.0f) << k;
    const std::vector<float> h = eqtest::impulseResponse(engine, 0, 0, 4096);
    for (float v : h)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(MatchingEqTest, InvalidStateBlocksAreRefused)
{
    MatchingEqEngine engine;
    std::vector<float> bad(kBins, 1.0f), good(kBins, 2.0f);
    bad[7] = NAN;
    engine.setData(0, stateBlock(44100.0f, 44100.0f, bad, good).data(), 0);
    engine.setData(0, stateBlock(0.0f, 44100.0f, good, good).data(), 0);
    bad[7] = -1.0f;
    engine.setData(0, stateBlock(44100.0f, 44100.0f, good, bad).data(), 0);
    engine.setData(0, nullptr, 0);
    EXPECT_EQ(engine.refusedStateBlocks(), 4u);
    engine.idle();  // the log line, off the audio thread
    EXPECT_EQ(engine.referenceSpectrum()[7], 1.0f);
    EXPECT_EQ(engine.targetSpectrum()[7], 1.0f);
    EXPECT_EQ(engine.referenceRate(), 44100.0f);
}

TEST(MatchingEqTest, ModeHasNoAudibleEffect)
{
    MatchingEqEngine a, b;
    std::vector<float> reference(kBins, 1.0f), target(kBins, 1.0f);
    for (int k = 0; k < kBins; ++k)
        target[size_t(k)] = 1.0f + 0.5f * std::sin(float(k) * 0.01f);
    for (MatchingEqEngine* e : {&a, &b}) {
        e->setSampleRate(44100.0f, 2, 2);
        e->setData(0, stateBlock(44100.0f, 44100.0f, reference, target).data(), 0);
        e->waitForDesign();
    }
    b.setParameter(4, 0.0f, 0);
    EXPECT_EQ(eqtest::impulseResponse(a, 0, 1, 2048), eqtest::impulseResponse(b, 0, 1, 2048));
}

TEST(MatchingEqTest, DisplayCurvesStayInsideTheSpectra)
{
    MatchingEqEngine engine;
    std::vector<float> reference(kBins, 10.0f), target(kBins, 1.0f);
    // A reference captured at 8 kHz: 20 kHz lies far past its last bin.
    engine.setData(0, stateBlock(8000.0f, 44100.0f, reference, target).data(), 0);
    engine.waitForDesign();
    for (int kind = 0; kind < 3; ++kind) {
        const eqtest::Curve curve = eqtest::displayCurve(engine, 64, kind);
        ASSERT_EQ(curve.db.size(), 64u);
        EXPECT_NEAR(curve.hz.front(), 20.0f, 1e-3f);
        EXPECT_NEAR(curve.hz.back(), 20000.0f, 1.0f);
        for (float db : curve.db)
            ASSERT_NEAR(db, kind == 0 ? 20.0f : kind == 1 ? 0.0f : -20.0f, 0.01f) << kind;
    }
}

// A new design crossfades in over 0.2 s; the pair it replaced is freed by
// idle once the audio thread has moved past it.
TEST(MatchingEqTest, NewDesignsCrossfadeAndIdleFreesTheOldFilter)
{
    MatchingEqEngine engine;
    engine.setSampleRate(44100.0f, 2, 2);
    // The first design must be in place before the next one is asked for:
    // a design thread that has not started yet would take only the newest.
    engine.waitForDesign();
    eqtest::runSilence(engine, 4);  // the next design is no longer immediate
    engine.setParameter(2, 50.0f, 0);
    engine.waitForDesign();
    EXPECT_EQ(engine.convolver().state(), dsp::Convolver::kCrossfading);
    eqtest::runSilence(engine, 552);
    EXPECT_EQ(engine.convolver().state(), dsp::Convolver::kSteady);
    EXPECT_EQ(engine.convolver().retiredCount(), 2);
    eqtest::runSilence(engine, 1);  // the audio thread records the units it holds
    engine.idle();
    EXPECT_EQ(engine.convolver().retiredCount(), 0);
}

TEST(MatchingEqTest, SwapWordBytesReversesEachWord)
{
    std::vector<uint32_t> words(11);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0x01020304u + uint32_t(i);
    swapWordBytes(words.data(), 11);
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(words[i], __builtin_bswap32(0x01020304u + uint32_t(i))) << i;
    swapWordBytes(words.data(), 0);
    swapWordBytes(words.data(), -3);
    EXPECT_EQ(words[0], 0x04030201u);
}

}  // namespace

}  // namespace matching_eq_test
