// Shows a set of components when one mouse trigger fires and hides them, with
// a fade, when another fires. The owner attaches it as a mouse listener to
// the components (or the desktop) whose events drive the triggers. Message
// thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace qz {

class AutoHideManager : public juce::MouseListener
{
public:
    enum Mode
    {
        none = 0,
        mouseDownInside = 1,
        mouseUpInside = 2,
        mouseInside = 3,
        mouseOutside = 4
    };

    struct Trigger
    {
        int mode = none;
        // Not owned; a deleted component never fires its trigger.
        juce::Component::SafePointer<juce::Component> component;
        // Whether a component was given (a mouse-down trigger without one
        // fires on any mouse-down).
        bool hasComponent = false;
        // Where "inside" is, in the component's coordinates; absent: the
        // component itself.
        std::unique_ptr<juce::RectangleList<int>> areas;

        // Whether the point (in the trigger component's coordinates) is
        // inside.
        bool contains(juce::Point<int> point) const;
    };

    AutoHideManager(bool initiallyShown, int defaultFadeMs);
    ~AutoHideManager() override = default;

    // Inserts or updates; the component is not owned.
    void addComponent(juce::Component* component, int fadeMs);
    void addComponent(juce::Component* component);
    void removeComponent(juce::Component* component);
    // Of a managed component only.
    void setFadeTime(juce::Component* component, int fadeMs);
    void setFadeTimeForAll(int fadeMs);
    // -1 for a component that is not managed.
    int getFadeTime(juce::Component* component) const;

    // Each replaces the show trigger (show true) or the hide trigger (false).
    void setMouseDownTrigger(bool show);   // any mouse-down
    void setMouseDownTrigger(bool show, juce::Component* component);
    void setMouseDownTrigger(bool show, juce::Component* component, juce::Rectangle<int> area);
    void setMouseDownTrigger(bool show, juce::Component* component, const juce::RectangleList<int>& areas);
    void setMouseUpTrigger(bool show, juce::Component* component);
    void setMouseUpTrigger(bool show, juce::Component* component, juce::Rectangle<int> area);
    void setMouseUpTrigger(bool show, juce::Component* component, const juce::RectangleList<int>& areas);
    void setMouseInsideTrigger(bool show, juce::Component* component);
    void setMouseInsideTrigger(bool show, juce::Component* component, juce::Rectangle<int> area);
    void setMouseInsideTrigger(bool show, juce::Component* component, const juce::RectangleList<int>& areas);
    void setMouseOutsideTrigger(bool show, juce::Component* component);
    void setMouseOutsideTrigger(bool show, juce::Component* component, juce::Rectangle<int> area);
    void setMouseOutsideTrigger(bool show, juce::Component* component, const juce::RectangleList<int>& areas);
    void clearTrigger(bool show);
    const Trigger& getTrigger(bool show) const noexcept { return show ? showTrigger : hideTrigger; }

    // Switching one on switches the other off and shows (hides) every
    // managed component at once; later triggers still act.
    void setAlwaysShown(bool on);
    void setAlwaysHidden(bool on);

    bool isShown() const noexcept { return shown; }

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    struct Managed
    {
        juce::Component::SafePointer<juce::Component> component;
        int fadeMs = 0;
    };

    void setTrigger(bool show, int mode, juce::Component* component, std::unique_ptr<juce::RectangleList<int>> areas);
    const Trigger& activeTrigger() const noexcept { return shown ? hideTrigger : showTrigger; }
    void movement(const juce::MouseEvent& event);
    void button(const juce::MouseEvent& event, int mode);
    void fire();
    void showAll();
    void hideAll();

    int defaultFadeMs;
    std::map<juce::Component*, Managed> managed;
    Trigger showTrigger, hideTrigger;
    bool alwaysShown = false, alwaysHidden = false;
    bool shown;
};

}  // namespace qz
