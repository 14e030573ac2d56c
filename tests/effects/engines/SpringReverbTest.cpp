// The spring reverb (129): the generated spring responses, drive, the echo
// taps, the model crossfade, tension and the two level rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "foundation/Resources.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/reverb/SpringReverbEngine.h"

namespace spring_reverb_test {

namespace {

using Row = SpringReverbEngine::Row;

// Prepares the engine for two channels at the given rate. The tests that compare sample positions
// keep the 44.1 kHz default.
std::unique_ptr<SpringReverbEngine> makeSpring(float rate = 44100.0f)
{
    auto engine = std::make_unique<SpringReverbEngine>();
    enginetest::prepare(*engine, rate, 2);
    return engine;
}

// Searches by magnitude, so a negative peak such as -0.44054 is found too. The strict comparison
// keeps the first of equal peaks, and an all-zero response gives 0.
int32_t peakIndex(const float* x, int32_t n)
{
    int32_t at = 0;
    for (int32_t i = 1; i < n; ++i)
        if (std::fabs(x[i]) > std::fabs(x[at]))
            at = i;
    return at;
}

}  // namespace

TEST(SpringReverb, TheCommittedGeneratorMakesTheBuiltInResponses)
{
    const float* r = SpringReverbEngine::responses();
    ASSERT_NE(r, nullptr);
    constexpr int32_t n = SpringReverbEngine::kResponseLength;
    // The responses lie end to end, n floats for each model, so r + n starts model 1 and r + 3 * n
    // starts model 3.
    EXPECT_EQ(peakIndex(r + n, n), 52);
    EXPECT_EQ(r[n + 52], 0.94995f);
    EXPECT_EQ(peakIndex(r + 3 * n, n), 280);
    EXPECT_EQ(r[3 * n + 280], -0.44054f);

    // The skip comes after the checks on the built-in table, so those still run on a machine
    // without the Python modules.
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "numpy or scipy missing";
    const std::string tool = testsupport::sourceDir() + "/tools/springresponses/make_spring_responses.py";
    testsupport::TempDir dir;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + tool + " " + dir.path()).c_str()), 0);
    std::ifstream made(dir.file("responses.bin"), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(made)), std::istreambuf_iterator<char>());
    const std::span<const uint8_t> builtIn = findResource("SpringReverb", "responses.bin");
    // The sizes must match before the comparison, because memcmp reads bytes.size() bytes from
    // both buffers.
    ASSERT_EQ(bytes.size(), builtIn.size());
    EXPECT_EQ(std::memcmp(bytes.data(), builtIn.data(), bytes.size()), 0);

    // The checks of the generator itself: peaks, a tail that never falls
    // silent, chirps with high frequencies first, decaying energy.
    const std::string out = dir.file("check.txt");
    ASSERT_EQ(std::system(("/usr/bin/python3 " + tool + " --check " + dir.file("responses.bin") + " > " + out).c_str()), 0);
    std::ifstream check(out);
    std::string what;
    int model = 0;
    int lines = 0;
    while (check >> what >> model) {
        ++lines;
        if (what == "peak") {
            double index = 0, value = 0;
            // Both numbers have to be consumed although neither is checked here; otherwise the
            // next pass would read one of them as the name of a check.
            check >> index >> value;
        } else {
            double v = 0;
            check >> v;
            if (what == "tail") {
                EXPECT_GT(v, -80.0) << model;
            } else if (what == "ridge") {
                EXPECT_LT(v, 0.0) << model;  // arrival time falls with frequency
            } else if (what == "rise") {
                EXPECT_LE(v, 3.0) << model;
            }
        }
    }
    // An empty or shortened report would end the loop early without failing any check, so the
    // count of lines is tested as well.
    EXPECT_EQ(lines, 16);
}

// The tick counter follows the rate and counts 20 s again on reset; the
// click at the end of every block never sounds, so the countdown stays.
TEST(SpringReverb, ItsTickCounterFollowsTheRateAndNeverClicks)
{
    auto engine = makeSpring(96000.0f);  // reset at 44.1 kHz, then the rate
    EXPECT_EQ(engine->tickCounter().sampleRate, 96000.0f);
    EXPECT_EQ(engine->tickCounter().channels, 2);
    // 882000 is 20 s at 44.1 kHz: the new rate is stored, but a running countdown is not rescaled.
    // Only the reset below counts 20 s at 96 kHz, which is 1920000.
    EXPECT_EQ(engine->tickCounter().countdown, 882000);
    engine->reset();
    EXPECT_EQ(engine->tickCounter().countdown, 1920000);
    dsp::SignalBuffer in[2] = {enginetest::constant(0.25f), enginetest::constant(-0.25f)}, out[2];
    for (int b = 0; b < 200; ++b)
        engine->process(out, in, 0);
    EXPECT_EQ(engine->tickCounter().countdown, 1920000);
}

TEST(SpringReverb, FullDriveRaisesTheInputAndLowersTheWet)
{
    auto engine = makeSpring();
    dsp::SignalBuffer in[2], out[2];
    // Lets the gains settle at the default drive, so that wet0 is a steady value to compare with.
    for (int b = 0; b < 600; ++b)
        engine->process(out, in, 0);
    const float wet0 = engine->wetGain();
    engine->setParameter(Row::kDrive, 100.0f, 0);
    EXPECT_NEAR(engine->driveTarget(), 5.012f, 1e-3f);
    for (int b = 0; b < 600; ++b)
        engine->process(out, in, 0);
    // 5.012 is +14 dB on the input and 0.4467 is -7 dB on the wet signal. Taking the ratio to wet0
    // leaves the default level out of the result.
    EXPECT_NEAR(engine->wetGain() / wet0, 0.4467f, 1e-3f);
}

