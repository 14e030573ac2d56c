// Device selector that fits its height to its controls.
#include "effects/gui/SmartAudioDeviceSelector.h"

#include <limits>

namespace qz {

SmartAudioDeviceSelector::SmartAudioDeviceSelector(juce::AudioDeviceManager& manager, int minAudioInputChannels,
                                                   int maxAudioInputChannels, int minAudioOutputChannels,
                                                   int maxAudioOutputChannels, bool showMidiInputOptions,
                                                   bool showMidiOutputSelector, bool showChannelsAsStereoPairs,
                                                   bool hideAdvancedOptionsWithButton)
    : juce::AudioDeviceSelectorComponent(manager, minAudioInputChannels, maxAudioInputChannels,
                                         minAudioOutputChannels, maxAudioOutputChannels, showMidiInputOptions,
                                         showMidiOutputSelector, showChannelsAsStereoPairs,
                                         hideAdvancedOptionsWithButton)
{
    // Registered after the base, so the base refreshes its controls first.
    deviceManager.addChangeListener(static_cast<DummyChangeListener*>(this));
    // Members are initialised by now, so a resized() call triggered here runs this class's
    // override and sees the guard.
    fitHeight();
}

SmartAudioDeviceSelector::~SmartAudioDeviceSelector()
{
    // JUCE's selector is a ChangeListener too, so the cast names the same listener that the
    // constructor registered.
    deviceManager.removeChangeListener(static_cast<DummyChangeListener*>(this));
}

void SmartAudioDeviceSelector::deviceManagerChanged(juce::ChangeBroadcaster*)
{
    fitHeight();
}

void SmartAudioDeviceSelector::fitHeight()
{
    // Controls from y = 15 down to 240 give a height of 240 + 15 = 255; with no children the two
    // starting values give 200.
    int bottom = kLimit;
    int top = kLimit;
    for (auto* child : getChildren())
    {
        bottom = std::max(bottom, child->getBottom());
        top = std::min(top, child->getY());
    }
    // setSize calls resized() at once when the height changes. With the flag set that call returns
    // early; without it, layout and fitting would call each other again.
    const juce::ScopedValueSetter<bool> guard(fitting, true);
    setSize(getWidth(), bottom + top);
}

void SmartAudioDeviceSelector::resized()
{
    // Our own height change: the controls stay where they are.
    if (fitting)
        return;
    juce::AudioDeviceSelectorComponent::resized();
    fitHeight();
}

}  // namespace qz
