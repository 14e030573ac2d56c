// Switches the plug-in's setup at the start of an audio block, lets replaced
// setups ring out in spillover slots, and hands retired setups to the message
// thread for deletion. The audio thread neither locks, deletes nor (within
// 16 channels of 16384 samples) allocates here.
#pragma once

#include "effects/plugin/AudioThreadJob.h"
#include "effects/plugin/LockFreeGarbageCollection.h"
#include "effects/plugin/PluginSetup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace qz {

class PluginCore;

struct SetupSlot
{
    SetupSlot(PluginCore* owner, const juce::String& slotName);
    ~SetupSlot();
    SetupSlot(const SetupSlot&) = delete;
    SetupSlot& operator=(const SetupSlot&) = delete;

    PluginCore* core;  // not owned
    juce::String name;
    std::atomic<bool> active{false};
    PluginSetup* setup = nullptr;  // owned
    int32_t ordinal = 0;
    float elapsedSeconds = 0.0f;  // audio rendered since the setup arrived
    const float* const* input = nullptr;
    int32_t numSamples = 0;
    float sampleRate = 44100.0f;  // Hz
    juce::AudioBuffer<float> output;
};

class SetupEngine
{
public:
    // The core's hooks around a switch.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void setupAboutToChange(int reason, PluginSetup* incoming) = 0;
        virtual void setupChanged(int reason, PluginSetup* previous) = 0;
    };

    // The worker count is accepted for the core's options and not used.
    SetupEngine(PluginCore* core, int numSpilloverSlots, int numWorkers);
    ~SetupEngine();
    SetupEngine(const SetupEngine&) = delete;
    SetupEngine& operator=(const SetupEngine&) = delete;

    // Answers the previous setup; the caller owns it.
    PluginSetup* setSlotSetup(SetupSlot& slot, PluginSetup* setup);

    // Audio thread, once per block.
    void process(const float* const* inputChannels, float* const* outputChannels, int numSamples,
                 const juce::AudioProcessor::BusesLayout& busesLayout, double sampleRate);

    // Makes the pending setup current and retires the previous one. On the
    // audio thread, or on the message thread under the callback lock.
    void commitPending(Listener* listener);

    // Message thread: takes ownership, replacing (deleting) a pending setup
    // not yet committed.
    void setPendingSetup(PluginSetup* setup, int reason);

    PluginSetup* getCurrentSetup() const { return currentSlot.setup; }
    int getNumSpilloverSlots() const { return static_cast<int>(spilloverSlots.size()); }
    const SetupSlot& getSpilloverSlot(int index) const { return *spilloverSlots[static_cast<size_t>(index)]; }
    int getNumRinging() const;
    // Setups that found the garbage FIFO full and waited in the overflow list.
    int64_t getOverflowCount() const { return overflowCount.load(std::memory_order_relaxed); }
    int getNumOverflowing() const { return numOverflowing.load(std::memory_order_relaxed); }
    // Setups that found even the overflow list full: left undeleted.
    int64_t getLostCount() const { return lostCount.load(std::memory_order_relaxed); }

    void setSpilloverFromSilence(bool fromSilence) { spilloverFromSilence.store(fromSilence, std::memory_order_relaxed); }

    AudioThreadJob commitJob;
    std::atomic<bool> audioStarted{false};

    // Seconds of rendered audio after which a ringing setup is retired.
    static constexpr float kMaximumSpilloverSeconds = 10.0f;
    // Preallocated block size of the slot and input buffers.
    static constexpr int kPreparedChannels = 16;
    static constexpr int kPreparedSamples = 16384;
    // Retired setups waiting for a place in a full garbage FIFO.
    static constexpr int kOverflowCapacity = 256;

private:
    void retireSlot(SetupSlot& slot);
    // Queues the setup for deletion on the message thread, or keeps it in
    // the overflow list while the FIFO is full.
    void dispose(PluginSetup* setup);
    void retryOverflow();
    static void grow(juce::AudioBuffer<float>& buffer, int channels, int samples);

    std::vector<std::unique_ptr<SetupSlot>> spilloverSlots;
    int32_t checkCountdown = 0;  // samples
    LockFreeGarbageCollection<PluginSetup, 64> garbage;
    SetupSlot currentSlot;
    juce::AudioBuffer<float> inputCopy;
    std::atomic<bool> spilloverFromSilence{true};
    juce::AudioBuffer<float> silence;
    PluginSetup* pendingSetup = nullptr;  // owned
    int32_t loadReason = 1;

    std::array<PluginSetup*, kOverflowCapacity> overflow{};
    std::atomic<int> numOverflowing{0};
    std::atomic<int64_t> overflowCount{0};
    std::atomic<int64_t> lostCount{0};
};

}  // namespace qz
