// The groove browser panel on a headless 900 x 700 frame, over a provider
// without a database whose state the tests set, and a fake editor bridge
// that records what the panel asks of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/Common/gui/browser/BrowserFixture.h"
#include "gui/browser/GrooveBrowserBridge.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/browser/MidiDragRect.h"
#include "midi/MidiDrumContainer.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "provider/ProviderBrowserState.h"
#include "provider/ProviderCatalogueState.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "foundation/Thread.h"
#include "provider/ProviderWorkerSlots.h"
#include "provider/ProviderResultList.h"

namespace paneltest {

using namespace VSTGUI;

// A user-MIDI job that runs until it is asked to stop.
class WaitingJob : public Thread
{
public:
    // The thread has to be joined here, in the class that defines run(): by the time the base
    // destructor runs, this part of the object is gone while the thread could still be in it.
    ~WaitingJob() override { stopAndJoin(); }

protected:
    int run() override
    {
        while (!stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1;
    }
};

// Opens the provider's inner state to the tests, so that an import, a busy catalogue or a search
// history can be set up without doing the real work. Tag searches are recorded instead of run.
class PanelProvider : public browsertest::ModelProvider
{
public:
    explicit PanelProvider(SQLMainPageBridge* bridge = nullptr) : ModelProvider(bridge) {}
    // Joins a job that is still waiting before the rest of the provider is taken down.
    ~PanelProvider() override { endImport(); }

    // A user-MIDI import runs in the phase with the counts.
    void startImport(int phase, int counted, int added)
    {
        // The phase and the counts are stored before the job appears, so a poll that sees the job
        // finds matching numbers.
        setImportState(phase, counted, added);
        setOperationRunning(true);
        auto job = std::make_unique<WaitingJob>();
        job->start();
        // A job already in the slot is destroyed by this assignment, and its destructor stops and
        // joins it first.
        workers->userMidiThread = std::move(job);
    }
    // The status line reads phase 0 as counting files, 1 as adding them, 2 as creating the
    // database, 3 as defragmenting and 4 as optimizing. counted is the total, added the part done.
    void setImportState(int phase, int counted, int added)
    {
        progressPhase.store(phase);
        countedFileCount.store(counted);
        importedFileCount.store(added);
    }
    // Blocks until the job has seen the stop request. With no job in the slot it does nothing.
    void endImport() { workers->userMidiThread.reset(); }
    // Switches the job-enabled flag off and leaves the WaitingJob running, which keeps the
    // provider in the rollback state until endImport().
    void cancelImport() { setJobEnabled(false); }
    void setCatalogueBusy(bool busy, const std::string& text)
    {
        catalogueState->catalogueConnecting.store(busy);
        setOnlineStatusText(text);
    }
    void clearCatalogueFailure() { catalogueState->catalogueFailed.store(false); }
    // Another instance holds the groove database: no catalogue refresh starts.
    bool testDatabaseMutex(bool& heldHere) override
    {
        // The lock is reported as not held by this instance; the return value says whether another
        // one has it.
        heldHere = false;
        return otherInstanceHoldsDatabase;
    }
    bool otherInstanceHoldsDatabase = false;
    void setDatabaseReady(bool ready) { databaseReady.store(ready); }
    // Takes ownership: the loop passed in belongs to the browser state from here on, and the one
    // before it is deleted.
    void setPreviewLoop(MidiLoop* loop) { browserState->previewLoop.reset(loop); }
    // Puts an empty snapshot straight into the list, without the steps pushHistory() takes.
    void addHistory() { browserState->backHistory.push_back(SearchSnapshot()); }
    void addForwardHistory() { browserState->forwardHistory.push_back(SearchSnapshot()); }
    // Writes the field without telling the panel, so it is meant for use before makePanel().
    // setBrowserHeight() is the call that moves an existing panel's divider.
    void setStoredBrowserHeight(int height) { browserHeight = height; }
    // Lets a test scroll again as if no further page had been asked for.
    void clearMoreResults() { resultList->morePagesPending = false; }

    // Notes the path and the tempo range and reports success. The loop is not kept, so a test
    // cannot check it here.
    bool searchWithTagsOf(const std::string& path, const MidiLoop*, int minTempo, int maxTempo) override
    {
        tagSearches.push_back({path, minTempo, maxTempo});
        return true;
    }

