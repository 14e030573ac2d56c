// The multi-head echo (412), its units and the swell front end: head arrival
// times measured on impulses, routing and regeneration factors, times,
// start-up mute, hiss, the equaliser shapes and the mono case.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/delay/MultiHeadEchoEngine.h"
#include "effects/engines/delay/MultiHeadEchoUnit.h"

namespace multi_head_echo_test {

namespace {

// Row numbers for the first argument of setParameter. The enum is unscoped with an int32_t base,
// so a name passes straight into the call without a cast. Rows that a test leaves alone keep the
// engine's defaults, so the expectations below also rest on those.
enum Row : int32_t {
    kMix = 1, kTime = 3, kSyncSpeed = 4, kSyncOnOff = 5, kFeedbackTop = 6, kSelectorTop = 7, kPlay1Top = 8,
    kRec1Top = 12, kTimeMult = 16, kStereoMode = 28, kWow = 29, kEqOn = 30, kEq1Gain = 31, kEq1Freq = 32,
    kEq1Q = 33, kStereoShow = 37, kNoise = 38,
};

constexpr float kRate = 44100.0f;

// A unit at 44.1 kHz whose heads have settled on `time` without wow.
void settle(MultiHeadEchoUnit& u, float time)
{
    u.setSampleRate(kRate);
    u.setTime(time);
    u.setWowDepth(0.0f);
    u.reset();
    float in[16] = {}, out[16], fb[16] = {};
    for (int b = 0; b < 6000; ++b)
        u.process(out, in, fb, true, MultiHeadEchoUnit::kOwnLfo, MultiHeadEchoUnit::kOwnLfo);
}

// The unit's output for an impulse followed by `blocks` blocks of silence.
std::vector<float> impulseResponse(MultiHeadEchoUnit& u, int blocks, std::vector<float>* feedback = nullptr)
{
    std::vector<float> y;
    // Declared outside the loop, so whatever one call leaves in the feedback block is handed to
    // the next call. Clearing it per block would cut that path.
    float fb[16] = {};
    for (int b = 0; b < blocks; ++b) {
        // The input is cleared anew for each block, so the impulse is one sample at index 0 of the
        // result. An index into the returned vector is therefore directly the delay in samples.
        float in[16] = {}, out[16];
        if (b == 0)
            in[0] = 0.5f;
        u.process(out, in, fb, true, MultiHeadEchoUnit::kOwnLfo, MultiHeadEchoUnit::kOwnLfo);
        y.insert(y.end(), out, out + 16);
        if (feedback != nullptr)
            feedback->insert(feedback->end(), fb, fb + 16);
    }
    return y;
}

// Index of the largest magnitude in the half-open range, the earliest one on a tie. `to` is
// clipped to the vector, but `from` must be a valid index because y[from] is the first candidate;
// an empty range answers `from`.
int peakIndex(const std::vector<float>& y, int from, int to)
{
    int best = from;
    for (int i = from; i < to && i < int(y.size()); ++i)
        if (std::fabs(y[i]) > std::fabs(y[best]))
            best = i;
    return best;
}

// Sum of squares over a half-open range clipped at the vector's end. It adds up in double because
// the limits it is held against go down to 1e-10.
double energy(const std::vector<float>& y, int from, int to)
{
    double e = 0.0;
    for (int i = from; i < to && i < int(y.size()); ++i)
        e += double(y[i]) * y[i];
    return e;
}

}  // namespace

TEST(MultiHeadEchoUnit, TimesClampAndEchoesArriveAtTheHeadFractions)
{
    MultiHeadEchoUnit u;
    // The time is read back without processing a block, so time() answers the clamped setting and
    // not a position that is still gliding.
    u.setTime(0.01f);
    EXPECT_FLOAT_EQ(u.time(), 0.07f);
    u.setTime(5.0f);
    EXPECT_FLOAT_EQ(u.time(), 1.36f);

    const float time = 0.4f;
    settle(u, time);
    u.setMode(2);  // every head plays; no feedback heads: no regeneration
    for (int k = 0; k < 4; ++k)
        u.setFeedbackHead(k, false);
    // 1200 blocks are 19200 samples, enough for the last head at 0.4 s, which is sample 17640.
    const std::vector<float> y = impulseResponse(u, 1200);
    const float fractions[4] = {0.261f, 0.503f, 0.745f, 1.0f};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Head 0 is expected at 0.261 · 17640 = 4604 samples and head 1 at 8872. Neighbouring
        // heads lie more than 4000 samples apart, so the ±300 window holds one echo and the peak
        // search cannot pick the wrong head.
        const int expected = int(fractions[k] * time * kRate);
        const int at = peakIndex(y, expected - 300, expected + 300);
        // The cubic read sits 3 samples back; the record chain adds a few more.
        EXPECT_NEAR(at, expected, 10);
        EXPECT_GT(std::fabs(y[at]), 0.05f);
    }
    // From 5 % past the last head, about sample 18522, to the end nothing may follow, since no
    // head feeds back.
    EXPECT_LT(energy(y, int(1.05f * time * kRate), int(y.size())), 1e-8);
}

