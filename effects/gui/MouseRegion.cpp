#include "effects/gui/MouseRegion.h"

namespace qz {

MouseRegion::MouseRegion(const juce::String& regionName) : name(regionName)
{
    juce::Desktop::getInstance().addGlobalMouseListener(this);
}

MouseRegion::~MouseRegion()
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    stopTimer(enterTimer);
    stopTimer(exitTimer);
}

void MouseRegion::addArea(juce::Component* component, AreaOptions options)
{
    if (component != nullptr)
        areas.add({component, options});
}

void MouseRegion::addListener(Listener* listener)
{
    listeners.addIfNotAlreadyThere(listener);
}

void MouseRegion::removeListener(Listener* listener)
{
    listeners.removeFirstMatchingValue(listener);
}

bool MouseRegion::contains(juce::Point<int> screenPosition) const
{
    for (const auto& area : areas)
    {
        juce::Component* component = area.component.get();
        if (component == nullptr)
            continue;
        if (area.options.requireShowing && !component->isShowing())
            continue;
        if (area.options.requireEnabled && !component->isEnabled())
            continue;
        if (component->reallyContains(component->getLocalPoint(nullptr, screenPosition),
                                      area.options.includeChildren))
            return true;
    }
    return false;
}

void MouseRegion::update(bool allowDelays)
{
    const auto position = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const bool nowInside = contains({static_cast<int>(position.x), static_cast<int>(position.y)});
    // A pending announcement of the other side is void.
    stopTimer(nowInside ? exitTimer : enterTimer);
    if (nowInside == inside)
        return;
    const int delay = nowInside ? enterDelayMs : exitDelayMs;
    const int timer = nowInside ? enterTimer : exitTimer;
    if (allowDelays && delay > 0)
    {
        if (!isTimerRunning(timer))
            startTimer(timer, delay);
        return;
    }
    announce(nowInside);
}

void MouseRegion::announce(bool nowInside)
{
    inside = nowInside;
    for (int i = listeners.size(); --i >= 0;)
    {
        // A listener may remove itself (or others) while hearing.
        if (i >= listeners.size())
            continue;
        if (nowInside)
            listeners.getUnchecked(i)->regionEntered(this);
        else
            listeners.getUnchecked(i)->regionExited(this);
    }
}

void MouseRegion::mouseMove(const juce::MouseEvent&)
{
    update(true);
}

void MouseRegion::mouseUp(const juce::MouseEvent&)
{
    update(true);
}

void MouseRegion::timerCallback(int timerId)
{
    // One look when the delay has passed, not one every period after it.
    stopTimer(timerId);
    update(false);
}

}  // namespace qz
