// The keyboards' key buttons and resize hotspots.
#include "gui/editor/kit/KeyButtons.h"

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/EditorViewSupport.h"
#include "platform/vstgui/view/CViewContainer.h"

using namespace VSTGUI;

namespace {

// Carries one mouse press across neighbouring keys: a frame attribute records that a press began
// on a key, and the keys consult it as the pointer enters and leaves them. onMouseDown sets it,
// onMouseEntered presses while it is set, onMouseExited releases but leaves it set for the next
// key, and onMouseUp clears it and hands the release to the key under the pointer. The overlay key
// adds drawing and reference counting, and the hotspot switches the frame's cursor by the Shift
// state found on entry.
constexpr CViewAttributeID kKeyHeldAttribute = viewAttributeID("keyH");

}  // namespace

bool CDelXKickButton::keyHeld() const
{
    CFrame* frame = getFrame();
    if (!frame)
        return false;
    int32_t held = 0;
    int32_t size = 0;
    // Both tests are needed: a frame without the attribute makes getAttribute fail, which counts
    // as not held.
    return frame->getAttribute(kKeyHeldAttribute, sizeof held, &held, size) && held != 0;
}

void CDelXKickButton::setKeyHeld(bool state)
{
    if (CFrame* frame = getFrame()) {
        const int32_t held = state ? 1 : 0;
        frame->setAttribute(kKeyHeldAttribute, sizeof held, &held);
    }
}

CDelXKickButton* CDelXKickButton::glideKeyAt(const CPoint& where) const
{
    CViewContainer* parent = getParentView();
    if (!parent)
        return nullptr;
    // where is in the parent's children space, as getViewAt expects after
    // the container's own offset.
    const CPoint p = where + parent->getChildOffset();
    CView* view = parent->getViewAt(p);
    auto* key = dynamic_cast<CDelXKickButton*>(view);
    return key && key != this && key->pressedByGlide ? key : nullptr;
}

CMouseEventResult CDelXKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    setKeyHeld(true);
    return CDelKickButton::onMouseDown(where, buttons);
}

CMouseEventResult CDelXKickButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    setKeyHeld(false);
    storedButtons = 0;
    // After a glide the release belongs to the key under the pointer, which
    // the glide pressed; this key (where the press began) was released when
    // the pointer left it.
    if (CDelXKickButton* key = glideKeyAt(where)) {
        key->pressedByGlide = false;
        key->storedButtons = 0;
        CPoint p = where;
        // The qualified call skips the key's own onMouseUp, which would start the search for a
        // glide key again.
        return key->CDelKickButton::onMouseUp(p, buttons);
    }
    // No other glided key is under the pointer here. With value at 0 and no glide on this key
    // there is nothing to release, so the base class is not called.
    if (pressedByGlide || value != 0.f) {
        pressedByGlide = false;
        return CDelKickButton::onMouseUp(where, buttons);
    }
    return kMouseEventHandled;
}

CMouseEventResult CDelXKickButton::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    storedButtons = buttons;
    // The left button alone is not enough: without a press that began on a key, dragging over the
    // keyboard plays nothing.
    if ((buttons & kLButton) && keyHeld()) {
        pressedByGlide = true;
        return CDelKickButton::onMouseDown(where, buttons);
    }
    return kMouseEventHandled;
}

CMouseEventResult CDelXKickButton::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    storedButtons = buttons;
    if (keyHeld() && value != 0.f) {
        pressedByGlide = false;
        return CDelKickButton::onMouseUp(where, buttons);
    }
    return kMouseEventHandled;
}

CDelXKickButtonWithFilters::CDelXKickButtonWithFilters(const CDelXKickButtonWithFilters& other)
    : CDelXKickButton(other)
{
    // The bitmaps are shared, not cloned. The copy needs references of its own because its
    // destructor gives one back for each.
    replaceShared(disabledOverlay, other.disabledOverlay);
    replaceShared(selectionOverlay, other.selectionOverlay);
}

CDelXKickButtonWithFilters::~CDelXKickButtonWithFilters()
{
    if (disabledOverlay)
        disabledOverlay->forget();
    if (selectionOverlay)
        selectionOverlay->forget();
}

void CDelXKickButtonWithFilters::setDisabledOverlay(CBitmap* image)
{
    if (replaceShared(disabledOverlay, image))
        invalid();
}

void CDelXKickButtonWithFilters::setSelectionOverlay(CBitmap* image)
{
    if (replaceShared(selectionOverlay, image))
        invalid();
}

void CDelXKickButtonWithFilters::draw(CDrawContext* context)
{
    // Paint order is key, disabled overlay, selection overlay, so the selection lies on top.
    CKickButton::draw(context);
    if (disabledOverlay)
        disabledOverlay->draw(context, size);
    if (selectionOverlay)
        selectionOverlay->draw(context, size);
    setDirty(false);
}

CHSizeHotspot::CHSizeHotspot(const CRect& rect, CPreviewKeyboard* keyboard) : CView(rect), keyboard(keyboard)
{
    setTransparency(true);
}

CMouseEventResult CHSizeHotspot::onMouseEntered(CPoint&, const CButtonState& buttons)
{
    // Shift is sampled on entry only; onMouseMoved works from this stored state and ignores its
    // own buttons.
    shiftHeld = (buttons & kShift) != 0;
    editorviews::setFrameCursor(this, shiftHeld ? kCursorHSize : kCursorDefault);
    return kMouseEventHandled;
}

CMouseEventResult CHSizeHotspot::onMouseMoved(CPoint&, const CButtonState&)
{
    if (shiftHeld)
        editorviews::setFrameCursor(this, kCursorHSize);
    return kMouseEventHandled;
}

CMouseEventResult CHSizeHotspot::onMouseExited(CPoint&, const CButtonState&)
{
    editorviews::setFrameCursor(this, kCursorDefault);
    shiftHeld = false;
    return kMouseEventHandled;
}
