// A step is covered to 99 % in the time each block states: the gate's attack
// and release, the compressor core's release, and the envelope follower's
// 1 − 1/E per time constant.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "effects/dsp/CompressorCore.h"
#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/EnvelopeFollower.h"
#include "effects/dsp/NoiseGate.h"
#include "effects/dsp/TimeConstants.h"

namespace {

using dsp::SignalBuffer;

using dsptest::constantBlock;

// A recorded step response sampled per sample: the share of the step covered
// after n samples.
struct StepCase
{
    // Also steers the check: a name that begins with "compressor" gets a slack of one block, any
    // other a single sample, so renaming a case can change how strictly it is judged.
    std::string name;
    double seconds;
    float rate;
    double share;  // the share reached after seconds·rate samples
    // Returns at least `samples` shares, since whole blocks are run; entry n − 1 belongs to the
    // time after n samples of the step.
    std::function<std::vector<double>(int samples)> run;
};

// A closing gate is opened first, and `from` is the gain it really reached, so the share starts
// near 0 in both directions. From 1 towards 0, a gain of 0.01 gives (0.01 − 1) / (0 − 1) = 0.99.
std::vector<double> gateSteps(float rate, float attack, float release, bool closing, int samples)
{
    dsp::NoiseGate gate;
    gate.setSampleRate(rate);
    gate.setAttack(attack);
    gate.setRelease(release);
    // Without a hold the release starts as soon as the input drops; hold time would otherwise
    // count as release time.
    gate.setHold(0.0f);
    gate.reset();
    const SignalBuffer open = constantBlock(0.5f), below = constantBlock(0.0f);
    SignalBuffer gains;
    std::vector<double> covered;
    if (closing) {
        for (int b = 0; b < 4000; ++b)
            gate.process(gains.samples(), open.samples());
    }
    const double from = gate.gain();
    const double to = closing ? 0.0 : 1.0;
    while (int(covered.size()) < samples) {
        gate.process(gains.samples(), closing ? below.samples() : open.samples());
        for (int n = 0; n < dsp::kBlockSize; ++n)
            covered.push_back((gains[n] - from) / (to - from));
    }
    return covered;
}

std::vector<double> compressorRelease(float rate, float release, int samples)
{
    dsp::CompressorCore core;
    core.setSampleRate(rate, 1);
    core.setAttack(0.001f);
    core.releaseCoefficient = dsp::fallFactor(release, rate);
    core.threshold = 0.1f;
    core.slope = -5.0f;
    core.reset();
    const SignalBuffer loud = constantBlock(1.0f), silent;
    SignalBuffer out;
    // The loud input, ten times the threshold, has to build up an attenuation first: the shares
    // below are divided by it.
    for (int b = 0; b < 2000; ++b)
        core.process(&out, &loud, 0);
    // The attenuation falls by the release factor per sample once the input
    // stops; it is read at block ends.
    const double from = core.gainState;
    std::vector<double> covered;
    while (int(covered.size()) < samples) {
        core.process(&out, &silent, 0);
        // Every entry of the block gets the reading from its end, so only the last one is exact in
        // time and the earlier ones run ahead by up to a block.
        covered.resize(covered.size() + dsp::kBlockSize, 1.0 - core.gainState / from);
    }
    return covered;
}

std::vector<double> followerSteps(float rate, float attack, float release, bool falling, int samples)
{
    dsp::EnvelopeFollower f;
    f.setSampleRate(rate, 1);
    f.setAttack(attack);
    f.setRelease(release);
    f.reset();
    const SignalBuffer high = constantBlock(1.0f), low = constantBlock(0.0f);
    float out[dsp::kBlockSize];
    // The fall is measured from 1, so the envelope must get there first: at 96 kHz, 400 blocks of
    // 16 samples last about 67 ms, against an attack of 1 ms.
    if (falling) {
        for (int b = 0; b < 400; ++b)
            f.process(out, &high);
    }
    std::vector<double> covered;
    while (int(covered.size()) < samples) {
        f.process(out, falling ? &low : &high);
        for (float v : out)
            covered.push_back(falling ? 1.0 - v : v);
    }
    return covered;
}

TEST(TimeConstantsTest, StepsAreCoveredInTheStatedTime)
{
    const StepCase cases[] = {
        {"gate attack 1 ms", 0.001, 44100.0f, 0.99,
         [](int n) { return gateSteps(44100.0f, 0.001f, 0.6f, false, n); }},
        {"gate attack 20 ms at 96 kHz", 0.02, 96000.0f, 0.99,
         [](int n) { return gateSteps(96000.0f, 0.02f, 0.6f, false, n); }},
        {"gate release 0.2 s", 0.2, 44100.0f, 0.99,
         [](int n) { return gateSteps(44100.0f, 0.001f, 0.2f, true, n); }},
        {"compressor release 0.16 s", 0.16, 44100.0f, 0.99,
         [](int n) { return compressorRelease(44100.0f, 0.16f, n); }},
        {"compressor release 1 s at 48 kHz", 1.0, 48000.0f, 0.99,
         [](int n) { return compressorRelease(48000.0f, 1.0f, n); }},
        {"follower attack 5 ms", 0.005, 44100.0f, 1.0 - 1.0 / 2.7185,
         [](int n) { return followerSteps(44100.0f, 0.005f, 0.1f, false, n); }},
        {"follower release 0.1 s at 96 kHz", 0.1, 96000.0f, 1.0 - 1.0 / 2.7185,
         [](int n) { return followerSteps(96000.0f, 0.001f, 0.1f, true, n); }},
    };
    for (const StepCase& c : cases) {
        // For 1 ms at 44.1 kHz, 44.1 rounds to 44, and covered[43] is the share after 44 samples.
        // The 64 extra samples keep the later reading, up to a block further on, inside the
        // vector.
        const int at = int(std::lround(c.seconds * c.rate));
        const std::vector<double> covered = c.run(at + 64);
        // Block-end readings (the compressor) land within one block.
        const int slack = c.name.rfind("compressor", 0) == 0 ? dsp::kBlockSize : 1;
        // The share must still be missed just before the stated time and be reached just after it,
        // so a response that is too fast fails as well as one that is too slow.
        EXPECT_LT(covered[at - 1 - slack], c.share) << c.name;
        EXPECT_GE(covered[at - 1 + slack] + 1e-4, c.share) << c.name;
        EXPECT_NEAR(covered[at - 1], c.share, 2e-3) << c.name;
    }
}

}  // namespace
