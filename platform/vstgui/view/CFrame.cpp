/*
 * Roots the view tree in a platform window. Window events enter through the platformOn... methods,
 * which guard the frame for the length of the call and pass on to the matching handlers; mouse and
 * drag events then go to the modal view while one is set, otherwise through the container's
 * routing, and keys go to the focus view first. Focus, modal view, hover chain and tooltip are
 * plain pointers into the tree, so onViewRemoved must clear them as views leave. Areas to repaint
 * collect in a list that idle or repaintDirty hands to the platform.
 */
#include "platform/vstgui/view/CFrame.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CDragContainer.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "platform/vstgui/view/CVSTGUITimer.h"
#include "platform/vstgui/draw/FontRegistry.h"
#include "foundation/Log.h"
#include "platform/vstgui/view/ShellTargets.h"
#include "platform/vst2/VstKeyCodes.h"

namespace VSTGUI {

// --- platform factory and clock ---------------------------------------------------------

namespace {

// Built on first use, so a backend can install its factory while other globals are still being
// constructed.
PlatformFrameFactory& frameFactory()
{
    static PlatformFrameFactory factory;
    return factory;
}

std::function<uint32_t()>& ticksSource()
{
    static std::function<uint32_t()> source;
    return source;
}

uint32_t steadyTicks()
{
    using namespace std::chrono;
    // The cut to 32 bits makes the clock wrap after about 49.7 days, so times are compared by
    // their unsigned difference and not by which is larger.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The platform of a frame made while no backend is installed: no window, a
// steady clock, the creating thread as GUI thread, every service refused.
class DetachedPlatformFrame final : public IPlatformFrame
{
public:
    explicit DetachedPlatformFrame(void* parent) : parent(parent) {}
    // Goes through getPlatformTicks, so an installed ticks source drives frames without a window
    // as well.
    uint32_t getTicks() const override { return getPlatformTicks(); }
    bool isGUIThread() const override { return std::this_thread::get_id() == owner; }
    void* getParentWindow() const override { return parent; }
    void invalidRect(const CRect&) override {}
    // Answers true so that CFrame::setSize goes on to resize the view tree although there is no
    // window to follow.
    bool setSize(const CRect&) override { return true; }
    void setCursor(CCursorType) override {}
    bool setImageCursor(CBitmap*, const CPoint&) override { return false; }
    void setCursorVisible(bool) override {}
    PopupChoice popupMenu(COptionMenu*, const CPoint&) override { return {}; }
    bool runFileSelector(CFileSelector&) override { return false; }
    bool setClipboardText(std::string_view) override { return false; }
    std::string getClipboardText() override { return {}; }
    int32_t doDragFile(std::string_view) override { return kDragEffectNone; }
    bool openUrl(std::string_view, std::string_view) override { return false; }
    bool revealInFileManager(std::string_view) override { return false; }

private:
    void* parent;
    std::thread::id owner = std::this_thread::get_id();
};

CRect normalised(const CRect& rect)
{
    // Drops the position and turns negative extents positive: left 10, top 10, right 4, bottom 30
    // becomes 0, 0, 6, 20.
    return CRect(0, 0, std::abs(rect.width()), std::abs(rect.height()));
}

}  // namespace

void setPlatformFrameFactory(PlatformFrameFactory factory)
{
    frameFactory() = std::move(factory);
}

IPlatformFrame* createPlatformFrame(IPlatformFrameCallback* frame, const CRect& size, void* parentWindow)
{
    // Calling an empty std::function would throw; the null answer makes the constructor fall back
    // to the detached platform.
    if (frameFactory())
        return frameFactory()(frame, size, parentWindow);
    return nullptr;
}

void setPlatformTicksSource(std::function<uint32_t()> source)
{
    ticksSource() = std::move(source);
}

uint32_t getPlatformTicks()
{
    return ticksSource() ? ticksSource()() : steadyTicks();
}

// --- the frame ----------------------------------------------------------------------------

CFrame::CFrame(const CRect& frameSize, void* systemWindow, VSTGUIEditorInterface* editor)
    : CViewContainer(normalised(frameSize))
    , systemWindow(systemWindow)
    , editor(editor)
    , postQueue(std::make_shared<PostQueue>())
{
    // The frame is the root, so no parent will attach it: it names itself as its frame. Both
    // fields are set before the platform is made, because the factory receives this frame as its
    // callback.
    parentFrame = this;
    attachedFlag = true;
    platform.reset(createPlatformFrame(this, size, systemWindow));
    // From here on platform is set until the destructor's last step, which is why the services
    // below call it without a test.
    if (!platform)
        platform = std::make_unique<DetachedPlatformFrame>(systemWindow);
}

CFrame::~CFrame()
{
    // Views guard the frame while it tears them down (a text field open for
    // typing commits and tells the frame): the count must not reach zero twice.
    remember();
    postQueue->close();
    // Tooltip and focus go while the tree still stands: the label is removed through its parent,
    // and the focus view may still commit what was typed.
    hideTooltip();
    setFocusView(nullptr);
    if (modalView)
        modalView = nullptr;
    delete animator;
    // Nulled as well as deleted: onViewRemoved tests this pointer, and views are still to be
    // removed below.
    animator = nullptr;
    mouseObservers.clear();
    removeAll(true);
    mouseOverChain.clear();
    // Goes last, since views being torn down can still reach the platform through the frame.
    platform.reset();
}

// --- idle and time ------------------------------------------------------------------------

uint32_t CFrame::getTicks() const
{
    return platform->getTicks();
}

bool CFrame::isGUIThread() const
{
    return platform->isGUIThread();
}

void CFrame::idle()
{
    // A call from inside the loop, such as from posted work or a timer, does not recurse; it asks
    // the running loop for one more round.
    if (inIdle) {
        idleRequested = true;
        return;
    }
    if (!isGUIThread()) {
        logError("CFrame::idle called off the GUI thread: ignored\n");
        return;
    }
    ViewCallGuard keepFrame(this);   // posted work may close the window
    // Input first: what it changes is painted in the same pass.
    platform->processEvents();
    // Set after the events are processed, so an idle call made by an input handler runs a full
    // pass at once instead of being put off.
    inIdle = true;
    do {
        // Cleared at the start of the round, so a request made during the round is still seen by
        // the loop's condition.
        idleRequested = false;
        postQueue->drain();
        CVSTGUITimer::fireDueTimers();
        // Read after queued work and timers, and shared by animations and tooltip so that both see
        // the same moment in this round.
        const uint32_t now = getTicks();
        if (animator)
            animator->onTick(now);
        updateTooltip(now);
        // These two come last: changes made by the work, timers, animations and tooltip above
        // become rectangles here and reach the platform in the same round.
        invalidateDirtyViews();
        flushDirtyRegion();
    } while (idleRequested);
    inIdle = false;
}

void CFrame::doIdleStuff()
{
    if (editor)
        editor->doIdleStuff();
    idle();
}

// --- repainting ------------------------------------------------------------------------------

void CFrame::invalidate(const CRect& rect)
{
    CRect area = rect;
    // Clipped to the frame, so an area wholly outside leaves no entry.
    if (!area.intersect(size))
        return;
    for (CRect& dirty : dirtyRegion) {
        // The grown piece is not compared with the rest of the list, so pieces may come to overlap
        // each other.
        if (dirty.rectOverlap(area)) {
            dirty.unite(area);
            return;
        }
    }
    // Beyond a handful of pieces one rectangle over all of them is cheaper.
    constexpr size_t kMaxPieces = 16;
    // With 16 pieces held, a seventeenth that touches none of them collapses the list into one
    // rectangle, and collecting goes on from there.
    if (dirtyRegion.size() >= kMaxPieces) {
        CRect all = area;
        for (const CRect& dirty : dirtyRegion)
            all.unite(dirty);
        dirtyRegion.assign(1, all);
        return;
    }
    dirtyRegion.push_back(area);
}

void CFrame::repaintDirty()
{
    if (!isGUIThread())
        return;
    ViewCallGuard keepFrame(this);
    invalidateDirtyViews();
    flushDirtyRegion();
}

void CFrame::invalidChildRect(const CRect& rect)
{
    invalidate(rect);
}

void CFrame::flushDirtyRegion()
{
    std::vector<CRect> region;
    // The list is emptied before the platform is called: an area invalidated during these calls
    // lands in the fresh list and does not disturb the loop.
    region.swap(dirtyRegion);
    for (const CRect& rect : region)
        platform->invalidRect(rect);
}

void CFrame::platformDrawRect(CDrawContext* context, const CRect& rect)
{
    if (!context)
        return;
    // Offset, clip and alpha are set anew, so nothing left in the context by an earlier drawing
    // shifts, cuts or fades this one.
    context->setOffset(CPoint());
    context->setClipRect(rect);
    context->setGlobalAlpha(1.f);
    drawRect(context, rect);
    context->flush();
}

// --- modal view and focus ----------------------------------------------------------------------

bool CFrame::isInModalTree(const CView* view) const
{
    // With no modal view there is no restriction, so any view counts as inside.
    if (!modalView)
        return true;
    for (const CView* v = view; v; v = v->getParentView()) {
        if (v == modalView)
            return true;
    }
    return false;
}

bool CFrame::modalTakes(const CPoint& where, const CButtonState& buttons) const
{
    // A hidden or mouse-disabled modal view takes nothing, yet it still shuts out the views behind
    // it: the mouse handlers stop when this answers false.
    return modalView && modalView->isVisible() && modalView->getMouseEnabled() && modalView->hitTest(where, buttons);
}

bool CFrame::setModalView(CView* view)
{
    if (!checkGUIThread("setModalView"))
        return false;
    // One modal view at a time: the current one must be ended with null before another is set, and
    // setting the same view again is refused too.
    if (view && modalView)
        return false;
    if (!view) {
        if (CView* old = modalView) {
            // Cleared before the removal, so whatever runs while the view leaves the tree already
            // finds no modal view.
            modalView = nullptr;
            removeView(old, false);
        }
        return true;
    }
    // A view that is already a direct child of the frame is used where it is; any other must first
    // be added.
    if (view->getParentView() != this && !addView(view))
        return false;
    modalView = view;
    hideTooltip();
    // Must follow the assignment of modalView, which isInModalTree tests against. Focus inside the
    // new modal view is kept.
    if (focusView && !isInModalTree(focusView))
        setFocusView(nullptr);
    // A press held outside the modal view ends here.
    if (mouseDownView && mouseDownView != modalView)
        mouseDownView = nullptr;
    view->invalid();
    return true;
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView)
        return;
    if (view && !checkGUIThread("setFocusView"))
        return;
    // Accepts the frame itself or a view somewhere in its tree; for a view outside it,
    // onViewRemoved could not be relied on to clear the pointer.
    if (view && view != this && !isChild(view, true))
        return;
    CView* old = focusView;
    // focusTaken records whether takeFocus was called, so looseFocus goes just to a view that
    // really got the focus.
    const bool oldTaken = focusTaken;
    focusView = view;
    focusTaken = false;
    // The pointer alone cannot show a nested change. Say this call makes change 5 for view B, and
    // the old view's looseFocus moves the focus to C and back to B: focusView is B again but the
    // count is 7, and the inner call has already given B its takeFocus. The comparison below then
    // keeps B from getting it twice.
    const uint32_t change = ++focusChanges;
    if (old && oldTaken) {
        ViewCallGuard guard(old);
        old->looseFocus();
        old->setDirty();
    }
    // The old view's looseFocus may have moved the focus again.
    if (view && focusView == view && focusChanges == change) {
        ViewCallGuard guard(view);
        focusTaken = true;
        view->takeFocus();
        view->setDirty();
    }
    updateTextInput();
}

void CFrame::updateTextInput()
{
    const auto* field = dynamic_cast<const CTextEdit*>(focusView);
    const bool typing = field && focusTaken && field->isOpenForTyping();
    // Runs after focus changes of every kind, so the platform is told just when typing starts or
    // stops.
    if (typing == textInputActive || !platform)
        return;
    textInputActive = typing;
    platform->setTextInputActive(typing);
}

bool CFrame::advanceNextFocusView(CView* oldFocus, bool reverse)
{
    std::vector<CView*> candidates;
    std::function<void(CViewContainer*)> collect = [&](CViewContainer* container) {
        // Walks depth first in child order, a container before its own children. A hidden or
        // mouse-disabled container is skipped with everything inside it.
        for (int32_t i = 0; i < container->getNbViews(); ++i) {
            CView* child = container->getView(i);
            if (!child->isVisible() || !child->getMouseEnabled())
                continue;
            if (child->wantsFocus())
                candidates.push_back(child);
            if (auto* inner = dynamic_cast<CViewContainer*>(child))
                collect(inner);
        }
    };
    if (auto* modalContainer = dynamic_cast<CViewContainer*>(modalView))
        collect(modalContainer);
    else if (modalView) {
        if (modalView->wantsFocus())
            candidates.push_back(modalView);
    } else {
        collect(this);
    }
    if (candidates.empty())
        return false;
    // The order wraps round: with A, B and C, forward from C gives A and reverse from A gives C. A
    // null or unlisted oldFocus starts at the first candidate, or at the last in reverse.
    const auto at = std::find(candidates.begin(), candidates.end(), oldFocus);
    CView* next;
    if (at == candidates.end())
        next = reverse ? candidates.back() : candidates.front();
    else if (reverse)
        next = at == candidates.begin() ? candidates.back() : *(at - 1);
    else
        next = at + 1 == candidates.end() ? candidates.front() : *(at + 1);
    setFocusView(next);
    return true;
}

// --- mouse --------------------------------------------------------------------------------------

bool CFrame::getCurrentMouseLocation(CPoint& where) const
{
    where = mousePosition;
    return mouseInside;
}

void CFrame::registerMouseObserver(IMouseObserver* observer)
{
    // A duplicate would hear each event twice, so a known observer is not added again; null is
    // ignored.
    if (observer && std::find(mouseObservers.begin(), mouseObservers.end(), observer) == mouseObservers.end())
        mouseObservers.push_back(observer);
}

void CFrame::unregisterMouseObserver(IMouseObserver* observer)
{
    mouseObservers.erase(std::remove(mouseObservers.begin(), mouseObservers.end(), observer), mouseObservers.end());
}

void CFrame::setMouseObserver(IMouseObserver* observer)
{
    mouseObservers.clear();
    registerMouseObserver(observer);
}

std::vector<CView*> CFrame::viewsUnder(const CPoint& where) const
{
    std::vector<CView*> chain;
    // With the pointer outside the window the chain is empty, which makes updateMouseOverChain
    // send an exit to the views it still holds.
    if (!mouseInside)
        return chain;
    CPoint p = where;
    CView* view;
    if (modalView) {
        if (!modalTakes(p, -1))
            return chain;
        view = modalView;
    } else {
        view = getViewAt(p, false, true);
    }
    while (view) {
        chain.push_back(view);
        auto* container = dynamic_cast<CViewContainer*>(view);
        if (!container)
            break;
        view = container->getViewAt(p, false, true);
        // Shifted after the lookup: getViewAt takes the point in the coordinates the container
        // itself lies in, while the next level needs it relative to this container's children.
        p -= container->getChildOffset();
    }
    return chain;
}

void CFrame::updateMouseOverChain(const CPoint& where, const CButtonState& buttons)
{
    const std::vector<CView*> now = viewsUnder(where);
    size_t common = 0;
    // Views shared by both chains hear nothing. Going from A, B, C to A, B, D leaves common at 2,
    // so C is exited and D entered.
    while (common < now.size() && common < mouseOverChain.size() && now[common] == mouseOverChain[common])
        ++common;
    const std::vector<CView*> left(mouseOverChain.begin() + static_cast<std::ptrdiff_t>(common), mouseOverChain.end());
    // Stored before any handler runs: if a handler removes a view, onViewRemoved trims this new
    // chain, and the entering loop below checks against it.
    mouseOverChain = now;
    // Exits run from the innermost view outwards, entries further down from the outermost inwards.
    for (auto it = left.rbegin(); it != left.rend(); ++it) {
        CView* view = *it;
        if (!view->isAttached() || view->getFrame() != this)
            continue;
        ViewCallGuard guard(view);
        CPoint p = where;
        view->frameToLocal(p);
        view->onMouseExited(p, buttons);
        // Walks a copy, because an observer may register or unregister from inside its callback
        // and change the list.
        for (IMouseObserver* observer : std::vector<IMouseObserver*>(mouseObservers))
            observer->onMouseExited(view, this);
    }
    for (size_t i = common; i < now.size(); ++i) {
        CView* view = now[i];
        if (std::find(mouseOverChain.begin(), mouseOverChain.end(), view) == mouseOverChain.end())
            continue;   // an exited handler took it out of the tree
        ViewCallGuard guard(view);
        CPoint p = where;
        view->frameToLocal(p);
        view->onMouseEntered(p, buttons);
        for (IMouseObserver* observer : std::vector<IMouseObserver*>(mouseObservers))
            observer->onMouseEntered(view, this);
    }
}

CMouseEventResult CFrame::platformOnMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A double click bit from the platform is dropped; the timing below decides alone.
    CButtonState state = buttons & ~kDoubleClick;
    const uint32_t now = getTicks();
    const CButtonState button = state & kAllMouseButtons;
    // A second press of the same button, soon and near the first, is a double
    // click; a third starts over. The difference is unsigned: it survives the
    // clock's wrap.
    if (lastPressValid && button == lastPressButton && now - lastPressTime <= doubleClickTime
        && std::abs(where.x - lastPressPoint.x) <= kDoubleClickDistance
        && std::abs(where.y - lastPressPoint.y) <= kDoubleClickDistance) {
        state |= kDoubleClick;
        lastPressValid = false;
    } else {
        lastPressValid = true;
        lastPressTime = now;
        lastPressPoint = where;
        lastPressButton = button;
    }
    // A press can come before any move, and viewsUnder finds nothing while the pointer counts as
    // outside.
    mouseInside = true;
    ViewCallGuard keepFrame(this);
    return onMouseDown(where, state);
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    mousePosition = where;
    mouseButtons = buttons;
    // Stays set until the release even if nobody takes the press; with mouseDownView null,
    // onMouseMoved then withholds the moves from the views.
    pressActive = true;
    mouseDownView = nullptr;
    hideTooltip();
    // Keeps the tooltip away after the press until the pointer moves again and updateTooltipHover
    // restarts the wait.
    tooltipDone = true;
    // A press outside the focus view takes the focus away (a text field
    // commits its text).
    if (focusView && !focusView->getFrameRect().pointInside(where))
        setFocusView(nullptr);
    for (IMouseObserver* observer : std::vector<IMouseObserver*>(mouseObservers)) {
        const CMouseEventResult result = observer->onMouseDown(this, where, buttons);
        // An observer that takes the press ends it here: no view sees it and mouseDownView stays
        // null.
        if (result == kMouseEventHandled || result == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
            return result;
    }
    if (modalView) {
        if (!modalTakes(where, buttons))
            return kMouseEventNotHandled;
        CView* target = modalView;
        ViewCallGuard guard(target);
        CPoint p = where;
        const CMouseEventResult result = target->onMouseDown(p, buttons);
        // The handler may have closed the modal view, so it is remembered for the coming moves and
        // release just while it is still the frame's direct child.
        if (result == kMouseEventHandled && target->getParentView() == this)
            mouseDownView = target;
        return result;
    }
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::platformOnMouseUp(CPoint& where, const CButtonState& buttons)
{
    ViewCallGuard keepFrame(this);
    return onMouseUp(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    mousePosition = where;
    mouseButtons = buttons;
    pressActive = false;
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CFrame::platformOnMouseMoved(CPoint& where, const CButtonState& buttons)
{
    mouseInside = true;
    ViewCallGuard keepFrame(this);
    return onMouseMoved(where, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Compared before the position is overwritten: an event repeated at the same spot must not
    // restart the tooltip's wait.
    const bool moved = where != mousePosition;
    mousePosition = where;
    mouseButtons = buttons;
    // Runs during a press too, so views hear enter and exit while a button is held.
    updateMouseOverChain(where, buttons);
    if (moved)
        updateTooltipHover(where);
    if (pressActive) {
        if (!mouseDownView)
            return kMouseEventNotHandled;
        return CViewContainer::onMouseMoved(where, buttons);
    }
    if (modalView) {
        if (!modalTakes(where, buttons))
            return kMouseEventNotHandled;
        CView* target = modalView;
        ViewCallGuard guard(target);
        // Handlers take the point by reference and may change it, so the modal view works on a
        // copy.
        CPoint p = where;
        return target->onMouseMoved(p, buttons);
    }
    return CViewContainer::onMouseMoved(where, buttons);
}

CMouseEventResult CFrame::platformOnMouseExited(CPoint& where, const CButtonState& buttons)
{
    ViewCallGuard keepFrame(this);
    return onMouseExited(where, buttons);
}

CMouseEventResult CFrame::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // Must come before the chain update: with this false the new chain is empty, and the views
    // under the pointer are all exited.
    mouseInside = false;
    updateMouseOverChain(where, buttons);
    hideTooltip();
    tooltipSource = nullptr;
    return kMouseEventHandled;
}

bool CFrame::platformOnWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons)
{
    mouseInside = true;
    ViewCallGuard keepFrame(this);
    return onWheel(where, axis, distance, buttons);
}

bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                     const CButtonState& buttons)
{
    mousePosition = where;
    hideTooltip();
    tooltipDone = true;
    if (modalView) {
        // Unlike a press, the wheel is not hit tested here: it reaches the modal view wherever the
        // pointer stands.
        if (!modalView->isVisible() || !modalView->getMouseEnabled())
            return false;
        CView* target = modalView;
        ViewCallGuard guard(target);
        return target->onWheel(where, axis, distance, buttons);
    }
    return CViewContainer::onWheel(where, axis, distance, buttons);
}

bool CFrame::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

// --- keys ------------------------------------------------------------------------------------

bool CFrame::platformOnKeyDown(VstKeyCode& keyCode)
{
    ViewCallGuard keepFrame(this);
    return onKeyDown(keyCode) == 1;
}

bool CFrame::platformOnKeyUp(VstKeyCode& keyCode)
{
    ViewCallGuard keepFrame(this);
    return onKeyUp(keyCode) == 1;
}

namespace {
// The focus view first, then the modal view, until one uses the key.
int32_t keyToFocusThenModal(CView* focus, CView* const& modal, VstKeyCode& keyCode,
                            int32_t (CView::*handler)(VstKeyCode&))
{
    int32_t result = -1;
    if (focus) {
        ViewCallGuard guard(focus);
        result = (focus->*handler)(keyCode);
    }
    // Just -1 passes the key on; 0 and 1 both end here. modal is a reference to the frame's
    // pointer, so if the focus view's handler closed the modal view, null is read here and not the
    // view that was there before.
    if (result == -1 && modal) {
        CView* target = modal;
        ViewCallGuard guard(target);
        result = (target->*handler)(keyCode);
    }
    return result;
}
}  // namespace

int32_t CFrame::onKeyDown(VstKeyCode& keyCode)
{
    int32_t result = keyToFocusThenModal(focusView, modalView, keyCode, &CView::onKeyDown);
    // Tab moves the focus when neither view used it, so a view can keep the key for itself. With
    // no view to focus the key stays unused.
    if (result == -1 && keyCode.virt == VKEY_TAB)
        result = advanceNextFocusView(focusView, (keyCode.modifier & MODIFIER_SHIFT) != 0) ? 1 : -1;
    return result;
}

int32_t CFrame::onKeyUp(VstKeyCode& keyCode)
{
    return keyToFocusThenModal(focusView, modalView, keyCode, &CView::onKeyUp);
}

// --- drops ---------------------------------------------------------------------------------------

namespace {
// A drag event from the window: nothing while drops are switched off; the
// frame and the drag live until the call is over.
template <typename Result, typename Call>
Result fromPlatform(CFrame* frame, bool dropActive, CDragContainer* drag, Result refused, Call call)
{
    // The caller supplies the answer for switched-off drops, because the result type differs
    // between events.
    if (!dropActive)
        return refused;
    ViewCallGuard keepFrame(frame);
    ViewCallGuard keepDrag(drag);
    return call();
}

// A drag goes to the modal view alone while one is shown.
template <typename Call>
bool toModal(CView* modal, Call call)
{
    // The answer tells whether a modal view was there, not whether it took the drag. The pointer
    // comes by value, so guard and call stay on one view even if the frame's pointer changes
    // meanwhile.
    if (!modal)
        return false;
    ViewCallGuard guard(modal);
    call(modal);
    return true;
}
}  // namespace

void CFrame::platformOnDragEnter(CDragContainer* drag, const CPoint& where)
{
    // The zeros are dummies: the template needs a result, and this event has none to give.
    fromPlatform(this, dropActive, drag, 0, [&] { onDragEnter(drag, where); return 0; });
}

void CFrame::platformOnDragMove(CDragContainer* drag, const CPoint& where)
{
    fromPlatform(this, dropActive, drag, 0, [&] { onDragMove(drag, where); return 0; });
}

void CFrame::platformOnDragLeave(CDragContainer* drag, const CPoint& where)
{
    fromPlatform(this, dropActive, drag, 0, [&] { onDragLeave(drag, where); return 0; });
}

bool CFrame::platformOnDrop(CDragContainer* drag, const CPoint& where)
{
    return fromPlatform(this, dropActive, drag, false, [&] { return onDrop(drag, where); });
}

bool CFrame::onDrop(CDragContainer* drag, const CPoint& where)
{
    bool taken = false;
    // A drop beside the modal view, or one it declines, ends here as not taken and does not fall
    // through to the views behind it.
    if (toModal(modalView, [&](CView* modal) { taken = modal->hitTest(where) && modal->onDrop(drag, where); }))
        return taken;
    return CViewContainer::onDrop(drag, where);
}

void CFrame::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    // Enter, leave and move go to the modal view without a hit test; onDrop is where the position
    // is tested.
    if (!toModal(modalView, [&](CView* modal) { modal->onDragEnter(drag, where); }))
        CViewContainer::onDragEnter(drag, where);
}

void CFrame::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    if (!toModal(modalView, [&](CView* modal) { modal->onDragLeave(drag, where); }))
        CViewContainer::onDragLeave(drag, where);
}

