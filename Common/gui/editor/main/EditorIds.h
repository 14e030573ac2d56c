// The numbers the editor's parts share with it: its main pages (the saved
// page is one of them), the tags of the views it builds, which its dispatcher
// routes, and the groove sources, selector kinds and dialog tags the browser's
// lists compare. A part that needs only these includes this header, not the
// editor's; the editor inherits them, so Mrv2MainEditor::kDrumsPage still names
// the same page.
#pragma once

#include <cstdint>

#include "gui/editor/main/EditorPresetBuilder.h"
#include "gui/editor/main/EditorTempoDisplay.h"
#include "gui/editor/main/MainPageIds.h"

// The pages come from MainPageIds, which the parts that only ask which page
// is in sight include alone.
struct EditorIds : MainPageIds
{
    // Tags of the views the editor itself builds.
    enum Tag : int32_t
    {
        kTagStop = 52,
        kTagTempoSlider = 78,
        kTagTempoField = 86,
        kTagTimeSignature = 90,
        kTagTempoButton = EditorTempoDisplay::kTempoButtonTag,
        kTagLoop = 54,
        kTagBrowserTab = 57,
        kTagDrumsTab = 58,
        kTagSearchTab = 59,
        kTagMixerTab = 70,
        kTagFollowHost = 79,
        kTagMetronome = 88,
        kTagVersion = 145,
        kTagPlay = 51,
        kTagRecord = 55,
        kTagLibraryPresets = 77,
        kTagMainMenu = 72,
        kTagLibraryAbout = 75,
        kTagKitPresets = 106,
        kTagUserPresets = 41,
        kTagUserPresetList = 42,
        kTagUserPresetSaved = 43,
        kTagMasterVolume = 107,
        kTagPreviousPreset = 134,
        kTagNextPreset = 135,
        kTagTapTempo = 146,
        kTagMemoryIcon = 174,
        kTagSettingsMenu = 181,
        kTagSonarMenu = 151,
        kTagAdvancedMenu = 152,
        kTagTimeSignatureButton = 91,
        kTagAudioInactive = 182,
        kTagMixPresetChanged = 31,
        kTagPreviousMixPreset = 33,
        kTagNextMixPreset = 34,
        kTagSecondInputs = 36,
        // The kit layout tools and the missing-files search ("Conveniences").
        kTagAudiencePerspective = 35,
        kTagSaveKitLayout = 124,
        kTagReloadLibrary = 144,
        kTagSearchMissingFiles = 85,
        // Mixer, kit and presets.
        kTagCombinedPresetChanged = 32,   // the combined preset menu changed the mix
        kTagRelativeVolume = 37,          // a strip's relative volume (a channel pair's)
        kTagStripOutput = 38,             // a strip's output menu
        kTagKitChanged = 40,
        kTagKitSnapshot = 44,             // the kit-preset menu applied a kit: the setup snapshot
        kTagPieceProperties = 67,         // a piece's properties button
        kTagSoundLibraryMenu = 76,
        kTagPresetBuilder = EditorPresetBuilder::kTagBuilderToggle,
        // The library browser, its menus and the database pages.
        kTagGrooveMenu = 110,
        kTagDatabaseMenu = 111,
        kTagRemoveFoldersConfirmed = 113,
        kTagRemoveFoldersCancelled = 114,
        kTagBrowserOptions = 153,
        kTagUserLibraryFolderMenu = 158,
        kTagUserAreaMenu = 162,
        kTagCopyTagsOk = 163,
        kTagCopyTagsCancel = 164,
        kTagLibraryVersionsClose = 165,
        kTagUserFolderMenu = 167,
        kTagUserFileMenu = 168,
        kTagCoverRebuild = 175,           // the database status covers' rebuild button
        kTagRebuildConfirmed = 176,
        kTagRebuildCancelled = 177,
    };

    // The groove source the editor falls back to, and the tap panel's.
    static constexpr int32_t kDefaultGrooveSource = 7;
    static constexpr int32_t kTapPanelGrooveSource = 5;
    // Selector kinds, and the groove sources of the two lists.
    static constexpr int32_t kLibraryBrowserKind = 1;
    static constexpr int32_t kUserFileListKind = 2;
    static constexpr int32_t kBrowserSource = 1;
    // The search page's sources: its result rows and its pattern drop zone.
    static constexpr int32_t kSearchResultsSource = 0;
    static constexpr int32_t kSearchPatternSource = 4;
    // The user MIDI panel's divider between its folder tree and its file list.
    static constexpr int32_t kTagUserFolderDivider = 166;
    static constexpr int32_t kRemoveUserFolderTag = 169;
    static constexpr int32_t kRemoveUserFilesTag = 170;
    static constexpr int32_t kRenameUserFileTag = 171;
    static constexpr int32_t kRemoveBrowserFolderTag = 172;
    // The browser page's row, history, info bar, user MIDI panel and menus
    // (Mrv2MainEditorBrowser.cpp), and their commands.
    enum BrowserTag : int32_t
    {
        kTagHistoryBack = 61,
        kTagHistoryForward = 62,
        kTagTagEditButton = 63,
        kTagUpdateDatabase = 64,
        kTagExportTags = 65,
        kTagOriginalTempo = 80,
        kTagStretchMenu = 81,
        kTagStretchButton = 82,
        kTagVelocitySlider = 83,
        kTagInfoReset = 84,
        kTagUserMidiToggle = 156,
    };
    // The main menu's library manager and the removal question's answers.
    static constexpr int32_t kTagManageLibraries = 154;
    static constexpr int32_t kTagRemoveConfirmed = 115;
    static constexpr int32_t kTagRemoveCancelled = 116;
    // The memory warning's retry button.
    static constexpr int32_t kMemoryRetryTag = 173;
};