    // One recorded request. A range of 0 to 0 stands for a search without a tempo limit.
    struct TagSearch
    {
        std::string path;
        int minTempo;
        int maxTempo;
    };
    std::vector<TagSearch> tagSearches;
};

// Keeps the tags of presses; moves and releases leave no trace.
class FakeDragListener : public MidiDragRectListener
{
public:
    void dragRectMouseDown(const CPoint&, const CButtonState&, int32_t tag) override { downs.push_back(tag); }
    void dragRectMouseMoved(const CPoint&, const CButtonState&, int32_t) override {}
    void dragRectMouseUp(const CPoint&, const CButtonState&, int32_t) override {}
    std::vector<int32_t> downs;
};

// Stands in for the editor. Plain fields such as modified, velocity or now are what the panel
// reads back through the getters, the counters and lists record what it asked for, and the
// remaining calls do nothing or return an empty value.
class PanelBridge : public GrooveBrowserBridge
{
public:
    // The clipboard block is owned outright and deleted, while the vendor is reference counted and
    // gives back the reference taken at its creation.
    ~PanelBridge() override
    {
        delete clipboard;
        if (vendor != nullptr)
            vendor->release();
    }

    // BrowserPageServices
    bool isConveniencesEnabled() override { return conveniences; }
    bool isOriginalTempoPreview() override { return originalTempo; }
    bool isPreviewModified() override { return modified; }
    bool isPreviewPlaying() override { return false; }
    void startPreview(int) override {}
    void stopPreview() override {}
    double getPreviewPlayPosition() override { return 0.0; }
    void setPreviewPlayPosition(double beats) override { seeks.push_back(beats); }
    double getPreviewLoopLength() override { return 0.0; }
    void dragMove(const CPoint&, CButtonState) override {}
    void dragDrop(const CPoint&, CButtonState) override {}
    void openUrl(const std::string&) override {}
    PieceVendor* getPieceVendor() override { return vendor; }
    std::string getDataFolder() override { return std::string(); }
    bool isWebshopFilter() override { return false; }
    void setWebshopFilter(bool) override {}

    // GrooveBrowserBridge
    std::string getGrooveKey(int row) override { return "Grooves/row" + std::to_string(row) + ".mid"; }
    std::string toBrowserPath(const std::string& path) override { return "Browser/" + path; }
    void showInFileBrowser(const std::vector<std::string>& parts, const std::string&, bool) override
    {
        shownFolders.push_back(parts);
    }
    void useWithSongwright(const MidiLoop*, double tempo, const std::vector<std::string>&, const std::string& name,
                           bool) override
    {
        songwright.push_back(name + "@" + std::to_string(tempo));
    }
    // Copies both loops of the block, so the clipboard stays valid and unchanged whatever happens
    // to the block later. The old clipboard is deleted first, which means the block passed in must
    // not be the stored clipboard itself.
    void copyToClipboard(MidiDrumContainer& block) override
    {
        delete clipboard;
        auto* playing = new MidiLoop(4, 4, 24, 8);
        playing->copyFrom(*block.getPlayingLoop());
        auto* groove = new MidiLoop(4, 4, 24, 8);
        groove->copyFrom(*block.getGrooveLoop());
        clipboard = new MidiDrumContainer(nullptr, playing, groove, nullptr);
        clipboard->StartTime = block.StartTime;
        clipboard->EndTime = block.EndTime;
        clipboard->Name = block.Name;
        ++copies;
    }
    MidiDrumContainer* getClipboardBlock() override { return clipboard; }
    void addSelectionToUserMidi() override { ++userMidiAdds; }
    void editTagsOfSelection() override { ++tagEdits; }
    void removeSelectionFromDatabase() override { ++removals; }
    MidiDrumContainerListener* getBlockListener() override { return nullptr; }
    void setOriginalTempoPreview(bool on) override { originalTempo = on; }
    std::string getPreviewInfoText() override { return infoText; }
    void openTempoFactorMenu() override { ++tempoMenus; }
    void resetTempoFactor() override
    {
        ++tempoResets;
        // The panel reads the factor again after a reset, so the value really has to change here
        // for its tempo picture to follow.
        tempoFactor = 1.0;
    }
    double getTempoFactor() override { return tempoFactor; }
    int getPreviewVelocity() override { return velocity; }
    void setPreviewVelocity(int offset) override { velocity = offset; }
    void startPatternPreview() override { ++patternPreviews; }
    void stopPatternPreview() override { ++patternStops; }
    bool isPatternPreviewPlaying() override { return false; }
    MidiDragRectListener* getDragRectListener() override { return &dragListener; }
    void startPatternDrag(MidiContainer&) override { ++patternDrags; }
    void showDatabaseCover(int kind, bool) override { covers.push_back(kind); }
    // The clock stands still until a test moves it, which makes the spinner's pace exact.
    int32_t getTimeMs() override { return now; }

    // A kit of Kick (36) and Snare (38).
    void useKickAndSnare()
    {
        // Overwrites the pointer the destructor releases, so call this once for each bridge.
        vendor = new PieceVendor();
        // The order fixes the ids in the paste menu: Kick is piece 0 and Snare is piece 1.
        for (const auto& [name, note] : {std::pair<const char*, int> {"Kick", 36}, {"Snare", 38}})
        {
            auto piece = std::make_unique<PieceParser>(name);
            piece->addNote(note);
            vendor->insertPiece(std::move(piece), false);
        }
    }