void CFrame::onDragMove(CDragContainer* drag, const CPoint& where)
{
    if (!toModal(modalView, [&](CView* modal) { modal->onDragMove(drag, where); }))
        CViewContainer::onDragMove(drag, where);
}

// --- hover tooltips -----------------------------------------------------------------------------

void CFrame::setTooltipsEnabled(bool state)
{
    tooltipsEnabled = state;
    if (!state)
        hideTooltip();
}

CView* CFrame::createTooltipLabel(const std::string& text, const CPoint& where)
{
    constexpr int kHeight = 16;     // pixels: one line of the small font
    constexpr int kPadding = 10;    // pixels of room around the text
    constexpr int kBelowPointer = 20;
    auto* label = new CTextLabel(CRect(0, 0, 1, kHeight), text.c_str());
    label->setFont(kNormalFontSmall);
    label->setFontColor(kBlackCColor);
    label->setBackColor(MakeCColor(255, 255, 187));
    label->setFrameColor(kBlackCColor);
    // Never wider than the frame. In a frame 300 wide, a text of 90 gives a label of 100, and a
    // pointer at x 250 has its left edge held at 200.
    const int width = std::min(size.width(), measureStringWidth(*kNormalFontSmall, text) + kPadding);
    int top = where.y + kBelowPointer;
    // Moves above the pointer when there is no room below: with the bottom at 200 and the pointer
    // at y 190, 210 + 16 is too low, so the top becomes 174.
    if (top + kHeight > size.bottom)
        top = where.y - kHeight;
    const int left = std::clamp(where.x, 0, std::max(0, size.right - width));
    label->setViewSize(CRect(left, std::max(0, top), left + width, std::max(0, top) + kHeight), false);
    return label;
}

