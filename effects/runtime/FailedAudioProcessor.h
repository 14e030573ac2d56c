// What the host gets in place of a plug-in core that did not start: a silent
// processor that owns the core and whose editor shows why it failed.
#pragma once

#include "effects/runtime/FailedAudioProcessorEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qz {

template <typename Core>
class FailedAudioProcessor : public juce::AudioProcessor
{
public:
    // JUCE's default buses (stereo in, stereo out); owns the core.
    explicit FailedAudioProcessor(std::unique_ptr<Core> failedCore) : core(std::move(failedCore)) {}

    Core* getCore() const noexcept { return core.get(); }

    const juce::String getName() const override { return {}; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new FailedAudioProcessorEditor(*this); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // No state is written or read.
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
    // The processor has no parameters.
    int getNumParameters() override { return 0; }
    const juce::String getParameterName(int) override { return {}; }
    const juce::String getParameterText(int) override { return {}; }
    float getParameter(int) override { return 0.0f; }
    void setParameter(int, float) override {}

private:
    std::unique_ptr<Core> core;
};

}  // namespace qz
