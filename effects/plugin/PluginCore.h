// The processor a host drives for a plug-in built on the framework: owns the
// setup engine with the current setup, follows the host's tempo, position,
// bus layout and sample rate, sets parameters by handle with host gestures
// and undo points, saves and restores its state as XML and tells its
// listeners about every change. Products derive from it.
#pragma once

#include "effects/plugin/AsapUpdater.h"
#include "effects/plugin/HostEventsReceiver.h"
#include "effects/plugin/MidiTrigger.h"
#include "effects/gui/ParameterAddress.h"
#include "effects/plugin/PluginAutomation.h"
#include "effects/runtime/RealtimeSafeNotifier.h"
#include "effects/plugin/SetupEngine.h"
#include "effects/gui/TapDetector.h"
#include "effects/plugin/UndoHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace qz {

class PresetManager;

// JUCE keeps the bus description type for processors; the options carry one.
struct ProcessorTypes : juce::AudioProcessor
{
    using juce::AudioProcessor::BusesProperties;
};
using BusesProperties = ProcessorTypes::BusesProperties;

struct PluginCoreOptions
{
    PluginCoreOptions();

    PluginCoreOptions withBuses(const BusesProperties& newBuses) const;
    PluginCoreOptions withPositionTracking(bool on) const;
    PluginCoreOptions withAutomaticUndoPoints(bool on) const;
    PluginCoreOptions withLatencyReporting(bool on) const;
    PluginCoreOptions withSpilloverSlots(int count) const;
    PluginCoreOptions withWorkerCount(int count) const;

    // One stereo input "Input" and one stereo output "Output", neither
    // activated by default.
    BusesProperties buses;
    bool positionTracking = true;
    // The core records undo points itself: ends of gestures, tempo changes.
    bool automaticUndoPoints = true;
    bool latencyReporting = false;
    int spilloverSlots = 4;
    int workerCount = 1;  // the number of logical CPUs
};

