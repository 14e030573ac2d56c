// The numeric kinds of the older parameter model: continuous, discrete,
// list and syncable. Value and position are separate stores.
#include "effects/legacy/LegacyParameters.h"
#include "effects/runtime/XmlAccess.h"

#include <algorithm>
#include <cmath>

namespace qz::legacy {

namespace {

// Each base is the start of a small range: plus 1 for a wrong tag, plus 2 for a wrong name, plus 3
// for a missing "user_value". A continuous parameter without its value thus reports 203, a list
// parameter 803.
constexpr int32_t kContinuousBase = 200;
constexpr int32_t kDiscreteBase = 500;
constexpr int32_t kListBase = 800;
// The syncable kind numbers its own failures.
constexpr int32_t kSyncableWrongName = 401, kSyncableNoUnsynced = 402, kSyncableNoSynced = 403,
                  kSyncableNoSync = 404, kSyncableWrongTag = 405;

// Adds a half and cuts off the fraction, so 2.4 gives 2 and 2.5 gives 3. NaN and the infinities
// give 0, because converting them to an integer is undefined.
int32_t roundedStep(float x)
{
    return std::isfinite(x) ? static_cast<int32_t>(x + 0.5f) : 0;
}

// The output is overwritten in either case: a step without a label clears it rather than leaving
// the caller's old text.
void labelAt(const juce::StringArray& labels, int32_t step, juce::String& out)
{
    out = step >= 0 && step < labels.size() ? labels[step] : juce::String();
}

}  // namespace

// --- EngineContinuousParameter -------------------------------------------------------------

EngineContinuousParameter::EngineContinuousParameter(const ParameterDescription& d, int32_t engineIndex_,
                                                     float defaultValue_, const juce::String& unit_)
    : Parameter(d), engineIndex(engineIndex_), unit(unit_), defaultValue(defaultValue_), value(defaultValue_)
{
}

std::unique_ptr<Parameter> EngineContinuousParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EngineContinuousParameter(*this));
}

// Just the value is saved. The normalized position and both defaults are not, so after a restore
// the position is still the one the parameter held before.
std::unique_ptr<juce::XmlElement> EngineContinuousParameter::createXml() const
{
    auto element = newElement();
    element->setAttribute("user_value", static_cast<double>(value));
    return element;
}

bool EngineContinuousParameter::restoreFromXml(const juce::XmlElement& element, int32_t* errorCode)
{
    if (const int32_t failure = checkElement(element, kContinuousBase))
        return failWith(errorCode, failure);
    if (!element.hasAttribute("user_value"))
        return failWith(errorCode, kContinuousBase + 3);
    // The write is not forced, so a locked parameter keeps its value and the restore still reports
    // success.
    setFloat(1, qz::floatAttribute(element, "user_value"), false);
    return true;
}

// No code converts between position and value: writing code 0 leaves the value alone and writing
// code 1 leaves the position alone. A caller that wants the two to agree must write both. The
// default value, code 3 in getFloat, cannot be written here.
void EngineContinuousParameter::setFloat(int32_t c, float x, bool force)
{
    if (locked(force))
        return;
    switch (c) {
    case 0: normalized = x; break;
    case 1: value = x; break;
    case 2: defaultNormalized = x; break;
    default: break;
    }
}

float EngineContinuousParameter::getFloat(int32_t c) const
{
    switch (c) {
    case 0: return normalized;
    case 1: return value;
    case 2: return defaultNormalized;
    case 3: return defaultValue;
    default: return 0.0f;
    }
}

int32_t EngineContinuousParameter::getInt(int32_t c) const
{
    return c == 0 ? engineIndex : 0;
}

// Codes 0 and 1 give the text with and without the unit, code 4 the unit alone. Other codes leave
// the caller's string as it was. Both stores are passed on, since some units choose their text by
// the position and not by the value.
void EngineContinuousParameter::getText(int32_t c, juce::String& out, int32_t) const
{
    if (c == 0)
        out = formatValueText(normalized, value, unit, true);
    else if (c == 1)
        out = formatValueText(normalized, value, unit, false);
    else if (c == 4)
        out = unit;
}

