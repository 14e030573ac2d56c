// Rules of a preset that depend on the effect in a slot, and the texts shown
// for parameters and crossfaders.
#include "effects/chain/Preset.h"

#include "effects/runtime/Effect.h"
#include "effects/core/EffectRack.h"
#include "effects/runtime/Parameter.h"
#include "effects/chain/PresetHelpers.h"

#include <cstring>
#include <vector>

namespace {

// Answers questions about a preset by comparing the effect key of a slot with fixed ids, and
// builds the texts shown for addresses and crossfaders. Most methods look up an effect, parameter
// or crossfader first and fall back to false, zero or a plain text when there is none. Display
// data goes through the rack, which may be absent, so it is tested before use.
// storeMatchingProfiles changes stored parameter data; it relies on the key test and on the
// capture flags read by isProfileCaptureRunning.
const char* const kChannelPrefixes[] = {"IN", "AUX1", "AUX2", "OUT"};

using preset_helpers::kProfilesBytes;

}  // namespace

bool Preset::isParametricEq(int channel, int slot) const
{
    return getEffectKey(channel, slot) == "TA_BRANTWICK_EQ2";
}

bool Preset::isParametricEqMs(int channel, int slot) const
{
    return getEffectKey(channel, slot) == "TA_BRANTWICK_EQ2_MS";
}

bool Preset::isExtendedEq(int channel, int slot) const
{
    return getEffectKey(channel, slot) == "TA_EXTENDED_EQ";
}

bool Preset::isMatchingEq(int channel, int slot) const
{
    return getEffectKey(channel, slot) == "TA_BW_MATCHINGEQ";
}

bool Preset::isGuitarAmp(int channel, int slot) const
{
    return getEffectKey(channel, slot) == "TA_GUITAR_AMP";
}

int Preset::getDynamicsMeterCount(int channel, int slot) const
{
    const juce::String key = getEffectKey(channel, slot);
    if (key == "TA_MULTIBANDCOMPR")
        return 4;
    if (key == "TA_BRANTWICK_LIMITERMS")
        return 2;
    for (const char* single : {"TA_BRANTWICK_LIMITER", "TA_TRANSIENT_DESIGNER", "TA_FREQ_GATE", "TA_DEESSER",
                               "TA_MASTERLIMITER", "TA_LIMITER143"})
    {
        if (key == single)
            return 1;
    }
    return 0;
}

// A parameter that the slot lacks counts as off, so a slot with neither parameter gives false.
bool Preset::isProfileCaptureRunning(int channel, int slot) const
{
    const qz::Parameter* first = slotParameter(channel, slot, "profile_a");
    if (first != nullptr && first->getBoolValue())
        return true;
    const qz::Parameter* second = slotParameter(channel, slot, "profile_b");
    return second != nullptr && second->getBoolValue();
}

// Called with the address of a changed parameter. The new flag value must already be in the
// parameter, since the test reads both flags back: with profile_a just switched off and profile_b
// still on, nothing is stored yet.
void Preset::storeMatchingProfiles(const ParamAddress& address)
{
    if (!address.isSlot() || !isMatchingEq(address.kind, address.index)
        || (address.name != "profile_a" && address.name != "profile_b")
        || isProfileCaptureRunning(address.kind, address.index) || !rack)
        return;
    qz::Parameter* profiles = slotParameter(address.kind, address.index, "profiles");
    if (profiles == nullptr)
        return;
    // Starts from the stored profiles, so an engine that reports nothing
    // leaves them as they were.
    std::vector<float> buffer(kProfilesBytes / sizeof(float), 0.0f);
    const juce::MemoryBlock stored = profiles->getRawData();
    // The smaller size limits the copy on both sides: a shorter block leaves zeros in the tail, a
    // longer one is cut at the end of the buffer, which holds 32784 / 4 = 8196 floats.
    std::memcpy(buffer.data(), stored.getData(), std::min(stored.getSize(), kProfilesBytes));
    rack->getDisplayData(address.kind, address.index, 3, buffer.data());
    profiles->setRawData(juce::MemoryBlock(buffer.data(), kProfilesBytes));
}