TEST(MultiHeadEchoUnit, RegenerationFollowsModeAndHeadCount)
{
    // Mode 0 regenerates nothing whatever the amount; mode 1 does.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        MultiHeadEchoUnit u;
        settle(u, 0.2f);
        u.setMode(mode);
        u.setFeedbackAmount(1.0f);
        for (int b = 0; b < 200; ++b) {  // the amount glides in
            float in[16] = {}, out[16], fb[16] = {};
            u.process(out, in, fb, true, MultiHeadEchoUnit::kOwnLfo, MultiHeadEchoUnit::kOwnLfo);
        }
        const std::vector<float> y = impulseResponse(u, 2000);
        // The last head sits at 0.2 s, sample 8820. Counting from 1.5 times that, about sample
        // 13230, leaves out the direct echoes, so the remaining energy can only come from repeats.
        const double late = energy(y, int(1.5f * 0.2f * kRate), int(y.size()));
        if (mode == 0)
            EXPECT_LT(late, 1e-10);
        else
            EXPECT_GT(late, 1e-3);
    }

    // The feedback block is the routed heads scaled by 1, 0.55, 0.4, 0.3.
    const struct { int32_t mask; float g; } cases[] = {{8, 1.0f}, {9, 0.55f}, {11, 0.4f}, {15, 0.3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_FLOAT_EQ(MultiHeadEchoUnit::feedbackNormalisation(c.mask), c.g);
        MultiHeadEchoUnit u;
        settle(u, 0.1f);
        u.setMode(1);
        // Bit k of the mask stands for head k: 9 is binary 1001, heads 0 and 3, and so two heads
        // with a factor of 0.55. The factor goes by the number of set bits. Play and feedback get
        // the same heads, so output and feedback block carry the same signal and their quotient is
        // the factor alone.
        for (int k = 0; k < 4; ++k) {
            u.setPlayHead(k, (c.mask >> k & 1) != 0);
            u.setFeedbackHead(k, (c.mask >> k & 1) != 0);
        }
        std::vector<float> fb;
        const std::vector<float> y = impulseResponse(u, 300, &fb);
        const int at = peakIndex(y, 0, int(y.size()));
        // The peak is the divisor below, so a response without an echo must stop the test here.
        // The 300 blocks, 4800 samples, reach past the last head at 4410.
        ASSERT_GT(std::fabs(y[at]), 0.01f);
        EXPECT_NEAR(fb[at] / y[at], c.g, 1e-4);
    }
}

