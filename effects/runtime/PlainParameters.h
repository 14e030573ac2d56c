// The plain parameter kinds: constant, float, bool, discrete, list, string and
// event values.
#pragma once

#include "effects/runtime/Parameter.h"

#include <utility>
#include <vector>

namespace qz {

// A fixed value that selects an engine variant; it ignores every setter.
class ConstantParameter : public Parameter
{
public:
    ConstantParameter(const juce::String& name, int engineIndex, float value);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterConstant; }
    bool hasNormalizedValue() const override { return false; }
    bool isStepped() const override { return false; }
    float getUserValue() const override { return value; }
    float getDefaultUserValue() const override { return value; }

private:
    float value;
};

// A continuous value in its unit, shown by the unit's text rules.
class FloatParameter : public Parameter
{
public:
    FloatParameter(int automationIndex, const juce::String& name, const juce::String& label,
                   float defaultValue, const juce::String& unit, const juce::String& tooltip);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterFloat; }
    bool hasNormalizedValue() const override { return false; }
    bool isStepped() const override { return false; }
    bool setUserValue(float value) override;
    float getUserValue() const override { return currentValue; }
    float getDefaultUserValue() const override { return defaultValue; }
    void getValueText(bool withUnit, juce::String& text) const override;
    void getUnit(juce::String& text) const override;

protected:
    // Engine-bound kinds keep their own engine index.
    FloatParameter(int automationIndex, const juce::String& name, const juce::String& label,
                   int engineIndex, float defaultValue, const juce::String& unit,
                   const juce::String& tooltip);
    // Stores the value when it differs as floats (a NaN always does) and answers whether it did.
    bool storeUserValue(float value);

private:
    juce::String unit;
    float defaultValue;
    float currentValue;
};

// An on/off switch with a display text for each state.
class BoolParameter : public Parameter
{
public:
    BoolParameter(int automationIndex, const juce::String& name, const juce::String& label,
                  bool defaultState, const juce::String& offText, const juce::String& onText,
                  const juce::String& tooltip);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterBool; }
    bool hasNormalizedValue() const override { return true; }
    bool isStepped() const override { return true; }
    bool setBoolValue(bool value) override;
    // On from 0.5 up.
    bool setNormalizedValue(float value) override;
    bool setUserValue(float value) override;
    // On for every index but 0.
    bool setIndex(int index) override;
    bool getBoolValue() const override { return currentState; }
    float getNormalizedValue() const override { return currentState ? 1.0f : 0.0f; }
    float getUserValue() const override { return currentState ? 1.0f : 0.0f; }
    int getIndex() const override { return currentState ? 1 : 0; }
    int getNumSteps() const override { return 2; }
    bool getDefaultBoolValue() const override { return defaultState; }
    float getDefaultNormalizedValue() const override { return defaultState ? 1.0f : 0.0f; }
    float getDefaultUserValue() const override { return defaultState ? 1.0f : 0.0f; }
    int getDefaultIndex() const override { return defaultState ? 1 : 0; }
    void getValueText(bool withUnit, juce::String& text) const override;
    void getStepText(int index, juce::String& text) const override;

protected:
    BoolParameter(int automationIndex, const juce::String& name, const juce::String& label,
                  int engineIndex, bool defaultState, const juce::String& offText,
                  const juce::String& onText, const juce::String& tooltip);

private:
    juce::String offText;
    juce::String onText;
    bool defaultState;
    bool currentState;
};

