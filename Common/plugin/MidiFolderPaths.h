// The MIDI folders as the instrument last worked them out ("/" separators):
// the MIDI library, its "MY MIDIFILES" folder and the user's MIDI folder.
// Empty until first asked for, and emptied when the folders may have moved.
//
// Thread rule: the message thread only.
#pragma once

#include <string>

struct MidiFolderPaths
{
    std::string midiLibraryFolder;
    std::string myMidiFilesPath;
    std::string userMidiPath;

    // The MIDI library may have moved: it and its "MY MIDIFILES" folder are
    // worked out again when next asked for (the user's folder stays).
    void forgetLibraryFolders()
    {
        midiLibraryFolder.clear();
        myMidiFilesPath.clear();
    }
};
