// Real effect chains in the mixer's slots: a compressor on the snare's
// channel measured against its static curve, and a chain's state carried
// through the mixer text (what the instrument's state holds).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mixer/ChainEffectCore.h"
#include "foundation/ConfigFile.h"
#include "effects/chain/Core.h"
#include "tests/Common/mixer/EffectCores.h"
#include "effects/core/EffectRack.h"
#include "tests/Common/mixer/MixerRig.h"
#include "tests/support/PythonReference.h"
#include "effects/chain/Preset.h"
#include "effects/chain/PresetXml.h"
#include "foundation/TextStream.h"

namespace {

using namespace mixertest;

constexpr float kRate = 44100.0f;   // Hz, the rig's rate

Core& chainCore(EffectBag& slot)
{
    auto* adapter = static_cast<ZorizOzaEffectDSP*>(slot.effect.get());
    return *static_cast<ChainEffectCore*>(adapter->core())->core();
}

// The XML state of a chain with a compressor in slot 0 of its "in" channel
// and a crossfader "Squash" that moves the threshold from 0 to -40 dB.
std::string compressorChain(float thresholdDb, float ratio)
{
    Preset preset;
    preset.replaceEffect(0, 0, "TA_BRANTWICK_COMPR");
    preset.setParameterValue(ParamAddress::slot(0, 0, "threshold"), thresholdDb);
    preset.setParameterValue(ParamAddress::slot(0, 0, "ratio"), ratio);
    preset.setParameterValue(ParamAddress::slot(0, 0, "attack"), 0.03);
    preset.setParameterValue(ParamAddress::slot(0, 0, "release"), 0.3);
    preset.insertXfader(-1, Xfader::kFader);
    preset.setXfaderLabel(0, "Squash");
    return createPresetXml(preset)->toString().toStdString();
}

void putChain(MixerRig& rig, OutChannel& channel, const std::string& xml)
{
    EffectBag& bag = channel.effectSlots[0];
    if (bag.host == nullptr)
        bag.host = &rig.mics.effectHost;
    bag.setEffect(kEffectChainType);
    ASSERT_NE(bag.effect, nullptr);
    ASSERT_TRUE(bag.effect->setChunk(reinterpret_cast<const uint8_t*>(xml.data()), int(xml.size())));
}

// sox's RMS of a mono float WAV of the samples, in dB.
double soxRmsDb(const std::string& path, const std::vector<float>& samples)
{
    WaveFileWriter writer(path.c_str(), 32, uint32_t(samples.size()), false, uint32_t(kRate), -1, -1, -1);
    EXPECT_NE(writer.file, nullptr);
    writer.writeFrames(uint32_t(samples.size()), samples.data(), nullptr);
    EXPECT_TRUE(writer.close());
    return 20.0 * std::log10(soxStat(path, 1, "RMS     amplitude"));
}

// Steady square waves of 2205 Hz at rising levels, 0.6 s each, through the
// snare's mic; the last 0.2 s of each of output 0, recorded. A square wave
// holds the compressor's detector at one level (its 20 Hz side-chain
// high-pass lets it droop by under 3 % in a half period), which is what a
// static curve describes.
std::vector<std::vector<float>> tones(MixerRig& rig, const std::vector<double>& levelsDb)
{
    std::vector<std::vector<float>> tails;
    const int length = int(kRate * 0.6f);
    const int tail = int(kRate * 0.2f);
    for (double level : levelsDb)
    {
        const double amplitude = std::pow(10.0, level / 20.0);
        rig.recorded.clear();
        rig.run(length, {{0, [amplitude](int n) { return float((n / 10) % 2 == 0 ? amplitude : -amplitude); }}}, {0});
        tails.emplace_back(rig.recorded[0].end() - tail, rig.recorded[0].end());
    }
    return tails;
}

// Steady levels, which a drum's decaying samples never hold: the snare's
// microphone channel is fed the signal directly, as the voices would render
// it, and the mixer with its real effect chain does the rest. (The kit road
// tests play a compressor chain on a snare through the whole instrument.)
//
// The compressor (TA_BRANTWICK_COMPR, threshold -20 dB, ratio 4) settles,
// for a steady detector level x, where its attenuation a solves
// a = |k| (x m e^-a - T): m = 10^(-threshold/20) its input gain, T = 10^(-9/20)
// its core's threshold, k = -1 - 4 p the slope for the ratio's position p on
// its 1..20 exponential row; the gain is then e^-a m o with the output gain
// o = 10^(0.7 threshold / 20). scipy solves it; sox measures the mixer.
TEST(ChainInMixer, ACompressorOnTheSnareFollowsItsStaticCurve)
{
    if (!haveSox() || !testsupport::havePythonModules("scipy.optimize"))
        GTEST_SKIP() << "sox or scipy is not installed";
    RealEffectCores realCores;
    const std::vector<double> levels = {-40, -30, -24, -18, -12, -6, -1};
    const double threshold = -20.0, ratio = 4.0;

    MixerRig dry(1, 128);
    dry.mic(0).name = "Snare";
    const auto reference = tones(dry, levels);

    MixerRig rig(1, 128);
    rig.mic(0).name = "Snare";
    putChain(rig, rig.mic(0), compressorChain(float(threshold), float(ratio)));
    const auto compressed = tones(rig, levels);

    const double m = std::pow(10.0, -threshold / 20.0);
    const double o = std::pow(10.0, 0.7 * threshold / 20.0);
    const double k = -1.0 - 4.0 * std::log(ratio) / std::log(20.0);
    const double coreThreshold = std::pow(10.0, -9.0 / 20.0);
    std::string requests;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        requests += "compressor_settle g" + std::to_string(i) + " " +
                    testsupport::referenceNumber(std::pow(10.0, levels[i] / 20.0)) + " " +
                    testsupport::referenceNumber(m) + " " + testsupport::referenceNumber(coreThreshold) + " " +
                    testsupport::referenceNumber(k) + " " + testsupport::referenceNumber(o) + "\n";
    }
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/dsp/data/dynamics_reference.py", requests);
    ASSERT_TRUE(answers.ok()) << answers.error;

