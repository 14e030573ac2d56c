// The switch, raw-data and text kinds of the older parameter model.
#include "LegacyParameters.h"

#include "FrameworkUtilities.h"

#include <juce_cryptography/juce_cryptography.h>

namespace qz::legacy {

namespace {

constexpr int32_t kBoolBase = 300;
constexpr int32_t kRawBase = 700;
constexpr int32_t kStringBase = 900;

int32_t codeForName(const juce::String& name)
{
    if (name == "power")
        return Parameter::kPowerBool;
    if (name == "force_mono")
        return Parameter::kForceMonoBool;
    return Parameter::kBool;
}

// What both switch kinds read alike: state, default and the two display texts.
struct SwitchView
{
    const juce::String& offDisplay;
    const juce::String& onDisplay;
    bool defaultState;
    bool state;

    void getText(int32_t code, juce::String& out) const
    {
        if (code == 0)
            out = state ? onDisplay : offDisplay;
        else if (code == 5)
            out = offDisplay;
        else if (code == 6)
            out = onDisplay;
    }
    bool getBool(int32_t code) const
    {
        if (code == 1)
            return state;
        return code == 2 && defaultState;
    }
    float getFloat(int32_t code) const
    {
        if (code == 0)
            return state ? 1.0f : 0.0f;
        return code == 2 && defaultState ? 1.0f : 0.0f;
    }
    int32_t getInt(int32_t code) const
    {
        switch (code) {
        case 6: return 2;
        case 7: return state ? 1 : 0;
        case 8: return defaultState ? 1 : 0;
        default: return 0;
        }
    }
};

// What both switch kinds set alike: code 1 of setBool, code 0 of setFloat.
void setSwitchBool(bool& state, int32_t code, bool value)
{
    if (code == 1)
        state = value;
}

void setSwitchFloat(bool& state, int32_t code, float value)
{
    if (code == 0)
        state = value >= 0.5f;
}

std::unique_ptr<juce::XmlElement> withUserValue(std::unique_ptr<juce::XmlElement> element, bool state)
{
    element->setAttribute("user_value", state ? 1 : 0);
    return element;
}

}  // namespace

// --- BoolParameter -------------------------------------------------------------------------

BoolParameter::BoolParameter(const ParameterDescription& d, bool defaultState_, const juce::String& offDisplay_,
                             const juce::String& onDisplay_)
    : Parameter(d), code(codeForName(d.name)), offDisplay(offDisplay_), onDisplay(onDisplay_),
      defaultState(defaultState_), state(defaultState_)
{
}

std::unique_ptr<Parameter> BoolParameter::clone() const
{
    return std::unique_ptr<Parameter>(new BoolParameter(*this));
}

juce::String BoolParameter::getTypeName() const
{
    if (code == kPowerBool)
        return "power_bool";
    return code == kForceMonoBool ? "force_mono_bool" : "bool";
}

std::unique_ptr<juce::XmlElement> BoolParameter::createXml() const
{
    return withUserValue(newElement(), state);
}

bool BoolParameter::restoreFromXml(const juce::XmlElement& element, int32_t* errorCode)
{
    if (const int32_t failure = checkElement(element, kBoolBase))
        return failWith(errorCode, failure);
    if (!element.hasAttribute("user_value"))
        return failWith(errorCode, kBoolBase + 3);
    setBool(1, element.getBoolAttribute("user_value"), false);
    return true;
}

void BoolParameter::setBool(int32_t c, bool value, bool force)
{
    if (!locked(force))
        setSwitchBool(state, c, value);
}

void BoolParameter::setFloat(int32_t c, float value, bool force)
{
    if (!locked(force))
        setSwitchFloat(state, c, value);
}

void BoolParameter::getText(int32_t c, juce::String& out, int32_t) const
{
    SwitchView{offDisplay, onDisplay, defaultState, state}.getText(c, out);
}

bool BoolParameter::getBool(int32_t c) const
{
    return SwitchView{offDisplay, onDisplay, defaultState, state}.getBool(c);
}

float BoolParameter::getFloat(int32_t c) const
{
    return SwitchView{offDisplay, onDisplay, defaultState, state}.getFloat(c);
}

int32_t BoolParameter::getInt(int32_t c) const
{
    // A plain switch has no engine index (code 0 reads 0).
    return SwitchView{offDisplay, onDisplay, defaultState, state}.getInt(c);
}

// --- EngineBoolParameter -------------------------------------------------------------------

EngineBoolParameter::EngineBoolParameter(const ParameterDescription& d, int32_t engineIndex_, bool defaultState_,
                                         const juce::String& offDisplay_, const juce::String& onDisplay_)
    : Parameter(d), engineIndex(engineIndex_), offDisplay(offDisplay_), onDisplay(onDisplay_),
      defaultState(defaultState_), state(defaultState_)
{
}

std::unique_ptr<Parameter> EngineBoolParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EngineBoolParameter(*this));
}

std::unique_ptr<juce::XmlElement> EngineBoolParameter::createXml() const
{
    return withUserValue(newElement(), state);
}

bool EngineBoolParameter::restoreFromXml(const juce::XmlElement& element, int32_t* errorCode)
{
    if (const int32_t failure = checkElement(element, kBoolBase))
        return failWith(errorCode, failure);
    if (!element.hasAttribute("user_value"))
        return failWith(errorCode, kBoolBase + 3);
    setBool(1, element.getBoolAttribute("user_value"), false);
    return true;
}

void EngineBoolParameter::setBool(int32_t c, bool value, bool force)
{
    if (!locked(force))
        setSwitchBool(state, c, value);
}

void EngineBoolParameter::setFloat(int32_t c, float value, bool force)
{
    if (!locked(force))
        setSwitchFloat(state, c, value);
}

void EngineBoolParameter::getText(int32_t c, juce::String& out, int32_t) const
{
    SwitchView{offDisplay, onDisplay, defaultState, state}.getText(c, out);
}

bool EngineBoolParameter::getBool(int32_t c) const
{
    return SwitchView{offDisplay, onDisplay, defaultState, state}.getBool(c);
}

float EngineBoolParameter::getFloat(int32_t c) const
{
    return SwitchView{offDisplay, onDisplay, defaultState, state}.getFloat(c);
}

int32_t EngineBoolParameter::getInt(int32_t c) const
{
    if (c == 0)
        return engineIndex;
    return SwitchView{offDisplay, onDisplay, defaultState, state}.getInt(c);
}

// --- EngineRawParameter --------------------------------------------------------------------

EngineRawParameter::EngineRawParameter(const ParameterDescription& d, int32_t engineIndex_, int32_t hashKind_,
                                       const juce::MemoryBlock& defaultData_)
    : Parameter(d), engineIndex(engineIndex_), hashKind(hashKind_), defaultData(defaultData_)
{
    if (!d.constant)
        takeData(defaultData);
}

std::unique_ptr<Parameter> EngineRawParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EngineRawParameter(*this));
}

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
    if (!element.hasAttribute("value"))
        return failWith(errorCode, kStringBase + 3);
    // Straight into the value: a constant text is restored too.
    value = element.getStringAttribute("value");
    return true;
}

void StringParameter::setText(int32_t c, const juce::String& text, bool force)
{
    if (c == 8 && !locked(force))
        value = text;
}

void StringParameter::getText(int32_t c, juce::String& out, int32_t) const
{
    if (c == 8)
        out = value;
}

}  // namespace qz::legacy
