// The editor's side of the Songwright: it owns the model and the user and
// factory song structures, answers what the model, the panel and its lists
// ask (the structure track and its loading and filling, the previews of the
// source groove, of suggestions and structures on the editor's preview
// player, the drags and drops of suggestions and structures, the loop
// replacement and the block clipboard), and keeps the panel while the
// window is open. What only the editor knows (its kit, tracks and views,
// paths and files, the groove database provider and the other panels) it
// asks through the protected hooks, which the editor implements.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/vstgui/draw/CRect.h"
#include "gui/browser/MidiDragRect.h"
#include "songwright/SongStructures.h"
#include "gui/songwright/SongwrightBridge.h"
#include "songwright/SongwrightModel.h"

class MidiPlayer;
class MRV2SongMidiTrack;
class MRV2SongViewContainer;
class SongwrightGUI;

class EditorSongwright : public SongwrightBridge, public MidiDragRectListener
{
public:
    // The preview sources of the editor (the panel that owns a preview).
    static constexpr int32_t kSourceSongParts = 2;
    static constexpr int32_t kSourceSongwrightGroove = 3;
    static constexpr int32_t kNoSource = 7;
    static constexpr const char* kAddLoopsUndo = "Add Loops";
    static constexpr const char* kKnockseekName = "Knockseek MIDI";
    // The drag rectangles of the Songwright source and the Knockseek pattern.
    static constexpr int32_t kSourceRectKind = 8;
    static constexpr int32_t kPatternRectKind = 14;

    // A groove a drag or a context action carries.
    struct HeldGroove
    {
        std::string path;          // portable, '/'
        std::string name;
        std::string browserPath;   // the path parts joined with '/'
        std::unique_ptr<MidiLoop> loop;   // a copy the caller owns
        double tempo = 120.0;
    };

    // writeablePath: the instrument's writeable folder (user structures go
    // below it); factoryFolder: the core library's "Songs" folder.
    EditorSongwright(std::string writeablePath, std::string factoryFolder);
    ~EditorSongwright() override;

    SongwrightModel& getModel() { return model; }
    SongStructures& getStructures() { return structures; }

    // The panel while the window is open (not owned); none when it closes.
    void setPanel(SongwrightGUI* panel);
    SongwrightGUI* getPanel() const { return panel; }
    // The editor's periodic update: pending work, then the panel's update.
    void update();
    // The editor closes for good: the loader is joined.
    void shutdown();

    // --- structures (the editor's bridge operations) -----------------------------------------
    // Loads entry n of list L (-1 the user list) into the structure track and
    // fills it when a source exists; answers n.
    int loadSongStructure(int list, int entry);
    // The meter of the source groove: its row's time signature in the
    // database, else the source loop's. False without a source.
    bool sourceMeter(int& numerator, int& denominator);

    // --- held grooves and preview sources ------------------------------------------------------
    // The Songwright's part of the editor's held groove: a held suggestion
    // (its preview loop), else the source groove while it is dragged; false
    // when neither is held. The tempo is the host's.
    bool heldGroove(HeldGroove& out);
    // Another panel took the preview: the Songwright's play states go.
    void previewSourceChanged(int32_t source);
    // The preview's play position (0 to 1) for the Songwright's own sources.
    void followPreviewPosition(double fraction);
    // The preview started or stopped while one of the Songwright's sources
    // has it: the source block's play button and marker, or the selected
    // suggestion's row.
    void showPreviewPlayState(bool playing, int32_t source);

    // --- groove commands -----------------------------------------------------------------------
    // The song block commands: 0 "Search with Tags", 1 "Search with
    // Knockseek" (the block's shown part), 2 "Show in Browser".
    void searchFromBlock(int kind, MidiDrumContainer& block);
    // A Knockseek pattern dropped at a frame point: on the song track a new
    // block ("Knockseek MIDI" when it has no name), on the Songwright's drop
    // area the new source groove. False when no target took it.
    bool dropKnockseekPattern(const VSTGUI::CPoint& framePoint, const MidiLoop& loop, const std::string& name,
                              const StringList& pathParts);

    // --- drags --------------------------------------------------------------------------------
    int32_t getDragKind() const { return dragKind; }
    bool isDragging() const { return dragging; }
    bool isSourceHeld() const { return sourceHeld; }

