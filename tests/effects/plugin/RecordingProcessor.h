// Test fixture: a processor on the host-action base that records what it is
// asked to do, with four legacy parameters and a byte state.
#pragma once

#include "effects/plugin/ProAudioProcessor.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace processortest {

// The recorder overrides the base's hooks and stores the arguments it gets, so a test can compare
// them later. Two of the hooks, for parameters and for MIDI, first run an optional function set by
// the test, which allows calls back into the processor from inside a hook. Those two and setState
// append under one mutex, and the counting methods take the same mutex, so a test can poll a count
// while another thread records.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")

class RecordingProcessor : public qz::ProAudioProcessor
{
public:
    struct Applied
    {
        int index;
        float value;
        int source;
        // The thread that ran the hook, which lets tests tell immediate from deferred application.
        std::thread::id thread;
    };

    RecordingProcessor() : qz::ProAudioProcessor(qz::ProAudioProcessorOptions().withName("recorder").withAcceptsMidi(true)) {}
    ~RecordingProcessor() override = default;

    int getNumParameters() override { return 4; }
    float getParameterDefaultValue(int) override { return 0.0f; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void handleMidiMessage(const juce::MidiMessage& message) override
    {
        // Runs before the lock is taken: std::mutex is not recursive, so work that reads a count
        // would otherwise deadlock.
        if (midiWork)
            midiWork();
        const std::lock_guard<std::mutex> guard(mutex);
        midi.push_back(message);
    }
    void applyParameter(int index, float value, int source) override
    {
        // The work comes before the record, so a change applied from inside it is listed ahead of
        // the outer one.
        if (parameterWork)
            parameterWork(index, value, source);
        const std::lock_guard<std::mutex> guard(mutex);
        applied.push_back({index, value, source, std::this_thread::get_id()});
    }
    void getState(juce::MemoryBlock& destination, int source) override
    {
        destination = state;
        lastGetStateSource = source;
    }
    void setState(const void* data, int size, int source) override
    {
        const std::lock_guard<std::mutex> guard(mutex);
        // Copies the bytes, so the record does not depend on the caller's buffer. The explicit
        // size keeps zero bytes and needs no terminator.
        states.emplace_back(static_cast<const char*>(data), static_cast<size_t>(size));
        stateSources.push_back(source);
    }
    void parameterFlagChanged(int index) override { flagChanges.push_back(index); }

    void setStateChanged(bool changed) override { stateChanged = changed; }
    bool hasStateChanged() override { return stateChanged; }
    void setLastPresetName(const juce::String& name) override { lastPresetName = name; }
    juce::String getLastPresetName() override { return lastPresetName; }
    void setLastPresetId(const juce::String& identifier) override { lastPresetId = identifier; }
    juce::String getLastPresetId() override { return lastPresetId; }

    size_t numApplied() const
    {
        const std::lock_guard<std::mutex> guard(mutex);
        return applied.size();
    }
    size_t numMidi() const
    {
        const std::lock_guard<std::mutex> guard(mutex);
        return midi.size();
    }

    // Mutable because the const counting methods lock it as well.
    mutable std::mutex mutex;
    std::vector<Applied> applied;
    std::vector<juce::MidiMessage> midi;
    std::vector<std::string> states;
    std::vector<int> stateSources;
    std::vector<int> flagChanges;
    std::function<void(int, float, int)> parameterWork;
    std::function<void()> midiWork;
    juce::MemoryBlock state;
    // Stays at -1 until getState has run.
    int lastGetStateSource = -1;
    bool stateChanged = false;
    juce::String lastPresetName;
    juce::String lastPresetId;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

}  // namespace processortest