juce::String Preset::getGraphProperty(int channel, int slot) const
{
    const qz::Effect* effect = getEffect(channel, slot);
    return effect != nullptr ? effect->getProperties().getValue("_graph") : juce::String();
}

bool Preset::getDisplayData(int channel, int slot, int count, float* data, int kind)
{
    if (data == nullptr)
        return false;
    // The first float carries the count into the rack call, so the caller's array needs room for
    // it even when there is no rack. In that case the result is still true and the other floats
    // stay as they were.
    data[0] = static_cast<float>(count);
    if (rack)
        rack->getDisplayData(channel, slot, kind, data);
    return true;
}

juce::String Preset::getParameterDisplayName(const ParamAddress& address) const
{
    if (address.isEmpty())
        return {};
    juce::String text;
    // The kind of a channel or slot address is used directly as an index into the four prefixes,
    // so it must lie in 0 to 3. Kind 1 with slot index 2 gives "AUX1 3, " and then the label.
    if (address.isChannel() || address.isSlot())
        text << kChannelPrefixes[address.kind] << " ";
    if (address.isSlot())
        text << juce::String(address.index + 1) << ", ";
    if (const qz::Parameter* parameter = getParameter(address))
        text << parameter->getLabel();
    return text;
}

juce::String Preset::getInterpolationLabelFor(const ParamAddress& address) const
{
    juce::String text;
    if (address.isSlot())
        text << kChannelPrefixes[address.kind] << " " << juce::String(address.index) << ", ";
    const qz::Parameter* parameter = getParameter(address);
    text << (parameter != nullptr ? parameter->getLabel() : address.name);
    return text;
}

// Leaves text untouched when the parameter is missing, or when it is a string that belongs to no
// LFO, so the caller decides what stands there beforehand. The string of an LFO is shown as the
// display name of its target.
void Preset::getParameterValueText(const ParamAddress& address, bool withUnit, juce::String& text) const
{
    const qz::Parameter* parameter = getParameter(address);
    if (parameter == nullptr)
        return;
    if (parameter->getKind() != qz::kParameterString)
    {
        parameter->getValueText(withUnit, text);
        return;
    }
    if (address.isLfo())
        text = getParameterDisplayName(getLfoTarget(address.index));
}

juce::String Preset::getXfaderDisplayName(int index) const
{
    const juce::String label = getXfaderLabel(index);
    if (label.isNotEmpty())
        return juce::String(index + 1) + ": " + label;
    return "Xfader " + juce::String(index + 1);
}

juce::String Preset::getXfaderStateText(int index, bool state) const
{
    const juce::String label = getXfaderStateLabel(index, state);
    if (label.isNotEmpty())
        return label;
    return state ? "On" : "Off";
}

// The kinds are compared as plain numbers, so renumbering them in the parameter class would change
// these rules without an error.
bool Preset::canXfaderDrive(const ParamAddress& address, int index) const
{
    const qz::Parameter* parameter = getParameter(address);
    const Xfader* xfader = getXfader(index);
    if (parameter == nullptr || xfader == nullptr || !parameter->isPersistent())
        return false;
    // This exclusion comes before the type switch and so holds for every type of crossfader.
    if (address.isSlot() && isMatchingEq(address.kind, address.index) && address.name == "mode")
        return false;
    const int kind = parameter->getKind();
    switch (xfader->getType())
    {
        case Xfader::kFader:
            return kind == 2 || kind == 4 || kind == 5 || kind == 6 || kind == 7 || kind == 9 || kind == 10;
        case Xfader::kSwitch:
            // A switch has two states, so kinds 6 and 7 pass only with exactly two steps; kinds 4
            // and 5 pass whatever their step count.
            return kind == 4 || kind == 5 || ((kind == 6 || kind == 7) && parameter->getNumSteps() == 2);
        case Xfader::kSelector:
            return kind >= 4 && kind <= 9;
        default:
            return true;
    }
}