void CFrame::hideTooltip()
{
    CView* label = tooltipLabel;
    if (!label)
        return;
    // Cleared first, so onViewRemoved and any nested hideTooltip find nothing left to do. A label
    // without a parent is owned by nobody else, so its reference is given up directly.
    tooltipLabel = nullptr;
    if (label->getParentView())
        label->getParentView()->removeView(label, true);
    else
        label->forget();
}

void CFrame::updateTooltipHover(const CPoint& /*where*/)
{
    CView* source = nullptr;
    // Searches from the innermost view outwards, so a container's text serves for children that
    // have none.
    for (auto it = mouseOverChain.rbegin(); it != mouseOverChain.rend(); ++it) {
        if (!(*it)->getTooltipText().empty()) {
            source = *it;
            break;
        }
    }
    // A new source, or none at all, takes the old text down and starts a fresh wait.
    if (source != tooltipSource) {
        hideTooltip();
        tooltipSource = source;
        tooltipDone = false;
        hoverStart = getTicks();
        return;
    }
    // Moving on over the same view: the rest starts again unless its text shows.
    if (!tooltipLabel) {
        tooltipDone = false;
        hoverStart = getTicks();
    }
}

void CFrame::updateTooltip(uint32_t now)
{
    if (tooltipLabel) {
        // Once its time is up the text stays away while the pointer rests; the next move clears
        // tooltipDone.
        if (now - tooltipShownAt >= tooltipDisplayTime) {
            hideTooltip();
            tooltipDone = true;
        }
        return;
    }
    // The unsigned difference holds across the clock's wrap: a start of 0xFFFFFF00 and a now of
    // 0x100 give 0x200, or 512 ms.
    if (!tooltipsEnabled || !tooltipSource || tooltipDone || pressActive || now - hoverStart < tooltipDelay)
        return;
    // A copy: the label keeps its own text whatever happens to the view's.
    const std::string text = tooltipSource->getTooltipText();
    if (text.empty())
        return;
    CView* label = createTooltipLabel(text, mousePosition);
    if (!label)
        return;
    label->setMouseEnabled(false);
    // Once added, the label is released through the tree by hideTooltip; if adding fails, its
    // reference must be dropped here.
    if (!addView(label)) {
        label->forget();
        return;
    }
    tooltipLabel = label;
    tooltipShownAt = now;
}