// --- EngineStepParameter -------------------------------------------------------------------

EngineStepParameter::EngineStepParameter(const ParameterDescription& d, int32_t engineIndex_, int32_t defaultIndex_,
                                         const juce::StringArray& labels_)
    : Parameter(d), engineIndex(engineIndex_), labels(labels_), defaultIndex(defaultIndex_), index(defaultIndex_)
{
}

// Here position and value are not stored; either one is turned into the step index. With 5 labels,
// position 0.5 becomes 4 * 0.5 + 0.5 = 2.5 and so step 2. What a value means is left to
// stepOfValue of the derived kind.
void EngineStepParameter::setFloat(int32_t c, float x, bool force)
{
    if (locked(force))
        return;
    if (c == 0)
        index = stepFromPosition(x, labels.size());
    else if (c == 1)
        index = stepOfValue(x);
}

// The step is stored as given. Readers cope with one outside the labels: labelAt returns empty
// text, and the list kind clamps it when it looks up the value.
void EngineStepParameter::setInt(int32_t c, int32_t x, bool force)
{
    if (c == 7 && !locked(force))
        index = x;
}

// Everything is worked out from the index at the time of the call, so position and value cannot
// drift apart. With 5 labels and index 1, code 0 returns 1 / 4 = 0.25.
float EngineStepParameter::getFloat(int32_t c) const
{
    switch (c) {
    case 0: return stepPosition(index, labels.size());
    case 1: return valueOfStep(index);
    case 2: return stepPosition(defaultIndex, labels.size());
    case 3: return valueOfStep(defaultIndex);
    default: return 0.0f;
    }
}

int32_t EngineStepParameter::getInt(int32_t c) const
{
    switch (c) {
    case 0: return engineIndex;
    case 6: return labels.size();
    case 7: return index;
    case 8: return defaultIndex;
    default: return 0;
    }
}

// Code 0 gives the label of the current step. Code 2 gives the label of the step passed in, so a
// caller can go through all labels without changing the parameter.
void EngineStepParameter::getText(int32_t c, juce::String& out, int32_t step) const
{
    if (c == 0)
        labelAt(labels, index, out);
    else if (c == 2)
        labelAt(labels, step, out);
}

// --- EngineDiscreteParameter ---------------------------------------------------------------

EngineDiscreteParameter::EngineDiscreteParameter(const ParameterDescription& d, int32_t engineIndex_,
                                                 int32_t defaultIndex_, const juce::StringArray& labels_)
    : EngineStepParameter(d, engineIndex_, defaultIndex_, labels_)
{
}

std::unique_ptr<Parameter> EngineDiscreteParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EngineDiscreteParameter(*this));
}

// The value of a discrete parameter is the step number itself, so step 3 reads as 3.0 whatever its
// label says.
float EngineDiscreteParameter::valueOfStep(int32_t step) const
{
    return static_cast<float>(step);
}

int32_t EngineDiscreteParameter::stepOfValue(float x) const
{
    return roundedStep(x);
}

std::unique_ptr<juce::XmlElement> EngineDiscreteParameter::createXml() const
{
    auto element = newElement();
    element->setAttribute("user_value", index);
    return element;
}

bool EngineDiscreteParameter::restoreFromXml(const juce::XmlElement& element, int32_t* errorCode)
{
    if (const int32_t failure = checkElement(element, kDiscreteBase))
        return failWith(errorCode, failure);
    if (!element.hasAttribute("user_value"))
        return failWith(errorCode, kDiscreteBase + 3);
    // The state holds the step as an integer, so it goes straight to the index through code 7,
    // without the rounding a float would need.
    setInt(7, element.getIntAttribute("user_value"), false);
    return true;
}

