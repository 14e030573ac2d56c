// Small views the editor builds around its pages: a label that lights up
// under the mouse and reports clicks, the drum chooser's container, an on/off
// button hit only where its image is opaque, and the view-size animation
// that tells a listener when it ends.
#pragma once

#include <cstdint>

#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/ControlAnimations.h"
#include "gui/widgets/IAnimationTargetListener.h"
#include "gui/widgets/Label.h"

class MouseOverLabel : public Label
{
public:
    MouseOverLabel(const VSTGUI::CRect& size, const char* text, VSTGUI::CHoriTxtAlign alignment,
                   VSTGUI::CBitmap* background, VSTGUI::CControlListener* listener, int32_t tag);

    void setHoverColour(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getHoverColour() const { return hoverColour; }

    // Tells the listener (when there is one) and takes the press whole.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // Entering and leaving swap the font colour with the hover colour.
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(MouseOverLabel, Label)

private:
    VSTGUI::CMouseEventResult swapColours();

    VSTGUI::CColor hoverColour = VSTGUI::MakeCColor(255, 255, 255, 255);
};

class DrumChooserView : public VSTGUI::CViewContainer
{
public:
    DrumChooserView(const VSTGUI::CRect& size, VSTGUI::CViewContainer* parent, void* editor,
                    VSTGUI::CBitmap* background);

    // A press on the chooser's background is taken, so it never reaches the
    // views below the chooser.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void* getEditor() const { return editor; }
    // The first child, in the order added, that is a kit pad (kind "CPad"),
    // visible, not fully transparent, mouse-enabled and hit at the point
    // (the chooser's coordinates); none when no pad is.
    VSTGUI::CView* findPadAt(const VSTGUI::CPoint& where) const;

    CLASS_METHODS(DrumChooserView, CViewContainer)

private:
    void* editor;
};

class HitCOnOffButton : public VSTGUI::COnOffButton
{
public:
    // Pixels whose alpha is below this are not part of the button.
    static constexpr uint8_t kAlphaThreshold = 40;

    HitCOnOffButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                    VSTGUI::CBitmap* image);

    // Hit where the shown look of the image is opaque.
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;

    CLASS_METHODS(HitCOnOffButton, COnOffButton)
};

