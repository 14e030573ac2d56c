// The editor's state of its groove transfers: the drag files it made, the
// file drag under way, the peers and the user database rows, the transfer
// track's changed flag, the groove of an external drag, and the user MIDI
// panel's list state. Owned by the editor;
// every field is used on the GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/editor/main/BrowserHistory.h"
#include "gui/editor/main/DragFiles.h"
#include "gui/editor/main/GrooveAsks.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/widgets/TextViews.h"

namespace VSTGUI {
class CAnimKnob;
class CKickButton;
class COnOffButton;
class CView;
class CViewContainer;
}
class CIdMenu;
class Label;
class RemoveFileDialog;
class RenameFileDialog;
class TreeCtrl;
class VelocitySlider;

// The browser page's views this part of the editor builds (owned by the frame).
struct BrowserPageViews
{
    VSTGUI::COnOffButton* originalTempoButton = nullptr;
    VSTGUI::CView* tempoFactorPicture = nullptr;   // the picture of the tempo factor
    VSTGUI::COnOffButton* tempoFactorButton = nullptr;
    CIdMenu* tempoFactorMenu = nullptr;
    VelocitySlider* velocitySlider = nullptr;
    VSTGUI::CKickButton* historyBackButton = nullptr;
    VSTGUI::CKickButton* historyForwardButton = nullptr;
    // With "Conveniences", the tag tools row of the frame: "Open/close the
    // tag browser" (63, hidden), the database update (64) and the export (65).
    VSTGUI::COnOffButton* tagEditButton = nullptr;
    VSTGUI::CKickButton* updateDatabaseButton = nullptr;
    VSTGUI::CKickButton* exportTagsButton = nullptr;
    VSTGUI::CViewContainer* browserInfoBar = nullptr;
    Label* browserInfoLabel = nullptr;
    VSTGUI::CAnimKnob* loadingAnimation = nullptr;
    TreeCtrl* userFolderTree = nullptr;
    CDivider* userFolderDivider = nullptr;
    VSTGUI::CView* userFolderCorner = nullptr;   // a picture, shown with the folder tree
    VSTGUI::CViewContainer* files = nullptr;   // the user file list's container, below the divider
    VSTGUI::CView* treeHoverOverlay = nullptr;   // a stretchable bar over the groove list a drag hovers
    CIdMenu* grooveContextMenu = nullptr;
    CIdMenu* databaseContextMenu = nullptr;
    CIdMenu* userFolderContextMenu = nullptr;
    CIdMenu* libraryFolderContextMenu = nullptr;
    CIdMenu* userFolderMenu = nullptr;
    CIdMenu* userFileMenu = nullptr;
    // The removal confirmations of tags 169, 170 and 172: removeFolderDialog,
    // removeFilesDialog and removeLibraryFolderDialog, in that order, one
    // array because a press that misses them forgets all three alike. The
    // rename field is tag 171.
    std::array<RemoveFileDialog*, 3> removeDialogs {};
    CIdMenu* browserOptionsMenu = nullptr;   // 154, "Manage MIDI Libraries..."
    RenameFileDialog* renameField = nullptr;
};

// The divider's moves reach the library browser page through this.
class DividerRelay : public DividerListener
{
public:
    explicit DividerRelay(class LibraryBrowserPage& page) : page(page) {}
    void dividerMoved(CDivider* divider, int32_t id, const VSTGUI::CPoint& topLeft) override;

private:
    class LibraryBrowserPage& page;
};

struct TransferState
{
    DragFiles dragFiles;
    int32_t fileDragInProgress = 0;
    std::unique_ptr<GroovePeers> peers = std::make_unique<GroovePeers>();
    std::unique_ptr<UserMidiRows> rows = std::make_unique<UserMidiRows>();
    // Set by the panels when their drag starts: the browser's preview groove.
    bool previewGrooveDragging = false;
    bool kitPieceDragging = false;

    // The transfer track's content changed since an operation filled it.
    bool transferTrackChanged = false;

    // The groove of an external drag (the first readable MIDI file of it).
    std::unique_ptr<MidiLoop> externalDragLoop;
    // What the song area previews during an internal drag, and the loop it was copied from.
    std::unique_ptr<MidiLoop> dragPreviewLoop;
    const MidiLoop* dragPreviewSource = nullptr;
    bool frameRedrawRequested = false;
    // A mount went: the browser's folders are built again.
    bool browserRebuildPending = false;

    // User MIDI panel.
    std::string fileToSelect;
    std::string folderToReopen;
    bool userFilesChanged = false;
    bool userMidiRootRequested = false;
    bool renameRequested = false;
    bool addFolderRequested = false;
    bool dragFromUserFiles = false;
    int32_t treeHeight = 100;
    std::vector<std::string> userFolderPaths;
    std::string lastCopiedPath;   // where copyMidiFileWithTrackInfo put its file
    bool removeFolderRequested = false;
    int32_t settingsPageRequested = 0;
    int32_t lastFolderMenuId = -1;

    // The scratch track of a drop of several grooves.
    std::unique_ptr<MRV2SongMidiTrack> dropTrack;

    // The groove browser's lists: the user MIDI list (the library browser is
    // the groove layer's file selector), the libraries with a groove database,
    // the press before, the drag source, and the mount whose menu opened.
    // userFileList owns the list that is elsewhere called userFileSelector:
    // that name is EditorSession's pointer to it, which every panel reads.
    std::unique_ptr<MRV2FileSelector> userFileList;
    std::vector<std::pair<std::string, std::string>> installedMidiLibraries;
    const void* lastClickedEntry = nullptr;   // compared, never followed
    bool contextMenuOpen = false;
    bool dragFromBrowser = false;
    std::string contextMountPath;
    // The user MIDI list's selection as last taken, and its preview groove.
    std::string rememberedUserFile;
    std::string rememberedUserFolder;
    std::unique_ptr<MidiLoop> userFilePreviewLoop;
    float userFilePreviewTempo = 120.f;
    // Which groove is the current one while a command or drag asks for it.
    GrooveAsks asks;
    // A "Search with Tags" of a user file found nothing to search with.
    bool tagSearchFailed = false;
    // Command 64 waits for the next periodic update.
    bool databaseRebuildPending = false;

    // The browser page.
    BrowserPageViews browserViews;
    BrowserHistory history;
    std::unique_ptr<DividerRelay> dividerRelay;
};
