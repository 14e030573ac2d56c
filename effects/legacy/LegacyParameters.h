// The eight kinds of the older parameter model. Property codes:
//   getFloat/setFloat 0 position, 1 value (own units or step), 2 default
//     position, 3 default value; syncable 4-7 its free value's stores
//   getInt/setInt 0 engine index in use, 1-3 the syncable's engine indices,
//     4 division count, 5 division, 6 step count, 7 current step, 8 default step
//   getText/setText 0 display text, 1 value text without unit, 2 step label,
//     3 division label, 4 unit, 5 off text, 6 on text, 7 hash, 8 string value
//   getBool/setBool 0 sync, 1 state, 2 default state; getData/setData 0 raw data
#pragma once

#include "effects/legacy/LegacyParameter.h"

namespace qz::legacy {

// What both switch kinds share: a state with its default and the two display texts.
class SwitchParameter : public Parameter
{
public:
    std::unique_ptr<juce::XmlElement> createXml() const override;
    bool restoreFromXml(const juce::XmlElement& element, int32_t* errorCode = nullptr) override;
    void setBool(int32_t code, bool value, bool force) override;
    void setFloat(int32_t code, float value, bool force) override;
    void getText(int32_t code, juce::String& out, int32_t step) const override;
    bool getBool(int32_t code) const override;
    float getFloat(int32_t code) const override;
    int32_t getInt(int32_t code) const override;

protected:
    SwitchParameter(const ParameterDescription& description, bool defaultState, const juce::String& offDisplay,
                    const juce::String& onDisplay);

private:
    juce::String offDisplay, onDisplay;
    bool defaultState, state;
};

// "bool", "power_bool" (named "power"), "force_mono_bool" (named "force_mono").
class BoolParameter : public SwitchParameter
{
public:
    BoolParameter(const ParameterDescription& description, bool defaultState, const juce::String& offDisplay,
                  const juce::String& onDisplay);

    std::unique_ptr<Parameter> clone() const override;
    int32_t getTypeCode() const override { return code; }
    juce::String getTypeName() const override;

private:
    int32_t code;
};

class EngineBoolParameter : public SwitchParameter
{
public:
    EngineBoolParameter(const ParameterDescription& description, int32_t engineIndex, bool defaultState,
                        const juce::String& offDisplay, const juce::String& onDisplay);

    std::unique_ptr<Parameter> clone() const override;
    int32_t getTypeCode() const override { return kEngineBool; }
    juce::String getTypeName() const override { return "engine_bool"; }
    int32_t getInt(int32_t code) const override;

private:
    int32_t engineIndex;
};

class EngineContinuousParameter : public Parameter
{
public:
    EngineContinuousParameter(const ParameterDescription& description, int32_t engineIndex, float defaultValue,
                              const juce::String& unit);

    std::unique_ptr<Parameter> clone() const override;
    int32_t getTypeCode() const override { return kEngineContinuous; }
    juce::String getTypeName() const override { return "engine_continuous"; }
    std::unique_ptr<juce::XmlElement> createXml() const override;
    bool restoreFromXml(const juce::XmlElement& element, int32_t* errorCode = nullptr) override;
    void setFloat(int32_t code, float value, bool force) override;
    void getText(int32_t code, juce::String& out, int32_t step) const override;
    float getFloat(int32_t code) const override;
    int32_t getInt(int32_t code) const override;

private:
    int32_t engineIndex;
    juce::String unit;
    float defaultValue;                 // own units
    float defaultNormalized = -1.0f;    // -1: not known yet
    float value;
    float normalized = -1.0f;
};

// What the discrete and list kinds share: an engine index and a step among labels.
// A kind says what user value a step stands for.
class EngineStepParameter : public Parameter
{
public:
    void setFloat(int32_t code, float value, bool force) override;
    void setInt(int32_t code, int32_t value, bool force) override;
    void getText(int32_t code, juce::String& out, int32_t step) const override;
    float getFloat(int32_t code) const override;
    int32_t getInt(int32_t code) const override;

protected:
    EngineStepParameter(const ParameterDescription& description, int32_t engineIndex, int32_t defaultIndex,
                        const juce::StringArray& labels);

    virtual float valueOfStep(int32_t step) const = 0;
    virtual int32_t stepOfValue(float value) const = 0;

    int32_t engineIndex;
    juce::StringArray labels;
    int32_t defaultIndex, index;
};

class EngineDiscreteParameter : public EngineStepParameter
{
public:
    EngineDiscreteParameter(const ParameterDescription& description, int32_t engineIndex, int32_t defaultIndex,
                            const juce::StringArray& labels);

