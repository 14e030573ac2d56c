// The host's view of the instrument's presets: one program group per sound
// library, each a list of program names made from the library's sampler
// presets (built-in, then the user's) and the mixes of its microphone
// configuration. Program 0 is a signature that changes when a list was
// rebuilt, so hosts know to ask for the names again.
#pragma once

#include "foundation/ConfigFileReader.h"

#include <cstdint>
#include <string>
#include <vector>

class MVXName;
class MixPresets;

struct ProgramGroup
{
    std::vector<std::string> names;   // in program order
    int32_t library = -1;
    int32_t rebuildRequests = 0;      // rebuilt at the next signature request when not 0
};

// The sampler preset every library has: the kit as the library set it up.
inline constexpr const char* kRawTweaksPreset = "Raw Tweaks";
// The one program of a library with the single-program mark.
inline constexpr const char* kOriginalMixPreset = "Original Mix";
// The group name under which a library's mixes are listed.
inline constexpr const char* kMixesGroupName = "MRV1 Mixer Presets";

// Reads a library's microphone configuration for its presets: the "mixes"
// block goes to the preset list, "mic" blocks are skipped, other keywords
// ignored.
class MicsPresetReader : public ConfigFileReader
{
public:
    explicit MicsPresetReader(MixPresets& mixes) : mixes_(mixes) {}
    int readEntry(ReaderContext& ctx) override;

private:
    MixPresets& mixes_;
};

// The library's sampler presets: its "samplerpresetconf" ("Raw Tweaks" added
// when it has none of that key), or "Original Mix" alone for a library with
// the single-program mark; with userPresets, the presets of the library's
// "SamplerPresets" folder after them. builtIn gets the count before those.
void readLibrarySamplerPresets(const MVXName& library, bool userPresets, MixPresets& out, int& builtIn);
// The mixes of the library's "micconf".
void readLibraryMixes(const MVXName& library, MixPresets& out);

// The names of one library's programs, in order: "<lib>/[User/][<submenu>/]<preset>"
// for the sampler presets, then "<lib>/MRV1 Mixer Presets/[<submenu>/]<mix>";
// <lib> is the display name with every "/" turned into "#".
std::vector<std::string> buildProgramNames(const MVXName& library, bool userPresets);

// The signature program's name: "DIRAZE%.5d%c" with the number of names and
// 'A' + changeCount mod 26.
std::string programSignature(int32_t nameCount, int32_t changeCount);

// Index of the preset whose key equals name, -1 when none.
int findPresetByKey(const MixPresets& presets, const std::string& name);