    bool conveniences = false;
    bool originalTempo = false;
    bool modified = false;
    double tempoFactor = 1.0;
    int velocity = 0;
    int32_t now = 0;
    std::string infoText;
    PieceVendor* vendor = nullptr;
    MidiDrumContainer* clipboard = nullptr;
    FakeDragListener dragListener;
    std::vector<double> seeks;
    std::vector<std::vector<std::string>> shownFolders;
    std::vector<std::string> songwright;
    std::vector<int> covers;
    int copies = 0, userMidiAdds = 0, tagEdits = 0, removals = 0;
    int tempoMenus = 0, tempoResets = 0, patternPreviews = 0, patternStops = 0, patternDrags = 0;
};

// A note-on and its note-off.
inline void addHit(MidiLoop& loop, double time, int note, int velocity)
{
    loop.events.push_back(MidiMessage {time, static_cast<uint8_t>(note), 0x90, static_cast<uint8_t>(velocity)});
    // The note-off follows 0.1 after the note-on.
    loop.events.push_back(MidiMessage {time + 0.1, static_cast<uint8_t>(note), 0x80, 0});
    // Sorted after each hit, so hits may be added in any order and may overlap.
    loop.sortEvents();
}

// A pattern block of a 4/4 loop of the length with the hits (time, note).
inline std::unique_ptr<MidiContainer> patternOf(double length, std::initializer_list<std::pair<double, int>> hits)
{
    auto* loop = new MidiLoop(4, 4, 24, 8);
    for (const auto& [time, note] : hits)
        addHit(*loop, time, note, 100);
    loop->length = length;
    loop->lengthFinal = 1;
    auto pattern = std::make_unique<MidiContainer>(loop);
    // The block's range has to match the loop's length, because the drop zone scales the pattern
    // by it.
    pattern->StartTime = 0.0;
    pattern->EndTime = length;
    return pattern;
}

// Holds a panel with its provider, bridge and helper on a headless frame. A test sets the state of
// provider and bridge, calls makePanel(), and then acts through the window, through valueChanged()
// or through poll().
class PanelTest : public ::testing::Test
{
protected:
    PanelTest() : helper(nullptr, &provider, &provider, &bridge)
    {
        // Created in the body, when the headless backend already exists as the first member. The
        // window looked up next belongs to this frame.
        frame = new CFrame(CRect(0, 0, 900, 700), nullptr, nullptr);
        window = Headless::Backend::of(frame);
    }
    ~PanelTest() override
    {
        // The panel leaves the frame while the provider and the bridge it points to are still
        // alive. Tests that remove it themselves set panel to null, so it is not removed twice.
        if (panel != nullptr)
            frame->removeView(panel);
        frame->forget();
    }

    // The panel over the frame at (0, 0), height pixels high.
    SQLiteMidiBrowserView* makePanel(int height = 700)
    {
        panel = new SQLiteMidiBrowserView(&helper, &provider, &bridge, CRect(0, 0, 900, height), frame, nullptr);
        frame->addView(panel);
        return panel;
    }
    template <class T>
    T* control(int32_t tag)
    {
        // Gives null for a missing tag and also for a control of another type.
        return dynamic_cast<T*>(panel->getControl(tag));
    }
    // A press (value 1), then its release (value 0), as kick buttons report them.
    void kick(int32_t tag)
    {
        // Calls valueChanged() directly, without mouse handling. As both the press and the release
        // are sent, a command that reacted to both would be seen to run twice.
        CControl* c = control<CControl>(tag);
        c->setValue(1.f);
        panel->valueChanged(c);
        c->setValue(0.f);
        panel->valueChanged(c);
    }
    // An entry of the result context menu chosen.
    void resultMenuChoice(int32_t id)
    {
        CIdMenu* menu = panel->getResultMenu();
        // A failed assertion leaves just this helper; the test itself goes on with the command not
        // sent.
        ASSERT_NE(menu->setCurrentById(id), nullptr) << id;
        panel->valueChanged(menu);
    }
    // The panel's status poll at a time of the editor's clock.
    void poll(int32_t now)
    {
        // The panel reads the time from the bridge during the update, so the clock is set first.
        bridge.now = now;
        panel->updateStatus();
    }

    // The order of these members matters. The backend has to exist before the frame is made, and
    // the helper is constructed with the addresses of the provider and the bridge, so it comes
    // after them and is destroyed before them.
    Headless::Backend backend;
    PanelProvider provider;
    PanelBridge bridge;
    SQLiteDataBrowserHelper helper;
    CFrame* frame = nullptr;
    Headless::HeadlessFrame* window = nullptr;
    SQLiteMidiBrowserView* panel = nullptr;
};

}  // namespace paneltest
