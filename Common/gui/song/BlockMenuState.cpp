/*
 * Works out from a State handed in by the caller which menu entries can be used, and rebuilds the
 * two menus whose content depends on the pieces that blocks play. updateBlockMenu() switches whole
 * submenus first, then narrows single entries, and ends with buildRemoveNotesMenu().
 * buildPasteMenu() is a separate call that works on the clipboard instead of the selection.
 * Nothing is remembered between calls here; the results live in the CIdMenu objects. Null submenus
 * and null blocks are skipped, but without a block menu updateBlockMenu() does nothing at all.
 */
#include "gui/song/BlockMenuState.h"

#include <string>

#include "gui/widgets/CIdMenu.h"
#include "midi/DrumBlockQuery.h"
#include "midi/LoopContainer.h"
#include "midi/MidiLoop.h"
#include "kit/PieceLookup.h"
#include "kit/PieceParser.h"
#include "kit/PieceMapping.h"

using namespace VSTGUI;

namespace blockmenu {

namespace {

// These spans count positions in a menu, not entry ids, and are fixed sizes instead of the real
// entry count. A menu that grows beyond its span needs a larger constant.
constexpr int32_t kSubmenuPositions = 100;    // positions 0..99 of a submenu
constexpr int32_t kPastePositions = 1000;     // the paste menu's 0..999

// Accepts a null menu, which lets updateBlockMenu() pass most submenus on without testing them.
void enableAll(CIdMenu* menu, bool on, int32_t positions = kSubmenuPositions)
{
    if (!menu)
        return;
    if (on)
        menu->enableEntries(0, positions);
    else
        menu->disableEntries(0, positions);
}

// Stops at the first match. The predicate is a plain function pointer, so a lambda passed here
// cannot capture anything.
bool anyEvent(const std::vector<MidiDrumContainer*>& blocks, bool (*matches)(const MidiMessage&))
{
    for (const MidiDrumContainer* block : blocks)
        if (const MidiLoop* loop = block ? queryOf(*block).getPlayingLoop() : nullptr)
            for (const MidiMessage& e : loop->events)
                if (matches(e))
                    return true;
    return false;
}

}  // namespace

bool isEntryEnabled(const CIdMenu& menu, int32_t id)
{
    // An id that is not in the menu is reported as disabled, not as an error.
    const CMenuItem* item = menu.entryById(id);
    return item && item->isEnabled();
}

void updateBlockMenu(const Menus& menus, const State& state)
{
    CIdMenu* block = menus.block;
    if (!block)
        return;
    const int32_t n = int32_t(state.selected.size());
    const bool some = n >= 1;
    for (const int32_t id : {kCopy, kRemove, kMute})
        block->enableEntryById(id, some);
    block->enableEntryById(kMerge, n > 1);
    enableAll(menus.removeNotes, some);
    enableAll(menus.quantize, some);
    enableAll(menus.tempo, some);
    if (menus.find) {
        // The whole submenu is switched first and single ids are taken away afterwards; the other
        // way round would enable them again. With one block, no database and an existing groove,
        // ids 0 and 1 end up off and id 2 stays on.
        enableAll(menus.find, n == 1);
        if (n == 1 && !state.databaseAvailable) {
            menus.find->enableEntryById(0, false);
            menus.find->enableEntryById(1, false);
        }
        if (n == 1 && !state.currentGrooveExists)
            menus.find->enableEntryById(2, false);
    }
    if (menus.songPart) {
        enableAll(menus.songPart, some);
        // A mixed selection has commonPartType -1, which leaves the entries with part type ids
        // unchecked. Testing "some" also clears the marks when nothing is selected.
        for (int32_t i = 0; i < menus.songPart->getNbEntries(); ++i)
            if (CMenuItem* item = menus.songPart->getEntry(i))
                item->setChecked(some && menus.songPart->getId(i) == state.commonPartType);
    }
    block->enableEntryById(kSetLoopArea, some);
    enableAll(menus.paste, !state.recording, kPastePositions);

    if (state.current) {
        if (CMenuItem* item = block->entryById(kMute)) {
            // The text names what a click will do, so a muted block shows "Unmute". It follows the
            // block the menu opened on, whereas the entry's enabled state above follows the
            // selection.
            const bool muted = queryOf(*state.current).placement().mute;
            item->setTitle(muted ? "Unmute" : "Mute");
            if (CBitmap* icon = muted ? state.unmuteIcon : state.muteIcon)
                item->setIcon(icon);
        }
    }
    block->enableEntryById(kUseWithSongwright, n == 1 && state.databaseAvailable);
    block->enableEntryById(kEditPlayStyle, some && state.databaseAvailable);
    block->enableEntryById(kAddToUserMidi, some && state.userMidiUsable);

    // Selecting and exporting need existing blocks; importing and setting the length below need
    // just a track that is not recording, so they also work on an empty one.
    const bool usable = state.trackHasBlocks && !state.recording;
    block->enableEntryById(kSelectAll, usable);
    if (CIdMenu* track = menus.track) {
        track->enableEntryById(kExportMidi, usable);
        track->enableEntryById(kExportWave, usable);
        track->enableEntryById(kImportMidi, !state.recording);
        track->enableEntryById(kSetLength, !state.recording);
        // A resolution divisible by three counts as a triplet grid: 24 % 3 is 0 and checks
        // triplets, 16 % 3 is 1 and checks straight. Exactly one of the two is checked.
        const bool triplets = state.gridResolution % 3 == 0;
        track->checkEntryById(kShowTriplets, triplets);
        track->checkEntryById(kShowStraight, !triplets);
        track->checkEntryById(kStartAtBarZero, state.startNumber == 0);
    }
    // Has to come after the enabling above, because the rebuild may leave a disabled placeholder
    // that enableAll() would switch on again.
    if (menus.removeNotes)
        buildRemoveNotesMenu(*menus.removeNotes, state.selected, state.vendor);
}

// Entry ids are the vendor's piece indexes. The two event entries have negative ids so that they
// cannot collide with a piece.
void buildRemoveNotesMenu(CIdMenu& menu, const std::vector<MidiDrumContainer*>& selected, const PieceMapping* vendor)
{
    menu.removeAllEntry();
    if (!selected.empty() && vendor) {
        const int count = int(vendor->pieceCount());
        const int hatClosed = vendor->indexOfPieceByName("Hi-Hat Closed");
        const int hatOpen = vendor->indexOfPieceByName("Hi-Hat Open");
        const int ride = vendor->indexOfPieceByName("Ride");
        const int rideCrash = vendor->indexOfPieceByName("Ride Crash");
        bool hatAdded = false;
        bool rideAdded = false;
        for (int i = 0; i < count; ++i) {
            const PieceParser* piece = vendor->getPiece(i);
            if (!piece)
                continue;
            bool played = false;
            for (const MidiDrumContainer* block : selected)
                if (const MidiLoop* loop = block ? queryOf(*block).getPlayingLoop() : nullptr)
                    played = played || piece->occursIn(*loop, 0.0, -1.0, false);
            if (!played)
                continue;
            // The two hi-hats and the two rides are one entry each.
            if (i == hatClosed || i == hatOpen) {
                // The shared entry gets the index of whichever of the two is met first. With
                // closed at 4 and open at 5, the id is 4 if both are played and 5 if just the open
                // one is.
                if (!hatAdded)
                    menu.addEntry(i, "Hi-Hat");
                hatAdded = true;
            } else if (i == ride || i == rideCrash) {
                if (!rideAdded)
                    menu.addEntry(i, "Ride");
                rideAdded = true;
            } else {
                menu.addEntry(i, piece->name().c_str());
            }
        }
        // These are MIDI status kinds: 0xB0 is control change, 0xA0 polyphonic key pressure and
        // 0xD0 channel pressure. The two pressure kinds share one entry.
        if (anyEvent(selected, [](const MidiMessage& e) { return e.kind() == 0xB0; }))
            menu.addEntry(kControllerEvents, "Controller Events");
        if (anyEvent(selected, [](const MidiMessage& e) { return e.kind() == 0xA0 || e.kind() == 0xD0; }))
            menu.addEntry(kAftertouchEvents, "Aftertouch Events");
    }
    if (menu.getNbEntries() == 0) {
        // The placeholder's id 0 is also a valid piece index, so disabling it is what keeps it
        // from being chosen as piece 0.
        menu.addEntry(0, selected.empty() ? "No block selected" : "Empty block selected");
        menu.disableEntries(0, kSubmenuPositions);
    }
}

void buildPasteMenu(CIdMenu& menu, const std::vector<MidiDrumContainer*>& clipboard, const PieceLookup* vendor)
{
    menu.removeAllEntry();
    if (clipboard.empty()) {
        menu.addEntry(-1, "Clipboard is empty");
        menu.disableEntries(0, 1);
        return;
    }
    menu.addEntry(-1, "All");
    menu.addSeparator();
    if (!vendor)
        return;
    // One flag per piece removes duplicates and lists the entries in kit order, whatever order the
    // notes are played in.
    std::vector<bool> played(vendor->pieceCount(), false);
    for (const MidiDrumContainer* block : clipboard)
        if (const MidiLoop* loop = block ? queryOf(*block).getPlayingLoop() : nullptr)
            for (const MidiMessage& e : loop->events)
                if (e.isNoteOn()) {
                    const int piece = vendor->indexOfPieceByNote(e.data1);
                    // Notes without a piece, or with an index outside the table, are dropped here
                    // and lead to no entry.
                    if (piece >= 0 && static_cast<size_t>(piece) < played.size())
                        played[static_cast<size_t>(piece)] = true;
                }
    bool hiHat = false;
    bool ride = false;
    for (size_t i = 0; i < played.size(); ++i) {
        if (!played[i])
            continue;
        const auto piece = vendor->factsAt(static_cast<int64_t>(i));
        if (!piece || piece->name == "(nomatch)")
            continue;
        // Copied into a string because the shown name may be replaced by the shared one below; the
        // id remains the piece's own index.
        std::string name(piece->name);
        if (name == "Hi-Hat Closed" || name == "Hi-Hat Open") {
            if (hiHat)
                continue;
            hiHat = true;
            name = "Hi-Hat";
        } else if (name == "Ride" || name == "Ride Crash") {
            if (ride)
                continue;
            ride = true;
            name = "Ride";
        }
        menu.addEntry(static_cast<int32_t>(i), name.c_str());
    }
}

}  // namespace blockmenu