class PluginCore : public juce::VSTCallbackHandler,
                   public juce::AudioProcessor,
                   public HostEventsReceiver::Delegate,
                   private SetupEngine::Listener
{
public:
    // Why a state is created or loaded.
    enum StateReason : int { kReasonHost = 0, kReasonOther = 1, kReasonUndo = 2 };
    // Where the tempo comes from.
    enum TempoSource : int { kTempoFromHost = 0, kTempoInternal = 1, kTempoFromSetup = 2 };

    // Called on the message thread, from the last listener added to the first,
    // so a listener may remove itself during the call.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tempoChanged(PluginCore&) {}
        virtual void busesLayoutChanged(PluginCore&) {}
        virtual void sampleRateChanged(PluginCore&) {}
        virtual void undoHistoryChanged(PluginCore&) {}
        virtual void stateLoaded(PluginCore&, int /*reason*/) {}
        virtual void presetNameChanged(PluginCore&) {}
        virtual void dirtyChanged(PluginCore&) {}
        virtual void parameterValueChanged(PluginCore&, const ParameterAddress&) {}
        virtual void parameterSyncChanged(PluginCore&, const ParameterAddress&) {}
        virtual void gestureBegun(PluginCore&, const ParameterAddress&) {}
        virtual void gestureEnded(PluginCore&, const ParameterAddress&) {}
    };

    // Gives the component that runs modally while a MIDI trigger is learned;
    // it ends the modal state itself (a button, a time-out).
    class LearnComponentProvider
    {
    public:
        virtual ~LearnComponentProvider() = default;
        virtual juce::Component* getLearnComponent() = 0;
    };

    explicit PluginCore(const PluginCoreOptions& options = PluginCoreOptions());
    ~PluginCore() override;

    // The number of cores constructed while the plug-in resources were ready
    // and not yet destroyed, in this process.
    static int getNumRegisteredCores();

    const PluginCoreOptions& getOptions() const { return options; }
    void markStarted() { started = true; }
    bool isStarted() const { return started; }
    // In-place loads run the current setup's loadState on the message thread;
    // with the callback lock on, the audio thread waits for the whole load.
    // The default builds a new setup and switches to it at a block start.
    void setLoadIntoCurrentSetup(bool inPlace) { loadIntoCurrentSetup = inPlace; }
    bool isLoadingIntoCurrentSetup() const { return loadIntoCurrentSetup; }
    // Only for in-place loads: hold the audio callback lock while loading.
    // That blocks audio for the whole load.
    void setLockWhileLoading(bool lock) { lockWhileLoading = lock; }
    void setSpilloverFromSilence(bool fromSilence);

    // What the plug-in entry hands to the host, once: this core when it is
    // started and the resources are ready; otherwise a failure processor that
    // takes ownership of the core.
    juce::AudioProcessor* getAudioProcessor();

    PluginSetup* getSetup() const;
    SetupEngine* getSetupEngine() const { return setupEngine.get(); }
    HostEventsReceiver& getHostEventsReceiver() { return hostEventsReceiver; }
    TapDetector& getTapDetector() { return tapDetector; }

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Registers the parameter with the host; the core owns it.
    void addAutomation(PluginAutomation* automation);
    int getNumAutomations() const { return static_cast<int>(automations.size()); }
    PluginAutomation* getAutomation(int index) const;

    // Tempo, in beats per minute.
    int getTempoSource() const { return tempoSource.load(std::memory_order_relaxed); }
    bool setTempoSource(int source, bool notify);
    float getCurrentTempo() const;
    // Sets the tempo of the current source; false (nothing changed) for the host.
    bool setTempo(float bpm, bool notify);
    bool setInternalTempo(float bpm, bool notify);
    bool setSetupTempo(float bpm, bool notify);
    float getInternalTempo() const { return internalTempo.load(std::memory_order_relaxed); }
    float getHostTempo() const { return hostTempo.load(std::memory_order_relaxed); }
    // In bars of four quarter notes.
    double getPosition() const { return position.load(std::memory_order_relaxed); }
    bool wasProcessingRecently(uint32_t milliseconds) const;

    bool isDirty() const { return dirty; }
    bool setDirty(bool isNowDirty, bool notify);
    const juce::String& getPresetName() const { return presetName; }
    const juce::String& getPresetIdentifier() const { return presetIdentifier; }
    bool setPresetNameAndIdentifier(const juce::String& name, const juce::String& identifier, bool notify);
    // Values the editor's panels keep between openings; not saved.
    juce::NamedValueSet& getEditorState() { return editorState; }

    // Parameters of the current setup by handle, message thread.
    bool setParameterNormalizedValue(const ParameterAddress& handle, float value, bool notify);
    bool setParameterUserValue(const ParameterAddress& handle, float value, bool notify);
    bool setParameterBoolValue(const ParameterAddress& handle, bool value, bool notify);
    bool setParameterSynced(const ParameterAddress& handle, bool synced, bool notify);
    bool setParameterIndex(const ParameterAddress& handle, int index, bool notify);
    bool setParameterStringValue(const ParameterAddress& handle, const juce::String& text, bool notify);
    void beginParameterGesture(const ParameterAddress& handle, bool notify);
    void endParameterGesture(const ParameterAddress& handle, bool notify);
    bool isGestureActive(const ParameterAddress& handle) const;
    // A learned MIDI control acting on a parameter, inside one gesture.
    void applyMidiAction(const ParameterAddress& handle, const MidiAction& action, bool notify);

    // State.
    std::unique_ptr<juce::XmlElement> createStateXml(int reason);
    void loadStateXml(juce::String& error, const juce::XmlElement& state, int reason);
    void getStateAsBinary(juce::MemoryBlock& block, int reason);
    // Nothing for 0 bytes or for data beginning with "QZ_NODATA".
    void setStateFromBinary(juce::String& error, const void* data, size_t size, int reason);
    bool isRestoring() const { return restoring; }

    // Stored states outside the host.
    juce::String loadPreset(PresetManager& manager, int bank, int index);
    bool storePreset(PresetManager& manager, int bank, int index);
    bool storePresetAs(PresetManager& manager, int bank, int index, const juce::String& name);
    juce::Result loadStateFromFile(const juce::File& file, const juce::String& presetName,
                                   const juce::String& presetIdentifier);

    // Undo.
    void addUndoPoint(const juce::String& description, bool notify);
    void resetUndoHistory(const juce::String& description);
    void undo();
    void redo();
    bool canUndo() const { return undoHistory.canUndo(); }
    bool canRedo() const { return undoHistory.canRedo(); }
    const UndoHistory& getUndoHistory() const { return undoHistory; }

    // MIDI learn: runs the provider's component modally while host MIDI is
    // captured; answers the modal result.
    int learnMidiTrigger(LearnComponentProvider& provider);
    const MidiTrigger& getLearnedTrigger() const { return learnedTrigger; }
    bool hasCapturedMessages() const { return learner.getCaptured().size() > 0; }
    bool isCapturingMidi() const { return learner.isCapturing(); }
    // The last value of a controller 0-127, or -1.
    int getControllerValue(int number) const;

    // The product's own operations.
    virtual std::unique_ptr<juce::Component> createEditorContent();
    virtual bool shouldConfirmLosingChanges();
    virtual bool retainableChangesKeepClean() { return true; }
    virtual bool retainableChangesMakeDirty() { return ! retainableChangesKeepClean(); }
    virtual bool handleIncomingMidi(const juce::MidiMessage&) { return false; }
    virtual void stateLoadedHook(int /*reason*/) {}
    // Around a setup switch: on the audio thread, or on the message thread
    // under the callback lock when the audio callback does not come.
    void setupAboutToChange(int /*reason*/, PluginSetup* /*incoming*/) override {}
    void setupChanged(int /*reason*/, PluginSetup* /*previous*/) override {}

    // juce::VSTCallbackHandler
    juce::pointer_sized_int handleVstManufacturerSpecific(juce::int32, juce::pointer_sized_int, void*, float) override
    {
        return 0;
    }

    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // The state the host saves with its project (reason 0).
    void getStateInformation(juce::MemoryBlock& destData) override;
    // Handed to the message thread through the host events receiver.
    void setStateInformation(const void* data, int sizeInBytes) override;
    void processorLayoutsChanged() override;
    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }

    // HostEventsReceiver::Delegate, message thread.
    void handleHostMidiMessage(const juce::MidiMessage& message) override;
    void handleHostState(const juce::MemoryBlock& data) override;

    // The name of the application in hosts and titles.
    static constexpr const char* kName = "Consolio";
    // Data that stands for "no state" and loads nothing.
    static constexpr const char* kNoDataMagic = "QZ_NODATA";
    static constexpr float kDefaultTempo = 120.0f;  // beats per minute

