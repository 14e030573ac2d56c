// The transient designer (186): both detection designs, the mode switch, and
// what Attack and Sustain do to onsets and tails.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/engines/dynamics/TransientDesignerEngine.h"

namespace transient_designer_test {

namespace {

using enginetest::constant;
using enginetest::prepare;

// Feeds synthetic signals in 16-sample blocks through a TransientDesignerEngine and checks the
// sound, the meter or the detector state that comes back. hitBlock makes a repeating noise burst,
// and shape condenses a run of it into two energy ratios that the attack and sustain test
// compares. The engine carries its followers from block to block, so blocks go in order and runs
// that are compared with each other start from new engines. The order of the names below matters,
// because their values 0, 1 and 2 are passed to setParameter as row numbers.
enum Row { kAttack, kSustain, kMode };

// A drum-like hit: noise with a 5 ms rise and a 150 ms decay, every 0.5 s.
dsp::SignalBuffer hitBlock(int64_t block, float rate, uint32_t& state)
{
    dsp::SignalBuffer b;
    for (int n = 0; n < 16; ++n) {
        // Time within the hit comes from the absolute sample index, so a hit may begin in the
        // middle of a block: at 44100 Hz the second one starts at sample 22050, which is 2 samples
        // into block 1378.
        const double t = std::fmod(double(block * 16 + n) / rate, 0.5);
        const double envelope = std::min(t / 0.005, 1.0) * std::exp(-t / 0.15);
        // The envelope depends only on the block number, the noise only on the caller's state.
        // Keep one state variable across blocks, or every block repeats the same noise.
        state = dsp::lcgStep(state);
        b[n] = float(0.8 * envelope * dsp::lcgSample(state));
    }
    return b;
}

// Output/input energy over the onset (first 10 ms) and the tail (200–450 ms)
// of the hits, for a mode and settings.
struct OnsetTail
{
    // 0 dB means the energy in that window is unchanged; negative values mean it was reduced.
    double onsetDb, tailDb;
};

// Every call builds a new engine and restarts the noise from seed 1, so results for different
// settings come from identical input.
OnsetTail shape(int32_t mode, float attack, float sustain)
{
    TransientDesignerEngine engine;
    prepare(engine, 44100.0f, 1);
    engine.setParameter(kMode, float(mode), 0);
    engine.setParameter(kAttack, attack, 0);
    engine.setParameter(kSustain, sustain, 0);
    uint32_t state = 1;
    double inOnset = 0, outOnset = 0, inTail = 0, outTail = 0;
    // 8268 blocks hold just under 3 s, or six hits, of which the last five are measured.
    for (int64_t k = 0; k < 44100 * 3 / 16; ++k) {
        const dsp::SignalBuffer in = hitBlock(k, 44100.0f, state);
        dsp::SignalBuffer out;
        engine.process(&out, &in, 0);
        // The window is chosen once per block from its first sample, so the window edges are only
        // accurate to 16 samples.
        const double t = std::fmod(double(k * 16) / 44100.0, 0.5);
        for (int n = 0; n < 16; ++n) {
            if (k * 16 < 22050)
                continue;  // the first hit settles the followers
            if (t < 0.01) {
                inOnset += in[n] * in[n];
                outOnset += out[n] * out[n];
            } else if (t > 0.2 && t < 0.45) {
                inTail += in[n] * in[n];
                outTail += out[n] * out[n];
            }
        }
    }
    // Energies are summed over all measured hits before dividing, so single noise samples close to
    // zero cannot upset the ratio.
    return {10.0 * std::log10(outOnset / inOnset), 10.0 * std::log10(outTail / inTail)};
}

TEST(TransientDesignerTest, AFreshEngineUsesTheLogarithmicDesign)
{
    TransientDesignerEngine engine;
    EXPECT_EQ(engine.mode(), 1);
    EXPECT_EQ(engine.setParameter(kMode, 0.3f, 0), 0.0f);
    EXPECT_EQ(engine.mode(), 0);
    // With 1 as the last argument the call returns 0.7 unrounded and leaves the mode at 0; with 0
    // it stores the value, and 0.3 comes back as 0.
    EXPECT_EQ(engine.setParameter(kMode, 0.7f, 1), 0.7f);  // converted only
    EXPECT_EQ(engine.mode(), 0);
    EXPECT_EQ(engine.setParameter(kMode, 1.0f, 0), 1.0f);
    EXPECT_EQ(engine.mode(), 1);
}

TEST(TransientDesignerTest, NeutralControlsPassTheSignalInBothDesigns)
{
    for (int32_t mode : {0, 1}) {
        TransientDesignerEngine engine;
        prepare(engine, 44100.0f, 2);
        engine.setParameter(kMode, float(mode), 0);
        engine.setParameter(kAttack, 0.0f, 0);
        engine.setParameter(kSustain, 0.0f, 0);
        uint32_t state = 9;
        for (int64_t k = 0; k < 3000; ++k) {
            // Both channels draw from one noise state, and the second runs 7 blocks (112 samples)
            // ahead, so swapped or mixed channels would break the exact comparison below.
            const dsp::SignalBuffer in[2] = {hitBlock(k, 44100.0f, state), hitBlock(k + 7, 44100.0f, state)};
            dsp::SignalBuffer out[2];
            engine.process(out, in, 0);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 16; ++n)
                    ASSERT_EQ(out[c][n], in[c][n]) << "mode " << mode;
        }
        EXPECT_NEAR(engine.getMeterValue(0, nullptr, 0), -12.0f, 1e-5f);
    }
}

TEST(TransientDesignerTest, AttackShapesOnsetsAndSustainShapesTails)
{
    for (int32_t mode : {0, 1}) {
        const OnsetTail boost = shape(mode, 15.0f, 0.0f);
        const OnsetTail cut = shape(mode, -15.0f, 0.0f);
        EXPECT_GT(boost.onsetDb, 1.0) << "mode " << mode;
        EXPECT_LT(cut.onsetDb, -1.0) << "mode " << mode;
        // An attack boost must act mainly on the onset: whatever it does to the tail has to be
        // smaller in dB.
        EXPECT_LT(std::fabs(boost.tailDb), std::fabs(boost.onsetDb)) << "mode " << mode;
        const OnsetTail longer = shape(mode, 0.0f, 24.0f);
        const OnsetTail shorter = shape(mode, 0.0f, -24.0f);
        EXPECT_GT(longer.tailDb, 1.0) << "mode " << mode;
        EXPECT_LT(shorter.tailDb, -1.0) << "mode " << mode;
    }
}

// The deepest sustain cut after a hit that stops dead, over a quiet tone: the
// slow follower stays far above the fast one, and the tail is cut towards
// silence, never turned over (every output sample keeps its input's sign).
TEST(TransientDesignerTest, ADeepSustainCutNeverTurnsTheTailOver)
{
    for (int32_t mode : {0, 1}) {
        TransientDesignerEngine engine;
        prepare(engine, 44100.0f, 1);
        engine.setParameter(kMode, float(mode), 0);
        engine.setParameter(kAttack, 0.0f, 0);
        engine.setParameter(kSustain, -24.0f, 0);
        uint32_t state = 3;
        double inTail = 0.0, outTail = 0.0;
        for (int64_t k = 0; k < 44100 / 16; ++k) {
            dsp::SignalBuffer in;
            for (int n = 0; n < 16; ++n) {
                // The burst ends at sample 2205, inside block 137, so the switch to the tone is
                // decided per sample and not per block.
                const int64_t i = k * 16 + n;
                state = dsp::lcgStep(state);
                in[n] = i < 2205 ? 0.9f * dsp::lcgSample(state)  // 50 ms of loud noise
                                 : 0.002f * float(std::sin(2.0 * M_PI * 200.0 * double(i) / 44100.0));
            }
            dsp::SignalBuffer out;
            engine.process(&out, &in, 0);
            for (int n = 0; n < 16; ++n) {
                // A product of zero is accepted, so a sample may be silenced completely but may
                // not change sign.
                ASSERT_GE(out[n] * in[n], 0.0f) << "mode " << mode << " sample " << k * 16 + n;
                // Only the 100 ms right after the burst count, samples 2205 to 6614, where the
                // followers are furthest apart.
                if (k * 16 + n >= 2205 && k * 16 + n < 2205 + 4410) {
                    inTail += double(in[n]) * in[n];
                    outTail += double(out[n]) * out[n];
                }
            }
        }
        EXPECT_LT(10.0 * std::log10(outTail / inTail), -1.0) << "mode " << mode;
    }
}

TEST(TransientDesignerTest, OnlyTheRatioDesignListensToTheSideChain)
{
    for (int32_t mode : {0, 1}) {
        // Both engines get the same settings and main signal; the only difference is the extra key
        // input, announced by the 1 in process.
        TransientDesignerEngine keyed, plain;
        for (TransientDesignerEngine* e : {&keyed, &plain}) {
            prepare(*e, 44100.0f, 1);
            e->setParameter(kMode, float(mode), 0);
            e->setParameter(kAttack, 12.0f, 0);
            e->setParameter(kSustain, 12.0f, 0);
        }
        uint32_t a = 3, b = 4;
        bool differed = false;
        for (int64_t k = 0; k < 2000; ++k) {
            const dsp::SignalBuffer main = hitBlock(k, 44100.0f, a);
            // 5000 blocks are 80000 samples, about 1.81 s, so the key is some 0.31 s into a decay
            // when a main hit starts and its envelope cannot pass for the main one.
            const dsp::SignalBuffer in[2] = {main, hitBlock(k + 5000, 44100.0f, b)};
            dsp::SignalBuffer outKeyed, outPlain;
            keyed.process(&outKeyed, in, 1);
            plain.process(&outPlain, &main, 0);
            for (int n = 0; n < 16; ++n)
                differed = differed || outKeyed[n] != outPlain[n];
        }
        // Mode 0 needs at least one differing sample, while mode 1 must give bit-identical output
        // with and without the key.
        EXPECT_EQ(differed, mode == 0) << "mode " << mode;
    }
}

TEST(TransientDesignerTest, HeldLevelFallsSeventyPerSecond)
{
    TransientDesignerEngine engine;
    prepare(engine, 48000.0f, 1);
    // A steady tone keeps the held level at the tone's log level.
    const float level = std::log10(0.5f + 0.001f) + 3.0f;
    const dsp::SignalBuffer tone = constant(0.5f), silence;
    dsp::SignalBuffer out;
    for (int k = 0; k < 100; ++k) {
        // The level is checked from the first block on, so it has to climb to log10(0.501) + 3 ≈
        // 2.70 within 16 samples. The tolerance allows one sample's fall, 70/48000.
        engine.process(&out, &tone, 0);
        EXPECT_NEAR(engine.logDesign().heldLevel(), level, 70.0f / 48000.0f + 1e-6f);
    }
    // Silence: 70 per second from the last peak, until the silent level 0.
    for (int k = 0; k < 60; ++k)
        engine.process(&out, &silence, 0);  // 960 samples, 0.02 s
    // 0.02 s at 70 per second takes off 1.4, leaving about 1.30.
    EXPECT_NEAR(engine.logDesign().heldLevel(), level - 70.0f * 0.02f, 2e-3f);
    // Another 3200 samples could fall by 4.67, more than is left, so this shows that the fall
    // stops at 0.
    for (int k = 0; k < 200; ++k)
        engine.process(&out, &silence, 0);
    EXPECT_NEAR(engine.logDesign().heldLevel(), 0.0f, 70.0f / 48000.0f + 1e-6f);
}

TEST(TransientDesignerTest, TheIdleDesignKeepsItsState)
{
    TransientDesignerEngine engine;
    prepare(engine, 44100.0f, 1);
    const dsp::SignalBuffer tone = constant(0.5f);
    dsp::SignalBuffer out;
    for (int k = 0; k < 10; ++k)
        engine.process(&out, &tone, 0);
    const float held = engine.logDesign().heldLevel();
    engine.setParameter(kMode, 0.0f, 0);
    for (int k = 0; k < 100; ++k)
        engine.process(&out, &tone, 0);
    // Exact equality is intended: while mode 0 runs, the logarithmic design must not be stepped at
    // all.
    EXPECT_EQ(engine.logDesign().heldLevel(), held);
    engine.setParameter(kMode, 1.0f, 0);
    const dsp::SignalBuffer louder = constant(0.9f);
    engine.process(&out, &louder, 0);
    // One block back in mode 1 is enough to follow the louder tone, from about 2.70 to
    // log10(0.901) + 3 ≈ 2.95.
    EXPECT_GT(engine.logDesign().heldLevel(), held);
}

TEST(TransientDesignerTest, RowsReachBothDesigns)
{
    TransientDesignerEngine engine;
    engine.setParameter(kAttack, 15.0f, 0);
    engine.setParameter(kSustain, -24.0f, 0);
    // The new engine is in mode 1, yet the ratio design already holds the amounts, so settings
    // reach the design that is not selected. 15 gives 10^0.25 − 1 ≈ 0.78.
    EXPECT_FLOAT_EQ(engine.ratioDesign().attackAmount(), std::pow(10.0f, 0.25f) - 1.0f);
    EXPECT_FLOAT_EQ(engine.ratioDesign().sustainAmount(), std::pow(10.0f, -0.4f) - 1.0f);
    // Normalized 0 is the bottom of the attack range. The scale is not symmetric: −15 uses the
    // exponent −0.5 where +15 uses 0.25.
    EXPECT_FLOAT_EQ(engine.setParameterNormalized(kAttack, 0.0f, 0), -15.0f);
    EXPECT_FLOAT_EQ(engine.ratioDesign().attackAmount(), std::pow(10.0f, -0.5f) - 1.0f);
}

}  // namespace

}  // namespace transient_designer_test
