/*
 * Shows or hides a set of components together when mouse events match a trigger. Two triggers are
 * stored, one for showing and one for hiding; the setter overloads all end in setTrigger(), which
 * replaces one of them whole. Mouse callbacks go to movement() or button(), which test the active
 * trigger and call fire() to flip the state. The shown flag is the state of the whole group, while
 * fade times are kept per component.
 */
#include "effects/gui/AutoHideManager.h"

namespace qz {

// The point is relative to the trigger component. Given areas replace the component's own shape
// entirely, and an empty list contains no point.
bool AutoHideManager::Trigger::contains(juce::Point<int> point) const
{
    if (areas != nullptr)
        return areas->containsPoint(point);
    if (component == nullptr)
        return false;
    // Button modes compare with the plain bounds, while the other modes ask JUCE's contains(),
    // which also respects the component's hit test. For a width of 100, x from 0 to 99 counts as
    // inside.
    if (mode == mouseDownInside || mode == mouseUpInside)
        return point.x >= 0 && point.y >= 0 && point.x < component->getWidth() && point.y < component->getHeight();
    return component->contains(point);
}

// Only records the starting state; no component's visibility is touched until the first showAll()
// or hideAll().
AutoHideManager::AutoHideManager(bool initiallyShown, int defaultFade)
    : defaultFadeMs(defaultFade), shown(initiallyShown)
{
}

void AutoHideManager::addComponent(juce::Component* component, int fadeMs)
{
    // Adding a component again replaces its fade time. Its visibility stays as it is until the
    // group is next shown or hidden.
    if (component != nullptr)
        managed[component] = {component, fadeMs};
}

void AutoHideManager::addComponent(juce::Component* component)
{
    addComponent(component, defaultFadeMs);
}

void AutoHideManager::removeComponent(juce::Component* component)
{
    managed.erase(component);
}

void AutoHideManager::setFadeTime(juce::Component* component, int fadeMs)
{
    // Looks the component up without inserting, so an unknown one is ignored and not added to the
    // group.
    if (const auto found = managed.find(component); found != managed.end())
        found->second.fadeMs = fadeMs;
}

void AutoHideManager::setFadeTimeForAll(int fadeMs)
{
    for (auto& entry : managed)
        entry.second.fadeMs = fadeMs;
}

int AutoHideManager::getFadeTime(juce::Component* component) const
{
    const auto found = managed.find(component);
    // −1 means not managed, which differs from 0, a managed component that hides without a fade.
    return found != managed.end() ? found->second.fadeMs : -1;
}

void AutoHideManager::setTrigger(bool show, int mode, juce::Component* component,
                                 std::unique_ptr<juce::RectangleList<int>> areas)
{
    Trigger& trigger = show ? showTrigger : hideTrigger;
    trigger.mode = mode;
    trigger.component = component;
    // Remembers that a component was given. If it is gone later, button() can tell this from a
    // trigger set without one: the first no longer fires, the second fires on a click anywhere.
    trigger.hasComponent = component != nullptr;
    trigger.areas = std::move(areas);
}

namespace {

// The list exists even for an empty rectangle, so contains() uses it and does not fall back to the
// component's shape.
std::unique_ptr<juce::RectangleList<int>> listOf(juce::Rectangle<int> area)
{
    auto list = std::make_unique<juce::RectangleList<int>>();
    list->addWithoutMerging(area);   // an empty rectangle gives an empty list
    return list;
}

std::unique_ptr<juce::RectangleList<int>> listOf(const juce::RectangleList<int>& areas)
{
    // The trigger keeps its own copy, so the caller may change or destroy its list afterwards.
    return std::make_unique<juce::RectangleList<int>>(areas);
}

}  // namespace

// Without a component there is no position test, so any press that reaches this listener fires the
// trigger.
void AutoHideManager::setMouseDownTrigger(bool show)
{
    setTrigger(show, mouseDownInside, nullptr, nullptr);
}
void AutoHideManager::setMouseDownTrigger(bool show, juce::Component* component)
{
    setTrigger(show, mouseDownInside, component, nullptr);
}
void AutoHideManager::setMouseDownTrigger(bool show, juce::Component* component, juce::Rectangle<int> area)
{
    setTrigger(show, mouseDownInside, component, listOf(area));
}
void AutoHideManager::setMouseDownTrigger(bool show, juce::Component* component,
                                          const juce::RectangleList<int>& areas)
{
    setTrigger(show, mouseDownInside, component, listOf(areas));
}
void AutoHideManager::setMouseUpTrigger(bool show, juce::Component* component)
{
    setTrigger(show, mouseUpInside, component, nullptr);
}
void AutoHideManager::setMouseUpTrigger(bool show, juce::Component* component, juce::Rectangle<int> area)
{
    setTrigger(show, mouseUpInside, component, listOf(area));
}
void AutoHideManager::setMouseUpTrigger(bool show, juce::Component* component, const juce::RectangleList<int>& areas)
{
    setTrigger(show, mouseUpInside, component, listOf(areas));
}
// Movement triggers need a component as the origin for the pointer position; with null, movement()
// ignores them.
void AutoHideManager::setMouseInsideTrigger(bool show, juce::Component* component)
{
    setTrigger(show, mouseInside, component, nullptr);
}
void AutoHideManager::setMouseInsideTrigger(bool show, juce::Component* component, juce::Rectangle<int> area)
{
    setTrigger(show, mouseInside, component, listOf(area));
}
void AutoHideManager::setMouseInsideTrigger(bool show, juce::Component* component,
                                            const juce::RectangleList<int>& areas)
{
    setTrigger(show, mouseInside, component, listOf(areas));
}
void AutoHideManager::setMouseOutsideTrigger(bool show, juce::Component* component)
{
    setTrigger(show, mouseOutside, component, nullptr);
}
// Outside refers to the area, so a pointer still within the component but off the rectangle fires
// too.
void AutoHideManager::setMouseOutsideTrigger(bool show, juce::Component* component, juce::Rectangle<int> area)
{
    setTrigger(show, mouseOutside, component, listOf(area));
}
void AutoHideManager::setMouseOutsideTrigger(bool show, juce::Component* component,
                                             const juce::RectangleList<int>& areas)
{
    setTrigger(show, mouseOutside, component, listOf(areas));
}

void AutoHideManager::clearTrigger(bool show)
{
    // The mode none matches neither the movement nor the button checks, so this direction stops
    // reacting to the mouse.
    setTrigger(show, none, nullptr, nullptr);
}

void AutoHideManager::setAlwaysShown(bool on)
{
    // Repeating the current setting does nothing, so it does not show the group again.
    if (on == alwaysShown)
        return;
    alwaysShown = on;
    if (on)
    {
        // The two overrides exclude each other, so turning one on clears the other. Turning one
        // off leaves the components as they are until something else changes them.
        alwaysHidden = false;
        showAll();
    }
}

void AutoHideManager::setAlwaysHidden(bool on)
{
    if (on == alwaysHidden)
        return;
    alwaysHidden = on;
    if (on)
    {
        alwaysShown = false;
        hideAll();
    }
}

void AutoHideManager::movement(const juce::MouseEvent& event)
{
    const Trigger& trigger = activeTrigger();
    if ((trigger.mode != mouseInside && trigger.mode != mouseOutside) || trigger.component == nullptr)
        return;
    // The event may come from another component, so its position is converted to the trigger
    // component's coordinates first.
    const bool inside = trigger.contains(event.getEventRelativeTo(trigger.component).getPosition());
    // One comparison serves both modes: mouseInside fires when the point is inside, mouseOutside
    // when it is not.
    if (inside == (trigger.mode == mouseInside))
        fire();
}

void AutoHideManager::button(const juce::MouseEvent& event, int mode)
{
    const Trigger& trigger = activeTrigger();
    if (trigger.mode != mode)
        return;
    if (trigger.hasComponent
        && (trigger.component == nullptr
            || !trigger.contains(event.getEventRelativeTo(trigger.component).getPosition())))
        return;
    fire();
}

void AutoHideManager::mouseMove(const juce::MouseEvent& event)
{
    movement(event);
}

void AutoHideManager::mouseEnter(const juce::MouseEvent& event)
{
    movement(event);
}

void AutoHideManager::mouseExit(const juce::MouseEvent& event)
{
    // Outside triggers depend on this: once the pointer has left a component, that component gets
    // no more move events to test.
    movement(event);
}

void AutoHideManager::mouseDown(const juce::MouseEvent& event)
{
    button(event, mouseDownInside);
}

void AutoHideManager::mouseUp(const juce::MouseEvent& event)
{
    button(event, mouseUpInside);
}

void AutoHideManager::fire()
{
    // The direction follows the current state and not the kind of trigger that matched.
    if (shown)
        hideAll();
    else
        showAll();
}

void AutoHideManager::showAll()
{
    for (auto& [key, entry] : managed)
        if (auto* component = entry.component.getComponent())
        {
            component->setVisible(true);
            // A fade-out can leave the alpha at zero, so making the component visible would not be
            // enough to bring it back.
            component->setAlpha(1.0f);
        }
    shown = true;
}

void AutoHideManager::hideAll()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (auto& [key, entry] : managed)
        if (auto* component = entry.component.getComponent())
        {
            // The pointer is null for a component deleted since it was added, and such entries are
            // skipped. A fade time below 1 ms hides at once.
            if (entry.fadeMs < 1)
                component->setVisible(false);
            else
                animator.fadeOut(component, entry.fadeMs);   // ends invisible
        }
    // Set while fades may still be running, so the next mouse event already finds the group
    // hidden.
    shown = false;
}

}  // namespace qz