private:
    class Updater : public AsapUpdater
    {
    public:
        Updater(PluginCore& owner, void (PluginCore::*handler)()) : core(owner), update(handler) {}
        void handleAsapUpdate() override { (core.*update)(); }

    private:
        PluginCore& core;
        void (PluginCore::*update)();
    };

    template <typename Call>
    void callListeners(Call&& call);
    void handleLayoutUpdate();
    void handleSampleRateUpdate();
    void updateLayoutAndRate(double sampleRate);
    void sendTempoToSetup();
    template <typename Setter>
    bool setParameter(const ParameterAddress& handle, bool notify, bool syncChange, Setter&& setter);
    void stepParameter(const ParameterAddress& handle, bool notify);
    // A preset's state in binary form; empty when it cannot be read.
    juce::MemoryBlock presetContent(PresetManager& manager, int bank, int index);

    const PluginCoreOptions options;
    bool started = false;
    bool loadIntoCurrentSetup = false;
    bool lockWhileLoading = true;
    bool dirty = false;
    juce::String presetName;
    juce::String presetIdentifier;
    juce::NamedValueSet editorState;
    juce::Array<Listener*> listeners;

    ParameterAddress lastTapHandle;
    bool hasTapped = false;
    TapDetector tapDetector;

    std::array<int, 128> controllerValues{};
    int lastReportedLatency = 0;  // samples

    juce::AudioProcessor::BusesLayout currentLayout;
    std::unique_ptr<Updater> layoutUpdater;
    float sampleRate = 0.0f;  // Hz
    std::unique_ptr<Updater> sampleRateUpdater;

    // Changed on the message thread, read by the audio thread's tempo
    // follow-up as well.
    std::atomic<int> tempoSource{kTempoFromHost};
    std::atomic<float> internalTempo{kDefaultTempo};
    std::atomic<float> hostTempo{kDefaultTempo};
    std::unique_ptr<RealtimeSafeNotifier> tempoNotifier;

    std::atomic<double> position{0.0};
    std::atomic<uint32_t> lastBlockTime{0};  // juce::Time::getMillisecondCounter; 0 = never
    bool restoring = false;

    std::unique_ptr<SetupEngine> setupEngine;
    HostEventsReceiver hostEventsReceiver;

    MidiTriggerLearner learner;
    MidiTrigger learnedTrigger;

    UndoHistory undoHistory;

    std::vector<PluginAutomation*> automations;  // owned by the JUCE processor's parameter tree
    std::map<ParameterAddress, std::vector<PluginAutomation*>> activeGestures;
    juce::Array<ParameterAddress> gesturedHandles;

    bool registered = false;
};

}  // namespace qz
