#include "ParameterAddress.h"

namespace qz {
namespace {

const juce::Identifier kEffectHandle("qz_effectHandle");
const juce::Identifier kParameterName("qz_parameterName");
const juce::Identifier kControlType("qz_controlType");
const juce::Identifier kRadioIndex("qz_radioIndex");
const juce::Identifier kEventValue("qz_eventValue");
const juce::String kNameSeparator(";");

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
    const juce::var* value = component.getProperties().getVarPointer(kControlType);
    if (value == nullptr)
        return false;
    type = value->toString();
    return true;
}

void setRadioIndex(int index, juce::Component& component)
{
    component.getProperties().set(kRadioIndex, index);
}

bool getRadioIndex(int& index, const juce::Component& component)
{
    const juce::var* value = component.getProperties().getVarPointer(kRadioIndex);
    if (value == nullptr)
        return false;
    index = static_cast<int>(*value);
    return true;
}

void setEventValue(float value, juce::Component& component)
{
    component.getProperties().set(kEventValue, value);
}

bool getEventValue(float& value, const juce::Component& component)
{
    const juce::var* stored = component.getProperties().getVarPointer(kEventValue);
    if (stored == nullptr)
        return false;
    value = static_cast<float>(*stored);
    return true;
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
