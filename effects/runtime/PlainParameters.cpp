#include "effects/runtime/PlainParameters.h"

#include "effects/runtime/ParameterValueText.h"

#include <cmath>

namespace qz {

// ---------------------------------------------------------------- constant

ConstantParameter::ConstantParameter(const juce::String& name, int engineIndex, float value_)
    : Parameter(-1, name, {}, {}, engineIndex, false), value(value_)
{
}

std::unique_ptr<Parameter> ConstantParameter::clone() const
{
    return std::make_unique<ConstantParameter>(*this);
}

// ---------------------------------------------------------------- float

FloatParameter::FloatParameter(int automationIndex, const juce::String& name, const juce::String& label,
                               float defaultValue_, const juce::String& unit_, const juce::String& tooltip)
    : FloatParameter(automationIndex, name, label, -1, defaultValue_, unit_, tooltip)
{
}

FloatParameter::FloatParameter(int automationIndex, const juce::String& name, const juce::String& label,
                               int engineIndex, float defaultValue_, const juce::String& unit_,
                               const juce::String& tooltip)
    : Parameter(automationIndex, name, label, tooltip, engineIndex, true),
      unit(unit_),
      defaultValue(defaultValue_),
      currentValue(defaultValue_)
{
}

std::unique_ptr<Parameter> FloatParameter::clone() const
{
    return std::make_unique<FloatParameter>(*this);
}

bool FloatParameter::storeUserValue(float value)
{
    const bool changed = !(value == currentValue);
    if (changed)
        currentValue = value;
    return changed;
}

bool FloatParameter::setUserValue(float value)
{
    return storeUserValue(value);
}

void FloatParameter::getValueText(bool withUnit, juce::String& text) const
{
    // A plain float has no normalized value: -1 keeps the Q units' end names
    // from showing.
    text = formatParameterValueText(currentValue, -1.0f, unit, withUnit);
}

void FloatParameter::getUnit(juce::String& text) const
{
    text = unit;
}

// ---------------------------------------------------------------- bool

BoolParameter::BoolParameter(int automationIndex, const juce::String& name, const juce::String& label,
                             bool defaultState_, const juce::String& offText_, const juce::String& onText_,
                             const juce::String& tooltip)
    : BoolParameter(automationIndex, name, label, -1, defaultState_, offText_, onText_, tooltip)
{
}

BoolParameter::BoolParameter(int automationIndex, const juce::String& name, const juce::String& label,
                             int engineIndex, bool defaultState_, const juce::String& offText_,
                             const juce::String& onText_, const juce::String& tooltip)
    : Parameter(automationIndex, name, label, tooltip, engineIndex, true),
      offText(offText_),
      onText(onText_),
      defaultState(defaultState_),
      currentState(defaultState_)
{
}

std::unique_ptr<Parameter> BoolParameter::clone() const
{
    return std::make_unique<BoolParameter>(*this);
}

bool BoolParameter::setBoolValue(bool value)
{
    const bool changed = value != currentState;
    currentState = value;
    return changed;
}

bool BoolParameter::setNormalizedValue(float value)
{
    return setBoolValue(value >= 0.5f);
}

bool BoolParameter::setUserValue(float value)
{
    return setBoolValue(value >= 0.5f);
}

bool BoolParameter::setIndex(int index)
{
    return setBoolValue(index != 0);
}

void BoolParameter::getValueText(bool, juce::String& text) const
{
    text = currentState ? onText : offText;
}

void BoolParameter::getStepText(int index, juce::String& text) const
{
    text = index == 1 ? onText : offText;
}

// ---------------------------------------------------------------- discrete

DiscreteParameter::DiscreteParameter(int automationIndex, const juce::String& name, const juce::String& label,
                                     int defaultIndex_, const juce::StringArray& labels_,
                                     const juce::String& tooltip)
    : DiscreteParameter(automationIndex, name, label, -1, defaultIndex_, labels_, tooltip)
{
}

DiscreteParameter::DiscreteParameter(int automationIndex, const juce::String& name, const juce::String& label,
                                     int engineIndex, int defaultIndex_, const juce::StringArray& labels_,
                                     const juce::String& tooltip)
    : Parameter(automationIndex, name, label, tooltip, engineIndex, true), labels(labels_)
{
    defaultIndex = clampIndex(defaultIndex_);
    currentIndex = defaultIndex;
}

std::unique_ptr<Parameter> DiscreteParameter::clone() const
{
    return std::make_unique<DiscreteParameter>(*this);
}

int DiscreteParameter::clampIndex(double index) const
{
    // Clamped before the conversion to int, so that NaN and huge values never
    // reach it.
    const int last = labels.size() - 1;
    if (!(index > 0.0) || last <= 0)
        return 0;
    if (index >= last)
        return last;
    return static_cast<int>(index);
}

float DiscreteParameter::normalizedOf(int index) const
{
    const int steps = labels.size();
    if (steps <= 1)
        return 0.5f;
    return static_cast<float>(index) / static_cast<float>(steps - 1);
}

bool DiscreteParameter::setNormalizedValue(float value)
{
    const int steps = labels.size();
    if (steps <= 1)
        return setIndex(0);
    return setIndex(clampIndex(std::trunc(static_cast<float>(steps - 1) * value + 0.5f)));
}

bool DiscreteParameter::setUserValue(float value)
{
    return setIndex(clampIndex(std::trunc(value + 0.5f)));
}

bool DiscreteParameter::setIndex(int index)
{
    const int step = clampIndex(index);
    const bool changed = step != currentIndex;
    currentIndex = step;
    return changed;
}

void DiscreteParameter::getValueText(bool, juce::String& text) const
{
    text = labels[currentIndex];
}

void DiscreteParameter::getStepText(int index, juce::String& text) const
{
    // StringArray answers the empty text outside its range.
    text = labels[index];
}

// ---------------------------------------------------------------- list

namespace {

juce::StringArray labelsOf(const ListParameterItems& items)
{
    juce::StringArray labels;
    for (const auto& [label, value] : items.getItems())
        labels.add(label);
    return labels;
}

}  // namespace

ListParameter::ListParameter(int automationIndex, const juce::String& name, const juce::String& label,
                             int defaultIndex, const ListParameterItems& items, const juce::String& tooltip)
    : ListParameter(automationIndex, name, label, -1, defaultIndex, items, tooltip)
{
}

ListParameter::ListParameter(int automationIndex, const juce::String& name, const juce::String& label,
                             int engineIndex, int defaultIndex, const ListParameterItems& items,
                             const juce::String& tooltip)
    : DiscreteParameter(automationIndex, name, label, engineIndex, defaultIndex, labelsOf(items), tooltip)
{
    for (const auto& [itemLabel, value] : items.getItems())
        values.add(value);
}

std::unique_ptr<Parameter> ListParameter::clone() const
{
    return std::make_unique<ListParameter>(*this);
}

bool ListParameter::setUserValue(float value)
{
    if (values.isEmpty())
        return setIndex(0);
    int best = 0;
    float bestDistance = std::fabs(value - values[0]);
    // Walking down from the last index makes ties go to the highest tied
    // index, unless index 0 is among the nearest.
    for (int i = values.size() - 1; i >= 1; --i)
    {
        const float distance = std::fabs(value - values[i]);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return setIndex(best);
}

float ListParameter::valueAt(int index) const
{
    return juce::isPositiveAndBelow(index, values.size()) ? values[index] : 0.0f;
}

// ---------------------------------------------------------------- string

StringParameter::StringParameter(const juce::String& name, const juce::String& label,
                                 const juce::String& defaultText_, const juce::String& tooltip)
    : Parameter(-1, name, label, tooltip, -1, true), defaultText(defaultText_), currentText(defaultText_)
{
}

std::unique_ptr<Parameter> StringParameter::clone() const
{
    return std::make_unique<StringParameter>(*this);
}

bool StringParameter::setStringValue(const juce::String& value)
{
    const bool changed = value != currentText;
    currentText = value;
    return changed;
}

std::unique_ptr<juce::XmlElement> StringParameter::createStateXml() const
{
    auto element = createStateElement();
    element->setAttribute("value", currentText);
    return element;
}

juce::Result StringParameter::restoreStateFromXml(const juce::XmlElement& element)
{
    const juce::String wrongName = checkStateName(element);
    if (wrongName.isNotEmpty())
        return juce::Result::fail(wrongName);
    if (!element.hasAttribute("value"))
        return juce::Result::fail("missing \"value\" attribute");
    setStringValue(element.getStringAttribute("value"));
    return juce::Result::ok();
}

// ---------------------------------------------------------------- event

EventParameter::EventParameter(int automationIndex, const juce::String& name, const juce::String& label,
                               float value_, const juce::String& tooltip)
    : Parameter(automationIndex, name, label, tooltip, -1, true), value(value_)
{
}

std::unique_ptr<Parameter> EventParameter::clone() const
{
    return std::make_unique<EventParameter>(*this);
}

bool EventParameter::setUserValue(float newValue)
{
    const bool changed = !(newValue == value);
    value = newValue;
    return changed;
}

}  // namespace qz
