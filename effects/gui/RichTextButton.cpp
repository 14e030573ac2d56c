/*
 * Builds text buttons from a plain label or from a settings record, and narrows mouse hits to the
 * button's hit area.
 */
#include "effects/gui/RichTextButton.h"

namespace qz {

RichTextButton::RichTextButton(const juce::String& componentName, const juce::String& buttonText)
    : juce::TextButton(componentName)
{
    setButtonText(buttonText);
}

RichTextButton::RichTextButton(const juce::String& componentName, const Settings& settings)
    : juce::TextButton(componentName)
{
    setButtonText({});
    auto& properties = getProperties();
    for (int i = settings.properties.size(); --i >= 0;)
        properties.set(settings.properties.getName(i), *settings.properties.getVarPointerAt(i));
    setClickingTogglesState(settings.clickingTogglesState);
    setRadioGroupId(settings.radioGroupId, juce::sendNotification);
    // Null leaves the button with the look-and-feel it inherits; a given one is not owned and must
    // outlive its use here.
    if (settings.lookAndFeel != nullptr)
        setLookAndFeel(settings.lookAndFeel);
    for (const auto& [id, colour] : settings.colours)
        setColour(id, colour);
    setWantsKeyboardFocus(settings.wantsKeyboardFocus);
}

std::unique_ptr<RichTextButton> RichTextButton::create(const juce::String& componentName, const Settings& settings)
{
    return std::make_unique<RichTextButton>(componentName, settings);
}

bool RichTextButton::hitTest(int x, int y)
{
    // Both tests must pass, so a button told to ignore mouse clicks stays unhittable even where
    // the area contains the point.
    return juce::TextButton::hitTest(x, y) && hitAreaContains(x, y);
}

}  // namespace qz
