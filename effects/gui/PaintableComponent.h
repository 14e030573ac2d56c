// A component whose painting can be handed to a delegate that it does not own.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class PaintableWithDelegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void paint(juce::Component& component, juce::Graphics& g) = 0;
    };

    virtual ~PaintableWithDelegate() = default;

    // Not owned; null paints the component's own way.
    void setPaintDelegate(Delegate* delegate) { paintDelegate = delegate; }
    Delegate* getPaintDelegate() const { return paintDelegate; }

protected:
    Delegate* paintDelegate = nullptr;
};

class PaintableComponent : public juce::Component, public PaintableWithDelegate
{
public:
    PaintableComponent() = default;
    explicit PaintableComponent(const juce::String& name) : juce::Component(name) {}

    void paint(juce::Graphics& g) override
    {
        if (paintDelegate != nullptr)
            paintDelegate->paint(*this, g);
        else
            juce::Component::paint(g);
    }
};

} // namespace qz
