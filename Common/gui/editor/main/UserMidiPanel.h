// The browser page's user MIDI panel: the user's own grooves in the user
// MIDI folders (files written with their track information beside them),
// the folders and files the panel manages (added, moved, renamed,
// removed), and the user library folders ("mounts") the browser lists.
//
// It holds the main editor's methods of the same names; the editor keeps
// one-line forwards for its callers. What it needs of the editor window
// (the preview, the current groove, the song's MIDI writer, alerts and the
// folder chooser) comes through Host, which the editor answers.
//
// GUI thread only, as the panel's views and the user groove database calls are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GrooveBase;
class MidiDrumContainer;
class MidiDrumContainerListener;
class MidiLoop;
class SQLMidiConnection;
class SongArea;
class SongMidiTrack;
class StringList;
class UserMidiRows;
class Zod2Idiz;
struct CurrentGroove;
struct EditorServices;
struct EditorSession;
struct TransferState;

class UserMidiPanel
{
public:
    // What the panel asks of the editor window.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The instrument, none after the editor's shutdown.
        virtual Zod2Idiz* instrument() = 0;
        // 0 stops the groove preview.
        virtual void setPreviewPlaying(int32_t state) = 0;
        // The groove of the active panel, with a copy of its loop.
        virtual CurrentGroove currentGroove() = 0;
        // The library browser's current groove file.
        virtual std::string currentGroovePath() = 0;
        virtual std::string browserPathForFile(const std::string& portablePath) = 0;
        // The listener a song block made here reports to.
        virtual MidiDrumContainerListener& songBlockListener() = 0;
        // The song track the window shows.
        virtual SongMidiTrack* shownSongTrack() = 0;
        virtual bool writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase) = 0;
        // The selected user file's path, empty without one.
        virtual std::string selectedUserFile() = 0;
        virtual void showAlert(const char* text) = 0;
        // The folder chooser: the chosen folder, empty when cancelled.
        virtual std::vector<std::string> chooseFolder(const char* title) = 0;
    };

    // grooveLayer: the browser's folders and their tree the mounts join.
    UserMidiPanel(Host& host, EditorSession& session, EditorServices& services, TransferState& transfer,
                  SongArea& songArea, GrooveBase& grooveLayer)
        : host(host), session(session), services(services), transfer(transfer), songArea(songArea),
          grooveLayer(grooveLayer)
    {}

    // --- user MIDI files and their track information ---------------------------------------
    static constexpr int kMaxNameSuffix = 127;           // "(1)" … "(127)"
    static constexpr size_t kTrackInfoLimit = 8u << 20;  // bytes of a track information file read
    static constexpr int kMaxTrackInfoBlocks = 4096;
    // A user MIDI file's path + this: its track information file.
    static constexpr const char* kTrackInfoSuffix = "trackinfo";
    // folder + name + ".mid", else the first free "(n)" name; empty when all are taken.
    static std::string uniqueMidiPath(const std::string& folder, const std::string& name);
    // The whole text is well formed: balanced blocks, top-level blocks numbered 0, 1, …
    static bool isTrackInfoText(const std::string& text);
    // The groove as a new song block over its whole beats (the caller owns it).
    MidiDrumContainer* newGrooveBlock(const MidiLoop& groove, const std::string& name, const StringList& pathParts);
    std::string writeLoopAsMidi(const std::string& name, std::string folder, const std::string& browserPath,
                                const MidiLoop* loop, float tempo, const std::vector<std::string>& pathParts);
    std::string writeSelectionAsMidi(const std::string& folder);
    void addGrooveToUserMidi(const std::string& name, const std::vector<std::string>& pathParts,
                             const std::string& browserPath, const MidiLoop* loop, float tempo);
    void addToUserMidi(MidiDrumContainer& block, const std::string& browserPath, bool severalBlocks);
    bool copyMidiFileWithTrackInfo(const std::string& source, const std::string& folder, const std::string& name);
    bool readTrackInfo(const std::string& midiPath);

    // --- the user MIDI folders. Files are named by their real file names; nothing
    // outside the user MIDI root is touched ---------------------------------------------------
    static constexpr int32_t kTreeHeightMin = 100;  // px of the tree above the divider
    static constexpr int32_t kTreeHeightMax = 280;
    static constexpr int32_t kTagUserFolderDivider = 166;
    static constexpr int32_t kUserFilesSource = 6;  // activeGrooveSource of the user file list
    static bool isPlainFileName(const std::string& name);
    bool isInsideUserMidi(const std::string& folder) const;
    // A folder in portable form with "/" separators, ending with "/".
    std::string portableFolder(const std::string& folder);
    // The LIKE pattern of a folder and everything below it ('%', '_' and '\' escaped).
    static std::string likeFolderPattern(const std::string& folder);
    std::vector<std::string> selectedUserFileNames() const;
    std::string openUserFolder() const;
    int removeUserFiles(const std::string& folder, const std::vector<std::string>& names);
    int removeSelectedUserFiles();
    int moveUserFiles(const std::string& source, const std::string& target, const std::vector<std::string>& names);
    bool addToFolder(int32_t tag, const std::string& folder, const std::string& sourcePath);
    void folderRenamed(const std::string& oldPath, const std::string& newPath);
    bool removeUserFolder(const std::string& folder);
    // The rename field's text as a file name: no separators, quotes or "@", no
    // trailing blanks, no extension.
    static std::string cleanRenameText(const std::string& text);
    bool renameUserFile(const std::string& folder, const std::string& oldName, const std::string& text);
    static int32_t dividerTop(int32_t y);
    int32_t onDividerMoved(int32_t tag, int32_t y);

    // --- the user library folders ("mounts") kept in the writeable folder's
    // "Mounts"; every mount is also a folder of the groove browser -------------------------
    // The "Add User Library Path" command: the folder chooser, then the
    // chosen folder's checks.
    void addUserLibraryPath();
    bool addUserLibraryPath(std::string chosen);
    // Folders are compared by their canonical paths: a trailing separator or
    // a symbolic link names the same folder.
    bool addUserFolder(const std::string& path);
    bool isMountedPath(const std::string& path) const;
    void loadMounts();
    // The writeable folder's "Mounts" (empty while no instrument runs).
    static std::string mountsFolder();
    // Writes each library of the MIDI library folder that the user groove
    // database lists into Database/<folder>/midiDB of the documents folder;
    // answers how many were written.
    int exportLibraryDatabases(SQLMidiConnection& userDatabase);

private:
    UserMidiRows& userMidiRows();
    const std::string& getUserMidiFolder() const;

    Host& host;
    EditorSession& session;
    EditorServices& services;
    TransferState& transfer;
    SongArea& songArea;
    GrooveBase& grooveLayer;
};
