// The pan law, the prime-length utilities, the folder of a path, the
// switchable filter chain and the darkening decay.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/dsp/DarkeningDecay.h"
#include "effects/dsp/FilterChain.h"
#include "effects/dsp/FolderOfPath.h"
#include "effects/dsp/PanLaw.h"
#include "effects/dsp/PrimeLengths.h"

namespace {

TEST(PanLawTest, EndsAndCentreAndConstantPower)
{
    const struct { float x, a, b; } table[] = {
        {0.5f, 1.0f, 1.0f}, {0.0f, 1.414214f, 0.0f}, {1.0f, 0.0f, 1.414214f},
    };
    for (const auto& row : table) {
        float a = 0, b = 0;
        dsp::lookupPanLaw(row.x, a, b);
        EXPECT_NEAR(a, row.a, 1e-5f) << row.x;
        EXPECT_NEAR(b, row.b, 1e-5f) << row.x;
    }
    const dsp::PanLawRow* rows = dsp::panLawRows();
    for (int i = 0; i < 129; ++i)
        EXPECT_NEAR(rows[i].a * rows[i].a + rows[i].b * rows[i].b, 2.0f, 1e-5f) << i;
    EXPECT_EQ(rows[128].a, rows[127].a);
    float a = 0, b = 0;
    dsp::lookupPanLaw(7.0f, a, b);  // outside the rotor's range: the end row
    EXPECT_NEAR(b, 1.414214f, 1e-5f);
}

TEST(PrimeLengthsTest, CoprimeLengths)
{
    EXPECT_EQ(dsp::nextCoprimeLength(100), 101);
    EXPECT_EQ(dsp::nextCoprimeLength(10000), 10001);
    EXPECT_EQ(dsp::hasSmallPrimeFactor(97 * 101), 1);
    EXPECT_EQ(dsp::hasSmallPrimeFactor(101 * 103), 0);
    EXPECT_EQ(dsp::hasSmallPrimeFactor(1024), 0);  // 2 is not tested
    const int32_t n = dsp::nextCoprimeLength(2000);
    EXPECT_EQ(n % 2, 1);
    EXPECT_EQ(dsp::hasSmallPrimeFactor(n), 0);
    for (int32_t m = 2001; m < n; m += 2)
        EXPECT_EQ(dsp::hasSmallPrimeFactor(m), 1) << m;
}

TEST(FolderOfPathTest, KeepsTheSeparator)
{
    EXPECT_EQ(dsp::folderOfPath("C:\\Presets\\Spring.wav"), "C:\\Presets\\");
    EXPECT_EQ(dsp::folderOfPath("/home/me/presets/spring.wav"), "/home/me/presets/");
    EXPECT_EQ(dsp::folderOfPath("spring.wav"), "");
    EXPECT_EQ(dsp::folderOfPath(""), "");
}

// The measured gain of each mode equals the product of its sections' designs.
TEST(FilterChainTest, ModesRunTheirSections)
{
    const float rate = 48000.0f, f = 1000.0f, q = 0.9f, probe = 3000.0f;
    for (int mode : {1, 2, 3, 4}) {
        for (bool high : {false, true}) {
            SCOPED_TRACE(mode * 10 + high);
            dsp::FilterChain chain;
            chain.setSampleRate(rate);
            chain.setMode(mode, high);
            chain.design(f, q);
            double expected = 1.0;
            if (mode >= 2)
                expected *= chain.biquad(0).magnitudeAt(probe);
            if (mode == 4)
                expected *= chain.biquad(1).magnitudeAt(probe);
            if (mode == 3 || mode < 2)
                expected *= chain.firstOrder().magnitudeAt(probe);
            double in2 = 0, out2 = 0;
            float block[16];
            for (int b = 0; b < 600; ++b) {
                for (int i = 0; i < 16; ++i)
                    block[i] = static_cast<float>(std::sin(2 * M_PI * probe * (b * 16 + i) / rate));
                const std::vector<float> x(block, block + 16);
                chain.process(block);
                if (b >= 300)
                    for (int i = 0; i < 16; ++i) {
                        in2 += double(x[size_t(i)]) * x[size_t(i)];
                        out2 += double(block[i]) * block[i];
                    }
            }
            EXPECT_NEAR(std::sqrt(out2 / in2), expected, 0.01 * expected + 1e-4);
        }
    }
}

TEST(DarkeningDecayTest, DarkensResonatesAndFades)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        dsp::DarkeningDecay decay;
        decay.setSampleRate(48000.0f);
        decay.start(0.5f, mode);
        float block[16];
        double early = 0, late = 0;
        uint32_t seed = 1;
        for (int b = 0; b < 400; ++b) {
            for (float& v : block) {
                seed = seed * 1664525u + 1013904223u;
                v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            }
            decay.process(block);
            for (float v : block) {
                ASSERT_TRUE(std::isfinite(v));
                (b < 20 ? early : late) += double(v) * v;
            }
            if (b == 20)
                late = 0;
        }
        EXPECT_NEAR(decay.cutoff(0), 82.0f, 1.0f);
        EXPECT_NEAR(decay.cutoff(1), 0.9f * 82.0f, 5.0f);
        EXPECT_LT(decay.targetGain(), 0.2f);
        EXPECT_LT(late / 380.0, early / 20.0 * 0.1);  // mean power fell by more than 10 dB
        if (mode == 2)
            EXPECT_EQ(decay.resonanceGainDb(), 0.0f);
        else
            EXPECT_NEAR(decay.resonanceGainDb(), mode == 0 ? 18.0f : 8.0f, 2.0f);
    }
}

}  // namespace
