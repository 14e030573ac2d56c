// The sample player (326): pitch and spectrum checked by numpy, the
// envelope's sustain and endless release, the trigger's hysteresis with
// either polarity, sample loading and the refusal of bad data and loops.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/dsp/CodedAudio.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/PeripheryReference.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/sample/SamplePlayerEngine.h"

namespace sample_player_test {

namespace {

enum Row : int32_t {
    kWaveform = 0, kMidiNote = 1, kMode = 3, kOnThreshold = 5, kPolarity = 6, kAttack = 7, kDecay = 8,
    kSustain = 9, kRelease = 10, kSampleLevel = 11, kMix = 12, kOffThreshold = 13,
};

constexpr float kRate = 44100.0f;

std::unique_ptr<SamplePlayerEngine> player(int32_t waveform, int32_t mode)
{
    auto e = std::make_unique<SamplePlayerEngine>();
    enginetest::prepare(*e, kRate, 1);
    e->setParameter(kWaveform, float(waveform), 0);
    e->setParameter(kMode, float(mode), 0);
    e->setParameter(kMix, 100.0f, 0);
    e->setParameter(kSampleLevel, 0.0f, 0);
    return e;
}

std::vector<float> render(EffectEngine& e, int blocks, float input = 0.0f)
{
    std::vector<float> y;
    for (int b = 0; b < blocks; ++b) {
        dsp::SignalBuffer in = enginetest::constant(input), out[2];
        e.process(out, &in, 0);
        y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
    }
    return y;
}

// A coded mono sample of the given frames at `rate`.
std::vector<uint32_t> coded(const std::vector<float>& frames, float rate)
{
    std::vector<uint32_t> words(size_t(dsp::codedAudioMaxWords(1, int32_t(frames.size()))));
    const int32_t n = dsp::encodeCodedSample(words.data(), frames.data(), nullptr, rate, 1, int32_t(frames.size()));
    words.resize(size_t(n));
    return words;
}

// Hands a sample over as the rack does: setData, the control thread's idle,
// then the next block.
void load(SamplePlayerEngine& e, const std::vector<uint32_t>& words)
{
    e.setData(0, words.data(), int32_t(words.size()));
    e.idle();
}

float peak(const std::vector<float>& y, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < to; ++i)
        p = std::max(p, std::fabs(y[i]));
    return p;
}

}  // namespace

TEST(SamplePlayer, NotesGiveTheirPitchAndTheSquareNoAliases)
{
    ASSERT_TRUE(enginetest::havePeriphery());
    const struct { int32_t waveform; float note, hz; } cases[] = {
        {SamplePlayerEngine::kSine, 48.0f, 523.25f},
        {SamplePlayerEngine::kSine, 0.0f, 32.703f},
        {SamplePlayerEngine::kSquare, 48.0f, 523.25f},
        {SamplePlayerEngine::kSquare, 70.0f, 1864.66f},
    };
    std::string requests;
    testsupport::TempDir dir;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto e = player(cases[i].waveform, SamplePlayerEngine::kFreeRunning);
        e->setParameter(kMidiNote, cases[i].note, 0);
        if (cases[i].note == 48.0f) {
            EXPECT_EQ(e->harmonicCount(), 83);
        }
        std::vector<float> y = render(*e, 20000);
        y.erase(y.begin(), y.end() - 262144);
        const std::string file = dir.file("y" + std::to_string(i) + ".f32");
        ASSERT_TRUE(enginetest::writeFloat32(file, {y}));
        requests += "tone_purity t" + std::to_string(i) + " " + file + " 44100\n";
    }
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(a.ok()) << a.error;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& t = a.at("t" + std::to_string(i));
        EXPECT_NEAR(t[0], cases[i].hz, cases[i].hz * 1e-4);
        // Everything that is no harmonic (aliases folded below Nyquist) lies
        // more than 60 dB down.
        EXPECT_LT(t[1], -60.0);
    }
}

TEST(SamplePlayer, SustainHoldsItsLevelAndTheTopReleaseNeverEnds)
{
    auto e = player(SamplePlayerEngine::kSine, SamplePlayerEngine::kGated);
    e->setParameter(kSustain, -9.6f, 0);  // level −0.1
    e->setParameter(kAttack, 0.01f, 0);
    e->setParameter(kDecay, 0.05f, 0);
    e->setParameter(kRelease, 20.0f, 0);
    EXPECT_EQ(e->releaseSeconds(), 10000.0f);
    e->setParameter(kOnThreshold, -20.0f, 0);
    e->setParameter(kOffThreshold, -30.0f, 0);
    e->setParameter(kMix, 100.0f, 0);
    // A loud input holds the gate; with the mix at 100 % only the voice sounds.
    std::vector<float> y = render(*e, 1000, 0.5f);
    ASSERT_TRUE(e->gate());
    EXPECT_NEAR(20.0f * std::log10(peak(y, y.size() - 1600, y.size())), -9.6f, 0.05f);
    // Silence: the release starts and takes 10000 s to fall from −9.6 to −96 dB.
    y = render(*e, 28000, 0.0f);
    EXPECT_EQ(e->envelope().stage(), ShapedEnvelope::kRelease);
    const float after = 20.0f * std::log10(peak(y, y.size() - 1600, y.size()));
    EXPECT_NEAR(after, -9.6f - 86.4f * 10.0f / 10000.0f, 0.1f);
}

