// A juce::TextButton made from a settings record, with a hit area (by default
// its look-and-feel's). Message thread only.
#pragma once

#include "effects/gui/SettableHitArea.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace qz {

class RichTextButton : public juce::TextButton, public SettableHitArea
{
public:
    struct Settings
    {
        bool clickingTogglesState = false;
        juce::LookAndFeel* lookAndFeel = nullptr;   // not owned
        int radioGroupId = 0;
        std::map<int, juce::Colour> colours;
        juce::NamedValueSet properties;
        bool wantsKeyboardFocus = false;
    };

    RichTextButton(const juce::String& componentName, const juce::String& buttonText);
    RichTextButton(const juce::String& componentName, const Settings& settings);

    static std::unique_ptr<RichTextButton> create(const juce::String& componentName, const Settings& settings);

    bool hitTest(int x, int y) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RichTextButton)
};

}  // namespace qz
