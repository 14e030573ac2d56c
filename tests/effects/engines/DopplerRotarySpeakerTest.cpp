// The Doppler rotary speaker (TA_LESLIE2): its synthesised impulse responses
// (lengths, tails, peak, spectral centroids by numpy), its level at the
// defaults, the rotors' ramps, stops and restarts, the balance table, the
// drive, and the rotation rates heard in a tone's envelope (scipy's hilbert).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/rotary/DopplerImpulses.h"
#include "effects/engines/rotary/DopplerRotarySpeakerEngine.h"

namespace doppler_rotary_speaker_test {

namespace {

using doppler::RotarySpeakerEngine;
// One process call handles a block of 16 samples, so 44100 / 16 = 2756.25 blocks make a second. A
// per-block quantity times this is per second, and int(4 * kControlRate) = 11025 blocks is four
// seconds. It holds only for speakers set up at 44100 Hz.
constexpr float kControlRate = 2756.25f;
const std::string kScript = "/tests/effects/engines/data/modulation_reference.py";

// Returns a speaker left on its default settings, with its parameter values created before
// anything is set and the sample rate given last. Tests change controls after this call, so their
// settings land on an engine that already knows its rate.
std::unique_ptr<RotarySpeakerEngine> speakerAt(float rate, int32_t inputs = 1, int32_t outputs = 2)
{
    auto s = std::make_unique<RotarySpeakerEngine>();
    s->createParamValues();
    s->reset();
    s->setActiveState(1);
    s->setSampleRate(rate, inputs, outputs);
    return s;
}

TEST(DopplerRotarySpeaker, ImpulseResponsesHaveTheirShapes)
{
    const float* a = doppler::drumImpulseA();
    int peak = 0;
    // The strict comparison keeps the first of equal peaks. The tail is pinned from both sides:
    // tap 3969 must be non-zero and each tap from 3970 to the end exactly zero, so a response one
    // sample longer or shorter fails.
    for (int n = 0; n < doppler::kDrumALength; ++n)
        if (std::fabs(a[n]) > std::fabs(a[peak]))
            peak = n;
    EXPECT_EQ(peak, 842);
    EXPECT_NE(a[3969], 0.0f);
    for (int n = 3970; n < doppler::kDrumALength; ++n)
        ASSERT_EQ(a[n], 0.0f) << n;

    // Missing numpy fails this test rather than skipping it, and the assertion stops the test
    // before any file is written.
    ASSERT_TRUE(testsupport::havePythonModules("numpy"));
    testsupport::TempDir dir;
    const struct
    {
        const char* name;
        const float* taps;
        int length;
    } responses[] = {{"drumA", a, doppler::kDrumALength},
                     {"drumB", doppler::drumImpulseB(), doppler::kDrumBLength},
                     {"horn", doppler::hornImpulse(), doppler::kHornLength}};
    // The requests gather into one string, one line per response, so a single Python run answers
    // them all. The name in each line is the key its answer is read back by.
    std::string requests;
    for (const auto& r : responses) {
        ASSERT_TRUE(enginetest::writeFloat32(dir.file(r.name), {std::vector<float>(r.taps, r.taps + r.length)}));
        requests += std::string("centroid ") + r.name + " " + dir.file(r.name) + " 44100\n";
    }
    const auto answers = testsupport::runPythonReference(testsupport::sourceDir() + kScript, requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    EXPECT_LT(answers.at("drumA").at(0), 800.0);
    EXPECT_LT(answers.at("drumB").at(0), 800.0);
    EXPECT_GT(answers.at("horn").at(0), 800.0);
    EXPECT_LT(answers.at("horn").at(0), 6000.0);
    std::printf("centroids: drum A %.0f Hz, drum B %.0f Hz, horn %.0f Hz\n", answers.at("drumA").at(0),
                answers.at("drumB").at(0), answers.at("horn").at(0));
}

// A full-scale 1 kHz sine at the defaults (slow, Distortion 4, Room 0 dB)
// comes out between −12 and 0 dBFS.
TEST(DopplerRotarySpeaker, AFullScaleToneComesOutBelowFullScale)
{
    auto speaker = speakerAt(44100.0f);
    float peak = 0.0f;
    dsp::SignalBuffer out[2];
    // Four seconds are run and only blocks after number 5512, the second half, count towards the
    // peak, so the start-up of rotors and gains stays out of the measurement.
    for (int b = 0; b < int(4 * kControlRate); ++b) {
        dsp::SignalBuffer in[1] = {enginetest::sineBlock(1000.0f, 1.0f, 44100.0f, b)};
        speaker->process(out, in, 0);
        if (b > int(2 * kControlRate))
            peak = std::max(peak, enginetest::peakOf(out, 2));
    }
    // A silent output would give log10(0), minus infinity, and fail the lower bound, so the pair
    // of limits also proves that sound comes out.
    const float db = 20.0f * std::log10(peak);
    EXPECT_GT(db, -12.0f);
    EXPECT_LT(db, 0.0f);
    std::printf("1 kHz at 0 dBFS through the defaults: peak %.2f dBFS\n", db);
}

// Fast to slow: each rotor reaches exactly its own slow speed after its own
// deceleration time; stop keeps the positions; after reset both spin up
// from rest.
TEST(DopplerRotarySpeaker, RotorsRampStopAndRestart)
{
    auto speaker = speakerAt(44100.0f);
    // Speed 2 is fast, 1 is slow and 0 is stop. Rotor speeds are held in turns per block, so 3.8
    // Hz is stored as 3.8 / 2756.25, about 0.00138, and is scaled back to Hz for the comparisons.
    speaker->setParameter(RotarySpeakerEngine::kSpeed, 2.0f, 0);
    dsp::SignalBuffer in[1] = {enginetest::constant(0.0f)}, out[2];
    for (int b = 0; b < int(4 * kControlRate); ++b)
        speaker->process(out, in, 0);
    EXPECT_NEAR(speaker->bassRotor().speed * kControlRate, 3.8f, 1e-4f);
    EXPECT_NEAR(speaker->trebleRotor().speed * kControlRate, 6.7f, 1e-4f);

    speaker->setParameter(RotarySpeakerEngine::kSpeed, 1.0f, 0);
    // Zero means "not reached yet", which is why the count starts at block 1. The comparison with
    // slow is exact: a ramp that only crept towards its target would leave the count at zero and
    // fail below.
    int bassBlocks = 0, trebleBlocks = 0;
    for (int b = 1; b < int(3 * kControlRate); ++b) {
        speaker->process(out, in, 0);
        if (bassBlocks == 0 && speaker->bassRotor().speed == speaker->bassRotor().slow)
            bassBlocks = b;
        if (trebleBlocks == 0 && speaker->trebleRotor().speed == speaker->trebleRotor().slow)
            trebleBlocks = b;
    }
    // The allowance is two blocks, about 0.7 ms. Two seconds are 5512.5 blocks, so a whole block
    // count can't hit the time exactly.
    EXPECT_NEAR(bassBlocks / kControlRate, 2.0f, 2.0f / kControlRate);
    EXPECT_NEAR(trebleBlocks / kControlRate, 1.5f, 2.0f / kControlRate);
    EXPECT_NEAR(speaker->bassRotor().speed * kControlRate, 0.4f, 1e-5f);
    EXPECT_NEAR(speaker->trebleRotor().speed * kControlRate, 0.5f, 1e-5f);

    speaker->setParameter(RotarySpeakerEngine::kSpeed, 0.0f, 0);
    for (int b = 0; b < int(kControlRate); ++b)
        speaker->process(out, in, 0);
    // The phases are read after a second at stop, when both rotors must have finished slowing, and
    // one more block must leave them bit for bit the same.
    const float bassAt = speaker->bassRotor().phase, trebleAt = speaker->trebleRotor().phase;
    speaker->process(out, in, 0);
    EXPECT_EQ(speaker->bassRotor().speed, 0.0f);
    EXPECT_EQ(speaker->bassRotor().phase, bassAt);
    EXPECT_EQ(speaker->trebleRotor().phase, trebleAt);

    speaker->setParameter(RotarySpeakerEngine::kSpeed, 2.0f, 0);
    // The fast setting is made before the reset and has to survive it: speed and phase go back to
    // zero, yet the horn then climbs to its fast speed without another setParameter call.
    speaker->reset();
    EXPECT_EQ(speaker->trebleRotor().speed, 0.0f);
    EXPECT_EQ(speaker->trebleRotor().phase, 0.0f);
    // The loop ends at the first block that hits the fast speed. The expected time is 1.5 × 6.7 /
    // 6.2 = 1.621 s, about 4468 blocks, well inside the limit of 8268.
    int fastBlocks = 0;
    for (int b = 1; fastBlocks == 0 && b < int(3 * kControlRate); ++b) {
        speaker->process(out, in, 0);
        if (speaker->trebleRotor().speed == speaker->trebleRotor().fast)
            fastBlocks = b;
    }
    // From rest the step is the slow-to-fast one, so 6.7 Hz takes 1.5 × 6.7/6.2 s.
    EXPECT_NEAR(fastBlocks / kControlRate, 1.5f * 6.7f / 6.2f, 2.0f / kControlRate);
}

TEST(DopplerRotarySpeaker, BalanceAndDistortionFollowTheirTables)
{
    auto speaker = speakerAt(44100.0f);
    struct Case
    {
        float balance, bass, treble;
    };
    // Neither end of the balance mutes a rotor: at -100 the treble keeps 0.02 (about -34 dB) and
    // at 100 the bass keeps 0.004375 (about -47 dB), while the favoured side rises by 3 dB. The
    // targets are read because no block is processed here, so a gliding gain would not have moved.
    const Case cases[] = {{-100.0f, 1.41405f, 0.02f}, {0.0f, 1.0f, 1.0f}, {100.0f, 0.004375f, 1.4142f}};
    for (const Case& c : cases) {
        speaker->setParameter(RotarySpeakerEngine::kBalance, c.balance, 0);
        EXPECT_NEAR(speaker->bassBalance().target, c.bass, 2e-4f) << c.balance;
        EXPECT_NEAR(speaker->trebleBalance().target, c.treble, 2e-4f) << c.balance;
    }
    struct Drive
    {
        float distortion, drive, limit;
    };
    // More distortion raises the drive from 1 to 10 and lowers the clipper's ceiling from 2 to 1.
    // An input of 100 lies far past either ceiling, so shapeSample has to return the ceiling
    // itself, with the same size on both signs.
    const Drive drives[] = {{0.0f, 1.0f, 2.0f}, {20.0f, 10.0f, 1.0f}};
    for (const Drive& d : drives) {
        speaker->setParameter(RotarySpeakerEngine::kDistortion, d.distortion, 0);
        EXPECT_NEAR(speaker->drive().target, d.drive, 1e-5f);
        EXPECT_FLOAT_EQ(speaker->clipper().shapeSample(100.0f), d.limit);
        EXPECT_FLOAT_EQ(speaker->clipper().shapeSample(-100.0f), -d.limit);
    }
}

// The rotors are heard turning: a steady tone's envelope swells at the fast
// speeds (drum 3.8 Hz with a low tone, horn 6.7 Hz with a high one) and,
// after the ramps, at the slow ones.
TEST(DopplerRotarySpeaker, TheEnvelopeSwellsAtTheRotorSpeeds)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    testsupport::TempDir dir;
    struct Case
    {
        const char* name;
        float toneHz, balance, fastHz, slowHz;
    };
    // Each case turns the balance fully to one rotor and picks a tone for it, so the other rotor's
    // swells, at a different speed, hardly reach the envelope.
    const Case cases[] = {{"drum", 150.0f, -100.0f, 3.8f, 0.4f}, {"horn", 3000.0f, 100.0f, 6.7f, 0.5f}};
    std::string requests;
    for (const Case& c : cases) {
        auto speaker = speakerAt(44100.0f);
        speaker->setParameterNormalized(RotarySpeakerEngine::kRoom, 0.0f, 0);
        // Distortion 0 means a drive of 1 and a ceiling of 2, so the 0.2 tone stays far from the
        // limit and clipping does not flatten the swells being measured.
        speaker->setParameter(RotarySpeakerEngine::kDistortion, 0.0f, 0);
        speaker->setParameter(RotarySpeakerEngine::kBalance, c.balance, 0);
        speaker->setParameter(RotarySpeakerEngine::kSpeed, 2.0f, 0);
        std::vector<float> fast, slow;
        dsp::SignalBuffer out[2];
        const int settle = int(4 * kControlRate);
        for (int b = 0; b < settle + int(12 * kControlRate); ++b) {
            if (b == settle + int(3 * kControlRate))
                speaker->setParameter(RotarySpeakerEngine::kSpeed, 1.0f, 0);
            dsp::SignalBuffer in[1] = {enginetest::sineBlock(c.toneHz, 0.2f, 44100.0f, b)};
            speaker->process(out, in, 0);
            // Time is counted from the end of the settling. Seconds 0 to 3 give the fast record
            // and 6 to 12 the slow one; the three seconds between are dropped because the drum
            // needs 2 s to slow down. The slow record is longer since 0.4 Hz makes only 2.4 turns
            // in 6 s.
            const int t = b - settle;
            if (t >= 0 && t < int(3 * kControlRate))
                fast.insert(fast.end(), out[0].samples(), out[0].samples() + 16);
            if (t >= int(6 * kControlRate))
                slow.insert(slow.end(), out[0].samples(), out[0].samples() + 16);
        }
        const std::string f = dir.file(std::string(c.name) + "fast"), s = dir.file(std::string(c.name) + "slow");
        ASSERT_TRUE(enginetest::writeFloat32(f, {fast}));
        ASSERT_TRUE(enginetest::writeFloat32(s, {slow}));
        requests += std::string("modrate ") + c.name + "fast " + f + " 44100 3 3\n";
        requests += std::string("modrate ") + c.name + "slow " + s + " 44100 6 6\n";
    }
    const auto answers = testsupport::runPythonReference(testsupport::sourceDir() + kScript, requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const Case& c : cases) {
        EXPECT_NEAR(answers.at(std::string(c.name) + "fast").at(0), c.fastHz, 0.1) << c.name;
        EXPECT_NEAR(answers.at(std::string(c.name) + "slow").at(0), c.slowHz, 0.1) << c.name;
    }
}


// The horn is heard turning in pitch: a 2 kHz tone at the fast speed swings
// in frequency as numpy's model of the horn's delay network predicts (its
// first delay alone swings by 2 kHz x d/dt of 57 + 58h samples, 35 Hz).
TEST(DopplerRotarySpeaker, TheHornSwingsInPitchAsItsDelaysPredict)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    testsupport::TempDir dir;
    auto speaker = speakerAt(44100.0f);
    speaker->setParameterNormalized(RotarySpeakerEngine::kRoom, 0.0f, 0);
    speaker->setParameter(RotarySpeakerEngine::kDistortion, 0.0f, 0);
    speaker->setParameter(RotarySpeakerEngine::kBalance, 100.0f, 0);  // the drum nearly silent
    speaker->setParameter(RotarySpeakerEngine::kSpeed, 2.0f, 0);
    std::vector<float> left;
    dsp::SignalBuffer out[2];
    // From rest the horn needs about 1.62 s to reach its fast speed, so after three seconds the
    // recorded two seconds are at constant speed.
    const int settle = int(3 * kControlRate);
    for (int b = 0; b < settle + int(2 * kControlRate); ++b) {
        dsp::SignalBuffer in[1] = {enginetest::sineBlock(2000.0f, 0.2f, 44100.0f, b)};
        speaker->process(out, in, 0);
        if (b >= settle)
            left.insert(left.end(), out[0].samples(), out[0].samples() + 16);
    }
    // The prediction is made for 6.7 Hz, so a horn still ramping would make the comparison
    // meaningless; the test stops here in that case.
    ASSERT_EQ(speaker->trebleRotor().speed, speaker->trebleRotor().fast);
    const std::string file = dir.file("horn");
    ASSERT_TRUE(enginetest::writeFloat32(file, {left}));
    const auto answers =
        testsupport::runPythonReference(testsupport::sourceDir() + kScript, "doppler horn " + file + " 44100 2000 6.7\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    // The answer holds three swings in Hz: the one measured in the recording, the one of the whole
    // delay network, and the one of the first delay alone.
    const double measured = answers.at("horn").at(0), model = answers.at("horn").at(1);
    // The factor 2 × 6.7 is the rate at which h changes per second. So 58 × 13.4 = 777.2 samples
    // of delay per second, over 44100, is 0.01762, and times 2000 Hz gives 35.25 Hz.
    EXPECT_NEAR(answers.at("horn").at(2), 2000.0 * 58.0 * 2.0 * 6.7 / 44100.0, 0.05);
    EXPECT_NEAR(measured, model, 0.1 * model);
    std::printf("horn swing on 2 kHz: measured %.2f Hz, network model %.2f Hz, first delay %.2f Hz\n", measured,
                model, answers.at("horn").at(2));
}

}  // namespace

}  // namespace doppler_rotary_speaker_test