TEST(SamplePlayer, TriggerPolaritiesUseTheHysteresis)
{
    // Thresholds −20 dB (on) and −30 dB (off).
    const struct { float polarity; float level; bool gate; } steps[][3] = {
        // Rising: on above −20 dB, off only below −30 dB.
        {{0.0f, 0.3f, true}, {0.0f, 0.05f, true}, {0.0f, 0.01f, false}},
        // Falling: on below −20 dB, off above −20 dB.
        {{1.0f, 0.05f, true}, {1.0f, 0.08f, true}, {1.0f, 0.2f, false}},
    };
    for (const auto& sequence : steps) {
        auto e = player(SamplePlayerEngine::kSine, SamplePlayerEngine::kGated);
        e->setParameter(kPolarity, sequence[0].polarity, 0);
        e->setParameter(kOnThreshold, -20.0f, 0);
        e->setParameter(kOffThreshold, -30.0f, 0);
        if (sequence[0].polarity > 0.5f)
            render(*e, 300, 0.5f);  // loud first: the falling trigger waits
        EXPECT_FALSE(e->gate());
        for (const auto& step : sequence) {
            SCOPED_TRACE(step.level);
            render(*e, 600, step.level);
            EXPECT_EQ(e->gate(), step.gate);
        }
    }
}

TEST(SamplePlayer, LoadingRestartsFromTheFirstFrameAndUnloadingSilences)
{
    std::vector<float> a(3000), b(5000);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = 0.25f;
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = -0.5f + float(i) * 1e-4f;
    auto e = player(SamplePlayerEngine::kSample, SamplePlayerEngine::kFreeRunning);
    load(*e, coded(a, kRate));
    render(*e, 400);  // the mix glides to 100 %
    EXPECT_EQ(e->frames(), 3000);
    EXPECT_EQ(e->loopEnd(), 2999);
    load(*e, coded(b, kRate));
    const std::vector<float> y = render(*e, 1);
    EXPECT_EQ(e->position(), 16);
    EXPECT_EQ(e->frames(), 5000);
    // The new sample's first frames, behind the resampler's history.
    EXPECT_NEAR(y[15], b[13], 2e-3f);
    e->setData(0, nullptr, 0);
    const std::vector<float> silent = render(*e, 10);
    EXPECT_EQ(peak(silent, 0, silent.size()), 0.0f);
    EXPECT_EQ(e->frames(), 0);
}

TEST(SamplePlayer, BadLoopsAndBadStreamsAreRefusedAndThePreviousSampleKeepsPlaying)
{
    std::vector<float> a(4000);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = std::sin(float(i) * 0.05f) * 0.5f;
    const std::vector<uint32_t> good = coded(a, 48000.0f);
    auto e = player(SamplePlayerEngine::kSample, SamplePlayerEngine::kFreeRunning);
    load(*e, good);
    const uint32_t loop[2] = {1000, 2000};
    render(*e, 1);
    e->setData(1, loop, 1);
    ASSERT_EQ(e->loopStart(), 1000);
    ASSERT_EQ(e->loopEnd(), 2000);
    render(*e, 200);  // into the loop
    EXPECT_NEAR(e->sampleRatio(), 48000.0f / 44100.0f, 1e-6f);

    const uint32_t badLoops[][2] = {{2000, 1000}, {0, 4000}, {5000, 6000}, {3999, 4294967295u}};
    for (const auto& l : badLoops) {
        SCOPED_TRACE(l[0]);
        e->setData(1, l, 1);
        EXPECT_EQ(e->loopStart(), 1000);
        EXPECT_EQ(e->loopEnd(), 2000);
    }
    std::vector<uint32_t> cut(good.begin(), good.begin() + long(good.size()) / 2);
    std::vector<uint32_t> tooLong = good;
    tooLong[1] = uint32_t(SamplePlayerEngine::kMaxSampleFrames) + 1;
    std::vector<uint32_t> corrupt = good;
    for (size_t i = 3; i < corrupt.size(); ++i)
        corrupt[i] = 0xFFFFFFFFu;
    std::vector<uint32_t> noRate = good;
    noRate[2] = 0;
    for (const auto* stream : {&cut, &tooLong, &corrupt, &noRate}) {
        load(*e, *stream);
        const std::vector<float> y = render(*e, 50);
        EXPECT_EQ(e->frames(), 4000);
        EXPECT_EQ(e->loopEnd(), 2000);
        EXPECT_GT(peak(y, 0, y.size()), 0.2f);
        EXPECT_GE(e->position(), 1000);
        EXPECT_LE(e->position(), 2001);
    }
    // Loop points sent right after a load are checked against the new sample.
    std::vector<float> c(600, 0.1f);
    e->setData(0, coded(c, kRate).data(), int32_t(coded(c, kRate).size()));
    const uint32_t late[2] = {100, 700};
    e->setData(1, late, 1);
    e->idle();
    render(*e, 1);
    EXPECT_EQ(e->frames(), 600);
    EXPECT_EQ(e->loopEnd(), 599);
    e->idle();
}

TEST(SamplePlayer, AOneShotSamplePlaysOnceAndClearsTheGate)
{
    std::vector<float> a(2000, 0.4f);
    auto e = player(SamplePlayerEngine::kSample, SamplePlayerEngine::kOneShot);
    e->setParameter(kOnThreshold, -20.0f, 0);
    e->setParameter(kAttack, 0.001f, 0);
    e->setParameter(kSustain, 0.0f, 0);
    load(*e, coded(a, kRate));
    // A short hit: the gate opens, the input falls silent, the sample plays on.
    render(*e, 20, 0.5f);
    EXPECT_TRUE(e->gate());
    std::vector<float> y = render(*e, 60, 0.0f);
    EXPECT_GT(peak(y, 0, 16 * 40), 0.1f);
    y = render(*e, 400, 0.0f);
    EXPECT_FALSE(e->gate());
    EXPECT_LT(peak(y, y.size() - 160, y.size()), 1e-4f);
}

}  // namespace sample_player_test
