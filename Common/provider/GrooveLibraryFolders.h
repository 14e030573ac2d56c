// Where the groove library lies, as the editor knows it: the MIDI library's
// folder and its installed libraries, the user's MIDI folders, the
// instrument's writeable folders, the folders ticked in the folder selector
// and the library browser, and the file of a result row. The provider's
// parts that only locate files ask this and nothing else of the editor.
#pragma once

#include <string>
#include <vector>

#include "database/MidiEntityInfo.h"

class GrooveLibraryFolders
{
public:
    virtual ~GrooveLibraryFolders() = default;

    // Folder texts (portable, '/') the search is restricted to; "/" alone for
    // a restriction with nothing ticked; empty without restriction.
    virtual std::vector<std::string> getFolderRestriction() = 0;
    // True when the '/'-joined parts name an existing file after mapping.
    virtual bool filePartsExist(const std::vector<std::string>& parts) = 0;
    virtual std::string getMyMidiFilesPath() = 0;
    virtual std::string getUserMidiPath() = 0;
    // The MIDI library folder, '/' separated.
    virtual std::string getMidiLibraryPath() = 0;
    // The instrument's writable data folder and the shared writable folder.
    virtual std::string getWriteablePath() = 0;
    virtual std::string getWriteableComPath() = 0;
    // A known root folder at the start replaced by its placeholder.
    virtual std::string makePortablePath(const std::string& path) = 0;
    // The absolute file of a result row. A pure path function: the
    // missing-file list calls it from a worker thread.
    virtual std::string getResultPath(const MidiEntityInfo& row) = 0;
    // The folders ticked in the MIDI folder selector, '/' separated.
    virtual void getMidiLibraryFolders(std::vector<std::string>& folders) = 0;
    // The folders selected in the library browser, relative to the MIDI
    // library folder, '/' separated: what the folder menu's "Remove from
    // Database" removes.
    virtual void getSelectedMidiFolders(std::vector<std::string>& folders) = 0;
    // The names of the user groove database's libraries; any thread.
    virtual std::vector<std::string> getInstalledLibraryNames() = 0;
};
