// A headless editor frame holding the Songwright panel over a model with
// the fake services, and an editor side that records what the panel and its
// lists ask of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "gui/songwright/SongwrightBridge.h"
#include "gui/songwright/SongwrightGUI.h"
#include "gui/songwright/SongwrightLists.h"
#include "tests/Common/songwright/SongwrightTestKit.h"

namespace swpanel {

using namespace VSTGUI;

// Queries answer from public fields that a test sets beforehand, and requests are only noted in
// vectors or counters. The records pile up over a test, so a test that checks a later step on its
// own clears the vector first. The kit and gm members used here are inherited from the fake
// services base.
class FakeBridge : public swtest::FakeServicesOf<SongwrightBridge>
{
public:
    // The structure track gets its piece vendor here, once. Turning withVendor off later changes
    // only what songPieceVendor() answers, and the track keeps its vendor.
    FakeBridge() : structureTrack_(&plug, &kit, &trackEditor) { structureTrack_.setPieceVendor(gm.get()); }

    void previewSongwrightGroove(bool play) override { sourcePreviews.push_back(play); }
    // Besides recording the request, this sets the state that isPreviewingSongParts() reports, so
    // the panel reads back what it last asked for. The groove preview above is recorded without
    // touching that state.
    void previewSongPart(bool play) override
    {
        partPreviews.push_back(play);
        previewing = play;
    }
    bool isPreviewingSongParts() override { return previewing; }
    void setPreviewPendingPosition(double beats) override { pendingPositions.push_back(beats); }
    double previewLoopLength() override { return loopLength; }
    void dragSongwrightItem(const CPoint& where, int32_t kind, CButtonState) override
    {
        drags.push_back({where, kind});
    }
    void dropSongwrightItem(const CPoint& where) override { drops.push_back(where); }
    // With withVendor false the panel is told that there is no kit-piece mapping, which is how a
    // test reaches the case where a list makes no rows.
    PieceVendor* songPieceVendor() override { return withVendor ? gm.get() : nullptr; }
    int songBlockCount() override { return blocks; }
    int selectedSongBlockCount() override { return selectedBlocks; }
    bool isSongRecording() override { return recording; }
    // The loop itself is not kept. A test identifies the replacement by part type, joined path
    // parts, name and the selected-only flag.
    void replaceLoops(int partType, const MidiLoop&, const StringList& parts, const std::string& name,
                      bool selectedOnly) override
    {
        replaced.push_back({partType, parts.join('/'), name, selectedOnly});
    }
    void copyBlockToClipboard(const MidiDrumContainer& block) override { copied.push_back(block.browserPathParts.join('/')); }
    MidiDrumContainer* clipboardBlock() override { return clip; }
    // Both lists are handed out by reference to the public vectors, so a change a test makes to
    // them is seen at the next call without a setter.
    const std::vector<SongStructureEntry>& userStructureList() override { return user; }
    const std::vector<SongStructureGroup>& factoryStructureGroups() override { return factory; }
    void scanFactoryStructures() override { ++factoryScans; }
    void refreshUserSongStructures() override { ++userRefreshes; }
    // The list number is -1 for the user's structures and 0 or more for a factory group; entry
    // counts inside that list. The call is recorded only: no structure is loaded, so a test that
    // needs blocks puts them into structures() itself.
    void selectSongStructure(int list, int entry) override { selected.push_back({list, entry}); }
    void applySongStructure(int list, int entry) override { applied.push_back({list, entry}); }
    const SongTrack* structureTrack() override { return &structureTrack_; }
    void saveTrackAsStructure() override { ++saves; }
    // The attempt is recorded before the range check, so a refused rename shows up in renames too.
    // With two user structures, indices -1 and 2 give false. Renaming index 0 to "X" succeeds and
    // also changes its path to "/user/X.mvs", so name and path stay in step.
    bool renameUserSongStructure(int index, const std::string& name) override
    {
        renames.push_back({index, name});
        if (index < 0 || static_cast<size_t>(index) >= user.size())
            return false;
        user[static_cast<size_t>(index)].name = name;
        user[static_cast<size_t>(index)].path = "/user/" + name + ".mvs";
        return true;
    }
    // Reports success but leaves the user vector as it was. A test that expects the row to
    // disappear must erase the entry itself.
    bool removeUserSongStructure(int index) override
    {
        removals.push_back(index);
        return true;
    }
    bool isDatabaseReady() override { return ready; }
    bool canTakeUserMidi() override { return userMidi; }
    // No disk is consulted: a path counts as present as soon as it has one part.
    bool filePartsExist(const StringList& parts) override { return !parts.empty(); }
    // Both arguments go into one string with a bar between them, for example
    // "S/A.mid|/lib/S/A.mid".
    void showInBrowser(const StringList& parts, const std::string& path) override
    {
        shownInBrowser.push_back(parts.join('/') + "|" + path);
    }
    void showSearchPage() override { ++searchPages; }
    void searchWithTagsOf(const std::string& path, const MidiLoop*, int low, int high) override
    {
        tagSearches.push_back({path, low, high});
    }
    void cancelKnockseekSearch() override { ++knockseekCancels; }
    void startKnockseekSearch(MidiDrumContainer& block) override { knockseekSearches.push_back(block.Name); }
    void addHeldGrooveToUserMidi() override { ++userMidiAdds; }
    void setSongwrightAreaShown(bool show, bool animate) override { areaShows.push_back({show, animate}); }

