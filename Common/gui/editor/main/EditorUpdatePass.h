// The open window's periodic update: everything the instrument, the loader,
// the audio thread and earlier GUI events left for later is served here, in a
// fixed order, without blocking. Periods compare unsigned differences, so a
// stored time ahead of the clock (a wrapped counter) fires too. It works on
// the update's requests and timers (EditorUpdateState), the atomics and the
// pad-hit ring the other threads fill (EditorCrossThread, read and cleared
// here only) and the views of one opening; GUI thread only.
//
// It holds the editor besides: the pass ends in the song editor's own pass,
// and most of its steps serve another of the editor's panels (the browser,
// the covers, the tap panel, the kit pieces) through the editor's calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDrumPad;
class DialogEditorCalls;
class MRV2FileSelector;
class Mrv2MainEditor;
struct EditorCrossThread;
struct EditorDatabaseViews;
struct EditorPageViews;
class EditorPresetCommands;
struct EditorSession;
struct EditorTopBar;
struct EditorUpdateState;
struct LibraryRefusal;
struct SongAreaViews;

class EditorUpdatePass
{
public:
    EditorUpdatePass(Mrv2MainEditor& editor, EditorUpdateState& state, EditorCrossThread& crossThread,
                     EditorSession& session, EditorPageViews& views, EditorTopBar& topBar,
                     EditorDatabaseViews& databaseViews, EditorPresetCommands& presetCommands, SongAreaViews& songArea);
    ~EditorUpdatePass();
    EditorUpdatePass(const EditorUpdatePass&) = delete;
    EditorUpdatePass& operator=(const EditorUpdatePass&) = delete;

    // The editor's periodicUpdate: every step in its order.
    void periodicUpdate();
    // A scan text as the progress page shows it.
    static std::string scanLine(const std::string& text);
    // The fraction a piece view gets for layer k of n (a single layer: 1).
    static float layerFraction(int32_t layers, int32_t layer);
    bool isAudioInactiveShown() const;
    // A drag's pointer over (or off) the target of a deferred action: over
    // it arms the action once, so its wait starts when the pointer came;
    // off it disarms it.
    void hoverDeferredAction(int32_t action, bool over);
    // The alert for the libraries that need a newer program, empty when none does.
    std::string excludedLibrariesText() const;
    // The alert of library folders the scan refused; empty for none.
    static std::string refusedLibrariesText(const std::vector<LibraryRefusal>& refused);
    // A mouse button holds a view or a file drag runs: MIDI program changes wait.
    bool isUserHoldingView() const;
    // What the notices ask of the editor (made at the first notice).
    DialogEditorCalls* notices();
    // "Use path anyway": the path the question was asked for becomes the library folder.
    void applyPendingSoundPath();

    // Hands a changed search scope (Conveniences: the browser's selected
    // folders) to the provider's bridge; a search started right after a
    // selection changed calls it first, not to run on the previous scope.
    void serveSearchScope();

private:
    void serveAudioIndicator();
    void serveSongwrightAvailability();
    void serveIntensitySort();
    // The preview's play state and position on the panel that has the preview
    // (activeGrooveSource): the search results, the library browser, the
    // pattern drop zone, the Songwright's sources or the user file list.
    MRV2FileSelector* listOfSource(int32_t source) const;
    void serveFileSelection();
    void redrawSelectedResult();
    // beats: the place in the pass the fraction songPosition stands for.
    void showSongPositionOnPanel(double beats);
    void serveDatabaseLock();
    void serveDeferredAction(int32_t action, uint32_t ticks);
    void servePadTriggerTimers();
    bool servePromptChain();
    void servePresetMenus();
    // A hit on a piece whose samples are not loaded: its not-loaded picture
    // shows and fades out over the editor's kNotLoadedFlash.
    void flashNotLoaded(CDrumPad* view);
    void showPadHitsOnPieces();
    void serveProgramChanges();
    void serveTransportState();
    void serveUndoState();
    void serveExportProgress();

    Mrv2MainEditor& editor;
    EditorUpdateState& state;
    EditorCrossThread& crossThread;
    EditorSession& session;
    EditorPageViews& views;
    EditorTopBar& topBar;
    EditorDatabaseViews& databaseViews;
    EditorPresetCommands& presetCommands;
    SongAreaViews& songArea;
    std::unique_ptr<DialogEditorCalls> dialogCalls;   // what the notices ask of the editor
};
