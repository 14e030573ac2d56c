// Four small watchers of an audio processor that hand what the audio thread
// sees (parameter changes, MIDI, bus layout, transport) to a delegate on the
// message thread. Each trigger wakes the message thread without locking or
// allocating from other threads and acts at once on the message thread,
// offline or without a message manager. Feeding takes a short lock or none;
// delegates are not owned. Construct watchers on the message thread.
#pragma once

#include "effects/plugin/AsapUpdater.h"
#include "effects/plugin/PendingMidi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace qz {

// Parameter changes (index, value), delivered in order.
class ParameterChangeForwarder : public AsapUpdater
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void parameterChanged(int index, float value) = 0;
    };

    static constexpr int kReservedChanges = 1024;

    explicit ParameterChangeForwarder(juce::AudioProcessor& processor);
    ~ParameterChangeForwarder() override;

    void setDelegate(Delegate* newDelegate);
    // Any thread; nothing is queued while no delegate is set.
    void forward(int index, float value);
    void handleAsapUpdate() override;

private:
    struct Change
    {
        int index;
        float value;
    };

    juce::AudioProcessor& processor;
    std::atomic<Delegate*> delegate{nullptr};
    juce::CriticalSection lock;
    juce::Array<Change> pending;
    juce::CriticalSection deliverLock;
    juce::Array<Change> delivering;
};

// MIDI of consecutive blocks, delivered in time order.
class MidiForwarder : public AsapUpdater
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void handleMidiMessage(const juce::MidiMessage& message) = 0;
    };

    static constexpr int kReservedMidiBytes = 64 * 1024;

    explicit MidiForwarder(juce::AudioProcessor& processor);
    ~MidiForwarder() override;

    void setDelegate(Delegate* newDelegate);
    // Any thread: the events of samples 0 … numSamples-1 after those of the
    // blocks not yet delivered; each message is stamped with its position.
    void forward(const juce::MidiBuffer& buffer, int numSamples);
    void handleAsapUpdate() override;

private:
    juce::AudioProcessor& processor;
    std::atomic<Delegate*> delegate{nullptr};
    juce::CriticalSection lock;
    PendingMidi pending{kReservedMidiBytes};
    juce::CriticalSection deliverLock;
    PendingMidi delivering{kReservedMidiBytes};
};

// The channel count of the first input and output bus and the sample rate.
class LayoutWatcher : public AsapUpdater
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // On the thread that called update.
        virtual void layoutChanged(int inputChannels, int outputChannels, float sampleRate) = 0;
        // On the message thread.
        virtual void handleLayoutChange(int inputChannels, int outputChannels, float sampleRate) = 0;
    };

    LayoutWatcher(juce::AudioProcessor& processor, Delegate* delegate);
    ~LayoutWatcher() override;

    // Reads the processor's layout and rate; tells the delegate when any changed.
    void update();
    void handleAsapUpdate() override;

    int getInputChannels() const { return inputChannels.load(std::memory_order_relaxed); }
    int getOutputChannels() const { return outputChannels.load(std::memory_order_relaxed); }
    float getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }

private:
    juce::AudioProcessor& processor;
    Delegate* delegate;
    std::atomic<int> inputChannels{-1};
    std::atomic<int> outputChannels{-1};
    std::atomic<float> sampleRate{-1.0f};
};

// The host's position in bars of 4/4 (quarter notes / 4) and its tempo.
class TransportWatcher : public AsapUpdater
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // On the thread that called update.
        virtual void tempoChanged(float bpm) = 0;
        virtual void positionChanged(float bars) = 0;
        // On the message thread.
        virtual void handleTempoChange(float bpm) = 0;
        virtual void handlePositionChange(float bars) = 0;
    };

    TransportWatcher(juce::AudioProcessor& processor, Delegate* delegate);
    ~TransportWatcher() override;

    // While off, the position is not followed (the tempo is).
    void setTracking(bool shouldTrack) { tracking.store(shouldTrack, std::memory_order_relaxed); }
    bool isTracking() const { return tracking.load(std::memory_order_relaxed); }

    // Reads the processor's play head (audio thread). A new position is
    // handed on to the message thread too when asked.
    void update(bool handOnPosition);
    void handleAsapUpdate() override;

    float getPosition() const { return position.load(std::memory_order_relaxed); }
    float getTempo() const { return tempo.load(std::memory_order_relaxed); }

private:
    juce::AudioProcessor& processor;
    Delegate* delegate;
    std::atomic<bool> tracking{true};
    std::atomic<float> position{-1.0f};
    std::atomic<float> tempo{-1.0f};
    std::atomic<bool> positionFlag{false};
    std::atomic<bool> tempoFlag{false};
};

}  // namespace qz