TEST(MultiHeadEchoUnit, ANewUnitIsSilentForFourBlocks)
{
    MultiHeadEchoUnit u;
    float in[16], out[16], fb[16] = {};
    for (float& x : in)
        x = 0.5f;
    // The meter is checked and not the output, because echoes come too late to show the mute: even
    // the shortest time puts head 0 at 0.261 · 0.07 s, about 18 ms, while four blocks last 1.5 ms
    // at 44.1 kHz.
    for (int b = 0; b < 4; ++b) {
        u.process(out, in, fb, true, MultiHeadEchoUnit::kOwnLfo, MultiHeadEchoUnit::kOwnLfo);
        EXPECT_LT(u.meter().value, 1e-5f) << b;
    }
    u.process(out, in, fb, true, MultiHeadEchoUnit::kOwnLfo, MultiHeadEchoUnit::kOwnLfo);
    EXPECT_GT(u.meter().value, 1e-3f);
    EXPECT_EQ(u.startupMute(), 0);
    // A reset does not mute again.
    u.reset();
    // One block is enough here; if the reset had armed the mute again, the meter would still be
    // near zero.
    u.process(out, in, fb, true, MultiHeadEchoUnit::kOwnLfo, MultiHeadEchoUnit::kOwnLfo);
    EXPECT_GT(u.meter().value, 1e-3f);
}

TEST(MultiHeadEchoUnit, NoiseZeroAddsNoHissWhileTheTableAdvances)
{
    ASSERT_NE(MultiHeadEchoUnit::hissTable(), nullptr);
    for (float level : {0.0f, 0.01f}) {
        SCOPED_TRACE(level);
        MultiHeadEchoUnit u;
        settle(u, 0.1f);
        u.setHissLevel(level);
        // settle has already moved the table position, so the test measures a difference.
        const int before = u.hissPosition();
        std::vector<float> y;
        for (int b = 0; b < 400; ++b) {
            float in[16] = {}, out[16], fb[16] = {};
            u.process(out, in, fb, true, MultiHeadEchoUnit::kOwnLfo, MultiHeadEchoUnit::kOwnLfo);
            y.insert(y.end(), out, out + 16);
        }
        // Adding the table length before the modulo keeps the dividend positive when the position
        // has wrapped round to a value below `before`.
        EXPECT_EQ((u.hissPosition() - before + MultiHeadEchoUnit::kHissLength) % MultiHeadEchoUnit::kHissLength,
                  400 * 16);
        // Silence in: silence out, or the hiss's echo.
        const double tail = energy(y, 0, int(y.size()));
        // Level 0 must give exact zeros, not just a small value. With hiss on, the 6400 samples
        // outlast the 4410-sample head time, so its echo does come back.
        if (level == 0.0f)
            EXPECT_EQ(tail, 0.0);
        else
            EXPECT_GT(tail, 1e-6);
    }
    // The table keeps its place at 96 kHz: 16·44100/96000 table samples per block on average.
    MultiHeadEchoUnit u;
    u.setSampleRate(96000.0f);
    u.reset();
    float in[16] = {}, out[16], fb[16] = {};
    for (int b = 0; b < 960; ++b)
        u.process(out, in, fb, true, MultiHeadEchoUnit::kOwnLfo, MultiHeadEchoUnit::kOwnLfo);
    // The multiplication comes first because 44100 / 96000 is 0 in integers. The result is 7056,
    // at 7.35 table samples per block; the tolerance covers the fractional step.
    EXPECT_NEAR(u.hissPosition(), 960 * 16 * 44100 / 96000, 2);
}

