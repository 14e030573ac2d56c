// Watches the mouse anywhere on the desktop and tells its listeners when the
// pointer enters or leaves the region that a set of components forms,
// optionally after a delay (the pointer must still be on the same side when
// it has passed). Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class MouseRegion : public juce::MouseListener, public juce::MultiTimer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void regionEntered(MouseRegion* region) = 0;
        virtual void regionExited(MouseRegion* region) = 0;
    };

    struct AreaOptions
    {
        bool requireShowing = false;
        bool requireEnabled = false;
        bool includeChildren = false;
    };

    // Timer ids: a pending announcement of entering, of leaving.
    enum TimerId
    {
        enterTimer = 0,
        exitTimer = 1
    };

    // Listens to the desktop's mouse from construction to destruction.
    explicit MouseRegion(const juce::String& name);
    ~MouseRegion() override;

    // The component is watched through a weak reference: once deleted it no
    // longer counts.
    void addArea(juce::Component* component, AreaOptions options);
    void setEnterDelay(int milliseconds) { enterDelayMs = milliseconds; }
    void setExitDelay(int milliseconds) { exitDelayMs = milliseconds; }
    // Not owned; the last added hears first.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    const juce::String& getName() const noexcept { return name; }
    // The state last announced.
    bool isInside() const noexcept { return inside; }
    // Whether the screen point lies in the region now.
    bool contains(juce::Point<int> screenPosition) const;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void timerCallback(int timerId) override;

private:
    struct RegionArea
    {
        juce::WeakReference<juce::Component> component;
        AreaOptions options;
    };

    void update(bool allowDelays);
    void announce(bool nowInside);

    juce::String name;
    juce::Array<RegionArea> areas;
    bool inside = false;
    juce::Array<Listener*> listeners;
    int enterDelayMs = 0, exitDelayMs = 0;
};

}  // namespace qz