    // The source block's drag rectangle (kind 8).
    MidiDragRectListener* dragRectListener() override { return this; }
    void dragRectMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons, int32_t tag) override;
    void dragRectMouseMoved(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons, int32_t tag) override;
    void dragRectMouseUp(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons, int32_t tag) override;

    // SongwrightServices
    PieceVendor* currentPieceVendor() override { return kitVendor(); }
    MidiDrumContainerListener* blockListener() override { return kitListener(); }
    MidiLoop* loadGrooveFile(const std::string& path, double* tempo) override;
    std::string toRelativePath(const std::string& filePath) override { return toPortable(filePath); }
    bool isFileReadable(const std::string& path) override;
    int hostTempo() override { return songHostTempo(); }
    void stopSongwrightPreview() override;
    void adoptLoopTempoAndMeter(const MidiLoop& loop, double tempo) override;
    void showSongwrightArea() override { showArea(true, true); }
    void stopPreviewAndClearLists() override;
    void refreshSongwrightPreview() override;
    MidiLoop* structureAsLoop() override;

    // SongwrightBridge
    void previewSongwrightGroove(bool play) override;
    void previewSongPart(bool play) override;
    bool isPreviewingSongParts() override;
    void setPreviewPendingPosition(double beats) override;
    double previewLoopLength() override;
    void dragSongwrightItem(const VSTGUI::CPoint& framePoint, int32_t kind, VSTGUI::CButtonState buttons) override;
    void dropSongwrightItem(const VSTGUI::CPoint& framePoint) override;
    PieceVendor* songPieceVendor() override;
    int songBlockCount() override;
    int selectedSongBlockCount() override;
    bool isSongRecording() override;
    void replaceLoops(int partType, const MidiLoop& loop, const StringList& pathParts, const std::string& name,
                      bool selectedOnly) override;
    void copyBlockToClipboard(const MidiDrumContainer& block) override;
    MidiDrumContainer* clipboardBlock() override;
    const std::vector<SongStructureEntry>& userStructureList() override { return structures.userList(); }
    const std::vector<SongStructureGroup>& factoryStructureGroups() override { return structures.factoryGroups(); }
    void scanFactoryStructures() override { structures.scanFactory(); }
    void refreshUserSongStructures() override { structures.refreshUser(); }
    void selectSongStructure(int list, int entry) override;
    void applySongStructure(int list, int entry) override;
    const SongTrack* structureTrack() override;
    void saveTrackAsStructure() override;
    bool renameUserSongStructure(int index, const std::string& name) override;
    bool removeUserSongStructure(int index) override;

    // The fill's random numbers; the editor seeds one generator per run.
    std::function<int()> randomSource;

protected:
    // --- what the editor supplies ---------------------------------------------------------------
    virtual PieceVendor* kitVendor() = 0;
    virtual MidiDrumContainerListener* kitListener() = 0;
    virtual MRV2SongMidiTrack* song() = 0;
    // The structure track (the editor owns it for its whole life).
    virtual MRV2SongMidiTrack* structure() = 0;
    // The song area's view container; none while the window is closed.
    virtual MRV2SongViewContainer* songContainer() = 0;
    virtual MidiPlayer* player() = 0;
    virtual void stopSong() = 0;
    virtual int songHostTempo() = 0;
    // The empty song takes the groove's tempo and meter.
    virtual void adoptTempoAndMeter(double tempo, int numerator, int denominator) = 0;
    virtual void showArea(bool show, bool animate) = 0;
    // A groove file (placeholders expanded in place) as a new loop, or none.
    virtual MidiLoop* readMidiLoop(std::string& path, float* tempo) = 0;
    virtual std::string fromPortable(const std::string& path) = 0;
    virtual std::string toPortable(const std::string& path) = 0;
    virtual int32_t activeSource() = 0;
    virtual void setActiveSource(int32_t source) = 0;
    // The frame point lies inside the editor's window.
    virtual bool insideWindow(const VSTGUI::CPoint& framePoint) = 0;
    virtual void showDragFeedback(const VSTGUI::CPoint& framePoint) = 0;
    virtual void restoreCursor() {}
    // The groove (the source block's or the preview loop) leaves the window
    // as a MIDI file for the host.
    virtual void dragGrooveToHost(bool sourceBlock) = 0;
    // The drop targets of other panels (Knockseek drop zone, user MIDI tree,
    // file browser) in their order; true when one took the groove.
    virtual bool dropOnOtherPanels(const VSTGUI::CPoint& /*framePoint*/, const MidiLoop& /*loop*/,
                                   const std::string& /*name*/, const std::string& /*path*/)
    {
        return false;
    }
    virtual void endDrop() {}
    // "Search with Knockseek" for a loop (the provider's).
    virtual void searchKnockseekWithLoop(const MidiLoop& /*loop*/, const std::string& /*path*/,
                                         const std::string& /*name*/)
    {
    }
    // The song track view marks a drag of its own blocks.
    virtual bool songViewDragsOwnBlocks() { return false; }

private:
    // The loop the player plays (the player may still read the old one).
    void playLoop(const MidiLoop* loop);
    void fillSongStructure();
    void dropStructure(const VSTGUI::CPoint& framePoint);
    void dropSuggestion(const VSTGUI::CPoint& framePoint);
    // A new block of the loop on the song track at the frame point; false when the point is elsewhere.
    bool dropOnSong(const VSTGUI::CPoint& framePoint, const MidiLoop& loop, const std::string& name,
                    const std::string& path, int type);
    VSTGUI::CRect containerRect() const;

    SongwrightModel model {*this};
    SongStructures structures;
    SongwrightGUI* panel = nullptr;
    std::unique_ptr<MidiLoop> playerLoop;
    std::mt19937 generator;
    int32_t dragKind = -1;
    bool dragging = false;
    bool sourceHeld = false;   // the source block's rectangle is dragged
};
