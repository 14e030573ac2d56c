/*
 * Holds what the older parameter kinds share: the common fields, default accessors, element
 * checks, step arithmetic, value text and the choice of a kind from a "param" element.
 * createFromXml first fills a ParameterDescription with the common fields, then picks the class by
 * the "type" attribute and reads what that class needs. The create functions at the end build the
 * same classes from explicit values. The step and nearest-value helpers serve the kinds that store
 * a step index and show it as a position or a value.
 */
#include "effects/legacy/LegacyParameter.h"

#include "effects/runtime/FrameworkUtilities.h"
#include "effects/legacy/LegacyParameters.h"
#include "effects/runtime/ParameterFactory.h"
#include "effects/runtime/ValueFormat.h"
#include "effects/runtime/XmlAccess.h"

#include <cmath>

namespace qz::legacy {

Parameter::Parameter(const ParameterDescription& d)
    : name(d.name), label(d.label), group(d.group), automation(d.automation), constant(d.constant),
      isVolatile_(d.isVolatile), tooltip(d.tooltip)
{
    for (int i = 0; i < d.properties.size(); ++i)
        properties.setValue(d.properties.getName(i).toString(), d.properties.getValueAt(i));
}

// Clones of the derived kinds come through here. A field added to the class must be added to this
// list too, since a handwritten copy constructor copies nothing by itself.
Parameter::Parameter(const Parameter& other)
    : name(other.name), label(other.label), group(other.group), automation(other.automation),
      constant(other.constant), isVolatile_(other.isVolatile_), tooltip(other.tooltip)
{
    properties.addAllPropertiesFrom(other.properties);
}

Parameter::~Parameter() = default;

// The defaults do nothing, so a kind overrides just the value types it supports. A getter for an
// unsupported type returns false or 0, or leaves the caller's output untouched.
void Parameter::setData(int32_t, const juce::MemoryBlock&, bool) {}
void Parameter::setText(int32_t, const juce::String&, bool) {}
void Parameter::setBool(int32_t, bool, bool) {}
void Parameter::setFloat(int32_t, float, bool) {}
void Parameter::setInt(int32_t, int32_t, bool) {}
void Parameter::getData(int32_t, juce::MemoryBlock&) const {}
void Parameter::getText(int32_t, juce::String&, int32_t) const {}
bool Parameter::getBool(int32_t) const { return false; }
float Parameter::getFloat(int32_t) const { return 0.0f; }
int32_t Parameter::getInt(int32_t) const { return 0; }

// This relies on the order of the type codes: a kind whose code lies between kPowerBool and
// kEngineSyncable counts as an engine parameter, and kEngineContinuous is tested separately.
bool Parameter::isEngineParameter() const
{
    const int32_t code = getTypeCode();
    return code == kEngineContinuous || (code >= kPowerBool && code <= kEngineSyncable);
}

// Returns 0 when the element belongs to this parameter, else the base plus 1 for the tag or plus 2
// for the name. The tag is tested first, so an element wrong in both reports the tag.
int32_t Parameter::checkElement(const juce::XmlElement& element, int32_t base) const
{
    // Exact names: JUCE's own tag test ignores case.
    if (element.getTagName() != "parameter")
        return base + 1;
    if (element.getStringAttribute("name") != name)
        return base + 2;
    return 0;
}

std::unique_ptr<juce::XmlElement> Parameter::newElement() const
{
    auto element = std::make_unique<juce::XmlElement>("parameter");
    element->setAttribute("name", name);
    return element;
}

// Returns false so that a caller can store the code and leave in one statement. The code pointer
// may be null, and it is written on failure alone, so a caller cannot read success from it.
bool failWith(int32_t* errorCode, int32_t code)
{
    if (errorCode != nullptr)
        *errorCode = code;
    return false;
}

// Spreads the steps evenly from 0 to 1: of 5 steps, step 1 lies at 1 / 4 = 0.25. A single step, or
// none, sits in the middle, which also avoids dividing by zero.
float stepPosition(int32_t step, int32_t steps)
{
    if (steps <= 1)
        return 0.5f;
    return static_cast<float>(step) / static_cast<float>(steps - 1);
}

// The inverse of stepPosition, rounded to the nearest step: 0.25 of 5 steps gives 4 * 0.25 + 0.5 =
// 1.5 and so step 1. A position that is not finite gives step 0, as does a list of one step or
// none.
int32_t stepFromPosition(float position, int32_t steps)
{
    if (steps <= 1 || !std::isfinite(position))
        return 0;
    return static_cast<int32_t>(static_cast<float>(steps - 1) * position + 0.5f);
}

// Returns the index of the closest value, or 0 for an empty list. With values 0, 1 and 3, x = 2 is
// equally far from 1 and 3 and gives index 2, while x = 0.5 is equally far from 0 and 1 and gives
// index 0.
int32_t findNearestValue(const juce::Array<float>& values, float x)
{
    if (values.isEmpty())
        return 0;
    // When x is NaN this distance is NaN too, the comparisons below all fail, and index 0 is
    // returned.
    float best = std::fabs(values[0] - x);
    int32_t found = 0;
    for (int i = 1; i < values.size(); ++i) {
        const float d = std::fabs(values[i] - x);
        // Step 0 keeps a tie; among later steps the higher one wins.
        if (d < best || (d == best && found != 0)) {
            best = d;
            found = i;
        }
    }
    return found;
}

namespace {

juce::String threeDigits(float v, bool kilo, bool milli)
{
    return formatValueThreeDigits(v, kilo, milli, {}, "-");
}

bool endsInDigit(const juce::String& text)
{
    return text.isNotEmpty() && juce::CharacterFunctions::isDigit(text.getLastCharacter());
}

// A space goes in only after a digit, so that a prefix letter stays joined to its unit: "440"
// becomes "440 Hz", but "1.2k" becomes "1.2kHz".
juce::String withUnitAfter(juce::String text, const juce::String& unit)
{
    if (endsInDigit(text))
        text << " ";
    return text + unit;
}

}  // namespace

// Unit names are matched exactly, and several of them select a format and are not printed
// themselves. A unit not listed here falls through to three digits followed by the unit's own
// text.
juce::String formatValueText(float normalized, float value, const juce::String& unit, bool withUnit)
{
    if (unit == "Hz") {
        // The kilo form is allowed only when the unit follows; without it the text stays in plain
        // hertz. Seconds do the same with the milli form.
        const juce::String text = threeDigits(value, withUnit, false);
        return withUnit ? withUnitAfter(text, "Hz") : text;
    }
    if (unit == "s") {
        const juce::String text = threeDigits(value, false, withUnit);
        return withUnit ? withUnitAfter(text, "s") : text;
    }
    if (unit == "Qs")
        return normalized == 0.0f ? juce::String("Shelf") : formatFixed(value, 2);
    if (unit == "Qxl") {
        // The end words depend on the normalized position being exactly 0 or 1. A parameter whose
        // value was set without its position can therefore show the word for the old position.
        if (normalized == 0.0f)
            return "L-Shelf";
        return normalized == 1.0f ? juce::String("HPF") : formatFixed(value, 2);
    }
    if (unit == "Qxh") {
        if (normalized == 0.0f)
            return "H-Shelf";
        return normalized == 1.0f ? juce::String("LPF") : formatFixed(value, 2);
    }
    if (unit == "dB" || unit == "dB-2digit" || unit == "dB-3digit") {
        // Values this low count as silence and are shown without the unit, even when the unit is
        // asked for.
        if (value <= -1000.0f)
            return "-oo";
        juce::String text = unit == "dB"          ? formatFixed(value, 1)
                            : unit == "dB-2digit" ? formatValueTwoDigits(value, false, false, {}, "-")
                                                  : threeDigits(value, false, false);
        return withUnit ? text + " dB" : text;
    }
    if (unit == "+%") {
        // Zero is caught first, negative zero included, so the sign below is for a real change. A
        // value of -12.4 gives "-12 %". The percent sign is added whether or not the unit is asked
        // for.
        if (value == 0.0f)
            return "Original";
        // "%+.0f %%": the sign always, the magnitude rounded.
        return juce::String(std::signbit(value) ? "-" : "+") + formatFixed(std::fabs(value), 0) + " %";
    }
    if (unit == "%LR") {
        // The number is the magnitude, and the side appears only with the unit: -30 puts "L "
        // before the text for 30. Without the unit, left and right give the same text.
        const juce::String text = threeDigits(std::fabs(value), false, false);
        if (!withUnit)
            return text;
        if (value == 0.0f)
            return "0";
        return (value < 0.0f ? "L " : "R ") + text;
    }
    const juce::String text = threeDigits(value, false, false);
    if (!withUnit || unit.isEmpty())
        return text;
    return withUnitAfter(text, unit);
}

// Returns null for an unknown type, which the caller must handle; Effect::createFromXml logs it
// and leaves the parameter out.
std::unique_ptr<Parameter> Parameter::createFromXml(const juce::XmlElement& e, bool autogroups)
{
    ParameterDescription d;
    d.name = e.getStringAttribute("name");
    d.label = e.getStringAttribute("label");
    // With autogroups the group is the part of the name before the first dot: "filter.env.depth"
    // joins "filter". A name without a dot gets the empty group, which is the default one, and the
    // "group" attribute is not read.
    if (autogroups)
        d.group = d.name.containsChar('.') ? d.name.upToFirstOccurrenceOf(".", false, false) : juce::String();
    else
        d.group = e.getStringAttribute("group");
    // A missing attribute gives -1, which lies below the indices counted from 0.
    d.automation = e.getIntAttribute("automation", -1);
    d.constant = e.getBoolAttribute("constant");
    d.isVolatile = e.getBoolAttribute("volatile");
    d.tooltip = e.getStringAttribute("tooltip");
    d.properties = readPropertiesFromXml(e);

    const juce::String type = e.getStringAttribute("type");
    const int32_t engineIndex = e.getIntAttribute("engine_index", 0);
    const juce::String unit = e.getStringAttribute("unit");
    auto labels = [&e] {
        juce::StringArray list;
        for (const auto* position : childrenNamed(e, "position"))
            list.add(position->getStringAttribute("label"));
        return list;
    };
    auto number = [&e](const char* attribute) { return qz::floatAttribute(e, attribute); };

    if (type == "engine_continuous")
        return std::make_unique<EngineContinuousParameter>(d, engineIndex, number("default"), unit);
    if (type == "bool")
        return std::make_unique<BoolParameter>(d, e.getBoolAttribute("default"), e.getStringAttribute("off_display"),
                                               e.getStringAttribute("on_display"));
    if (type == "engine_bool")
        return std::make_unique<EngineBoolParameter>(d, engineIndex, e.getBoolAttribute("default"),
                                                     e.getStringAttribute("off_display"),
                                                     e.getStringAttribute("on_display"));
    if (type == "engine_syncable")
        return std::make_unique<EngineSyncableParameter>(
            d, e.getIntAttribute("engine_unsynced", 0), number("default_unsynced"), unit,
            e.getIntAttribute("engine_synced", 0), e.getIntAttribute("default_synced", 0), labels(),
            e.getIntAttribute("engine_sync", 0), e.getBoolAttribute("default_sync"));
    if (type == "engine_discrete")
        return std::make_unique<EngineDiscreteParameter>(d, engineIndex, e.getIntAttribute("default", 0), labels());
    // Labels and values are read from the same "position" children in the same order, so one step
    // index fits both lists.
    if (type == "engine_list") {
        juce::Array<float> values;
        for (const auto* position : childrenNamed(e, "position"))
            values.add(qz::floatAttribute(*position, "user_value"));
        return std::make_unique<EngineListParameter>(d, engineIndex, e.getIntAttribute("default", 0), labels(), values);
    }
    if (type == "engine_raw") {
        // Any other text, and a missing attribute, means no hash.
        const int32_t hash = e.getStringAttribute("hash").equalsIgnoreCase("MD5") ? EngineRawParameter::kHashMd5
                                                                                   : EngineRawParameter::kHashNone;
        return std::make_unique<EngineRawParameter>(d, engineIndex, hash,
                                                    memoryBlockFromBase64(e.getStringAttribute("default")));
    }
    if (type == "string")
        return std::make_unique<StringParameter>(d, e.getStringAttribute("default"));
    return nullptr;
}

// These functions let code that has ParameterFactory.h build parameters without naming the
// classes. Like the constructors they call, they take the description as it is, so an automatic
// group has to be worked out by the caller.
std::unique_ptr<Parameter> createEngineContinuousParameter(const ParameterDescription& d, int32_t engineIndex,
                                                           float defaultValue, const juce::String& unit)
{
    return std::make_unique<EngineContinuousParameter>(d, engineIndex, defaultValue, unit);
}

std::unique_ptr<Parameter> createBoolParameter(const ParameterDescription& d, bool defaultState,
                                               const juce::String& offDisplay, const juce::String& onDisplay)
{
    return std::make_unique<BoolParameter>(d, defaultState, offDisplay, onDisplay);
}

std::unique_ptr<Parameter> createEngineBoolParameter(const ParameterDescription& d, int32_t engineIndex,
                                                     bool defaultState, const juce::String& offDisplay,
                                                     const juce::String& onDisplay)
{
    return std::make_unique<EngineBoolParameter>(d, engineIndex, defaultState, offDisplay, onDisplay);
}

std::unique_ptr<Parameter> createEngineDiscreteParameter(const ParameterDescription& d, int32_t engineIndex,
                                                         int32_t defaultIndex, const juce::StringArray& labels)
{
    return std::make_unique<EngineDiscreteParameter>(d, engineIndex, defaultIndex, labels);
}

std::unique_ptr<Parameter> createEngineSyncableParameter(const ParameterDescription& d, int32_t unsyncedEngineIndex,
                                                         float defaultFreeValue, const juce::String& unit,
                                                         int32_t syncedEngineIndex, int32_t defaultDivision,
                                                         const juce::StringArray& divisionLabels,
                                                         int32_t syncEngineIndex, bool defaultSync)
{
    return std::make_unique<EngineSyncableParameter>(d, unsyncedEngineIndex, defaultFreeValue, unit,
                                                     syncedEngineIndex, defaultDivision, divisionLabels,
                                                     syncEngineIndex, defaultSync);
}

}  // namespace qz::legacy
