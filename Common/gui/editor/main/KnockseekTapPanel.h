// The Knockseek tap panel in the main window, its behaviour over the tap
// panel's data (EditorTapPanel.h): it opens when the groove database
// provider's tap recorder starts tapping and closes when it stops; while it
// is open the song takes the recorder's tempo (times the panel's factor) and
// meter, host note-ons reach the recorder and the tapped loop plays on the
// groove player. Also the song's tempo and meter as the provider's bridge
// sets them.
//
// It holds the main editor's methods of the same names; the editor keeps
// one-line forwards for its callers. What it needs of the editor window
// comes through Host, which the editor answers.
//
// GUI thread only: the provider reaches the panel through its bridge's
// window calls, which run on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>

class BitmapCache;
class CIdMenu;
class EditorTransport;
class KitPieces;
class Knockseek;
class KnockseekPanelHost;
class MidiLoop;
class SongArea;
class SongMidiTrack;
class Zod2Idiz;
struct EditorImages;
struct EditorSavedState;
struct EditorServices;
struct EditorSession;
struct EditorTapPanel;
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
        // The instrument, none after the editor's shutdown.
        virtual Zod2Idiz* instrument() = 0;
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
        // Made in the editor's constructor after the tap panel.
        virtual KitPieces& pieces() = 0;
    };

    KnockseekTapPanel(std::unique_ptr<Host> host, EditorTapPanel& tapPanel, EditorServices& services,
                      EditorSession& session, EditorSavedState& savedState, EditorImages& sharedImages,
                      SongArea& songArea, EditorTransport& transport);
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

private:
    std::unique_ptr<Host> host;
    EditorTapPanel& tapPanel;
    EditorServices& services;
    EditorSession& session;
    EditorSavedState& savedState;
    EditorImages& sharedImages;
    SongArea& songArea;
    EditorTransport& transport;
};
