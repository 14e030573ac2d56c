// The part of a widget, or of the look-and-feel that draws it, that reacts to
// the mouse: the whole component, a rectangle or a circle, or whatever the
// component's look-and-feel says. A mix-in for widgets and look-and-feels.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class SettableHitArea
{
public:
    enum Type
    {
        wholeComponent = 0,
        lookAndFeelArea = 1,   // on a look-and-feel itself: the whole component
        rectangleArea = 2,
        circleArea = 3
    };

    virtual ~SettableHitArea() = default;

    void setHitAreaType(int newType) noexcept { type = newType; }
    int getHitAreaType() const noexcept { return type; }
    // Component coordinates; the type becomes rectangleArea.
    void setHitRectangle(juce::Rectangle<int> area) noexcept;
    // Component coordinates; the type becomes circleArea.
    void setHitCircle(juce::Point<float> centre, float radius) noexcept;

    juce::Rectangle<int> getHitRectangle() const noexcept { return rectangle; }
    float getHitRadiusSquared() const noexcept { return radiusSquared; }

    // Whether the point (component coordinates) lies in the area. A widget of
    // type lookAndFeelArea asks its look-and-feel's area when the
    // look-and-feel is a SettableHitArea.
    bool hitAreaContains(int x, int y) const;

    // The area's centre in component coordinates; the component's centre for
    // the whole component; (0, 0) for an unknown type.
    juce::Point<float> getHitAreaCentre() const;

private:
    // The test of this area alone; a look-and-feel's own lookAndFeelArea
    // means the whole component.
    bool ownAreaContains(int x, int y) const noexcept;
    juce::Point<float> centreFor(const juce::Component* component, bool followLookAndFeel) const;

    int type = lookAndFeelArea;
    juce::Rectangle<int> rectangle;
    float centreX = 0.0f, centreY = 0.0f;
    float radiusSquared = 0.0f;
};

}  // namespace qz