// --- told by the tree ------------------------------------------------------------------------------

void CFrame::onViewRemoved(CView* view)
{
    if (view == focusView) {
        const bool taken = focusTaken;
        // The pointer is cleared before looseFocus, so a handler that sets the focus again does
        // not start from the view that is leaving.
        focusView = nullptr;
        focusTaken = false;
        // Tells a setFocusView call still in progress that the focus has moved since it began.
        ++focusChanges;
        if (taken)
            view->looseFocus();
        updateTextInput();
    }
    if (view == modalView)
        modalView = nullptr;
    if (view == tooltipSource)
        tooltipSource = nullptr;
    if (view == tooltipLabel)
        tooltipLabel = nullptr;
    const auto at = std::find(mouseOverChain.begin(), mouseOverChain.end(), view);
    // The chain runs from outer to inner, so the entries after the removed view lie inside it and
    // go with it; no exit is sent to them here.
    if (at != mouseOverChain.end())
        mouseOverChain.erase(at, mouseOverChain.end());
    // Its animations end with it, so the animator does not go on driving a view that has left the
    // tree.
    if (animator)
        animator->removeAnimations(view);
}

void CFrame::onViewHidden(CView* view)
{
    // Walks up from the tooltip's source, because hiding a container hides the source inside it as
    // well.
    for (const CView* v = tooltipSource; v; v = v->getParentView()) {
        if (v == view) {
            hideTooltip();
            tooltipSource = nullptr;
            return;
        }
    }
}