// --- EngineListParameter -------------------------------------------------------------------

EngineListParameter::EngineListParameter(const ParameterDescription& d, int32_t engineIndex_, int32_t defaultIndex_,
                                         const juce::StringArray& labels_, const juce::Array<float>& values_)
    : EngineStepParameter(d, engineIndex_, defaultIndex_, labels_), values(values_)
{
}

std::unique_ptr<Parameter> EngineListParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EngineListParameter(*this));
}

float EngineListParameter::valueOfStep(int32_t step) const
{
    // The empty case has to leave first: the upper bound below would be -1, and std::clamp is
    // undefined when the upper bound is less than the lower.
    if (values.isEmpty())
        return 0.0f;
    // With values 1, 2 and 4, step 5 reads as 4 and step -1 as 1.
    return values[std::clamp(step, 0, values.size() - 1)];
}

int32_t EngineListParameter::stepOfValue(float x) const
{
    return findNearestValue(values, x);
}

// Saves the value of the step and not its number, so the state still finds the value if the
// positions are later listed in another order.
std::unique_ptr<juce::XmlElement> EngineListParameter::createXml() const
{
    auto element = newElement();
    element->setAttribute("user_value", static_cast<double>(valueOfStep(index)));
    return element;
}

bool EngineListParameter::restoreFromXml(const juce::XmlElement& element, int32_t* errorCode)
{
    if (const int32_t failure = checkElement(element, kListBase))
        return failWith(errorCode, failure);
    if (!element.hasAttribute("user_value"))
        return failWith(errorCode, kListBase + 3);
    // The saved value need not match exactly. With values 1, 2 and 4, a saved 3.5 is nearest to 4
    // and selects step 2. An empty value list gives step 0.
    setInt(7, stepOfValue(qz::floatAttribute(element, "user_value")), false);
    return true;
}

// --- EngineSyncableParameter ---------------------------------------------------------------

EngineSyncableParameter::EngineSyncableParameter(const ParameterDescription& d, int32_t unsyncedEngineIndex_,
                                                 float defaultUnsyncedValue_, const juce::String& unit_,
                                                 int32_t syncedEngineIndex_, int32_t defaultDivision_,
                                                 const juce::StringArray& divisionLabels_, int32_t syncEngineIndex_,
                                                 bool defaultSync_)
    : Parameter(d), unsyncedEngineIndex(unsyncedEngineIndex_), unit(unit_),
      defaultUnsyncedValue(defaultUnsyncedValue_), unsyncedValue(defaultUnsyncedValue_),
      syncedEngineIndex(syncedEngineIndex_), divisionLabels(divisionLabels_), defaultDivision(defaultDivision_),
      division(defaultDivision_), syncEngineIndex(syncEngineIndex_), defaultSync(defaultSync_), sync(defaultSync_)
{
}

std::unique_ptr<Parameter> EngineSyncableParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EngineSyncableParameter(*this));
}

// The free value and the division are both saved whatever the sync state, so the one not in use
// survives a save and is there when sync is switched.
std::unique_ptr<juce::XmlElement> EngineSyncableParameter::createXml() const
{
    auto element = newElement();
    element->setAttribute("unsynced_user_value", static_cast<double>(unsyncedValue));
    element->setAttribute("synced_user_value", division);
    element->setAttribute("sync_user_value", sync ? 1 : 0);
    return element;
}

