// The rotary speaker TA_LESLIE: its rows and construction values, the rotor
// balance table, the rotors' speed changes (also after a change of sample
// rate), which inputs drive it, the room it hands to its plate reverb, and
// the rotation itself, measured by numpy as the swell of a tone's envelope.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/engines/EffectEngines.h"
#include "effects/core/EngineFactory.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/dsp/RotarySpeaker.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/rotary/RotarySpeakerEngine.h"

namespace rotary_speaker_test {

namespace {

using enginetest::makeEngine;
using enginetest::prepare;

enum Row : int32_t {
    kSpeed, kDistortion, kRoom, kBalance, kBassSlow, kBassFast, kTrebleSlow, kTrebleFast,
    kBassAccel, kBassDecel, kTrebleAccel, kTrebleDecel, kLevel, kNewMonoMode
};

std::unique_ptr<RotarySpeakerEngine> makeSpeaker(float rate, int32_t inputs, int32_t outputs)
{
    auto engine = makeEngine(RotarySpeakerEngine::kEffectId);
    if (engine == nullptr)
        return nullptr;
    auto speaker = std::unique_ptr<RotarySpeakerEngine>(static_cast<RotarySpeakerEngine*>(engine.release()));
    prepare(*speaker, rate, 2);
    speaker->setSampleRate(rate, inputs, outputs);
    return speaker;
}

void runBlocks(RotarySpeakerEngine& speaker, int blocks)
{
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < blocks; ++b)
        speaker.process(out, in, 0);
}

TEST(RotarySpeaker, RowsAndConstructionValues)
{
    auto speaker = makeSpeaker(44100.0f, 1, 2);
    ASSERT_NE(speaker, nullptr);
    EngineInfo info;
    const EngineParamSpec* rows = speaker->getParamInfo(info);
    EXPECT_EQ(info.paramCount, 14);
    EXPECT_EQ(info.group, 2);
    EXPECT_EQ(info.latency, 0);
    EXPECT_FALSE(info.widensToStereo);
    const char* names[] = {"Speed", "Distortion", "Room", "Lo Hi Balance", "Bass Slow", "Bass Fast",
                           "Treble Slow", "Treble Fast", "Bass Accel", "Bass Decel", "Treble Accel",
                           "Treble Decel", "Level", "New Mono Mode"};
    for (int i = 0; i < 14; ++i)
        EXPECT_STREQ(rows[i].name, names[i]);
    EXPECT_STREQ(rows[kRoom].unit, "dB");
    EXPECT_STREQ(rows[kBassAccel].unit, "Sec");

    RotarySpeakerEngine fresh;
    EXPECT_EQ(fresh.speedSelector(), 1);
    EXPECT_EQ(fresh.controlRate(), 2756.25f);
    EXPECT_NEAR(fresh.driveTarget(), std::pow(10.0f, 0.2f), 1e-5f);   // "Distortion" 4
    EXPECT_NEAR(fresh.levelTarget(), 0.7f, 1e-6f);
    EXPECT_NEAR(fresh.bassBalanceTarget(), 1.0f, 1e-6f);
    EXPECT_NEAR(fresh.trebleBalanceTarget(), 1.0f, 1e-6f);
    const float k = 1.0f / 2756.25f;
    EXPECT_FLOAT_EQ(fresh.bassRotor().slow, 0.4f * k);
    EXPECT_FLOAT_EQ(fresh.bassRotor().fast, 3.8f * k);
    EXPECT_FLOAT_EQ(fresh.trebleRotor().slow, 0.5f * k);
    EXPECT_FLOAT_EQ(fresh.trebleRotor().fast, 4.5f * k);
    EXPECT_FLOAT_EQ(fresh.bassRotor().accelerate, (3.8f - 0.4f) * k / (2756.25f * 3.5f));
    EXPECT_FLOAT_EQ(fresh.trebleRotor().decelerate, (4.5f - 0.5f) * k / (2756.25f * 1.5f));
}

TEST(RotarySpeaker, BalanceTableKeepsThePowerAndInterpolates)
{
    for (int i = 0; i <= 128; ++i) {
        const dsp::RotorLevels row = dsp::RotarySpeaker::rotorTableRow(i);
        EXPECT_NEAR(row.bass * row.bass + row.treble * row.treble, 2.0f, 1e-5f) << i;
    }
    EXPECT_EQ(dsp::RotarySpeaker::rotorTableRow(32).treble, 0.5f);
    EXPECT_EQ(dsp::RotarySpeaker::rotorTableRow(64).bass, 1.0f);
    EXPECT_EQ(dsp::RotarySpeaker::rotorTableRow(95).bass, 0.5f);
    EXPECT_EQ(dsp::RotarySpeaker::rotorTableRow(128).bass, dsp::RotarySpeaker::rotorTableRow(127).bass);
    // Halfway between rows 32 and 33.
    const dsp::RotorLevels half = dsp::RotarySpeaker::lookupRotorTable(32.5f / 128.0f);
    EXPECT_NEAR(half.treble, 32.5f / 64.0f, 1e-6f);
    const dsp::RotorLevels end = dsp::RotarySpeaker::lookupRotorTable(1.0f);
    EXPECT_EQ(end.bass, 0.0f);
    EXPECT_NEAR(end.treble, std::sqrt(2.0f), 1e-6f);

    // "Lo Hi Balance" reads the table at p·0.98 + 0.01.
    auto speaker = makeSpeaker(44100.0f, 1, 2);
    speaker->setParameter(kBalance, -100.0f, 0);
    const dsp::RotorLevels low = dsp::RotarySpeaker::lookupRotorTable(0.01f);
    EXPECT_EQ(speaker->bassBalanceTarget(), low.bass);
    EXPECT_EQ(speaker->trebleBalanceTarget(), low.treble);
}

// Runs blocks until neither rotor's speed changes; answers, per rotor (bass,
// treble), the tick of its last change.
std::array<int, 2> settle(RotarySpeakerEngine& speaker)
{
    std::array<int, 2> last = {0, 0};
    std::array<float, 2> previous = {speaker.bassRotor().speed, speaker.trebleRotor().speed};
    for (int tick = 1; tick < 100000 && tick < std::max(last[0], last[1]) + 10; ++tick) {
        runBlocks(speaker, 1);
        const std::array<float, 2> now = {speaker.bassRotor().speed, speaker.trebleRotor().speed};
        for (size_t r = 0; r < 2; ++r) {
            if (now[r] != previous[r])
                last[r] = tick;
        }
        previous = now;
    }
    return last;
}

TEST(RotarySpeaker, RotorsChangeSpeedAtTheirRatesAndStopOnTheirTargets)
{
    auto speaker = makeSpeaker(44100.0f, 1, 2);
    const float c = speaker->controlRate();
    settle(*speaker);   // from rest up to the slow speeds
    EXPECT_EQ(speaker->bassRotor().speed, speaker->bassRotor().slow);
    EXPECT_EQ(speaker->trebleRotor().speed, speaker->trebleRotor().slow);

    // Slow to fast in the acceleration times (3.5 s, 1.5 s), fast back to
    // slow in the deceleration times (2 s, 1.5 s); each rotor stops exactly
    // on its own target.
    speaker->setParameter(kSpeed, 2.0f, 0);
    std::array<int, 2> ticks = settle(*speaker);
    EXPECT_NEAR(float(ticks[0]) / c, 3.5f, 0.002f);
    EXPECT_NEAR(float(ticks[1]) / c, 1.5f, 0.002f);
    EXPECT_EQ(speaker->bassRotor().speed, speaker->bassRotor().fast);
    EXPECT_EQ(speaker->trebleRotor().speed, speaker->trebleRotor().fast);
    EXPECT_NEAR(speaker->bassRotor().speed * c, 3.8f, 1e-4f);
    speaker->setParameter(kSpeed, 1.0f, 0);
    ticks = settle(*speaker);
    EXPECT_NEAR(float(ticks[0]) / c, 2.0f, 0.002f);
    EXPECT_NEAR(float(ticks[1]) / c, 1.5f, 0.002f);
    EXPECT_EQ(speaker->bassRotor().speed, speaker->bassRotor().slow);
    EXPECT_EQ(speaker->trebleRotor().speed, speaker->trebleRotor().slow);
    EXPECT_NEAR(speaker->trebleRotor().speed * c, 0.5f, 1e-4f);

    // A new sample rate keeps the speeds in Hz and the times in seconds: the
    // steps per tick follow the control rate.
    speaker->setSampleRate(88200.0f, 1, 2);
    const float c2 = speaker->controlRate();
    EXPECT_EQ(c2, 5512.5f);
    EXPECT_NEAR(speaker->bassRotor().slow * c2, 0.4f, 1e-5f);
    EXPECT_NEAR(speaker->trebleRotor().fast * c2, 4.5f, 1e-5f);
    EXPECT_NEAR((speaker->bassRotor().fast - speaker->bassRotor().slow) / speaker->bassRotor().accelerate / c2,
                3.5f, 1e-3f);
    EXPECT_NEAR((speaker->trebleRotor().fast - speaker->trebleRotor().slow) / speaker->trebleRotor().decelerate / c2,
                1.5f, 1e-3f);
}

TEST(RotarySpeaker, StoppingKeepsThePositionsAndResetStartsFromRest)
{
    auto speaker = makeSpeaker(44100.0f, 1, 2);
    speaker->setParameter(kSpeed, 2.0f, 0);
    runBlocks(*speaker, 2000);
    speaker->setParameter(kSpeed, 0.0f, 0);
    runBlocks(*speaker, int(2756.25f * 1.0f));   // well past the time from 0.7 Hz down to rest
    EXPECT_EQ(speaker->bassRotor().speed, 0.0f);
    EXPECT_EQ(speaker->trebleRotor().speed, 0.0f);
    const float bassPhase = speaker->bassRotor().phase;
    const float treblePhase = speaker->trebleRotor().phase;
    EXPECT_GT(bassPhase + treblePhase, 0.0f);
    runBlocks(*speaker, 100);
    EXPECT_EQ(speaker->bassRotor().phase, bassPhase);
    EXPECT_EQ(speaker->trebleRotor().phase, treblePhase);

    // After a reset the rotors stand and spin up to the selected speed again.
    speaker->setParameter(kSpeed, 1.0f, 0);
    runBlocks(*speaker, 200);
    speaker->reset();
    EXPECT_EQ(speaker->bassRotor().speed, 0.0f);
    EXPECT_EQ(speaker->bassRotor().phase, 0.0f);
    runBlocks(*speaker, 1);
    EXPECT_EQ(speaker->bassRotor().speed, speaker->bassRotor().accelerate);
}

// The output of a few hundred blocks of a chord for inputs (a, b).
std::vector<float> render(RotarySpeakerEngine& speaker, float gainA, float gainB)
{
    std::vector<float> samples;
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 400; ++b) {
        const dsp::SignalBuffer x = enginetest::sineBlock(440.0f, 0.3f, 44100.0f, b);
        const dsp::SignalBuffer y = enginetest::sineBlock(2500.0f, 0.2f, 44100.0f, b);
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            in[0][n] = gainA * (x[n] + y[n]);
            in[1][n] = gainB * (x[n] + y[n]);
        }
        out[1].fill(1);   // a one-output speaker leaves it as it is
        speaker.process(out, in, 0);
        for (int32_t c = 0; c < 2; ++c)
            samples.insert(samples.end(), out[c].samples(), out[c].samples() + dsp::kBlockSize);
    }
    return samples;
}

