// The main window's song transport: play, stop, rewind and the play state
// the buttons show, the keys (space, escape, arrows), the instrument's pad
// hits decoded for the kit's pieces, and the transport bar's tempo, time
// signature and track commands with the song's MIDI import and export.
//
// It holds the main editor's methods of the same names; the editor keeps
// one-line forwards for its callers and its base layers' hooks. What it needs
// of the editor window comes through Host, which the editor answers.
//
// Threads: setSongPlaying, applyPlayState and stopAndRewind run on any
// thread (host automation and MIDI learn reach them); off the GUI thread
// they change the song track and the cross-thread flags only, and the idle
// pass brings the views in line. onPadHitFromInstrument, stampAudioTime and
// showMidiInput run on the audio thread: they push onto the pad-hit ring,
// stamp the tap recorder's time, count the MIDI activity and set the piece
// views' atomic incoming note, without a lock. Everything else runs on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BlockEditing;
struct KitPieceViews;
class Knockseek;
class MidiPlayer;
class SongArea;
class SongMidiTrack;

class Zod2Idiz;
struct EditorCrossThread;
struct MainPageViews;
struct EditorSavedState;
struct EditorSession;
struct EditorTopBar;
struct EditorUpdateState;
struct VstFileType;
namespace VSTGUI {
class CControl;
class CTextEdit;
struct CPoint;
}  // namespace VSTGUI

class EditorTransport
{
public:
    // What the transport asks of the editor window.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The instrument, none after the editor's shutdown.
        virtual Zod2Idiz* instrument() = 0;
        virtual bool isBuilt() = 0;
        virtual bool isEditorOpen() = 0;
        // The window was opened and not closed since.
        virtual bool isOpened() = 0;
        virtual uint32_t currentTicks() = 0;
        // The tap tempo's clock (ms).
        virtual uint32_t clock() = 0;
        virtual void hiHatNotePlayed(int32_t piece) = 0;
        virtual bool onGuiThread() = 0;
        virtual bool isStandaloneHost() = 0;
        // Beats of the song's end, -1 without one.
        virtual double songEnd() = 0;
        // The song track's play head moves to beats.
        virtual void moveSongPosition(double beats) = 0;
        virtual MidiPlayer* previewPlayer() = 0;
        // A groove is there to preview.
        virtual bool hasPreviewGroove() = 0;
        // The groove layer's own preview command.
        virtual void playGroovePreview(int32_t state) = 0;
        virtual void onFileSelectionChanged() = 0;
        // The song editor layer's MIDI activity count (audio thread).
        virtual void countMidiInput(int32_t status, int32_t data1) = 0;
        virtual bool textFieldHasFocus() = 0;
        virtual bool hasModalPage() = 0;
        virtual bool conveniencesOn() = 0;
        virtual void setSongTempo(double bpm) = 0;
        virtual Knockseek* tapRecorder() = 0;
        virtual VSTGUI::CTextEdit* tempoField() = 0;
        virtual void updateTempoDisplay(bool force, bool whole) = 0;
        // The time-signature menu opens (nothing before it is built).
        virtual void openTimeSignatureMenu() = 0;
        virtual void resetReportingControl(VSTGUI::CControl* control) = 0;
        virtual VSTGUI::CTextEdit* songLengthField() = 0;
        virtual void showSongLengthField(const VSTGUI::CPoint& corner) = 0;
        virtual void hideSongLengthField() = 0;
        virtual bool isBlockEditOverlayShown() = 0;
        virtual void showSongwrightArea(bool show, bool animated) = 0;
        // The wave export's form as the modal page.
        virtual void openExportWaveDialog() = 0;
        // The song track the window shows.
        virtual SongMidiTrack* shownSongTrack() = 0;
        virtual std::vector<std::string> runFileSelector(const char* title, int32_t style, const VstFileType* types,
                                                         int32_t count, const char* initialPath) = 0;
        virtual bool writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase) = 0;
        // The kit pieces' views (the pads a hit lights, the properties
        // panel, the incoming note it shows) and the panel's close.
        virtual KitPieceViews& pieceViews() = 0;
        virtual void closePieceProperties() = 0;
        // Made in the editor's constructor after the transport.
        virtual BlockEditing& blockEditing() = 0;
    };

    EditorTransport(std::unique_ptr<Host> host, EditorCrossThread& crossThread, EditorUpdateState& updateState,
                    EditorSession& session, EditorTopBar& topBar, SongArea& songArea, MainPageViews& pageViews,
                    EditorSavedState& savedState);
    ~EditorTransport();

    // --- the audio thread's notifications ------------------------------------------------------
    // A hit the instrument played (key > 0), queued for the idle pass to decode.
    void onPadHitFromInstrument(int32_t key, int32_t velocity);
    // Once per audio block: while the window is shown and the tap recorder
    // records, its last audio time becomes the editor's tick count.
    void stampAudioTime();
    // A note-on or controller the instrument received: the incoming note the
    // pieces show (controllers as 128 + number).
    void showMidiInput(int32_t status, int32_t data1);

    // --- pad hits --------------------------------------------------------------------------
    void serveInstrumentHits();
    int32_t pieceCount();
    void decodeInstrumentHit(int32_t key, int32_t velocity);
    // A hit to flash on a piece (kit positions, then the three percussion pieces).
    void showPadHit(int32_t piece, int32_t articulation, int32_t velocity);

    // --- transport ---------------------------------------------------------------------------
    void setSongPlaying(bool play, bool fromTrack);
    void applyPlayState(bool play, bool fromTrack);
    void rewindSong(bool deferDisplay);
    bool stopAndRewind(bool deferDisplay);
    void setPreviewPlaying(int32_t state);
    void stopPlayback();
    void setMetronomeButton(bool on);
    bool isMetronomeOn();
    void setEditTool(int32_t tool);

    // --- keys (6 escape, 7 space, 11-14 arrows); true when handled ----------------------------
    bool onKeyDown(int32_t character, int32_t virtualKey);
    bool onKeyUp(int32_t character, int32_t virtualKey);

    // --- tempo, time signature and track commands ---------------------------------------------
    int32_t tapTempo();
    void changeTimeSignature(int32_t id);
    // The time signature menu's entries, in id order: how many, and the title
    // of one ("" for another id).
    static int32_t meterCount();
    static const char* meterTitle(int32_t id);
    double barsToBeats(double bars);
    void transportCommand(VSTGUI::CControl* control, int32_t command, float value);
    void trackMenuCommand(VSTGUI::CControl* control, int32_t id, bool checked);
    // The folder the song file dialogs start in, one for the process.
    static std::string lastSongFolder();
    static void setLastSongFolder(std::string folder);
    bool exportSongMidi();
    bool importSongMidi();

private:
    std::unique_ptr<Host> host;
    EditorCrossThread& crossThread;
    EditorUpdateState& updateState;
    EditorSession& session;
    EditorTopBar& topBar;
    SongArea& songArea;
    MainPageViews& pageViews;
    EditorSavedState& savedState;
};
