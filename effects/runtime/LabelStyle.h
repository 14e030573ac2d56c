// A label's look as one value, the labels made from it, and two component
// bounds helpers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace qz {

struct LabelStyle
{
    // juce::Justification flags: centred-left (left 1 + vertically centred 32).
    int justification = juce::Justification::centredLeft;
    juce::Font font;
    float minimumHorizontalScale = 1.0f;
    bool editable = false;
    juce::BorderSize<int> border{ 0 };
    // JUCE colour identifier → colour, set on the label in this order.
    std::map<int, juce::Colour> colours;
    // Not owned; none when null.
    juce::LookAndFeel* lookAndFeel = nullptr;
};

// A new label with the name and text, styled: justification, editable on
// single and double click, font, border, minimum horizontal scale, every
// colour of the map, then the look-and-feel when the style has one.
std::unique_ptr<juce::Label> createLabel(const juce::String& componentName, const juce::String& text,
                                         const LabelStyle& style);
// The same with no text.
std::unique_ptr<juce::Label> createLabel(const juce::String& componentName, const LabelStyle& style);

void setHeightKeepingWidth(juce::Component& component, int height);

// With animate: moves the component to the bounds over `milliseconds`, alpha
// kept, unless the animator already heads there. Without: cancels a running
// animation where it stands and sets the bounds at once. Without an animator,
// the desktop's animator is used.
void setBoundsAnimated(juce::Component& component, juce::Rectangle<int> bounds, bool animate,
                       juce::ComponentAnimator* animator, int milliseconds, bool useProxyComponent,
                       double startSpeed, double endSpeed);

}  // namespace qz
