// The song-block menu's state for a selection: enabled entries, checks, the
// mute text and icon, and the "Remove Notes" submenu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/song/BlockMenuState.h"
#include "gui/widgets/CIdMenu.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CReferenceCounter.h"
#include "tests/Common/songtrack/SongTestKit.h"

namespace {

using namespace blockmenu;
using songtest::grooveOf;

// Prepares small menus by hand, describes a selection in a State, runs updateBlockMenu() or
// buildRemoveNotesMenu(), and reads titles, checks, icons and enabled flags back from the entries.
// The fixture begins with a State that permits much but selects nothing, and a test changes only
// what it examines. A changed State reaches the menus only through another update call. Titles are
// compared in menu order, so such a check also fixes the order of the entries.
std::vector<std::string> titles(const CIdMenu& menu)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        out.push_back(menu.getEntry(i)->getTitle());
    return out;
}

// Ids are given separately from positions, so a menu may list id 7 before id 0. The menu has no
// size and no listener, since only its entries matter. The caller owns the returned reference and
// must forget it.
CIdMenu* newMenu(std::initializer_list<std::pair<int32_t, const char*>> entries)
{
    auto* m = new CIdMenu(VSTGUI::CRect(0, 0, 0, 0), nullptr, 0);
    for (const auto& [id, title] : entries)
        m->addEntry(id, title);
    return m;
}

// Owns the menus and the kit layout, while the State only points to what it describes. Selected
// blocks belong to the tests and must live as long as an update uses them.
struct BlockMenuTest : songtest::BlockFixture
{
    BlockMenuTest()
    {
        // The order matters, because a piece's position becomes its entry id in the "Remove Notes"
        // menu: Hi-Hat Closed is 1 and Ride Crash is 4.
        for (const auto& [name, note] : std::vector<std::pair<const char*, int>> {
                 {"Kick", 36}, {"Hi-Hat Closed", 42}, {"Hi-Hat Open", 46}, {"Ride", 51}, {"Ride Crash", 53},
                 {"Snare", 38}})
            layout.add(name, {note});
        // In this menu ids and positions agree, which is why a test can read the mute entry as
        // title 6.
        menus.block = newMenu({{0, "Track"}, {1, "Copy"}, {2, "Paste"}, {3, "Merge"}, {4, "Remove"},
                               {5, "Remove Notes"}, {6, "Mute Block"}, {7, "Select All"}, {8, "Quantize"},
                               {9, "Change Tempo"}, {10, "Find"}, {11, "Song Part"}, {12, "Set Loop Area"},
                               {13, "Use with Songwright"}, {14, "Edit Play Style..."}, {15, "Add to User MIDI"}});
        menus.track = newMenu({{0, "Export Song as MIDI File..."}, {1, "Export Song as WAVE File..."},
                               {2, "Import MIDI File..."}, {3, "Show Straight"}, {4, "Show Triplets"},
                               {5, "Start at Bar 0"}, {6, "Set Length..."}, {7, "Always Loop Selected"}});
        menus.paste = newMenu({{7, "All"}, {0, "Kick"}});
        menus.removeNotes = newMenu({{0, "No block selected"}});
        menus.quantize = newMenu({{0, "1/4"}, {1, "1/8"}});
        menus.tempo = newMenu({{0, "1/2x (Half Tempo)"}});
        menus.find = newMenu({{0, "Search with Tags"}, {1, "Search with Knockseek"}, {2, "Show in Browser"}});
        // Ids do not follow the order of the entries here: Chorus has id 4 but stands third.
        // Checks must therefore be looked up by id.
        menus.songPart = newMenu({{0, "Intro"}, {1, "Verse"}, {4, "Chorus"}, {2, "Bridge"}});
        state.vendor = layout.vendor;
        state.databaseAvailable = true;
        state.userMidiUsable = true;
        state.trackHasBlocks = true;
        state.currentGrooveExists = true;
    }
    ~BlockMenuTest() override
    {
        // Releases the one reference that newMenu() handed over for each menu.
        for (CIdMenu* m : {menus.block, menus.track, menus.paste, menus.removeNotes, menus.quantize, menus.tempo,
                           menus.find, menus.songPart})
            m->forget();
    }
    // Searches by id, because isChecked() belongs to an entry found by position. An id the menu
    // does not hold counts as unchecked.
    bool checked(CIdMenu* m, int32_t id)
    {
        for (int32_t i = 0; i < m->getNbEntries(); ++i)
            if (m->getId(i) == id)
                return m->getEntry(i)->isChecked();
        return false;
    }

