#include "effects/runtime/EngineParameters.h"

#include "effects/runtime/Effect.h"
#include "effects/runtime/EngineValueConversion.h"
#include "effects/runtime/FrameworkUtilities.h"
#include "effects/runtime/ParameterValueText.h"
#include "effects/runtime/XmlAccess.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cmath>

namespace qz {
namespace {

// Positions closer than this count as the same: the engine would not hear
// the difference, and hosts would otherwise see echoes of their own changes.
constexpr float kPositionTolerance = 1e-6f;

}  // namespace

// ---------------------------------------------------------------- continuous

EngineContinuousParameter::EngineContinuousParameter(int automationIndex, const juce::String& name,
                                                     const juce::String& label, int engineIndex,
                                                     float defaultValue, const juce::String& unit,
                                                     const juce::String& tooltip)
    : FloatParameter(automationIndex, name, label, engineIndex, defaultValue, unit, tooltip)
{
}

std::unique_ptr<Parameter> EngineContinuousParameter::clone() const
{
    return std::make_unique<EngineContinuousParameter>(*this);
}

void EngineContinuousParameter::attachedToEffect()
{
    defaultNormalized = normalizeEngineValue(getEffect()->getNumericId(), getEngineIndex(), getDefaultUserValue());
    if (currentNormalized < 0.0f)
        currentNormalized = defaultNormalized;
}

bool EngineContinuousParameter::setUserValue(float value)
{
    if (getEffect() == nullptr)
        return storeUserValue(value);   // the position is found when the parameter is attached
    // The value the engine applies is the one kept (and saved): a preset's
    // 1e30 or NaN never stands in a text the chain writes.
    value = engineValueWithin(getEffect()->getNumericId(), getEngineIndex(), value);
    storeUserValue(value);
    const float previous = currentNormalized;
    currentNormalized = normalizeEngineValue(getEffect()->getNumericId(), getEngineIndex(), value);
    return std::fabs(previous - currentNormalized) > kPositionTolerance;
}

bool EngineContinuousParameter::setNormalizedValue(float value)
{
    // A position is 0 to 1; NaN is none and changes nothing.
    if (std::isnan(value))
        return false;
    value = std::clamp(value, 0.0f, 1.0f);
    const bool changed = std::fabs(currentNormalized - value) > kPositionTolerance;
    currentNormalized = value;
    if (getEffect() != nullptr)
        storeUserValue(denormalizeEngineValue(getEffect()->getNumericId(), getEngineIndex(), value));
    return changed;
}

void EngineContinuousParameter::getValueText(bool withUnit, juce::String& text) const
{
    juce::String unit;
    getUnit(unit);
    text = formatParameterValueText(getUserValue(), currentNormalized, unit, withUnit);
}

// ---------------------------------------------------------------- bool, discrete, list

EngineBoolParameter::EngineBoolParameter(int automationIndex, const juce::String& name, const juce::String& label,
                                         int engineIndex, bool defaultState, const juce::String& offText,
                                         const juce::String& onText, const juce::String& tooltip)
    : BoolParameter(automationIndex, name, label, engineIndex, defaultState, offText, onText, tooltip)
{
}

std::unique_ptr<Parameter> EngineBoolParameter::clone() const
{
    return std::make_unique<EngineBoolParameter>(*this);
}

EngineDiscreteParameter::EngineDiscreteParameter(int automationIndex, const juce::String& name,
                                                 const juce::String& label, int engineIndex, int defaultIndex,
                                                 const juce::StringArray& labels, const juce::String& tooltip)
    : DiscreteParameter(automationIndex, name, label, engineIndex, defaultIndex, labels, tooltip)
{
}

std::unique_ptr<Parameter> EngineDiscreteParameter::clone() const
{
    return std::make_unique<EngineDiscreteParameter>(*this);
}

EngineListParameter::EngineListParameter(int automationIndex, const juce::String& name, const juce::String& label,
                                         int engineIndex, int defaultIndex, const ListParameterItems& items,
                                         const juce::String& tooltip)
    : ListParameter(automationIndex, name, label, engineIndex, defaultIndex, items, tooltip)
{
}

std::unique_ptr<Parameter> EngineListParameter::clone() const
{
    return std::make_unique<EngineListParameter>(*this);
}

// ---------------------------------------------------------------- syncable

EngineSyncableParameter::EngineSyncableParameter(int automationIndex, const juce::String& name,
                                                 const juce::String& label, int unsyncedEngineIndex,
                                                 float unsyncedDefault, const juce::String& unit,
                                                 int syncedEngineIndex, int syncedDefaultIndex,
                                                 const juce::StringArray& syncedLabels, int syncEngineIndex,
                                                 bool syncDefaultState, const juce::String& tooltip)
    : Parameter(automationIndex, name, label, tooltip, -1, true),
      syncSwitch(std::make_unique<EngineBoolParameter>(automationIndex, name, label, syncEngineIndex,
                                                       syncDefaultState, "Not synced", "Synced", tooltip)),
      unsyncedValue(std::make_unique<EngineContinuousParameter>(automationIndex, name, label,
                                                                unsyncedEngineIndex, unsyncedDefault, unit,
                                                                tooltip)),
      syncedValue(std::make_unique<EngineDiscreteParameter>(automationIndex, name, label, syncedEngineIndex,
                                                            syncedDefaultIndex, syncedLabels, tooltip))
{
}

EngineSyncableParameter::EngineSyncableParameter(const EngineSyncableParameter& other)
    : Parameter(other),
      syncSwitch(std::make_unique<EngineBoolParameter>(*other.syncSwitch)),
      unsyncedValue(std::make_unique<EngineContinuousParameter>(*other.unsyncedValue)),
      syncedValue(std::make_unique<EngineDiscreteParameter>(*other.syncedValue))
{
}

EngineSyncableParameter::~EngineSyncableParameter() = default;

std::unique_ptr<Parameter> EngineSyncableParameter::clone() const
{
    return std::make_unique<EngineSyncableParameter>(*this);
}

Parameter& EngineSyncableParameter::active() const
{
    if (syncSwitch->getBoolValue())
        return *syncedValue;
    return *unsyncedValue;
}

std::unique_ptr<juce::XmlElement> EngineSyncableParameter::createStateXml() const
{
    auto element = createStateElement();
    element->setAttribute("unsynced_user_value", static_cast<double>(unsyncedValue->getUserValue()));
    element->setAttribute("synced_user_value", static_cast<double>(syncedValue->getUserValue()));
    element->setAttribute("sync_user_value", static_cast<double>(syncSwitch->getUserValue()));
    return element;
}

juce::Result EngineSyncableParameter::restoreStateFromXml(const juce::XmlElement& element)
{
    const juce::String wrongName = checkStateName(element);
    if (wrongName.isNotEmpty())
        return juce::Result::fail(wrongName);
    for (const char* attribute : {"unsynced_user_value", "synced_user_value", "sync_user_value"})
        if (!element.hasAttribute(attribute))
            return juce::Result::fail("missing \"" + juce::String(attribute) + "\" attribute for parameter "
                                      + getName());
    unsyncedValue->setUserValue(floatAttribute(element, "unsynced_user_value"));
    syncedValue->setUserValue(floatAttribute(element, "synced_user_value"));
    syncSwitch->setUserValue(floatAttribute(element, "sync_user_value"));
    return juce::Result::ok();
}

void EngineSyncableParameter::attachedToEffect()
{
    Effect& effect = *getEffect();
    syncSwitch->attachToEffect(effect);
    unsyncedValue->attachToEffect(effect);
    syncedValue->attachToEffect(effect);
}

// ---------------------------------------------------------------- raw

EngineRawParameter::EngineRawParameter(int automationIndex, const juce::String& name, const juce::String& label,
                                       int engineIndex, HashMode hashMode_, const juce::MemoryBlock& defaultData_,
                                       const juce::String& tooltip)
    : Parameter(automationIndex, name, label, tooltip, engineIndex, true),
      hashMode(hashMode_),
      defaultData(defaultData_),
      currentData(defaultData_)
{
    updateHash();
}

std::unique_ptr<Parameter> EngineRawParameter::clone() const
{
    return std::make_unique<EngineRawParameter>(*this);
}

bool EngineRawParameter::setRawData(const juce::MemoryBlock& data)
{
    const bool changed = data != currentData;
    if (changed)
        currentData = data;
    updateHash();
    return changed;
}

void EngineRawParameter::updateHash()
{
    if (hashMode == kHashMd5)
        hashText = juce::MD5(currentData).toHexString();
}

std::unique_ptr<juce::XmlElement> EngineRawParameter::createStateXml() const
{
    auto element = createStateElement();
    element->setAttribute("data", toBase64(currentData));
    return element;
}

juce::Result EngineRawParameter::restoreStateFromXml(const juce::XmlElement& element)
{
    const juce::String wrongName = checkStateName(element);
    if (wrongName.isNotEmpty())
        return juce::Result::fail(wrongName);
    if (!element.hasAttribute("data"))
        return juce::Result::fail("missing \"data\" attribute");
    setRawData(memoryBlockFromBase64(element.getStringAttribute("data")));
    return juce::Result::ok();
}

}  // namespace qz
