// The song and the project as files: the song as a Standard MIDI File (the
// whole song or the selected blocks, shared by the song MIDI export, the
// export of the selection and the drag of song blocks) or rendered into a
// WAVE file by the instrument's export thread, and the project open command
// with the last project folder of the process. A WAVE export that routes
// the mixer to the main output keeps the routing it found and puts it back
// once the export has ended, whether it finished, failed or was cancelled.
// GUI thread only; the project folder is one for every editor of the
// process, under its own lock.
//
// It holds the editor alone: the song track, the file dialogs, the song
// folder and the export thread's control are the song editor's own (its
// base layers'), and the export's routing flag lives in the editor's
// transfer state, which is made after this part.
#pragma once

#include <cstdint>
#include <string>

class Mrv2MainEditor;

class SongFiles
{
public:
    explicit SongFiles(Mrv2MainEditor& editor) : editor(editor) {}
    SongFiles(const SongFiles&) = delete;
    SongFiles& operator=(const SongFiles&) = delete;

    void exportSongAsWave(int32_t bits);
    bool writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase);
    // The export has ended (or could not start): the routing the export found comes back.
    void restoreExportRouting();
    // The standalone program runs its own dialog; elsewhere the file dialog
    // starts in the last project folder of the process.
    void openProject();
    static std::string lastProjectFolder();
    static void setLastProjectFolder(std::string folder);

private:
    Mrv2MainEditor& editor;
};