    std::unique_ptr<Parameter> clone() const override;
    int32_t getTypeCode() const override { return kEngineDiscrete; }
    juce::String getTypeName() const override { return "engine_discrete"; }
    std::unique_ptr<juce::XmlElement> createXml() const override;
    bool restoreFromXml(const juce::XmlElement& element, int32_t* errorCode = nullptr) override;

private:
    // The user value is the step itself.
    float valueOfStep(int32_t step) const override;
    int32_t stepOfValue(float value) const override;
};

class EngineListParameter : public EngineStepParameter
{
public:
    // values: the user value of each step, one per label.
    EngineListParameter(const ParameterDescription& description, int32_t engineIndex, int32_t defaultIndex,
                        const juce::StringArray& labels, const juce::Array<float>& values);

    std::unique_ptr<Parameter> clone() const override;
    int32_t getTypeCode() const override { return kEngineList; }
    juce::String getTypeName() const override { return "engine_list"; }
    std::unique_ptr<juce::XmlElement> createXml() const override;
    bool restoreFromXml(const juce::XmlElement& element, int32_t* errorCode = nullptr) override;

private:
    // The value of a step; a step set outside the list through setInt reads
    // as the nearest end, an empty list as 0.
    float valueOfStep(int32_t step) const override;
    // The step whose value is nearest.
    int32_t stepOfValue(float value) const override;

    juce::Array<float> values;
};

class EngineRawParameter : public Parameter
{
public:
    static constexpr int32_t kHashNone = 0, kHashMd5 = 1;

    // A constant raw parameter keeps empty data.
    EngineRawParameter(const ParameterDescription& description, int32_t engineIndex, int32_t hashKind,
                       const juce::MemoryBlock& defaultData);

    std::unique_ptr<Parameter> clone() const override;
    int32_t getTypeCode() const override { return kEngineRaw; }
    juce::String getTypeName() const override { return "engine_raw"; }
    std::unique_ptr<juce::XmlElement> createXml() const override;
    bool restoreFromXml(const juce::XmlElement& element, int32_t* errorCode = nullptr) override;
    void setData(int32_t code, const juce::MemoryBlock& data, bool force) override;
    void getData(int32_t code, juce::MemoryBlock& out) const override;
    void getText(int32_t code, juce::String& out, int32_t step) const override;
    int32_t getInt(int32_t code) const override;

private:
    void takeData(const juce::MemoryBlock& bytes);

    int32_t engineIndex;
    int32_t hashKind;
    juce::MemoryBlock defaultData, data;
    juce::String hashText;
};

class EngineSyncableParameter : public Parameter
{
public:
    EngineSyncableParameter(const ParameterDescription& description, int32_t unsyncedEngineIndex,
                            float defaultUnsyncedValue, const juce::String& unit, int32_t syncedEngineIndex,
                            int32_t defaultDivision, const juce::StringArray& divisionLabels,
                            int32_t syncEngineIndex, bool defaultSync);

    std::unique_ptr<Parameter> clone() const override;
    int32_t getTypeCode() const override { return kEngineSyncable; }
    juce::String getTypeName() const override { return "engine_syncable"; }
    std::unique_ptr<juce::XmlElement> createXml() const override;
    bool restoreFromXml(const juce::XmlElement& element, int32_t* errorCode = nullptr) override;
    void setBool(int32_t code, bool value, bool force) override;
    void setFloat(int32_t code, float value, bool force) override;
    void setInt(int32_t code, int32_t value, bool force) override;
    void getText(int32_t code, juce::String& out, int32_t step) const override;
    bool getBool(int32_t code) const override;
    float getFloat(int32_t code) const override;
    int32_t getInt(int32_t code) const override;

private:
    int32_t unsyncedEngineIndex;
    juce::String unit;
    float defaultUnsyncedValue, unsyncedValue;
    float defaultUnsyncedNormalized = -1.0f, unsyncedNormalized = -1.0f;
    int32_t syncedEngineIndex;
    juce::StringArray divisionLabels;
    int32_t defaultDivision, division;
    int32_t syncEngineIndex;
    bool defaultSync, sync;
};

class StringParameter : public Parameter
{
public:
    StringParameter(const ParameterDescription& description, const juce::String& defaultValue);

    std::unique_ptr<Parameter> clone() const override;
    int32_t getTypeCode() const override { return kString; }
    juce::String getTypeName() const override { return "string"; }
    std::unique_ptr<juce::XmlElement> createXml() const override;
    bool restoreFromXml(const juce::XmlElement& element, int32_t* errorCode = nullptr) override;
    void setText(int32_t code, const juce::String& text, bool force) override;
    void getText(int32_t code, juce::String& out, int32_t step) const override;

private:
    juce::String defaultValue, value;
};

}  // namespace qz::legacy
