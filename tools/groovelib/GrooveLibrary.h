// The groove library builder: a folder of MIDI grooves laid out as a groove
// library becomes that library's groove database ("midiDB", with its
// favourites file "midiDB_fav"), made the way the instrument makes and
// reads one: every file analysed and added by the groove database's own
// library add, the library exported by the database's own export, and the
// export merged into a scratch user database as the library scan merges it,
// which must give back every groove.
//
// Layout of a library folder (the folder's name is the library's path in
// the database, its parent the MIDI library folder):
//
//   <library>/<genre>/<style>/<part>/<groove>.mid
//
// genre   the grooves' genre (a GENRE row of that name);
// style   the grooves' header: the Songwright's suggestions stay within it;
// part    one of INTRO, VERSE, CHORUS, BRIDGE, FILL, ENDING (the song part,
//         also in the folder path where the Songwright looks for it), which
//         gives the groove's type: INTRO, VERSE, CHORUS and BRIDGE grooves are
//         beats (an intro also carries "Intro"), FILL fills, ENDING endings.
// Folder names may carry an ordering prefix ("2@VERSE"); display names are
// the product's (the text after '@', '_' as a blank, '#' as '/'). Tempo and
// time signature come from each file; power hand, resolution, intensities,
// hit strength, kit pieces and hit patterns from the groove file analysis;
// the feel (Straight or Swing) and the play styles from GrooveFeel.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace groovelib {

// The default library: the core MIDI library folder the instrument expects.
constexpr const char* kDefaultLibraryName = "01_@MAROVIA_2_GROOVES";
// Version of the default library's content; a newer one replaces an
// installed copy (the library scan merges a higher version).
constexpr const char* kDefaultLibraryVersion = "1.0.0";
constexpr const char* kDatabaseFileName = "midiDB";
constexpr const char* kFavouritesSuffix = "_fav";

struct BuildOptions
{
    std::string libraryFolder;   // <MIDI library folder>/<library>
    std::string databasePath;    // the midiDB to write (replaced whole, or left as it was)
    std::string version = kDefaultLibraryVersion;
    std::string workFolder;      // for the scratch databases; empty: a temporary folder
};

struct BuildReport
{
    int files = 0;               // MIDI files found in the layout
    int grooves = 0;             // grooves in the written database
    std::vector<std::string> leftOut;   // files and folders outside the layout or not analysable, and why
    std::map<std::string, int> genres, types, timeSignatures, parts, playStyles, feels;
    uintmax_t midiBytes = 0;
    uintmax_t databaseBytes = 0;
    double seconds = 0.0;
};

// Builds the library's database. False, with the reason, when the folder
// holds no groove, a database step fails, or the merge check finds fewer
// grooves than were added; the target is then untouched.
bool buildLibraryDatabase(const BuildOptions& options, BuildReport& report, std::string& error);

// The grooves of the library in the database at that path when the
// database is of the current schema and holds the library at that version;
// -1 when it cannot be opened, is of another schema or lacks the library at
// that version.
int currentLibraryGrooves(const std::string& databasePath, const std::string& library,
                          const std::string& version = kDefaultLibraryVersion);

// The report as text lines (counts by genre, type, time signature, part,
// feel and play style; sizes; time).
std::string describe(const BuildReport& report);

// Renders the default library's MIDI files (from Debian's mma and
// hydrogen-data) into libraryFolder with the script beside this tool.
bool renderDefaultGrooves(const std::string& script, const std::string& libraryFolder, std::string& error);

}  // namespace groovelib