TEST(RotarySpeaker, WhichInputsDriveTheRotors)
{
    // Two inputs in the new mono mode: their average. (x, x) is the reference.
    auto reference = makeSpeaker(44100.0f, 2, 2);
    const std::vector<float> expected = render(*reference, 1.0f, 1.0f);
    float energy = 0.0f;
    for (float v : expected)
        energy += v * v;
    EXPECT_GT(energy, 1.0f);

    auto cancelled = makeSpeaker(44100.0f, 2, 2);   // (x, −x) averages to silence
    for (float v : render(*cancelled, 1.0f, -1.0f))
        ASSERT_EQ(v, 0.0f);

    auto oldMono = makeSpeaker(44100.0f, 2, 2);     // the old mode hears input 0 only
    oldMono->setParameter(kNewMonoMode, 0.0f, 0);
    EXPECT_EQ(render(*oldMono, 1.0f, -1.0f), expected);

    auto oneInput = makeSpeaker(44100.0f, 1, 2);    // one input at full drive
    EXPECT_EQ(render(*oneInput, 1.0f, 0.0f), expected);

    // One output: only output 0 is written and the second horn read
    // position stays where it was.
    auto mono = makeSpeaker(44100.0f, 1, 1);
    const std::vector<float> single = render(*mono, 1.0f, 0.0f);
    bool sound = false;
    for (size_t i = 0; i < single.size(); i += 2 * dsp::kBlockSize) {
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            sound = sound || single[i + size_t(n)] != 0.0f;
            ASSERT_EQ(single[i + dsp::kBlockSize + size_t(n)], 1.0f);
        }
    }
    EXPECT_TRUE(sound);
    EXPECT_EQ(mono->hornReadPosition(1), 0);
    EXPECT_NE(mono->hornReadPosition(0), 0);
}

