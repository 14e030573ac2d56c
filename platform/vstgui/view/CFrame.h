// The root of a window's view tree, over the window system's platform frame.
//
// The frame routes the mouse (a press to the topmost view that takes it,
// then the moves and the release to that view while the button is held;
// entered and exited always to the views under the pointer), the wheel,
// the keys (focus view, then modal view, then Tab to walk the focus) and
// drops; it keeps one modal view, the focus, the hover tooltip, the dirty
// region and the animator, and drives them from idle.
//
// Threads: the frame and its views belong to the thread that created it.
// Other threads post work with post() or through getPostQueue(); idle runs it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/vstgui/view/CViewContainer.h"
#include "platform/vstgui/view/IMouseObserver.h"
#include "platform/vstgui/view/IPlatformFrame.h"
#include "platform/vstgui/view/PostQueue.h"
#include "platform/vstgui/view/VSTGUIEditorInterface.h"

namespace VSTGUI {

namespace Animation {
class Animator;
}

class CFrame : public CViewContainer, public IPlatformFrameCallback
{
public:
    // Hover tooltips: shown after the pointer rested this long, kept this long.
    static constexpr uint32_t kDefaultTooltipDelay = 1000;         // ms
    static constexpr uint32_t kDefaultTooltipDisplayTime = 5000;   // ms
    static constexpr uint32_t kDefaultDoubleClickTime = 400;       // ms
    // Two presses this close (pixels, each axis) count as the same point.
    static constexpr int kDoubleClickDistance = 2;

    // The frame covers size's width and height from 0, 0, inside the host's
    // window systemWindow; editor answers the knob mode and hears of edits.
    CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);
    ~CFrame() override;
    CFrame(const CFrame&) = delete;

    // --- idle and time ----------------------------------------------------------
    // Runs posted work, due timers, animations, tooltips and repaints the dirty
    // region. A call from inside idle asks for one more pass instead.
    virtual void idle();
    // Long mouse operations call this to keep idle work going: the editor's
    // (the host's idle), then the frame's.
    void doIdleStuff();
    uint32_t getTicks() const;
    bool isGUIThread() const;
    // Runs the work on the GUI thread at the next idle; false once the frame
    // is gone. Any thread but the audio thread.
    bool post(std::function<void()> work) { return postQueue->post(std::move(work)); }
    std::shared_ptr<PostQueue> getPostQueue() const { return postQueue; }

    // --- modal view and focus --------------------------------------------------------
    // Makes the view (added to the frame when it is not a child yet) the only
    // one that takes the mouse and keys; null takes the modal view out of the
    // frame without releasing it. False when another modal view is shown.
    bool setModalView(CView* view);
    CView* getModalView() const { return modalView; }
    // Moves the focus: the old view's looseFocus, then the new view's takeFocus.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }
    // Moves the focus to the next (previous) view that wants it, in tree
    // order, within the modal view while one is shown.
    bool advanceNextFocusView(CView* oldFocus, bool reverse = false);

    // --- mouse ---------------------------------------------------------------------
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    // The last pointer position (frame space) and button state.
    bool getCurrentMouseLocation(CPoint& where) const;
    CButtonState getCurrentMouseButtons() const { return mouseButtons; }
    void setDoubleClickTime(uint32_t milliseconds) { doubleClickTime = milliseconds; }
    uint32_t getDoubleClickTime() const { return doubleClickTime; }
    void registerMouseObserver(IMouseObserver* observer);
    void unregisterMouseObserver(IMouseObserver* observer);
    // The one observer (null for none).
    void setMouseObserver(IMouseObserver* observer);

    // --- keys ------------------------------------------------------------------------
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;

    // --- drops -----------------------------------------------------------------------
    void setDropActive(bool state) { dropActive = state; }
    bool isDropActive() const { return dropActive; }
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;

    // --- hover tooltips --------------------------------------------------------------
    void setTooltipsEnabled(bool state);
    bool getTooltipsEnabled() const { return tooltipsEnabled; }
    void setTooltipDelay(uint32_t milliseconds) { tooltipDelay = milliseconds; }
    void setTooltipDisplayTime(uint32_t milliseconds) { tooltipDisplayTime = milliseconds; }
    // Makes the label that shows a tooltip text near the pointer (frame
    // space); the frame adds it on top, takes the mouse off it and releases it
    // when the tooltip hides. Null shows nothing.
    virtual CView* createTooltipLabel(const std::string& text, const CPoint& where);
    void hideTooltip();
    CView* getTooltipLabel() const { return tooltipLabel; }

