/*
 * Puts the editor's hooks around the normal view dispatch. A press goes through the chord test,
 * the editor's first hook and the views, and a right click left over goes to a second hook;
 * pressActive and heldButtons carry the press on to its release. Key presses pass hook, views and
 * late hook until one answers 1. The custom cursor is a masked copy of a skin image, held by one
 * reference until another cursor replaces it.
 */
#include "gui/editor/MvSongFrame.h"

#include <cairo.h>
#include <cstring>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CControl.h"
#include "foundation/Log.h"

using namespace VSTGUI;

namespace {

constexpr CButtonState kMouseButtons = kLButton | kMButton | kRButton;

// A copy of the image whose black pixels are transparent (a cursor's mask).
CBitmap* cursorPicture(CBitmap* image)
{
    cairo_surface_t* source = image ? image->getSurface() : nullptr;
    if (!source)
        return nullptr;
    auto* cursor = new CBitmap(image->getWidth(), image->getHeight());
    cairo_surface_t* target = cursor->getSurface();
    if (!target) {
        cursor->forget();
        return nullptr;
    }
    // Cairo may still have drawing pending, so both surfaces are flushed before their memory is
    // touched directly, and the target is marked dirty after the writing.
    cairo_surface_flush(source);
    cairo_surface_flush(target);
    const int width = image->getWidth();
    const int height = image->getHeight();
    const unsigned char* in = cairo_image_surface_get_data(source);
    unsigned char* out = cairo_image_surface_get_data(target);
    const int inStride = cairo_image_surface_get_stride(source);
    const int outStride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < height; ++y) {
        // Rows are found by each surface's own stride in bytes, which can be larger than width *
        // 4.
        const auto* from = reinterpret_cast<const uint32_t*>(in + size_t(y) * size_t(inStride));
        auto* to = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(outStride));
        // The alpha byte is left out of the test: 0xff000000 becomes 0, while 0xff000001 is copied
        // as it is.
        for (int x = 0; x < width; ++x)
            to[x] = (from[x] & 0x00ffffffu) == 0 ? 0u : from[x];   // premultiplied ARGB: black → nothing
    }
    cairo_surface_mark_dirty(target);
    return cursor;
}

}  // namespace

MvSongFrame::MvSongFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor, SongFrameHooks* hooks)
    : CDropFrame(size, systemWindow, editor), hooks(hooks)
{
}

MvSongFrame::~MvSongFrame()
{
    if (customCursor)
        customCursor->forget();
}

bool MvSongFrame::isChord(CButtonState buttons, CButtonState held)
{
    const CButtonState pressed = buttons & kMouseButtons;
    const bool left = pressed & kLButton;
    const bool middle = pressed & kMButton;
    const bool right = pressed & kRButton;
    if ((middle && right) || (left && middle) || (left && right))
        return true;
    // Catches the second button arriving alone: a left press has one bit in buttons, but with
    // right in held it is still a chord. A held middle button does not count here.
    return (pressed == kLButton && (held & kRButton)) || (pressed == kRButton && (held & kLButton));
}

bool MvSongFrame::isRightClick(CButtonState buttons)
{
    const CButtonState pressed = buttons & kMouseButtons;
    // A left press with the kApple modifier counts as a right click too.
    return pressed == kRButton || (pressed == kLButton && (buttons & kApple));
}

CMouseEventResult MvSongFrame::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A press that arrives while another is still tracked is handled as that one's release and
    // starts no press of its own.
    if (pressActive)
        return onMouseUp(where, buttons);
    // Returns before heldButtons changes, so a swallowed chord leaves no state behind.
    if (isChord(buttons, heldButtons))
        return kMouseEventHandled;
    heldButtons |= buttons & kMouseButtons;
    lastMousePoint = where;
    if (hooks) {
        const CMouseEventResult taken = hooks->onFrameMouseDown(where, buttons);
        if (taken == kMouseEventHandled || taken == kMouseDownEventHandledButDontNeedMovedOrUpEvents) {
            if (pressObserver)
                pressObserver->onMouseDown(this, where, buttons);
            // The hook took the press whole: pressActive stays false and both accepted answers
            // become the one that asks for no moves or release.
            heldButtons = 0;
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
    }
    CMouseEventResult result = CDropFrame::onMouseDown(where, buttons);
    // A control under the pointer keeps the right-click hook from being asked, even when that
    // control declined the press.
    if (result == kMouseEventNotHandled && hooks && isRightClick(buttons)
        && !dynamic_cast<CControl*>(getViewAt(where, true, true)))
        result = hooks->onFrameRightClick(where, buttons);
    // A press nobody handled is tracked as well, so its release still reaches the views.
    if (result != kMouseDownEventHandledButDontNeedMovedOrUpEvents)
        pressActive = true;
    else
        heldButtons = 0;
    return result;
}

