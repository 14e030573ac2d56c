// The instrument's main editor window. One object lives as long as its
// instrument; the host opens and closes the window any number of times,
// each opening building the whole view tree in a fresh frame. The audio
// thread and the loader only raise atomics or fill the pad-hit ring; the
// idle pass turns them into view changes on the GUI thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "songtrack/BlockAmountChanger.h"
#include "platform/vstgui/draw/CRect.h"
#include "gui/editor/main/ChangerThreads.h"
#include "gui/editor/main/DatabaseStatusViews.h"
#include "gui/editor/main/BrowserListLayout.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/EditorCrossThread.h"
#include "gui/editor/main/EditorDatabaseViews.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorPresetBuilder.h"
#include "gui/editor/main/EditorPresetCommands.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/editor/main/EditorTempoDisplay.h"
#include "gui/editor/main/BrowserCommands.h"
#include "gui/editor/main/FileDrops.h"
#include "gui/editor/main/GrooveBrowserActions.h"
#include "gui/editor/main/GrooveDrop.h"
#include "gui/editor/main/HostDrag.h"
#include "gui/editor/main/LibraryBrowserPage.h"
#include "gui/editor/main/LibraryBrowserWindow.h"
#include "gui/editor/main/UserFolderEvents.h"
#include "gui/editor/main/SearchPageEntry.h"
#include "gui/editor/main/EditorUpdatePass.h"
#include "gui/editor/main/MainPages.h"
#include "gui/editor/main/MainViewBuilder.h"
#include "gui/editor/main/SongFiles.h"
#include "gui/editor/main/SongViewCalls.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/KnockseekTapPanel.h"
#include "gui/editor/main/UserMidiPanel.h"
// The groove views' and groove paths' parts (EditorGrooveViews.h, GroovePaths.h).
#include "gui/editor/main/EditorGrooveViews.h"
#include "gui/editor/main/GroovePaths.h"
#include "gui/editor/MVSongEditor.h"
#include "kit/MountInfo.h"
#include "midi/DrumBlockPtr.h"
#include "gui/song/SongViewEditor.h"
#include "gui/widgets/TempoControlTarget.h"

namespace VSTGUI {
class CScrollView;
class CAnimKnob;
class CBitmap;
class CControl;
class CHorizontalSlider;
class COnOffButton;
class COptionMenu;
class CView;
class CViewContainer;
class CVuMeter;
class IScrollbarDrawer;
}
class BitmapCache;
class SongArea;
struct SongAreaContext;
struct SongAreaViews;
class EditorDatabase;
class GroovePeers;
class UserMidiRows;
struct CurrentGroove;
class CIdMenu;
class InstrumentPresetLoad;
class CMixer;
class DialogEditorCalls;
class DrumBlockQuery;
class EditorTagEditing;
class FileSelectorBase;
class FSEntry;
class LibraryVersionSource;
class LoopContainer;
class MidiDrumContainer;
class SQLMidiDataProvider;
class StringList;
struct LibraryRefusal;
class MRV2FileSelector;
class PathTree;
class RemoveFileDialog;
class KitNoteListener;
class KitPieces;
struct KitPieceViews;
class DragSymbol;
class KitLayout;
class Label;
class MLParameterBase;
class ParameterEditor;
class UserFileSystemProvider;
class GrooveLibraryExport;
class Zod2Idiz;
class MidiFolderPaths;
class PortablePathConverter;
class InstrumentSongLink;
class InstrumentSettings;
class MVSongTrackPlug;
class KitPositionQueries;
class MixerSection;
class ProjectFile;
class VendorCodes;
class G2Plug;
struct EditorLink;
struct InstrumentPresets;
class BlockEditing;
struct PreviewSettings;
class DatabaseDialog;
class ModalPage;
class RhythmEngineLink;
class EditorGrooveServices;
class MRV2SettingsView;
class SQLiteDataBrowserHelper;
class SQLiteMidiBrowserView;
class MRV2SongMidiTrack;
class Mrv2Songwright;
class SongTrackLink;
class MidiLoop;

struct EditorSavedState;
struct TransferState;
class EditorChangers;
class EditorTempoDisplay;
class EditorPresetBuilder;
struct EditorTopBar;
struct EditorTapPanel;
struct EditorCrossThread;
struct EditorUpdateState;
struct EditorImages;
class DropItemList;

