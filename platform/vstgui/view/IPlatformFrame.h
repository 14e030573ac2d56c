// What a frame needs of the window system, and what the window system tells
// the frame. A backend (the headless one of the tests, the X11 one of the
// program) installs a factory; every frame created afterwards gets a
// platform frame from it. Without a factory a frame draws nowhere and answers
// every service with "not done".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/vst2/AEffEditor.h"
#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/draw/CRect.h"
#include "platform/vstgui/view/ViewTypes.h"

namespace VSTGUI {

class CBitmap;
class CDragContainer;
class CDrawContext;
class CFileSelector;
class COptionMenu;

// The entry a pop-up menu answered with: the (sub)menu and the index in it;
// no menu when the user cancelled.
struct PopupChoice
{
    COptionMenu* menu = nullptr;
    int32_t index = -1;
};

// Drop effects of a file dragged out of the window.
enum DragEffect : int32_t
{
    kDragEffectNone = 0,
    kDragEffectCopy = 1,
    kDragEffectMove = 2,
};

class IPlatformFrame
{
public:
    virtual ~IPlatformFrame() = default;

    // Milliseconds of a clock that wraps at 2^32 (compare differences).
    virtual uint32_t getTicks() const = 0;
    virtual bool isGUIThread() const = 0;
    // The window the frame lives in (the host's window handle).
    virtual void* getParentWindow() const = 0;

    // The rectangle (frame space) needs painting: the backend calls the frame's
    // platformDrawRect for it, now or soon.
    virtual void invalidRect(const CRect& rect) = 0;
    virtual bool setSize(const CRect& size) = 0;

    virtual void setCursor(CCursorType type) = 0;
    // A cursor made from a picture with its hot spot; false when it could not be made.
    virtual bool setImageCursor(CBitmap* image, const CPoint& hotSpot) = 0;
    virtual void setCursorVisible(bool visible) = 0;

    // Shows the menu at a point of the frame and waits for the choice.
    virtual PopupChoice popupMenu(COptionMenu* menu, const CPoint& where) = 0;
    // Runs the dialog the selector describes and waits; true when the user
    // chose, with the chosen paths stored in the selector.
    virtual bool runFileSelector(CFileSelector& selector) = 0;

    virtual bool setClipboardText(std::string_view text) = 0;
    virtual std::string getClipboardText() = 0;
    // Drags one file out of the window until it is dropped or given up;
    // answers the drop effect.
    virtual int32_t doDragFile(std::string_view path) = 0;

    // Opens a file, folder or web address in its program.
    virtual bool openUrl(std::string_view target, std::string_view workingFolder) = 0;
    // Shows the file selected in the file manager.
    virtual bool revealInFileManager(std::string_view path) = 0;

    // Handles what the window system queued for the window (input, exposure,
    // requests of other programs); the frame's idle calls it first.
    virtual void processEvents() {}

    // A text field opened for typing (true) or closed (false): the window
    // takes the keyboard and the input method while one is open, and gives
    // them back when it closes.
    virtual void setTextInputActive(bool /*active*/) {}
};

// The frame's side: what the backend reports. Points are in frame space.
class IPlatformFrameCallback
{
public:
    virtual void platformDrawRect(CDrawContext* context, const CRect& rect) = 0;
    virtual CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) = 0;
    // The pointer left the window.
    virtual CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) = 0;
    virtual bool platformOnWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                 const CButtonState& buttons) = 0;
    virtual bool platformOnKeyDown(VstKeyCode& keyCode) = 0;
    virtual bool platformOnKeyUp(VstKeyCode& keyCode) = 0;
    virtual void platformOnDragEnter(CDragContainer* drag, const CPoint& where) = 0;
    virtual void platformOnDragMove(CDragContainer* drag, const CPoint& where) = 0;
    virtual void platformOnDragLeave(CDragContainer* drag, const CPoint& where) = 0;
    virtual bool platformOnDrop(CDragContainer* drag, const CPoint& where) = 0;

protected:
    ~IPlatformFrameCallback() = default;
};

// Makes the platform frame of a new frame (size in pixels, the host's window).
using PlatformFrameFactory =
    std::function<IPlatformFrame*(IPlatformFrameCallback* frame, const CRect& size, void* parentWindow)>;
void setPlatformFrameFactory(PlatformFrameFactory factory);
IPlatformFrame* createPlatformFrame(IPlatformFrameCallback* frame, const CRect& size, void* parentWindow);

// The kit's millisecond clock (timers, animations): the installed source, or
// a steady clock. Wraps at 2^32.
void setPlatformTicksSource(std::function<uint32_t()> source);
uint32_t getPlatformTicks();

// True when the clock has reached due on a wrapping millisecond clock (the two
// lie less than 2^31 ms apart).
constexpr bool ticksReached(uint32_t now, uint32_t due)
{
    return static_cast<int32_t>(now - due) >= 0;
}

}  // namespace VSTGUI
