// What the main editor window gives the groove browser panel and the
// settings window: the panel's bridge (the search result's preview with its
// stretch, original tempo, velocity, description and seek; the Songwright's
// source; the song's block clipboard; paths and clock) and the settings
// views' host (control listener, idle ticks, knob mode, alerts, folder
// dialog, user libraries, database restart and rebuild). Result rows are
// dragged, dropped and added to User MIDI as the editor's held groove; the
// Knockseek pattern previews on the preview player. Services this window does
// not have yet (the tag edit view) answer nothing and log once.
//
// It reaches the window (its frame, clock, knob mode, folder dialog, control
// listener) through the song editor's base layer, and the preview, the drags,
// the pages and the database's views through the parts that hold them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/browser/GrooveBrowserBridge.h"
#include "gui/browser/MidiDragRect.h"
#include "kit/MountInfo.h"
#include "gui/settings/SettingsHost.h"

struct CurrentGroove;
class DatabaseStatusViews;
class EditorGrooveViews;
class EditorProviderBridge;
class EditorTransport;
class GrooveBrowserActions;
class GrooveDrop;
class GroovePaths;
class HostDrag;
class InstrumentSongLink;
class MainViewBuilder;
class MidiFolderPaths;
class MidiLoop;
class MidiPlayer;
class MVSongEditor;
class MVSongTrackPlug;
class PortablePathConverter;
class SQLMidiDataProvider;
class SearchPageEntry;
class UserMidiPanel;
struct BrowserAreaViews;
struct EditorSavedState;
struct EditorServices;
struct EditorSession;
struct EditorUpdateState;
struct SongAreaViews;
struct TransferState;

class EditorGrooveServices : public GrooveBrowserBridge, public SettingsHost, public MidiDragRectListener
{
public:
    // Made when the groove panel is first built, after every part it reaches.
    struct Window
    {
        MVSongEditor& editor;         // the frame, clock, knob mode, folder dialog, control listener, shell
        // The instrument's song-track layers (the MIDI output), song link
        // (the preview player, the song's tempo), MIDI folders and portable
        // paths: the editor's, none after its shutdown.
        MVSongTrackPlug* const& songLayer;
        InstrumentSongLink* const& songLink;
        MidiFolderPaths* const& midiPaths;
        PortablePathConverter* const& portablePaths;
        EditorSession& session;
        BrowserAreaViews& browserArea;  // the groove panel, the settings window
        EditorServices& services;    // the Songwright, the database's questions
        EditorUpdateState& updateState;
        EditorSavedState& savedState;  // the original-tempo preview
        TransferState& transfer;       // the held search result and pattern, the browser page's tempo menu
        SongAreaViews& songArea;
        const double& previewTempoFactor;
        EditorGrooveViews& grooveViews;  // the preview settings
        GroovePaths& groovePaths;
        GrooveBrowserActions& grooveActions;  // the active preview source, the file lists' preview tempo
        EditorTransport& transport;
        GrooveDrop& grooveDrop;
        HostDrag& hostDrag;
        UserMidiPanel& userMidi;
        SearchPageEntry& searchEntry;
        DatabaseStatusViews& databaseStatus;
        MainViewBuilder& viewBuilder;  // the MIDI output hint
        // The dispatcher's tags for the answers of the removal question.
        int32_t removeConfirmedTag;
        int32_t removeCancelledTag;
        // The editor's own: its alert page, and its tag editing made when first asked for.
        std::function<void(const char*)> showAlert;
        std::function<void()> editResultTags;
    };

    EditorGrooveServices(Window window, EditorProviderBridge* providerBridge, SQLMidiDataProvider* provider);
    ~EditorGrooveServices() override;

    // --- the window ---------------------------------------------------------------------------
    // The preview player lets go of the window's copy before the provider goes.
    void releasePreview();
    // The search result's loop becomes the preview (source 0) at the preview
    // tempo and starts with start; without one the preview stops (source 7).
    void previewSearchResult(bool start);
    // A changed stretch, original tempo or velocity: the preview follows.
    void applyPreviewChange();
    // The editor's stretch changed: the provider stretches the result's loop by it.
    void stretchChanged();
    // The current search result as the held groove (while the editor marks it):
    // its path, name, a copy of its preview loop with the preview velocity and
    // its tempo; false without a result loop.
    bool heldSearchResult(CurrentGroove& groove);