// One step among labels; its user value is the step index.
class DiscreteParameter : public Parameter
{
public:
    DiscreteParameter(int automationIndex, const juce::String& name, const juce::String& label,
                      int defaultIndex, const juce::StringArray& labels, const juce::String& tooltip);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterDiscrete; }
    bool hasNormalizedValue() const override { return true; }
    bool isStepped() const override { return true; }
    // Step (steps - 1) x value, rounded half up; step 0 with a single step.
    bool setNormalizedValue(float value) override;
    // Step value rounded half up.
    bool setUserValue(float value) override;
    // Indices outside the steps are clamped to the nearest step.
    bool setIndex(int index) override;
    // 0.5 with a single step.
    float getNormalizedValue() const override { return normalizedOf(currentIndex); }
    float getUserValue() const override { return static_cast<float>(currentIndex); }
    int getIndex() const override { return currentIndex; }
    int getNumSteps() const override { return labels.size(); }
    bool getDefaultBoolValue() const override { return defaultIndex != 0; }
    float getDefaultNormalizedValue() const override { return normalizedOf(defaultIndex); }
    float getDefaultUserValue() const override { return static_cast<float>(defaultIndex); }
    int getDefaultIndex() const override { return defaultIndex; }
    void getValueText(bool withUnit, juce::String& text) const override;
    void getStepText(int index, juce::String& text) const override;

protected:
    DiscreteParameter(int automationIndex, const juce::String& name, const juce::String& label,
                      int engineIndex, int defaultIndex, const juce::StringArray& labels,
                      const juce::String& tooltip);

    // The index as a step: clamped into 0 .. steps - 1 (0 without steps).
    int clampIndex(double index) const;
    float normalizedOf(int index) const;

private:
    juce::StringArray labels;
    int defaultIndex;
    int currentIndex;
};

// Label and value pairs that the list creators take, in order.
class ListParameterItems
{
public:
    void addItem(const juce::String& label, float value) { items.emplace_back(label, value); }
    const std::vector<std::pair<juce::String, float>>& getItems() const { return items; }

private:
    std::vector<std::pair<juce::String, float>> items;
};

// One step among labels, each with a value: the user value is the value of
// the current step.
class ListParameter : public DiscreteParameter
{
public:
    ListParameter(int automationIndex, const juce::String& name, const juce::String& label,
                  int defaultIndex, const ListParameterItems& items, const juce::String& tooltip);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterList; }
    // Selects the step whose value is nearest; ties go to step 0 when it is
    // among the nearest, else to the highest tied step.
    bool setUserValue(float value) override;
    float getUserValue() const override { return valueAt(getIndex()); }
    float getDefaultUserValue() const override { return valueAt(getDefaultIndex()); }

    const juce::Array<float>& getStepValues() const { return values; }

protected:
    ListParameter(int automationIndex, const juce::String& name, const juce::String& label,
                  int engineIndex, int defaultIndex, const ListParameterItems& items,
                  const juce::String& tooltip);

private:
    float valueAt(int index) const;

    juce::Array<float> values;
};

// A text value.
class StringParameter : public Parameter
{
public:
    StringParameter(const juce::String& name, const juce::String& label,
                    const juce::String& defaultText, const juce::String& tooltip);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterString; }
    bool hasNormalizedValue() const override { return false; }
    bool isStepped() const override { return false; }
    bool setStringValue(const juce::String& value) override;
    juce::String getStringValue() const override { return currentText; }
    std::unique_ptr<juce::XmlElement> createStateXml() const override;
    juce::Result restoreStateFromXml(const juce::XmlElement& element) override;

    const juce::String& getDefaultText() const { return defaultText; }

private:
    juce::String defaultText;
    juce::String currentText;
};

// A value that an event carries; it has no state to save.
class EventParameter : public Parameter
{
public:
    EventParameter(int automationIndex, const juce::String& name, const juce::String& label,
                   float value, const juce::String& tooltip);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterEvent; }
    bool hasNormalizedValue() const override { return false; }
    bool isStepped() const override { return false; }
    bool setUserValue(float value) override;
    float getUserValue() const override { return value; }
    std::unique_ptr<juce::XmlElement> createStateXml() const override { return nullptr; }
    juce::Result restoreStateFromXml(const juce::XmlElement&) override { return juce::Result::ok(); }

private:
    float value;
};

}  // namespace qz
