// The sub-octavers: the flip-flops against the input's cycles, the voices'
// spectra, the re-arm threshold, the −80 dB floors and the dynamic level.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/pitch/OctaverEngines.h"

namespace octaver_test {

namespace {

// Feeds sines in blocks of 16 samples to a fresh engine, then judges its state or output once its
// followers have settled. Two kinds of evidence are used: flip-flop states read from voice(0)
// between blocks, and recorded output passed to toneAmplitude or rms. To isolate the octave
// voices, tests set unwanted levels to their minimum or subtract the dry input from the output.
// The block index must run on without gaps, since it places each block within the sine.
constexpr float kRate = 44100.0f;

// Correlates x with one complex exponential, a single DFT bin at any frequency. The factor 2/N
// makes a sine of peak 0.5 read about 0.5 when the window spans many cycles. An empty x gives NaN.
double toneAmplitude(const std::vector<float>& x, double hz)
{
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
        sum += double(x[n]) * std::polar(1.0, -2.0 * M_PI * hz * double(n) / kRate);
    return 2.0 * std::abs(sum) / double(x.size());
}

double rms(const std::vector<float>& x)
{
    double e = 0.0;
    for (float v : x)
        e += double(v) * v;
    return std::sqrt(e / double(x.size()));
}

template <typename Engine>
void setDb(Engine& e, int32_t row, float dB)
{
    e.setParameter(row, dB, 0);
}

}  // namespace

TEST(Octaver2, ASteadySineTogglesF1OncePerCycleAndF2AtHalfThat)
{
    for (float hz : {82.4f, 110.0f, 220.0f}) {
        SCOPED_TRACE(hz);
        Octaver2Engine e;
        enginetest::prepare(e, kRate, 1);
        setDb(e, 1, 0.0f);
        e.setParameterNormalized(2, 0.0f, 0);
        e.setParameterNormalized(3, 0.0f, 0);
        int f1Changes = 0, f2Changes = 0;
        float f1 = e.voice(0).flips.f1, f2 = e.voice(0).flips.f2;
        std::vector<float> y;
        // 2756 blocks of 16 samples last one second, so the run is one second of settling and two
        // measured.
        const int64_t settle = int64_t(kRate) / 16, blocks = 3 * settle;
        for (int64_t b = 0; b < blocks; ++b) {
            const dsp::SignalBuffer in = enginetest::sineBlock(hz, 0.5f, kRate, b);
            dsp::SignalBuffer out;
            e.process(&out, &in, 0);
            // The states are tracked while settling too, so the first measured block compares with
            // its direct predecessor instead of the initial state.
            if (b < settle) {
                f1 = e.voice(0).flips.f1;
                f2 = e.voice(0).flips.f2;
                continue;
            }
            // Comparing once per block misses no toggle: even at 220 Hz a cycle lasts 200 samples,
            // over 12 blocks.
            f1Changes += e.voice(0).flips.f1 != f1;
            f2Changes += e.voice(0).flips.f2 != f2;
            f1 = e.voice(0).flips.f1;
            f2 = e.voice(0).flips.f2;
            y.insert(y.end(), out.samples(), out.samples() + 16);
        }
        // Two seconds: F1 toggles once per input cycle (a square at f/2),
        // F2 once per F1 cycle (f/4).
        EXPECT_NEAR(f1Changes, 2.0 * hz, 2.0);
        EXPECT_NEAR(f2Changes, hz, 2.0);
        // The octave voice's lowest and strongest line is f/2.
        EXPECT_GT(toneAmplitude(y, hz / 2.0), 2.0 * toneAmplitude(y, hz));
    }
}

TEST(Octaver2, GainsAtTheirMinimumStillAddTheOctavesAtMinusEightyDb)
{
    Octaver2Engine e;
    enginetest::prepare(e, kRate, 1);
    e.setParameterNormalized(1, 0.0f, 0);
    e.setParameterNormalized(2, 0.0f, 0);
    setDb(e, 3, 0.0f);
    std::vector<float> x, rest;
    for (int64_t b = 0; b < 8000; ++b) {
        const dsp::SignalBuffer in = enginetest::sineBlock(110.0f, 0.5f, kRate, b);
        dsp::SignalBuffer out;
        e.process(&out, &in, 0);
        if (b < 4000)
            continue;
        for (int i = 0; i < 16; ++i) {
            x.push_back(in[i]);
            // The dry gain taken out is 1 + 10^(-80/20) = 1.0001. Subtracting the plain input
            // would leave a residue of its own at -80 dB, as large as the voices being measured.
            rest.push_back(out[i] - 1.0001f * in[i]);
        }
    }
    const double relDb = 20.0 * std::log10(rms(rest) / rms(x));
    // The lower bound catches voices that are muted outright, the upper one voices that are still
    // audible.
    EXPECT_GT(relDb, -95.0);
    EXPECT_LT(relDb, -70.0);
}

TEST(Octaver2, AfterATriggerNearSilenceDoesNotReArm)
{
    Octaver2Engine e;
    enginetest::prepare(e, kRate, 1);
    int64_t b = 0;
    for (; b < 3000; ++b) {
        const dsp::SignalBuffer in = enginetest::sineBlock(110.0f, 0.5f, kRate, b);
        dsp::SignalBuffer out;
        e.process(&out, &in, 0);
    }
    // Let the trackers fall, then a whisper far below the arming level.
    for (int64_t k = 0; k < 20000; ++k, ++b) {
        // 1e-5 is 94 dB below the first tone, and b keeps counting, so the sine's phase runs on.
        // The 20000 blocks last about 7.3 s.
        const dsp::SignalBuffer in = enginetest::sineBlock(110.0f, 1e-5f, kRate, b);
        dsp::SignalBuffer out;
        e.process(&out, &in, 0);
    }
    const float f1 = e.voice(0).flips.f1;
    // About 1.8 s, or 200 input cycles, any of which would toggle F1 if the whisper could arm it.
    for (int64_t k = 0; k < 5000; ++k, ++b) {
        const dsp::SignalBuffer in = enginetest::sineBlock(110.0f, 1e-5f, kRate, b);
        dsp::SignalBuffer out;
        e.process(&out, &in, 0);
        ASSERT_EQ(e.voice(0).flips.f1, f1) << k;
    }
    EXPECT_LT(e.voice(0).upper, 0.002f);
}

TEST(Octaver, AtDynamicZeroTheOctaveLevelFollowsTheInputRms)
{
    double level[2];
    int k = 0;
    for (float amp : {0.1f, 0.4f}) {
        OctaverEngine e;
        enginetest::prepare(e, kRate, 1);
        e.setParameter(1, 0.0f, 0);
        setDb(e, 2, 0.0f);
        e.setParameterNormalized(3, 0.0f, 0);
        setDb(e, 4, 0.0f);
        std::vector<float> octave;
        for (int64_t b = 0; b < 12000; ++b) {
            const dsp::SignalBuffer in = enginetest::sineBlock(82.4f, amp, kRate, b);
            dsp::SignalBuffer out;
            e.process(&out, &in, 0);
            if (b >= 6000)
                for (int i = 0; i < 16; ++i)
                    octave.push_back(out[i] - in[i]);
        }
        level[k++] = rms(octave);
        EXPECT_GT(toneAmplitude(octave, 41.2), 3.0 * toneAmplitude(octave, 82.4));
    }
    // Four times the input must give four times the octave, 12.04 dB. Taking a ratio makes the
    // voice's absolute level irrelevant.
    EXPECT_NEAR(20.0 * std::log10(level[1] / level[0]), 20.0 * std::log10(4.0), 0.5);
}

}  // namespace octaver_test
