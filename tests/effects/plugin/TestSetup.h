// Test fixtures: an engine with a gain and a decaying tail that records what
// it is told, and a setup that owns parameters by address.
#pragma once

#include "effects/runtime/Parameter.h"
#include "effects/plugin/PluginSetup.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace testplugin {

// The rate (Hz) and host block (frames) the setup tests play at.
inline constexpr double kRate = 48000.0;
inline constexpr int kBlock = 480;

// Destructors report here when they run on the thread marked as the audio thread.
struct ThreadMarks
{
    static std::atomic<std::thread::id>& audioThread();
    static std::atomic<int>& deletedOnAudioThread();
    static std::atomic<int>& deleted();
};

struct ParameterCall
{
    int effect;
    int engineIndex;
    float value;
    bool operator==(const ParameterCall&) const = default;
};

class TestEngine : public qz::PluginEngine
{
public:
    ~TestEngine() override;

    // Output = gain × input + a tail that starts at the last input sample's
    // magnitude and decays by `decay` per sample once the input stops.
    void process(float* const* outputs, const float* const* inputs, int numSamples) override;
    void prepare(double rate, int ins, int outs) override;
    void setSideChainChannels(int channels) override { sideChainChannels = channels; }
    void setTempo(float bpm) override { tempo = bpm; }
    void setPosition(double bars) override { position = bars; }
    int getLatency(int blockSize) override { return blockSize / 2; }
    void setParameter(int32_t effect, int engineIndex, float value) override;

    // Below this level the tail counts as silent.
    static constexpr float kSilence = 1.0e-4f;
    bool isSilent() const { return tail.load(std::memory_order_relaxed) < kSilence; }

    int channels = 2;
    float gain = 1.0f;
    float decay = 0.999f;
    std::atomic<float> tail{0.0f};
    double preparedRate = 0.0;
    int preparedInputs = -1;
    int preparedOutputs = -1;
    int sideChainChannels = -1;
    float tempo = 0.0f;
    double position = 0.0;
    std::vector<ParameterCall> calls;  // message thread only
    // Called at the start of every process call when set.
    std::function<void()> duringProcess;
};

class TestSetup : public qz::PluginSetup
{
public:
    TestSetup() = default;
    // Adds a parameter built from a definition element; answers its address.
    qz::ParameterAddress add(int effectHandle, const char* definitionXml);
    void addParameter(const qz::ParameterAddress& address, std::unique_ptr<qz::Parameter> parameter);

    bool isFinished() override { return engine.isSilent(); }
    void onRetired() override { ++retiredCalls; }
    qz::Parameter* findParameter(const qz::ParameterAddress& handle) override;
    std::unique_ptr<juce::XmlElement> createState(int reason) override;
    juce::String loadState(const juce::XmlElement& state, int reason) override;
    qz::PluginEngine& getEngine() override { return engine; }

    TestEngine engine;
    int retiredCalls = 0;
    int id = 0;

private:
    std::map<qz::ParameterAddress, std::unique_ptr<qz::Parameter>> parameters;
};

// One stereo input and one stereo output.
juce::AudioProcessor::BusesLayout stereoLayout();
// A stereo setup at `rate` whose tail stands at `level` and decays by
// `decay` per sample (1: it never falls silent). The caller owns it.
TestSetup* makeRingingSetup(float level, float decay = 1.0f, double rate = 48000.0);

}  // namespace testplugin
