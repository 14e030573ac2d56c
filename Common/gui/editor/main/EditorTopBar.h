// The main editor's top bar and transport: the views one opening of the
// window builds there (menus, preset and library labels, the loading meter,
// the transport buttons, the master volume, the lamps and icons). The frame
// owns every view; these pointers are valid between building the views and
// closing the window, and are used on the GUI thread only.
#pragma once

#include <cstdint>

class CIdMenu;
class Label;
namespace VSTGUI {
class CAnimKnob;
class CControl;
class CHorizontalSlider;
class COnOffButton;
class COptionMenu;
class CView;
class CVuMeter;
}  // namespace VSTGUI

// The main menu's entry ids: the builder adds them, the dispatcher routes the
// chosen one. "Logging" and "Show Sound Name" keep a check; every other entry
// clears its check once run.
enum MainMenuEntry : int32_t {
    kMenuLogging = 1,
    kMenuShowSoundName = 2,
    kMenuAbout = 3,
    kMenuManual = 4,
    kMenuSupport = 5,
    kMenuUpdateCheck = 6,
    kMenuLoadProject = 93,
    kMenuSaveProject = 94,
    kMenuDefaultProject = 95,
};

struct EditorTopBar
{
    // The window closed: the frame took every view with it.
    void forgetViews() { *this = EditorTopBar{}; }

    VSTGUI::COnOffButton* metronomeButton = nullptr;
    VSTGUI::COnOffButton* followHostButton = nullptr;
    VSTGUI::COnOffButton* midiOutLamp = nullptr;
    Label* versionLabel = nullptr;
    CIdMenu* mainMenu = nullptr;
    CIdMenu* libraryPresetMenu = nullptr;
    CIdMenu* userPresetMenu = nullptr;
    CIdMenu* kitPresetMenu = nullptr;
    VSTGUI::COptionMenu* aboutLibrariesMenu = nullptr;
    VSTGUI::CVuMeter* loadingMeter = nullptr;
    VSTGUI::CAnimKnob* loadingFade = nullptr;
    VSTGUI::CView* loadingMeterCover = nullptr;
    VSTGUI::CView* presetChangedSign = nullptr;
    VSTGUI::CView* memoryIcon = nullptr;
    VSTGUI::CView* topBarPicture = nullptr;
    Label* presetLabel = nullptr;
    VSTGUI::CControl* stopButton = nullptr;
    VSTGUI::CControl* playButton = nullptr;
    VSTGUI::CControl* recordButton = nullptr;
    VSTGUI::CAnimKnob* playAnimation = nullptr;
    VSTGUI::CControl* tapTempoButton = nullptr;
    VSTGUI::CView* audioInactiveIcon = nullptr;
    VSTGUI::CControl* audioInactiveButton = nullptr;
    VSTGUI::CHorizontalSlider* volumeSlider = nullptr;
};
