// The default kit: a sound library built from a real recorded kit of Debian's
// hydrogen-data package (GMRockKit), with kit positions, drums,
// articulations, microphones and the General MIDI key map. Nothing of it is
// kept in the source tree but this builder and its mapping table.
#pragma once

#include <string>
#include <vector>

namespace defaultkit {

// The library folder's name (and the library's identifier).
inline constexpr const char* kLibraryId = "MVX2_GMRockKit";
// Every microphone fader of the default mix (linear gain, -6 dB): headroom
// for the recordings, which are each normalised to full scale.
inline constexpr const char* kMicVolume = "0.5";
// Where Debian installs the recorded kit.
inline constexpr const char* kHydrogenKitFolder = "/usr/share/hydrogen/data/drumkits/GMRockKit";

// One articulation of the mapping table: the kit position and drum it
// belongs to, its name, the pad that plays it (also the sample-name pattern),
// the microphone whose folder holds its samples, its General MIDI keys (the
// first is the pad's own key; 0 ends the list) and its recordings, softest
// first.
struct Articulation
{
    const char* position;
    const char* drum;
    const char* articulation;
    const char* pad;
    const char* mic;
    int keys[4];
    const char* files[5];
    const char* padLines;   // further pad configuration lines ("" none)
};

// The microphones, in channel order, with their pans (0 left .. 1 right).
struct Microphone
{
    const char* name;
    float pan;
};

const std::vector<Articulation>& mappingTable();
// The gain (linear) the builder gives recording `layer` (softest first) of an
// articulation of `layers` recordings: the velocity its layer plays at over
// that of the hardest, so that the level follows the velocity as with the
// real drums (the recordings themselves are nearly equally loud).
float layerGain(int layer, int layers);
// The kit's version in its manifest: an install rebuilds a kit of another.
inline constexpr const char* kKitVersion = "1.4.0";
const std::vector<Microphone>& microphones();

// Builds the library into addOnFolder/<kLibraryId> from the recordings in
// hydrogenFolder: packed samples (lossless) in the library's product folder,
// the manifest, the setup, microphone and pad configurations, the kit-piece
// layout, the mix presets and the kit picture (GraphicsV2, see KitArt.h). The folder is built beside its final place and moved there whole.
// False, with the reason in *error, when a recording is missing or a file
// cannot be written.
bool buildDefaultKit(const std::string& hydrogenFolder, const std::string& addOnFolder, std::string* error);

// The texts of the library (exposed for tests).
std::string manifestText();
std::string setupText();
std::string micConfText();
std::string padConfigText();
// The library's kit-piece layout ("instrumentgroups"), under the library's
// identifier as its product name.
std::string instrumentGroupsText();
// The definitions of the kit's ten knobs ("knobconf"), which the host's ten
// automation parameters drive.
std::string knobConfText();
// The kit's built-in mix presets ("mixpresetconf"): "Dry", "Studio" and
// "Room", each the text the mixer writes for that mix of the kit's
// microphones. Empty, with the reason in *error, when a mix cannot be set up.
std::string mixPresetConfText(std::string* error = nullptr);
// The library's presets ("samplerpresetconf"), which the editor's preset
// display lists and the host sees as programs: one per mix, "Dry",
// "Studio" and "Room", each putting its mix in force and keeping the kit's
// ten knobs.
std::string samplerPresetConfText();

}  // namespace defaultkit