    songtest::OwnedVendor layout;
    Menus menus;
    State state;
};

TEST_F(BlockMenuTest, HiHatsAndRidesAreOneEntryEach)
{
    // Note 42 opens the Hi-Hat entry with piece 1, note 53 opens Ride with piece 4, and note 46
    // adds nothing because the hi-hat is already listed.
    auto b = block(grooveOf(4.0, {{0.0, 42}, {1.0, 53}, {2.0, 46}}));
    buildRemoveNotesMenu(*menus.removeNotes, {b.get()}, layout.vendor);
    EXPECT_EQ(titles(*menus.removeNotes), (std::vector<std::string> {"Hi-Hat", "Ride"}));
    EXPECT_EQ(menus.removeNotes->getId(0), 1);   // the first hi-hat met
    EXPECT_EQ(menus.removeNotes->getId(1), 4);
    // Controllers and aftertouch are entries of their own.
    b->getPlayingLoop()->events.push_back(MidiMessage {0.5, 4, 0xB0, 64});
    // 0xA0 is the MIDI status of polyphonic aftertouch. Its note 42 is a hi-hat, yet the message
    // goes to the aftertouch entry, so the status decides before the note does.
    b->getPlayingLoop()->events.push_back(MidiMessage {0.6, 42, 0xA0, 100});
    // Building again replaces the former entries, so Hi-Hat and Ride do not appear twice.
    buildRemoveNotesMenu(*menus.removeNotes, {b.get()}, layout.vendor);
    EXPECT_EQ(titles(*menus.removeNotes),
              (std::vector<std::string> {"Hi-Hat", "Ride", "Controller Events", "Aftertouch Events"}));
    EXPECT_EQ(menus.removeNotes->getId(2), kControllerEvents);
    EXPECT_EQ(menus.removeNotes->getId(3), kAftertouchEvents);
}

// An empty block and no block at all give different texts. In both cases the single line is
// disabled, so it informs without being a choice.
TEST_F(BlockMenuTest, EmptyOrNoSelectionShowsADisabledLine)
{
    auto empty = block(grooveOf(4.0, {}));
    buildRemoveNotesMenu(*menus.removeNotes, {empty.get()}, layout.vendor);
    EXPECT_EQ(titles(*menus.removeNotes), (std::vector<std::string> {"Empty block selected"}));
    EXPECT_FALSE(menus.removeNotes->getEntry(0)->isEnabled());
    buildRemoveNotesMenu(*menus.removeNotes, {}, layout.vendor);
    EXPECT_EQ(titles(*menus.removeNotes), (std::vector<std::string> {"No block selected"}));
    EXPECT_FALSE(menus.removeNotes->getEntry(0)->isEnabled());
}

TEST_F(BlockMenuTest, TwoBlocksOfDifferentPartsMergeButFindNothing)
{
    auto verse = block(grooveOf(4.0, {{0.0, 36}}));
    auto chorus = block(grooveOf(4.0, {{0.0, 36}}));
    state.selected = {verse.get(), chorus.get()};
    // -1 says that the selected blocks have no part in common, so no song part may be checked.
    state.commonPartType = -1;
    updateBlockMenu(menus, state);
    for (int32_t id : {0, 1, 4, 2})
        EXPECT_FALSE(checked(menus.songPart, id)) << id;
    // Merging needs more than one block, while the searches and the Songwright entry below need
    // exactly one here. Editing the play style is open for both selections.
    EXPECT_TRUE(isEntryEnabled(*menus.block, kMerge));
    EXPECT_FALSE(isEntryEnabled(*menus.find, 0));
    EXPECT_FALSE(isEntryEnabled(*menus.find, 2));
    EXPECT_FALSE(isEntryEnabled(*menus.block, kUseWithSongwright));
    EXPECT_TRUE(isEntryEnabled(*menus.block, kEditPlayStyle));
    // One block: its part is checked, Find opens, Merge closes.
    state.selected = {verse.get()};
    // The State does not work out the part from the blocks, so it is set together with the
    // selection. Part 1 is Verse.
    state.commonPartType = 1;
    updateBlockMenu(menus, state);
    EXPECT_TRUE(checked(menus.songPart, 1));
    EXPECT_FALSE(checked(menus.songPart, 4));
    EXPECT_FALSE(isEntryEnabled(*menus.block, kMerge));
    EXPECT_TRUE(isEntryEnabled(*menus.find, 0));
    EXPECT_TRUE(isEntryEnabled(*menus.block, kUseWithSongwright));
    // Without the database the searches and the play style close.
    state.databaseAvailable = false;
    updateBlockMenu(menus, state);
    EXPECT_FALSE(isEntryEnabled(*menus.find, 0));
    EXPECT_FALSE(isEntryEnabled(*menus.find, 1));
    // Showing the block in the browser does not depend on the database flag, unlike the two
    // searches.
    EXPECT_TRUE(isEntryEnabled(*menus.find, 2));
    EXPECT_FALSE(isEntryEnabled(*menus.block, kEditPlayStyle));
}

