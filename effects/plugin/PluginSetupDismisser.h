// Lets replaced setups ring out: renders them beside the current one and
// mixes their output in, then deletes them on the message thread.
#pragma once

#include "effects/runtime/RealtimeSafeNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace qz {

class PluginSetup;

class PluginSetupDismisser : public juce::AsyncUpdater
{
public:
    explicit PluginSetupDismisser(int numEntries);
    ~PluginSetupDismisser() override;

    void setRenderFromSilence(bool fromSilence) { renderFromSilence.store(fromSilence, std::memory_order_relaxed); }

    // Message thread; takes ownership.
    void retire(PluginSetup* setup);

    // Audio thread: adds the ringing setups' output to `outputs`. Never waits:
    // a block that finds the entries busy renders none and is counted.
    void render(float* const* outputs, const float* const* inputs, int numSamples,
                const juce::AudioProcessor::BusesLayout& layout, double sampleRate);

    // Message thread: deletes the finished setups.
    void handleAsyncUpdate() override;

    int getNumRinging() const;
    int64_t getContendedBlocks() const { return contendedBlocks.load(std::memory_order_relaxed); }

    // A ringing setup is cut after this much rendered audio, in seconds.
    static constexpr float kMaximumRingSeconds = 30.0f;
    // Initial size of the scratch buffers.
    static constexpr int kScratchChannels = 8;
    static constexpr int kScratchSamples = 16384;

private:
    struct Entry
    {
        PluginSetup* setup = nullptr;
        float retiredAt = 0.0f;  // running time, seconds
        bool finished = false;
    };

    void moveToDeletion(PluginSetup* setup);
    static void growScratch(juce::AudioBuffer<float>& buffer, int channels, int samples);

    juce::CriticalSection lock;
    std::vector<Entry> entries;
    juce::Array<PluginSetup*> deletionList;  // owned; message thread only
    juce::AudioBuffer<float> inputScratch;
    juce::AudioBuffer<float> outputScratch;
    int checkCountdown = 0;  // samples
    std::atomic<bool> renderFromSilence{true};
    std::atomic<float> runningSeconds{0.0f};
    std::atomic<int64_t> contendedBlocks{0};
    // The audio thread's road to handleAsyncUpdate: posting a JUCE message
    // would lock and allocate.
    RealtimeSafeNotifier audioThreadUpdate;
};

}  // namespace qz
