// The groove browser's actions as the editor handles them: the library
// browser built over the MIDI library folder (the mounts, the container
// libraries and the "User Libraries" node beside the folders on disk, the
// libraries that have a groove database), and the reports of its two lists,
// the library browser (kind 1) and the user MIDI list (kind 2): selections and
// activations that fetch and preview a groove, drags inside the window and
// out of it, drops, presses with their context menus and seeks in a playing
// row, the removal confirmations, and the transient views that a press
// anywhere else closes. GUI thread.
//
// It reaches the window (its frame, the groove layer it inherits, the preview
// player, the song's tempo and length fields) through the song editor's base
// layer, and the kit pieces, block editing, user MIDI panel, drags and the
// database's views through the parts that hold them. Reports that a derived
// editor may replace (selectionChanged, the groove layer's fetch and preview)
// go through that base layer's virtual calls, as the lists' own do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/vstgui/view/ViewTypes.h"

namespace VSTGUI {
class CFrame;
struct CPoint;
}  // namespace VSTGUI
class BlockEditing;
class EditorGrooveServices;
class EditorGrooveViews;
class EditorTagEditing;
class EditorUpdatePass;
class FileSelectorBase;
class FSEntry;
class GrooveDrop;
class HostDrag;
class KitPieces;
class LibraryBrowserPage;
class MainViewBuilder;
class MRV2FileSelector;
class MidiFolderPaths;
class MidiLoop;
class MVSongEditor;
class PathTree;
class RemoveFileDialog;
class SongArea;
class UserMidiPanel;
struct EditorImages;
struct BrowserAreaViews;
struct EditorSavedState;
struct EditorServices;
struct EditorSession;
struct EditorTopBar;
struct EditorUpdateState;
struct TransferState;

class GrooveBrowserActions
{
public:
    // The selector kinds, the browser's groove source and the removal
    // confirmations' tags are the editor's ids (EditorIds.h).
    static constexpr const char* kUserLibrariesNode = "20@_USER_LIBRARIES";
    // The height of the bar along the lists' bottom that scrolls the columns sideways.
    static constexpr int kBrowserScrollbarHeight = 8;
    // The library browser's rows and its columns' scroll bars.
    static constexpr int32_t kLibraryRowHeight = 20;
    static constexpr int32_t kLibraryScrollbarWidth = 8;
    // The widest run of whole columns an area holds (all of it for no column
    // width), and how much of an area's height the columns take: whole rows,
    // so that the lists end on a row's edge, not through a row.
    static int32_t wholeColumnWidth(int32_t area, int32_t column);
    static int32_t libraryColumnHeight(int32_t area);

    struct Window
    {
        MVSongEditor& editor;  // the frame, the groove layer, the preview player, the song's tempo and length fields
        MidiFolderPaths* const& midiPaths;  // the instrument's, none after the editor's shutdown
        EditorSession& session;
        BrowserAreaViews& browserArea;
        EditorServices& services;
        EditorImages& sharedImages;
        EditorUpdateState& updateState;
        SongArea& songArea;
        EditorTopBar& topBar;
        const double& previewTempoFactor;
        MidiLoop*& playerLoop;           // the groove layer's loop last handed to the preview player
        EditorGrooveViews& grooveViews;  // the preview settings
        HostDrag& hostDrag;
        GrooveDrop& grooveDrop;
        LibraryBrowserPage& libraryPage;
        // Made in the editor's constructor after this part: their owners.
        const std::unique_ptr<EditorSavedState>& savedState;  // the original-tempo preview
        const std::unique_ptr<TransferState>& transfer;
        const std::unique_ptr<KitPieces>& pieces;
        const std::unique_ptr<BlockEditing>& blockEdits;
        const std::unique_ptr<MainViewBuilder>& viewBuilder;  // the lists' scroll bars
        const std::unique_ptr<UserMidiPanel>& userMidi;
        const std::unique_ptr<EditorUpdatePass>& updatePass;
        const std::unique_ptr<EditorGrooveServices>& grooveServices;  // the search result's preview tempo
        const std::unique_ptr<EditorTagEditing>& tagEditing;          // none until the tag page is first asked for
        // The editor's own: its tag editing of the chosen folders (made when
        // first asked for).
        std::function<void()> editFolderTags;
    };

    explicit GrooveBrowserActions(Window window);
    GrooveBrowserActions(const GrooveBrowserActions&) = delete;
    GrooveBrowserActions& operator=(const GrooveBrowserActions&) = delete;

    // The library browser over the MIDI library folder, with the mounts, the
    // container libraries and the "User Libraries" node (node: the tree to
    // show, none for the editor's own); also lists the installed libraries.
    void rebuildBrowser(PathTree* node);
    // The library browser's columns anew over the browser area (steps 4 to 6 of a rebuild).
    void buildLibraryColumns(PathTree* node);
    // The columns follow the browser area's width (whole columns), keeping what is open.
    void fitLibraryBrowser();
    // The columns' height: the lists' height above that bar, in whole rows.
    int32_t libraryColumnsHeight() const;
    // A column asks for extra pixels of width beyond the lists' own (below 1:
    // none). The content widens, scrolled to its end so that the new column
    // shows; it never narrows here.
    void widenLibraryBrowser(int32_t extra);
    // After a choice the content ends with the last open column (at least the
    // lists' own width), and the chosen column stays in view.
    void fitLibraryBrowserContent();
    int32_t browserColumnWidth();
    // The two lists' reports (kind 1 the library browser, 2 the user MIDI list).
    void selectionChanged(int32_t kind);
    // Kind 1 widens the library browser; the user MIDI list grows as the groove layer's lists do.
    bool resizeRequest(int32_t extra, int32_t kind);
    void fileClicked(int32_t activation, FileSelectorBase* selector, int32_t kind);
    // A browser groove plays at the song's tempo (the host's, when the song
    // follows it) unless the user asks for its own ("Original tempo").
    void showLoopInfo();
    void rowMouseMoved(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons, int32_t kind);
    void rowMouseReleased(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons, int32_t kind);
    void rowMousePressed(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons, int32_t kind, FSEntry* entry);
    void listChanged(int32_t kind);
    // A fetched groove is stretched by the preview's tempo factor.
    void prepareLoop(MidiLoop& loop);
    void setActiveGrooveSource(int32_t source);
    // The preview player's own tempo for the previewed groove: its stored one
    // with the original-tempo preview, else 0 (the host's).
    void applyPreviewTempo();
    bool isPreviewPlaying();
    // The browser's location goes into its history (not while a location is opened again).
    void recordBrowserLocation();
    // The confirmation of tag 169 (user folder), 170 (user files) or 172 (browser folder) at a frame point.
    void showRemoveConfirmation(const VSTGUI::CPoint& where, int32_t tag);
    RemoveFileDialog* removeConfirmation(int32_t tag) const;
    // Every press in the window: the transient views it misses go.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons);
    // The browser's lists leave the window's views (they outlive a closing).
    void detachBrowserLists();

private:
    // The session's two lists as the file selectors they are (none before they are built).
    MRV2FileSelector* libraryBrowser() const;
    MRV2FileSelector* userFileList() const;

    Window window;
    bool relayingOut = false;        // the columns are opened again after a new width
    bool reopeningLocation = false;  // a location of the history is opened again
};
