#include "effects/gui/ParameterAddress.h"

#include <type_traits>

namespace qz {
namespace {

const juce::Identifier kEffectHandle("qz_effectHandle");
const juce::Identifier kParameterName("qz_parameterName");
const juce::Identifier kControlType("qz_controlType");
const juce::Identifier kRadioIndex("qz_radioIndex");
const juce::Identifier kEventValue("qz_eventValue");
const juce::String kNameSeparator(";");

// Converts the value under the key into `out`; false, `out` untouched, when
// the key is absent.
template <typename T>
bool readProperty(T& out, const juce::Component& component, const juce::Identifier& key)
{
    const juce::var* value = component.getProperties().getVarPointer(key);
    if (value == nullptr)
        return false;
    if constexpr (std::is_same_v<T, juce::String>)
        out = value->toString();
    else
        out = static_cast<T>(*value);
    return true;
}

}  // namespace

ParamPath toParameterPath(const ParameterAddress& address, juce::juce_wchar separator)
{
    ParamPath path(juce::String::charToString(separator));
    path.appendInt(address.effectHandle);
    path.append(address.parameterName);
    return path;
}

bool fromParameterPath(ParameterAddress& address, const ParamPath& path, int index)
{
    if (index < 0 || path.size() < index + 2)
        return false;
    address.effectHandle = path.part(index).getIntValue();
    address.parameterName = path.part(index + 1);
    return true;
}

void setParameterAddress(const ParameterAddress& address, juce::Component& component)
{
    auto& properties = component.getProperties();
    properties.set(kEffectHandle, address.effectHandle);
    properties.set(kParameterName, address.parameterName);
}

bool getParameterAddress(ParameterAddress& address, const juce::Component& component)
{
    const auto& properties = component.getProperties();
    const juce::var* handle = properties.getVarPointer(kEffectHandle);
    const juce::var* name = properties.getVarPointer(kParameterName);
    if (handle == nullptr || name == nullptr)
        return false;
    address.effectHandle = static_cast<int>(*handle);
    address.parameterName = name->toString();
    return true;
}

void setControlType(const juce::String& type, juce::Component& component)
{
    component.getProperties().set(kControlType, type);
}

bool getControlType(juce::String& type, const juce::Component& component)
{
    return readProperty(type, component, kControlType);
}

void setRadioIndex(int index, juce::Component& component)
{
    component.getProperties().set(kRadioIndex, index);
}

bool getRadioIndex(int& index, const juce::Component& component)
{
    return readProperty(index, component, kRadioIndex);
}

void setEventValue(float value, juce::Component& component)
{
    component.getProperties().set(kEventValue, value);
}

bool getEventValue(float& value, const juce::Component& component)
{
    return readProperty(value, component, kEventValue);
}

juce::String makeControlName(const juce::String& type, const ParameterAddress& address)
{
    ParamPath path(kNameSeparator);
    path.append(type);
    path.appendInt(address.effectHandle);
    path.append(address.parameterName);
    return path.toString();
}

juce::String makeRadioButtonName(int stepIndex, const ParameterAddress& address)
{
    ParamPath path(kNameSeparator);
    path.append(controlType::radio);
    path.appendInt(address.effectHandle);
    path.append(address.parameterName);
    path.appendInt(stepIndex);
    return path.toString();
}

}  // namespace qz