// --- window services -------------------------------------------------------------------------------

void CFrame::setCursor(CCursorType type)
{
    platform->setCursor(type);
}

bool CFrame::setCursor(CBitmap* image, const CPoint& hotSpot)
{
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) {
        logDebug("A cursor needs a picture\n");
        return false;
    }
    return platform->setImageCursor(image, hotSpot);
}

void CFrame::setCursorVisible(bool state)
{
    // Passed on just when it changes: where the system counts show and hide calls, as Windows
    // does, repeated calls would have to be undone one by one.
    if (state == cursorVisible)
        return;
    cursorVisible = state;
    platform->setCursorVisible(state);
}

bool CFrame::setClipboardText(std::string_view text)
{
    return platform->setClipboardText(text);
}

std::string CFrame::getClipboardText()
{
    return platform->getClipboardText();
}

int32_t CFrame::doDragFile(std::string_view path)
{
    if (path.empty())
        return kDragEffectNone;
    // The drag runs its own loop: the press that started it is over.
    pressActive = false;
    mouseDownView = nullptr;
    return platform->doDragFile(path);
}

bool CFrame::openUrl(std::string_view target, std::string_view workingFolder)
{
    const ShellTarget checked = checkOpenTarget(target, workingFolder);
    if (checked.kind == ShellTarget::kRefused) {
        // A string_view need not end in a zero, so the length is given explicitly, and it is cut
        // to 256 bytes to keep the log line short.
        logError("Refused to open '%.*s': %s\n", static_cast<int>(std::min<size_t>(target.size(), 256)), target.data(),
                 checked.reason.c_str());
        return false;
    }
    // The platform gets the argument the check returned, not the target as it was passed in.
    return platform->openUrl(checked.argument, workingFolder);
}

