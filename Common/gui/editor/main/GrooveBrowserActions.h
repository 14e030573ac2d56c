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
// It reaches the window (its frame, the pages, the groove layer it inherits
// from, the preview player, the kit pieces and block editing) through the
// editor that owns it: those are the editor's entry calls and its groove
// layer, which other parts answer. Reports that a derived editor may replace
// (selectionChanged) go through the editor.
//
// It holds the editor itself rather than a narrower interface because those
// calls are answered by the editor's other parts, whose classes are still
// being drawn; the editor is the one place that forwards all of them (it
// makes this class its friend for the parts it keeps private).
#pragma once

#include <cstdint>

#include "platform/vstgui/view/ViewTypes.h"

namespace VSTGUI {
class CFrame;
struct CPoint;
}  // namespace VSTGUI
class FileSelectorBase;
class FSEntry;
class MidiLoop;
class Mrv2MainEditor;
class PathTree;
class RemoveFileDialog;
class SongArea;
struct EditorImages;
struct EditorPageViews;
struct EditorServices;
struct EditorSession;
struct EditorTopBar;
struct EditorUpdateState;

class GrooveBrowserActions
{
public:
    GrooveBrowserActions(Mrv2MainEditor& editor, EditorSession& session, EditorPageViews& pageViews,
                         EditorServices& services, EditorImages& sharedImages, EditorUpdateState& updateState,
                         SongArea& songArea, EditorTopBar& topBar);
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
    Mrv2MainEditor& editor;
    EditorSession& session;
    EditorPageViews& pageViews;
    EditorServices& services;
    EditorImages& sharedImages;
    EditorUpdateState& updateState;
    SongArea& songArea;
    EditorTopBar& topBar;
};
