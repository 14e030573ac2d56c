// The graphic equaliser circuits: the engine's and the bank's responses
// against the circuit formulas in scipy, the examples of the three models,
// the exact reciprocity of mirrored sliders, and the bank's model changes.
#include "effects/engines/eq/GraphicEqEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "tests/effects/engines/EqTestSupport.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/eq/GraphicEqCircuit.h"

namespace graphic_eq_test {

namespace {

using eqtest::num;

constexpr float kRate = 44100.0f;
constexpr int32_t kLength = 16384;

// |H| in dB at hz from an impulse response (its Fourier transform there).
double levelAt(const std::vector<float>& h, double hz, double rate = kRate)
{
    std::complex<double> sum = 0.0;
    std::complex<double> phasor = 1.0;
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * hz / rate);
    for (size_t n = 0; n < h.size(); ++n) {
        sum += double(h[n]) * phasor;
        phasor *= step;
    }
    return 20.0 * std::log10(std::abs(sum));
}

struct Peak
{
    double hz, db;
};

// The largest (or, for a cut, smallest) level between lo and hi Hz: a scan
// in 3 % steps, then in 0.1 % steps around the best one.
Peak findPeak(const std::vector<float>& h, double lo, double hi, bool cut = false)
{
    Peak best{lo, cut ? 1e9 : -1e9};
    auto scan = [&](double from, double to, double factor) {
        for (double hz = from; hz <= to; hz *= factor) {
            const double db = levelAt(h, hz);
            if (cut ? db < best.db : db > best.db)
                best = {hz, db};
        }
    };
    scan(lo, hi, 1.03);
    scan(best.hz / 1.03, best.hz * 1.03, 1.001);
    return best;
}

std::vector<float> engineResponse(int32_t model, const std::vector<std::pair<int32_t, float>>& dbs)
{
    std::unique_ptr<GraphicEqEngine> eq(createGraphicEqEngine(model));
    eqtest::prepare(*eq, kRate, 1);
    for (const auto& [row, db] : dbs)
        eq->setParameter(row, db, 0);
    std::vector<float> h = eqtest::impulseResponse(*eq, 0, 0, kLength);
    // Long enough for the slowest band to have died away.
    EXPECT_LT(std::fabs(h.back()), 1e-7f);
    return h;
}

std::vector<float> bankResponse(int32_t model, const std::vector<std::pair<int32_t, float>>& dbs)
{
    GraphicEqBank bank;
    eqtest::prepare(bank, kRate, 1);
    bank.setParameter(0, float(model), 0);
    for (const auto& [slot, db] : dbs)
        bank.setParameter(slot + 2, db, 0);
    return eqtest::impulseResponse(bank, 0, 0, kLength);
}

TEST(GraphicEqTest, TaperNeverReachesThePotEnds)
{
    struct Case
    {
        int32_t model;
        float n, wiper;
    };
    const Case cases[] = {
        {0, 0.75f, 0.8895f}, {1, 0.75f, 0.8259f}, {2, 0.75f, 0.8259f}, {0, 1.0f, 0.99648f},
        {1, 1.0f, 0.99398f}, {0, 0.0f, 0.00352f}, {2, 0.0f, 0.00602f}, {0, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eq::graphicEqWiper(c.model, c.n), c.wiper, 5e-5f) << c.model << " " << c.n;
    EXPECT_EQ(eq::graphicEqWiper(1, 0.5f), 0.5f);
}

TEST(GraphicEqTest, EnginesDescribeThemselves)
{
    EXPECT_EQ(createGraphicEqEngine(3), nullptr);
    EXPECT_EQ(createGraphicEqEngine(-1), nullptr);
    const char* const lastBand[] = {"4.8KHz", "6.4KHz", "10KHz"};
    for (int32_t model = 0; model < 3; ++model) {
        std::unique_ptr<GraphicEqEngine> eq(createGraphicEqEngine(model));
        ASSERT_NE(eq, nullptr);
        EngineInfo info;
        const EngineParamSpec* rows = eq->getParamInfo(info);
        EXPECT_EQ(info.paramCount, model == 0 ? 6 : 8);
        EXPECT_EQ(info.group, 5);
        EXPECT_EQ(info.latency, 0);
        EXPECT_STREQ(rows[info.paramCount - 1].name, "Level");
        EXPECT_STREQ(rows[info.paramCount - 2].name, lastBand[model]);
        EXPECT_EQ(eq->setParameter(info.paramCount, 0.0f, 0), -1.0f);
    }
    GraphicEqBank bank;
    EngineInfo info;
    const EngineParamSpec* rows = bank.getParamInfo(info);
    EXPECT_EQ(info.paramCount, 18);
    EXPECT_STREQ(rows[0].name, "Model");
    EXPECT_STREQ(rows[17].name, "Band15");
}

TEST(GraphicEqTest, FlatSlidersPassTheSignalAtTheLevel)
{
    for (int32_t model = 0; model < 3; ++model) {
        const std::vector<float> h = engineResponse(model, {});
        for (size_t n = 0; n < 64; ++n)
            EXPECT_NEAR(h[n], n == 0 ? 1.0f : 0.0f, 1e-6f) << model << " " << n;
    }
    const std::vector<float> h = bankResponse(1, {});
    for (size_t n = 0; n < 64; ++n)
        EXPECT_EQ(h[n], n == 0 ? 1.0f : 0.0f);

    // "Level" at −15 dB: 4 % of the remaining way per block toward 0.1778,
    // sample by sample.
    GraphicEqBank bank;
    eqtest::prepare(bank, kRate, 2);
    bank.setParameter(1, -15.0f, 0);
    const std::vector<float> first = eqtest::impulseResponse(bank, 1, 1, 16);
    EXPECT_NEAR(first[0], 0.17782794 + (1.0 - 0.17782794) * dsp::SmoothedGain::kDecay[0], 1e-6);
    eqtest::runSilence(bank, 600);
    EXPECT_NEAR(eqtest::impulseResponse(bank, 1, 1, 16)[0], 0.17782794, 1e-5);
}

TEST(GraphicEqTest, ModelExamples)
{
    // Model 0, "90Hz" ±15 dB: about ±15.5 dB at about 88 Hz.
    const Peak boost = findPeak(engineResponse(0, {{0, 15.0f}}), 50.0, 150.0);
    EXPECT_NEAR(boost.hz, 88.0, 3.0);
    EXPECT_NEAR(boost.db, 15.5, 0.3);
    const Peak cut = findPeak(engineResponse(0, {{0, -15.0f}}), 50.0, 150.0, true);
    EXPECT_NEAR(cut.hz, 88.0, 3.0);
    EXPECT_NEAR(cut.db, -15.5, 0.3);
    // "1.6KHz" and "4.8KHz" reach only about ±11.5 dB; without pre-warping
    // the 4.8 kHz band peaks near 4.65 kHz.
    const Peak mid = findPeak(engineResponse(0, {{3, 15.0f}}), 1000.0, 2500.0);
    EXPECT_NEAR(mid.db, 11.5, 0.4);
    const Peak high = findPeak(engineResponse(0, {{4, 15.0f}}), 3000.0, 7000.0);
    EXPECT_NEAR(high.db, 11.5, 0.4);
    EXPECT_NEAR(high.hz, 4650.0, 60.0);
    const Peak highCut = findPeak(engineResponse(0, {{4, -15.0f}}), 3000.0, 7000.0, true);
    EXPECT_NEAR(highCut.db, -11.5, 0.4);

    // Models 1 and 2: bands 0–5 at +15 dB peak at about +18.6 to +19 dB;
    // band 6 is a first-order treble shelf rising toward about +13.3 dB.
    for (int32_t model = 1; model <= 2; ++model) {
        for (int32_t band = 0; band < 6; ++band) {
            const Peak p = findPeak(engineResponse(model, {{band, 15.0f}}), 20.0, 18000.0);
            EXPECT_GT(p.db, 18.4) << model << " " << band;
            EXPECT_LT(p.db, 19.2) << model << " " << band;
        }
        const std::vector<float> shelf = engineResponse(model, {{6, 15.0f}});
        EXPECT_NEAR(levelAt(shelf, 20.0), 0.0, 0.1) << model;
        EXPECT_NEAR(levelAt(shelf, 20000.0), 13.3, 0.5) << model;
    }
}

TEST(GraphicEqTest, OverlappingBandsMultiplyInTheEngineAndAddInTheBank)
{
    const std::vector<float> engine = engineResponse(0, {{1, 15.0f}, {2, 15.0f}});
    const std::vector<float> bank = bankResponse(0, {{1, 15.0f}, {2, 15.0f}});
    EXPECT_NEAR(levelAt(engine, 372.0), 24.0, 0.3);
    EXPECT_NEAR(levelAt(engine, 520.0), 25.4, 0.3);
    EXPECT_NEAR(levelAt(bank, 372.0), 17.0, 0.3);
    EXPECT_NEAR(levelAt(bank, 520.0), 15.7, 0.3);
    // A single band is the same either way.
    const std::vector<float> one = engineResponse(1, {{3, -9.0f}});
    const std::vector<float> oneBank = bankResponse(1, {{3, -9.0f}});
    for (double hz : {100.0, 800.0, 3000.0})
        EXPECT_NEAR(levelAt(one, hz), levelAt(oneBank, hz), 1e-3) << hz;
}

TEST(GraphicEqTest, MirroredSlidersAreExactReciprocals)
{
    // The engine for n followed by the engine for 1 − n is a wire.
    for (int32_t model = 0; model < 3; ++model) {
        const int32_t bands = eq::graphicEqBandCount(model);
        for (int32_t band = 0; band < bands; ++band) {
            for (float n : {0.9f, 0.62f, 1.0f}) {
                std::unique_ptr<GraphicEqEngine> a(createGraphicEqEngine(model));
                std::unique_ptr<GraphicEqEngine> b(createGraphicEqEngine(model));
                eqtest::prepare(*a, kRate, 1);
                eqtest::prepare(*b, kRate, 1);
                a->setParameterNormalized(band, n, 0);
                b->setParameterNormalized(band, 1.0f - n, 0);
                EXPECT_FLOAT_EQ(a->potPosition(band), 1.0f - b->potPosition(band));
                std::vector<float> h = eqtest::impulseResponse(*a, 0, 0, 4096);
                dsp::SignalBuffer in[2], out[2];
                double worst = 0.0;
                for (size_t block = 0; block < h.size() / 16; ++block) {
                    in[0].setFromBlock(&h[block * 16]);
                    b->process(out, in, 0);
                    for (int i = 0; i < 16; ++i)
                        worst = std::max(worst, std::fabs(double(out[0][i]) -
                                                          (block == 0 && i == 0 ? 1.0 : 0.0)));
                }
                EXPECT_LT(worst, 2e-5) << model << " band " << band << " n " << n;
            }
        }
    }
}

TEST(GraphicEqTest, ResponsesMatchTheCircuitInScipy)
{
    struct Case
    {
        const char* name;
        int32_t model;
        bool bank;
        std::vector<float> dbs;  // per band
    };
    const Case cases[] = {
        {"e0", 0, false, {6, -9, 12, -3, 15}},
        {"e1", 1, false, {-15, 4, 8, -6, 10, 2, 9}},
        {"e2", 2, false, {12, -12, 5, 5, -7, 14, -10}},
        {"b0", 0, true, {6, -9, 12, -3, 15}},
        {"b1", 1, true, {-15, 4, 8, -6, 10, 2, 9}},
        {"b2", 2, true, {12, -12, 5, 5, -7, 14, -10}},
    };
    std::string requests;
    std::vector<std::vector<int32_t>> bins;
    for (const Case& c : cases) {
        std::vector<std::pair<int32_t, float>> settings;
        std::vector<double> positions;
        for (size_t k = 0; k < c.dbs.size(); ++k) {
            settings.push_back({int32_t(k), c.dbs[k]});
            positions.push_back((double(c.dbs[k]) + 15.0) / 30.0);
        }
        const std::vector<float> h =
            c.bank ? bankResponse(c.model, settings) : engineResponse(c.model, settings);
        bins.push_back(eqtest::logBins(kLength, kRate, 48));
        std::vector<float> hz;
        for (int32_t k : bins.back())
            hz.push_back(float(double(k) * kRate / kLength));
        requests += "geq " + std::string(c.name) + " " + num(kRate) + " " + std::to_string(c.model) +
                    (c.bank ? " 1 " : " 0 ") + std::to_string(positions.size()) + " " +
                    eqtest::nums(positions) + " " + std::to_string(hz.size()) + " " +
                    eqtest::nums(hz) + "\n";
        requests += eqtest::fftRequest(std::string(c.name) + "_fft", h, bins.back());
    }
    const eqtest::Reference ref = eqtest::runReference(requests);
    EQTEST_REQUIRE_REFERENCE(ref);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = cases[i].name;
        const auto& expected = ref.at(name);
        const auto& measured = ref.at(name + "_fft");
        ASSERT_EQ(expected.size(), bins[i].size()) << name;
        ASSERT_EQ(measured.size(), bins[i].size()) << name;
        for (size_t p = 0; p < expected.size(); ++p)
            EXPECT_TRUE(eqtest::levelsAgree(measured[p], expected[p], 0.02))
                << name << " bin " << bins[i][p] << ": " << measured[p] << " dB, expected "
                << expected[p];
    }
}

TEST(GraphicEqBankTest, ModelChangesBringBandsInAndOutAndReTaper)
{
    GraphicEqBank bank;
    eqtest::prepare(bank, kRate, 2);
    EXPECT_EQ(bank.model(), 0);
    EXPECT_EQ(bank.bandCount(), 5);
    // Slots 5 and 6 under model 0, and 7–15 always, are not heard.
    bank.setParameter(7, 12.0f, 0);
    bank.setParameter(8, 12.0f, 0);
    bank.setParameter(12, 12.0f, 0);
    const std::vector<float> silentBands = eqtest::impulseResponse(bank, 0, 0, 64);
    EXPECT_EQ(silentBands[0], 1.0f);
    for (size_t n = 1; n < 64; ++n)
        EXPECT_EQ(silentBands[n], 0.0f);

    // Model 1 designs slots 5 and 6 from the stored sliders: heard from the
    // next block.
    bank.setParameter(0, 1.7f, 0);  // toward zero: model 1
    EXPECT_EQ(bank.model(), 1);
    EXPECT_EQ(bank.bandCount(), 7);
    bank.reset();
    const std::vector<float> heard = eqtest::impulseResponse(bank, 0, 0, kLength);
    EXPECT_GT(levelAt(heard, 10000.0), 6.0);
    const dsp::BiquadCoefficients slot7 = bank.section(10);
    EXPECT_EQ(slot7.b0, 1.0f);
    EXPECT_EQ(slot7.a1, 0.0f);

    // The same model again changes nothing; the stepped row rounds 1.7 to 2.
    const dsp::BiquadCoefficients before = bank.section(2);
    bank.setParameter(0, 1.0f, 0);
    EXPECT_EQ(bank.section(2).a1, before.a1);
    bank.setParameterNormalized(0, 0.85f, 0);
    EXPECT_EQ(bank.model(), 2);

    // Sliders set under model 1, then model 0: re-tapered with 0.35 on 50 kΩ.
    GraphicEqBank fresh;
    fresh.setParameter(2, 9.0f, 0);
    bank.setParameter(2, 9.0f, 0);
    bank.setParameter(0, 0.0f, 0);
    EXPECT_EQ(bank.section(0).b1, fresh.section(0).b1);
    EXPECT_EQ(bank.section(0).a1, fresh.section(0).a1);
    EXPECT_FLOAT_EQ(bank.sliderPosition(0), 0.8f);

    // An amplifier engine passes −1 output channels.
    bank.setSampleRate(48000.0f, 2, -1);
    const std::vector<float> right = eqtest::impulseResponse(bank, 1, 1, 64);
    EXPECT_TRUE(std::isfinite(right[10]));
}

}  // namespace

}  // namespace graphic_eq_test
