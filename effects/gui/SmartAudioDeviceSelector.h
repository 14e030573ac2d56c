// JUCE's audio and MIDI device panel, keeping its height fitted to its
// controls so that a surrounding dialog can size itself to it.
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace qz {

// A second change listener beside the selector's base: it hands device
// manager changes to deviceManagerChanged, so that the base's own listener
// (which refreshes its controls) is not overridden along with it.
class DummyChangeListener : public juce::ChangeListener
{
public:
    void changeListenerCallback(juce::ChangeBroadcaster* source) final { deviceManagerChanged(source); }

protected:
    virtual void deviceManagerChanged(juce::ChangeBroadcaster* source) = 0;
};

class SmartAudioDeviceSelector : public juce::AudioDeviceSelectorComponent, public DummyChangeListener
{
public:
    SmartAudioDeviceSelector(juce::AudioDeviceManager& deviceManager, int minAudioInputChannels,
                             int maxAudioInputChannels, int minAudioOutputChannels, int maxAudioOutputChannels,
                             bool showMidiInputOptions, bool showMidiOutputSelector, bool showChannelsAsStereoPairs,
                             bool hideAdvancedOptionsWithButton);
    ~SmartAudioDeviceSelector() override;

    // Height = lowest child bottom (at least kLimit) + highest child top (at
    // most kLimit): the space below the controls equals the space above.
    void fitHeight();

    // The base lays out its controls and sizes itself to them; the fitted
    // height then replaces its own.
    void resized() override;

    static constexpr int kLimit = 100;  // pixels

protected:
    void deviceManagerChanged(juce::ChangeBroadcaster* source) override;

private:
    bool fitting = false;
};

}  // namespace qz