// The same selection is judged with recording on and then off, which shows that the entries open
// again and that the flag alone had closed them.
TEST_F(BlockMenuTest, RecordingClosesImportAndPaste)
{
    auto b = block(grooveOf(4.0, {{0.0, 36}}));
    state.selected = {b.get()};
    state.recording = true;
    updateBlockMenu(menus, state);
    EXPECT_FALSE(isEntryEnabled(*menus.track, kImportMidi));
    EXPECT_FALSE(isEntryEnabled(*menus.track, kExportMidi));
    // Both "All" and a single piece are tried, so the whole paste submenu is covered.
    EXPECT_FALSE(isEntryEnabled(*menus.paste, 7));
    EXPECT_FALSE(isEntryEnabled(*menus.paste, 0));
    EXPECT_FALSE(isEntryEnabled(*menus.block, kSelectAll));
    state.recording = false;
    updateBlockMenu(menus, state);
    EXPECT_TRUE(isEntryEnabled(*menus.track, kImportMidi));
    EXPECT_TRUE(isEntryEnabled(*menus.paste, 7));
}

TEST_F(BlockMenuTest, GridAndFirstBarChecks)
{
    const struct
    {
        int grid, start;
        bool triplets, barZero;
    } cases[] = {{12, 1, true, false}, {16, 0, false, true}, {24, 1, true, false}, {32, 1, false, false}};
    // Grids 12 and 24 count as triplets, 16 and 32 as straight. Exactly one of the two entries is
    // checked each time, and a start number of 0 checks the bar-zero entry.
    for (const auto& c : cases) {
        state.gridResolution = c.grid;
        state.startNumber = c.start;
        updateBlockMenu(menus, state);
        EXPECT_EQ(checked(menus.track, kShowTriplets), c.triplets) << c.grid;
        EXPECT_EQ(checked(menus.track, kShowStraight), !c.triplets) << c.grid;
        EXPECT_EQ(checked(menus.track, kStartAtBarZero), c.barZero) << c.grid;
    }
}

TEST_F(BlockMenuTest, NothingSelectedClosesTheBlockEntriesAndTheMuteEntryFollowsTheBlock)
{
    auto b = block(grooveOf(4.0, {{0.0, 36}}));
    // The State is still as the fixture left it, with neither a current nor a selected block.
    updateBlockMenu(menus, state);
    for (int32_t id : {kCopy, kMerge, kRemove, kMute, kSetLoopArea, kEditPlayStyle, kAddToUserMidi})
        EXPECT_FALSE(isEntryEnabled(*menus.block, id)) << id;
    EXPECT_FALSE(isEntryEnabled(*menus.quantize, 0));
    // The icons are told apart by address only, so two one-pixel bitmaps will do. The owning
    // pointers keep them alive while the State holds bare ones.
    auto muteIcon = VSTGUI::owned(new VSTGUI::CBitmap(1, 1));
    auto unmuteIcon = VSTGUI::owned(new VSTGUI::CBitmap(1, 1));
    state.muteIcon = muteIcon.get();
    state.unmuteIcon = unmuteIcon.get();
    b->mute = true;
    state.current = b.get();
    state.selected = {b.get()};
    updateBlockMenu(menus, state);
    // The entry names the action and not the condition: a muted block offers "Unmute" with its
    // icon, and a sounding one offers "Mute".
    EXPECT_EQ(titles(*menus.block)[6], "Unmute");
    EXPECT_EQ(menus.block->getEntry(6)->getIcon(), unmuteIcon.get());
    b->mute = false;
    updateBlockMenu(menus, state);
    EXPECT_EQ(titles(*menus.block)[6], "Mute");
    EXPECT_EQ(menus.block->getEntry(6)->getIcon(), muteIcon.get());
    EXPECT_TRUE(isEntryEnabled(*menus.quantize, 1));
}

}  // namespace
