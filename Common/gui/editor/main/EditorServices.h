// The services the main editor owns for its instrument's lifetime, whether or
// not a window is open: the user file tree's provider and listener
// (UserFolderTreeHolder), the groove database object and the lock it is made
// and dropped under (EditorDatabaseHolder), the song tracks (the editor's,
// handed to the instrument, and the Songwright's), the Songwright
// (SongwrightHolder with its track), the instrument's idle hook and the
// pads' flag source. A part that uses only one of the holders takes that
// holder.
//
// Thread rule: made and dropped on the GUI thread. The database object is
// made or dropped only under databaseHandOver (EditorDatabaseHolder.h); every
// other field is the GUI thread's. The destructor drops them in the order
// written there.
//
// The services also answer what the provider, the browser and the main menu
// ask of the editor that needs only these objects and the instrument (the
// groove files and paths, the search scope, the database's removal, rebuild
// and reload, the manual, the libraries' help, the about page and the update
// check); the editor keeps each under the same name as a forward.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/editor/main/EditorDatabaseHolder.h"
#include "gui/editor/main/SongwrightHolder.h"
#include "gui/editor/main/UserFolderTreeHolder.h"

class IdleHook;
class PadFlagsSource;
class SongTrackLink;
class DialogEditorCalls;
class DrumBlockQuery;
class MidiDrumContainer;
class MRV2SongViewContainer;
class SongMidiTrack;
class MidiFolderPaths;
class ModalPage;
class MVSongTrackPlug;
class ShellOpener;
class TextMeasurer;
struct EditorSession;
struct MidiEntityInfo;
struct MidiLibraryInfo;

struct EditorServices : EditorDatabaseHolder, UserFolderTreeHolder, SongwrightHolder
{
    // What the services reach of the editor: its pointers to the
    // instrument's song-track layers (the library list, the packs, the host)
    // and MIDI folders (null once it shut down), its session, the desktop's opener it is, the
    // window's modal page and whether a path lies in one of its libraries'
    // groove containers.
    struct Window
    {
        MVSongTrackPlug* const& songLayer;
        MidiFolderPaths* const& midiPaths;
        EditorSession& session;
        ShellOpener& shell;
        std::function<void(ModalPage*)> openPage;
        std::function<bool(const std::string&)> isInContainer;
    };
    explicit EditorServices(Window window);
    ~EditorServices();
    EditorServices(const EditorServices&) = delete;
    EditorServices& operator=(const EditorServices&) = delete;

    std::unique_ptr<SongTrackLink> trackLink;
    std::unique_ptr<IdleHook> instrumentIdleHook;
    std::unique_ptr<PadFlagsSource> padFlagsSource;

    // The folders the provider limits its queries to: the browser's selected
    // paths (with "Conveniences", on the browser page) in portable form, else "/".
    std::vector<std::string> searchScopePaths(bool onBrowserPage);
    // The file browser's selected paths, '/' separated (a column's chosen
    // folder that leads to a selection further right left out), and the
    // same as stored folder paths (with the placeholder of their root,
    // portable).
    std::vector<std::string> selectedBrowserPaths();
    std::vector<std::string> storedFolderPaths();
    void confirmRemoveFromDatabase(int32_t removeConfirmed, int32_t removeCancelled);
    // The selected result rows (those selected together, else the selected
    // one) leave the groove database.
    void removeSelectedResultsFromDatabase();
    bool grooveFileExists(const std::vector<std::string>& parts);
    bool canReadMidiFile(const std::string& path);
    // The program's data: the source or home folder, else the writeable one.
    std::string dataFolder() const;
    // A result row's file as a real path.
    std::string fullPathOfRow(const MidiEntityInfo& row);
    // Web and mail addresses (http, https, mailto) and existing files of our
    // own folders go to the desktop's opener; anything else is refused.
    bool openWithShell(const std::string& text);
    // By exact comparison of the whole path; -1 when absent.
    int32_t indexOfUserMidiFolder(const std::string& path) const;
    std::vector<MidiLibraryInfo> libraryList() const;
    // The rebuild question while the provider may rebuild; false otherwise.
    bool askRebuildDatabase();
    // The manual in the folder of the setting "HostPath64"; nothing without the setting.
    bool openManual(const char* manualName);
    void openLibraryHelp(int32_t library, int32_t item);
    void openAboutPage(DialogEditorCalls* notices, const char* versionText);
    // The update dialog; the check starts at the next idle call (checkPending).
    void openUpdateCheck(const char* versionText, bool& checkPending);
    void serveUpdateCheck(ModalPage* page, bool& checkPending);
    // The installed MIDI libraries' versions into the groove database's LIBRARY rows.
    void updateLibraryVersions();
    // The song track's clipboard holds the block alone (the paste menus follow).
    static void copyBlockToClipboard(SongMidiTrack* songTrack, MRV2SongViewContainer* songView,
                                     const MidiDrumContainer& block);
    static MidiDrumContainer* firstClipboardBlock(SongMidiTrack* songTrack);
    // The song track view's block menu, to the Songwright once it is made: the
    // block becomes its source; a search starts from it (0 tags, 1 Knockseek,
    // 2 show in the browser).
    void useWithSongwright(const DrumBlockQuery& block);
    void searchFromBlock(int32_t entry, MidiDrumContainer& block);

private:
    Window window;
    MVSongTrackPlug* const& songLayer;  // window's, by their short names
    MidiFolderPaths* const& midiPaths;
    EditorSession& session;
    std::unique_ptr<TextMeasurer> updateMeasurer;  // the update dialog's texts
};
