// The plate (TA_REVPLATE), room (TA_REVROOM) and inverse (TA_REVINVERSE)
// reverbs: decay times against loop models (scipy's Schroeder integration),
// shelves by freqz, the mix modes and the rack's offset, the room's feedback
// and wandering taps, and the inverse reverb's finite swell and synced time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/engines/EffectEngines.h"
#include "effects/core/EffectRack.h"
#include "effects/core/EngineFactory.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/reverb/InverseReverbEngine.h"
#include "effects/engines/reverb/PlateReverbEngine.h"
#include "effects/engines/reverb/RoomReverbEngine.h"

namespace reverb_engines_test {

namespace {

using Channels = std::vector<std::vector<float>>;

const std::string kHallScript = "/tests/effects/engines/data/hall_reference.py";
const std::string kScript = "/tests/effects/engines/data/modulation_reference.py";

template <class Engine>
std::unique_ptr<Engine> prepared(float rate = 44100.0f, int32_t inputs = 2, int32_t outputs = 2)
{
    auto engine = std::make_unique<Engine>(1);
    engine->createParamValues();
    engine->reset();
    engine->setActiveState(1);
    engine->setSampleRate(rate, inputs, outputs);
    return engine;
}

// Blocks of the engine's output for inputs made by `source(block, channel)`.
Channels render(EffectEngine& engine, int64_t blocks, int32_t inputs,
                const std::function<float(int64_t sample, int32_t channel)>& source)
{
    Channels out(2);
    dsp::SignalBuffer in[2], o[2];
    for (int64_t b = 0; b < blocks; ++b) {
        for (int32_t c = 0; c < inputs; ++c)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                in[c][n] = source(b * dsp::kBlockSize + n, c);
        engine.process(o, in, 0);
        for (int c = 0; c < 2; ++c)
            out[size_t(c)].insert(out[size_t(c)].end(), o[c].samples(), o[c].samples() + dsp::kBlockSize);
    }
    return out;
}

// An impulse of 1 at sample 0 on every input channel.
float impulse(int64_t n, int32_t)
{
    return n == 0 ? 1.0f : 0.0f;
}

double energy(const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t n = from; n < to && n < x.size(); ++n)
        e += double(x[n]) * x[n];
    return e;
}

TEST(PlateReverb, TankGainFollowsTimeAndSize)
{
    struct Case
    {
        float time, size, g;
    };
    const Case cases[] = {{20.0f, 0.0f, 0.9544f}, {0.5f, 100.0f, 0.0029f}};
    for (const Case& c : cases) {
        auto plate = prepared<PlateReverbEngine>();
        plate->setParameter(PlateReverbEngine::kTime, c.time, 0);
        plate->setParameter(PlateReverbEngine::kSize, c.size, 0);
        EXPECT_NEAR(plate->tankGain(), c.g, 0.00015f) << c.time << " s, " << c.size << " %";
    }
}

// RT60 ≈ 0.97 × Time at every Size: the tank's loop model from the delay
// fractions against Schroeder integration of the rendered tail.
TEST(PlateReverb, DecayTimeFollowsTimeAtEverySize)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    testsupport::TempDir dir;
    std::string requests, models;
    const float sizes[] = {0.0f, 57.0f, 100.0f};
    for (float size : sizes) {
        auto plate = prepared<PlateReverbEngine>();
        plate->setParameter(PlateReverbEngine::kTime, 1.5f, 0);
        plate->setParameter(PlateReverbEngine::kSize, size, 0);
        plate->setParameter(PlateReverbEngine::kLow, 1.0f, 0);
        plate->setParameter(PlateReverbEngine::kHigh, 1.0f, 0);
        plate->setParameter(PlateReverbEngine::kWet, 100.0f, 0);
        plate->setParameter(PlateReverbEngine::kDry, 100.0f, 0);
        const Channels out = render(*plate, 4 * 2756, 2, impulse);
        const std::string key = std::to_string(int(size));
        const std::string file = dir.file("plate" + key + ".f32");
        ASSERT_TRUE(enginetest::writeFloat32(file, out));
        requests += "rt60 measured" + key + " " + file + " 44100 2\n";
        models += "plateloop model" + key + " " + std::to_string(0.77f * size / 100.0f + 0.36f) + " 1.5\n";
    }
    const auto measured = testsupport::runPythonReference(testsupport::sourceDir() + kHallScript, requests);
    const auto model = testsupport::runPythonReference(testsupport::sourceDir() + kScript, models);
    ASSERT_TRUE(measured.ok()) << measured.error;
    ASSERT_TRUE(model.ok()) << model.error;
    for (float size : sizes) {
        const std::string key = std::to_string(int(size));
        const double rt = measured.at("measured" + key).at(0);
        const double expected = model.at("model" + key).at(0);
        EXPECT_NEAR(expected / (0.97 * 1.5), 1.0, 0.01);
        EXPECT_NEAR(rt / expected, 1.0, 0.1) << "Size " << size << ": " << rt << " s, model " << expected;
        std::printf("plate RT60 at Size %g %%, Time 1.5 s: measured %.3f s, loop model %.3f s\n", size, rt,
                    expected);
    }
}

