// The switch, raw-data and text kinds of the older parameter model.
#include "effects/legacy/LegacyParameters.h"

#include "effects/runtime/FrameworkUtilities.h"

#include <juce_cryptography/juce_cryptography.h>

namespace qz::legacy {

namespace {

// Bases of the restore error codes, one range for each kind family. Every restoreFromXml here
// checks in the same order: checkElement adds 1 for a wrong tag or 2 for a wrong name, then the
// method itself adds 3 for a missing value attribute. A switch therefore fails with 301, 302 or
// 303, raw data with 701 to 703 and a text with 901 to 903. Both switch kinds share the 300 range
// because they share one restoreFromXml.
constexpr int32_t kBoolBase = 300;
constexpr int32_t kRawBase = 700;
constexpr int32_t kStringBase = 900;

// The match is exact and case-sensitive: "power" gives kPowerBool, while "Power" falls through to
// kBool. The constructor stores the result once, and getTypeCode and getTypeName both answer from
// it, so renaming such a parameter also changes its kind.
int32_t codeForName(const juce::String& name)
{
    if (name == "power")
        return Parameter::kPowerBool;
    if (name == "force_mono")
        return Parameter::kForceMonoBool;
    return Parameter::kBool;
}

}  // namespace

// --- SwitchParameter -----------------------------------------------------------------------

SwitchParameter::SwitchParameter(const ParameterDescription& d, bool defaultState_, const juce::String& offDisplay_,
                                 const juce::String& onDisplay_)
    : Parameter(d), offDisplay(offDisplay_), onDisplay(onDisplay_), defaultState(defaultState_), state(defaultState_)
{
}

std::unique_ptr<juce::XmlElement> SwitchParameter::createXml() const
{
    auto element = newElement();
    element->setAttribute("user_value", state ? 1 : 0);
    return element;
}

// All checks come before the write, so a failed restore leaves the state as it was.
bool SwitchParameter::restoreFromXml(const juce::XmlElement& element, int32_t* errorCode)
{
    if (const int32_t failure = checkElement(element, kBoolBase))
        return failWith(errorCode, failure);
    // Needed because getBoolAttribute reads a missing attribute as false, which would pass for a
    // saved "off".
    if (!element.hasAttribute("user_value"))
        return failWith(errorCode, kBoolBase + 3);
    // Not forced, so a constant switch keeps its state and the restore still answers true.
    setBool(1, element.getBoolAttribute("user_value"), false);
    return true;
}

void SwitchParameter::setBool(int32_t c, bool value, bool force)
{
    if (c == 1 && !locked(force))
        state = value;
}

// Positions from 0.5 up switch on: 0.5 gives true, 0.49 gives false. NaN compares false and so
// switches off.
void SwitchParameter::setFloat(int32_t c, float value, bool force)
{
    if (c == 0 && !locked(force))
        state = value >= 0.5f;
}

// Codes without a branch leave out as the caller passed it, so an earlier text in it survives.
void SwitchParameter::getText(int32_t c, juce::String& out, int32_t) const
{
    if (c == 0)
        out = state ? onDisplay : offDisplay;
    else if (c == 5)
        out = offDisplay;
    else if (c == 6)
        out = onDisplay;
}

bool SwitchParameter::getBool(int32_t c) const
{
    if (c == 1)
        return state;
    return c == 2 && defaultState;
}

float SwitchParameter::getFloat(int32_t c) const
{
    if (c == 0)
        return state ? 1.0f : 0.0f;
    // && binds tighter than ?:, so this reads as (c == 2 && defaultState) ? 1 : 0, and every
    // unlisted code gives 0.
    return c == 2 && defaultState ? 1.0f : 0.0f;
}

int32_t SwitchParameter::getInt(int32_t c) const
{
    // A plain switch has no engine index (code 0 reads 0).
    switch (c) {
    // Two steps, numbered 0 for off and 1 for on; codes 7 and 8 answer in that numbering.
    case 6: return 2;
    case 7: return state ? 1 : 0;
    case 8: return defaultState ? 1 : 0;
    default: return 0;
    }
}

// --- BoolParameter -------------------------------------------------------------------------

BoolParameter::BoolParameter(const ParameterDescription& d, bool defaultState_, const juce::String& offDisplay_,
                             const juce::String& onDisplay_)
    : SwitchParameter(d, defaultState_, offDisplay_, onDisplay_), code(codeForName(d.name))
{
}

std::unique_ptr<Parameter> BoolParameter::clone() const
{
    // The implicit copy constructor takes the state, default, texts and kind code along, so a
    // newly added copyable member needs no change here.
    return std::unique_ptr<Parameter>(new BoolParameter(*this));
}

juce::String BoolParameter::getTypeName() const
{
    if (code == kPowerBool)
        return "power_bool";
    return code == kForceMonoBool ? "force_mono_bool" : "bool";
}

// --- EngineBoolParameter -------------------------------------------------------------------

EngineBoolParameter::EngineBoolParameter(const ParameterDescription& d, int32_t engineIndex_, bool defaultState_,
                                         const juce::String& offDisplay_, const juce::String& onDisplay_)
    : SwitchParameter(d, defaultState_, offDisplay_, onDisplay_), engineIndex(engineIndex_)
{
}

std::unique_ptr<Parameter> EngineBoolParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EngineBoolParameter(*this));
}

