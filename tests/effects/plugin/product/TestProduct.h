// A small product built on the plug-in core, for tests only: resources with a
// one-file archive and a product preference, a setup of three effects of the
// test engine with one parameter of every kind, and a core with automation
// parameters for five of them. The setup's engine adds its state's marker as
// a constant to every output sample, so a test hears which state plays.
#pragma once

#include "effects/runtime/Effect.h"
#include "effects/plugin/PluginAutomation.h"
#include "effects/plugin/PluginCore.h"
#include "effects/runtime/PluginResources.h"
#include "effects/plugin/PluginSetup.h"
#include "tests/effects/plugin/TestSetup.h"

#include <atomic>
#include <map>
#include <memory>

namespace testproduct {

// Folder under which the next resources keep their data; set by the tests.
juce::File& resourcesRoot();
// Whether the next resources initialise successfully.
bool& resourcesShouldFail();
// Slots of every bank in the next resources' preset databases; 0: any number.
int& presetSlotsPerBank();
// Calls of the product hooks since the last reset.
std::atomic<int>& resourceHookCalls();
std::atomic<int>& setupHookCalls();

class Resources : public qz::PluginResources
{
public:
    Resources();
    // The product's one preference.
    static constexpr int kMeterStyleId = 0x2000;

protected:
    bool loadStuff(qz::StuffRepository& repository) override;
    void addPreferences(qz::PreferencesSet& preferences) override;
    bool finishInitialisation() override;
};

// Three effects in series, each a test engine (gain plus tail), and the
// state's marker added to every sample. Effect handles 1, 2 and 3.
class ProductEngine : public qz::PluginEngine
{
public:
    void process(float* const* outputs, const float* const* inputs, int numSamples) override;
    void prepare(double rate, int ins, int outs) override;
    void setSideChainChannels(int) override {}
    void setTempo(float bpm) override { tempo.store(bpm, std::memory_order_relaxed); }
    void setPosition(double bars) override { position.store(bars, std::memory_order_relaxed); }
    int getLatency(int) override { return latency; }
    void setParameter(int32_t effect, int engineIndex, float value) override;

    testplugin::TestEngine stages[3];
    float marker = 0.0f;
    // A replaced setup rings out its effects' tails, not its marker.
    bool retired = false;
    int numInputs = 0;
    int numOutputs = 0;
    int latency = 0;  // samples
    std::atomic<float> tempo{0.0f};
    std::atomic<double> position{0.0};
};

class ProductSetup : public qz::PluginSetup
{
public:
    ProductSetup();

    qz::Parameter* findParameter(const qz::ParameterAddress& handle) override;
    std::unique_ptr<juce::XmlElement> createState(int reason) override;
    juce::String loadState(const juce::XmlElement& state, int reason) override;
    qz::PluginEngine& getEngine() override { return engine; }
    void onRetired() override { engine.retired = true; }

    // The constant added to every output sample.
    void setMarker(float value) { engine.marker = value; }
    float getMarker() const { return engine.marker; }

    ProductEngine engine;
    const juce::Array<qz::ParameterAddress>& getHandles() const { return handles; }

    // The effects' values map to positions through the channel compressor's
    // parameter rows: 0 threshold -40..10 dB, 2 release 0.04..4 s, 5 side
    // chain 20..1000 Hz.
    static constexpr int kEngineId = 182;

private:
    void add(int effect, const char* definition);
    void add(int effect, std::unique_ptr<qz::Parameter> parameter);

    std::unique_ptr<qz::Effect> effects[3];
    std::map<qz::ParameterAddress, qz::Parameter*> parameters;  // owned by the effects
    juce::Array<qz::ParameterAddress> handles;
};

// The parameters by name.
namespace handles {
inline const qz::ParameterAddress trim{1, "trim"};            // constant
inline const qz::ParameterAddress gain{1, "gain"};            // engine continuous
inline const qz::ParameterAddress mix{1, "mix"};              // float, retainable
inline const qz::ParameterAddress enabled{1, "enabled"};      // bool
inline const qz::ParameterAddress meter{1, "meter"};          // engine continuous, volatile
inline const qz::ParameterAddress active{2, "active"};        // engine bool
inline const qz::ParameterAddress mode{2, "mode"};            // discrete
inline const qz::ParameterAddress shape{2, "shape"};          // engine discrete, 4 steps
inline const qz::ParameterAddress range{2, "range"};          // list
inline const qz::ParameterAddress slots{2, "slots"};          // engine discrete without steps
inline const qz::ParameterAddress bands{2, "bands"};          // list, 5 steps
inline const qz::ParameterAddress ratio{3, "ratio"};          // engine list
inline const qz::ParameterAddress time{3, "time"};            // engine syncable, "s", 4 steps
inline const qz::ParameterAddress rate{3, "rate"};            // engine syncable, "Hz", 1 step
inline const qz::ParameterAddress table{3, "table"};          // engine raw
inline const qz::ParameterAddress title{3, "title"};          // string
inline const qz::ParameterAddress trigger{3, "trigger"};      // event
}  // namespace handles

// Drives one parameter of the core by its normalized value.
class Automation : public qz::PluginAutomation
{
public:
    Automation(qz::PluginCore& core, const qz::ParameterAddress& handle, const juce::String& name);
    bool matchesHandle(const qz::ParameterAddress& handle) override { return handle == target; }
    void pullFromCore() override;
    void applyFromHost(bool changed) override;

    qz::PluginCore& core;
    const qz::ParameterAddress target;
    int pulls = 0;
    float lastPulled = -1.0f;
};

// Counts the gestures the host sees, per parameter index.
struct HostGestures : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int index, bool starting) override
    {
        auto& counts = perIndex[index];
        ++(starting ? counts.first : counts.second);
    }
    std::map<int, std::pair<int, int>> perIndex;  // begins, ends
};

class Core : public qz::PluginCore
{
public:
    explicit Core(const qz::PluginCoreOptions& options = defaultOptions());
    // Activated stereo input and output.
    static qz::PluginCoreOptions defaultOptions();

    ProductSetup* getProductSetup() const { return dynamic_cast<ProductSetup*>(getSetup()); }
    bool retainableChangesKeepClean() override { return retainablesKeepClean; }
    bool handleIncomingMidi(const juce::MidiMessage& message) override
    {
        incoming.add(message);
        return true;
    }
    void stateLoadedHook(int reason) override { hookReasons.add(reason); }
    // The default content, the content bound by widget properties, or the one
    // bound by carers.
    enum class Editor { plain, factories, carers };
    std::unique_ptr<juce::Component> createEditorContent() override;

    Editor editor = Editor::plain;

    bool retainablesKeepClean = true;
    juce::Array<juce::MidiMessage> incoming;
    juce::Array<int> hookReasons;
};

}  // namespace testproduct
