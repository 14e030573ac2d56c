// An audio processor base that turns the host's parameter and state changes
// into actions performed on the message thread, and hands MIDI from the audio
// thread to the message thread in time order. Posting takes a short lock and
// never waits for the performing or delivering walk.
#pragma once

#include "effects/plugin/AsapUpdater.h"
#include "effects/plugin/PendingMidi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace qz {

class ProAudioProcessor;

// The source code of a change that comes from the host.
constexpr int kHostSource = 2;

// One change from the host, performed later on the message thread.
class HostAction
{
public:
    virtual ~HostAction() = default;
    virtual void perform(ProAudioProcessor& processor) = 0;
};

class HostSetParameter : public HostAction
{
public:
    HostSetParameter(int index, float value, int source) : index(index), value(value), source(source) {}
    void perform(ProAudioProcessor& processor) override;

    int index;
    float value;
    int source;
    // Recycled by the updater instead of deleted, so that posting a parameter
    // from the audio thread does not allocate.
    bool pooled = false;
};

class HostSetState : public HostAction
{
public:
    HostSetState(const void* data, size_t size, int source) : state(data, size), source(source) {}
    void perform(ProAudioProcessor& processor) override;

    juce::MemoryBlock state;
    int source;
};

// Queues host actions from any thread and performs them on the message
// thread (at once when there is no message manager, on the message thread
// itself, or while the processor renders offline). Other threads wake the
// message thread through the realtime-safe notifier, which neither locks nor
// allocates (JUCE's own trigger posts a message into a growing queue).
class HostAsyncUpdater : public AsapUpdater
{
public:
    // Actions queued before the message thread runs that post allocates
    // nothing for: four times a 1024-entry queue, so that a host burst
    // waiting for the message thread does not make the audio thread allocate.
    static constexpr int kReservedActions = 4096;

    explicit HostAsyncUpdater(ProAudioProcessor& processor);
    ~HostAsyncUpdater() override;

    // Takes ownership of the action.
    void post(HostAction* action);
    // A parameter action from the updater's pool: no allocation while fewer
    // than kReservedActions are waiting.
    void postParameter(int index, float value, int source);
    // Performs the pending actions in order, actions posted meanwhile included.
    void handleAsapUpdate() override;

    int getNumPending() const;
    bool isPerforming() const { return performing.load(std::memory_order_acquire); }

private:
    void append(HostAction* action);
    void dispatch();
    void retire(HostAction* action);

    ProAudioProcessor& processor;
    // Guards pending and spare only; held for an append or a swap.
    juce::CriticalSection lock;
    // std::vector, not juce::Array, which gives memory back on removal.
    std::vector<HostAction*> pending;
    std::vector<HostSetParameter*> spare;
    // Serialises the performers (never taken by a poster on its own).
    juce::CriticalSection performLock;
    std::vector<HostAction*> working;
    std::atomic<bool> performing{false};
};

// Delivers the processor's pending MIDI to `handleMidiMessage` on the message
// thread.
class MidiAsyncUpdater : public AsapUpdater
{
public:
    explicit MidiAsyncUpdater(ProAudioProcessor& processor);
    void handleAsapUpdate() override;

private:
    ProAudioProcessor& processor;
};

namespace detail {
// JUCE keeps the bus description protected within its processor class; this
// names it for the options, which are built before any processor exists.
class BusesPropertiesAccess : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::BusesProperties;
};
}  // namespace detail

using BusesProperties = detail::BusesPropertiesAccess::BusesProperties;

struct ProAudioProcessorOptions
{
    juce::String name;
    bool acceptsMidi = false;
    bool producesMidi = false;
    BusesProperties buses =
        BusesProperties()
            .withInput("Input", juce::AudioChannelSet::stereo(), false)
            .withOutput("Output", juce::AudioChannelSet::stereo(), false);

    ProAudioProcessorOptions withName(const juce::String& newName) const;
    ProAudioProcessorOptions withAcceptsMidi(bool accepts) const;
    ProAudioProcessorOptions withProducesMidi(bool produces) const;
    ProAudioProcessorOptions withBuses(const BusesProperties& newBuses) const;
};

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")

// Construct it on the message thread (or while no message manager exists).
class ProAudioProcessor : public juce::AudioProcessor
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void processorChanged(ProAudioProcessor& processor) = 0;
    };

    // Room for this many bytes of pending MIDI is kept, so that posting
    // from the audio thread does not allocate below it.
    static constexpr int kReservedMidiBytes = 64 * 1024;

    ProAudioProcessor(const juce::String& name, bool acceptsMidi, bool producesMidi);
    explicit ProAudioProcessor(const ProAudioProcessorOptions& options);
    ~ProAudioProcessor() override;

    const juce::String getName() const override { return name; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return midiIn; }
    bool producesMidi() const override { return midiOut; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destination) override;
    // Queues the state; 0 bytes (or no data) queue nothing.
    void setStateInformation(const void* data, int sizeInBytes) override;
    // Queues the change with source 2 (the host).
    void setParameter(int index, float value) override;
    float getParameterDefaultValue(int index) override = 0;

    virtual void handleMidiMessage(const juce::MidiMessage& message) = 0;
    virtual void applyParameter(int index, float value, int source) = 0;
    virtual void parameterFlagChanged(int index);
    virtual void getState(juce::MemoryBlock& destination, int source) = 0;
    virtual void setStateChanged(bool changed);
    virtual bool hasStateChanged();
    virtual void setLastPresetName(const juce::String& name);
    virtual juce::String getLastPresetName();
    virtual void setLastPresetId(const juce::String& identifier);
    virtual juce::String getLastPresetId();
    virtual void productHook1();
    virtual int productHook2();
    virtual int productHook3();
    virtual bool productHook4();
    virtual void setState(const void* data, int size, int source) = 0;

    // Any thread. The message is stamped with the running sample offset.
    void postMidiMessage(const juce::MidiMessage& message);
    // Any thread: the events of samples 0 … numSamples-1, after those of
    // the blocks posted before and not yet delivered.
    void postMidiBuffer(const juce::MidiBuffer& buffer, int numSamples);
    // Any thread: queues a state change as the host's would be, with this source.
    void postState(const void* data, size_t size, int source);

    // Ignored while another call runs on this processor; a change that does
    // not come from the host (source 2) is first sent to the host and the
    // processor's listeners.
    void setParameterFromHost(int index, float value, int source);

    void setParameterFlag(int index, juce::uint8 flag);
    juce::uint8 getParameterFlag(int index) const;

    // JUCE's own listeners (the host's) stay reachable beside these.
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;
    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    void notifyListeners();

    juce::PropertySet& getProperties() { return properties; }
    const juce::String& getFreeText() const { return freeText; }
    void setFreeText(const juce::String& text) { freeText = text; }

    HostAsyncUpdater& getHostUpdater() { return hostUpdater; }

private:
    friend class MidiAsyncUpdater;
    void deliverPendingMidi();

    juce::String name;
    bool midiIn = false;
    bool midiOut = false;
    // With the running MIDI sample offset.
    PendingMidi pendingMidi{kReservedMidiBytes};
    juce::CriticalSection midiLock;
    // Swapped with pendingMidi under the lock, delivered outside it.
    PendingMidi deliveringMidi{kReservedMidiBytes};
    juce::CriticalSection deliverLock;
    MidiAsyncUpdater midiUpdater;
    HostAsyncUpdater hostUpdater;
    std::atomic<int> hostParameterDepth{0};
    juce::PropertySet properties{false};
    juce::Array<juce::uint8> parameterFlags;
    juce::String freeText;
    juce::Array<Listener*> listeners;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

}  // namespace qz
