// Moves the parameters of several slider carers together while the user drags
// one of them: linked by a switch parameter or by holding a modifier
// combination, in one of four modes.
#pragma once

#include "effects/gui/ParameterAddress.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qz {

class ParameterSliderCarer;
class PluginCore;

class CaredSlidersLinker : public juce::Slider::Listener
{
public:
    enum Mode : int
    {
        sameValue = 0,
        invertedValue = 1,
        sameOffset = 2,
        mirroredOffset = 3,
    };

    CaredSlidersLinker() = default;
    ~CaredSlidersLinker() override;
    CaredSlidersLinker(const CaredSlidersLinker&) = delete;
    CaredSlidersLinker& operator=(const CaredSlidersLinker&) = delete;

    // An on/off parameter that links the sliders while it is on.
    void setLinkParameter(PluginCore* core, const ParameterAddress& address);
    // juce::ModifierKeys flags that link the sliders while held exactly;
    // mouse buttons do not count. 0: none.
    void setLinkModifiers(int modifierFlags);
    void setLinkMode(int mode) { linkMode = mode; }
    int getLinkMode() const noexcept { return linkMode; }

    // Ignores a carer already in the list.
    void addSliderCarer(ParameterSliderCarer& carer);

    bool isLinkActive() const;
    bool isLinkedDragRunning() const noexcept { return masterIndex >= 0; }

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

private:
    struct Entry
    {
        ParameterSliderCarer* carer;   // not owned
        float startValue = -1.0f;      // normalized; -1 while no drag runs
    };

    int indexOf(const juce::Slider* slider) const;
    void beginLinkedDrag(const juce::Slider* master);
    void endLinkedDrag();

    PluginCore* linkCore = nullptr;   // not owned
    ParameterAddress linkAddress;
    int linkModifiers = 0;
    int linkMode = sameValue;
    std::vector<Entry> entries;
    int masterIndex = -1;
};

}  // namespace qz
