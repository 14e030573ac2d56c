// The main editor's pages and browser views of one opening of the window:
// the page containers and their tabs, the kit pads, the browser page's
// frame, panels and buttons, the query page's grid, the mixer view, the
// controller slots, the groove panel, the settings window and the preset
// builder, with the sizes and menu counts that opening was built with. The
// frame owns every view; the pointers are valid between building the views
// and closing the window, and are used on the GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gui/editor/main/EditorSession.h"

class CMixer;
class CPresetBuilder;
class CRCAnimKnob;
class DragSymbol;
class Label;
class ModalPage;
class MRV2SettingsView;
class SQLiteMidiBrowserView;
namespace VSTGUI {
class COnOffButton;
class COptionMenu;
class CScrollView;
class CView;
class CViewContainer;
}  // namespace VSTGUI

struct EditorPageViews
{
    // The window closed: the frame took every view with it. The kit pads go
    // earlier (before the kit pieces forget theirs); the groove panel, the
    // settings window, the preset builder and the registered submenus go
    // with their own forget steps.
    void forgetViews()
    {
        pages.fill(nullptr);
        pageTabs.fill(nullptr);
        lastPressedPieceView = nullptr;
        grooveDragSymbol = kitPieceDragSymbol = nullptr;
        browserFrame = nullptr;
        userMidiPanel = nullptr;
        userMidiToggle = browserOptionsButton = browserTopSlide = grooveBrowserView = nullptr;
        queryGrid = nullptr;
        queryTimeField = queryStatusField = nullptr;
        mixerView = nullptr;
        controllerControls.fill(nullptr);
        controllerLabels.fill(nullptr);
    }

    static constexpr int kPageCount = 5;          // mixer, drums, browser, search, query
    static constexpr int kTabCount = 4;           // mixer, drums, browser, search
    static constexpr int kControllerSlots = EditorSession::kControllerSlots;
    static constexpr int32_t kWindowWidth = 900;  // px

    std::array<VSTGUI::CViewContainer*, kPageCount> pages{};
    std::array<VSTGUI::COnOffButton*, kTabCount> pageTabs{};
    std::vector<VSTGUI::CView*> kitPads;
    std::vector<VSTGUI::COptionMenu*> registeredSubmenus;  // one reference each
    VSTGUI::CView* lastPressedPieceView = nullptr;
    DragSymbol* grooveDragSymbol = nullptr;
    DragSymbol* kitPieceDragSymbol = nullptr;
    // The browser page.
    VSTGUI::CView* browserFrame = nullptr;
    VSTGUI::CViewContainer* userMidiPanel = nullptr;
    VSTGUI::CView* userMidiToggle = nullptr;
    VSTGUI::CView* browserOptionsButton = nullptr;
    VSTGUI::CView* browserTopSlide = nullptr;
    VSTGUI::CView* grooveBrowserView = nullptr;
    SQLiteMidiBrowserView* groovePanel = nullptr;
    // The query page.
    VSTGUI::CScrollView* queryGrid = nullptr;
    Label* queryTimeField = nullptr;
    Label* queryStatusField = nullptr;
    ModalPage* mountsQuestion = nullptr;  // compared only: the page slot owns it
    // The mixer page, the controller slots, the settings window and the preset builder.
    CMixer* mixerView = nullptr;
    std::array<CRCAnimKnob*, kControllerSlots> controllerControls{};
    std::array<Label*, kControllerSlots> controllerLabels{};
    MRV2SettingsView* settingsWindow = nullptr;
    CPresetBuilder* presetBuilder = nullptr;
    // What the opening was built with.
    int32_t contentWidth = kWindowWidth;  // px
    int32_t contentHeight = 665;          // px
    bool backgroundFitsWindow = false;
    bool showSoundName = false;
    bool midiOutputEnabled = false;
    bool showOutputsDialog = false;
    int32_t mainMenuBaseCount = 0;
    int32_t libraryPresetCount = 0;
    uint32_t playAnimationStart = 0;  // ms (the editor's clock), 0 while the animation rests
};
