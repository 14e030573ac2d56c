/*
 * Decides whether a point counts as a hit and where the centre of the reacting area lies. The
 * setters store a shape and switch the type to it, and both queries branch on that type. For
 * lookAndFeelArea they find the carrying component by a cross-cast and pass the question to its
 * look-and-feel, one step at most.
 */
#include "effects/gui/SettableHitArea.h"

namespace qz {
namespace {

// The look-and-feel of the component that carries this hit area, when that
// look-and-feel has a hit area of its own.
const SettableHitArea* areaOfLookAndFeel(const juce::Component* component)
{
    return component == nullptr ? nullptr
                                : dynamic_cast<const SettableHitArea*>(&component->getLookAndFeel());
}

juce::Point<float> localCentre(const juce::Component* component)
{
    return component == nullptr ? juce::Point<float>() : component->getLocalBounds().toFloat().getCentre();
}

}  // namespace

void SettableHitArea::setHitRectangle(juce::Rectangle<int> area) noexcept
{
    rectangle = area;
    type = rectangleArea;
}

void SettableHitArea::setHitCircle(juce::Point<float> centre, float radius) noexcept
{
    centreX = centre.x;
    centreY = centre.y;
    // Kept squared so the test needs no square root: radius 5 is stored as 25, and a point 3 and 4
    // away from the centre gives 9 + 16 = 25, still inside.
    radiusSquared = radius * radius;
    type = circleArea;
}

bool SettableHitArea::hitAreaContains(int x, int y) const
{
    if (type == lookAndFeelArea)
    {
        const auto* area = areaOfLookAndFeel(dynamic_cast<const juce::Component*>(this));
        return area == nullptr || area->ownAreaContains(x, y);
    }
    return ownAreaContains(x, y);
}

bool SettableHitArea::ownAreaContains(int x, int y) const noexcept
{
    switch (type)
    {
    case rectangleArea:
        // The right and bottom edges are outside: x = 10 with width 20 accepts 10 to 29.
        return x >= rectangle.getX() && y >= rectangle.getY() && x < rectangle.getX() + rectangle.getWidth()
               && y < rectangle.getY() + rectangle.getHeight();
    case circleArea:
    {
        const float dx = static_cast<float>(x) - centreX;
        const float dy = static_cast<float>(y) - centreY;
        return dx * dx + dy * dy <= radiusSquared;
    }
    default:
        // wholeComponent, a look-and-feel's own lookAndFeelArea and unknown types accept the
        // point.
        return true;
    }
}

juce::Point<float> SettableHitArea::getHitAreaCentre() const
{
    return centreFor(dynamic_cast<const juce::Component*>(this), true);
}

juce::Point<float> SettableHitArea::centreFor(const juce::Component* component, bool followLookAndFeel) const
{
    switch (type)
    {
    case wholeComponent:
        return localCentre(component);
    case rectangleArea:
        return rectangle.toFloat().getCentre();
    case circleArea:
        return {centreX, centreY};
    case lookAndFeelArea:
        if (!followLookAndFeel)
            return localCentre(component);
        // The widget is passed on, so a look-and-feel set to the whole component yields the
        // widget's centre; false prevents a second look-up.
        if (const auto* area = areaOfLookAndFeel(component))
            return area->centreFor(component, false);
        return localCentre(component);
    default:
        return {};
    }
}

}  // namespace qz
