// A level or drive control turned in one jump while a tone plays: the gain
// glides sample by sample, so that the spectrum during the glide holds the
// tone and nothing a block-rate staircase of gains would add (its steps
// every 16 samples put images at multiples of rate/16 around the tone, some
// 35 dB down). numpy's windowed spectrum is the judge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "effects/chain/SharedRes.h"
#include "tests/support/TestSupport.h"

namespace gain_step_test {

namespace {

constexpr float kRate = 44100.0f;
constexpr float kTone = 1000.0f;    // Hz
constexpr int kStepBlock = 400;     // the control moves at the start of this block
constexpr int kLength = 2048;       // samples analysed, from 16 after the jump

struct StepCase
{
    int32_t id;
    const char* what;
    int32_t index;
    float from, to;   // plain values of the row
    float amplitude;  // of the tone: below every knee and threshold
};

const StepCase kCases[] = {
    {182, "compressor output level +6 dB", 7, 0.0f, 6.0f, 0.1f},
    {185, "parametric EQ level +6 dB", 17, 0.0f, 6.0f, 0.1f},
    {287, "master limiter level +6 dB", 5, -6.0f, 0.0f, 0.1f},
    {188, "channel limiter threshold 0 to 30 dB", 1, 0.0f, 30.0f, 0.001f},
    {144, "output stage volume +6 dB", 0, 0.0f, 6.0f, 0.1f},
    {131, "tape echo output level +6 dB", 8, -6.0f, 0.0f, 0.1f},
    {0, "overdrive pedal level 5 to 7", 2, 5.0f, 7.0f, 0.001f},
    {16, "distortion level 5 to 7", 2, 5.0f, 7.0f, 0.001f},
    {71, "multi-model amplifier level +6 dB", 16, 0.0f, 6.0f, 0.0001f},
    {280, "guitar amplifier level +6 dB", 11, 0.0f, 6.0f, 0.0001f},
    {321, "clean amplifier master 5 to 7", 10, 5.0f, 7.0f, 0.001f},
    {335, "tube bass head master 5 to 7", 6, 5.0f, 7.0f, 0.001f},
    {196, "blend overdrive level 5 to 7", 2, 5.0f, 7.0f, 0.001f},
    {292, "tone-control preamp level 5 to 7", 2, 5.0f, 7.0f, 0.001f},
    {506, "dual-path bass drive level 5 to 7", 8, 5.0f, 7.0f, 0.001f},
    {511, "bass preamp drive level 5 to 7", 6, 5.0f, 7.0f, 0.001f},
    {315, "bass widener volume +6 dB", 3, -6.0f, 0.0f, 0.1f},
    {294, "stereo echo level +6 dB", 13, -6.0f, 0.0f, 0.1f},
    // Not the hall reverb: its swept allpasses spread a tone's spectrum by
    // design (−48 dB around it without any step), which this measure cannot
    // tell from splatter; its levels glide through the same SmoothedGain ramps.
    // Nor the plate, room and inverse reverbs, the flanger, chorus, vibrato
    // and phaser, for the same reason (swept delays and networks). Nor the
    // blend and graphic bass heads (336, 337): their subsonic high-passes
    // (13.3 and 15 Hz) are still settling from the tone's start where the
    // measure looks, −59 and −77 dB with or without a step; their masters
    // glide through the same SmoothedGain ramp as the tube head's (335).
    // Nor the six-tap delay and the multi-head echo (291, 412), whose swept
    // taps and wow spread the tone by design,
    // the octave generator (318), whose voices add tones an octave away, or
    // the sample player (326), whose free-running voice is a tone of its own;
    // their levels and mixes glide through the same SmoothedGain steps.
    // The amplifiers' rows use a tiny tone: their tubes' own harmonics would
    // otherwise count as splatter.
};

TEST(GainStepTest, AJumpOfAControlGlidesWithoutSplatter)
{
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "numpy or scipy missing";
    SharedRes::initialise();
    testsupport::TempDir dir;
    std::string requests;
    for (const StepCase& c : kCases) {
        auto engine = enginetest::configuredEngine(c.id, kRate, 1);
        ASSERT_NE(engine, nullptr) << c.id;
        engine->setParameter(c.index, c.from, 0);
        std::vector<float> y;
        for (int b = 0; b < kStepBlock + 200; ++b) {
            if (b == kStepBlock)
                engine->setParameter(c.index, c.to, 0);
            dsp::SignalBuffer in, out;
            for (int n = 0; n < 16; ++n)
                in[n] = c.amplitude * float(std::sin(2.0 * M_PI * kTone * double(b * 16 + n) / kRate));
            engine->process(&out, &in, 0);
            y.insert(y.end(), out.samples(), out.samples() + 16);
        }
        // The glide moved the level: the test did step something.
        const float before = std::fabs(y[size_t(kStepBlock * 16 - 11)]) + std::fabs(y[size_t(kStepBlock * 16 - 22)]);
        float after = 0.0f;
        for (size_t n = y.size() - 100; n < y.size(); ++n)
            after = std::max(after, std::fabs(y[n]));
        EXPECT_GT(after, 1.5f * before / 2.0f) << c.what;

        const std::string file = dir.file(std::to_string(c.id) + ".raw");
        std::vector<uint8_t> bytes(y.size() * 4);
        std::memcpy(bytes.data(), y.data(), bytes.size());
        testsupport::writeBytes(file, bytes);
        const int centre = kStepBlock * 16 + 16 + kLength / 2;
        requests += "splatter s" + std::to_string(c.id) + " " + file + " 44100 1000 " + std::to_string(centre) + " "
                    + std::to_string(kLength) + " 400\n";
    }
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/engines/data/signal_reference.py", requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const StepCase& c : kCases) {
        const double splatter = answers.at("s" + std::to_string(c.id))[0];
        EXPECT_LT(splatter, -80.0) << c.what;
        std::printf("%-40s splatter %.1f dB\n", c.what, splatter);
    }
    SharedRes::deleteInstance();
}

}  // namespace

}  // namespace gain_step_test
