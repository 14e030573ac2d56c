// One complete configuration of a plug-in's sound processing: its effects and
// parameters (read and written by parameter address), preset, tempo, bus
// layout and sample rate. Products derive from it.
#pragma once

#include "effects/gui/ParameterAddress.h"
#include "effects/plugin/PluginEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace qz {

class Parameter;

struct ChangeFlags
{
    bool changed = false;
    // Changed, and the parameter is saved with the state (not volatile).
    bool changedNonVolatile = false;

    bool operator==(const ChangeFlags& other) const = default;
};

class PluginSetup
{
public:
    PluginSetup() = default;
    virtual ~PluginSetup() = default;
    PluginSetup(const PluginSetup&) = delete;
    PluginSetup& operator=(const PluginSetup&) = delete;

    // True when nothing is left to render after retirement.
    virtual bool isFinished() { return true; }
    virtual void onRetired() {}
    // Called after every setter below that changed a value. The default
    // pushes the parameter to the engine.
    virtual ChangeFlags parameterChanged(const ParameterAddress& handle, ChangeFlags flags);
    // Null for an unknown address.
    virtual Parameter* findParameter(const ParameterAddress& handle) = 0;
    virtual void pushParameterToEngine(const ParameterAddress& handle);
    virtual std::unique_ptr<juce::XmlElement> createState(int reason) = 0;
    // Empty on success, else the error text.
    virtual juce::String loadState(const juce::XmlElement& state, int reason) = 0;
    virtual PluginEngine& getEngine() = 0;

    const juce::String& getPresetName() const { return presetName; }
    bool setPresetName(const juce::String& name);
    const juce::String& getPresetIdentifier() const { return presetIdentifier; }
    bool setPresetIdentifier(const juce::String& identifier);

    const juce::AudioProcessor::BusesLayout& getBusesLayout() const { return busesLayout; }
    void setBusesLayout(const juce::AudioProcessor::BusesLayout& layout);
    float getSampleRate() const { return sampleRate; }
    void setSampleRate(float rate);
    // The rate the engine is prepared with: 44100 while none is stored.
    double getEngineSampleRate() const;
    void prepareEngine();

    float getTempo() const { return tempo; }
    bool setTempo(float beatsPerMinute);
    void sendTempoToEngine(float beatsPerMinute);
    void sendPositionToEngine(double bars);
    int getLatency(int blockSize);

    // Audio thread.
    void process(float* const* outputs, const float* const* inputs, int numSamples);
    int64_t getSamplesProcessed() const { return samplesProcessed; }

    void retire();
    bool isRetired() const { return retired; }

    // Setters by address: an unknown address changes nothing (logged).
    ChangeFlags setParameterUserValue(const ParameterAddress& handle, float value);
    ChangeFlags setParameterNormalizedValue(const ParameterAddress& handle, float value);
    ChangeFlags setParameterBoolValue(const ParameterAddress& handle, bool value);
    ChangeFlags setParameterSynced(const ParameterAddress& handle, bool synced);
    ChangeFlags setParameterIndex(const ParameterAddress& handle, int index);
    // String parameters only.
    ChangeFlags setParameterStringValue(const ParameterAddress& handle, const juce::String& text);

    // Getters by address: an unknown address reads the defaults of the
    // parameter base class (false, 0, empty) and kind 0.
    int getParameterKind(const ParameterAddress& handle);
    bool isParameterRetainable(const ParameterAddress& handle);
    bool isParameterNonVolatile(const ParameterAddress& handle);
    juce::String getParameterLabel(const ParameterAddress& handle);
    juce::String getParameterTooltip(const ParameterAddress& handle);
    float getParameterNormalizedValue(const ParameterAddress& handle);
    float getParameterUserValue(const ParameterAddress& handle);
    float getParameterDefaultNormalizedValue(const ParameterAddress& handle);
    float getParameterDefaultUserValue(const ParameterAddress& handle);
    bool getParameterBoolValue(const ParameterAddress& handle);
    // The text of string and raw parameters, empty for the others.
    juce::String getParameterStringValue(const ParameterAddress& handle);
    juce::String getParameterValueText(const ParameterAddress& handle, bool withUnit = true);
    juce::String getParameterUnit(const ParameterAddress& handle);
    int getParameterNumSteps(const ParameterAddress& handle);
    juce::String getParameterStepText(const ParameterAddress& handle, int index);
    int getParameterIndex(const ParameterAddress& handle);
    bool isParameterSynced(const ParameterAddress& handle);

    // Engine sample-rate limits, in Hz.
    static constexpr double kDefaultEngineRate = 44100.0;
    static constexpr double kMinimumEngineRate = 11025.0;
    static constexpr double kMaximumEngineRate = 192000.0;

private:
    // The parameter, or null with a log line naming the operation.
    Parameter* lookUp(const ParameterAddress& handle, const char* operation);
    template <typename Setter>
    ChangeFlags applySetter(const ParameterAddress& handle, const char* operation, Setter&& setter);

    juce::String presetName;
    juce::String presetIdentifier;
    float tempo = 120.0f;  // beats per minute
    juce::AudioProcessor::BusesLayout busesLayout;
    float sampleRate = 0.0f;  // Hz; 0 until the host gives one
    bool retired = false;
    int64_t samplesProcessed = 0;
};

}  // namespace qz