class Mrv2MainEditor : public MVSongEditor, public ChangerWork, public SongViewEditor, public TempoControlTarget,
                       public EditorIds, public LibraryBrowserWindow, public UserFolderEvents
{
public:
    static constexpr int32_t kWindowWidth = EditorPageViews::kWindowWidth;  // px
    static constexpr int32_t kWindowHeight = 660;   // px
    // The left edge of the metronome button in a plug-in host (px), beside
    // the transport; the standalone host's sits at 500.
    static constexpr int32_t kPluginMetronomeLeft = 178;
    static constexpr const char* kVersionText = "Version 2.2.1";
    static constexpr uint8_t kOverlayGrey = 150;
    static constexpr uint8_t kOverlayAlpha = 180;
    static constexpr int kNoteImageCount = 128;     // one per MIDI note
    static constexpr int kPadHitRingSize = 64;
    static constexpr int32_t kVersionRightInset = 20;   // px from the window's right edge

    explicit Mrv2MainEditor(Zod2Idiz* instrument);
    ~Mrv2MainEditor() override;

    // --- the instrument's calls ---------------------------------------------------------
    void BasicInitialize() override;
    void instrumentClosing() override { shutdown(); }
    void refreshKitDisplay() override;
    // A state text was applied (a project, the host's restore; any thread):
    // the next idle shows its mix, its preset and its page.
    void rebuildViews() override;
    void updateAllViews() override;
    void showNoKit() override;
    // Audio thread or loader: only atomics and the ring are touched.
    void showPadHit(int32_t key, int32_t flag) override;
    // Audio thread: the note or controller goes to an atomic the properties panel's idle reads.
    void showMidiInput(int32_t status, int32_t data1) override;
    void setStatusText(const char* text) override;
    void showProgress(float fraction) override;
    void notify(int32_t code) override;
    void audioTap(float** outputs, int32_t frames) override;
    void undoCountsChanged(int32_t undoCount, int32_t redoCount) override;

    // --- lifecycle --------------------------------------------------------------------------
    void close() override;
    void buildViews() override;
    void destroyViews() override;
    void periodicUpdate() override;
    void idle() override;
    // The instrument runs it before deleting us: the window closes, then
    // shutdownWorkers.
    void shutdown();
    // Stops and joins every worker: the groove database provider's threads
    // (the provider goes), the Songwright loader, the amount changer, then
    // the velocity changer; the idle listener is taken back.
    void shutdownWorkers();
    void refreshFromInstrument();
    void closeViews();
    // GUI thread: 0 undo/redo changed, 3 library preset, 4 MIDI out, 5 user presets.
    void onInstrumentNotify(int32_t kind);
    void controlEdit(bool begin, VSTGUI::CControl* control, int32_t id, int32_t index1, int32_t index2,
                     int32_t index3) override;
    void controlChanged(VSTGUI::CControl* control, int32_t id, int32_t index1, int32_t index2,
                        int32_t index3) override;
    void setSoundLibraryFolder(std::string path);
    void reloadSoundLibrary(int32_t library);

    // --- settings and tempo -------------------------------------------------------------
    // "OrgTempoPreview" (one digit) and "BrowserExpanded" (one character);
    // texts of another length leave the member as it is.
    void loadEditorSettings();
    void saveEditorSettings();
    int32_t getOrgTempoPreview() const;
    bool isBrowserExpanded() const;
    // The tempo field's text: whole rounds; otherwise a tempo with a fraction
    // shows its whole part followed by "...".
    static std::string tempoText(double tempo, bool whole);
    void updateTempoDisplay(bool force, bool whole);
    // A drag of the tempo button (tag 87) by delta beats per minute.
    void changeTempoBy(int32_t tag, double delta);
    // A click on the tempo button (tag 87): kind 1 shows the tempo slider and
    // the tap button, kind 2 opens the tempo field for typing. While the song
    // follows a plug-in host, the "Follow Host Timeline" button blinks instead.
    void tempoControlClicked(int32_t tag, int32_t kind);
    // The tempo button's clicks and wheel turns (one notch: one beat per minute).
    void tempoClick(int32_t tag, int32_t kind) override { tempoControlClicked(tag, kind); }
    void tempoWheel(int32_t tag, float distance) override { changeTempoBy(tag, double(distance)); }
    static int32_t timeSignatureCount();
    static const char* timeSignatureTitle(int32_t id);
    // The chosen sound library folder becomes the instrument's.
    void soundLibraryPathChosen(const std::string& path) override { setSoundLibraryFolder(path); }

    // --- user MIDI folders and library databases -------------------------------------------
    // The "Add User Library Path" command: the folder chooser, then the
    // chosen folder's checks.
    void addUserLibraryPath();
    bool addUserLibraryPath(std::string chosen);
    // Folders are compared by their canonical paths: a trailing separator or
    // a symbolic link names the same folder.
    bool addUserFolder(const std::string& path);
    bool isMountedPath(const std::string& path) const;
    const MountInfoList& getMounts() const { return session->mountList; }
    // Reads the mount list again from the "Mounts" folder of the writeable
    // folder; every mount is also a folder of the groove browser.
    void loadMounts();
    // The writeable folder's "Mounts" (empty while no instrument runs).
    static std::string mountsFolder();
    // Writes each library of the MIDI library folder that the user groove
    // database lists into Database/<folder>/midiDB of the documents folder;
    // answers how many were written.
    int exportLibraryDatabases(GrooveLibraryExport& userDatabase);
    bool isLibraryExportRunning() const { return session->libraryExportRunning; }
    bool isDatabaseChanged() const { return session->databaseChanged; }
    // A modal alert page, only while the window is open (an alert asked for
    // while it is closed is dropped); at most 1023 bytes of text.
    static constexpr size_t kAlertBytes = 1024;
    void showAlert(const char* text);
    // The same with a format and its values.
    void showAlertFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::string& getLastAlert() const;
    // What a More/Less change says when the block's meter has no rhythm network.
    static constexpr const char* kNoRhythmNetworkAlert =
        "More and Less need the rhythm network of the block's time signature, which is not available. "
        "The block is unchanged.";

    // --- pages ---------------------------------------------------------------------------
    // Closed window: remembered and shown at the next opening.
    void showPage(int32_t page);
    int32_t getCurrentPage() const { return session->currentPage; }

    // --- changer threads -------------------------------------------------------------------
    void startAmountChange(double amount, int32_t index, bool flag);
    void startVelocityChange(double factor);
    // Asks running threads to stop and joins them, whatever the editing mode.
    void stopChangerThreads() override;
    bool amountChangeRunning() const;
    bool velocityChangeRunning() const;
    // The worker bodies; a derived editor (and the tests) may put its own in.
    int32_t computeAmountSteps(const Thread& thread, double amount, int32_t index, bool flag) override;
    void applyVelocityFactor(const Thread& thread, float factor) override;
    void finishVelocityChange(const Thread& thread) override;
    // The MIDI edit popup's settled amount, the reference of the next change.
    void setAmountReference(double amount);
    int32_t changerHitCount() const;
    // Results collected by the idle pass (for the MIDI edit popup).
    int32_t lastAmountSteps() const;
    int32_t velocityChangesCollected() const;

    // --- what the views show ----------------------------------------------------------------
    const std::vector<VSTGUI::CBitmap*>& getNoteImages() const;
    const VSTGUI::CRect& getArrangerRect() const;
    const VSTGUI::CRect& getArrangerRectClosed() const;
    const VSTGUI::CRect& getBrowserRectFull() const;
    const VSTGUI::CRect& getBrowserRectShort() const;
    const VSTGUI::CRect& getUserFileTreeRect() const;
    int32_t getActiveGrooveSource() const { return session->activeGrooveSource; }
    int32_t getPresetMenuLibrary() const;
    int32_t getSignPieceIndex() const { return session->signPieceIndex; }
    double getPadTriggerTimer(int i) const;
    uint8_t getOverlayGrey() const;
    uint8_t getOverlayAlpha() const;
    const std::string& getStatusText() const;
    bool isMidiOutLit() const;
    // Hits the idle pass showed since the window opened (ring entries).
    const std::vector<uint32_t>& getPadHitsShown() const;
    int32_t libraryPresetChangedFlag() const;
    int32_t userPresetsChangedFlag() const;
    VSTGUI::CViewContainer* getPageView(int32_t page) const;
    VSTGUI::COnOffButton* getPageTab(int32_t page) const;
    const SongArea& getSongArea() const;
    bool isStandaloneHost() const;
    const char* getVersionText() const { return kVersionText; }

    static constexpr uint32_t kLampHold = 50;   // ms a MIDI lamp stays lit after the last event

    // --- one-time initialisation (Mrv2MainEditorInit.cpp) --------------------------------
    static constexpr int32_t kRelayId = 29;          // the host parameters' relay
    static constexpr int32_t kHostSlots = 10;
    static constexpr const char* kUserMidiFolderName = "User MIDI";
    static constexpr const char* kDatabaseMutexName = "MaroviaGrooveDatabase";
    // The parameter registered under id, or none.
    MLParameterBase* findParameter(int32_t id) const;
    bool isAlwaysLoopSelected() const { return session->alwaysLoopSelected; }
    const std::string& getUserMidiFolder() const override { return session->userMidiFolder; }
    UserFileSystemProvider* getUserTreeProvider() const { return services->userFolderProvider.get(); }
    EditorDatabase* getDatabase() const { return services->database.get(); }
    // What BasicInitialize makes the groove database from; none (the
    // default) gives the groove database provider. Tests put in a stand-in.
    using DatabaseFactory = std::function<std::unique_ptr<EditorDatabase>(Mrv2MainEditor&)>;
    static void setDatabaseFactory(DatabaseFactory factory);
    const std::string& getDatabaseMutexName() const;
    bool isInitialized() const { return session->initialized; }
    MRV2SongMidiTrack* getSongwrightTrack() const { return services->songwrightTrack.get(); }
    // The Songwright (made with the song tracks).
    Mrv2Songwright* getSongwright() const { return services->songwright.get(); }
    // Shows or hides the Songwright panel: the browser area collapses while
    // it is shown and expands again when it is hidden.
    void showSongwrightArea(bool show, bool animated = false);
    bool isSongwrightOpen() const;
    // The song track view's block menu: the block becomes the Songwright's
    // source; a search starts from it (0 tags, 1 Knockseek, 2 show in the browser).
    void useWithSongwright(const DrumBlockQuery& block) override;
    void addToUserMidi(MidiDrumContainer& block, const std::string& browserPath, bool severalBlocks) override;
    void searchFromBlock(int32_t entry, MidiDrumContainer& block) override;
    SongTrackLink* getTrackLink() const { return services->trackLink.get(); }
    // The instrument's idle (its idle thread or the host's): while no views
    // exist, whether another instance holds the groove database.
    void pollDatabaseLock();
    bool isDatabaseLockedElsewhere() const;

    // --- view construction (Mrv2MainEditorWindow.cpp) ---------------------------------------
    static constexpr int32_t kDrumsPageLeft = 101;        // px a wide background is shifted left
    static constexpr int32_t kDrumsPageBackTop = 29;      // px, the drums page's part of it
    static constexpr int32_t kFrameBackTop = 4;           // px, the frame's part of it
    static constexpr int32_t kLoadingSegments = 186;      // the loading meter's width in px
    static constexpr int32_t kPlayAnimationFrames = 21;
    static constexpr const char* kNoKitLayoutLine = "No KitLayout available\n";
    // The current sound library's folder; empty without one.
    virtual std::string soundLibraryFolder() const;
    // The instrument's VST program name of an index (0: marker and count).
    virtual std::optional<std::string> libraryProgramName(int32_t index);
    // The title line of a library that requires a newer program, empty when
    // this version suffices.
    static std::string requirementTitle(const std::optional<std::string>& required);
    bool hostIsSonar() const;
    // The instrument's MIDI output flag: the output lamp's tooltip follows it.
    bool isMidiOutputEnabled() const;
    bool isDatabaseUnavailable() const { return databaseViews->databaseUnavailable; }
    int32_t getContentWidth() const;
    int32_t getContentHeight() const;
    bool doesBackgroundFitWindow() const;
    int32_t getMainMenuBaseCount() const;
    int32_t getLibraryPresetCount() const;
    CIdMenu* getMainMenu() const;
    CIdMenu* getLibraryPresetMenu() const;
    CIdMenu* getKitPresetMenu() const;
    CIdMenu* getUserPresetMenu() const;
    VSTGUI::COptionMenu* getAboutLibrariesMenu() const;
    VSTGUI::CVuMeter* getLoadingMeter() const;
    VSTGUI::CAnimKnob* getLoadingFade() const;
    VSTGUI::CAnimKnob* getPlayAnimation() const;
    VSTGUI::CView* getPresetChangedSign() const;
    VSTGUI::CView* getMemoryIcon() const;
    VSTGUI::CHorizontalSlider* getVolumeSlider() const;
    VSTGUI::CControl* getTransportButton(int32_t tag) const;
    const std::vector<VSTGUI::CView*>& getKitPads() const;
    VSTGUI::IScrollbarDrawer* getListScrollbarDrawer() const;
    VSTGUI::IScrollbarDrawer* getHorizontalScrollbarDrawer() const;
    VSTGUI::CBitmap* getDrumOptionImage() const;
    VSTGUI::CBitmap* getPadNotLoadedImage() const;
    VSTGUI::CBitmap* getDrumOptionUnloadedImage() const;
    DragSymbol* getGrooveDragSymbol() const;
    DragSymbol* getKitPieceDragSymbol() const;
    // Plays the play button's 21-frame animation while the song plays.
    void updatePlayAnimation();
    void showPresetChangedIcon(bool changed);

    // --- pages and slides (Mrv2MainEditorWindow.cpp) ---------------------------------------
    static constexpr uint32_t kSlideTime = LibraryBrowserPage::kSlideTime;  // ms of a browser slide
    static constexpr int32_t kShrunkBrowserTop = -447;
    static constexpr int32_t kBrowserTop = 44;
    void hideMixerPage(bool remove);
    void showBrowserPage();
    void hideBrowserPage();
    void hideSearchPage();
    void hideDrumsPage();
    // With "Conveniences": the tag edit, update database and export buttons
    // to the front, in this order.
    void raiseConvenienceButtons();
    // The browser page's picture, a nine-part one so that it fits the page
    // at either height.
    static constexpr const char* kBrowserPageImage = "browser_bg2.png";
    void shrinkBrowser();
    void restoreBrowser();
    void placeUserMidiPanel(int32_t x);
    // The "Show/hide User MIDI" toggle lit (value 1) while the user MIDI
    // panel is out of sight, unlit while it shows: its next press brings
    // the panel in or takes it away.
    void showUserMidiPanelHidden(bool hidden) override;
    // A shrink or restore of the browser is under way.
    bool isSliding() const;
    // Every mixer channel to one output (-2 main); -3 restores the routing
    // the instrument saved.
    void setAllChannelOutputs(int32_t output);
    VSTGUI::CView* getUserMidiToggle() const;
    VSTGUI::CView* getBrowserOptionsButton() const;
    VSTGUI::CView* getBrowserTopSlide() const;
    VSTGUI::CViewContainer* getUserMidiPanel() const;
    VSTGUI::CView* getBrowserFrame() const;

    // --- command dispatcher (Mrv2MainEditorDispatch.cpp) ------------------------------------
    // Every control change of the window: command = tag bits 0-10, index
    // bits 11-17, sub bits 18-24, top the rest (negative for a negative tag).
    void valueChanged(VSTGUI::CControl* control, int32_t command, int32_t index, int32_t sub, int32_t top);
    using MVSongEditor::valueChanged;
    static constexpr float kAllSoloOff = 0.5f;   // a solo, mute or phase value that clears every channel
    // The handlers of the route table's groups (EditorCommandRoutes.h), one per
    // part of the window, all taking a control's report the same way.
    void parameterCommand(VSTGUI::CControl* control, int32_t command, int32_t index, int32_t sub, float value);
    void routeMixerKitPresets(VSTGUI::CControl* control, int32_t command, int32_t index, int32_t sub, float value);
    void routeTransport(VSTGUI::CControl* control, int32_t command, int32_t index, int32_t sub, float value);
    void routeSongBlocks(VSTGUI::CControl* control, int32_t command, int32_t index, int32_t sub, float value);
    void routeBrowser(VSTGUI::CControl* control, int32_t command, int32_t index, int32_t sub, float value);
    void routeKnockseek(VSTGUI::CControl* control, int32_t command, int32_t index, int32_t sub, float value);
    void routeMainMenu(VSTGUI::CControl* control, int32_t command, int32_t index, int32_t sub, float value);
    // The tail of an action whose button popped up a menu: the button goes dark.
    void resetReportingControl(VSTGUI::CControl* control);

    // --- transport, keys and instrument notifications (Mrv2MainEditorSong.cpp) -----------------
    // Audio thread: the instrument played a hit (k 1-3 trigger pads, 4 and
    // above a MIDI key; velocity -2 soundless, 0 release). Only queued.
    void onPadHitFromInstrument(int32_t key, int32_t velocity);
    // A hit to flash on a piece (kit positions, then the three percussion pieces).
    void showPadHit(int32_t piece, int32_t articulation, int32_t velocity);
    // Any thread: the instrument's program or library changed; the idle pass rebuilds the views.
    void onProgramChange();
    void onFileSelectionChanged();
    bool isFileSelectionChanged() const;
    // The groove preview (0 stop, else a play kind; 256 restarts a running
    // preview): a preview that starts stops the song first.
    void setPreviewPlaying(int32_t state) override;
    // Every transport route (buttons, keys, the transport parameters from MIDI learn or host
    // automation) ends here. Any thread: off the GUI thread only the track changes and the
    // views follow at the next idle pass.
    void setSongPlaying(bool play, bool fromTrack);
    bool stopAndRewind(bool deferDisplay);
    void stopPlayback();
    void setMetronomeButton(bool on) override;
    // Keys: character and virtual key (6 escape, 7 space, 11-14 arrows); true when handled.
    // Escape closes the instrument properties while they are open.
    bool onKeyDown(int32_t character, int32_t virtualKey);
    bool onKeyUp(int32_t character, int32_t virtualKey);
    // The frame's keys that no view took (typed into the window, or handed
    // over by the host): the editor's own keys above; 1 taken, -1 not.
    int32_t onFrameKeyDownLate(VstKeyCode& key) override;
    int32_t onFrameKeyUp(VstKeyCode& key) override;
    // The browser page's lists, and which was clicked last (1 the groove browser, 2 the user
    // files): the up and down keys step through it.
    void setBrowserLists(FileSelectorBase* grooves, FileSelectorBase* userFiles)
    {
        session->setBrowserLists(grooves, userFiles);
    }
    void setLastClickedKind(int32_t kind) { session->lastClickedKind = kind; }
    // The piece view pressed last on the drums page; the arrow keys nudge it by a pixel
    // while "Conveniences" is on.
    void setLastPressedPieceView(VSTGUI::CView* view);
    void setConveniences(bool on) { session->conveniences = on; }
    // Audio thread, once per block.
    void stampAudioTime();
    void setTapRecorderActive(bool on);
    int32_t pieceCount() const;
    double getSongPositionFraction() const { return session->songPosition; }
    bool onGuiThread() const;

    // --- what the song track views ask (Mrv2MainEditorSong.cpp) --------------------------------
    void setSongPosition(double beats) override;
    void startStopPlayback() override;
    void updateLoopButton() override;
    void refreshSelection() override;
    void selectionChanged(bool byUser) override;
    void editPlayStyle(int blockIndex) override;
    void leaveEditMode() override;
    bool prepareMidiDrag(const VSTGUI::CPoint& framePoint) override;
    void noExternalDrag() override;
    void passMouseUp(const VSTGUI::CPoint& framePoint, int32_t buttons) override;
    // Dragged song blocks released over the Songwright button or panel, the
    // Knockseek drop zone, the user MIDI tree or the user MIDI list.
    void onBlockDragDrop(const VSTGUI::CPoint& framePoint, int32_t buttons) override;
    // Block editing is on and its drums overlay is shown.
    bool isBlockEditOverlayShown() const;
    std::string browserPath(const std::string& grooveParts) override;
    bool hasBrowserPath(const LoopContainer& block) override;
    void previewNote(int note, int velocity) override;
    void showTrackLengthDialog() override;
    int32_t milliseconds() override;
    bool databaseAvailable() override;
    bool databaseWritable() override;
    bool scrubOn() override;
    bool songFollowsHost() override;
    bool isBlockEditing() override;
    void fillRemoveNotesMenu(CIdMenu& menu) override;
    void refreshBlockDisplay() override;
    void refreshPiecesUsedBySelection() override;
    void refreshBridge() override;
    void retargetMidiEditPopUp() override;
    // Block editing (BlockEditing.cpp): the Edit Play Style mode, the
    // song-block commands and the MIDI edit popup.
    void resetBlockEditing() override;
    void refreshBlockEditing(bool reselect) override;
    std::vector<int> selectedPieceIndices() override;
    bool soloSelectedOn() override;
    void setSoloSelectedInstruments(bool on) override;
    void refreshPopupHits() override;
    BlockEditing& blockEditing() { return *blockEdits; }
    // The kit pieces (instrument indexes) the selected blocks play.
    std::vector<int> piecesUsedBySelection();
    const std::vector<int>& getPiecesInSelection() const { return session->piecesInSelection; }

    // --- transport, tempo and track commands ----------------------------------------------------
    void transportCommand(VSTGUI::CControl* control, int32_t command, float value);
    void setSongTempo(double tempo);
    // One tap at the clock's time; answers the tempo set, 0 when none.
    int32_t tapTempo();
    void changeTimeSignature(int32_t id);
    void trackMenuCommand(VSTGUI::CControl* control, int32_t id, bool checked);
    // Beats of a track length in bars at the song track's meter.
    double barsToBeats(double bars) const;

    // --- periodic update (Mrv2MainEditorWindow.cpp) -------------------------------------------
    static constexpr uint32_t kAudioCheckPeriod = 2000;    // ms without an audio block before the picture shows
    static constexpr uint32_t kDeferredDelay = 500;        // ms a drag's deferred action waits
    static constexpr uint32_t kSongPositionPeriod = 30;    // ms
    static constexpr uint32_t kPresetCheckPeriod = 1000;   // ms
    static constexpr uint32_t kMidiOutLampHold = EditorCrossThread::kMidiOutLampHold;  // ms
    static constexpr uint32_t kNotLoadedFlash = 200;       // ms of the not-loaded fade
    static constexpr size_t kScanTextLimit = 38;           // characters of a scan text shown
    static constexpr size_t kAlertLineLimit = 50;          // characters of a line in the alert
    // The editor's millisecond clock (the frame's ticks unless replaced).
    virtual uint32_t clock() { return currentTicks(); }
    // A scan text as the progress page shows it.
    static std::string scanLine(const std::string& text);
    // The fraction a piece view gets for layer k of n (a single layer: 1).
    static float layerFraction(int32_t layers, int32_t layer);
    bool isAudioInactiveShown() const;
    // The memory page opens at the next update (the memory warning sign, command 174).
    void requestMemoryWarning();
    // The start-up prompts: the sound-library path question, the "not
    // working" notice for the current library, the sound-library prompt.
    void requestSetPathPrompt(std::string chosenPath);
    void requestLibraryPrompt();
    void requestSoundPrompt();
    bool wasUpdatePromptShown() const;
    // The alert of library folders the scan refused; empty for none.
    static std::string refusedLibrariesText(const std::vector<LibraryRefusal>& refused);
    void requestProjectOpen();
    void setPadTriggerTimer(int i, double ms);
    bool wasRebuildPromptShown() const;
    int32_t memoryPageOpenings() const;
    int32_t programChangesServed() const;
    int32_t viewRebuilds() const;
    // A mouse button holds a view or a file drag runs: MIDI program changes wait.
    virtual bool isUserHoldingView() const;

    // --- mixer, kit and preset commands (Mrv2MainEditorWindow.cpp) -------------------------
    static constexpr const char* kPercussionUndoName = EditorPresetCommands::kPercussionUndoName;
    // One command of the mixer page, the preset menus, the kit presets and
    // library, the kit pieces and the hi-hat; false for a command of another group.
    bool mixerKitPresetCommand(VSTGUI::CControl* control, int32_t command, int32_t index, int32_t sub);
    // The mixer page's view while it is built (none otherwise). The page
    // makes it at its first showing in an opening; tests may put their own in.
    void setMixerView(CMixer* view);
    CMixer* getMixerView() const;
    void refreshMixerView();
    // The mixer's mix preset menu, the preset builder's (none while the window
    // is closed or has no builder), and its step (commands 33/34): false at
    // either end of the list or without the menu.
    CIdMenu* getMixPresetMenu() const;
    bool stepMixPreset(int32_t direction);
    // Command 36: value 0 bypasses the second inputs (the bleed) of the
    // strip's microphones, any other value takes them in again; false when
    // nothing changed (no such mic strip, or the audio thread stayed).
    bool setSecondInputBypass(int32_t strip, float value);
    // Command 38: an output index (to every selected strip when this strip is
    // selected, else to this strip alone), 100 "Stereo", above 100 "Multichannel".
    void stripOutputChosen(int32_t strip, int32_t id);
    // Command 37: the pair channel's gain = the main channel's x the relative field.
    void applyRelativeVolume(int32_t strip);
    // Commands 134/135.
    void stepPreset(int32_t direction);
    // The neighbouring program of the same category; never program 0.
    static std::optional<int32_t> neighbourProgram(int32_t current, int32_t direction, int32_t count,
                                                   const std::function<std::optional<std::string>(int32_t)>& nameOf);
    void libraryPresetChosen(int32_t program);
    void userPresetRequested(int32_t index);
    void userPresetListChanged();
    // Saves the instrument's state as a new user preset; the saved state is
    // the new reference (the mix counts as unchanged).
    bool saveUserPreset(const std::string& name);
    void updateLibraryLabel();
    void memoryPageAnswered();
    // Command 106: the "User Kits" menu loaded a kit preset.
    void kitPresetApplied();
    // Command 124: the pads' places as a "KitLayout" text in the writeable folder.
    bool saveKitLayout();
    // Commands 148 and 149: the closed and open hi-hat buttons, one of them on.
    void hiHatButtonChosen(bool open);
    // Command 69: one "Percussion Variation" undo step for presses in a row.
    void percussionSwitched(int32_t index, float value);
    // Command 147: the slider's open amount auditioned once per played note.
    static int32_t hiHatAuditionVelocity(float sliderValue);
    void hiHatSliderMoved(int32_t piece, int32_t articulation, float value);
    // A played note shown on a piece: one on the slider's piece lets the
    // slider audition again.
    void hiHatNotePlayed(int32_t piece);
    bool isHiHatAuditionPending() const;
    int32_t getSelectedPiece() const;

    // Command 35: the stereo image as the audience hears it (reversed) or as the drummer does.
    void setAudiencePerspective(bool audience);

    // --- controller slots (Mrv2MainEditorWindow.cpp) -----------------------------------------
    static constexpr int32_t kControllerSlots = EditorSession::kControllerSlots;
    // Shows the slots the instrument's knobs enable (10-15 only with
    // "Conveniences"), with their names as labels and "Control %d: " tooltips.
    void refreshControllerSlots();
    // Every slot control takes its knob's default and current value.
    void readControllerValues();
    VSTGUI::CControl* controllerControl(int32_t slot) const;
    const std::string& getControllerTooltip(int32_t slot) const { return session->controllerTooltips[size_t(slot)]; }

    // --- preset builder panel (Mrv2MainEditorWindow.cpp, only with "Conveniences") ---------
    // Command 126: the panel to the front, hidden when it shows, else shown.
    void togglePresetBuilder();
    // The panel shows the instrument's selections, knobs and presets again.
    void refreshPresetBuilder();
    class CPresetBuilder* getPresetBuilder() const;

    // --- kit refresh and project open (Mrv2MainEditorWindow.cpp) ---------------------------
    static constexpr const char* kNoLibraryText = "No MVX Available";
    // After a kit or library change: the changer threads stopped, the views
    // rebuilt while the audio thread stays out of its block; false (views
    // left) when it did not leave in time.
    bool refreshAfterKitChange();
    // The standalone program runs its own dialog; elsewhere the file dialog
    // starts in the last project folder of the process.
    void openProject();
    static std::string lastProjectFolder();
    // A kit position plays another of its drums: switched under the front
    // lock, then every velocity layer of its pads is marked for the loader.
    // False for a position or drum the kit does not have.
    bool choosePositionDrum(int32_t position, int32_t choice);
    // The instrument properties panel closes; the piece's button rises.
    void closePieceProperties();
    static void setLastProjectFolder(std::string folder);
    const Label* getLibraryLabel() const;
    // The MIDI output lamp's hint: active only while the instrument's MIDI
    // output sends (its state 2 sends nothing).
    void setMidiOutputHint(bool active);
    static const char* midiOutputHintText(bool enabled)
    {
        return enabled ? "Indicates MIDI output activity" : "MIDI output disabled";
    }
    // What the song blocks of the editor's tracks ask about the kit.
    KitNoteListener& songBlockListener();
    // The drums page's kit pieces: clicks, selection, menus and their views.
    KitPieces& kitPieces() { return *pieces; }

    // --- saved state and project save (Mrv2MainEditorWindow.cpp) ------------------------------
    static constexpr const char* kSaveProjectTitle = "Save Project As";
    // The editor's block of the instrument's state ("Editor { " … "}"); the
    // instrument passes -1, -1, -1.
    void writeStateBlock(TextStream& out, int32_t a, int32_t b, int32_t c) override;
    int readStateBlock(ReaderContext& ctx, int32_t a, int32_t b, int32_t c) override;
    // Entries read before the instrument had pads, applied once it has them.
    const std::string& getPendingStateText() const;
    void applyPendingState();
    // The standalone program saves its own project; elsewhere the file dialog.
    void saveProjectAs();
    // The Songwright model the block's "Songwright" entries belong to (not
    // owned; none: those entries are kept as they came and written back).
    void setSongwrightModel(class SongwrightModel* model);
    double getStretchFactor() const { return stretch; }

    // --- Knockseek tap panel, browser area and song settings (Mrv2MainEditorSong.cpp) ---------
    static constexpr uint32_t kAreaAnimationTime = 350;   // ms of the browser area's animations
    // The provider calls it when tapping starts (the recorder's play loop)
    // and ends (null): the panel opens or closes, the song takes the
    // recorder's tempo and meter while it is open.
    void showKnockseekTapPanel(MidiLoop* loop);
    bool isKnockseekTapPanelOpen() const;
    // The kit's pieces lie under the open tap panel whichever page was
    // current (the user taps on them); at closing the current page alone shows.
    void showDrumsUnderTapPanel(bool shown);
    // Host note-ons reach the recorder while listening and the song has a
    // tempo; the provider counts as listening alike (its flag outlives the window).
    void setKnockseekListening(bool on);
    bool isKnockseekListening() const;
    // The search page's menu (a view of the window, handed in by the page
    // that builds it): the provider selects 0 when a Knockseek search starts
    // and 2 when it ends; the last id asked for is taken by a menu handed in later.
    void setSearchMenu(CIdMenu* menu);
    CIdMenu* getSearchMenu() const;
    void selectSearchMenuEntry(int32_t id);
    bool isTapCaptureOn() const;
    class KnockseekPanel* getKnockseekPanel() const;
    // The groove database provider's tap recorder (none without a provider).
    class Knockseek* tapRecorderOfProvider() const;
    void setSongTimeSignature(int denominator, int numerator);
    // Collapsing uncovers the Songwright panel (the collapsed browser area is
    // its expanded state); kept while the window is closed.
    void setBrowserCollapsed(bool collapse, bool animate);
    bool isBrowserCollapsed() const;
    // Disabled while the groove database cannot be used: an open panel
    // closes and opens again once the button is enabled.
    void setSongwrightButtonDisabled(bool disabled);
    bool isSongwrightButtonDisabled() const { return session->songwrightButtonDisabled; }
    // Whether the audio thread left its block (false after the wait timed out).
    virtual bool audioThreadLeft();

    // --- small services, main menu and update check (Mrv2MainEditorBrowser.cpp) ----------------
    static constexpr int32_t kTagQueryTab = SearchPageEntry::kTagQueryTab;
    static constexpr const char* kManualFileName = "Marovia Operation Manual.pdf";
    static constexpr const char* kSupportAddress = "https://www.marovia.example/support";
    static constexpr const char* kUpdateVersionText = "2.2.1";
    // The folders the provider limits its queries to: the browser's selected
    // paths (with "Conveniences", on the browser page) in portable form, else "/".
    std::vector<std::string> searchScopePaths();
    void confirmRemoveFromDatabase();
    // The answer kTagRemoveConfirmed: the selected result rows (those selected
    // together, else the selected one) leave the groove database.
    void removeSelectedResultsFromDatabase();
    bool grooveFileExists(const std::vector<std::string>& parts);
    // Web and mail addresses (http, https, mailto) and existing files of our
    // own folders go to the desktop's opener; anything else is refused.
    bool openWithShell(const std::string& text);
    void adoptGrooveSettingsForEmptySong(const MidiLoop* loop, double tempo);
    // By exact comparison of the whole path; -1 when absent.
    int32_t indexOfUserMidiFolder(const std::string& path) const;
    void setUserMidiFolders(const std::vector<std::string>& folders);
    // The rebuild question while the provider may rebuild; false otherwise.
    bool askRebuildDatabase();
    // "Marovia Operation Manual.pdf" in the folder of the setting "HostPath64";
    // nothing without the setting.
    bool openManual();
    void openLibraryHelp(int32_t library, int32_t item);
    void openAboutPage();
    // The update dialog with "2.2.1"; the check starts at the next idle call.
    void openUpdateCheck();
    bool isUpdateCheckPending() const;
    // The page buttons, the main menu, the libraries' help, the settings
    // menus; false for another command.
    bool mainMenuCommand(VSTGUI::CControl* control, int32_t command, int32_t index, float value);
    int32_t getSettingsPageToOpen() const;
    bool isSettingsRequested() const;
    // The learn menu of a control (a view to show it in, else the frame): at
    // the right-click point of a control that keeps one, else 48 pixels
    // wide centred on the control's left edge at its top.
    static constexpr int32_t kLearnMenuWidth = 48;
    void showMidiLearnMenu(VSTGUI::CControl* control, VSTGUI::CViewContainer* view, int32_t tag,
                           const class ParamAction* action);
    VSTGUI::COptionMenu* learnPresetsMenu() override;
    void learnPresetChosen(VSTGUI::CControl* menu) override;
    // Tag editing of grooves (EditorTagEditing): what the browser's selected
    // folders or the selected result rows carry, the tag editing page opened
    // on it, the edits written back when it ends (the folders' by the
    // provider's background job under a progress page).
    void gatherTagInfoForFolders();
    void gatherTagInfoForResults();
    // Folders (the folder menu's "Add to Database/Edit Tags") or the selected
    // result rows (the search page's "Edit Tags...").
    void editTagsOfSelection(bool folders);
    // The browser area after its filter area changed height or collapsed:
    // the list keeps its top and ends kBrowserListGap above its container's bottom.
    static constexpr int32_t kBrowserListGap = BrowserListLayout::kBrowserListGap;
    void layoutBrowserArea(bool searchPage) { browserLists->layoutBrowserArea(searchPage); }
    // A bottom for the browser page's lists (page coordinates), raised where
    // it would reach under the song area, which lies over the page's foot:
    // the lists and their sideways bar end kBrowserListGap above it.
    int32_t browserListsBottom(int32_t bottom) const;
    // The height of the browser and search pages in sight above the song area.
    int32_t pageRoomAboveSongArea() const;
    // The browser page's lists (the library browser's container).
    VSTGUI::CView* getLibraryListArea() const;
    EditorTagEditing& tagEditor();
    // The file browser's selected paths, '/' separated, and the same as
    // stored folder paths (with the placeholder of their root, portable).
    std::vector<std::string> selectedBrowserPaths();
    // --- search page entry and the developer's query page (Mrv2MainEditorBrowser.cpp) --------
    static constexpr const char* kAskMountsSetting = SearchPageEntry::kAskMountsSetting;
    static constexpr int32_t kTagMountsOpenSettings = SearchPageEntry::kTagMountsOpenSettings;
    static constexpr int32_t kTagMountsNotNow = SearchPageEntry::kTagMountsNotNow;
    static constexpr int32_t kTagRunQuery = SearchPageEntry::kTagRunQuery;
    // The one-time question (once per editor object, only on a usable
    // database and while no other page is open); the page shown, or null.
    ModalPage* askToAddMountsToSearch(bool ask);
    void answerMountsQuestion(bool openSettings);
    bool wasMountsQuestionAsked() const;
    static CustomQueryText readCustomQuery(const std::string& path);
    // Only with "Conveniences": the query file of the documents folder, run
    // on a read-only copy of the groove database's connection.
    CustomQueryResult runCustomQuery();
    VSTGUI::CScrollView* getQueryGrid() const;

    // --- groove transfers (Mrv2MainEditorBrowser.cpp; the song's exports in
    // Mrv2MainEditorWindow.cpp; GroovePaths.cpp) -----------------------------------------------
    // The panels and the user database the transfers reach (stand-ins until
    // those exist; the editor owns what it is given).
    void setGroovePeers(std::unique_ptr<GroovePeers> peers);
    void setUserMidiRows(std::unique_ptr<UserMidiRows> rows);
    GroovePeers& groovePeers();
    UserMidiRows& userMidiRows();
    TransferState& transferState() { return *transfer; }
    // The groove of the active panel, with a copy of its loop.
    CurrentGroove getCurrentGroove();
    // A portable groove path as the browser shows it ("/"-joined display names).
    std::string browserPathForFile(const std::string& portablePath)
    {
        return groovePaths->browserPathForFile(portablePath);
    }
    static std::string browserPathOf(const std::string& portablePath, const std::string& libraryFolder)
    {
        return GroovePaths::browserPathOf(portablePath, libraryFolder);
    }
    // A folder of the MIDI library other than "MY MIDIFILES" (and ".svn").
    bool userMidiFolderHasSubfolders() { return groovePaths->userMidiFolderHasSubfolders(); }
    static bool hasLibrarySubfolders(const std::string& midiLibraryFolder)
    {
        return GroovePaths::hasLibrarySubfolders(midiLibraryFolder);
    }
    // The mount of that name leaves the list; the browser is rebuilt at the next update.
    void removeUserMount(const std::string& name);
    // Drags: inside the window the song area previews; outside, the groove
    // is written as a new MIDI file and handed to the system's file drag.
    bool onBlockDragMove(const VSTGUI::CPoint& framePoint);
    void onInternalDragMove(const VSTGUI::CPoint& framePoint);
    bool dragLoop() override { return dragGrooveToHost(); }
    bool dragGrooveToHost();
    bool dragKnockseekToHost();
    void clearDragFeedback(bool withTrackMarkers);
    // Exports.
    void exportSongAsWave(int32_t bits);
    bool writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase);
    // The export has ended (or could not start): the routing the export found comes back.
    void restoreExportRouting();
    // User MIDI files and their track information.
    std::string writeLoopAsMidi(const std::string& name, std::string folder, const std::string& browserPath,
                                const MidiLoop* loop, float tempo, const std::vector<std::string>& pathParts);
    std::string writeSelectionAsMidi(const std::string& folder);
    void addGrooveToUserMidi(const std::string& name, const std::vector<std::string>& pathParts,
                             const std::string& browserPath, const MidiLoop* loop, float tempo);
    bool copyMidiFileWithTrackInfo(const std::string& source, const std::string& folder, const std::string& name);
    bool readTrackInfo(const std::string& midiPath);
    static constexpr size_t kTrackInfoLimit = UserMidiPanel::kTrackInfoLimit;
    // Shutdown: the drag files this editor made go.
    void finishTransfers();
    // The user MIDI folders (Mrv2MainEditorBrowser.cpp). Files are named
    // by their real file names; nothing outside the user MIDI root is touched.
    static constexpr int32_t kUserFilesSource = UserMidiPanel::kUserFilesSource;
    // A folder in portable form with "/" separators, ending with "/".
    std::string portableFolder(const std::string& folder);
    // The LIKE pattern of a folder and everything below it ('%', '_' and '\' escaped).
    static std::string likeFolderPattern(const std::string& folder);
    std::vector<std::string> selectedUserFileNames() const;
    std::string openUserFolder() const override;
    int removeUserFiles(const std::string& folder, const std::vector<std::string>& names);
    int removeSelectedUserFiles();
    int moveUserFiles(const std::string& source, const std::string& target, const std::vector<std::string>& names);
    bool addToFolder(int32_t tag, const std::string& folder, const std::string& sourcePath) override;
    void folderRenamed(const std::string& oldPath, const std::string& newPath) override;
    bool removeUserFolder(const std::string& folder);
    // The rename field's text as a file name: no separators, quotes or "@", no
    // trailing blanks, no extension.
    static std::string cleanRenameText(const std::string& text);
    bool renameUserFile(const std::string& folder, const std::string& oldName, const std::string& text);
    int32_t onDividerMoved(int32_t tag, int32_t y) override;
    // Drops onto the window (Mrv2MainEditorBrowser.cpp).
    bool onGlobalDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onGlobalDragMove(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onGlobalDragEnter(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    // The items of one external drop, in list order; true when one was a MIDI file.
    bool dropItems(const VSTGUI::CPoint& where, const DropItemList& items);
    virtual bool dropMidiFile(const VSTGUI::CPoint& where, const std::string& path, bool temporary);
    void prepareDropFeedback();
    bool dropsRefused();
    // The stretch menu's entry of a length factor (any other factor: "2x (Double Tempo)").
    static int32_t stretchMenuId(double factor);
    static double stretchFactorOfId(int32_t id);
    static int32_t velocityOffsetOf(float sliderValue);
    static float velocitySliderValueOf(int32_t offset);
    // Button state 8 or 130, with or without the double-click bit.
    static bool isContextPress(int32_t buttons);
    void buildBrowserPageViews(BitmapCache& cache);
    // The divider moved (or the tree's height changed): the tree, the file list, the corner and the hover mark follow.
    void placeUserMidiPanelViews();
    void browserCommand(VSTGUI::CControl* control, int32_t command, float value);
    void userFolderMenuChosen(int32_t id);
    void updateHistoryButtons();
    double previewTempoFactor = 1.0;   // the preview's length factor (1/2, 2/3, 1, 3/2, 2)
    // A groove of the editor's own panels dragged and dropped inside the window
    // (Mrv2MainEditorBrowser.cpp); the scratch drop track gathers several files.
    void moveGrooveDrag(const VSTGUI::CPoint& where, int32_t buttons);
    bool dropGroove(const VSTGUI::CPoint& where, int32_t buttons);
    void addHeldGrooveToUserMidi();
    MRV2SongMidiTrack* dropTrack();
    // The drop track's blocks onto the song track at the point (one "Add
    // Loops" step), selected there; nothing is inserted while the song
    // track records, but its markers go in every case.
    bool insertDraggedBlocksAt(const VSTGUI::CPoint& where);

    // --- the groove browser and the user MIDI list (Mrv2MainEditorBrowser.cpp) ------------------
    static constexpr const char* kUserLibrariesNode = GrooveBrowserActions::kUserLibrariesNode;
    // The library browser over the MIDI library folder, with the mounts, the
    // container libraries and the "User Libraries" node (node: the tree to
    // show, none for the editor's own); also lists the installed libraries.
    void rebuildBrowser(PathTree* node = nullptr) override;
    // The columns follow the browser area's width (whole columns), keeping what is open.
    void fitLibraryBrowser();
    // The height of the bar along the lists' bottom that scrolls the columns sideways.
    static constexpr int kBrowserScrollbarHeight = GrooveBrowserActions::kBrowserScrollbarHeight;
    // The columns' height: the lists' height above that bar, in whole rows.
    int32_t libraryColumnsHeight() const;
    // After a choice the content ends with the last open column (at least the
    // lists' own width), and the chosen column stays in view.
    void fitLibraryBrowserContent();
    MRV2FileSelector* getLibraryBrowser() const;
    MRV2FileSelector* getUserFileList() const;
    // (library name, version) of every library with a groove database.
    const std::vector<std::pair<std::string, std::string>>& getInstalledMidiLibraries() const;
    // The two lists' reports (kind 1 the library browser, 2 the user MIDI list).
    void selectionChanged(int32_t kind) override;
    // Kind 1 widens the library browser; the user MIDI list grows as the groove layer's lists do.
    bool resizeRequest(int32_t extra, int32_t kind) override;
    void fileClicked(int32_t activation, FileSelectorBase* selector, int32_t kind) override;
    // A browser groove plays at the song's tempo (the host's, when the song
    // follows it) unless the user asks for its own ("Original tempo").
    void showLoopInfo() override;
    void rowMouseMoved(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons, int32_t kind) override;
    void rowMouseReleased(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons, int32_t kind) override;
    void rowMousePressed(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons, int32_t kind,
                         FSEntry* entry) override;
    void listChanged(int32_t kind);
    // A fetched groove is stretched by the preview's tempo factor.
    void prepareLoop(MidiLoop& loop) override;
    void setActiveGrooveSource(int32_t source);
    // The user MIDI selection read again with the current preview settings and
    // handed to the preview player, which starts when start is set.
    void restartUserMidiPreview(bool start);
    // The preview player's own tempo for the previewed groove: its stored one
    // with the original-tempo preview, else 0 (the host's).
    void applyPreviewTempo() override;
    bool isPreviewPlaying();
    // The user MIDI list's groove plays on the preview player.
    bool hasOwnPreviewGroove() override;
    // The confirmation of tag 169 (user folder), 170 (user files) or 172 (browser folder) at a frame point.
    void showRemoveConfirmation(const VSTGUI::CPoint& where, int32_t tag) override;
    RemoveFileDialog* removeConfirmation(int32_t tag) const;
    // Every press in the window: the transient views it misses go.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    // The browser's lists leave the window's views (they outlive a closing).
    void detachBrowserLists();
    // Rebuilds the file list for a tree path (names from the root).
    void rebuildUserFileList(const std::vector<std::string>& treePath) override;
    void reloadUserPreviewLoop();
    // The selected user file's path, empty without one.
    std::string getSelectedUserFile() const;
    // A groove file (portable or real path) read as a loop, from a container too; none when unreadable.
    std::unique_ptr<MidiLoop> readMidiLoop(const std::string& path, float* tempo);
    bool folderEvent(int32_t tag, int32_t kind, const VSTGUI::CPoint& where, int32_t buttons) override;
    void showRenameField();
    // "Show in Browser": a favourites groove in the user MIDI list, a mounted
    // groove or a library groove in the library browser, else the system's file browser.
    void showInBrowser(const std::vector<std::string>& parts, const std::string& fileName);
    // The commands of the browser's menus, dialogs and covers (Mrv2MainEditorBrowser.cpp);
    // false for a command that is none of them.
    bool browserMenuCommand(VSTGUI::CControl* control, int32_t command, float value) override;
    void databaseMenuChosen(int32_t id);
    void serveDatabaseRebuild();
    // The groove as a new song block over its whole beats.
    DrumBlockPtr newGrooveBlock(const MidiLoop& groove, const std::string& name, const StringList& pathParts);
    SQLMidiDataProvider* grooveProvider() const;
    std::unique_ptr<LibraryVersionSource> libraryVersions;
    // The periodic update's part: a browser rebuild, a missing user MIDI root,
    // the user file list after a file was written, moved or renamed.
    void serveBrowserLists();

    // --- what the editor's helpers reach (the kit pieces, block editing, tag editing, the
    // groove services and the Songwright link hold a reference to the editor) ---------------
    Zod2Idiz* getInstrument() const { return instrument; }
    // The instrument's MIDI folders and portable paths, none after the shutdown.
    MidiFolderPaths* getMidiPaths() const { return midiPaths; }
    // The same folders as the parts that only convert paths hold them.
    PortablePathConverter* getPortablePaths() const { return portablePaths; }
    // The instrument's song sequencer and standalone link, none after the shutdown.
    InstrumentSongLink* getSongLink() const { return songLink; }
    // The instrument's kit queries, none after the shutdown.
    KitPositionQueries* getKitPositions() const { return kitPositions; }
    // The preset load the user preset menu and the preset builder share: the
    // instrument's song-track layer, editor link, host options and switches.
    InstrumentPresetLoad instrumentPresetLoad() const;
    // The images kept across openings.
    BitmapCache& images();
    KitLayout* getKitLayout() const { return kitLayout.get(); }
    SongArea& getSongArea();
    // Its song view and track view, for the parts that hold no more of it.
    SongAreaViews& songAreaViews();
    // The instrument's "Conveniences" setting as the editor last read it.
    bool conveniencesOn() const override;
    void setOrgTempoPreview(int32_t on);
    void setSongwrightOpenFlag(bool open);
    // The periodic update serves the undo state again.
    void markUndoStateChanged();
    // The changer threads while they exist (GUI thread).
    AmountChangerThread* amountWorker() const;
    VelocityChangerThread* velocityWorker() const;
    // What a More/Less change is computed with (engine, pieces, reference,
    // variations); no engine when the blocks' meter has no rhythm network.
    BlockAmountChanger::Context amountChangerContext();
    // The GUI's rhythm engine, for the room test.
    RhythmEngineLink& roomRhythm();
    void loadKnockseekWeightsFor(const MidiDrumContainer& block);

    // --- the transport parameters' flags (any thread) ------------------------------------------
    void setArmedWhileStopped(bool armed);
    bool isArmedWhileStopped() const;
    void markSongChanged();
    bool isSongChanged() const;

private:
    Zod2Idiz* instrument;
    // The instrument's MIDI folders, its song link, its song-track layers,
    // its kit queries, its settings, its mixer section, its vendor codes, its
    // project file, its engine layer (G2Plug: the mixer, the front lock, the
    // wait for the audio thread, the audience perspective), its presets and
    // its editor link, set and cleared with it: the parts that need no more
    // of the instrument hold these.
    MidiFolderPaths* midiPaths;
    PortablePathConverter* portablePaths;
    InstrumentSongLink* songLink;
    MVSongTrackPlug* songLayer;
    KitPositionQueries* kitPositions;
    InstrumentSettings* settings;
    MixerSection* mixerSection;
    VendorCodes* vendorCodes;
    ProjectFile* projectFile;
    G2Plug* engineLayer;
    InstrumentPresets* instrumentPresets;
    EditorLink* editorLink;
    // --- the editor's parts: each owns a share of the state under one rule -------------------
    // Touched by the audio thread, the loader, the bounce thread and the
    // instrument's idle: atomics and rings only, read and cleared by the idle pass.
    std::unique_ptr<EditorCrossThread> crossThread;  // EditorCrossThread.h
    // The More/Less and velocity workers: the GUI thread starts, collects and
    // joins them; a worker writes its copies and results before its done flag.
    std::unique_ptr<EditorChangers> changers;  // EditorChangers.h
    // The top bar's and the transport's views of one opening (owned by the
    // frame, valid from building the views to closing the window; GUI thread).
    std::unique_ptr<EditorTopBar> topBar;  // EditorTopBar.h
    // The groove database's progress pages and status covers (owned by the
    // frame while the window is open) and what the update last showed; GUI thread.
    std::unique_ptr<EditorDatabaseViews> databaseViews;  // EditorDatabaseViews.h
    // The Knockseek tap panel, its flags and the song settings it replaced; GUI thread.
    std::unique_ptr<EditorTapPanel> tapPanel;  // EditorTapPanel.h
    // The periodic update's requests, the prompts it showed once, its timers and
    // what it last showed of the notices; GUI thread.
    std::unique_ptr<EditorUpdateState> updateState;  // EditorUpdateState.h
    // The pages and browser views of one opening (owned by the frame, valid
    // from building the views to closing the window) and the sizes and menu
    // counts it was built with; GUI thread.
    std::unique_ptr<EditorPageViews> pageViews;  // EditorPageViews.h
    // The settings and state block entries the editor keeps; GUI thread and
    // the host's state calls.
    std::unique_ptr<EditorSavedState> savedState;  // EditorSavedState.h
    // What the mixer, kit and preset commands keep between two commands; GUI thread.
    std::unique_ptr<EditorPresetCommands> presetCommands;  // EditorPresetCommands.h
    // The page, the song area's tool and position, the browser's lists, the
    // mounts and the other plain values of the editor's life; GUI thread.
    std::unique_ptr<EditorSession> session;  // EditorSession.h
    // (The services the editor owns, EditorServices.h, are held below, where
    // they were, so that they go in the same order.)
    // (The images and drawers kept across openings, EditorImages.h, are held
    // below, where their cache was, so that they go in the same order.)
    // Preset builder panel.
    void buildPresetBuilder();
    void forgetPresetBuilder();
    // Knockseek tap panel.
    void buildKnockseekPanel(BitmapCache& cache);
    void knockseekCommand(VSTGUI::CControl* control, int32_t command, float value);
    void serveKnockseekPanel();
    // The browser page shows while the provider still listens: the tap
    // capture follows the song's tempo again.
    void resumeKnockseekListening();
    // Update check and settings requests.
    void serveUpdateCheck();
    std::unique_ptr<class EditorTagEditing> tagEditing;
    void buildQueryPage();
    // Init steps.
    void registerParameters();
    void installKnobActions();
    void bindHostSlots();
    void setUpUserMidiFolder();
    void setUpDatabase();
    // The editor's song track handed to the instrument, and the Songwright's.
    void createSongTracks();
    std::unique_ptr<EditorDatabase> makeDatabase();
    // The notices the provider's threads left, served by the periodic update.
    void serveDatabaseNotices();
    void checkMemoryWarning();
    // Construction steps.
    void buildScrollbarDrawers();
    void releaseRegisteredSubmenus();
    // The images that outlive the window (note images, alert symbol) and the
    // layout rectangles from image sizes: made at the first opening, so a
    // host that never opens the window decodes no image.
    void loadSharedImages();
    SongAreaContext songAreaContext();
    void buildSongArea();
    void collectChangerThreads();
    void serveAudioNotices();

    // Dispatcher, transport and update state.
    DialogEditorCalls* notices();
    bool pageTabCommand(VSTGUI::CControl* control, int32_t command);
    void serveInstrumentHits();
    // The intensity sort of the user database follows the original-tempo
    // preview: the second intensity while grooves preview in their own tempo.
    static constexpr int32_t kIntensitySortColumn = 4;
    static constexpr int32_t kSecondIntensitySortColumn = 5;

    // --- the parts the editor's own entry calls forward to ----------------------------------
    // The top bar's tempo field, slider and follow-host button; GUI thread.
    std::unique_ptr<EditorTempoDisplay> tempoDisplay;  // EditorTempoDisplay.h
    // The preset builder panel and its host, kept across openings; GUI thread.
    std::unique_ptr<EditorPresetBuilder> presetBuilder;  // EditorPresetBuilder.h

    // The images and drawers kept across openings; GUI thread.
    std::unique_ptr<EditorImages> sharedImages;  // EditorImages.h

    std::unique_ptr<SongArea> songArea;  // SongArea.h: the song area's views of one opening

    std::unique_ptr<BlockEditing> blockEdits;

    // The host parameters the editor registers at its start.
    std::unique_ptr<ParameterEditor> parameterHost;
    // The user file tree, the database, the song tracks, the Songwright and the
    // hooks the editor owns, dropped in the order EditorServices.cpp writes.
    std::unique_ptr<EditorServices> services;  // EditorServices.h

    // Mixer, kit and preset commands. The pieces' views outlive the pieces.
    std::unique_ptr<KitPieceViews> pieceViews;  // KitPieceViews.h: what the pieces build at every opening
    std::unique_ptr<KitPieces> pieces;   // holds the song block listener too
    std::unique_ptr<TransferState> transfer;   // drags, drops, exports and user MIDI files

    // Per opening.
    std::unique_ptr<KitLayout> kitLayout;

    // --- the parts that hold the pages' and views' behaviour ---------------------------------
    // Made at the end of the constructor, once the data parts they are given
    // exist; declared after those, so that they go first. Each is a friend:
    // its bodies still call the editor's other panels.
    friend class MainPages;
    // The pages, their tabs and slides, the mixer page's view (MainPages.h).
    std::unique_ptr<MainPages> mainPages;
    friend class EditorUpdatePass;
    // The periodic update's steps (EditorUpdatePass.h).
    std::unique_ptr<EditorUpdatePass> updatePass;
    friend class MainViewBuilder;
    // The view tree of each opening and what its top bar shows (MainViewBuilder.h).
    std::unique_ptr<MainViewBuilder> viewBuilder;
    // What the song track views ask, answered (SongViewCalls.h).
    std::unique_ptr<SongViewCalls> songViews;
    // The song's MIDI and WAVE exports and the project open (SongFiles.h).
    std::unique_ptr<SongFiles> songFiles;

    // --- the groove browser panel and the settings window (EditorGrooveViews.h; Mrv2MainEditorBrowser.cpp) ---
public:
    // The groove preview's stretch, original tempo and velocity offset, which
    // the browser page and the groove panel describe alike.
    PreviewSettings previewSettings();
    double getPreviewTempoFactor() const { return previewTempoFactor; }
    // A new stretch for the groove previews (the tempo menu's, or the reset).
    void applyPreviewStretch(double factor) override;
    // The browser page's tempo menu, tempo picture and preview text follow the settings.
    void updatePreviewInfo() override;
    // The browser's lists start below the information strip while a preview
    // setting differs from the default (BrowserListLayout.h); animate: by a
    // slide, one at a time (a change asked for meanwhile waits for the update).
    void showBrowserInfo(bool animate) override { browserLists->showBrowserInfo(animate); }
    bool isBrowserInfoAnimating() const;
    void animationStarted(VSTGUI::CView* view, const char*) override { browserLists->animationStarted(view); }
    void animationTicked(VSTGUI::CView* view, const char*, float) override { browserLists->animationTicked(view); }
    void animationFinished(VSTGUI::CView* view, const char*, bool) override { browserLists->animationFinished(view); }
    SQLiteMidiBrowserView* getGroovePanel() const;
    EditorGrooveServices* getGrooveServices() const { return grooveServices.get(); }
    MRV2SettingsView* getSettingsWindow() const;
    // The settings window opens on the tab at the next idle cycle.
    void requestSettings(int32_t tab) override;

    // --- the database's progress pages and the browser page's status cover
    //     (DatabaseStatusViews.h) ---
    static constexpr int32_t kInsertCancelTag = DatabaseStatusViews::kInsertCancelTag;
    static constexpr int32_t kInsertOkTag = DatabaseStatusViews::kInsertOkTag;
    static constexpr const char* kBrowserCoverPicture = DatabaseStatusViews::kBrowserCoverPicture;
    static constexpr const char* kSearchCoverPicture = DatabaseStatusViews::kSearchCoverPicture;
    static constexpr const char* kPlayStyleCoverPicture = DatabaseStatusViews::kPlayStyleCoverPicture;
    ModalPage* getInsertProgressPage() const { return databaseViews->insertProgressPage; }
    ModalPage* getScanProgressPage() const { return databaseViews->scanProgressPage; }
    DatabaseDialog* getBrowserCover() const { return databaseViews->browserCover; }
    DatabaseDialog* getSearchCover() const { return databaseViews->searchCover; }
    DatabaseDialog* getPlayStyleCover() const { return databaseViews->playStyleCover; }
    // The status covers made again in a kind (0 loading, 1 adding user MIDI, 2
    // removing it, 3 waiting for the databases), hidden until the update shows them.
    void showDatabaseCovers(int32_t kind) { databaseStatus->showDatabaseCovers(kind); }

private:
    // Periodic update step 3: a change of the information strip asked for while one slid.
    void serveBrowserInfo() { browserLists->serveBrowserInfo(); }
    // Periodic update steps 4 and 20, and the cover's part of step 9.
    void serveInsertProgress() { databaseStatus->serveInsertProgress(); }
    void serveScanProgress() { databaseStatus->serveScanProgress(); }
    void updateDatabaseCovers() { databaseStatus->updateDatabaseCovers(); }
    // Brings what lies over the pages back over them after a page or cover
    // was raised: the settings window, an open tap panel, MIDI learn's veil
    // and the modal page.
    void raiseViewsOverPages() { databaseStatus->raiseViewsOverPages(); }
    // A user MIDI job asked for its dialog (the provider's mode: 1 adding, 2 removing).
    void databaseDialogRequested(int32_t mode) { databaseStatus->databaseDialogRequested(mode); }
    // The covers' and progress pages' buttons; false for another command.
    bool databaseCommand(VSTGUI::CControl* control, int32_t command)
    {
        return databaseStatus->databaseCommand(control, command);
    }

private:
    void buildGroovePanel();
    void updateGroovePanel();
    // The search panel takes the part of the search page in sight: its
    // height, up to the song area that lies over the page's foot.
    void fitGroovePanel();
    // The settings menu (181) and the window's OK (46) and Cancel (45).
    bool settingsCommand(VSTGUI::CControl* control, int32_t command);
    void serveSettingsWindow();
    void forgetGrooveViews();
    std::unique_ptr<EditorGrooveServices> grooveServices;
    std::unique_ptr<SQLiteDataBrowserHelper> grooveDataSource;
    // The groove views' part (EditorGrooveViews.h): the groove panel, the
    // settings window and the preview settings' behaviour over the views and
    // slots above, which it is given; made once those exist, declared after
    // them so that it goes first; GUI thread.
    friend std::unique_ptr<EditorGrooveViews> makeEditorGrooveViews(Mrv2MainEditor& editor);
    std::unique_ptr<EditorGrooveViews> grooveViews = makeEditorGrooveViews(*this);
    // The groove paths' part (GroovePaths.h): browser paths and the mount
    // list's removals; GUI thread.
    std::unique_ptr<GroovePaths> groovePaths = std::make_unique<GroovePaths>(
        GroovePaths::Window{midiPaths, *session, folderTree});

    // --- the user MIDI panel's part (UserMidiPanel.h): its folders, files and
    // mounts; made in the editor's constructor with the transfer state it works on; GUI thread ---
    std::unique_ptr<UserMidiPanel> makeUserMidiPanel();
    // The editor's const queries reach it too.
    UserMidiPanel& userMidiPart() const;
    std::unique_ptr<UserMidiPanel> userMidi;

    // --- the transport's part (EditorTransport.h): play, stop, keys, pad hits, the
    // transport bar's commands; made in the editor's constructor, before any thread reaches it ---
    std::unique_ptr<EditorTransport> makeTransport();
    std::unique_ptr<EditorTransport> transportPart;

    // --- the tap panel's part (KnockseekTapPanel.h): the Knockseek panel's behaviour
    // over the tap panel's data, the song's tempo and meter the provider sets; GUI thread ---
    std::unique_ptr<KnockseekTapPanel> makeTapPanel();
    std::unique_ptr<KnockseekTapPanel> tapPart;

    // --- the editor's answers to the parts above (UserMidiPanelHost.h, EditorTransportHost.h,
    // KnockseekTapPanelHost.h): each makes its part with the editor's parts it works on and
    // answers its Host from the editor's base layers and panels, so it reads the editor's
    // private members ---
    friend class UserMidiPanelHost;
    friend class EditorTransportHost;
    friend class KnockseekTapPanelHost;

    // --- the library browser page's parts: each holds the behaviour of its share of the page
    // and is given the editor's parts it works on. They come after every other member, so that
    // those exist when the parts are made and outlive them. Those that still call the window's
    // entry calls through the editor are its friends for the members it keeps private.
private:
    // The search page's entry question and the developer's query page.
    std::unique_ptr<SearchPageEntry> searchEntry = std::make_unique<SearchPageEntry>(
        *this, *session, *pageViews, *services, *sharedImages, *updateState, *grooveViews, databaseStatus);
    // Grooves dragged inside the window and out of it to the host.
    std::unique_ptr<HostDrag> hostDrag = std::make_unique<HostDrag>(HostDrag::Window{
        *this, portablePaths, songLink, session->pageState(), session->grooveSource(), *pageViews, *services, *songArea,
        *groovePaths, savedState, transfer, grooveServices, userMidi, songFiles, updatePass, grooveDrop});
    // Files dropped onto the window from outside, and our own drags brought back.
    std::unique_ptr<FileDrops> fileDrops = std::make_unique<FileDrops>(FileDrops::Window{
        *this, plug, portablePaths, songLink, session->lists(), session->pageState(), *pageViews, *services, *songArea,
        *hostDrag, *groovePaths, savedState, transfer, userMidi, tapPart, grooveDrop});
    // A groove of the editor's own panels dropped inside the window.
    std::unique_ptr<GrooveDrop> grooveDrop = std::make_unique<GrooveDrop>(GrooveDrop::Window{
        *this, portablePaths, songLink, *session, *pageViews, *services, *songArea, previewTempoFactor, *hostDrag,
        *fileDrops, [this]() -> KitNoteListener& { return songBlockListener(); }, savedState, transfer, userMidi,
        tapPart, blockEdits, mainPages});
    friend class BrowserCommands;
    // The commands of the browser's menus, dialogs and covers.
    std::unique_ptr<BrowserCommands> browserCommands =
        std::make_unique<BrowserCommands>(*this, session->lists(), session->grooveSource(),
                                          session->userLibrary(), *pageViews, *services, *songArea);
    // The browser page's row, history, info bar, user MIDI panel and menus, and their commands.
    std::unique_ptr<LibraryBrowserPage> libraryPage = std::make_unique<LibraryBrowserPage>(LibraryBrowserPage::Window{
        *this, *this, session->lists(), session->pageState(), *pageViews, *services, *services, *sharedImages,
        previewTempoFactor, transfer, savedState, grooveServices, browserLists});
    // The library browser's building and the reports of the browser page's two lists.
    std::unique_ptr<GrooveBrowserActions> grooveActions = std::make_unique<GrooveBrowserActions>(
        GrooveBrowserActions::Window{*this, midiPaths, *session, *pageViews, *services, *sharedImages, *updateState,
                                     *songArea, *topBar, previewTempoFactor, playerLoop, *grooveViews, *hostDrag,
                                     *grooveDrop, *libraryPage, savedState, transfer, pieces, blockEdits, viewBuilder,
                                     userMidi, updatePass, grooveServices, tagEditing,
                                     [this] { editTagsOfSelection(true); }});
    // --- the parts behind the groove database's views and the browser page's lists: each is
    // given the editor's base layers it reaches the window through and the data parts it works
    // on; the editor's calls of the same names forward to them. Last, so that what they are
    // given exists when they are made; GUI thread ---
private:
    // The progress pages and status covers (DatabaseStatusViews.h), over databaseViews.
    std::unique_ptr<DatabaseStatusViews> databaseStatus =
        std::make_unique<DatabaseStatusViews>(*this, *this, *databaseViews, *services, *sharedImages, *pageViews,
                                              *tapPanel, session->pageState(), session->flags(), grooveServices,
                                              tagEditing);
    // The browser page's lists (BrowserListLayout.h).
    std::unique_ptr<BrowserListLayout> browserLists = std::make_unique<BrowserListLayout>(BrowserListLayout::Window{
        *this, *pageViews, session->lists(), session->flags(), *services, *grooveActions, transfer, mainPages,
        [this] { return previewSettings(); }, [this] { fitGroovePanel(); },
        [this](int32_t bottom) { return browserListsBottom(bottom); }});
};

// The factory the instrument's constructor reaches through setEditorFactory.
Mrv2Editor* createMrv2Editor(Zod2Idiz* instrument);