// Tag and name are tested here and not through checkElement, because this kind's codes do not
// follow the base plus 1, 2, 3 pattern: a wrong tag is 405 and a wrong name 401.
bool EngineSyncableParameter::restoreFromXml(const juce::XmlElement& element, int32_t* errorCode)
{
    if (element.getTagName() != "parameter")
        return failWith(errorCode, kSyncableWrongTag);
    if (element.getStringAttribute("name") != getName())
        return failWith(errorCode, kSyncableWrongName);
    // Each part is applied once its attribute is found: a later failure keeps
    // the earlier parts.
    if (!element.hasAttribute("unsynced_user_value"))
        return failWith(errorCode, kSyncableNoUnsynced);
    // Code 5 reaches the free value directly. Code 1 would depend on the present sync state and
    // could write the division instead.
    setFloat(5, qz::floatAttribute(element, "unsynced_user_value"), false);
    if (!element.hasAttribute("synced_user_value"))
        return failWith(errorCode, kSyncableNoSynced);
    setInt(5, element.getIntAttribute("synced_user_value"), false);
    if (!element.hasAttribute("sync_user_value"))
        return failWith(errorCode, kSyncableNoSync);
    setBool(0, element.getBoolAttribute("sync_user_value"), false);
    return true;
}

void EngineSyncableParameter::setBool(int32_t c, bool x, bool force)
{
    if (c == 0 && !locked(force))
        sync = x;
}

// Code 1 sets the division while synced; while unsynced it becomes code 5 and sets the free value.
// Codes 4 to 6 reach the free stores in either state. The defaults of the division, and the
// default free value, have no case here and stay as constructed.
void EngineSyncableParameter::setFloat(int32_t c, float x, bool force)
{
    if (locked(force))
        return;
    // Codes 0-3 act on the division while synced, else on the free value's
    // stores (4-7).
    if (c >= 0 && c <= 3 && !sync)
        c += 4;
    switch (c) {
    case 0: division = stepFromPosition(x, divisionLabels.size()); break;
    case 1: division = roundedStep(x); break;
    case 4: unsyncedNormalized = x; break;
    case 5: unsyncedValue = x; break;
    case 6: defaultUnsyncedNormalized = x; break;
    default: break;
    }
}

// Codes are numbered separately for each value type: 5 is the division here but the free value in
// setFloat.
void EngineSyncableParameter::setInt(int32_t c, int32_t x, bool force)
{
    if (c == 5 && !locked(force))
        division = x;
}

bool EngineSyncableParameter::getBool(int32_t c) const
{
    return c == 0 && sync;
}

// Uses the same shift as setFloat, so a code reads back the store it writes. The two must be
// changed together. Unsynced, code 3 becomes 7 and returns the default free value.
float EngineSyncableParameter::getFloat(int32_t c) const
{
    if (c >= 0 && c <= 3 && !sync)
        c += 4;
    switch (c) {
    case 0: return stepPosition(division, divisionLabels.size());
    case 1: return static_cast<float>(division);
    case 2: return stepPosition(defaultDivision, divisionLabels.size());
    case 3: return static_cast<float>(defaultDivision);
    case 4: return unsyncedNormalized;
    case 5: return unsyncedValue;
    case 6: return defaultUnsyncedNormalized;
    case 7: return defaultUnsyncedValue;
    default: return 0.0f;
    }
}

// Code 0 follows the sync state and returns the engine index of the store now in use; codes 1 to 3
// return the three fixed indices whatever the state.
int32_t EngineSyncableParameter::getInt(int32_t c) const
{
    switch (c) {
    case 0: return sync ? syncedEngineIndex : unsyncedEngineIndex;
    case 1: return syncEngineIndex;
    case 2: return syncedEngineIndex;
    case 3: return unsyncedEngineIndex;
    case 4: return divisionLabels.size();
    case 5: return division;
    default: return 0;
    }
}

// Code 3 labels the division passed in even while unsynced, and the current division plays no part
// in it. Codes other than 0, 3 and 4 leave the string unchanged.
void EngineSyncableParameter::getText(int32_t c, juce::String& out, int32_t step) const
{
    if (c == 0) {
        if (sync)
            labelAt(divisionLabels, division, out);
        else
            out = formatValueText(unsyncedNormalized, unsyncedValue, unit, true);
    } else if (c == 3) {
        labelAt(divisionLabels, step, out);
    } else if (c == 4) {
        out = unit;
    }
}

}  // namespace qz::legacy
