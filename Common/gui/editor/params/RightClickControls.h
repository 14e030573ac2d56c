// Controls that stand for an instrument parameter: a right click (or a left
// click with the further modifier) does not change them but reports to the
// listener once with the right-click flag raised, so that the editor can open
// its MIDI-learn menu at the clicked point. CRCEdit is the number field bound
// to a parameter; CRCDragValue carries one along a track as a handle.
#pragma once

#include <cstdint>

#include "gui/widgets/AlphaHitControl.h"
#include "gui/widgets/OnOffButtons.h"
#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CSlider.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "plugin/MLParameterBase.h"
#include "gui/widgets/ValueEdits.h"

// The mix-in: where the last press fell (relative to the control's top-left)
// and whether the control is reporting a right click right now.
class CRCControl
{
public:
    virtual ~CRCControl() = default;

    // The right-click rule of every member's press: answers true when the
    // press was a right click (reported, value unchanged).
    bool handleRightClick(VSTGUI::CControl& control, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    // Whether the buttons of a press make a right click: 8, or 2 with the further modifier (130).
    static bool isRightClick(const VSTGUI::CButtonState& buttons);

    int32_t clickX = 0;
    int32_t clickY = 0;
    bool rightClick = false;
};

// The right-click state of a reporting control, or none.
inline CRCControl* rightClickOf(VSTGUI::CControl* control)
{
    return dynamic_cast<CRCControl*>(control);
}

class CRCHorizontalSlider : public VSTGUI::CHorizontalSlider, public CRCControl
{
public:
    using CHorizontalSlider::CHorizontalSlider;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CRCHorizontalSlider, CHorizontalSlider)
};

class CRCVerticalSlider : public VSTGUI::CVerticalSlider, public CRCControl
{
public:
    using CVerticalSlider::CVerticalSlider;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CRCVerticalSlider, CVerticalSlider)
};

class CRCKickButton : public VSTGUI::CKickButton, public CRCControl
{
public:
    using CKickButton::CKickButton;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CRCKickButton, CKickButton)
};

class CRCOnOffButton : public VSTGUI::COnOffButton, public CRCControl
{
public:
    using COnOffButton::COnOffButton;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CRCOnOffButton, COnOffButton)
};

class CRCAnimKnob : public VSTGUI::CAnimKnob, public CRCControl
{
public:
    using CAnimKnob::CAnimKnob;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CRCAnimKnob, CAnimKnob)
};

// Control with the left button gives the mixed state 0.5; hit only where its
// image's alpha reaches 40.
class CRCCtrlOnOffButton : public AlphaHitControl<CCtrlOnOffButton>, public CRCControl
{
public:
    static constexpr int32_t kHitAlpha = 40;

    CRCCtrlOnOffButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                       VSTGUI::CBitmap* background, int32_t style = 0);
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CRCCtrlOnOffButton, CCtrlOnOffButton)
};

// A number field bound to an editor parameter at an index: typed text is
// read through the parameter; its default and wheel increment are the
// parameter's. A right click on it or on its linked slider is reported as
// the field's own right click.
class CRCEdit : public CValEdit, public CRCControl
{
public:
    CRCEdit(const VSTGUI::CRect& size, VSTGUI::CControlListener* owner, int32_t tag, VSTGUI::CBitmap* background,
            MLParameterBase* parameter, const MLParameterBase::Index& index = {});
    CRCEdit(const CRCEdit& other) = default;

    MLParameterBase* parameter() const { return boundParameter; }
    const MLParameterBase::Index& parameterIndex() const { return index; }
    void setParameterIndex(const MLParameterBase::Index& newIndex) { index = newIndex; }

    float textToValue(const std::string& text) override;
    std::string valueToText(float v) override;
    using CValEdit::valueChanged;
    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CRCEdit, CValEdit)

private:
    MLParameterBase* boundParameter;
    MLParameterBase::Index index;
};

// A handle (the background image) that carries a CRCEdit along a track: a
// vertical track when its left equals its right, else horizontal. Dragging
// the handle sets the edit's value by the handle's place on the track; a
// double click on the edit opens it for typing.
class CRCDragValue : public VSTGUI::CViewContainer
{
public:
    CRCDragValue(const VSTGUI::CRect& track, VSTGUI::CBitmap* handle, CRCEdit* edit);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CRCEdit* edit() const { return valueEdit; }

    CLASS_METHODS_NOCOPY(CRCDragValue, CViewContainer)

private:
    bool vertical() const { return track.left == track.right; }

    VSTGUI::CRect track;
    CRCEdit* valueEdit;
    bool dragging = false;
    VSTGUI::CPoint last;
};
