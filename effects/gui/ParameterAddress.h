// A parameter named by the effect that owns it, and the "qz_" component
// properties that bind a widget to it without subclassing the widget.
#pragma once

#include "effects/runtime/ParamPath.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

struct ParameterAddress
{
    ParameterAddress() = default;
    ParameterAddress(int handle, const juce::String& name) : effectHandle(handle), parameterName(name) {}
    explicit ParameterAddress(const juce::String& name) : parameterName(name) {}

    ParameterAddress withSuffix(const juce::String& suffix) const { return { effectHandle, parameterName + suffix }; }
    ParameterAddress withName(const juce::String& name) const { return { effectHandle, name }; }

    // An empty name stands for no parameter.
    bool isNone() const { return parameterName.isEmpty(); }

    bool operator==(const ParameterAddress& other) const
    {
        return effectHandle == other.effectHandle && parameterName == other.parameterName;
    }
    bool operator!=(const ParameterAddress& other) const { return ! (*this == other); }
    // By handle, then by name.
    bool operator<(const ParameterAddress& other) const
    {
        if (effectHandle != other.effectHandle)
            return effectHandle < other.effectHandle;
        return parameterName < other.parameterName;
    }

    int effectHandle = 0;
    juce::String parameterName;
};

// Control types written under "qz_controlType".
namespace controlType {
inline constexpr const char* slider = "pSlider";
inline constexpr const char* button = "pButton";
inline constexpr const char* tally = "pTally";
inline constexpr const char* switchControl = "pSwitch";
inline constexpr const char* syncSwitch = "pSyncSwitch";
inline constexpr const char* radio = "pRadio";
inline constexpr const char* display = "pDisplay";
inline constexpr const char* editor = "pEditor";
inline constexpr const char* tap = "pTap";
inline constexpr const char* combo = "pCombo";
inline constexpr const char* sprite = "pSprite";
}  // namespace controlType

// Two parts: the handle in decimal, then the name.
ParamPath toParameterPath(const ParameterAddress& address, juce::juce_wchar separator);
// Handle from part `index`, name from part index + 1; false (address
// untouched) when the path has fewer parts.
bool fromParameterPath(ParameterAddress& address, const ParamPath& path, int index);

void setParameterAddress(const ParameterAddress& address, juce::Component& component);
// False, address untouched, unless both the handle and the name are there.
bool getParameterAddress(ParameterAddress& address, const juce::Component& component);
void setControlType(const juce::String& type, juce::Component& component);
bool getControlType(juce::String& type, const juce::Component& component);
void setRadioIndex(int index, juce::Component& component);
bool getRadioIndex(int& index, const juce::Component& component);
void setEventValue(float value, juce::Component& component);
bool getEventValue(float& value, const juce::Component& component);

// "pSlider;7;gain"
juce::String makeControlName(const juce::String& type, const ParameterAddress& address);
// "pRadio;7;gain;2"
juce::String makeRadioButtonName(int stepIndex, const ParameterAddress& address);

}  // namespace qz
