// The engine-bound parameter kinds: values that stand for a row of the
// parameter table of the engine that their effect runs.
#pragma once

#include "effects/runtime/PlainParameters.h"

namespace qz {

// A continuous engine value. Its normalized position comes from the engine
// row's curve, so it is known only once the parameter is attached to an
// effect; until then both positions read -1.
class EngineContinuousParameter : public FloatParameter
{
public:
    EngineContinuousParameter(int automationIndex, const juce::String& name, const juce::String& label,
                              int engineIndex, float defaultValue, const juce::String& unit,
                              const juce::String& tooltip);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterEngineContinuous; }
    bool hasNormalizedValue() const override { return true; }
    bool isStepped() const override { return false; }
    // Stores the value and recomputes the position; changed means the
    // position moved by more than 1e-6.
    bool setUserValue(float value) override;
    // Stores the position and the value the row gives for it; changed means
    // the position moved by more than 1e-6.
    bool setNormalizedValue(float value) override;
    float getNormalizedValue() const override { return currentNormalized; }
    float getDefaultNormalizedValue() const override { return defaultNormalized; }
    void getValueText(bool withUnit, juce::String& text) const override;
    // Computes the default position; the current one too while it is unknown.
    void attachedToEffect() override;

private:
    float defaultNormalized = -1.0f;
    float currentNormalized = -1.0f;
};

class EngineBoolParameter : public BoolParameter
{
public:
    EngineBoolParameter(int automationIndex, const juce::String& name, const juce::String& label,
                        int engineIndex, bool defaultState, const juce::String& offText,
                        const juce::String& onText, const juce::String& tooltip);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterEngineBool; }
};

class EngineDiscreteParameter : public DiscreteParameter
{
public:
    EngineDiscreteParameter(int automationIndex, const juce::String& name, const juce::String& label,
                            int engineIndex, int defaultIndex, const juce::StringArray& labels,
                            const juce::String& tooltip);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterEngineDiscrete; }
};

class EngineListParameter : public ListParameter
{
public:
    EngineListParameter(int automationIndex, const juce::String& name, const juce::String& label,
                        int engineIndex, int defaultIndex, const ListParameterItems& items,
                        const juce::String& tooltip);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterEngineList; }
};

// A rate or time that is either free (a continuous engine value) or synced to
// the tempo (a step among note values), chosen by a sync switch. Each part is
// its own engine value. The value operations act on the synced part while the
// switch is on, else on the free part; switching changes neither value.
class EngineSyncableParameter : public Parameter
{
public:
    EngineSyncableParameter(int automationIndex, const juce::String& name, const juce::String& label,
                            int unsyncedEngineIndex, float unsyncedDefault, const juce::String& unit,
                            int syncedEngineIndex, int syncedDefaultIndex,
                            const juce::StringArray& syncedLabels, int syncEngineIndex,
                            bool syncDefaultState, const juce::String& tooltip);
    EngineSyncableParameter(const EngineSyncableParameter& other);
    ~EngineSyncableParameter() override;

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterEngineSyncable; }
    bool hasNormalizedValue() const override { return active().hasNormalizedValue(); }
    bool isStepped() const override { return active().isStepped(); }
    std::unique_ptr<juce::XmlElement> createStateXml() const override;
    juce::Result restoreStateFromXml(const juce::XmlElement& element) override;

    bool setNormalizedValue(float value) override { return active().setNormalizedValue(value); }
    bool setUserValue(float value) override { return active().setUserValue(value); }
    bool setIndex(int index) override { return active().setIndex(index); }
    bool setSynced(bool synced) override { return syncSwitch->setBoolValue(synced); }
    float getNormalizedValue() const override { return active().getNormalizedValue(); }
    float getUserValue() const override { return active().getUserValue(); }
    int getIndex() const override { return active().getIndex(); }
    int getNumSteps() const override { return active().getNumSteps(); }
    bool isSynced() const override { return syncSwitch->getBoolValue(); }
    float getDefaultNormalizedValue() const override { return active().getDefaultNormalizedValue(); }
    float getDefaultUserValue() const override { return active().getDefaultUserValue(); }
    void getValueText(bool withUnit, juce::String& text) const override { active().getValueText(withUnit, text); }
    void getUnit(juce::String& text) const override { active().getUnit(text); }
    // Attaches each part that has no effect yet: switch, free value, synced value.
    void attachedToEffect() override;

    EngineBoolParameter& getSyncSwitch() const { return *syncSwitch; }
    EngineContinuousParameter& getFreePart() const { return *unsyncedValue; }
    EngineDiscreteParameter& getSyncedPart() const { return *syncedValue; }

private:
    Parameter& active() const;

    std::unique_ptr<EngineBoolParameter> syncSwitch;
    std::unique_ptr<EngineContinuousParameter> unsyncedValue;
    std::unique_ptr<EngineDiscreteParameter> syncedValue;
};

// Raw data for an engine (an impulse response, a sample), optionally with the
// MD5 digest of its bytes as its text value.
class EngineRawParameter : public Parameter
{
public:
    enum HashMode : int { kHashNone = 0, kHashMd5 = 1 };

    EngineRawParameter(int automationIndex, const juce::String& name, const juce::String& label,
                       int engineIndex, HashMode hashMode, const juce::MemoryBlock& defaultData,
                       const juce::String& tooltip);

    std::unique_ptr<Parameter> clone() const override;
    ParameterKind getKind() const override { return kParameterEngineRaw; }
    bool hasNormalizedValue() const override { return false; }
    bool isStepped() const override { return false; }
    std::unique_ptr<juce::XmlElement> createStateXml() const override;
    juce::Result restoreStateFromXml(const juce::XmlElement& element) override;

    // Changed when the bytes differ; in MD5 mode the digest is rewritten on
    // every call.
    bool setRawData(const juce::MemoryBlock& data) override;
    juce::MemoryBlock getRawData() const override { return currentData; }
    // The MD5 digest as 32 lower-case hexadecimal characters; empty without a hash.
    juce::String getStringValue() const override { return hashText; }

    HashMode getHashMode() const { return hashMode; }
    const juce::MemoryBlock& getDefaultData() const { return defaultData; }

private:
    void updateHash();

    HashMode hashMode;
    juce::MemoryBlock defaultData;
    juce::MemoryBlock currentData;
    juce::String hashText;
};

}  // namespace qz
