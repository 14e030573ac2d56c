// Sampler presets as text: the new form ("preset" line, knob values, drums,
// drum properties, mixer) and the old one (mix or combined preset, drums,
// knob definitions, parameters); the pads block, the library's own pad
// configuration and the default engine state. Holds the instrument's names
// for these operations; readSamplerPresetBlock is the reading the
// instrument's applySamplerPreset runs.
//
// Thread rule: the message thread only (presets, the state text, library
// selection).
#pragma once

#include <cstdint>

class MicChannelSet;
class Mixer;
class PadConfigSource;
class PadHolder;
class ParameterRegistry;
class ReaderContext;
class SamplerPresetHolder;
class TextStream;
class DrumProperties;
class MixerSection;
struct InstrumentPresets;
struct KitSettingPresets;
struct MixerChannelView;
struct StateTextContext;

class SamplerPresetText
{
public:
    // The parameter id of the preset knobs' values in a preset text.
    static constexpr int32_t kKnobParameterId = 29;

    // conveniences is the instrument's mark for the maker's conveniences
    // (a sampler preset is named by its list's selection).
    SamplerPresetText(SamplerPresetHolder& samplerPresets, const uint8_t& conveniences, InstrumentPresets& presets,
                      DrumProperties& drumProperties, MixerSection& mixerSection, Mixer& mixer, MicChannelSet& mics,
                      PadHolder& pads, PadConfigSource& padConfigs, StateTextContext& state, MixerChannelView& view,
                      const KitSettingPresets& settingPresets, ParameterRegistry& registry)
        : samplerPresets(samplerPresets), conveniences(conveniences), presets(presets), drumProperties(drumProperties),
          mixerSection(mixerSection), mixer(mixer), mics(mics), pads(pads), padConfigs(padConfigs), state(state),
          view(view), settingPresets(settingPresets), registry(registry)
    {
    }

    void writeSamplerPreset(TextStream& out, int32_t kind);
    void writeOldSamplerPreset(TextStream& out);
    int readNewSamplerPresetEntry(ReaderContext& ctx);
    int readOldSamplerPresetEntry(ReaderContext& ctx);
    int readEngineStateEntry(ReaderContext& ctx);
    void readDefaultEngineState();
    void writePadsBlock(TextStream& out);
    void resetPresetSelections();
    // The setup's own pad configuration (the first it names) read into the
    // kit's pad holder; false when it has none or it cannot be read.
    bool readPadConfiguration();
    // Reads a sampler preset: the first entry decides the form ("preset" or
    // "MVX": new, anything else: old).
    int readSamplerPresetBlock(ReaderContext& ctx);

    SamplerPresetHolder& samplerPresets;
    const uint8_t& conveniences;
    InstrumentPresets& presets;
    DrumProperties& drumProperties;
    MixerSection& mixerSection;
    Mixer& mixer;
    MicChannelSet& mics;
    PadHolder& pads;
    PadConfigSource& padConfigs;
    StateTextContext& state;
    MixerChannelView& view;
    const KitSettingPresets& settingPresets;
    ParameterRegistry& registry;
};
