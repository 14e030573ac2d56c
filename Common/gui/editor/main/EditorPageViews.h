// The main editor's pages and browser views of one opening of the window:
// the page containers and their tabs (MainPageViews), the kit pads, the
// browser area's frame, panels, buttons, groove panel and settings window
// (BrowserAreaViews), the query page's grid, the mixer view, the controller
// slots and the preset builder, with the sizes and menu counts that opening
// was built with. The frame owns every view; the pointers are valid between
// building the views and closing the window, and are used on the GUI thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gui/editor/main/BrowserAreaViews.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/editor/main/MainPageViews.h"

class CMixer;
class CPresetBuilder;
class CRCAnimKnob;
class DragSymbol;
class Label;
class ModalPage;
namespace VSTGUI {
class COptionMenu;
class CScrollView;
class CView;
}  // namespace VSTGUI

struct EditorPageViews : MainPageViews, BrowserAreaViews
{
    // The window closed: the frame took every view with it. The kit pads go
    // earlier (before the kit pieces forget theirs, the last pressed one
    // among them); the groove panel, the settings window, the preset builder
    // and the registered submenus go with their own forget steps.
    void forgetViews()
    {
        pages.fill(nullptr);
        pageTabs.fill(nullptr);
        grooveDragSymbol = kitPieceDragSymbol = nullptr;
        forgetBrowserArea();
        queryGrid = nullptr;
        queryTimeField = queryStatusField = nullptr;
        mixerView = nullptr;
        controllerControls.fill(nullptr);
        controllerLabels.fill(nullptr);
    }

    static constexpr int kControllerSlots = EditorSession::kControllerSlots;
    static constexpr int32_t kWindowWidth = 900;  // px

    std::vector<VSTGUI::CView*> kitPads;
    std::vector<VSTGUI::COptionMenu*> registeredSubmenus;  // one reference each
    DragSymbol* grooveDragSymbol = nullptr;
    DragSymbol* kitPieceDragSymbol = nullptr;
    // The query page.
    VSTGUI::CScrollView* queryGrid = nullptr;
    Label* queryTimeField = nullptr;
    Label* queryStatusField = nullptr;
    ModalPage* mountsQuestion = nullptr;  // compared only: the page slot owns it
    // The mixer page, the controller slots and the preset builder.
    CMixer* mixerView = nullptr;
    std::array<CRCAnimKnob*, kControllerSlots> controllerControls{};
    std::array<Label*, kControllerSlots> controllerLabels{};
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
