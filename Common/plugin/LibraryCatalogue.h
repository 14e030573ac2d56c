// What the instrument knows of the installed sound libraries beyond the
// add-on name list: the core library object, what the last scan of the
// add-on folder found (program groups, the percussion library, a library
// that needs a newer version, the folders it refused) and the library that
// last built a kit; and the lookups of the library list (by identifier,
// display name, pack key, generation) and the scan that fills it.
//
// Thread rule: the message thread only (the host's GUI thread: open, the
// editor, the idle's bank requests under the engine lock). The loader and
// the audio thread never read it.
#pragma once

#include "kit/LibraryScan.h"
#include "kit/MVXName.h"
#include "kit/MVXPack.h"
#include "kit/SoundLibrary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Gorvik;
class InstrumentSetup;
class MicSet;

struct LibraryCatalogue
{
    // The instrument answers the add-on folder; the list, the packs, the
    // index of the library in force and the name of a library a project
    // named but that is not installed are the instrument's, read and (by the
    // scan) rebuilt here.
    LibraryCatalogue(Gorvik& instrument, MVXNameList& libraryNames, MVXPackVector& packs,
                     int32_t& currentLibrary, const std::string& missingLibraryName)
        : instrument(instrument), libraryNames(libraryNames), packs(packs), currentLibrary(currentLibrary),
          missingLibraryName(missingLibraryName)
    {
    }

    // Rebuilds the library list and the packs from the add-on folder;
    // answers the libraries found, not counting a core kit at its root.
    int32_t scanLibraries();
    int32_t defaultLibraryIndex() const;
    // "MVXE_Voravovo_Edition" is looked up as "MVX2_Marovia2_Modern".
    int32_t findLibrary(std::string_view identifier) const;
    std::string libraryDisplayName(int32_t index) const;
    std::string libraryPackKey(int32_t index) const;
    bool isVersion2Library(int32_t index) const;
    // The identifier a save writes: the missing library's when the project
    // named one, else that of the library in force (empty for none).
    std::string libraryNameForState() const;
    MVXName* libraryAt(int32_t index) const { return libraryNames.at(index); }
    // The instrument setup of the library at index, read on first use and
    // linked to the master microphone set; null for no such library or one
    // that gives no setup.
    InstrumentSetup* librarySetup(int32_t index, MicSet& masterMicSet) const;
    // The microphone set of that setup; null when it has none.
    const MicSet* libraryMicSet(int32_t index, MicSet& masterMicSet) const;

    SoundLibrary coreLibrary{kCoreKitId, std::nullopt, 0, 1};
    int32_t percussionLibrary = -1;
    int32_t programGroupCount = 0;
    int32_t lastGoodLibrary = -1;
    uint8_t newerVersionNeeded = 0;
    // Told to the editor once (takeLibraryRefusals).
    std::vector<LibraryRefusal> refusedLibraries;

    // Keeps what a scan of the add-on folder found.
    void takeScan(const LibraryScanResult& scan)
    {
        newerVersionNeeded = scan.newerVersionNeeded ? 1 : 0;
        refusedLibraries = scan.refused;
        programGroupCount = scan.programGroupCount;
        percussionLibrary = scan.percussionLibrary;
    }
    // Whether a library needs a newer version; the mark is cleared.
    bool takeNewerVersionMark()
    {
        const bool marked = newerVersionNeeded != 0;
        newerVersionNeeded = 0;
        return marked;
    }
    // The folders the last scan refused, once.
    std::vector<LibraryRefusal> takeRefusals()
    {
        std::vector<LibraryRefusal> refused;
        refused.swap(refusedLibraries);
        return refused;
    }

private:
    Gorvik& instrument;
    MVXNameList& libraryNames;
    MVXPackVector& packs;
    int32_t& currentLibrary;
    const std::string& missingLibraryName;
};
