// What the main editor keeps on the GUI thread for its whole life, across
// openings of the window: the page shown, the song area's tool, position and
// selection, the tap tempo's history, the browser's active list and the
// lists it shows, the mounts and the user MIDI folder, what it last gave the
// provider, the MIDI-learn tags and the controller slots' tooltips, and the
// flags of its start and its commands. Plain values: GUI thread only, and a
// field another thread touches belongs to the cross-thread part instead.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/MountInfo.h"

class FileSelectorBase;

struct EditorSession
{
    static constexpr int32_t kTapHistory = 8;        // the last taps the tap tempo keeps
    static constexpr int32_t kControllerSlots = 18;  // the controller knobs on the kit page

    // Pages and window.
    int32_t currentPage = 1;          // the editor's kDrumsPage
    int32_t windowWidth = 900;        // px, the editor's kWindowWidth
    int32_t windowHeight = 660;       // px, the editor's kWindowHeight
    bool initialized = false;         // the start's steps ran
    bool conveniences = false;        // the instrument's "Conveniences" setting, read at its open
    bool songwrightButtonDisabled = false;

    // The song area.
    double songPosition = 0.0;        // fraction of the loop played
    int32_t editTool = 0;             // 0 arrow, 1 split
    std::array<uint32_t, kTapHistory> tapTimes {};
    bool auditionFlag = false;
    bool alwaysLoopSelected = false;
    int32_t signPieceIndex = -1;
    std::vector<int> piecesInSelection;   // kit pieces the selected blocks play

    // The browser, its lists and the provider.
    int32_t activeGrooveSource = 7;   // the editor's kDefaultGrooveSource
    FileSelectorBase* libraryBrowser = nullptr;
    FileSelectorBase* userFileSelector = nullptr;
    // The browser page's two lists, handed in together by the page that builds them.
    void setBrowserLists(FileSelectorBase* grooves, FileSelectorBase* userFiles)
    {
        libraryBrowser = grooves;
        userFileSelector = userFiles;
    }
    int32_t lastClickedKind = 0;      // 1 groove browser, 2 user files
    MountInfoList mountList;
    bool libraryExportRunning = false;   // the export-in-progress mark the browser reads
    bool databaseChanged = false;
    std::vector<std::string> publishedSearchScope;   // what the provider's bridge last got
    std::string userMidiFolder;

    // Parameters and the mixer's controller slots.
    std::array<std::string, kControllerSlots> controllerTooltips;
};