    // --- BrowserPageServices -----------------------------------------------------------------
    bool isConveniencesEnabled() override;
    bool isOriginalTempoPreview() override;
    bool isPreviewModified() override;
    bool isPreviewPlaying() override;
    void startPreview(int flags) override;
    void stopPreview() override;
    double getPreviewPlayPosition() override;
    void setPreviewPlayPosition(double beats) override;
    double getPreviewLoopLength() override;
    void dragMove(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void dragDrop(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void openUrl(const std::string& address) override;
    PieceVendor* getPieceVendor() override;
    std::string getDataFolder() override;
    bool isWebshopFilter() override { return webshopFilter; }
    void setWebshopFilter(bool on) override { webshopFilter = on; }

    // --- GrooveBrowserBridge ---------------------------------------------------------------------
    std::string getGrooveKey(int row) override;
    std::string toBrowserPath(const std::string& path) override;
    void showInFileBrowser(const std::vector<std::string>& parts, const std::string& name, bool flag) override;
    void useWithSongwright(const MidiLoop* loop, double tempo, const std::vector<std::string>& pathParts,
                           const std::string& name, bool flag) override;
    void copyToClipboard(MidiDrumContainer& block) override;
    MidiDrumContainer* getClipboardBlock() override;
    void addSelectionToUserMidi() override;
    void editTagsOfSelection() override;
    void removeSelectionFromDatabase() override;
    MidiDrumContainerListener* getBlockListener() override;
    void setOriginalTempoPreview(bool on) override;
    std::string getPreviewInfoText() override;
    void openTempoFactorMenu() override;
    void resetTempoFactor() override;
    double getTempoFactor() override;
    int getPreviewVelocity() override;
    void setPreviewVelocity(int offset) override;
    void startPatternPreview() override;
    void stopPatternPreview() override;
    bool isPatternPreviewPlaying() override;
    // The drop zone's pattern rectangle reports to the window's groove drag.
    MidiDragRectListener* getDragRectListener() override { return this; }
    // A left press on the pattern: the next move drags it.
    void startPatternDrag(MidiContainer& pattern) override;
    void showDatabaseCover(int kind, bool flag) override;
    int32_t getTimeMs() override;

    // --- MidiDragRectListener: the Knockseek pattern's rectangle -----------------------------------
    // Inside the window the song previews the pattern where it would land
    // and a release drops it there (or on the Songwright, the drop zone, the
    // user MIDI panel); once the pointer leaves the window the pattern goes
    // to the host as a file of the editor's drag folder. Points are in the
    // rectangle's parent's space.
    void dragRectMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons, int32_t tag) override;
    void dragRectMouseMoved(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons, int32_t tag) override;
    void dragRectMouseUp(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons, int32_t tag) override;

    // --- SettingsHost ------------------------------------------------------------------------------
    VSTGUI::CControlListener* getControlListener() override;
    int32_t getIdleTicks() override { return getTimeMs(); }
    ShellOpener* getShellOpener() override;
    int32_t getKnobModeSetting() override;
    int32_t getHostKnobMode() override;
    bool setKnobMode(int32_t mode) override;
    void saveKnobMode() override;
    void setMidiOutEnabled(bool on) override;
    void showAlert(const std::string& text) override;
    std::vector<std::string> chooseFolders(const std::string& title) override;
    const MountInfoList& getUserLibraries() override;
    MidiFolderPaths& midiFolderPaths() override { return *window.midiPaths; }
    GrooveDatabaseProgress* getDatabaseProgress() override;
    UserMidiLibrary* getUserMidiLibrary() override;
    // The previewed groove's own tempo with the original-tempo preview (search
    // result, browser page or user MIDI groove), else the host's.
    void applyPreviewTempo();
    void reloadDatabases() override;
    void askRebuildDatabase() override;

private:
    // A service this window lacks: one log line per service.
    void unavailable(const char* service);
    MidiPlayer* previewPlayer() const;
    VSTGUI::CPoint resultListToFrame(const VSTGUI::CPoint& where) const;
    void endResultDrag();
    // A point of the pattern rectangle's parent in frame space.
    VSTGUI::CPoint patternRectToFrame(const VSTGUI::CPoint& where) const;
    bool resultDragMoved = false;   // a result row is being dragged
    bool patternPressed = false;    // the pattern was pressed with the left button
    std::unique_ptr<MidiLoop> playedLoop;   // the search result's copy the player plays

    Window window;
    EditorProviderBridge* providerBridge;
    SQLMidiDataProvider* provider;
    bool webshopFilter = false;
    MountInfoList noLibraries;
    std::set<std::string> reported;
};
