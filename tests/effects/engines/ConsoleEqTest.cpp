// The console channel strip and the EQ84 (332): the gain zones, phase, EQ
// power, cue, swell, the circuit's mid band, the third-order filters against
// scipy.signal.freqs, the gliding low band and the oversampling latency.
#include "effects/engines/eq/ConsoleEqEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "tests/effects/dsp/AnalogReference.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/EqTestSupport.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/engines/eq/ConsoleEqCircuit.h"

namespace console_eq_test {

namespace {

namespace console = eq::console;

enum Row : int32_t {
    kGain = 0, kHighFreq = 1, kHighGain = 2, kHighPower = 3, kMid1Freq = 4, kMid1Gain = 5,
    kMid1Q = 6, kMid1Power = 7, kMid2Freq = 8, kMid2Gain = 9, kMid2Q = 10, kMid2Power = 11,
    kLowFreq = 12, kLowGain = 13, kLowPower = 14, kHpfFreq = 15, kHpfMute = 16, kLpfFreq = 17,
    kLpfMute = 18, kCue = 19, kPhase = 20, kEqPower = 21, kLevel = 22, kOversampling = 23,
};

// A strip as the rack leaves it, with every row at a neutral value: gain at
// 0 dB without colour, EQ on, bands on and flat, filters muted.
void prepareNeutral(EffectEngine& strip, float rate)
{
    eqtest::prepare(strip, rate, 2);
    const float neutral[][2] = {
        {kGain, 0.2f}, {kHighPower, 1}, {kMid1Power, 1}, {kMid2Power, 1}, {kLowPower, 1},
        {kHpfMute, 1}, {kLpfMute, 1}, {kEqPower, 1}, {kLevel, 0},
    };
    for (const auto& row : neutral)
        strip.setParameter(int32_t(row[0]), row[1], 0);
}

// The level (peak amplitude ratio) at hz after the transients settle, on
// output channel `channel`, with the signed ratio of the fundamental's cosine
// part (its polarity) in *polarity.
double sineGain(EffectEngine& engine, float rate, float hz, float amplitude, double* polarity = nullptr)
{
    const eqtest::SineResponse r = eqtest::sineResponse(engine, rate, hz, amplitude, 600, 400);
    const std::complex<double> ratio = r.fundamental / r.input;
    if (polarity != nullptr)
        *polarity = ratio.real();
    return std::abs(ratio);
}

double db(double gain)
{
    return 20.0 * std::log10(gain);
}

TEST(ConsoleEqTest, Eq84IsCreatedByIdWithItsOwnTable)
{
    auto engine = enginetest::makeEngine(Eq84Engine::kEffectId);
    ASSERT_NE(engine, nullptr);
    EngineInfo info;
    const EngineParamSpec* rows = engine->getParamInfo(info);
    EXPECT_EQ(info.paramCount, 23);
    EXPECT_EQ(info.latency, 0);
    EXPECT_EQ(info.group, 6);
    EXPECT_STREQ(rows[22].name, "Swell");
    ConsoleEqEngine strip;
    EngineInfo stripInfo;
    EXPECT_STREQ(strip.getParamInfo(stripInfo)[23].name, "Oversampling");
    EXPECT_EQ(stripInfo.paramCount, 24);
}

TEST(ConsoleEqTest, GainZonesMuteBoostAndColour)
{
    const float rate = 48000.0f;
    ConsoleEqEngine strip;
    prepareNeutral(strip, rate);
    strip.setParameter(kEqPower, 0.0f, 0);
    strip.setParameter(kGain, 0.5f, 0);  // the middle zone mutes
    EXPECT_TRUE(strip.muted());
    EXPECT_LT(sineGain(strip, rate, 1000.0f, 0.001f), 1e-6);
    strip.setParameter(kGain, 0.4f, 0);  // top of the plain zone: +12 dB
    EXPECT_NEAR(db(sineGain(strip, rate, 1000.0f, 0.001f)), 12.0, 0.05);
    strip.setParameter(kGain, 1.0f, 0);  // the same gain with the preamp colour
    EXPECT_NEAR(db(sineGain(strip, rate, 1000.0f, 0.001f)), 12.0, 0.05);

    // The preamp colour adds its own squared, low-passed signal to the
    // output stage's: the second harmonic at 0 dB in each zone.
    auto secondHarmonic = [&](float gainPosition) {
        ConsoleEqEngine s;
        prepareNeutral(s, rate);
        s.setParameter(kEqPower, 0.0f, 0);
        s.setParameter(kGain, gainPosition, 0);
        std::complex<double> sum = 0.0;
        for (int64_t b = 0; b < 900; ++b) {
            dsp::SignalBuffer in[2] = {enginetest::sineBlock(750.0f, 0.3f, rate, b),
                                       enginetest::sineBlock(750.0f, 0.3f, rate, b)};
            dsp::SignalBuffer out[2];
            s.process(out, in, 0);
            if (b < 300)
                continue;
            for (int n = 0; n < dsp::kBlockSize; ++n) {
                const double t = double(b * dsp::kBlockSize + n) / rate;
                sum += double(out[0][n]) * std::polar(1.0, -2.0 * std::numbers::pi * 1500.0 * t);
            }
        }
        return 2.0 * std::abs(sum) / (600.0 * dsp::kBlockSize);
    };
    const double plain = secondHarmonic(0.2f);
    const double coloured = secondHarmonic(0.8f);
    EXPECT_GT(plain, 0.003);  // the output stage's colour, always on
    EXPECT_GT(coloured, 1.5 * plain);
}

TEST(ConsoleEqTest, PhaseInvertsThePolarityWithoutChangingTheLevel)
{
    const float rate = 44100.0f;
    ConsoleEqEngine strip;
    prepareNeutral(strip, rate);
    double polarity = 0.0;
    const double straight = sineGain(strip, rate, 440.0f, 0.001f, &polarity);
    EXPECT_GT(polarity, 0.0);
    strip.setParameter(kPhase, 1.0f, 0);
    const double inverted = sineGain(strip, rate, 440.0f, 0.001f, &polarity);
    EXPECT_LT(polarity, 0.0);
    EXPECT_NEAR(db(inverted), db(straight), 0.01);
}

TEST(ConsoleEqTest, EqPowerOffSkipsTheBandsAndFilters)
{
    const float rate = 44100.0f;
    ConsoleEqEngine strip;
    prepareNeutral(strip, rate);
    strip.setParameter(kLowGain, 1.0f, 0);
    strip.setParameter(kHighGain, 0.0f, 0);
    strip.setParameter(kMid1Gain, 1.0f, 0);
    strip.setParameter(kLpfMute, 0.0f, 0);
    strip.setParameter(kLpfFreq, 0.0f, 0);
    eqtest::runSilence(strip, 700);  // the low glides arrive
    const double on100 = db(sineGain(strip, rate, 100.0f, 0.001f));
    const double on10k = db(sineGain(strip, rate, 10000.0f, 0.001f));
    EXPECT_GT(std::fabs(on100 - on10k), 10.0);
    strip.setParameter(kEqPower, 0.0f, 0);
    // Only the gains and the colour stages (linear at this level) remain.
    EXPECT_NEAR(db(sineGain(strip, rate, 300.0f, 0.001f)), 0.0, 0.05);
    EXPECT_NEAR(db(sineGain(strip, rate, 10000.0f, 0.001f)), 0.0, 0.05);
}

TEST(ConsoleEqTest, CueTwoPlaysMidTwoAloneAtItsCueSetting)
{
    const float rate = 48000.0f;
    ConsoleEqEngine strip;
    prepareNeutral(strip, rate);
    strip.setParameter(kMid2Freq, 0.7f, 0);
    strip.setParameter(kMid2Q, 1.0f, 0);
    strip.setParameter(kMid2Power, 0.0f, 0);  // the cue plays it even when off
    strip.setParameter(kCue, 2.0f, 0);
    eqtest::runSilence(strip, 600);
    strip.reset();
    const std::vector<float> h = eqtest::impulseResponse(strip, 0, 0, 64);

    dsp::Biquad expected;
    eq::designSection(expected, console::midBand(0.7f, 0.5f, 1.0f, true), rate);
    for (size_t n = 0; n < h.size(); n += dsp::kBlockSize) {
        float block[dsp::kBlockSize] = {};
        if (n == 0)
            block[0] = 1.0f;
        expected.processInPlace(block);
        for (int i = 0; i < dsp::kBlockSize; ++i)
            EXPECT_NEAR(h[n + size_t(i)], block[i], 1e-6f) << n + size_t(i);
    }
}

TEST(ConsoleEqTest, Eq84SwellRaisesTheOutputByItsDecibels)
{
    const float rate = 44100.0f;
    auto measure = [&](float swell) {
        Eq84Engine eq84;
        eqtest::prepare(eq84, rate, 2);
        eq84.setParameter(0, 0.0f, 0);   // Gain 0 dB
        eq84.setParameter(21, 0.0f, 0);  // EQ Power off
        eq84.setParameter(22, swell, 0);
        return db(sineGain(eq84, rate, 1000.0f, 0.001f));
    };
    EXPECT_NEAR(measure(0.0f), 0.0, 0.02);
    EXPECT_NEAR(measure(10.0f), 10.0, 0.02);
}

TEST(ConsoleEqTest, MidBandGainBoostsAndCutsAroundAFlatCentreAndFreqMovesIt)
{
    // The analog mid band of the circuit model.
    auto levelDb = [](const eq::AnalogBandPrototype& p, double w) {
        const std::complex<double> s(0.0, w);
        return db(std::abs((double(p.n2) * s * s + double(p.n1) * s + double(p.n0))
                           / (double(p.d2) * s * s + double(p.d1) * s + double(p.d0))));
    };
    for (float freq : {0.0f, 0.3f, 1.0f})
        for (float q : {0.0f, 1.0f}) {
            const eq::AnalogBandPrototype flat = console::midBand(freq, 0.5f, q, false);
            EXPECT_EQ(flat.n1, flat.d1);
            EXPECT_EQ(flat.n2, flat.d2);
            const eq::AnalogBandPrototype boost = console::midBand(freq, 1.0f, q, false);
            const eq::AnalogBandPrototype cut = console::midBand(freq, 0.0f, q, false);
            const double centre = std::sqrt(double(boost.d0) / boost.d2);
            EXPECT_GT(levelDb(boost, centre), 10.0) << freq << ' ' << q;
            EXPECT_LT(levelDb(cut, centre), -10.0) << freq << ' ' << q;
        }
    const auto centreHz = [](float freq) {
        const eq::AnalogBandPrototype p = console::midBand(freq, 1.0f, 0.0f, false);
        return std::sqrt(double(p.d0) / p.d2) / (2.0 * std::numbers::pi);
    };
    EXPECT_NEAR(centreHz(0.0f), 356.0, 2.0);
    EXPECT_NEAR(centreHz(1.0f), 10270.0, 50.0);
    EXPECT_LT(centreHz(0.4f), centreHz(0.6f));
    // The Q switch narrows the peak: less level an octave away.
    const eq::AnalogBandPrototype wide = console::midBand(0.5f, 1.0f, 0.0f, false);
    const eq::AnalogBandPrototype narrow = console::midBand(0.5f, 1.0f, 1.0f, false);
    const double octaveAbove = 2.0 * std::sqrt(double(wide.d0) / wide.d2);
    EXPECT_GT(levelDb(narrow, octaveAbove / 2.0) - levelDb(narrow, octaveAbove),
              levelDb(wide, octaveAbove / 2.0) - levelDb(wide, octaveAbove));
}

TEST(ConsoleEqTest, ThirdOrderFiltersFollowTheAnalogCircuit)
{
    // The strip's response with the bands off and no preamp colour: the
    // filter under test, the 7.23 Hz high-pass of a muted HPF (or none), and
    // the output stage's 11 Hz DC blocker, against freqs of the same chain.
    const float rate = 44100.0f;
    constexpr int32_t kSize = 16384;
    struct Case
    {
        std::string key;
        bool lowPass;
        float freq;
    };
    const Case cases[] = {{"lp0", true, 0.0f}, {"lp6", true, 0.6f}, {"lp1", true, 1.0f},
                          {"hp0", false, 0.0f}, {"hp5", false, 0.5f}, {"hp1", false, 1.0f}};
    std::vector<int32_t> bins;
    std::vector<double> hz;
    for (double f : analogtest::logFrequencies(20.0, 0.45 * rate, 90)) {
        const int32_t bin = int32_t(std::lround(f * kSize / rate));
        if (bins.empty() || bin != bins.back()) {
            bins.push_back(bin);
            hz.push_back(double(bin) * rate / kSize);
        }
    }
    const double wDc = 2.0 * std::numbers::pi * 11.0;
    const double wMuted = 2.0 * std::numbers::pi * 7.23;
    std::string requests;
    for (const Case& c : cases) {
        ConsoleEqEngine strip;
        prepareNeutral(strip, rate);
        for (int32_t power : {kHighPower, kMid1Power, kMid2Power, kLowPower})
            strip.setParameter(power, 0.0f, 0);
        strip.setParameter(c.lowPass ? kLpfMute : kHpfMute, 0.0f, 0);
        strip.setParameter(c.lowPass ? kLpfFreq : kHpfFreq, c.freq, 0);
        const std::vector<float> h = eqtest::impulseResponse(strip, 0, 0, kSize, 1e-3f);
        requests += "fft " + c.key + "d " + analogtest::poly(std::vector<double>(bins.begin(), bins.end())) + ' '
                    + analogtest::poly(std::vector<double>(h.begin(), h.end())) + '\n';
        const console::ThirdOrder filter = c.lowPass ? console::lowPass(c.freq) : console::highPass(c.freq);
        // (filter) · s/(s + ωdc) · (s/(s + ω7.23) when the high-pass is muted)
        dsp::AnalogPolynomial extraNum, extraDen;
        extraNum.count = 2;
        extraNum.coefficients[1] = 1.0f;
        extraDen.count = 2;
        extraDen.coefficients[0] = float(wDc);
        extraDen.coefficients[1] = 1.0f;
        if (c.lowPass) {
            dsp::AnalogPolynomial s, sPlus;
            s.count = 2;
            s.coefficients[1] = 1.0f;
            sPlus.count = 2;
            sPlus.coefficients[0] = float(wMuted);
            sPlus.coefficients[1] = 1.0f;
            extraNum = extraNum.product(s);
            extraDen = extraDen.product(sPlus);
        }
        const dsp::AnalogPolynomial num = filter.numerator.product(extraNum);
        const dsp::AnalogPolynomial den = filter.denominator.product(extraDen);
        requests += "analog " + c.key + "a "
                    + analogtest::poly(std::vector<double>(num.coefficients, num.coefficients + num.count)) + ' '
                    + analogtest::poly(std::vector<double>(den.coefficients, den.coefficients + den.count)) + ' '
                    + analogtest::poly(hz) + '\n';
    }
    const analogtest::Reference ref = analogtest::runReference(requests);
    ANALOG_REQUIRE_REFERENCE(ref);
    for (const Case& c : cases) {
        const std::vector<double>& measured = ref.at(c.key + "d");
        const std::vector<double>& expected = ref.at(c.key + "a");
        ASSERT_EQ(measured.size(), hz.size());
        ASSERT_EQ(expected.size(), hz.size());
        for (size_t k = 0; k < hz.size(); ++k) {
            if (expected[k] < -60.0)
                continue;
            // In the top octave the matched forms hold the levels at DC and
            // at the Nyquist frequency but not the whole slope between: the
            // first-order rule bends a real pole by about 0.6 dB there, the
            // rebuilt low-pass biquad by up to 0.8 dB.
            const double toleranceDb = hz[k] < 0.3 * rate ? 0.5 : 1.5;
            EXPECT_NEAR(measured[k], expected[k], toleranceDb) << c.key << " at " << hz[k] << " Hz";
        }
    }
}

TEST(ConsoleEqTest, LowBandGlidesAndRedesignsWhileItMoves)
{
    const float rate = 44100.0f;
    ConsoleEqEngine strip;
    prepareNeutral(strip, rate);
    strip.setParameter(kLowFreq, 1.0f, 0);
    eqtest::runSilence(strip, 600);
    EXPECT_FALSE(strip.lowGlideActive());
    strip.setParameter(kLowGain, 1.0f, 0);  // 0.5 → 1 at 0.001 per block
    EXPECT_TRUE(strip.lowGlideActive());
    std::vector<double> levels;
    for (int step = 0; step < 6; ++step) {
        double energy = 0.0;
        for (int64_t b = 0; b < 100; ++b) {
            dsp::SignalBuffer in[2] = {enginetest::sineBlock(60.0f, 0.001f, rate, b),
                                       enginetest::sineBlock(60.0f, 0.001f, rate, b)};
            dsp::SignalBuffer out[2];
            strip.process(out, in, 0);
            for (int n = 0; n < dsp::kBlockSize; ++n)
                energy += double(out[0][n]) * out[0][n];
        }
        levels.push_back(energy);
    }
    for (size_t i = 1; i + 1 < levels.size(); ++i)
        EXPECT_GT(levels[i], levels[i - 1] * 1.05) << i;  // the boost grows block by block
    EXPECT_FALSE(strip.lowGlideActive());
}

TEST(ConsoleEqTest, OversamplingReportsAndAddsSixSamples)
{
    const float rate = 48000.0f;
    ConsoleEqEngine strip;
    prepareNeutral(strip, rate);
    const std::vector<float> plain = eqtest::impulseResponse(strip, 0, 0, 128, 1e-3f);
    strip.setParameter(kOversampling, 1.0f, 0);
    EngineInfo info;
    strip.getParamInfo(info);
    EXPECT_EQ(info.latency, 6);
    strip.reset();
    const std::vector<float> delayed = eqtest::impulseResponse(strip, 0, 0, 128, 1e-3f);
    const auto peakAt = [](const std::vector<float>& h) {
        return std::max_element(h.begin(), h.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); })
               - h.begin();
    };
    EXPECT_EQ(peakAt(delayed) - peakAt(plain), 6);
}

}  // namespace

}  // namespace console_eq_test