TEST(PlateReverb, ShelvesAtOneTimesArePassThrough)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    auto plate = prepared<PlateReverbEngine>();
    plate->setParameter(PlateReverbEngine::kLow, 1.0f, 0);
    plate->setParameter(PlateReverbEngine::kHigh, 1.0f, 0);
    const dsp::Biquad& s = plate->shelf();
    std::string request = "freqz shelf 44100";
    for (float c : {s.b0, s.b1, s.b2, s.a1, s.a2})
        request += " " + testsupport::referenceNumber(c);
    for (double f : {30.0, 200.0, 1000.0, 5000.0, 15000.0})
        request += " " + testsupport::referenceNumber(f);
    const auto answers = testsupport::runPythonReference(testsupport::sourceDir() + kScript, request + "\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (double db : answers.at("shelf"))
        EXPECT_NEAR(db, 0.0, 0.01);
}

// One input is used as it is; two are summed and halved: (x, 0) gives half
// the tail of x alone.
TEST(PlateReverb, TwoInputsAreSummedAndHalved)
{
    auto mono = prepared<PlateReverbEngine>(44100.0f, 1, 2);
    auto stereo = prepared<PlateReverbEngine>(44100.0f, 2, 2);
    for (auto* p : {mono.get(), stereo.get()}) {
        p->setParameter(PlateReverbEngine::kWet, 100.0f, 0);
        p->setParameter(PlateReverbEngine::kDry, 100.0f, 0);
    }
    const Channels a = render(*mono, 2000, 1, impulse);
    const Channels b = render(*stereo, 2000, 2, [](int64_t n, int32_t c) { return c == 0 ? impulse(n, c) : 0.0f; });
    const size_t from = 16000;
    for (size_t n = from; n < from + 4000; ++n) {
        ASSERT_NEAR(b[0][n], 0.5f * a[0][n], 1e-6f + 1e-4f * std::fabs(a[0][n])) << n;
        ASSERT_NEAR(b[1][n], 0.5f * a[1][n], 1e-6f + 1e-4f * std::fabs(a[1][n])) << n;
    }
    EXPECT_GT(energy(a[0], from, from + 4000), 1e-4);
}

