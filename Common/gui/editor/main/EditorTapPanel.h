// The main editor's Knockseek tap panel: the panel and its host, the
// listening and capture flags, the search page's menu the provider selects
// in, and the song settings the panel replaced, restored when it closes.
// GUI thread only: the groove database provider reaches the panel through
// its bridge's window calls, which run on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>

class CIdMenu;
class KnockseekPanel;
class KnockseekPanelHost;

struct EditorTapPanel
{
    std::unique_ptr<KnockseekPanel> knockseekPanel;
    std::unique_ptr<KnockseekPanelHost> knockseekHost;
    bool knockseekListening = false;
    bool tapCaptureOn = false;
    CIdMenu* searchMenu = nullptr;  // owned by the frame
    int32_t searchMenuEntry = -1;
    bool tapPanelOpen = false;
    // The song settings while the panel is open.
    double tapSavedTempo = 120.0;
    bool tapSavedFollowsHost = false;
    int tapSavedNumerator = 4;
    int tapSavedDenominator = 4;
};
