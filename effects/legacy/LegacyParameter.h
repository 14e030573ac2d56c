// The framework's older parameter model: a description (name, label, group,
// automation index, constant and volatile flags, tooltip, "_" properties)
// and one kind's value, read and written through typed getters and setters
// chosen by property codes. Numeric kinds keep their value in their own
// units and their 0..1 position apart and never convert one into the other.
// Each parameter saves itself as a "parameter" element and restores itself
// with numbered error codes.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace qz::legacy {

// What every parameter is created with (in this order in the factories).
struct ParameterDescription
{
    juce::String name;
    juce::String label;
    juce::String group;          // empty: the effect's default group
    int32_t automation = -1;     // host automation index; -1: not automatable
    bool constant = false;       // setters act only when forced
    bool isVolatile = false;     // never saved with the effect
    juce::String tooltip;
    juce::NamedValueSet properties;
};

class Parameter
{
public:
    // Kind codes (getTypeCode).
    enum TypeCode : int32_t {
        kEngineContinuous = 1,
        kBool = 2,
        kPowerBool = 3,
        kForceMonoBool = 4,
        kEngineBool = 5,
        kEngineDiscrete = 6,
        kEngineList = 7,
        kEngineSyncable = 8,
        kEngineRaw = 9,
        kString = 10,
    };

    virtual ~Parameter();
    Parameter& operator=(const Parameter&) = delete;

    // A parameter equal in every field, current values included.
    virtual std::unique_ptr<Parameter> clone() const = 0;
    virtual int32_t getTypeCode() const = 0;
    virtual juce::String getTypeName() const = 0;
    // The "parameter" element of the current value.
    virtual std::unique_ptr<juce::XmlElement> createXml() const = 0;
    // Takes the value of a "parameter" element; on failure false, nothing
    // changed (the syncable kind excepted) and the kind's code in errorCode.
    virtual bool restoreFromXml(const juce::XmlElement& element, int32_t* errorCode = nullptr) = 0;

    // The property-code interface; codes a kind does not list do nothing and
    // read as false, 0 or no text.
    virtual void setData(int32_t code, const juce::MemoryBlock& data, bool force);
    virtual void setText(int32_t code, const juce::String& text, bool force);
    virtual void setBool(int32_t code, bool value, bool force);
    virtual void setFloat(int32_t code, float value, bool force);
    virtual void setInt(int32_t code, int32_t value, bool force);
    virtual void getData(int32_t code, juce::MemoryBlock& out) const;
    virtual void getText(int32_t code, juce::String& out, int32_t step) const;
    virtual bool getBool(int32_t code) const;
    virtual float getFloat(int32_t code) const;
    virtual int32_t getInt(int32_t code) const;

    const juce::String& getName() const { return name; }
    const juce::String& getLabel() const { return label; }
    const juce::String& getGroup() const { return group; }
    int32_t getAutomationIndex() const { return automation; }
    bool isAutomatable() const { return automation >= 0; }
    bool isConstant() const { return constant; }
    bool isVolatile() const { return isVolatile_; }
    const juce::String& getTooltip() const { return tooltip; }
    const juce::PropertySet& getProperties() const { return properties; }
    // Kinds 1 and 3 to 8: a plain "bool", "engine_raw" and "string" are not.
    bool isEngineParameter() const;

    // A parameter from a "param" element of the catalog description; null
    // for a "type" that names no kind. With autogroups the group is the part
    // of the name before its first "." (none: the default group).
    static std::unique_ptr<Parameter> createFromXml(const juce::XmlElement& element, bool autogroups);

protected:
    explicit Parameter(const ParameterDescription& description);
    Parameter(const Parameter& other);

    // A setter that is not forced leaves a constant parameter alone.
    bool locked(bool force) const { return constant && !force; }
    // The element's tag and name checks of restoreFromXml: 0 when both
    // hold, else base + 1 (tag) or base + 2 (name).
    int32_t checkElement(const juce::XmlElement& element, int32_t base) const;
    std::unique_ptr<juce::XmlElement> newElement() const;

private:
    juce::String name;
    juce::String label;
    juce::String group;
    int32_t automation;
    bool constant;
    bool isVolatile_;
    juce::String tooltip;
    juce::PropertySet properties{false};
};

// Writes the failure code when the caller asked for it; answers false.
bool failWith(int32_t* errorCode, int32_t code);

// The 0..1 position of step `step` of `steps` (0.5 for a single step).
float stepPosition(int32_t step, int32_t steps);
// The step of a 0..1 position (0 for a single step).
int32_t stepFromPosition(float position, int32_t steps);
// The step of a list whose value is nearest to x: step 0 when it is among
// the nearest, else the highest-numbered of them. 0 for an empty list.
int32_t findNearestValue(const juce::Array<float>& values, float x);

// The display text of a value by its unit ("Hz", "s", "Qs", "Qxl", "Qxh",
// "dB", "dB-2digit", "dB-3digit", "+%", "%LR", any other), with or without
// the unit.
juce::String formatValueText(float normalized, float value, const juce::String& unit, bool withUnit);

// The factories: base fields, then the kind's values; current values equal
// the defaults, normalized stores -1.
std::unique_ptr<Parameter> createEngineContinuousParameter(const ParameterDescription& description,
                                                           int32_t engineIndex, float defaultValue,
                                                           const juce::String& unit);
std::unique_ptr<Parameter> createBoolParameter(const ParameterDescription& description, bool defaultState,
                                               const juce::String& offDisplay, const juce::String& onDisplay);
std::unique_ptr<Parameter> createEngineBoolParameter(const ParameterDescription& description, int32_t engineIndex,
                                                     bool defaultState, const juce::String& offDisplay,
                                                     const juce::String& onDisplay);
std::unique_ptr<Parameter> createEngineDiscreteParameter(const ParameterDescription& description,
                                                         int32_t engineIndex, int32_t defaultIndex,
                                                         const juce::StringArray& labels);
std::unique_ptr<Parameter> createEngineSyncableParameter(const ParameterDescription& description,
                                                         int32_t unsyncedEngineIndex, float defaultFreeValue,
                                                         const juce::String& unit, int32_t syncedEngineIndex,
                                                         int32_t defaultDivision,
                                                         const juce::StringArray& divisionLabels,
                                                         int32_t syncEngineIndex, bool defaultSync);

}  // namespace qz::legacy