// Mode 0 keeps wet and dry independent: Wet 0 with Dry 100 passes the input
// bit for bit, and Dry does not thin when Wet rises.
TEST(PlateReverb, ModeZeroKeepsWetAndDryIndependent)
{
    PlateReverbEngine plate(0);
    plate.setSampleRate(44100.0f, 2, 2);
    plate.setParameterNormalized(PlateReverbEngine::kWet, 0.0f, 0);
    plate.setParameter(PlateReverbEngine::kDry, 100.0f, 0);
    auto sine = [](int64_t n, int32_t c) { return float(0.5 * std::sin(0.03 * double(n) + c)); };
    const Channels quiet = render(plate, 1000, 2, sine);  // the wet gain glides to 0
    const Channels out = render(plate, 200, 2, [&](int64_t n, int32_t c) { return sine(n + 16000, c); });
    for (size_t n = 0; n < out[0].size(); ++n) {
        ASSERT_EQ(out[0][n], sine(int64_t(n) + 16000, 0)) << n;
        ASSERT_EQ(out[1][n], sine(int64_t(n) + 16000, 1)) << n;
    }
    plate.setParameter(PlateReverbEngine::kWet, 100.0f, 0);
    EXPECT_FLOAT_EQ(plate.frame().dryLevel, 1.0f);
    EXPECT_FLOAT_EQ(plate.frame().wetLevel, 1.0f);
    PlateReverbEngine balanced(1);
    balanced.setParameter(PlateReverbEngine::kWet, 100.0f, 0);
    EXPECT_FLOAT_EQ(balanced.frame().dryLevel, 0.0f);
}

TEST(ReverbEngines, TheRacksReverbOffsetReachesEachMixOffsetRow)
{
    registerEffectEngines();
    struct Case
    {
        int32_t id;
        std::function<float(EffectEngine*)> offset;
    };
    const Case cases[] = {
        {125, [](EffectEngine* e) { return static_cast<PlateReverbEngine*>(e)->frame().mixOffset; }},
        {126, [](EffectEngine* e) { return static_cast<RoomReverbEngine*>(e)->frame().mixOffset; }},
        {128, [](EffectEngine* e) { return static_cast<InverseReverbEngine*>(e)->frame().mixOffset; }},
    };
    for (const Case& c : cases) {
        EffectRack rack;
        rack.setFormat(44100.0f, 2, 2);
        EffectEngine* engine = rack.insertEngine(c.id, 0, 0, false, "reverb");
        ASSERT_NE(engine, nullptr) << c.id;
        rack.applyReverbOffset(-0.3f);
        dsp::SignalBuffer in[2], out[2];
        rack.processBlock(out, in, 0);
        EXPECT_FLOAT_EQ(c.offset(engine), -0.3f) << c.id;
    }
    clearEngineCreators();
}

TEST(RoomReverb, SizeSetsTheFeedbackTapAndTimeItsGain)
{
    auto room = prepared<RoomReverbEngine>();
    room->setParameter(RoomReverbEngine::kSize, 0.0f, 0);
    room->setParameter(RoomReverbEngine::kTime, 1.0f, 0);
    EXPECT_FLOAT_EQ(room->scale(), 0.2f);
    EXPECT_EQ(room->feedbackTap(), 2400);
    EXPECT_NEAR(room->feedbackGain(), 0.7783f, 0.0001f);  // −40 dB per second of recirculation
    room->setParameter(RoomReverbEngine::kSize, 100.0f, 0);
    EXPECT_NEAR(room->scale(), 2.0f, 1e-5f);
    EXPECT_EQ(room->longestLateTap(), 32904);
    room->setParameter(RoomReverbEngine::kSpin, 20.0f, 0);
    room->setParameter(RoomReverbEngine::kWander, 20.0f, 0);
    EXPECT_NEAR(room->modulationRate(), 0.1822f, 0.0003f);  // 0.1 × 20^0.2 Hz
    EXPECT_EQ(room->modulationDepth(), 17);
}

