// The main window's pages: one of mixer, drums, browser, search (and the
// query page with "Conveniences") in the upper area, the tabs that switch
// them, the browser's slide out of the window and back, the split between
// the groove browser and the user MIDI panel (and the Songwright panel's
// share of the browser's room), the mixer page's view, its controller slots
// and strips' second inputs, and routing every channel to one output. It works on the page views of one
// opening (EditorPageViews) and the page the editor remembers
// (EditorSession::currentPage); GUI thread only.
//
// It holds the editor besides: showing a page refreshes the browser's
// preview row, history buttons, status covers and tap capture, which are
// still the editor's own (each a call into another of its panels).
#pragma once

#include <cstdint>
#include <memory>

class Mrv2MainEditor;
class MixerPageHost;
class SongArea;
struct EditorImages;
struct EditorPageViews;
struct EditorSavedState;
struct EditorSession;
namespace VSTGUI {
class CViewContainer;
}  // namespace VSTGUI

class MainPages
{
public:
    MainPages(Mrv2MainEditor& editor, EditorPageViews& views, EditorSession& session, EditorSavedState& savedState,
              SongArea& songArea, EditorImages& images);
    ~MainPages();
    MainPages(const MainPages&) = delete;
    MainPages& operator=(const MainPages&) = delete;

    // Closed window: remembered and shown at the next opening.
    void showPage(int32_t page);
    // The page tabs follow the current page (its own tab cannot be clicked).
    void updateTabAreas();
    void createMixerView();
    void removeMixerView();
    void showMixerPage(bool rebuild);
    void hideMixerPage(bool remove);
    void showBrowserPage();
    void hideBrowserPage();
    void showSearchPage();
    void hideSearchPage();
    void showDrumsPage();
    void hideDrumsPage();
    void showQueryPage();
    void hideQueryPage();
    // The kit's pieces lie under the open tap panel whichever page was
    // current; at closing the current page alone shows.
    void showDrumsUnderTapPanel(bool shown);
    // With "Conveniences": the search panel's result list goes to the page
    // that shows (the browser page's tag editor works on its rows).
    void moveResultHolder(VSTGUI::CViewContainer* to);
    void shrinkBrowser();
    void restoreBrowser();
    // The pieces' properties buttons, hidden while the browser is out of the window.
    void showPadOptionButtons(bool shown);
    void placeUserMidiPanel(int32_t x);
    // The "Show/hide User MIDI" toggle lit (value 1) while the user MIDI
    // panel is out of sight.
    void showUserMidiPanelHidden(bool hidden);
    // A shrink or restore of the browser is under way.
    bool isSliding() const;
    // Every mixer channel to one output (-2 main); -3 restores the routing
    // the instrument saved.
    void setAllChannelOutputs(int32_t output);
    // Shows the slots the instrument's knobs enable (10-15 only with
    // "Conveniences"), with their names as labels and "Control %d: " tooltips.
    void refreshControllerSlots();
    // Every slot control takes its knob's default and current value.
    void readControllerValues();
    // After a kit or library change: the changer threads stopped, the mixer
    // page and the slots rebuilt while the audio thread stays out of its
    // block; false (views left) when it did not leave in time.
    bool refreshAfterKitChange();
    // Shows or hides the Songwright panel: the browser area collapses while
    // it is shown and expands again when it is hidden.
    void showSongwrightArea(bool show, bool animated);
    // A strip's second-input bypass leaves out its microphones' bleed; it is
    // changed under the instrument's front lock, since the audio thread
    // reads it block by block. False when it could not be changed.
    bool setSecondInputBypass(int32_t strip, float value);

private:
    Mrv2MainEditor& editor;
    EditorPageViews& views;
    EditorSession& session;
    EditorSavedState& savedState;
    SongArea& songArea;
    EditorImages& images;
    std::unique_ptr<MixerPageHost> mixerHost;  // the mixer page's view of the editor
};
