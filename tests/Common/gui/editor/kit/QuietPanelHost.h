// A properties-panel host that answers the panel's required calls and
// nothing more; tests derive from it for what they script.
#pragma once

#include "gui/editor/kit/PiecePropertyView.h"

namespace paneltest {

class QuietPanelHost : public PiecePropertyHost
{
public:
    void playPiece(int32_t, int32_t) override {}
    void setPieceVolume(int32_t, float) override {}
    void setPiecePitch(int32_t, float) override {}
    void closePieceProperties() override {}
    void showKitPresetMenu(const VSTGUI::CPoint&) override {}
    bool kitMatchesPreset() override { return true; }
    uint32_t ticks() override { return 0; }
};

}  // namespace paneltest
