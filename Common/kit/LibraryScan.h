// Finding the installed libraries: the core kit at the root of the add-on
// folder, the add-on library folders ("MVX2_*", "MVX_*"), the percussion
// library and the MIDI packs ("MMVX_*"); their versions and requirements.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/MVXPack.h"

class GFileSystem;
class MVXName;
class MVXNameList;
class SoundLibrary;

inline constexpr const char* kCoreKitId = "MVCOREKIT";
inline constexpr const char* kNewCoreKitId = "MVX2_CoreKit";
inline constexpr const char* kDefaultLibraryId = "MVX2_Marovia2_Modern";
inline constexpr const char* kEditionLibraryId = "MVXE_Voravovo_Edition";
inline constexpr const char* kPercussionLibraryId = "MVXP_Marovia2_Percussion";
// The program's product prefix and version, as libraries state requirements.
inline constexpr const char* kProductPrefix = "MV";
inline constexpr const char* kProgramVersion = "2.2.1";
// The version a borrowing core kit shows.
inline constexpr const char* kBorrowingCoreKitVersion = "1.4.0";
// The file whose presence marks a kit with its own sounds.
inline constexpr const char* kSoundStatsPath = "Sounds/soundstats";

// Adds the core kit "MVCOREKIT" when root holds "Sounds/soundstats". A
// manifest at the root, when there is one, must verify. True when added.
bool probeCoreKit(MVXNameList& list, const std::string& root);
// A library folder the scan did not list, with the reason (as logged).
struct LibraryRefusal
{
    std::string folder;
    std::string reason;
};

// Adds an entry for every folder of folder whose name matches the pattern and
// whose manifest verifies (in name order); answers the number added. The
// folders refused are appended to *refused when given.
int addLibraryFolders(MVXNameList& list, const std::string& folder, std::string_view pattern,
                      std::vector<LibraryRefusal>* refused = nullptr);
// The same for MIDI packs ("MMVX_*").
int addPackFolders(MVXPackVector& packs, const std::string& folder, std::string_view pattern = "MMVX_*");
// True when an entry requires a program version newer than version for the
// product prefix.
bool needsNewerVersion(const MVXNameList& list, std::string_view productPrefix, std::string_view version);
// The library's folder or container holds "Sounds/soundstats".
bool hasOwnSounds(const MVXName& library);

// The version of a MIDI library (folder or container): the first line of its
// "Aversion" file when that holds 1 to 31 bytes (the line ends at the first CR
// or LF), an empty text when the file has another size, "1.0.0" when absent.
std::string readLibraryMinVersion(GFileSystem& fileSystem);

struct LibraryScanResult
{
    // Libraries found, not counting a core kit directly at the root.
    int found = 0;
    bool newerVersionNeeded = false;
    int programGroupCount = 0;
    int percussionLibrary = -1;
    // Library folders whose manifest was refused (unsigned, a signature that
    // does not verify, an unreadable manifest): the user is told.
    std::vector<LibraryRefusal> refused;
};

// Rebuilds the library list and the pack list from the add-on folder: core
// kit, "MVX2_*" (second generation) and "MVX_*" folders, packs, tidied display
// names, the two generations of the core kit (a new core kit without sounds
// borrows the old one's through coreLibrary), sorted by display name, the
// percussion library last, every entry numbered and marked as scanned. An
// empty folder finds nothing.
LibraryScanResult scanAddOnFolder(const std::string& folder, MVXNameList& libraries, MVXPackVector& packs,
                                  SoundLibrary& coreLibrary);