// The room is a plate of the speaker's own in mix mode 0: "Room" sets its wet
// level and its dry path stays at full level, so the off position leaves the
// rotor sound as it is and 0 dB adds the plate's tail to it.
TEST(RotarySpeaker, TheRoomIsAPlateWhoseDryPathStaysWhole)
{
    auto speaker = makeSpeaker(44100.0f, 1, 2);
    PlateReverbEngine* room = speaker->room();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->frame().mixMode, 0);
    EXPECT_FLOAT_EQ(room->frame().dryLevel, 1.0f);
    EXPECT_NEAR(room->frame().wetLevel, 0.7f, 1e-6f);     // "Room" 0 dB: "Wet" 70
    EXPECT_NEAR(room->size(), 0.77f * 0.1f + 0.36f, 1e-6f);  // its "Size" 10 %
    EXPECT_EQ(room->frame().inputChannels, 2);             // the speaker's outputs
    speaker->setParameter(kRoom, -20.0f, 0);
    EXPECT_NEAR(room->frame().wetLevel, 0.07f, 1e-6f);
    speaker->setSampleRate(48000.0f, 2, 1);
    EXPECT_EQ(room->frame().inputChannels, 1);
    EXPECT_EQ(room->frame().outputChannels, 1);

    // 50 ms of a 500 Hz tone, then silence: the energy 0.2 … 0.5 s after it.
    auto tail = [](float roomPosition) {
        auto s = makeSpeaker(44100.0f, 1, 2);
        s->setParameterNormalized(kRoom, roomPosition, 0);
        s->setParameter(kSpeed, 0.0f, 0);
        double energy = 0.0;
        dsp::SignalBuffer out[2];
        for (int b = 0; b < int(0.5 * 2756.25); ++b) {
            dsp::SignalBuffer in[1] = {b < 138 ? enginetest::sineBlock(500.0f, 0.5f, 44100.0f, b)
                                               : enginetest::constant(0.0f)};
            s->process(out, in, 0);
            if (b >= 138 + 551)
                for (int n = 0; n < dsp::kBlockSize; ++n)
                    energy += double(out[0][n]) * out[0][n];
        }
        return energy;
    };
    const double dry = tail(0.0f);
    const double wet = tail(1.0f);
    EXPECT_LT(dry, 1e-6);
    EXPECT_GT(wet, 1000.0 * dry + 1e-6);
}