    double previous = 1e9;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        SCOPED_TRACE(levels[i]);
        const double in = soxRmsDb(rig.dir.file("dry" + std::to_string(i) + ".wav"), reference[i]);
        const double out = soxRmsDb(rig.dir.file("wet" + std::to_string(i) + ".wav"), compressed[i]);
        ASSERT_EQ(answers.at("g" + std::to_string(i)).size(), 1u);
        const double expected = 20.0 * std::log10(answers.at("g" + std::to_string(i))[0]);
        EXPECT_NEAR(out - in, expected, 0.1);
        EXPECT_LT(out - in, previous + 0.02);   // louder input, no more gain
        previous = out - in;
    }
    // Below the threshold only the two gains act (+6 dB); at -1 dBFS the
    // compressor takes about 17 dB off that.
    EXPECT_NEAR(soxRmsDb(rig.dir.file("a.wav"), compressed[0]) - soxRmsDb(rig.dir.file("b.wav"), reference[0]),
                20.0 * std::log10(m * o), 0.1);
}

// The chain's state travels in the mixer text as its XML chunk with the
// crossfader ("macro") positions as parameter lines: a second mixer read
// from that text holds the same chain and plays it identically.
TEST(ChainInMixer, TheChainsStateSurvivesTheMixerText)
{
    RealEffectCores realCores;
    MixerRig rig(1, 64);
    rig.mic(0).name = "Snare";

    // A chain whose crossfader drives the threshold is a macro of the slot.
    Preset preset;
    preset.replaceEffect(0, 0, "TA_BRANTWICK_COMPR");
    preset.setParameterValue(ParamAddress::slot(0, 0, "ratio"), 8.0);
    preset.replaceEffect(3, 2, "TA_SVT_CL");
    preset.setParameterValue(ParamAddress::slot(3, 2, "treble"), 8.0);
    preset.insertXfader(-1, Xfader::kFader);
    preset.setXfaderLabel(0, "Squash");
    preset.insertXfaderInterpolation(0, -1, ParamAddress::slot(0, 0, "threshold"), 1.0f, 0.2f, 0.0f, true);
    preset.setParameterNormalized(ParamAddress::channel(1, "volume"), 0.3);
    const std::string xml = createPresetXml(preset)->toString().toStdString();
    putChain(rig, rig.mic(0), xml);
    EffectDSP& chain = *rig.mic(0).effectSlots[0].effect;
    EXPECT_EQ(chain.parameterCount(), 1);
    std::string name;
    chain.parameterName(0, name);
    EXPECT_EQ(name, "Squash");
    chain.setParameter(0, 0.625f);
    EXPECT_EQ(chain.engineState(), 6);   // the bass amplifier's two cascades on "out"

    TextStream out;
    rig.mixer.writeState(out);
    const std::string text = out.text();
    EXPECT_NE(text.find("effect 6"), std::string::npos);
    EXPECT_NE(text.find("chunk"), std::string::npos);

    MixerRig again(1, 64);
    again.mic(0).name = "Snare";
    ConfigFile file(text, "Mixer text");
    ASSERT_TRUE(again.mixer.readState(file));
    EffectBag& restored = again.mic(0).effectSlots[0];
    ASSERT_NE(restored.effect, nullptr);
    const char* chunk = nullptr;
    const int length = restored.effect->getChunk(&chunk);
    EXPECT_EQ(std::string(chunk, size_t(length)), xml);
    EXPECT_EQ(restored.effect->parameterValueNow(0), 0.625f);
    for (int n = 0; n < kCoreChannelCount; ++n)
    {
        EXPECT_EQ(effectCoreDispatch(&chainCore(restored), kCoreGetParameter, n, 0.0f, nullptr),
                  effectCoreDispatch(&chainCore(rig.mic(0).effectSlots[0]), kCoreGetParameter, n, 0.0f, nullptr))
            << "number " << n;
    }
    const float threshold = chainCore(restored).withPreset([](Preset& p) {
        return p.getParameterValue(ParamAddress::slot(0, 0, "threshold"));
    });
    EXPECT_NEAR(threshold, chainCore(rig.mic(0).effectSlots[0]).withPreset([](Preset& p) {
        return p.getParameterValue(ParamAddress::slot(0, 0, "threshold"));
    }), 1e-6f);

    // Both mixers play the same samples.
    auto drum = [](int n) { return float(0.8 * std::sin(0.07 * n) * std::exp(-0.0005 * (n % 4000))); };
    rig.recorded.clear();
    rig.run(8192, {{0, drum}}, {0, 1});
    again.run(8192, {{0, drum}}, {0, 1});
    EXPECT_EQ(rig.recorded[0], again.recorded[0]);
    EXPECT_EQ(rig.recorded[1], again.recorded[1]);
}

