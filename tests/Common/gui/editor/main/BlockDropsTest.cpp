// Song blocks dragged out of the track and released over the window's other
// panels, driven with the mouse: the Knockseek drop zone searches with the
// current block, the Songwright button opens the panel and the block becomes
// its source, a folder of the user MIDI tree and the user MIDI list get the
// selected blocks as a new file. And the block menu's hand-overs: "Add to
// User MIDI" writes several selected blocks as one file (read back by mido),
// "Use with Songwright" and "Find" take the current block.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/vstgui/view/CControl.h"
#include "gui/editor/main/SongArea.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "foundation/FileSystem.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "gui/song/MidiDrumRect.h"
#include "gui/song/SongViewContainer.h"
#include "foundation/StringList.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/tree/TreeCtrl.h"

namespace {

using namespace VSTGUI;
using namespace transfertest;

// The note-on beats of a MIDI file as mido reads them, "0 1 2 …".
std::string onsetBeatsByMido(const std::string& path)
{
    const std::string script =
        "import mido,sys\n"
        "m=mido.MidiFile(sys.argv[1])\n"
        "beats=[]\n"
        "for t in m.tracks:\n"
        "  now=0\n"
        "  for e in t:\n"
        "    now+=e.time\n"
        "    if e.type=='note_on' and e.velocity>0: beats.append(now/m.ticks_per_beat)\n"
        "print(' '.join('%g'%b for b in sorted(beats)))\n";
    return pythonOutputFor(script, path);
}

class BlockDrops : public TransferEditor
{
protected:
    void SetUp() override
    {
        TransferEditor::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(view(), nullptr);
        // A folder of the user MIDI root of this test, open in the tree.
        const std::string stem = "blockdrops-" + std::to_string(::getpid());
        userFolder = editor()->getUserMidiFolder() + "/" + stem;
        std::filesystem::create_directories(userFolder);
        TreeCtrl* tree = editor()->transferState().browserViews.userFolderTree;
        ASSERT_NE(tree, nullptr);
        tree->rebuild();
        StringList path;
        path.insertBack(fileNameOf(editor()->getUserMidiFolder()));
        path.insertBack(stem);
        ASSERT_TRUE(tree->openPath(path, false, false, true));
        ASSERT_TRUE(editor()->folderEvent(1, 1, CPoint(), 2));
    }
    void TearDown() override
    {
        // The window writes its settings back when it closes: the other tests' are kept.
        if (savedBrowserExpanded) {
            instrument()->setSetting("BrowserExpanded", savedBrowserExpanded->c_str());
            editor()->loadEditorSettings();
        }
        std::filesystem::remove_all(userFolder);
        TransferEditor::TearDown();
    }

    MRV2SongMidiTrackView* view() const
    {
        return dynamic_cast<MRV2SongMidiTrackView*>(editor()->getSongArea().songTrackView);
    }
    Headless::HeadlessFrame* window() const { return Headless::Backend::of(editor()->getFrame()); }
    // Four beats with a hit on every beat, at a track position, with its groove path.
    MidiDrumContainer* songBlock(double start, const std::string& name, const std::string& path)
    {
        MidiDrumContainer* block = addBlock(start, 4.0, name);
        block->setBrowserPathParts(StringList(path, '/'));
        view()->createBlockViews(-1, false);
        return block;
    }
    CPoint centreOf(CView* target) const
    {
        const CRect r = editor()->frameRectOf(target);
        return CPoint(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
    }
    // Presses the block's body, leaves the track and lets go at the target.
    // Presses alternate between two places: two at one place would be a double click.
    void dragTo(MidiDrumContainer* block, const CPoint& target)
    {
        ASSERT_FALSE(editor()->frameRectOf(view()).pointInside(target)) << "the target is off the track";
        const CRect r = editor()->frameRectOf(view()->rectOf(block));
        const CPoint body(r.left + (drags++ % 2 ? 32 : 12), r.top + r.getHeight() * 3 / 4);
        window()->mouseDown(body, kLButton);
        window()->mouseMove(CPoint(body.x + 2, body.y), kLButton);
        window()->mouseMove(target, kLButton);
        EXPECT_TRUE(view()->isDraggingOut());
        window()->mouseUp(target, kLButton);
        EXPECT_FALSE(view()->isDraggingOut());
    }
    std::vector<std::string> userFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(userFolder))
            if (entry.path().extension() == ".mid")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void pickBlockMenu(int32_t id)
    {
        CIdMenu* menu = editor()->getSongArea().blockMenu;
        ASSERT_NE(menu, nullptr);
        menu->setCurrentById(id);
        editor()->valueChanged(menu);
    }