CMouseEventResult MvSongFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    pressActive = false;
    const CButtonState held = heldButtons;
    heldButtons = 0;
    // The button being released is taken out of held first. Left down and left up leaves 0, no
    // chord; right up while left is held leaves left, so the release is swallowed. The state above
    // is cleared in both cases.
    if (isChord(buttons, held & ~(buttons & kMouseButtons)))
        return kMouseEventHandled;
    return CDropFrame::onMouseUp(where, buttons);
}

CMouseEventResult MvSongFrame::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    lastMousePoint = where;
    return CDropFrame::onMouseMoved(where, buttons);
}

bool MvSongFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                          const CButtonState& buttons)
{
    hideTooltip();
    return CDropFrame::onWheel(where, axis, distance, buttons);
}

bool MvSongFrame::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    // Goes through the other overload as vertical scrolling, so the tooltip is hidden on this path
    // too.
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

void MvSongFrame::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    setStandardCursor(kCursorDefault);
    CDropFrame::onDragLeave(drag, where);
    if (hooks)
        hooks->onFrameDragLeave();
}

int32_t MvSongFrame::onKeyDown(VstKeyCode& keyCode)
{
    if (hooks && hooks->onFrameKeyDown(keyCode) == 1)
        return 1;
    // The focus view, the modal view, then Tab moving the focus.
    if (CDropFrame::onKeyDown(keyCode) == 1)
        return 1;
    return hooks ? hooks->onFrameKeyDownLate(keyCode) : -1;
}

int32_t MvSongFrame::onKeyUp(VstKeyCode& keyCode)
{
    // Unlike a key press, a release reaches both the views and the hook, whoever takes it; 1 from
    // either one wins.
    const int32_t result = CDropFrame::onKeyUp(keyCode);
    const int32_t hooked = hooks ? hooks->onFrameKeyUp(keyCode) : -1;
    return result == 1 ? 1 : hooked;
}

void MvSongFrame::setStandardCursor(CCursorType type)
{
    if (customCursor)
        customCursor->forget();
    customCursor = nullptr;
    // With the id reset, the next setCustomCursor builds its picture again, even for the same id.
    customCursorId = -1;
    setCursor(type);
}

CPoint MvSongFrame::cursorHotSpot(int32_t id, int width)
{
    // For a picture 32 wide, id 1005 gives (32, 0), 1007 gives (16, 0) and 1001 gives (0, 0).
    switch (id) {
    case 1002:
    case 1005:
    case 1006: return CPoint(width, 0);
    case 1004:
    case 1007:
    case 1008: return CPoint(width / 2, 0);
    default: return CPoint(0, 0);
    }
}

bool MvSongFrame::setCustomCursor(int32_t id)
{
    if (id == customCursorId && customCursor)
        return setCursor(customCursor, cursorHotSpot(id, customCursor->getWidth()));
    // The new picture is made before the old one is released, so a failed load leaves the current
    // cursor intact. Its reference passes to customCursor.
    CBitmap* picture = cursorPicture(cursorImages.getById(id));
    if (!picture) {
        logDebug("No cursor image %d\n", int(id));
        return false;
    }
    if (customCursor)
        customCursor->forget();
    customCursor = picture;
    customCursorId = id;
    return setCursor(customCursor, cursorHotSpot(id, customCursor->getWidth()));
}

void MvSongFrame::showCursor(bool visible)
{
    if (visible == cursorShown)
        return;
    cursorShown = visible;
    setCursorVisible(visible);
}
