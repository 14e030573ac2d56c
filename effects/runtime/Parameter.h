// The root of the framework's typed parameters: identity, state flags,
// free-form properties, the engine binding and the value operations that
// every kind answers in its own way.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace qz {

class Effect;

// Kind codes as getKind answers them; presets and the chain core store them.
enum ParameterKind : int {
    kParameterConstant = 1,
    kParameterEngineContinuous = 2,
    kParameterFloat = 3,
    kParameterBool = 4,
    kParameterEngineBool = 5,
    kParameterDiscrete = 6,
    kParameterEngineDiscrete = 7,
    kParameterList = 8,
    kParameterEngineList = 9,
    kParameterEngineSyncable = 10,
    kParameterEngineRaw = 11,
    kParameterString = 12,
    kParameterEvent = 13,
};

// A value has three views: the user value (a float in the parameter's unit, or
// a step number), the normalized value (0..1) and the step index. Setters
// change only the current value and answer whether it changed; setters that a
// kind does not support do nothing and answer false. A parameter has no lock:
// callers serialise access.
class Parameter
{
public:
    virtual ~Parameter();
    Parameter& operator=(const Parameter&) = delete;

    // A copy with every field and both values, attached to no effect.
    virtual std::unique_ptr<Parameter> clone() const = 0;
    virtual ParameterKind getKind() const = 0;
    virtual bool hasNormalizedValue() const = 0;
    virtual bool isStepped() const = 0;

    // The state element "parameter" with "name" and the kind's value
    // attributes; null for kinds without state.
    virtual std::unique_ptr<juce::XmlElement> createStateXml() const;
    // Checks the element and applies its value only when every check passes;
    // a failure names what is wrong and leaves the values alone.
    virtual juce::Result restoreStateFromXml(const juce::XmlElement& element);

    virtual bool setBoolValue(bool value);
    virtual bool setNormalizedValue(float value);
    virtual bool setUserValue(float value);
    virtual bool setIndex(int index);
    virtual bool setSynced(bool synced);
    virtual bool setStringValue(const juce::String& value);
    virtual bool setRawData(const juce::MemoryBlock& data);

    virtual bool getBoolValue() const;
    virtual float getNormalizedValue() const;
    virtual float getUserValue() const;
    virtual int getIndex() const;
    virtual int getNumSteps() const;
    virtual bool isSynced() const;
    virtual juce::String getStringValue() const;
    virtual juce::MemoryBlock getRawData() const;
    virtual bool getDefaultBoolValue() const;
    virtual float getDefaultNormalizedValue() const;
    virtual float getDefaultUserValue() const;
    virtual int getDefaultIndex() const;

    // Display text of the current value, with or without its unit.
    virtual void getValueText(bool withUnit, juce::String& text) const;
    virtual void getUnit(juce::String& text) const;
    // Display text of one step (bool: off and on text; discrete: its label);
    // empty outside the steps.
    virtual void getStepText(int index, juce::String& text) const;

    // Called once, right after the effect link has been set.
    virtual void attachedToEffect();

    const juce::String& getName() const { return name; }
    const juce::String& getLabel() const { return label; }
    int getAutomationIndex() const { return automationIndex; }
    // False for parameters marked "volatile": they are not saved and no
    // crossfader drives them.
    bool isPersistent() const { return persistent; }
    bool isRetainable() const { return retainable; }
    const juce::String& getTooltip() const { return tooltip; }
    const juce::NamedValueSet& getProperties() const { return properties; }
    // Row of the bound value in the engine's parameter table; -1 = none.
    int getEngineIndex() const { return engineIndex; }
    Effect* getEffect() const { return effect; }

    // Sets one property while the parameter is not attached; afterwards the
    // properties are fixed and this does nothing.
    void setProperty(const juce::Identifier& propertyName, const juce::var& value);

    // Links the parameter to its effect and calls attachedToEffect, once: a
    // parameter that already has an effect keeps it. Answers whether it was
    // attached now.
    bool attachToEffect(Effect& owner);

    // True for the kinds that stand for an engine value (2, 5, 7, 9 and 10);
    // raw engine data does not count.
    bool isEngineParameter() const;

    // getStepText of every step, in order.
    juce::StringArray getStepTexts() const;

protected:
    Parameter(int automationIndex, const juce::String& name, const juce::String& label,
              const juce::String& tooltip, int engineIndex, bool persistent);
    // Copies every field but the effect link.
    Parameter(const Parameter& other);

    // The checks that every state element passes: its "name" is this
    // parameter's. Empty when it is; else the failure text.
    juce::String checkStateName(const juce::XmlElement& element) const;
    std::unique_ptr<juce::XmlElement> createStateElement() const;

private:
    // The definition reader sets the fields that only definitions carry.
    friend class ParameterDefinitionReader;

    juce::String name;
    juce::String label;
    int automationIndex = -1;
    bool persistent = true;
    bool retainable = false;
    juce::String tooltip;
    juce::NamedValueSet properties;
    int engineIndex = -1;
    Effect* effect = nullptr;   // not owned; null until attached
};

}  // namespace qz