    // --- window services -----------------------------------------------------------
    void setCursor(CCursorType type);
    bool setCursor(CBitmap* image, const CPoint& hotSpot);
    // Passed to the window system only when it changes.
    void setCursorVisible(bool state);
    bool setClipboardText(std::string_view text);
    std::string getClipboardText();
    // Drags the file out of the window (synchronous); answers the drop effect.
    int32_t doDragFile(std::string_view path);
    // Only web and mail addresses and existing files and folders are opened;
    // anything else is refused with a log line (see ShellTargets.h).
    bool openUrl(std::string_view target, std::string_view workingFolder = {});
    bool revealInFileManager(std::string_view path);
    void* getSystemWindow() const { return systemWindow; }
    IPlatformFrame* getPlatformFrame() const { return platform.get(); }
    VSTGUIEditorInterface* getEditor() const { return editor; }
    int32_t getKnobMode() const;
    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);
    // Resizes the frame and the window; children follow their autosize bits.
    bool setSize(int width, int height);
    Animation::Animator* getAnimator();

    // --- repainting ------------------------------------------------------------------
    // Adds the rectangle (frame space) to the region repainted at the next idle.
    void invalidate(const CRect& rect);
    void invalidChildRect(const CRect& rect) override;
    void invalid() override { invalidate(size); }
    // The region waiting for the next idle.
    const std::vector<CRect>& getDirtyRegion() const { return dirtyRegion; }
    // Paints the dirty views and region now: the window system's modal loops
    // (a file dialog) call it, also while they run inside idle work.
    void repaintDirty();

    // --- told by the tree ----------------------------------------------------------------
    // A view left the tree: the frame forgets every pointer to it.
    void onViewRemoved(CView* view);
    void onViewHidden(CView* view);

    // --- IPlatformFrameCallback ------------------------------------------------------------
    void platformDrawRect(CDrawContext* context, const CRect& rect) override;
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool platformOnWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons) override;
    bool platformOnKeyDown(VstKeyCode& keyCode) override;
    bool platformOnKeyUp(VstKeyCode& keyCode) override;
    void platformOnDragEnter(CDragContainer* drag, const CPoint& where) override;
    void platformOnDragMove(CDragContainer* drag, const CPoint& where) override;
    void platformOnDragLeave(CDragContainer* drag, const CPoint& where) override;
    bool platformOnDrop(CDragContainer* drag, const CPoint& where) override;

    CLASS_METHODS_NOCOPY(CFrame, CViewContainer)

private:
    // The views under the pointer, outermost first; entered and exited go to
    // the views that join or leave it.
    void updateMouseOverChain(const CPoint& where, const CButtonState& buttons);
    std::vector<CView*> viewsUnder(const CPoint& where) const;
    void updateTooltipHover(const CPoint& where);
    void updateTooltip(uint32_t now);
    void flushDirtyRegion();
    bool isInModalTree(const CView* view) const;
    // Tells the platform whether the focus view types text now.
    void updateTextInput();
    // The modal view is shown, takes the mouse and is hit at where.
    bool modalTakes(const CPoint& where, const CButtonState& buttons) const;

    void* systemWindow;
    VSTGUIEditorInterface* editor;
    std::unique_ptr<IPlatformFrame> platform;
    std::shared_ptr<PostQueue> postQueue;
    Animation::Animator* animator = nullptr;

    CView* modalView = nullptr;
    CView* focusView = nullptr;
    bool focusTaken = false;        // the focus view has had its takeFocus
    bool textInputActive = false;   // what the platform was last told
    uint32_t focusChanges = 0;

    std::vector<IMouseObserver*> mouseObservers;
    std::vector<CView*> mouseOverChain;
    CPoint mousePosition;
    bool mouseInside = false;
    CButtonState mouseButtons = 0;
    bool pressActive = false;       // a press is held: moves and release go to the pressed view only
    uint32_t doubleClickTime = kDefaultDoubleClickTime;
    bool lastPressValid = false;
    uint32_t lastPressTime = 0;
    CPoint lastPressPoint;
    CButtonState lastPressButton = 0;

    bool tooltipsEnabled = false;
    uint32_t tooltipDelay = kDefaultTooltipDelay;
    uint32_t tooltipDisplayTime = kDefaultTooltipDisplayTime;
    CView* tooltipSource = nullptr;  // the view whose text the hover shows
    CView* tooltipLabel = nullptr;
    uint32_t hoverStart = 0;
    uint32_t tooltipShownAt = 0;
    bool tooltipDone = false;        // shown and hidden: not again until the pointer moves on

    bool dropActive = true;
    bool cursorVisible = true;
    bool inIdle = false;
    bool idleRequested = false;
    std::vector<CRect> dirtyRegion;
};

}  // namespace VSTGUI
