// The browser page's user MIDI panel: the user's own grooves in the user
// MIDI folders (files written with their track information beside them),
// the folders and files the panel manages (added, moved, renamed,
// removed), and the user library folders ("mounts") the browser lists.
//
// It holds the main editor's methods of the same names; the editor keeps
// one-line forwards for its callers. What it needs of the editor window
// (the preview, the current groove, the pages, the song's MIDI writer, alerts
// and the folder chooser) comes through Host, which the editor answers.
//
// GUI thread only, as the panel's views and the user groove database calls are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midi/DrumBlockPtr.h"

class BitmapCache;
class GrooveBase;
class GrooveLibraryExport;
class InstrumentSongLink;
class MRV2FileSelector;
class MidiFolderPaths;
class MidiPlayer;
class MidiDrumContainer;
class MidiDrumContainerListener;
class MidiLoop;
class PortablePathConverter;
class SongMidiTrack;
class StringList;
class UserMidiRows;
struct CurrentGroove;
struct BrowserAreaViews;
struct SongwrightHolder;
struct UserFolderTreeHolder;
struct BrowserLists;
struct EditorPageState;
struct GrooveSourceState;
struct UserLibraryState;
struct SongAreaViews;
struct TransferState;
namespace VSTGUI {
class CControlListener;
class CFrame;
struct CPoint;
}  // namespace VSTGUI

class UserMidiPanel
{
public:
    // What the panel asks of the editor window.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The instrument's MIDI folders, its portable paths and its song
        // link, none after the editor's shutdown.
        virtual MidiFolderPaths* midiPaths() = 0;
        virtual PortablePathConverter* portablePaths() = 0;
        virtual InstrumentSongLink* songLink() = 0;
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
        // The groove layer's list changed size (kind as the groove layer counts lists).
        virtual void listChanged(int32_t kind) = 0;
        // The images kept across openings.
        virtual BitmapCache& images() = 0;
        // A preview setting differs from the default.
        virtual bool previewModified() = 0;
        virtual bool conveniencesOn() = 0;
        virtual bool isPreviewPlaying() = 0;
        virtual MidiPlayer* previewPlayer() = 0;
        // The loop the groove layer handed the preview player.
        virtual void setPlayerLoop(MidiLoop* loop) = 0;
        virtual double previewTempoFactor() = 0;
        // The library browser's groove.
        virtual MidiLoop* browserLoop() = 0;
        // The window's frame while it is open, and the listener of the rename field.
        virtual VSTGUI::CFrame* frame() = 0;
        virtual VSTGUI::CControlListener* controlListener() = 0;
        virtual void leaveBlockEditing() = 0;
        virtual bool isEditorOpen() = 0;
        virtual void showPage(int32_t page) = 0;
        virtual MRV2FileSelector* userFileList() = 0;
        virtual MRV2FileSelector* libraryBrowser() = 0;
        // The system's file browser at path.
        virtual bool showFileInExplorer(const char* path) = 0;
        virtual void rebuildBrowser() = 0;
        virtual void showAlert(const char* text) = 0;
        // The folder chooser: the chosen folder, empty when cancelled.
        virtual std::vector<std::string> chooseFolder(const char* title) = 0;
    };

    // grooveLayer: the editor's groove layer, whose folders and tree the mounts join
    // and which listens to the user file list.
    UserMidiPanel(std::unique_ptr<Host> host, UserLibraryState& userLibrary, BrowserLists& lists,
                  EditorPageState& pageState, GrooveSourceState& grooveSource, UserFolderTreeHolder& folderTree,
                  SongwrightHolder& songwrightHolder, TransferState& transfer, SongAreaViews& songArea,
                  BrowserAreaViews& browserArea, GrooveBase& grooveLayer);
    ~UserMidiPanel();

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
    // The groove as a new song block over its whole beats.
    DrumBlockPtr newGrooveBlock(const MidiLoop& groove, const std::string& name, const StringList& pathParts);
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
    int exportLibraryDatabases(GrooveLibraryExport& userDatabase);

    // --- the panel's file list and tree as the browser page shows them -------------------------
    // A groove file (portable or real path) read as a loop, from a container too; none when unreadable.
    std::unique_ptr<MidiLoop> readMidiLoop(const std::string& path, float* tempo);
    // The selected user file's path, empty without one.
    std::string getSelectedUserFile();
    // Rebuilds the file list for a tree path (names from the root).
    void rebuildUserFileList(const std::vector<std::string>& treePath);
    // The user MIDI selection read again with the current preview settings and
    // handed to the preview player, which starts when start is set.
    void restartUserMidiPreview(bool start);
    void reloadUserPreviewLoop();
    // The user MIDI tree's events (1 selection, 2 opening; a context press opens its menu).
    bool folderEvent(int32_t tag, int32_t kind, const VSTGUI::CPoint& where, int32_t buttons);
    void showRenameField();
    // "Show in Browser": a favourites groove in the user MIDI list, a mounted
    // groove or a library groove in the library browser, else the system's file browser.
    void showInBrowser(const std::vector<std::string>& parts, const std::string& fileName);
    // The mounts read again and the browser built anew, keeping its selection.
    void rebuildBrowserSelector();
    // The periodic update's part: a browser rebuild, a missing user MIDI root,
    // the user file list after a file was written, moved or renamed.
    void serveBrowserLists();
    // The user MIDI tree's "New Folder": a unique folder inside the tree's
    // current folder, selected and in name editing.
    void addRequestedFolder();

private:
    UserMidiRows& userMidiRows();
    const std::string& getUserMidiFolder() const;

    std::unique_ptr<Host> hostPart;
    Host& host;
    UserLibraryState& userLibrary;
    BrowserLists& lists;
    EditorPageState& pageState;
    GrooveSourceState& grooveSource;
    UserFolderTreeHolder& folderTree;
    SongwrightHolder& songwrightHolder;
    TransferState& transfer;
    SongAreaViews& songArea;
    BrowserAreaViews& browserArea;
    GrooveBase& grooveLayer;
};