// The last late tap arrives 32904 samples after the early stage at Size 100 %
// (measured on the right output, past every other tap), and the late decay
// falls 40 dB per Time second: an RT60 of 1.5 × Time by Schroeder.
TEST(RoomReverb, LateTapsArriveAndDecayAsTheyAreSet)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    testsupport::TempDir dir;
    auto room = prepared<RoomReverbEngine>();
    room->setParameter(RoomReverbEngine::kSize, 0.0f, 0);
    room->setParameter(RoomReverbEngine::kTime, 1.0f, 0);
    room->setParameter(RoomReverbEngine::kDamping, 18000.0f, 0);
    room->setParameter(RoomReverbEngine::kWet, 100.0f, 0);
    room->setParameter(RoomReverbEngine::kDry, 100.0f, 0);
    const Channels out = render(*room, 3 * 2756, 2, impulse);
    const std::string file = dir.file("room.f32");
    ASSERT_TRUE(enginetest::writeFloat32(file, out));
    const auto answers =
        testsupport::runPythonReference(testsupport::sourceDir() + kHallScript, "rt60 room " + file + " 44100 2\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    EXPECT_NEAR(answers.at("room").at(0), 1.5, 0.15);

    // Size 100 %, no feedback: silence after the last tap's arrival.
    auto big = prepared<RoomReverbEngine>();
    big->setParameter(RoomReverbEngine::kSize, 100.0f, 0);
    big->setParameter(RoomReverbEngine::kTime, 0.2f, 0);
    big->setParameter(RoomReverbEngine::kPredelay, 0.0f, 0);
    big->setParameter(RoomReverbEngine::kDiffusion, 0.0f, 0);
    big->setParameter(RoomReverbEngine::kWet, 100.0f, 0);
    big->setParameter(RoomReverbEngine::kDry, 100.0f, 0);
    const Channels tail = render(*big, 3000, 2, impulse);
    int64_t last = 0;
    for (size_t n = 0; n < tail[1].size(); ++n)
        if (std::fabs(tail[1][n]) > 1e-3f)
            last = int64_t(n);
    // Predelay 16, the early stage at most 65 + trunc(5390 × 2), then the
    // input band-pass's low corner rings for a few hundred samples; the
    // feedback repeats are far below (fb = 0.01^(24000/8820)).
    EXPECT_GE(last, 32904 + 16);
    EXPECT_LE(last, 32904 + 16 + 65 + 10780 + 1500);
}

// Decay 0 mutes the late taps while the late lines keep circulating: raising
// it again brings the tail back.
TEST(RoomReverb, DecayZeroMutesTheTailWithoutStoppingIt)
{
    auto room = prepared<RoomReverbEngine>();
    room->setParameter(RoomReverbEngine::kTime, 4.0f, 0);
    room->setParameter(RoomReverbEngine::kSize, 30.0f, 0);
    room->setParameter(RoomReverbEngine::kWet, 100.0f, 0);
    room->setParameter(RoomReverbEngine::kDry, 100.0f, 0);
    room->setParameter(RoomReverbEngine::kDecay, 0.0f, 0);
    const Channels muted = render(*room, 2000, 2, [](int64_t n, int32_t) { return n < 4410 ? 0.5f : 0.0f; });
    // The early taps end within 65 + 5390 × 0.74 samples of the input's end.
    EXPECT_LT(energy(muted[0], 24000, 32000), 1e-9);
    room->setParameter(RoomReverbEngine::kDecay, 100.0f, 0);
    const Channels back = render(*room, 1000, 2, [](int64_t, int32_t) { return 0.0f; });
    EXPECT_GT(energy(back[0], 4000, 16000), 1e-3);
}

TEST(InverseReverb, TimeSetsTheLengthsAndSyncedNotesFoldIntoRange)
{
    auto inverse = prepared<InverseReverbEngine>();
    inverse->setParameter(InverseReverbEngine::kTime, 1.5f, 0);
    EXPECT_NEAR(inverse->scale(), 2.0f, 1e-5f);
    EXPECT_EQ(inverse->longestEarlyTap(), 11020);
    EXPECT_EQ(inverse->longestSwellTap(), 29980);

    struct Case
    {
        float bpm;
        int32_t note;  // Time BPM row value
        float tn;
    };
    const Case cases[] = {{120.0f, 7, 0.5943f},   // a quarter: 0.5 s
                          {300.0f, 1, 0.0f},      // a sixteenth: 0.05 s, doubled to 0.1 s
                          {30.0f, 11, 1.0f}};     // 3/4 at 30 BPM: 6 s, halved twice to 1.5 s
    for (const Case& c : cases) {
        auto e = prepared<InverseReverbEngine>();
        e->setTempo(c.bpm);
        e->setParameter(InverseReverbEngine::kTimeBpm, float(c.note), 0);
        e->setParameter(InverseReverbEngine::kTimeSync, 1.0f, 0);
        EXPECT_NEAR(e->timePosition(), c.tn, 0.0002f) << c.bpm << " BPM, note " << c.note;
    }
}

