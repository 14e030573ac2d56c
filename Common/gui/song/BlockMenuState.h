// The song-block menu brought up to date before it opens: which entries the
// selection can use, the checked song part, meter and first bar, the mute
// entry's text and icon, and the "Remove Notes" submenu built from the kit
// pieces the selected blocks play; the paste menu built from the pieces the
// clipboard's blocks play.
#pragma once

#include <cstdint>
#include <vector>

namespace VSTGUI {
class CBitmap;
}
class CIdMenu;
class MidiDrumContainer;
class PieceLookup;
class PieceMapping;

namespace blockmenu {

// Entry ids of the block menu.
enum Entry : int32_t
{
    kTrack = 0,
    kCopy = 1,
    kPaste = 2,
    kMerge = 3,
    kRemove = 4,
    kRemoveNotes = 5,
    kMute = 6,
    kSelectAll = 7,
    kQuantize = 8,
    kChangeTempo = 9,
    kFind = 10,
    kSongPart = 11,
    kSetLoopArea = 12,
    kUseWithSongwright = 13,
    kEditPlayStyle = 14,
    kAddToUserMidi = 15,
};
// Track submenu ids.
enum TrackEntry : int32_t
{
    kExportMidi = 0,
    kExportWave = 1,
    kImportMidi = 2,
    kShowStraight = 3,
    kShowTriplets = 4,
    kStartAtBarZero = 5,
    kSetLength = 6,
    kAlwaysLoopSelected = 7,
};
constexpr int32_t kControllerEvents = -1;
constexpr int32_t kAftertouchEvents = -2;

struct Menus
{
    CIdMenu* block = nullptr;
    CIdMenu* track = nullptr;
    CIdMenu* paste = nullptr;
    CIdMenu* removeNotes = nullptr;
    CIdMenu* quantize = nullptr;
    CIdMenu* tempo = nullptr;
    CIdMenu* find = nullptr;
    CIdMenu* songPart = nullptr;
};

struct State
{
    std::vector<MidiDrumContainer*> selected;   // in track order
    const MidiDrumContainer* current = nullptr;  // the block the menu opened on
    bool databaseAvailable = false;
    bool userMidiUsable = false;
    bool recording = false;
    bool trackHasBlocks = false;
    int32_t gridResolution = 16;
    int32_t startNumber = 1;
    int32_t commonPartType = -1;        // of the selection, -1 when they differ
    bool currentGrooveExists = false;   // its browser or favourite path names a groove file
    const PieceMapping* vendor = nullptr;
    // The mute entry's icon while the current block plays and while it is
    // muted; without them the icon is left alone.
    VSTGUI::CBitmap* muteIcon = nullptr;
    VSTGUI::CBitmap* unmuteIcon = nullptr;
};

void updateBlockMenu(const Menus& menus, const State& state);
void buildRemoveNotesMenu(CIdMenu& menu, const std::vector<MidiDrumContainer*>& selected, const PieceMapping* vendor);

// "All" and an entry for each piece the blocks play, ids the piece indexes;
// one disabled entry when the clipboard is empty.
void buildPasteMenu(CIdMenu& menu, const std::vector<MidiDrumContainer*>& clipboard, const PieceLookup* vendor);

bool isEntryEnabled(const CIdMenu& menu, int32_t id);

}  // namespace blockmenu
