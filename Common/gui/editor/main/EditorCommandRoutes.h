// The main window's command routing as data: which part of the editor
// answers each command that a control's tag carries (the dispatcher calls
// that part's handler). Every command is named by the enum of the part whose control sends
// it (the editor's parameters, the editor's own tags, the kit pieces, the
// song area, the Knockseek panel, the settings window and the database
// dialog). The dispatcher reads the table; a test walks it to find every
// command's sender in the window.
#pragma once

#include <cstdint>
#include <span>

#include "gui/editor/main/KitPieceIds.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "gui/editor/main/DatabaseStatusViews.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/SearchPageEntry.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/settings/DatabaseDialog.h"
#include "gui/settings/MRV2SettingsView.h"

enum class CommandGroup
{
    kNone,
    kParameter,         // bound to an editor parameter: set, or the MIDI-learn menu on a right click
    kMixerKitPresets,
    kTransport,
    kSongBlocks,
    kBrowser,
    kKnockseek,
    kMainMenu,
};

// Commands first to last (both included) go to group, whose handler answers them.
struct CommandRoute
{
    int32_t first;
    int32_t last;
    CommandGroup group;
};

namespace commandroutes {

using E = EditorIds;
using G = CommandGroup;
using Pieces = KitPieceIds;
using Search = SearchPageEntry;
using Song = SongArea;
using Status = DatabaseStatusViews;
using Taps = KnockseekPanel;

inline constexpr CommandRoute kTable[] = {
    // Parameter-bound: mixer strips, the host slots' relay knobs, the transport, the master volume.
    {kParamMixVol, kParamMixPanRight, G::kParameter},
    {kParamRelay, kParamRelay, G::kParameter},
    {E::kTagPlay, E::kTagStop, G::kParameter},
    {E::kTagLoop, E::kTagRecord, G::kParameter},
    {E::kTagMasterVolume, E::kTagMasterVolume, G::kParameter},
    // Mixer, kit and presets.
    {E::kTagMixPresetChanged, E::kTagStripOutput, G::kMixerKitPresets},
    {E::kTagKitChanged, E::kTagKitSnapshot, G::kMixerKitPresets},
    {E::kTagPieceProperties, Pieces::kTagPercussionSwitch, G::kMixerKitPresets},
    {E::kTagSoundLibraryMenu, E::kTagLibraryPresets, G::kMixerKitPresets},
    {E::kTagKitPresets, E::kTagKitPresets, G::kMixerKitPresets},
    {E::kTagSaveKitLayout, E::kTagSaveKitLayout, G::kMixerKitPresets},
    {E::kTagPresetBuilder, E::kTagPresetBuilder, G::kMixerKitPresets},
    {E::kTagPreviousPreset, E::kTagNextPreset, G::kMixerKitPresets},
    {E::kTagReloadLibrary, E::kTagReloadLibrary, G::kMixerKitPresets},
    {Pieces::kTagHihatSlider, Pieces::kTagOpenHihat, G::kMixerKitPresets},
    {E::kMemoryRetryTag, E::kTagMemoryIcon, G::kMixerKitPresets},
    // Transport, tempo and the song track.
    {E::kTagTempoSlider, E::kTagFollowHost, G::kTransport},
    {E::kTagTempoField, E::kTagTempoField, G::kTransport},
    {E::kTagMetronome, E::kTagMetronome, G::kTransport},
    {E::kTagTimeSignature, Song::kTagTrackSubmenu, G::kTransport},
    {Song::kTagSplitTool, Song::kTagArrowTool, G::kTransport},
    {Song::kTagUndo, Song::kTagRedo, G::kTransport},
    {Song::kTagTrackLengthOk, Song::kTagTrackLengthCancel, G::kTransport},
    {E::kTagTapTempo, E::kTagTapTempo, G::kTransport},
    {Song::kTagSongwright, Song::kTagSongwright, G::kTransport},
    {E::kTagAudioInactive, E::kTagAudioInactive, G::kTransport},
    // Song blocks and MIDI editing.
    {Song::kTagBlockMenu, Song::kTagTrackMenuButton, G::kSongBlocks},
    {Song::kTagBlockPaste, Pieces::kTagClosePlayStyle, G::kSongBlocks},
    {Song::kTagMidiEditMenu, Song::kTagNoteQuantize, G::kSongBlocks},
    {Song::kTagFind, Song::kTagFind, G::kSongBlocks},
    // The groove browser, the preview, the database and user MIDI.
    {DatabaseDialog::kCancelAddTag, DatabaseDialog::kCancelAddTag, G::kBrowser},
    {E::kTagHistoryBack, E::kTagHistoryForward, G::kBrowser},
    {E::kTagUpdateDatabase, Search::kTagRunQuery, G::kBrowser},
    {E::kTagOriginalTempo, E::kTagSearchMissingFiles, G::kBrowser},
    {Taps::kTagPosition, Taps::kTagPosition, G::kBrowser},
    {E::kTagGrooveMenu, E::kTagDatabaseMenu, G::kBrowser},
    {E::kTagRemoveFoldersConfirmed, E::kTagRemoveCancelled, G::kBrowser},
    {Status::kInsertCancelTag, Status::kInsertOkTag, G::kBrowser},
    {E::kTagAdvancedMenu, E::kTagBrowserOptions, G::kBrowser},
    {E::kTagUserMidiToggle, E::kTagUserMidiToggle, G::kBrowser},
    {E::kTagUserLibraryFolderMenu, E::kTagUserLibraryFolderMenu, G::kBrowser},
    {E::kTagUserAreaMenu, E::kTagLibraryVersionsClose, G::kBrowser},
    {E::kTagUserFolderMenu, E::kRemoveBrowserFolderTag, G::kBrowser},
    {E::kTagCoverRebuild, DatabaseDialog::kCancelRemoveTag, G::kBrowser},
    {Search::kTagMountsOpenSettings, Search::kTagMountsNotNow, G::kBrowser},
    // Knockseek.
    {Taps::kTagPlayback, Taps::kTagPlayback, G::kKnockseek},
    {Taps::kTagRestart, Taps::kTagPlaySwitch, G::kKnockseek},
    // The main menu, help, settings and the pages.
    {MRV2SettingsView::kCancelTag, MRV2SettingsView::kOkTag, G::kMainMenu},
    {E::kTagBrowserTab, E::kTagSearchTab, G::kMainMenu},
    {E::kTagMixerTab, E::kTagMainMenu, G::kMainMenu},
    {E::kTagLibraryAbout, E::kTagLibraryAbout, G::kMainMenu},
    {E::kTagVersion, E::kTagVersion, G::kMainMenu},
    {E::kTagSonarMenu, E::kTagSonarMenu, G::kMainMenu},
    {E::kTagManageLibraries, E::kTagManageLibraries, G::kMainMenu},
    {E::kTagSettingsMenu, E::kTagSettingsMenu, G::kMainMenu},
};

// A name that stands for the wrong number turns a range around or makes
// two parts answer one command.
inline constexpr bool wellFormed()
{
    for (const CommandRoute& route : kTable) {
        if (route.first > route.last)
            return false;
        for (const CommandRoute& other : kTable)
            if (&other != &route && other.first <= route.last && route.first <= other.last)
                return false;
    }
    return true;
}
static_assert(wellFormed(), "every command has at most one route, each range first to last");

}  // namespace commandroutes

inline constexpr std::span<const CommandRoute> commandRoutes()
{
    return commandroutes::kTable;
}

// The route of a command, or none (the pad, output, bleed, send and effect
// parameters among them: their own views change them).
inline constexpr const CommandRoute* commandRouteOf(int32_t command)
{
    for (const CommandRoute& route : commandroutes::kTable)
        if (command >= route.first && command <= route.last)
            return &route;
    return nullptr;
}

inline constexpr CommandGroup commandGroupOf(int32_t command)
{
    const CommandRoute* route = commandRouteOf(command);
    return route ? route->group : CommandGroup::kNone;
}
