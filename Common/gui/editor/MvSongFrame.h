// The frame of the song editor's window: presses tracked one at a time with
// button chords swallowed, the editor's frame-level hooks asked before and
// after the views (mouse, right click, keys, drag leave), the hover tooltip
// hidden by the wheel, and custom cursors made from skin images.
#pragma once

#include <cstdint>

#include "gui/widgets/BitmapCache.h"
#include "gui/editor/CDropFrame.h"
#include "platform/vstgui/view/IMouseObserver.h"

namespace VSTGUI {
class CBitmap;
}

// What the frame asks of its editor; every hook answers "not taken" unless
// the editor takes the event.
class SongFrameHooks
{
public:
    virtual ~SongFrameHooks() = default;
    // A press before any view sees it; handled (1 or 3) takes it.
    virtual VSTGUI::CMouseEventResult onFrameMouseDown(const VSTGUI::CPoint& /*where*/,
                                                       const VSTGUI::CButtonState& /*buttons*/)
    {
        return VSTGUI::kMouseEventNotHandled;
    }
    // A right click that no view took, on no control.
    virtual VSTGUI::CMouseEventResult onFrameRightClick(const VSTGUI::CPoint& /*where*/,
                                                        const VSTGUI::CButtonState& /*buttons*/)
    {
        return VSTGUI::kMouseEventNotHandled;
    }
    virtual void onFrameDragLeave() {}
    // Keys: the first hook before the views, the second after them; 1 taken, -1 not.
    virtual int32_t onFrameKeyDown(VstKeyCode& /*key*/) { return -1; }
    virtual int32_t onFrameKeyDownLate(VstKeyCode& /*key*/) { return -1; }
    virtual int32_t onFrameKeyUp(VstKeyCode& /*key*/) { return -1; }
};

class MvSongFrame : public CDropFrame
{
public:
    // Hot spots of the custom cursors (skin image ids 1001 to 1010): on the
    // right edge, in the middle, else on the left edge; always at the top.
    static constexpr int32_t kFirstCursorId = 1001;
    static constexpr int32_t kLastCursorId = 1010;

    MvSongFrame(const VSTGUI::CRect& size, void* systemWindow, VSTGUI::VSTGUIEditorInterface* editor,
                SongFrameHooks* hooks);
    ~MvSongFrame() override;

    // Told of a press that the editor's frame hook took.
    void setPressObserver(VSTGUI::IMouseObserver* observer) { pressObserver = observer; }

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;
    void onDragLeave(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;

    // A standard cursor; any custom cursor is dropped.
    void setStandardCursor(VSTGUI::CCursorType type);
    // The skin image with that id as the cursor (black pixels transparent);
    // false, the cursor unchanged, when the image cannot be loaded.
    bool setCustomCursor(int32_t id);
    static VSTGUI::CPoint cursorHotSpot(int32_t id, int width);
    // Passed to the window system only when it changes.
    void showCursor(bool visible);

    bool isPressActive() const { return pressActive; }
    // The system's file drag swallowed the release of the press that started it.
    void endPress()
    {
        pressActive = false;
        heldButtons = 0;
    }
    bool isCursorShown() const { return cursorShown; }
    int32_t getCustomCursorId() const { return customCursorId; }
    VSTGUI::CBitmap* getCustomCursor() const { return customCursor; }
    const VSTGUI::CPoint& getLastMousePoint() const { return lastMousePoint; }

    // Presses of more than one button at once (or one button while the
    // other is held) that the frame swallows.
    static bool isChord(VSTGUI::CButtonState buttons, VSTGUI::CButtonState held);
    static bool isRightClick(VSTGUI::CButtonState buttons);

    CLASS_METHODS_NOCOPY(MvSongFrame, CDropFrame)

private:
    SongFrameHooks* hooks;                              // the editor; not owned
    VSTGUI::IMouseObserver* pressObserver = nullptr;    // not owned
    bool pressActive = false;
    VSTGUI::CButtonState heldButtons = 0;
    bool cursorShown = true;
    int32_t customCursorId = -1;
    VSTGUI::CBitmap* customCursor = nullptr;   // one reference
    VSTGUI::CPoint lastMousePoint;
    BitmapCache cursorImages;
};
