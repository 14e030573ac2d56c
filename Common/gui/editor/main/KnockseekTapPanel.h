// The Knockseek tap panel in the main window, its behaviour over the tap
// panel's data (EditorTapPanel.h): it opens when the groove database
// provider's tap recorder starts tapping and closes when it stops; while it
// is open the song takes the recorder's tempo (times the panel's factor) and
// meter, host note-ons reach the recorder and the tapped loop plays on the
// groove player. Also the song's tempo and meter as the provider's bridge
// sets them, and the browser area that collapses to uncover the Songwright
// panel (the panel and the browser share the room the tap panel takes).
//
// It holds the main editor's methods of the same names; the editor keeps
// one-line forwards for its callers. What it needs of the editor window
// comes through Host, which the editor answers (KnockseekTapPanelHost.h).
//
// GUI thread only: the provider reaches the panel through its bridge's
// window calls, which run on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>

class BitmapCache;
class CIdMenu;
class EditorTransport;
class InstrumentSongLink;
struct KitPieceViews;
class Knockseek;
class KnockseekPanelHost;
class MidiLoop;
class SongArea;
class SongMidiTrack;
struct EditorImages;
struct MainPageViews;
struct EditorSavedState;
struct EditorServices;
struct EditorFlags;
struct EditorPageState;
struct GrooveSourceState;
struct EditorTapPanel;
struct EditorUpdateState;
namespace VSTGUI {
class CControl;
class CFrame;
class CView;
struct CRect;
class CControlListener;
}  // namespace VSTGUI

class KnockseekTapPanel
{
public:
    // What the tap panel asks of the editor window.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The instrument's song link, none after the editor's shutdown.
        virtual InstrumentSongLink* songLink() = 0;
        // The song track the window shows.
        virtual SongMidiTrack* shownSongTrack() = 0;
        // The window's frame while it is open, and the listener of the panel's controls.
        virtual VSTGUI::CFrame* frame() = 0;
        virtual VSTGUI::CControlListener* controlListener() = 0;
        virtual bool isBuilt() = 0;
        virtual bool isEditorOpen() = 0;
        virtual bool isStandaloneHost() = 0;
        virtual bool isSongPlaying() = 0;
        // The audio thread left its block (none runs without an instrument).
        virtual bool audioThreadLeft() = 0;
        virtual void showAlert(const char* text) = 0;
        // The browser area gives the panel its room, and takes it back.
        virtual void shrinkBrowser() = 0;
        virtual void restoreBrowser() = 0;
        virtual void showDrumsUnderTapPanel(bool shown) = 0;
        virtual void setActiveGrooveSource(int32_t source) = 0;
        virtual void updateTempoDisplay(bool force, bool whole) = 0;
        virtual void showTimeSignature() = 0;
        virtual void bringViewToFront(VSTGUI::CView* view) = 0;
        virtual void setTapRecorderActive(bool on) = 0;
        // The recorder the processing thread hands host notes to (none: nobody).
        virtual void setTapRecorder(Knockseek* recorder) = 0;
        // The browser area's slide of a view to target.
        virtual void animateArea(VSTGUI::CView* view, const char* name, const VSTGUI::CRect& target) = 0;
        // What the panel view and the provider's bridge ask of the window.
        virtual std::unique_ptr<KnockseekPanelHost> makePanelHost() = 0;
        // The kit pieces' views: the hi-hat buttons hide while the panel taps.
        virtual KitPieceViews& pieceViews() = 0;
        // Block editing, which the collapsing browser area leaves.
        virtual bool isBlockEditing() = 0;
        virtual void leaveEditMode() = 0;
        // What lies over the pages (the settings window, the open tap panel,
        // MIDI learn's veil, the modal page) over them again.
        virtual void raiseViewsOverPages() = 0;
        virtual bool conveniencesOn() = 0;
        virtual void layoutBrowserArea(bool searchPage) = 0;
        // The search panel fitted to the part of the search page in sight.
        virtual void fitGroovePanel() = 0;
        // As animateArea, the editor hearing of the slide's start and end.
        virtual void animateAreaReporting(VSTGUI::CView* view, const char* name, const VSTGUI::CRect& target) = 0;
    };

    KnockseekTapPanel(std::unique_ptr<Host> host, EditorTapPanel& tapPanel, EditorServices& services,
                      EditorPageState& pageState, GrooveSourceState& grooveSource, EditorFlags& flags,
                      EditorSavedState& savedState, EditorImages& sharedImages, SongArea& songArea,
                      EditorTransport& transport, MainPageViews& pageViews, EditorUpdateState& updateState);
    ~KnockseekTapPanel();

    Knockseek* tapRecorderOfProvider();
    void buildKnockseekPanel(BitmapCache& cache);
    void setSearchMenu(CIdMenu* menu);
    void selectSearchMenuEntry(int32_t id);
    void setKnockseekListening(bool on);
    void clearKnockseekExportSkip();
    // The browser page shows while the provider still listens: the tap
    // capture follows the song's tempo again.
    void resumeKnockseekListening();
    // A loop opens the panel with it, none closes it.
    void showKnockseekTapPanel(MidiLoop* loop);
    void knockseekCommand(VSTGUI::CControl* control, int32_t command, float value);
    void serveKnockseekPanel();

    // --- the song's tempo and meter -----------------------------------------------------------
    void setSongTempo(double bpm);
    // The meters the time signature menu offers.
    static bool acceptsSongMeter(int numerator, int denominator);
    void setSongTimeSignature(int denominator, int numerator);

    // --- the browser area and the Songwright panel it uncovers ------------------------------------
    // Collapsing uncovers the Songwright panel; kept while the window is closed.
    void setBrowserCollapsed(bool collapse, bool animate);
    // Disabled while the groove database cannot be used: an open panel
    // closes and opens again once the button is enabled.
    void setSongwrightButtonDisabled(bool disabled);
    // The Songwright's part preview stops, the groove source back to the default.
    void leaveSongPartPreview();

private:
    std::unique_ptr<Host> host;
    EditorTapPanel& tapPanel;
    EditorServices& services;
    EditorPageState& pageState;
    GrooveSourceState& grooveSource;
    EditorFlags& flags;
    EditorSavedState& savedState;
    EditorImages& sharedImages;
    SongArea& songArea;
    EditorTransport& transport;
    MainPageViews& pageViews;
    EditorUpdateState& updateState;
};