bool CFrame::revealInFileManager(std::string_view path)
{
    const ShellTarget checked = checkRevealTarget(path);
    if (checked.kind == ShellTarget::kRefused) {
        logError("Refused to show '%.*s' in the file manager: %s\n",
                 static_cast<int>(std::min<size_t>(path.size(), 256)), path.data(), checked.reason.c_str());
        return false;
    }
    return platform->revealInFileManager(checked.argument);
}

int32_t CFrame::getKnobMode() const
{
    return editor ? editor->getKnobMode() : kCircularMode;
}

void CFrame::beginEdit(int32_t tag)
{
    if (editor)
        editor->beginEdit(tag);
}

void CFrame::endEdit(int32_t tag)
{
    if (editor)
        editor->endEdit(tag);
}

bool CFrame::setSize(int width, int height)
{
    if (width <= 0 || height <= 0 || !checkGUIThread("setSize"))
        return false;
    const CRect rect(0, 0, width, height);
    if (rect == size)
        return true;
    // The editor is asked before the window changes, and the window before the views do, so a
    // refusal at either step leaves the frame's own size as it was.
    if (editor && !editor->beforeSizeChange(rect, size))
        return false;
    if (!platform->setSize(rect))
        return false;
    setViewSize(rect, true);
    setMouseableArea(rect);
    return true;
}

Animation::Animator* CFrame::getAnimator()
{
    // Made on first demand and owned by the frame, which deletes it in its destructor; until then
    // idle and onViewRemoved skip it.
    if (!animator)
        animator = new Animation::Animator(this);
    return animator;
}

}  // namespace VSTGUI
