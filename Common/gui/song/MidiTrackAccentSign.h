// The small marker at the accent of the current song block: dragged along
// the block on the grid, hit only where its picture is not transparent.
#pragma once

#include "gui/widgets/AlphaHitControl.h"
#include "gui/widgets/MovableViews.h"

class AccentSignHost;

class MidiTrackAccentSign : public AlphaHitControl<CMovableViewContainer>
{
public:
    static constexpr const char* kImageName = "accent_sign_small.png";
    // A point hits where the picture's alpha reaches this (of 255).
    static constexpr int32_t kHitAlpha = 40;
    // The sign stays this far before the block's end (beats).
    static constexpr double kEndMargin = 0.125;

    // host: the song track view (not owned); background: kImageName.
    MidiTrackAccentSign(const VSTGUI::CRect& size, AccentSignHost* host, VSTGUI::CBitmap* background);
    ~MidiTrackAccentSign() override;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

private:
    AccentSignHost* host;
};
