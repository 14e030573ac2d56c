// The default library's factory song structures: a few song forms (intro,
// verses and choruses with a fill before each change, an ending) built from
// the grooves of one style of the library, written by the song structures'
// own writer into the library's "Songs" folder, where the Songwright lists
// them (a heading for each group folder):
//
//   <Songs>/<group>/<name>.mvs
//
// Each part takes the first groove of its part folder in the style
// (<library>/<genre>/<style>/<n>@<PART>/); a chorus without a chorus folder
// plays the bridge, then the verse; a missing intro, fill or ending leaves
// those blocks out. The blocks carry the grooves' notes, their song part
// and the grooves' portable paths.
#pragma once

#include <string>
#include <vector>

namespace groovelib {

// The group of the default library's songs: the structure list shows them
// under one "Song Structures" heading, in natural order.
constexpr const char* kFactorySongGroup = "Marovia Grooves";

struct FactorySong
{
    const char* group;    // the structure list's group
    const char* name;     // the structure's name and file name
    const char* genre;    // the style's folders in the library
    const char* style;
};

// The default library's songs: a rock, a pop, a shuffle and a ballad form.
const std::vector<FactorySong>& factorySongs();

// The file of a song below the "Songs" folder: "<group>/<name>.mvs".
std::string factorySongFile(const FactorySong& song);

struct SongsReport
{
    std::vector<std::string> written;   // the files written
    std::vector<std::string> leftOut;   // songs and parts left out, and why
};

// Writes every factory song of the library folder (its name is the
// library's) into songsFolder. False, with the reason, when a song's style
// has no verse groove or a file cannot be written; the songs written before
// stay.
bool writeFactorySongs(const std::string& libraryFolder, const std::string& songsFolder, SongsReport& report,
                       std::string& error);

}  // namespace groovelib
