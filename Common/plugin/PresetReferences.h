// What the mixer section compares the instrument with to tell the editor
// whether the preset in force was changed: the reference text of the sampler
// or user preset, the kit preset's reference, the user's mixer and the
// levels at load taken when a preset is saved, and the library's defaults a
// sampler preset starts from. Holds the instrument's captureMixerDefaults,
// captureReference, isReferenceUnchanged, markUserPresetReference,
// captureKitText, drumKitStateText, setKitReference, isKitUnchanged and
// restoreDefaultHumanize.
//
// Thread rule: the message thread only (library selection, presets, the
// state text, the editor's preset commands).
#pragma once

#include <cstdint>
#include <string>

class DrumProperties;
class KitHumanize;
class MicChannelSet;
class Mixer;
class MixerSection;
class PadHolder;
class SamplerPresetSource;
struct HostOptions;
struct InstrumentPresets;
struct MixerReferences;
struct ProgramList;
struct StateTextContext;

class PresetReferences
{
public:
    // samplerPresets writes the sampler preset a reference compares (the
    // instrument's own form of it); drumProperties the kit preset text.
    PresetReferences(MixerReferences& references, StateTextContext& state, MixerSection& mixerSection,
                     SamplerPresetSource& samplerPresets, DrumProperties& drumProperties, InstrumentPresets& presets,
                     PadHolder& pads, MicChannelSet& mics, Mixer& mixer,
                     const HostOptions& hostOptions, const ProgramList& programs, KitHumanize& humanize)
        : references(references), state(state), mixerSection(mixerSection), samplerPresets(samplerPresets),
          drumProperties(drumProperties), presets(presets), pads(pads), mics(mics), mixer(mixer),
          hostOptions(hostOptions), programs(programs), humanize(humanize)
    {
    }

    // The library's defaults: the channels shown, the default user mixer,
    // the pads' default humanize text, the humanize level applied.
    void captureMixerDefaults();
    void captureReference(std::string& text);
    bool isReferenceUnchanged();
    // After a user preset was saved: its text, the user's mixer and every
    // channel's level become the reference.
    void markUserPresetReference();
    void captureKitText(std::string& text);
    // The kit's positions as the drum kit preset writes them.
    std::string drumKitStateText();
    void setKitReference(int32_t index);
    bool isKitUnchanged();
    void restoreDefaultHumanize();

private:
    MixerReferences& references;
    StateTextContext& state;
    MixerSection& mixerSection;
    SamplerPresetSource& samplerPresets;
    DrumProperties& drumProperties;
    InstrumentPresets& presets;
    PadHolder& pads;
    MicChannelSet& mics;
    Mixer& mixer;
    const HostOptions& hostOptions;
    const ProgramList& programs;
    KitHumanize& humanize;
};
