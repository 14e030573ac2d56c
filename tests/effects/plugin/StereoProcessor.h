// Test and benchmark fixture: a JUCE processor with one stereo input and one
// stereo output that does nothing itself; subclasses give it work.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testplugin {

// Supplies the overrides JUCE requires of a processor, so that a subclass needs to replace only
// those it is interested in. Left as it is, processBlock does not touch the buffers, so the input
// samples stay in place, and saving or loading state has no effect. It reports one program because
// JUCE expects at least one even from processors without programs.
class StereoProcessor : public juce::AudioProcessor
{
public:
    // Both buses are stereo and enabled from the start, so a subclass has two channels each way
    // without asking for a layout.
    StereoProcessor()
        : AudioProcessor(BusesProperties()
                             .withInput("in", juce::AudioChannelSet::stereo())
                             .withOutput("out", juce::AudioChannelSet::stereo()))
    {
    }

    const juce::String getName() const override { return "test"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

}  // namespace testplugin
