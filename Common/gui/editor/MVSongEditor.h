// The song editor window layer under the main window: transport displays
// (time signature, tempo, song length, loop), the undo and redo buttons,
// the song's WAV export with its progress page, the sample loading meter,
// the MIDI activity lamp, the sound-library path hand-over, the knob mode
// and the window's frame. The main window builds the views and fills the
// view fields; every operation here checks for them.
//
// Threads: the instrument's MIDI entry (audio thread) and the loader report
// through atomics only (midiInputLight, showMidiInput, recordMidi,
// PlugWorking); the periodic update turns them into view changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/IAnimationTargetListener.h"
#include "platform/vstgui/view/IMouseObserver.h"
#include "plugin/SongTrackPlug.h"
#include "gui/editor/MidiLearnEditor.h"
#include "gui/editor/MvSongFrame.h"
#include "gui/editor/SongEditorBase.h"
#include "gui/editor/SongEditorCalls.h"

namespace VSTGUI {
class CControl;
class CTextEdit;
class CView;
class CViewContainer;
}
class CIdMenu;
class ProgressDialog;
class TapInput;
class Zod2Idiz;

class MVSongEditor : public MidiLearnEditor<MvEditorBase, MVSongTrackPlug>,
                     public VSTGUI::IMouseObserver,
                     public VSTGUI::Animation::IAnimationTargetListener,
                     public SongFrameHooks,
                     public SongEditorCalls
{
public:
    static constexpr int32_t kDefaultExportBits = 16;
    static constexpr double kMaxTempo = 320.0;              // beats per minute at the slider's end
    static constexpr uint32_t kLampMinimumOn = 50;          // ms a lit MIDI lamp stays lit at least
    static constexpr uint32_t kLampBackdate = 950;          // ms the lighting time moves back instead
    static constexpr uint32_t kLoadingAnimationTime = 500;  // ms
    static constexpr const char* kLoadingAnimation = "Loading Animation";

    // Anything the main window hands over for the editor's life (itemAt).
    class OwnedItem
    {
    public:
        virtual ~OwnedItem() = default;
    };

    explicit MVSongEditor(Zod2Idiz* plug);
    ~MVSongEditor() override;
    void detachFromInstrument() override;
    // The instrument's destructor runs this before it deletes us.
    void instrumentClosing() override { detachFromInstrument(); }

    // --- the instrument's notifications ---------------------------------------------------
    // Loader thread: only the state is noted; the periodic update applies it.
    void PlugWorking(bool working) override;
    void midiInputLight(bool on) override;
    void showMidiInput(int32_t status, int32_t data1) override;
    // The event goes to the recording song track and the tap recorder: from
    // the host on the audio thread (through their rings), the editor's own
    // hits (fromHost false) on the GUI thread.
    void recordMidi(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames, bool realtime,
                    bool fromHost) override;
    // The tap recorder that the host's note-ons reach while it records and
    // the groove player runs (none: no forwarding). Its owner clears it
    // before the recorder goes.
    void setTapRecorder(TapInput* recorder) { tapRecorder.store(recorder, std::memory_order_release); }
    // GUI thread: the loading meter follows a start or stop of the loader.
    void plugWorkingChanged(bool working);
    // GUI thread: MIDI activity on or off (the lamp's 50/950 ms rule).
    void midiActivity(bool on);

    // --- the kit's knob mode -----------------------------------------------------------------
    // -1 to 2 become the user's knob mode; anything else is refused.
    bool setKnobMode(int32_t mode) override;

    // --- export ----------------------------------------------------------------------------
    void startExport(const std::string& path);
    // The export thread has finished (or force: wait for it): the WAV file is
    // written unless the user aborted, and the editor is restored either way.
    // False when the thread still runs and force is not set.
    bool runExport(bool force);
    void abortExport() override;
    void setExportProgress(float fraction);
    bool isExportRunning() const { return exportRunning; }
    const std::string& getLastExportFolder() const { return lastExportFolder; }
    int32_t exportBits = kDefaultExportBits;

    // --- displays ----------------------------------------------------------------------------
    void updateUndoRedoButtons();
    const std::string& getUndoText() const { return undoText; }
    const std::string& getRedoText() const { return redoText; }
    // The time-signature menu's entry of a signature, -1 for one it lacks.
    static int32_t timeSignatureMenuIndex(int32_t numerator, int32_t denominator);
    // The song track's signature in the menu (and, under the standalone
    // program, 'tsnm' and 'tsdn' to it).
    void showTimeSignature();
    // The time-signature menu shows the entry of id (-1 keeps the one it
    // shows) and is redrawn.
    void showTimeSignatureEntry(int32_t id);
    // The time-signature menu opens (nothing before it is built).
    void openTimeSignatureMenu();
    // The tempo field's text: "%.2f", or the rounded whole number when
    // integerOnly is set or the decimals are zero.
    static std::string tempoFieldText(double tempo, bool integerOnly);
    void showTempo(bool force, bool integerOnly);
    // The length dialog at x, at its own height, or with its top-left corner
    // at a frame point; kept inside the frame either way.
    void showSongLengthField(int x);
    void showSongLengthField(const VSTGUI::CPoint& corner);
    void hideSongLengthField();
    // Bars of the song track: denominator × end / (numerator × 4).
    int32_t songLengthInBars() const;
    void showLoopState();
    // End of the last block in beats, -1 without blocks.
    double songEnd() const;
    bool isSongPlaying() const;

    // --- sound library path ---------------------------------------------------------------
    // A folder inside the system's program folders waits for the user's
    // confirmation; any other goes to the main window at once.
    void setSoundLibraryPath(const std::string& path) override;
    void confirmSoundLibraryPath();
    bool isLibraryPathPending() const { return confirmLibraryPath; }
    const std::string& getPendingLibraryPath() const { return pendingLibraryPath; }
    static bool isInsideProgramFolders(const std::string& path);
    // The chosen sound library folder; the main window takes it.
    virtual void soundLibraryPathChosen(const std::string& /*path*/) {}
    bool soundsFitInMemory() override;

    // --- memory meter and busy indicator ------------------------------------------------------
    void updateMemoryMeter();
    // The memory the kit's pads will need, in kilobytes; stored as the
    // meter's full scale when store is set.
    int32_t computeExpectedMemory(bool store);
    virtual int32_t kitKilobytesNeeded();
    void advanceBusyIndicator(uint32_t now, uint32_t last);
    void setBusy(bool on) { busy = on; }
    int32_t getExpectedMemory() const { return expectedMemory; }
    bool isPlugWorking() const { return plugWorking; }

    // --- owned items ---------------------------------------------------------------------------
    void addItem(std::unique_ptr<OwnedItem> item) { items.push_back(std::move(item)); }
    OwnedItem* itemAt(size_t n) const { return n < items.size() ? items[n].get() : nullptr; }

    // --- frame ---------------------------------------------------------------------------------
    void createFrame(void* parentWindow) override;
    MvSongFrame* songFrame() const;
    void destroyViews() override;
    void periodicUpdate() override;

    // What the tests and the main window read.
    bool isMidiLampLit() const;
    VSTGUI::CTextEdit* getTempoField() const { return tempoField; }
    VSTGUI::CControl* getTempoSlider() const { return tempoSlider; }
    VSTGUI::CViewContainer* getSongLengthContainer() const { return songLengthContainer; }
    CIdMenu* getTimeSignatureMenu() const { return timeSignatureMenu.idMenu(); }
    double getShownTempo() const { return shownTempo; }

protected:
    // The length dialog and its field as built: where the dialog's top is
    // then is its own height, wherever it was shown since.
    void setSongLengthViews(VSTGUI::CViewContainer* container, VSTGUI::CTextEdit* field);
    // Views the main window builds (owned by the frame, cleared at close).
    VSTGUI::CViewContainer* songView = nullptr;
    VSTGUI::CView* songMidiTrackView = nullptr;
    VSTGUI::CControl* undoButton = nullptr;
    VSTGUI::CControl* redoButton = nullptr;
    VSTGUI::CTextEdit* tempoField = nullptr;
    VSTGUI::CControl* tempoSlider = nullptr;
    ChoiceMenu timeSignatureMenu;
    VSTGUI::CTextEdit* songLengthField = nullptr;
    VSTGUI::CViewContainer* songLengthContainer = nullptr;
    int songLengthTop = 0;   // the length dialog's top as built ("its own height")
    VSTGUI::CView* memoryMeterLabel = nullptr;
    VSTGUI::CControl* memoryBar = nullptr;
    VSTGUI::CControl* memoryBar2 = nullptr;
    VSTGUI::CControl* loadingAnimationView = nullptr;
    VSTGUI::CControl* busyIndicator = nullptr;
    VSTGUI::CControl* midiActivityLed = nullptr;
    VSTGUI::CControl* loopButton = nullptr;
    VSTGUI::CControl* positionSlider = nullptr;

    double shownTempo = -1.0;   // beats per minute last shown
    double shownFixedTempo = -1.0;   // the song's own tempo then (0: it followed the host)
    bool addOnLoaded = false;   // the second memory bar stays for an add-on library

private:
    void serveWorkingState();
    void serveMidiActivity();

    // The instrument, until it goes (detachFromInstrument).
    Zod2Idiz* songPlug;
    ProgressDialog* exportDialog = nullptr;   // owned by the modal page slot while shown
    std::string exportPath;
    std::string lastExportFolder;
    bool exportRunning = false;
    bool exportAborted = false;
    bool busy = false;
    std::string undoText;
    std::string redoText;
    int32_t expectedMemory = 0;   // kilobytes
    bool plugWorking = false;
    bool loadingFinished = false;
    uint32_t lastOnTicks = 0;
    uint32_t lastUpdateTicks = 0;   // the busy indicator moves by the time between updates
    bool updateTicksKnown = false;
    std::string pendingLibraryPath;
    bool confirmLibraryPath = false;
    std::vector<std::unique_ptr<OwnedItem>> items;

    // Written by the loader and the audio thread.
    std::atomic<bool> workingNow {false};
    std::atomic<bool> workingStarted {false};
    std::atomic<uint32_t> midiEvents {0};
    std::atomic<TapInput*> tapRecorder {nullptr};
    uint32_t midiEventsSeen = 0;
};