    std::string userFolder;
    int drags = 0;
    std::optional<std::string> savedBrowserExpanded;
};

TEST_F(BlockDrops, TheKnockseekZoneSearchesWithTheCurrentBlockAndTheSongwrightButtonOpensThePanelForIt)
{
    MidiDrumContainer* verse = songBlock(0.0, "Verse", "Rock/verse.mid");
    view()->selectBlock(0, false);

    const CPoint zone(450, 100);
    peers->dropZone = CRect(zone.x - 20, zone.y - 20, zone.x + 20, zone.y + 20);
    dragTo(verse, zone);
    ASSERT_EQ(peers->knockseekSearches.size(), 1u);
    EXPECT_EQ(peers->knockseekSearches[0], (std::pair<std::string, int> {"Rock/verse.mid", 8}));
    EXPECT_TRUE(peers->songwrightSources.empty());
    EXPECT_EQ(peers->songwrightFeedbackEnds, 1);
    EXPECT_DOUBLE_EQ(verse->getStartPosition(), 0.0) << "the block stays";
    EXPECT_EQ(song().containerCount(), 1);

    // The Songwright button: the panel opens and the block, cut to itself, is its source without a tempo.
    CControl* button = editor()->getSongArea().songwrightButton;
    ASSERT_NE(button, nullptr);
    peers->dropZone = CRect();
    editor()->showSongwrightArea(false);
    dragTo(verse, centreOf(button));
    EXPECT_TRUE(editor()->isSongwrightOpen());
    EXPECT_TRUE(editor()->isBrowserCollapsed()) << "the panel takes the browser's lower part";
    ASSERT_EQ(peers->songwrightSources.size(), 1u);
    EXPECT_EQ(peers->songwrightSources[0].path, "Rock/verse.mid");
    EXPECT_EQ(peers->songwrightSources[0].name, "Verse");
    EXPECT_DOUBLE_EQ(peers->songwrightSources[0].tempo, -1.0);
    EXPECT_EQ(peers->songwrightSources[0].events, 8);
    EXPECT_EQ(peers->knockseekSearches.size(), 1u);

    // Over the open panel's drop area the source is taken as well; elsewhere nothing is.
    const CPoint panel(300, 120);
    peers->songwrightDrop = CRect(panel.x - 20, panel.y - 20, panel.x + 20, panel.y + 20);
    dragTo(verse, panel);
    EXPECT_EQ(peers->songwrightSources.size(), 2u);
    dragTo(verse, CPoint(panel.x + 100, panel.y));
    EXPECT_EQ(peers->songwrightSources.size(), 2u);
    EXPECT_EQ(peers->knockseekSearches.size(), 1u);
    EXPECT_TRUE(userFiles().empty());
}

TEST_F(BlockDrops, TheUserMidiTreeAndListWriteTheSelectedBlocksAsOneFile)
{
    savedBrowserExpanded = instrument()->getSetting("BrowserExpanded").value_or("1");
    instrument()->setSetting("BrowserExpanded", "0");
    editor()->loadEditorSettings();
    ASSERT_FALSE(editor()->isBrowserExpanded());
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    editor()->placeUserMidiPanel(Mrv2MainEditor::kWindowWidth - 222);
    editor()->placeUserMidiPanelViews();
    const BrowserPageViews& v = editor()->transferState().browserViews;
    MidiDrumContainer* first = songBlock(0.0, "Intro", "Rock/intro.mid");
    songBlock(4.0, "Verse", "Rock/verse.mid");
    view()->selectBlock(0, false);
    view()->selectBlockKeeping(1, true, true);

    // The list below the divider: one file of both blocks, one after the other.
    dragTo(first, centreOf(v.files));
    ASSERT_EQ(userFiles(), std::vector<std::string> {"Marovia 2 Song.mid"});
    EXPECT_EQ(onsetBeatsByMido(userFolder + "/Marovia 2 Song.mid"), "0 1 2 3 4 5 6 7");
    EXPECT_TRUE(fileExists(userFolder + "/Marovia 2 Song.midtrackinfo"));

    // The tree's row of the open folder takes them again, under the next free name.
    CView* row = nullptr;
    std::vector<CView*> open {v.userFolderTree};
    while (!open.empty() && !row) {
        CView* at = open.back();
        open.pop_back();
        if (auto* item = dynamic_cast<TreeItem*>(at); item && item->getItem() &&
                                                      std::filesystem::path(item->getItem()->path()) == std::filesystem::path(userFolder))
            row = item;
        else if (auto* box = dynamic_cast<CViewContainer*>(at))
            for (int32_t i = 0; i < box->getNbViews(); ++i)
                open.push_back(box->getView(i));
    }
    ASSERT_NE(row, nullptr);
    dragTo(first, CPoint(editor()->frameRectOf(row).left + 30, centreOf(row).y));
    EXPECT_EQ(userFiles(), (std::vector<std::string> {"Marovia 2 Song(1).mid", "Marovia 2 Song.mid"}));
    EXPECT_EQ(onsetBeatsByMido(userFolder + "/Marovia 2 Song(1).mid"), "0 1 2 3 4 5 6 7");
    EXPECT_EQ(song().containerCount(), 2);
    EXPECT_DOUBLE_EQ(first->getStartPosition(), 0.0);
}

TEST_F(BlockDrops, TheBlockMenuHandsTheCurrentBlockOverAndAddToUserMidiWritesThreeBlocksAsOneFile)
{
    for (int i = 0; i < 3; ++i)
        songBlock(4.0 * i, "Part" + std::to_string(i), "Rock/part.mid");
    for (int i = 0; i < 3; ++i)
        view()->selectBlockKeeping(i, i > 0, true);

    pickBlockMenu(15);   // "Add to User MIDI"
    ASSERT_EQ(userFiles(), std::vector<std::string> {"Marovia 2 Song.mid"});
    EXPECT_EQ(onsetBeatsByMido(userFolder + "/Marovia 2 Song.mid"), "0 1 2 3 4 5 6 7 8 9 10 11");
    EXPECT_FALSE(view()->isSeveralBlocksExport()) << "the export mode ends with the command";

    // One selected block: its own loop under its own name.
    view()->selectBlock(1, false);
    pickBlockMenu(15);
    EXPECT_EQ(userFiles(), (std::vector<std::string> {"Marovia 2 Song.mid", "Part1.mid"}));
    EXPECT_EQ(onsetBeatsByMido(userFolder + "/Part1.mid"), "0 1 2 3");

    // Without a usable database nothing is written.
    rows->usable = false;
    pickBlockMenu(15);
    EXPECT_EQ(userFiles().size(), 2u);
}

}  // namespace
