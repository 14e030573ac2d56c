// The error page of a plug-in that did not start: a red gradient saying so,
// and a message box with the reason when it opens and on each click.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qz {

class FailedAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::AsyncUpdater
{
public:
    // 300 x 200; shows the reason once the message loop turns.
    explicit FailedAudioProcessorEditor(juce::AudioProcessor& processor);
    ~FailedAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;

    static constexpr const char* kTitle = "Consolio failed to load";
    static constexpr const char* kHint = "Click here for more information";
    static constexpr const char* kMessageBoxTitle = "Consolio Error";

private:
    void handleAsyncUpdate() override;
    void showReason();
};

}  // namespace qz