TEST(SpringReverb, BoingyAndTheRateDecideWhichTapsSound)
{
    struct Case
    {
        int32_t model;
        float rate;
        float boingy;
        int32_t silentLast;  // taps at the end with gain 0
    };
    // The same Boingy value acts differently by model: 79 at 44.1 kHz silences the last three taps
    // of model 0 and none of model 3.
    const Case cases[] = {{0, 44100.0f, 79.0f, 3}, {1, 44100.0f, 50.0f, 3}, {2, 44100.0f, 50.0f, 3},
                          {3, 44100.0f, 79.0f, 0}, {0, 192000.0f, 100.0f, 2}, {1, 192000.0f, 100.0f, 2},
                          {2, 192000.0f, 100.0f, 3}, {3, 192000.0f, 100.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " " + std::to_string(c.rate));
        auto engine = makeSpring(c.rate);
        engine->setParameter(Row::kModel, float(c.model), 0);
        engine->setParameter(Row::kBoingy, c.boingy, 0);
        // No block is processed before the taps are read, so the setters themselves must have
        // updated the gains.
        const amp::TappedDelayLine& taps = engine->echoes(0);
        const int32_t count = taps.tapCount();
        EXPECT_EQ(count, c.model == 3 ? 8 : 10);
        int32_t silent = 0;
        // Counts zero gains backwards from the last tap and stops at the first that sounds; the
        // bound keeps the index from going below 0.
        while (silent < count && taps.tapGain(count - 1 - silent) == 0.0f)
            ++silent;
        EXPECT_EQ(silent, c.silentLast);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_LE(taps.tapDelay(i), SpringReverbEngine::kLongestTap);
        if (c.model == 3 && c.rate == 44100.0f) {
            EXPECT_FLOAT_EQ(taps.tapGain(5), 0.047f);
            EXPECT_FLOAT_EQ(taps.tapGain(6), 0.04f);
            EXPECT_FLOAT_EQ(taps.tapGain(7), 0.033f);
        }
    }
}

TEST(SpringReverb, AModelChangeCrossfadesOverAHundredBlocks)
{
    auto engine = makeSpring();
    dsp::SignalBuffer in[2], out[2];
    engine->setParameter(Row::kModel, 2.0f, 0);
    EXPECT_EQ(engine->modelFadeState(), 1);
    const int32_t before = engine->activeSet();
    int fadingOut = 0, fadingIn = 0;
    // The limit of 1000 blocks ends the test with a failure instead of a hang if the fade never
    // returns to state 0.
    while (engine->modelFadeState() != 0 && fadingOut + fadingIn < 1000) {
        // The state is read before the block runs, so a block in which the state switches counts
        // for the phase it began in.
        const int32_t state = engine->modelFadeState();
        engine->process(out, in, 0);
        (state == 1 ? fadingOut : fadingIn)++;
    }
    EXPECT_NEAR(fadingOut, 100, 1);
    EXPECT_NEAR(fadingIn, 100, 1);
    EXPECT_NE(engine->activeSet(), before);

    // A change while fading in fades out again from where the gain is.
    engine->setParameter(Row::kModel, 3.0f, 0);
    for (int b = 0; b < 200 && engine->modelFadeState() == 1; ++b)
        engine->process(out, in, 0);
    ASSERT_EQ(engine->modelFadeState(), 2);
    // At 0.01 per block, 30 blocks bring the gain to about 0.3. The next change must continue from
    // there to about 0.29; a fade restarted from full gain would give 0.99.
    for (int b = 0; b < 30; ++b)
        engine->process(out, in, 0);
    const float gain = engine->modelFadeGain();
    engine->setParameter(Row::kModel, 1.0f, 0);
    EXPECT_EQ(engine->modelFadeState(), 1);
    engine->process(out, in, 0);
    EXPECT_NEAR(engine->modelFadeGain(), gain - 0.01f, 1e-4f);
}

TEST(SpringReverb, TensionScalesTheReadingSpeedOfTheResponse)
{
    struct Case
    {
        float tension;
        int32_t peak;
    };
    // Reading faster moves the peak of model 1 forward from sample 52: 52 / 1.25 = 41.6, and 52 /
    // 0.8 = 65.
    const Case cases[] = {{1.0f, 52}, {1.25f, 42}, {0.8f, 65}};
    for (const Case& c : cases) {
        auto engine = makeSpring();
        engine->setParameter(Row::kModel, 1.0f, 0);
        engine->setParameter(Row::kTension, c.tension, 0);
        // Without a processed block the active set is still the old one, so the new response is
        // looked up in the other of the two sets.
        const dsp::StretchedImpulseConvolver& loaded = engine->convolver(0, 1 - engine->activeSet());
        EXPECT_NEAR(loaded.ratio(), c.tension, 1e-6f);
        EXPECT_NEAR(peakIndex(loaded.workingImpulse(), loaded.length()), c.peak, 1) << c.tension;
    }
}

TEST(SpringReverb, LevelAndLevelPercSetOneTargetAndTheLaterWins)
{
    auto engine = makeSpring();
    engine->setParameter(Row::kLevel, -15.0f, 0);
    engine->setParameter(Row::kLevelPerc, 18.0f, 0);
    // 18 % is 0.18 and -15 dB is 10^(-15/20) = 0.1778. The two lie close together, but the
    // tolerances are narrow enough to tell which row was applied last.
    EXPECT_NEAR(engine->levelTarget(), 0.18f, 1e-6f);
    engine->setParameter(Row::kLevelPerc, 18.0f, 0);
    engine->setParameter(Row::kLevel, -15.0f, 0);
    EXPECT_NEAR(engine->levelTarget(), 0.1778f, 1e-4f);
}

}  // namespace spring_reverb_test