int32_t EngineBoolParameter::getInt(int32_t c) const
{
    // Only the engine index differs from a plain switch; step count, current step and default step
    // come from the base.
    return c == 0 ? engineIndex : SwitchParameter::getInt(c);
}

// --- EngineRawParameter --------------------------------------------------------------------

EngineRawParameter::EngineRawParameter(const ParameterDescription& d, int32_t engineIndex_, int32_t hashKind_,
                                       const juce::MemoryBlock& defaultData_)
    : Parameter(d), engineIndex(engineIndex_), hashKind(hashKind_), defaultData(defaultData_)
{
    // For a constant parameter data and hashText both stay empty, although defaultData is still
    // kept. Only a forced setData fills them later.
    if (!d.constant)
        takeData(defaultData);
}

std::unique_ptr<Parameter> EngineRawParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EngineRawParameter(*this));
}

// Constructor and setData both store through here, which keeps hashText matching the current
// bytes. Writing data elsewhere would leave a stale hash. With a hash kind other than kHashMd5 the
// text stays empty.
void EngineRawParameter::takeData(const juce::MemoryBlock& bytes)
{
    data = bytes;
    if (hashKind == kHashMd5)
        hashText = juce::MD5(data).toHexString();
}

std::unique_ptr<juce::XmlElement> EngineRawParameter::createXml() const
{
    auto element = newElement();
    element->setAttribute("data", toBase64(data));
    return element;
}

bool EngineRawParameter::restoreFromXml(const juce::XmlElement& element, int32_t* errorCode)
{
    if (const int32_t failure = checkElement(element, kRawBase))
        return failWith(errorCode, failure);
    if (!element.hasAttribute("data"))
        return failWith(errorCode, kRawBase + 3);
    // Goes through setData so that the hash is renewed with the bytes. As it is not forced, a
    // constant parameter keeps its data and true is still returned.
    setData(0, memoryBlockFromBase64(element.getStringAttribute("data")), false);
    return true;
}

void EngineRawParameter::setData(int32_t c, const juce::MemoryBlock& bytes, bool force)
{
    if (c == 0 && !locked(force))
        takeData(bytes);
}

void EngineRawParameter::getData(int32_t c, juce::MemoryBlock& out) const
{
    if (c == 0)
        out = data;
}

void EngineRawParameter::getText(int32_t c, juce::String& out, int32_t) const
{
    if (c == 7)
        out = hashText;
}

int32_t EngineRawParameter::getInt(int32_t c) const
{
    return c == 0 ? engineIndex : 0;
}

// --- StringParameter -----------------------------------------------------------------------

StringParameter::StringParameter(const ParameterDescription& d, const juce::String& defaultValue_)
    : Parameter(d), defaultValue(defaultValue_), value(defaultValue_)
{
}

std::unique_ptr<Parameter> StringParameter::clone() const
{
    return std::unique_ptr<Parameter>(new StringParameter(*this));
}

std::unique_ptr<juce::XmlElement> StringParameter::createXml() const
{
    auto element = newElement();
    element->setAttribute("value", value);
    return element;
}

bool StringParameter::restoreFromXml(const juce::XmlElement& element, int32_t* errorCode)
{
    if (const int32_t failure = checkElement(element, kStringBase))
        return failWith(errorCode, failure);
    // Tells a missing attribute from an empty one: a present but empty "value" is a valid text and
    // replaces the current one.
    if (!element.hasAttribute("value"))
        return failWith(errorCode, kStringBase + 3);
    // Straight into the value: a constant text is restored too.
    value = element.getStringAttribute("value");
    return true;
}

// Unlike restoreFromXml, this respects the constant flag unless forced.
void StringParameter::setText(int32_t c, const juce::String& text, bool force)
{
    if (c == 8 && !locked(force))
        value = text;
}

// Answers only the string value code; the display text code 0 leaves out unchanged.
void StringParameter::getText(int32_t c, juce::String& out, int32_t) const
{
    if (c == 8)
        out = value;
}

}  // namespace qz::legacy