TEST(MultiHeadEcho, TimesFollowMultiplierSyncAndTempo)
{
    MultiHeadEchoEngine e;
    enginetest::prepare(e, kRate, 2);
    e.setParameter(kTime, 1.0f, 0);
    e.setParameter(kTimeMult, 2.0f, 0);
    EXPECT_FLOAT_EQ(e.unit(MultiHeadEchoEngine::kTop1).time(), 1.0f);
    // The multiplier acts on the bottom unit and leaves the top one at 1 s. The product of 2 s
    // ends at 1.35 s, slightly below the 1.36 s limit of the unit itself.
    EXPECT_FLOAT_EQ(e.unit(MultiHeadEchoEngine::kBottom).time(), 1.35f);
    e.setParameter(kTimeMult, 1.0f, 0);
    e.setParameter(kSyncSpeed, 10.0f, 0);  // 3/4 note
    e.setParameter(kSyncOnOff, 1.0f, 0);
    // Three quarter notes of 1 s each exceed the range, so both top units stop at the 1.36 s
    // limit.
    e.setTempo(60.0f);                      // 3 s
    EXPECT_FLOAT_EQ(e.unit(MultiHeadEchoEngine::kTop1).time(), 1.36f);
    EXPECT_FLOAT_EQ(e.unit(MultiHeadEchoEngine::kTop2).time(), 1.36f);
    e.setParameter(kSyncSpeed, 6.0f, 0);    // a quarter at 60 BPM
    EXPECT_FLOAT_EQ(e.unit(MultiHeadEchoEngine::kTop1).time(), 1.0f);
    e.setParameter(kWow, 10.0f, 0);
    EXPECT_FLOAT_EQ(e.unit(MultiHeadEchoEngine::kBottom).wowDepth(), 1.0f);
    e.setParameter(kNoise, 10.0f, 0);
    // Row value 10 is −28 dB, a gain of about 0.04. Row value 0 is a true zero and not merely a
    // low level.
    EXPECT_NEAR(e.unit(MultiHeadEchoEngine::kTop1).hissLevel(), std::pow(10.0f, -1.4f), 1e-6);
    e.setParameter(kNoise, 0.0f, 0);
    EXPECT_EQ(e.unit(MultiHeadEchoEngine::kTop1).hissLevel(), 0.0f);
}