    // Writable access to the same track that structureTrack() shows the panel as const, so blocks
    // inserted here are what the panel reads.
    MRV2SongMidiTrack& structures() { return structureTrack_; }

    struct Replace
    {
        int type;
        std::string parts;
        std::string name;
        bool selectedOnly;
    };
    struct Search
    {
        std::string path;
        int low;
        int high;
    };

    ScriptedPlug plug;
    songtest::ScriptedEditor trackEditor;
    std::vector<SongStructureEntry> user;
    std::vector<SongStructureGroup> factory;
    bool previewing = false;
    // In beats. A seek a quarter of the way along the loop marker therefore lands on 2.0.
    double loopLength = 8.0;
    bool withVendor = true;
    int blocks = 0;
    int selectedBlocks = 0;
    bool recording = false;
    bool ready = true;
    bool userMidi = true;
    MidiDrumContainer* clip = nullptr;
    std::vector<bool> sourcePreviews;
    std::vector<bool> partPreviews;
    std::vector<double> pendingPositions;
    std::vector<std::pair<CPoint, int32_t>> drags;
    std::vector<CPoint> drops;
    std::vector<Replace> replaced;
    std::vector<std::string> copied;
    int factoryScans = 0;
    int userRefreshes = 0;
    std::vector<std::pair<int, int>> selected;
    std::vector<std::pair<int, int>> applied;
    int saves = 0;
    std::vector<std::pair<int, std::string>> renames;
    std::vector<int> removals;
    std::vector<std::string> shownInBrowser;
    int searchPages = 0;
    std::vector<Search> tagSearches;
    int knockseekCancels = 0;
    std::vector<std::string> knockseekSearches;
    int userMidiAdds = 0;
    std::vector<std::pair<bool, bool>> areaShows;

private:
    // Holds the addresses of plug, kit and trackEditor. Declared last, it is built after them and
    // destroyed before them; moving it above plug or trackEditor would break that.
    MRV2SongMidiTrack structureTrack_;
};

// The panel in a frame of the main window's width, at the song area's place.
class PanelFrame : public ::testing::Test
{
protected:
    // The panel sits away from the frame's origin, so a view's own rectangle must go through
    // frameRect() before it serves as a click position.
    static constexpr int kLeft = 6;
    static constexpr int kTop = 382;

    PanelFrame()
    {
        frame = new CFrame(CRect(0, 0, 900, 520), nullptr, nullptr);
        frame->setBackgroundColor(MakeCColor(250, 250, 240));
        window = Headless::Backend::of(frame);
        CBitmap* arrangerTop = skin.get("arranger_top.png");
        CBitmap* suggestions = skin.get("suggestions_bg.png");
        // As wide as the arranger picture and as tall as both pictures stacked, so the size
        // follows the skin.
        panel = new SongwrightGUI(CRect(kLeft, kTop, kLeft + arrangerTop->getWidth(),
                                        kTop + arrangerTop->getHeight() + suggestions->getHeight()),
                                  frame, bridge, model, skin, true);
        frame->addView(panel);
    }
    ~PanelFrame() override
    {
        // The frame goes first, taking the panel with it, while the model, bridge and skin the
        // panel was built with still exist. The members are destroyed only after this body, so the
        // loader thread is stopped before the model and bridge go.
        frame->forget();
        model.stopLoaderThread();
    }

    // A source groove of 4 beats, loaded (its lists applied by the panel's update).
    bool setSource(std::unique_ptr<MidiLoop> loop = swtest::sourceGroove())
    {
        if (!model.setSourceGroove(loop.get(), 120.0, "/lib/S/source.mid", "source", true))
            return false;
        // The results have to be in before the panel updates, or its lists would be filled from an
        // unfinished model. On either false return the panel has not been updated.
        if (!swtest::waitForResults(model))
            return false;
        model.stopLoaderThread();
        panel->update();
        return true;
    }
    // The frame rectangle of a view.
    static CRect frameRect(const CView* view)
    {
        // Only the corner is converted, in place. Width and height are added back unchanged.
        CRect r = view->getViewSize();
        CPoint corner = r.getTopLeft();
        view->localToFrame(corner);
        return CRect(corner.x, corner.y, corner.x + r.width(), corner.y + r.height());
    }
    static CPoint centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // A part list's rows: labels of the given names, paths and parts.
    void fillList(int kind, const std::vector<std::string>& names)
    {
        // The three vectors run in parallel, one entry per name in the same order. "A" becomes the
        // path "/lib/S/A.mid" and the parts of "S/A.mid".
        std::vector<std::string> paths;
        std::vector<StringList> parts;
        for (const std::string& n : names) {
            paths.push_back("/lib/S/" + n + ".mid");
            parts.emplace_back("S/" + n + ".mid", '/');
        }
        panel->partList(kind)->fill(names, paths, parts);
    }
    SongPartLabel* rowOf(SongwrightListView* list, size_t index)
    {
        // The cast is unchecked, so the list must hold part entries. An index without an entry
        // gives null instead of a label.
        auto* entry = static_cast<SongPartEntry*>(list->list().entryAt(index));
        return entry ? entry->partLabel() : nullptr;
    }

    Headless::Backend backend;
    BitmapCache skin;
    FakeBridge bridge;
    // Built from the bridge, so it has to stay declared after it.
    SongwrightModel model {bridge};
    CFrame* frame;
    Headless::HeadlessFrame* window;
    SongwrightGUI* panel;
};

}  // namespace swpanel