// A tone through the rotors at "Fast", output 0 written for numpy, which
// finds the strongest swell of its envelope between 1 and 10 Hz.
double swellFrequency(float toneHz, float balance, const std::string& path)
{
    auto speaker = makeSpeaker(44100.0f, 1, 2);
    speaker->setParameterNormalized(kRoom, 0.0f, 0);  // the rotors alone
    speaker->setParameter(kBalance, balance, 0);
    speaker->setParameter(kSpeed, 2.0f, 0);
    // From rest, the bass rotor is at its fast speed within 4 s, the horn within 2 s.
    const int settleBlocks = int(2756.25f * (balance < 0.0f ? 4.0f : 2.0f));
    const int recordBlocks = int(2756.25f * 6.0f);
    std::vector<float> recorded;
    recorded.reserve(size_t(recordBlocks) * dsp::kBlockSize);
    dsp::SignalBuffer out[2];
    for (int b = 0; b < settleBlocks + recordBlocks; ++b) {
        const dsp::SignalBuffer x = enginetest::sineBlock(toneHz, 0.2f, 44100.0f, b);
        dsp::SignalBuffer in[2] = {x, x};
        speaker->process(out, in, 0);
        if (b >= settleBlocks)
            recorded.insert(recorded.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
    }
    testsupport::writeFile(path, std::string(reinterpret_cast<const char*>(recorded.data()),
                                             recorded.size() * sizeof(float)));
    const char* script =
        "import sys, numpy as np\n"
        "from scipy.signal import hilbert\n"
        "x = np.fromfile(sys.argv[1], dtype=np.float32).astype(float)\n"
        "env = np.abs(hilbert(x))[::441]\n"
        "env -= env.mean()\n"
        "spec = np.abs(np.fft.rfft(env * np.hanning(len(env)), 8 * len(env)))\n"
        "f = np.fft.rfftfreq(8 * len(env), 441 / 44100)\n"
        "band = (f > 1) & (f < 10)\n"
        "print(f[band][np.argmax(spec[band])])\n";
    const auto result = testsupport::runCommand(std::string(testsupport::kPython) + " -c " +
                                                testsupport::shellQuote(script) + " " + testsupport::shellQuote(path));
    if (result.exitCode != 0)
        return -1.0;
    return std::stod(result.output);
}

TEST(RotarySpeaker, TheRotorsSwellAtTheirFastSpeeds)
{
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "numpy or scipy is not installed";
    testsupport::TempDir dir;
    // Balance fully low: a low tone swells with the bass rotor (3.8 Hz);
    // fully high: a 3 kHz tone with the horn (4.5 Hz).
    EXPECT_NEAR(swellFrequency(150.0f, -100.0f, dir.file("bass.f32")), 3.8, 0.05);
    EXPECT_NEAR(swellFrequency(3000.0f, 100.0f, dir.file("horn.f32")), 4.5, 0.05);
}

}  // namespace

}  // namespace rotary_speaker_test
