// The de-esser (283).
#include <gtest/gtest.h>

#include <cmath>

#include "effects/dsp/Biquad.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/dynamics/DeEsserEngine.h"

namespace de_esser_test {

namespace {

using enginetest::prepare;
using enginetest::sineBlock;

// The order is the engine's parameter numbering, since the names are passed straight to
// setParameter.
enum Row { kMode, kThreshold, kFreq, kSidechain, kSolo };

// Low voice plus sibilance: 200 Hz and 7 kHz.
void voiceBlock(dsp::SignalBuffer* in, int32_t channels, int64_t k, float sibilance)
{
    // The sibilance of channel 1 lies at 7050 Hz instead of 7000, so the channels differ and a
    // swapped or duplicated channel shows up. The block number k sets the position in the sine, so
    // callers have to count it up without gaps.
    for (int32_t c = 0; c < channels; ++c) {
        in[c] = sineBlock(200.0f, 0.3f, 44100.0f, k);
        const dsp::SignalBuffer s = sineBlock(7000.0f + 50.0f * c, sibilance, 44100.0f, k);
        for (int n = 0; n < 16; ++n)
            in[c][n] += s[n];
    }
}

// The sibilance of 0.05 is −26 dB, below the −18 dB threshold. The voice at 0.3 is −10.5 dB and
// above it, so the signal passes only if the detector's filter keeps the voice out. Blocks up to
// 500, about 0.18 s, are left out to let the filters settle.
TEST(DeEsserTest, BelowTheThresholdTheSignalPasses)
{
    for (int32_t mode : {0, 1}) {
        DeEsserEngine engine;
        prepare(engine, 44100.0f, 2);
        engine.setParameter(kMode, float(mode), 0);
        engine.setParameter(kThreshold, 0.0f, 0);  // −18 dB
        dsp::SignalBuffer in[2], out[2];
        for (int64_t k = 0; k < 3000; ++k) {
            voiceBlock(in, 2, k, 0.05f);
            engine.process(out, in, 0);
            if (k > 500) {
                for (int c = 0; c < 2; ++c)
                    for (int n = 0; n < 16; ++n)
                        // The gain low-pass's float coefficients put its DC gain
                        // 7e-6 below 1 (−0.00006 dB).
                        ASSERT_NEAR(out[c][n], in[c][n], 1e-5f) << "mode " << mode;
            }
        }
        EXPECT_NEAR(engine.getMeterValue(0, nullptr, 0), 0.0f, 1e-4f);
    }
}

// Measures how much of the 200 Hz voice survives while the 7 kHz part drives the gain down. Index
// 0 of lowLeft is wideband and index 1 is split-band.
TEST(DeEsserTest, SplitBandReducesOnlyTheHighsAndWidebandEverything)
{
    double lowLeft[2] = {0, 0};
    for (int32_t mode : {0, 1}) {
        DeEsserEngine engine;
        prepare(engine, 44100.0f, 1);
        engine.setParameter(kMode, float(mode), 0);
        engine.setParameter(kThreshold, -40.0f, 0);
        engine.setParameter(kFreq, 4000.0f, 0);
        // What is left of the 200 Hz part, against the same filter on the
        // voice alone.
        dsp::Biquad low, lowPure;
        // Both low-passes are identical, so their own effect on 200 Hz cancels in the ratio. They
        // take out the sibilance, which would otherwise count as energy left over.
        low.setLowPass(400.0f, 1.0f);
        lowPure.setLowPass(400.0f, 1.0f);
        double in2 = 0, out2 = 0;
        dsp::SignalBuffer in, out, a, b;
        for (int64_t k = 0; k < 6000; ++k) {
            voiceBlock(&in, 1, k, 0.3f);
            engine.process(&out, &in, 0);
            low.process(a.samples(), out.samples());
            dsp::SignalBuffer pure = sineBlock(200.0f, 0.3f, 44100.0f, k);
            lowPure.processInPlace(pure.samples());
            // The first half of the run, about 1.1 s, is skipped so that the attack and the filter
            // transients do not enter the sums.
            if (k > 3000) {
                for (int n = 0; n < 16; ++n) {
                    in2 += pure[n] * pure[n];
                    out2 += a[n] * a[n];
                }
            }
        }
        lowLeft[mode] = 10.0 * std::log10(out2 / in2);
        // Asks for real gain reduction in both modes. Otherwise split-band could leave the voice
        // alone simply by doing nothing.
        EXPECT_LT(engine.getMeterValue(0, nullptr, 0), -6.0f) << "mode " << mode;
    }
    EXPECT_LT(lowLeft[0], -6.0);          // wideband turns the voice down too
    EXPECT_NEAR(lowLeft[1], 0.0, 0.5);    // split-band leaves it
}

// Listening must give the filtered mean of both channels, identical on left and right and
// independent of the mode. Samples are compared exactly, so the reference has to form the mean and
// run the filter with the same float operations as the engine.
TEST(DeEsserTest, ListenOutputsTheFilteredDetectorOnBothChannels)
{
    for (int32_t mode : {0, 1}) {
        for (int32_t type : {0, 1}) {
            DeEsserEngine engine;
            prepare(engine, 44100.0f, 2);
            engine.setParameter(kMode, float(mode), 0);
            engine.setParameter(kSidechain, float(type), 0);
            engine.setParameter(kFreq, 5000.0f, 0);
            engine.setParameter(kSolo, 1.0f, 0);
            // The prototypes at the frequency the bilinear transform takes
            // to 5 kHz.
            const float warped = float(44100.0 / M_PI * std::tan(M_PI * 5000.0 / 44100.0));
            // Lives outside the block loop, as its memory has to carry over from block to block
            // just like the engine's.
            dsp::Biquad reference;
            if (type == 0)
                reference.setHighPass(warped, 1.2f);
            else
                reference.setBandPass(warped, 0.8f);
            dsp::SignalBuffer in[2], out[2], mean;
            for (int64_t k = 0; k < 200; ++k) {
                voiceBlock(in, 2, k, 0.4f);
                for (int n = 0; n < 16; ++n)
                    mean[n] = (in[0][n] + in[1][n]) * 0.5f;
                reference.processInPlace(mean.samples());
                engine.process(out, in, 0);
                for (int n = 0; n < 16; ++n) {
                    ASSERT_EQ(out[0][n], mean[n]);
                    ASSERT_EQ(out[1][n], mean[n]);
                }
            }
        }
    }
}

// The threshold is stored as a linear level: −40 on the knob becomes −58 dB or about 0.00126, and
// 0 becomes −18 dB or about 0.126. prepare() is not called, so the row has to work without a
// sample rate.
TEST(DeEsserTest, ThresholdRowIsEighteenDecibelsAboveTheGainLaw)
{
    DeEsserEngine engine;
    engine.setParameter(kThreshold, -40.0f, 0);
    EXPECT_FLOAT_EQ(engine.gainComputer().threshold, std::pow(10.0f, -58.0f / 20.0f));
    engine.setParameter(kThreshold, 0.0f, 0);
    EXPECT_FLOAT_EQ(engine.gainComputer().threshold, std::pow(10.0f, -18.0f / 20.0f));
}

// Gain is read directly before and after the change with no block in between. A mode change that
// reset the gain computer would jump back to unity and be heard as a step.
TEST(DeEsserTest, AModeChangeKeepsTheGain)
{
    DeEsserEngine engine;
    prepare(engine, 44100.0f, 1);
    engine.setParameter(kThreshold, -40.0f, 0);
    dsp::SignalBuffer in, out;
    for (int64_t k = 0; k < 500; ++k) {
        voiceBlock(&in, 1, k, 0.3f);
        engine.process(&out, &in, 0);
    }
    const float gain = engine.gainComputer().gain();
    // Makes sure the gain has moved well away from rest, so that the equality below means
    // something.
    EXPECT_LT(gain, 0.5f);
    engine.setParameter(kMode, 1.0f, 0);
    EXPECT_EQ(engine.gainComputer().gain(), gain);
}

TEST(DeEsserTest, DesignFollowsFrequencyTypeAndRate)
{
    DeEsserEngine engine;
    prepare(engine, 96000.0f, 2);
    engine.setParameter(kFreq, 8000.0f, 0);
    // The split high-pass: a double pole at 1.75924·f rad/s (about 0.28·f Hz)
    // of the prewarped f, where the bilinear transform puts its −6 dB.
    const double warped = 96000.0 / M_PI * std::tan(M_PI * 8000.0 / 96000.0);
    const double pole = 96000.0 / M_PI * std::atan(M_PI * 1.75924 * warped / (2.0 * M_PI) / 96000.0);
    // A double-pole high-pass is two equal one-poles, each at 1/√2 at the pole frequency, which
    // makes 0.5 together. With 8 kHz at 96 kHz, the prewarped frequency is about 8188 Hz and the
    // pole lands near 2288 Hz.
    EXPECT_NEAR(engine.splitFilter(0).magnitudeAt(float(pole)), 0.5f, 0.002f);
    // Both channels must share one design, or split-band would shift the stereo image.
    EXPECT_EQ(engine.splitFilter(1).b0, engine.splitFilter(0).b0);
    EXPECT_EQ(engine.splitFilter(1).sampleRate, 96000.0f);
    EXPECT_NEAR(engine.sidechainFilter().magnitudeAt(8000.0f), 1.0f / 1.2f, 0.002f);  // prewarped
    engine.setParameter(kSidechain, 1.0f, 0);
    EXPECT_NEAR(engine.sidechainFilter().magnitudeAt(8000.0f), 1.0f, 0.002f);
    EXPECT_LT(engine.sidechainFilter().magnitudeAt(500.0f), 0.1f);
    // 1 ms at 96 kHz is 96 samples, and a one-pole step of 1 − 10^(−2/96), about 0.047, leaves 1 %
    // of the distance after them. The release follows the same rule over 150 ms, or 14400 samples.
    EXPECT_FLOAT_EQ(engine.gainComputer().attackCoefficient(),
                    float(1.0 - std::pow(10.0, -2.0 / (0.001 * 96000.0))));
    EXPECT_FLOAT_EQ(engine.gainComputer().releaseCoefficient(),
                    float(1.0 - std::pow(10.0, -2.0 / (0.15 * 96000.0))));
}

// The Freq knob names where the detector listens: the band-pass's peak,
// found from the listen output's impulse response (its spectrum on a fine
// grid), lies at the knob's frequency, up to 0.45 of the rate.
TEST(DeEsserTest, TheDetectorListensWhereFreqSays)
{
    // expected differs from freq only where the limit of 0.45 times the rate applies: 20 kHz at
    // 44.1 kHz becomes 19845 Hz, while at 96 kHz it stays as set.
    struct Case
    {
        float rate;
        float freq;
        float expected;
    };
    for (const Case c : {Case{44100.0f, 16000.0f, 16000.0f}, Case{44100.0f, 20000.0f, 0.45f * 44100.0f},
                         Case{48000.0f, 8000.0f, 8000.0f}, Case{96000.0f, 20000.0f, 20000.0f},
                         Case{44100.0f, 2000.0f, 2000.0f}}) {
        DeEsserEngine engine;
        prepare(engine, c.rate, 1);
        engine.setParameter(kSidechain, 1.0f, 0);   // band-pass
        engine.setParameter(kFreq, c.freq, 0);
        engine.setParameter(kSolo, 1.0f, 0);
        std::vector<float> h;
        for (int b = 0; b < 256; ++b) {
            // Declared inside the loop, so from the second block on the input is silent again and
            // the signal is a single impulse. The 256 blocks give 4096 samples of response.
            dsp::SignalBuffer in, out;
            if (b == 0)
                in[0] = 1.0f;
            engine.process(&out, &in, 0);
            h.insert(h.end(), out.samples(), out.samples() + 16);
        }
        double best = 0.0, bestHz = 0.0;
        // Evaluates the spectrum directly at steps of 0.05 %. FFT bins of 4096 samples would lie
        // 10.8 Hz apart at 44.1 kHz, which is 0.5 % at 2 kHz and too coarse for the 0.2 %
        // tolerance. The upper end stays below Nyquist, where the spectrum would start to mirror.
        for (double hz = 0.3 * c.expected; hz < std::min(0.499 * c.rate, 1.7 * c.expected); hz *= 1.0005) {
            double re = 0.0, im = 0.0;
            for (size_t n = 0; n < h.size(); ++n) {
                re += h[n] * std::cos(2.0 * M_PI * hz * double(n) / c.rate);
                im -= h[n] * std::sin(2.0 * M_PI * hz * double(n) / c.rate);
            }
            // The squared magnitude peaks at the same frequency as the magnitude, so no root is
            // needed.
            if (re * re + im * im > best) {
                best = re * re + im * im;
                bestHz = hz;
            }
        }
        EXPECT_NEAR(bestHz / c.expected, 1.0, 0.002) << c.rate << " " << c.freq;
    }
}

}  // namespace

}  // namespace de_esser_test
