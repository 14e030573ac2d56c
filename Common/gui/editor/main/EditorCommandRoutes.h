// The main window's command routing as data: which part of the editor
// answers each command that a control's tag carries, and the handler that
// does. Every command is named by the enum of the part whose control sends
// it (the editor's parameters, the editor's own tags, the kit pieces, the
// song area, the Knockseek panel, the settings window and the database
// dialog). The dispatcher reads the table; a test walks it to find every
// command's sender in the window.
#pragma once

#include <cstdint>
#include <span>

#include "gui/editor/main/KitPieceIds.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/settings/DatabaseDialog.h"
#include "gui/settings/MRV2SettingsView.h"

namespace VSTGUI {
class CControl;
}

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

// A control's report as every handler of the table takes it.
using CommandHandler = void (Mrv2MainEditor::*)(VSTGUI::CControl* control, int32_t command, int32_t index,
                                                int32_t sub, float value);

// Commands first to last (both included) go to group, whose handler answers them.
struct CommandRoute
{
    int32_t first;
    int32_t last;
    CommandGroup group;
    CommandHandler handler;
};

namespace commandroutes {

using E = Mrv2MainEditor;
using G = CommandGroup;
using Pieces = KitPieceIds;
using Song = SongArea;
using Taps = KnockseekPanel;

inline constexpr CommandHandler kParameter = &E::parameterCommand;
inline constexpr CommandHandler kMixerKitPresets = &E::routeMixerKitPresets;
inline constexpr CommandHandler kTransport = &E::routeTransport;
inline constexpr CommandHandler kSongBlocks = &E::routeSongBlocks;
inline constexpr CommandHandler kBrowser = &E::routeBrowser;
inline constexpr CommandHandler kKnockseek = &E::routeKnockseek;
inline constexpr CommandHandler kMainMenu = &E::routeMainMenu;

inline constexpr CommandRoute kTable[] = {
    // Parameter-bound: mixer strips, the host slots' relay knobs, the transport, the master volume.
    {kParamMixVol, kParamMixPanRight, G::kParameter, kParameter},
    {kParamRelay, kParamRelay, G::kParameter, kParameter},
    {E::kTagPlay, E::kTagStop, G::kParameter, kParameter},
    {E::kTagLoop, E::kTagRecord, G::kParameter, kParameter},
    {E::kTagMasterVolume, E::kTagMasterVolume, G::kParameter, kParameter},
    // Mixer, kit and presets.
    {E::kTagMixPresetChanged, E::kTagStripOutput, G::kMixerKitPresets, kMixerKitPresets},
    {E::kTagKitChanged, E::kTagKitSnapshot, G::kMixerKitPresets, kMixerKitPresets},
    {E::kTagPieceProperties, Pieces::kTagPercussionSwitch, G::kMixerKitPresets, kMixerKitPresets},
    {E::kTagSoundLibraryMenu, E::kTagLibraryPresets, G::kMixerKitPresets, kMixerKitPresets},
    {E::kTagKitPresets, E::kTagKitPresets, G::kMixerKitPresets, kMixerKitPresets},
    {E::kTagSaveKitLayout, E::kTagSaveKitLayout, G::kMixerKitPresets, kMixerKitPresets},
    {E::kTagPresetBuilder, E::kTagPresetBuilder, G::kMixerKitPresets, kMixerKitPresets},
    {E::kTagPreviousPreset, E::kTagNextPreset, G::kMixerKitPresets, kMixerKitPresets},
    {E::kTagReloadLibrary, E::kTagReloadLibrary, G::kMixerKitPresets, kMixerKitPresets},
    {Pieces::kTagHihatSlider, Pieces::kTagOpenHihat, G::kMixerKitPresets, kMixerKitPresets},
    {E::kMemoryRetryTag, E::kTagMemoryIcon, G::kMixerKitPresets, kMixerKitPresets},
    // Transport, tempo and the song track.
    {E::kTagTempoSlider, E::kTagFollowHost, G::kTransport, kTransport},
    {E::kTagTempoField, E::kTagTempoField, G::kTransport, kTransport},
    {E::kTagMetronome, E::kTagMetronome, G::kTransport, kTransport},
    {E::kTagTimeSignature, Song::kTagTrackSubmenu, G::kTransport, kTransport},
    {Song::kTagSplitTool, Song::kTagArrowTool, G::kTransport, kTransport},
    {Song::kTagUndo, Song::kTagRedo, G::kTransport, kTransport},
    {Song::kTagTrackLengthOk, Song::kTagTrackLengthCancel, G::kTransport, kTransport},
    {E::kTagTapTempo, E::kTagTapTempo, G::kTransport, kTransport},
    {Song::kTagSongwright, Song::kTagSongwright, G::kTransport, kTransport},
    {E::kTagAudioInactive, E::kTagAudioInactive, G::kTransport, kTransport},
    // Song blocks and MIDI editing.
    {Song::kTagBlockMenu, Song::kTagTrackMenuButton, G::kSongBlocks, kSongBlocks},
    {Song::kTagBlockPaste, Pieces::kTagClosePlayStyle, G::kSongBlocks, kSongBlocks},
    {Song::kTagMidiEditMenu, Song::kTagNoteQuantize, G::kSongBlocks, kSongBlocks},
    {Song::kTagFind, Song::kTagFind, G::kSongBlocks, kSongBlocks},
    // The groove browser, the preview, the database and user MIDI.
    {DatabaseDialog::kCancelAddTag, DatabaseDialog::kCancelAddTag, G::kBrowser, kBrowser},
    {E::kTagHistoryBack, E::kTagHistoryForward, G::kBrowser, kBrowser},
    {E::kTagUpdateDatabase, E::kTagRunQuery, G::kBrowser, kBrowser},
    {E::kTagOriginalTempo, E::kTagSearchMissingFiles, G::kBrowser, kBrowser},
    {Taps::kTagPosition, Taps::kTagPosition, G::kBrowser, kBrowser},
    {E::kTagGrooveMenu, E::kTagDatabaseMenu, G::kBrowser, kBrowser},
    {E::kTagRemoveFoldersConfirmed, E::kTagRemoveCancelled, G::kBrowser, kBrowser},
    {E::kInsertCancelTag, E::kInsertOkTag, G::kBrowser, kBrowser},
    {E::kTagAdvancedMenu, E::kTagBrowserOptions, G::kBrowser, kBrowser},
    {E::kTagUserMidiToggle, E::kTagUserMidiToggle, G::kBrowser, kBrowser},
    {E::kTagUserLibraryFolderMenu, E::kTagUserLibraryFolderMenu, G::kBrowser, kBrowser},
    {E::kTagUserAreaMenu, E::kTagLibraryVersionsClose, G::kBrowser, kBrowser},
    {E::kTagUserFolderMenu, E::kRemoveBrowserFolderTag, G::kBrowser, kBrowser},
    {E::kTagCoverRebuild, DatabaseDialog::kCancelRemoveTag, G::kBrowser, kBrowser},
    {E::kTagMountsOpenSettings, E::kTagMountsNotNow, G::kBrowser, kBrowser},
    // Knockseek.
    {Taps::kTagPlayback, Taps::kTagPlayback, G::kKnockseek, kKnockseek},
    {Taps::kTagRestart, Taps::kTagPlaySwitch, G::kKnockseek, kKnockseek},
    // The main menu, help, settings and the pages.
    {MRV2SettingsView::kCancelTag, MRV2SettingsView::kOkTag, G::kMainMenu, kMainMenu},
    {E::kTagBrowserTab, E::kTagSearchTab, G::kMainMenu, kMainMenu},
    {E::kTagMixerTab, E::kTagMainMenu, G::kMainMenu, kMainMenu},
    {E::kTagLibraryAbout, E::kTagLibraryAbout, G::kMainMenu, kMainMenu},
    {E::kTagVersion, E::kTagVersion, G::kMainMenu, kMainMenu},
    {E::kTagSonarMenu, E::kTagSonarMenu, G::kMainMenu, kMainMenu},
    {E::kTagManageLibraries, E::kTagManageLibraries, G::kMainMenu, kMainMenu},
    {E::kTagSettingsMenu, E::kTagSettingsMenu, G::kMainMenu, kMainMenu},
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
