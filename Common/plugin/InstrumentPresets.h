// The instrument's own preset holders and the preset knobs: user presets
// (the whole instrument with its library choice), kit presets, combined
// presets, and the 18 knobs a preset defines.
//
// Thread rule: the message thread (the editor's preset menus, the preset
// builder, the state code) loads, stores and edits the holders, with
// processing kept outside its block while a load changes the kit. The knobs
// follow PresetParamUser's own rule: a knob's value also moves from MIDI
// learn or host automation on the audio thread, without allocating or
// locking; their definitions change only while processing is suspended.
#pragma once

#include "plugin/CompoundPreset.h"
#include "plugin/InstrumentPresetHolder.h"
#include "plugin/PresetParamUser.h"

class DrumProperties;
class MicChannelSet;
struct StateTextContext;

struct InstrumentPresets
{
    // The user presets write and read through the owner's state code
    // (writeUser, readUser), the kit presets through the drum properties, the
    // combined presets through the kit holder, the pad and position setting
    // holders and the mixer, marking the mixer's microphones and the state
    // context; the knobs reach their targets through the MIDI-learn part's
    // registry and action kinds.
    InstrumentPresets(InstrumentPresetHolder::Writer writeUser, InstrumentPresetHolder::Reader readUser,
                      DrumProperties& kitText, const CompoundPreset::SettingHolders& settingHolders,
                      MixPresetUser& mixer, MicChannelSet& mics, StateTextContext& context,
                      ParameterRegistry& registry, ActionPrototypes& prototypes);

    InstrumentPresetHolder userPresets;
    DrumKitPresetHolder kitPresets;
    CompoundPresetHolder combinedPresets;
    PresetParamUserT<10, 6, 2, 8> knobs;
};
