// The keys of the keyboards: a key that is played by gliding the pressed
// mouse across neighbouring keys, the same key with overlays that mark
// disabled and selected keys, and an invisible strip that shows the
// horizontal-resize cursor over the ends of a selected note range.
#pragma once

#include <cstdint>

#include "gui/widgets/CDelKickButton.h"
#include "platform/vstgui/view/CView.h"
#include "platform/vstgui/view/IMultiBitmapControl.h"

class CPreviewKeyboard;

class CDelXKickButton : public CDelKickButton
{
public:
    using CDelKickButton::CDelKickButton;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    // Whether a key of this view's frame is held by a glide. Each frame keeps
    // its own flag, so two open editors never share a glide.
    bool keyHeld() const;
    VSTGUI::CButtonState getStoredButtons() const { return storedButtons; }

    CLASS_METHODS(CDelXKickButton, CDelKickButton)

protected:
    void setKeyHeld(bool state);
    // The key a glide pressed and the pointer is over now (null for none).
    CDelXKickButton* glideKeyAt(const VSTGUI::CPoint& where) const;

    VSTGUI::CButtonState storedButtons = 0;
    bool pressedByGlide = false;
};

class CDelXKickButtonWithFilters : public CDelXKickButton
{
public:
    using CDelXKickButton::CDelXKickButton;
    CDelXKickButtonWithFilters(const CDelXKickButtonWithFilters& other);
    ~CDelXKickButtonWithFilters() override;

    void setDisabledOverlay(VSTGUI::CBitmap* image);
    void setSelectionOverlay(VSTGUI::CBitmap* image);
    VSTGUI::CBitmap* getDisabledOverlay() const { return disabledOverlay; }
    VSTGUI::CBitmap* getSelectionOverlay() const { return selectionOverlay; }
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CDelXKickButtonWithFilters, CDelXKickButton)

private:
    VSTGUI::CBitmap* disabledOverlay = nullptr;    // one reference each
    VSTGUI::CBitmap* selectionOverlay = nullptr;
};

class CHSizeHotspot : public VSTGUI::CView
{
public:
    explicit CHSizeHotspot(const VSTGUI::CRect& size, CPreviewKeyboard* keyboard = nullptr);

    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool isShiftHeld() const { return shiftHeld; }

    CLASS_METHODS(CHSizeHotspot, CView)

private:
    bool shiftHeld = false;
    CPreviewKeyboard* keyboard;
};
