/*
 * Wires the preset holders to the owner's functions and parts, and carries kit preset text between
 * a preset source and DrumProperties, which does the actual writing and parsing.
 */
#include "plugin/InstrumentPresets.h"

#include "plugin/DrumProperties.h"
#include "foundation/ConfigFile.h"

#include <utility>

// combinedPresets takes kitPresets, so kitPresets must stay declared before it in the struct:
// members are built in declaration order.
InstrumentPresets::InstrumentPresets(InstrumentPresetHolder::Writer writeUser, InstrumentPresetHolder::Reader readUser,
                                     DrumProperties& kitText, const CompoundPreset::SettingHolders& settingHolders,
                                     MixPresetUser& mixer, MicChannelSet& mics, StateTextContext& context,
                                     ParameterRegistry& registry, ActionPrototypes& prototypes)
    : userPresets("User Preset", std::move(writeUser), std::move(readUser)), kitPresets(kitText),
      combinedPresets(kitPresets, settingHolders, mixer, mics, context), knobs(registry, prototypes)
{
}

// --- the kit preset holder -----------------------------------------------------------------------------

void DrumKitPresetHolder::writeState(TextStream& out)
{
    kitText.writeKitPresetText(out);
}

bool DrumKitPresetHolder::readState(RawConfigFile& source)
{
    // A preset file's reader stands after the preset's name line.
    const std::string_view text = source.text();
    // Size minus remaining bytes is the read position: with 80 of 100 bytes left, the copy starts
    // at byte 20 and the name line is left out.
    kitText.readKitPresetString(std::string(text.substr(text.size() - source.remainingBytes())),
                                source.sourceName().c_str());
    return true;
}
