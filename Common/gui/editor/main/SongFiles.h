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
// It works on the song editor's base layers (the song track, the file
// dialogs and the export thread's control), the instrument's parts (its
// song-track layers, mixer section, vendor codes and project file), the user MIDI
// folder of the user library state, the browser paths of the groove paths, the mixer
// page's output routing and the user groove rows, each given at construction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class GroovePaths;
class MainPages;
class MixerSection;
class MVSongEditor;
class MVSongTrackPlug;
class ProjectFile;
class UserMidiRows;
class VendorCodes;
struct UserLibraryState;

class SongFiles
{
public:
    // The project file's type, which the save command offers too.
    static constexpr const char* kProjectTypeName = "Marovia 2 Project";
    static constexpr const char* kProjectExtension = "mrvp";

    // The editor's pointers to the instrument's parts: all null once it shut down.
    struct InstrumentParts
    {
        MVSongTrackPlug* const& songLayer;   // the song sequencer's tempo, the standalone host
        MixerSection* const& mixerSection;   // the mixer, its shown channels, the routing snapshot
        VendorCodes* const& vendorCodes;     // the standalone program's dialogs
        ProjectFile* const& projectFile;
    };

    SongFiles(MVSongEditor& songEditor, const InstrumentParts& instrument, const UserLibraryState& userLibrary,
              GroovePaths& groovePaths, MainPages& pages, const std::unique_ptr<UserMidiRows>& rows)
        : songEditor(songEditor), instrument(instrument), userLibrary(userLibrary), groovePaths(groovePaths),
          pages(pages), rows(rows)
    {
    }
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
    MVSongEditor& songEditor;
    const InstrumentParts instrument;
    const UserLibraryState& userLibrary;
    GroovePaths& groovePaths;
    MainPages& pages;
    const std::unique_ptr<UserMidiRows>& rows;   // the transfer state's, which a stand-in may replace
    // A WAVE export routed the mixer to the main output; the instrument
    // keeps the routing it had in its routing snapshot meanwhile.
    bool outputsRerouted = false;
};
