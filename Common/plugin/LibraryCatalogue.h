// What the instrument knows of the installed sound libraries beyond the
// add-on name list: the core library object, what the last scan of the
// add-on folder found (program groups, the percussion library, a library
// that needs a newer version, the folders it refused) and the library that
// last built a kit.
//
// Thread rule: the message thread only (the host's GUI thread: open, the
// editor, the idle's bank requests under the engine lock). The loader and
// the audio thread never read it.
#pragma once

#include "kit/LibraryScan.h"
#include "kit/SoundLibrary.h"

#include <cstdint>
#include <optional>
#include <vector>

struct LibraryCatalogue
{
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
};
