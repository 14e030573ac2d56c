// The preset lists a library brings, set up when it is selected: its sampler
// presets (with "Raw Tweaks"), the kit presets (the earlier generation's as
// built-in ones, then the user's), the user's mixes, the mixer's "Default"
// and the library's mixer presets, the eight pad and position setting lists
// and the combined presets. Holds the instrument's readSamplerPresets,
// setUpPresetLists and setUpPadPresetLists.
//
// Thread rule: the message thread only (library selection).
#pragma once

#include <cstdint>
#include <string>

class MicChannelSet;
class Mixer;
class MVXNameList;
class SamplerPresetHolder;
struct InstrumentPresets;
struct KitSettingPresets;

class LibraryPresetLists
{
public:
    // libraryNames and currentLibrary name the library in force; the three
    // folders are the instrument's preset, kit preset and mix preset folders;
    // conveniences is its mark for the maker's conveniences (user folders
    // scanned).
    LibraryPresetLists(const MVXNameList& libraryNames, const int32_t& currentLibrary, const uint8_t& conveniences,
                       const std::string& presetFolder, const std::string& kitPresetFolder,
                       const std::string& mixPresetFolder, SamplerPresetHolder& samplerPresets,
                       InstrumentPresets& presets, KitSettingPresets& settingPresets, MicChannelSet& mics,
                       Mixer& mixer)
        : libraryNames(libraryNames), currentLibrary(currentLibrary), conveniences(conveniences),
          presetFolder(presetFolder), kitPresetFolder(kitPresetFolder), mixPresetFolder(mixPresetFolder),
          samplerPresets(samplerPresets), presets(presets), settingPresets(settingPresets), mics(mics), mixer(mixer)
    {
    }

    // Re-reads the sampler presets of the library in force.
    void readSamplerPresets();
    // False when no library is in force.
    bool setUpPresetLists();
    // "Default" first in every list, then the library's combined presets.
    void setUpPadPresetLists();

private:
    const MVXNameList& libraryNames;
    const int32_t& currentLibrary;
    const uint8_t& conveniences;
    const std::string& presetFolder;
    const std::string& kitPresetFolder;
    const std::string& mixPresetFolder;
    SamplerPresetHolder& samplerPresets;
    InstrumentPresets& presets;
    KitSettingPresets& settingPresets;
    MicChannelSet& mics;
    Mixer& mixer;
};