// The swell is finite and rises: nothing above −90 dB after the predelay,
// the diffusers and the longest taps (41,000 samples at Time 1.5 s), and the
// last tenth of the response is at least 12 dB louder than the first.
TEST(InverseReverb, TheSwellRisesAndEnds)
{
    auto inverse = prepared<InverseReverbEngine>();
    inverse->setParameter(InverseReverbEngine::kTime, 1.5f, 0);
    inverse->setParameter(InverseReverbEngine::kPredelay, 0.0f, 0);
    inverse->setParameter(InverseReverbEngine::kDiffusion, 0.0f, 0);  // plain delays: nothing rings
    inverse->setParameter(InverseReverbEngine::kLow, 720.0f, 0);      // the band-pass rings briefly
    inverse->setParameter(InverseReverbEngine::kWet, 100.0f, 0);
    inverse->setParameter(InverseReverbEngine::kDry, 100.0f, 0);
    const Channels out = render(*inverse, 4000, 2, impulse);
    // Plus 200 samples for the band-pass (a 720 Hz corner) to ring out.
    const int64_t end = 16 + (224 + 369) * 2 + 41000 + 200;
    float peak = 0.0f, late = 0.0f;
    size_t lastLoud = 0;
    for (size_t n = 0; n < out[0].size(); ++n) {
        const float v = std::max(std::fabs(out[0][n]), std::fabs(out[1][n]));
        peak = std::max(peak, v);
        if (v > 3.2e-5f * 0.3f)
            lastLoud = n;
        if (int64_t(n) > end)
            late = std::max(late, v);
    }
    EXPECT_LT(late, peak * 3.2e-5f) << lastLoud;  // −90 dB
    // The response spans the swell taps: 2 × 2540 … 2 × 14990 after the early stage.
    const double first = energy(out[0], 5000, 7500);
    const double last = energy(out[0], 27500, 30000);
    EXPECT_GT(10.0 * std::log10(last / first), 12.0);
}

// A Time change after the first block fades out over 70 ms, rebuilds once and
// fades back in over 70 ms; before the first block it applies at once.
TEST(InverseReverb, ATimeChangeFadesOutAndIn)
{
    auto inverse = prepared<InverseReverbEngine>();
    inverse->setParameter(InverseReverbEngine::kTime, 1.0f, 0);
    EXPECT_EQ(inverse->frame().rebuildState, 0);
    render(*inverse, 10, 2, impulse);
    inverse->setParameter(InverseReverbEngine::kTime, 0.5f, 0);
    EXPECT_EQ(inverse->frame().rebuildState, 1);
    int blocksOut = 0, blocksIn = 0;
    dsp::SignalBuffer in[2], out[2];
    while (inverse->frame().rebuildState == 1) {
        inverse->process(out, in, 0);
        ++blocksOut;
    }
    inverse->process(out, in, 0);  // the rebuild
    while (inverse->frame().rebuildState == 3) {
        inverse->process(out, in, 0);
        ++blocksIn;
    }
    EXPECT_EQ(inverse->rebuildCount(), 1);
    EXPECT_NEAR(blocksOut * 16 / 44.1, 70.0, 0.4);
    EXPECT_NEAR(blocksIn * 16 / 44.1, 70.0, 0.4);
}

}  // namespace

}  // namespace reverb_engines_test
