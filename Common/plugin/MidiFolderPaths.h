// The MIDI folders as the instrument last worked them out ("/" separators):
// the MIDI library, its "MY MIDIFILES" folder and the user's MIDI folder, and
// the portable form of the paths stored in songs, favourites and the groove
// database. Empty until first asked for, and emptied when the folders may
// have moved. The editor's parts that only convert paths hold it as a
// PortablePathConverter.
//
// Thread rule: the message thread only.
#pragma once

#include "foundation/PortableMidiPath.h"
#include "plugin/PortablePathConverter.h"

#include <string>

class Gorvik;

class MidiFolderPaths final : public PortablePathConverter
{
public:
    // The instrument answers the MIDI library's folder and the writeable
    // documents folder; favouritesRoot is the process's root of the user's
    // MIDI folder (set at the first open).
    MidiFolderPaths(Gorvik& instrument, std::string& favouritesRoot)
        : instrument(instrument), favouritesRoot(favouritesRoot)
    {
    }

    const std::string& getMidiLibraryPath();
    const std::string& getMyMidiFilesPath();
    const std::string& getUserMidiPath();
    std::string copyMidiFolder();
    // The MIDI library may have moved: it and its "MY MIDIFILES" folder are
    // worked out again when next asked for (the user's folder stays).
    void clearMidiPathCaches();
    MidiFolders midiFolders();
    std::string toPortablePath(std::string path) override;
    std::string fromPortablePath(std::string path) override;

    std::string midiLibraryFolder;
    std::string myMidiFilesPath;
    std::string userMidiPath;

private:
    Gorvik& instrument;
    std::string& favouritesRoot;
};
