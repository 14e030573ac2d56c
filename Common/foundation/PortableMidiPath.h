// MIDI paths that survive a move of the MIDI folders: a path inside the MIDI
// library, its "MY MIDIFILES" folder or the user's "User MIDI" folder is
// stored with a placeholder in place of the folder, and turned back into a
// path below the folder of the machine that reads it.
#pragma once

#include <string>
#include <string_view>

// The three folders, with "/" separators. An empty folder holds nothing.
struct MidiFolders
{
    std::string library;       // the MIDI library of the product and its add-ons
    std::string myMidiFiles;   // its "MY MIDIFILES" folder
    std::string userMidi;      // "User MIDI" below the user's documents
};

inline constexpr std::string_view kMidiPlaceholder = "_MRV2MIDI_";
inline constexpr std::string_view kMyMidiFilesPlaceholder = "_MRV2MYMIDIFILES_";
inline constexpr std::string_view kFavouritesPlaceholder = "MRV2_FAVORITES";

// The portable form of path: "_MRV2MYMIDIFILES_/rest", "_MRV2MIDI_rest" or
// "MRV2_FAVORITES/rest" (the "MY MIDIFILES" folder is tested first, as it
// lies inside the library). A path in none of the folders, or one whose rest
// climbs out with "..", is answered unchanged.
std::string toPortableMidiPath(std::string_view path, const MidiFolders& folders);

// The real path of a portable one, below the folder its placeholder names.
// The stored rest is normalised ("\" becomes "/", empty and "." parts go); a
// rest with a ".." part would leave the folder: it is refused with an error
// log line and the answer is empty. A text without a placeholder is answered
// unchanged.
std::string fromPortableMidiPath(std::string_view path, const MidiFolders& folders);