// The stepped equaliser (405) switches its oversampling while it plays:
// its chain reports the latency it has in every block, the mixer's idle pass
// takes the new latency and delays the other outputs to match, and bypassing
// the slot keeps the signal where the engine put it.
TEST(ChainInMixer, ALatencySwitchInsideAChainKeepsTheOutputsAligned)
{
    RealEffectCores realCores;
    MixerRig rig(2, 64);
    rig.mic(0).pan = 0.0f;
    rig.mic(1).pan = 0.0f;
    rig.mic(0).route = 0;   // outputs 0/1, through the chain
    rig.mic(1).route = 1;   // outputs 2/3, straight
    putChain(rig, rig.mic(0), createPresetXml(Preset())->toString().toStdString());
    rig.mixer.latcomp = 1;
    rig.reroute();
    EffectDSP& chain = *rig.mic(0).effectSlots[0].effect;
    Core& core = chainCore(rig.mic(0).effectSlots[0]);
    core.withPreset([](Preset& p) {
        EffectRack& rack = *p.getRack();
        ASSERT_NE(rack.replaceEngine(405, 0, 0, false, nullptr), nullptr);
        // Every switch at its flat position.
        for (auto [index, value] : {std::pair{1, 5.0f}, {3, 5.0f}, {6, 5.0f}, {7, 0.0f}, {8, 0.0f}})
            rack.setParameter(0, 0, index, value, 0);
    });

    // Impulses on both mics every 1024 frames; where each lands on outputs 0
    // and 2 in the last period played.
    auto period = [&rig] {
        rig.recorded.clear();
        auto impulse = [](int i) { return i % 1024 == 100 ? 0.25f : 0.0f; };
        rig.run(4096, {{0, impulse}, {1, impulse}}, {0, 2});
        auto peakAt = [&rig](int output) {
            const std::vector<float>& r = rig.recorded[output];
            size_t at = 3072;
            for (size_t i = 3072; i < r.size(); ++i)
                if (std::fabs(r[i]) > std::fabs(r[at]))
                    at = i;
            return int(at) - 3072;
        };
        return std::pair{peakAt(0), peakAt(2)};
    };
    auto setOversampling = [&core](float on) {
        core.withPreset([on](Preset& p) { p.getRack()->setParameter(0, 0, 11, on, 0); });
    };

    const auto [off0, off2] = period();
    EXPECT_EQ(chain.engineState(), 0);
    EXPECT_EQ(off2, 100);

    setOversampling(1.0f);
    period();   // the audio thread takes the switch; the chain reports it at once
    EXPECT_EQ(chain.engineState(), 3);
    EXPECT_TRUE(rig.mixer.followEffectLatencies());   // idle
    const auto [on0, on2] = period();
    EXPECT_EQ(on0 - off0, 3);   // the engine's signal moved by what it reports
    EXPECT_EQ(on2 - off2, 3);   // and the other output moved with it
    EXPECT_EQ(rig.mixer.maxOutputLatency, 3);
    EXPECT_FALSE(rig.mixer.followEffectLatencies());

    // Switched off, the slot delays by the engine's latency: no shift.
    effectCoreDispatch(&core, kCoreSetParameter, 0, 1.0f, nullptr);
    period();
    EXPECT_FALSE(rig.mixer.followEffectLatencies());
    const auto [bypassed0, bypassed2] = period();
    EXPECT_EQ(bypassed0, on2);   // the bare impulse, exactly where the other path is
    EXPECT_EQ(bypassed2, on2);

    effectCoreDispatch(&core, kCoreSetParameter, 0, 0.0f, nullptr);
    setOversampling(0.0f);
    period();
    EXPECT_TRUE(rig.mixer.followEffectLatencies());
    const auto [back0, back2] = period();
    EXPECT_EQ(back0, off0);
    EXPECT_EQ(back2, off2);
}

}  // namespace