TEST(MultiHeadEcho, WithOneOutputTheBottomAndStereoModesDoNothing)
{
    std::vector<float> outputs[2];
    for (int variant = 0; variant < 2; ++variant) {
        MultiHeadEchoEngine e;
        enginetest::prepare(e, kRate, 1);
        e.setParameter(kFeedbackTop, 6.0f, 0);
        e.setParameter(kSelectorTop, 1.0f, 0);
        e.setParameter(kMix, 5.0f, 0);
        if (variant == 1) {
            e.setParameter(kStereoShow, 1.0f, 0);
            e.setParameter(kStereoMode, 2.0f, 0);
            e.setParameter(kTimeMult, 0.5f, 0);
        }
        // The generator is seeded afresh for each variant, so both get identical noise and the
        // outputs can be compared bit for bit.
        std::mt19937 random(3);
        for (int b = 0; b < 3000; ++b) {
            dsp::SignalBuffer in = b < 200 ? enginetest::noiseBlock(random, 0.3f) : dsp::SignalBuffer{};
            dsp::SignalBuffer out[2];
            e.process(out, &in, 0);
            outputs[variant].insert(outputs[variant].end(), out[0].samples(), out[0].samples() + 16);
        }
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    // Two silent outputs would also be equal, so the echoes after the 200 noise blocks must be
    // audible.
    EXPECT_GT(energy(outputs[0], 200 * 16, int(outputs[0].size())), 1e-3);
}

TEST(MultiHeadEcho, StereoModesCrossTheRegeneration)
{
    // Only the left input: mode 1 hands the left unit's regeneration to the
    // right side, so the right output repeats although its input is silent.
    double right[3] = {};
    for (int mode = 0; mode < 3; ++mode) {
        MultiHeadEchoEngine e;
        enginetest::prepare(e, kRate, 2);
        e.setParameter(kFeedbackTop, 6.0f, 0);
        e.setParameter(kSelectorTop, 1.0f, 0);
        e.setParameter(kMix, 10.0f, 0);
        e.setParameter(kStereoMode, float(mode), 0);
        std::mt19937 random(5);
        for (int b = 0; b < 4000; ++b) {
            dsp::SignalBuffer in[2];
            if (b < 100)
                in[0] = enginetest::noiseBlock(random, 0.3f);
            dsp::SignalBuffer out[2];
            e.process(out, in, 0);
            for (int i = 0; i < 16; ++i)
                right[mode] += double(out[1][i]) * out[1][i];
        }
    }
    // An exact zero: with uncrossed regeneration the silent right side gets nothing from the left,
    // and the default noise row adds no hiss.
    EXPECT_EQ(right[0], 0.0);
    EXPECT_GT(right[1], 1e-3);
    EXPECT_GT(right[2], 1e-3);
}

TEST(MultiHeadEcho, EqBandOneIsALowShelfOrAResonantHighPassAtItsQEnds)
{
    MultiHeadEchoEngine e;
    enginetest::prepare(e, kRate, 2);
    e.setParameter(kEqOn, 1.0f, 0);
    e.setParameter(kEq1Freq, 400.0f, 0);
    e.setParameter(kEq1Gain, 12.0f, 0);
    e.setParameter(kEq1Q, 0.2f, 0);
    // A reference into the engine, so the checks further down see the coefficients as later
    // setParameter calls change them.
    const dsp::Biquad& band = e.eqBand(0, 0);
    EXPECT_NEAR(20.0f * std::log10(band.magnitudeAt(20.0f)), 12.0f, 0.3f);
    EXPECT_NEAR(20.0f * std::log10(band.magnitudeAt(10000.0f)), 0.0f, 0.1f);
    EXPECT_EQ(e.eqBand(0, 1).b0, band.b0);

    // At the top of Q: a high-pass whose resonance grows with the gain.
    e.setParameter(kEq1Q, 20.0f, 0);
    EXPECT_LT(band.magnitudeAt(20.0f), 0.01f);
    e.setParameter(kEq1Gain, 0.0f, 0);
    const float flat = band.magnitudeAt(400.0f);
    e.setParameter(kEq1Gain, 15.0f, 0);
    // The resonance rises by gain/30 decades: 15 dB on the row gives a factor of 10^0.5, about
    // 3.16 or 10 dB. Dividing by the response at 0 dB gain takes out the resonance that Q gives by
    // itself.
    EXPECT_NEAR(band.magnitudeAt(400.0f) / flat, std::pow(10.0f, 15.0f / 30.0f), 0.1f);

    e.setParameter(kEqOn, 0.0f, 0);
    // Switched off, the band must hold pass-through coefficients, and not keep its last shape.
    EXPECT_EQ(band.b0, 1.0f);
    EXPECT_EQ(band.a1, 0.0f);
}

TEST(SwellEcho, SwitchSetsTheSameHeadsForPlayAndFeedback)
{
    SwellEchoEngine s;
    enginetest::prepare(s, kRate, 2);
    // Positions 0 and 3 select a single head, the higher ones combinations: 6 is binary 0110,
    // heads 1 and 2, and 14 is heads 1 to 3. Play is read from one top unit and feedback from the
    // other, so the switch has to reach both.
    const struct { float position; int32_t mask; } cases[] = {{0, 1}, {3, 8}, {5, 6}, {7, 5}, {10, 14}, {11, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        s.setParameter(5, c.position, 0);
        EXPECT_EQ(s.inner().unit(MultiHeadEchoEngine::kTop1).playMask(), c.mask);
        EXPECT_EQ(s.inner().unit(MultiHeadEchoEngine::kTop2).feedbackMask(), c.mask);
    }
    s.setParameter(1, 0.9f, 0);
    EXPECT_FLOAT_EQ(s.inner().unit(MultiHeadEchoEngine::kTop1).time(), 0.9f);
    s.setParameter(4, 2.0f, 0);
    EXPECT_EQ(s.inner().unit(MultiHeadEchoEngine::kTop1).mode(), 2);
    EngineInfo info;
    s.getParamInfo(info);
    EXPECT_EQ(info.paramCount, 8);
}

}  // namespace multi_head_echo_test
