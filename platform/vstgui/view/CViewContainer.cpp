/*
 * Keeps an ordered list of child views and passes drawing, repaint requests, mouse, key and drag
 * events between them and the parent. Points and rectangles going down are shifted from the
 * container's space to the children's, and repaint requests coming up are shifted back and
 * trimmed. Drawing runs from the bottom child to the top one, event lookup from the top down. The
 * press target and the drag target are remembered between events, so removing a child must also
 * clear them. Loops that call out to children walk a copy of the list, because a handler may
 * change it.
 */
#include "platform/vstgui/view/CViewContainer.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"

namespace VSTGUI {

CViewContainer::CViewContainer(const CRect& size, CBitmap* background) : CView(size)
{
    setBackground(background);
}

CViewContainer::CViewContainer(const CRect& size, CFrame* /*frame*/, CBitmap* background)
    : CViewContainer(size, background)
{
}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColor(other.backgroundColor), autosizingEnabled(other.autosizingEnabled)
{
    // newCopy hands over a fresh reference, which addView adopts. Press and drag targets are not
    // copied, so the new container starts with none.
    for (CView* child : other.children) {
        if (auto* copy = dynamic_cast<CView*>(child->newCopy()))
            addView(copy);
    }
}

CViewContainer::~CViewContainer()
{
    // Children of a container that is destroyed without being removed first
    // leave quietly: no frame hears of them any more.
    for (CView* child : children) {
        // A child with other references outlives the container, so its links upward are cut before
        // the reference is forgotten; otherwise parentView would point at a destroyed object.
        child->parentView = nullptr;
        child->attachedFlag = false;
        child->parentFrame = nullptr;
        child->forget();
    }
    children.clear();
}

// --- children ------------------------------------------------------------------------

bool CViewContainer::addView(CView* view)
{
    return addView(view, static_cast<CView*>(nullptr));
}

bool CViewContainer::addView(CView* view, CView* before)
{
    return addChild(view, before);
}

bool CViewContainer::addChild(CView* view, CView* before)
{
    // A view can sit in one container at a time. On false nothing has been adopted, and the
    // reference still belongs to the caller.
    if (!view || view == this || view->parentView || !checkGUIThread("addView"))
        return false;
    // The list never holds null, so a null or unknown before yields end() and the view is appended
    // on top. With children A, B and before = B, the new order is A, view, B.
    const auto at = std::find(children.begin(), children.end(), before);
    children.insert(at, view);
    view->parentView = this;
    // In a container that is not attached yet, the child waits for attached() to reach it. Here
    // parentView is already set when the child's attached() runs.
    if (attachedFlag) {
        view->attached(this);
        invalidChildRect(view->getViewSize());
    }
    return true;
}

bool CViewContainer::addView(CView* view, const CRect& mouseableArea, bool mouseEnabled)
{
    if (!addView(view))
        return false;
    view->setMouseableArea(mouseableArea);
    view->setMouseEnabled(mouseEnabled);
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    if (!view || !checkGUIThread("removeView"))
        return false;
    const auto at = std::find(children.begin(), children.end(), view);
    if (at == children.end())
        return false;
    // The area is reported while the view is still a child, so that what lay beneath it gets
    // repainted.
    if (attachedFlag && view->isVisible())
        invalidChildRect(view->getViewSize());
    children.erase(at);
    // Both targets are dropped before removed() and forget() run, since later moves, releases or
    // drags would otherwise go to a view that may no longer exist.
    if (mouseDownView == view)
        mouseDownView = nullptr;
    if (dragView == view)
        dragView = nullptr;
    // The view still knows its parent while removed() runs; the link is cut afterwards. The forget
    // comes last because it may destroy the view.
    if (view->isAttached())
        view->removed(this);
    view->parentView = nullptr;
    if (withForget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    if (!checkGUIThread("removeAll"))
        return false;
    // removeView erases from children, which would invalidate iterators into it, so the walk uses
    // a copy, from the top child down.
    const std::vector<CView*> snapshot = children;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        removeView(*it, withForget);
    return true;
}

bool CViewContainer::bringToFront(CView* view)
{
    if (!checkGUIThread("bringToFront"))
        return false;
    const auto at = std::find(children.begin(), children.end(), view);
    if (at == children.end())
        return false;
    // Shifts the children above it down by one and puts this one last: A, B, C, D with B chosen
    // becomes A, C, D, B. Ownership and attachment are untouched.
    std::rotate(at, at + 1, children.end());
    view->invalid();
    return true;
}

bool CViewContainer::isChild(const CView* view, bool deep) const
{
    for (CView* child : children) {
        if (child == view)
            return true;
        if (deep) {
            if (auto* container = dynamic_cast<CViewContainer*>(child); container && container->isChild(view, true))
                return true;
        }
    }
    return false;
}

CView* CViewContainer::getView(int32_t index) const
{
    return index >= 0 && index < getNbViews() ? children[static_cast<size_t>(index)] : nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep, bool mouseEnabledOnly) const
{
    // With the container's corner at (100, 50) and no scrolling, the point (130, 60) becomes (30,
    // 10) for the children.
    const CPoint p = toChildSpace(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        if (!child->isVisible())
            continue;
        // The two modes test different things: with mouseEnabledOnly the child must take the mouse
        // and pass its own hitTest, otherwise lying inside the mouseable rectangle is enough.
        if (mouseEnabledOnly ? !(child->getMouseEnabled() && child->hitTest(p))
                             : !child->getMouseableArea().pointInside(p))
            continue;
        if (deep) {
            if (auto* container = dynamic_cast<CViewContainer*>(child)) {
                // The point in this container's child space is the nested container's own size
                // space, so it is passed on unshifted. If nothing inside matches, the nested
                // container itself is the answer.
                if (CView* inner = container->getViewAt(p, true, mouseEnabledOnly))
                    return inner;
            }
        }
        return child;
    }
    return nullptr;
}

std::vector<CView*> CViewContainer::mouseTargetsAt(const CPoint& childPoint) const
{
    std::vector<CView*> targets;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        if (child->isVisible() && child->getMouseEnabled() && child->hitTest(childPoint))
            targets.push_back(child);
    }
    return targets;
}

CView* CViewContainer::dragTargetAt(const CPoint& childPoint) const
{
    // Same test as mouseTargetsAt, but it stops at the topmost match: a drag is offered to one
    // child and does not fall through to those below.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        if (child->isVisible() && child->getMouseEnabled() && child->hitTest(childPoint))
            return child;
    }
    return nullptr;
}

// --- looks and tracking ------------------------------------------------------------------

void CViewContainer::setBackgroundColor(const CColor& color)
{
    if (color == backgroundColor)
        return;
    backgroundColor = color;
    setDirty();
}

void CViewContainer::setMouseDownView(CView* view)
{
    // Null clears the target. A view that is not a direct child is ignored and the former target
    // stays.
    if (!view || isChild(view))
        mouseDownView = view;
}

// --- autosize ------------------------------------------------------------------------

void CViewContainer::setViewSize(const CRect& rect, bool invalidate)
{
    if (!checkGUIThread("setViewSize") || rect == size)
        return;
    const CRect oldSize = size;
    CView::setViewSize(rect, invalidate);
    // Children are placed relative to the top-left corner, so a pure move needs no rearranging.
    // Only a changed width or height goes on to the children.
    if (!autosizingEnabled || (oldSize.width() == rect.width() && oldSize.height() == rect.height()))
        return;
    const std::vector<CView*> snapshot = children;
    for (CView* child : snapshot) {
        ViewCallGuard guard(child);
        autosizeChild(child, oldSize, rect);
        child->parentSizeChanged();
    }
}

namespace {
// One axis of a child (near and far edge) after its container grew by delta
// from oldExtent to newExtent.
void followAxis(int& nearEdge, int& farEdge, int& mouseNear, int& mouseFar, int32_t flags, int32_t nearBit,
                int32_t farBit, int32_t centreBit, int oldExtent, int newExtent)
{
    const int delta = newExtent - oldExtent;
    // The centre bit wins over the edge bits, and the length is kept. Example: edges 40 and 60 in
    // an extent growing from 100 to 200 give centre2 = 200, newNear = (200 - 20) / 2 = 90, so the
    // child lands on 90 to 110.
    if (flags & centreBit) {
        // An empty old extent has no proportion to scale and would mean dividing by zero, so the
        // child stays where it is.
        if (oldExtent <= 0)
            return;
        // The centre (twice, to stay in whole numbers) scaled to the new extent.
        const double centre2 = static_cast<double>(nearEdge + farEdge) * newExtent / oldExtent;
        const int newNear = static_cast<int>(std::lround((centre2 - (farEdge - nearEdge)) / 2.0));
        const int shift = newNear - nearEdge;
        nearEdge += shift;
        farEdge += shift;
        mouseNear += shift;
        mouseFar += shift;
        return;
    }
    // Without the far bit the child keeps its place. For edges 10 and 30 and a delta of 50, far
    // and near bits together stretch it to 10 to 80, while the far bit alone moves it to 60 to 80.
    if (!(flags & farBit))
        return;
    farEdge += delta;
    mouseFar += delta;
    if (!(flags & nearBit)) {
        nearEdge += delta;
        mouseNear += delta;
    }
}
}  // namespace

void CViewContainer::autosizeChild(CView* child, const CRect& oldSize, const CRect& newSize)
{
    const int32_t flags = child->getAutosizeFlags();
    if (flags == kAutosizeNone)
        return;
    CRect view = child->getViewSize();
    CRect mouse = child->getMouseableArea();
    followAxis(view.left, view.right, mouse.left, mouse.right, flags, kAutosizeLeft, kAutosizeRight,
               kAutosizeKeepHorizontalCentre, oldSize.width(), newSize.width());
    followAxis(view.top, view.bottom, mouse.top, mouse.bottom, flags, kAutosizeTop, kAutosizeBottom,
               kAutosizeKeepVerticalCentre, oldSize.height(), newSize.height());
    // The mouseable area was read before the resize and is written after it, so it ends up with
    // the values computed here whatever setViewSize does to it.
    child->setViewSize(view, true);
    child->setMouseableArea(mouse);
}

// --- drawing ------------------------------------------------------------------------

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    if (backgroundColor.alpha > 0) {
        context->setFillColor(backgroundColor);
        context->fillRect(updateRect);
    }
    // The colour fills only updateRect, but the picture is placed by the full size, so it keeps
    // its position in partial repaints. The clip set by drawRect trims it.
    if (backgroundBitmap)
        backgroundBitmap->draw(context, size, backOffset);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!context)
        return;
    CRect area = updateRect;
    if (!area.intersect(size))
        return;
    const CRect savedClip = context->getClipRect();
    const CPoint savedOffset = context->getOffset();
    const float savedAlpha = context->getGlobalAlpha();

    // The incoming clip still counts, so a container never paints outside the area its parent
    // granted.
    CRect clip = area;
    clip.intersect(savedClip);
    context->setClipRect(clip);
    if (!transparent)
        drawBackgroundRect(context, clip);

    const CPoint origin = getChildOffset();
    // From here on the context works in the children's space, and the update area is shifted to
    // match: with the origin at x = 100, an area from 120 to 150 becomes 20 to 50.
    context->setOffset(savedOffset + origin);
    CRect childArea = clip;
    childArea.offset(-origin.x, -origin.y);
    const std::vector<CView*> snapshot = children;
    for (CView* child : snapshot) {
        if (!child->isVisible() || child->getAlphaValue() <= 0.f || !child->checkUpdate(childArea))
            continue;
        CRect childClip = child->getViewSize();
        if (!childClip.intersect(childArea))
            continue;
        ViewCallGuard guard(child);
        context->setClipRect(childClip);
        // Multiplied from the saved value, not the current one, so siblings do not affect each
        // other. Nesting does add up: 0.5 inside 0.5 draws at 0.25.
        context->setGlobalAlpha(savedAlpha * child->getAlphaValue());
        child->drawRect(context, childClip);
    }
    // The clip was read under the saved offset, so that offset is restored before the clip is set
    // again.
    context->setOffset(savedOffset);
    context->setClipRect(savedClip);
    context->setGlobalAlpha(savedAlpha);
    setDirty(false);
}

void CViewContainer::invalidChildRect(const CRect& rect)
{
    // A hidden or detached container shows nothing, so the request ends here. Otherwise it climbs
    // one level at a time, each container shifting it into its own space and dropping it when
    // nothing lies inside its bounds.
    if (!visible || !attachedFlag)
        return;
    CRect area = rect;
    area.offset(getChildOffset());
    if (!area.intersect(size))
        return;
    if (parentView)
        parentView->invalidChildRect(area);
}

bool CViewContainer::isDirty() const
{
    if (CView::isDirty())
        return true;
    for (CView* child : children) {
        if (child->isVisible() && child->isDirty())
            return true;
    }
    return false;
}

void CViewContainer::invalidateDirtyViews()
{
    if (!visible)
        return;
    // The base version is asked on purpose: the override also reports dirty children and would
    // repaint the whole container for one of them. If the container itself is dirty, its full
    // repaint covers the children, so the walk is skipped.
    if (CView::isDirty()) {
        invalid();
        return;
    }
    const std::vector<CView*> snapshot = children;
    for (CView* child : snapshot) {
        if (!child->isVisible())
            continue;
        if (auto* container = dynamic_cast<CViewContainer*>(child))
            container->invalidateDirtyViews();
        else if (child->isDirty())
            child->invalid();
    }
}

// --- events ----------------------------------------------------------------------------

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CPoint p = toChildSpace(where);
    for (CView* child : mouseTargetsAt(p)) {
        if (child->getParentView() != this)
            continue;   // an earlier handler took it out
        ViewCallGuard guard(child);
        CPoint childPoint = p;
        const CMouseEventResult result = child->onMouseDown(childPoint, buttons);
        // Both results pass the press on to the next child below. Any other result ends the
        // search, but only kMouseEventHandled makes the child the target for moves and release.
        if (result == kMouseEventNotHandled || result == kMouseEventNotImplemented)
            continue;
        // The parent is checked again because the handler may have removed the child, and a
        // removed view must not become the target.
        if (result == kMouseEventHandled && child->getParentView() == this)
            mouseDownView = child;
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CView* target = mouseDownView;
    // Cleared before the call, so a target set inside the release handler survives it.
    mouseDownView = nullptr;
    if (!target)
        return kMouseEventNotHandled;
    ViewCallGuard guard(target);
    CPoint childPoint = toChildSpace(where);
    return target->onMouseUp(childPoint, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const CPoint p = toChildSpace(where);
    // A pressed child gets every move, even outside its bounds, and its result is returned as it
    // is. Without a press the moves are offered from the top down.
    if (CView* target = mouseDownView) {
        ViewCallGuard guard(target);
        CPoint childPoint = p;
        return target->onMouseMoved(childPoint, buttons);
    }
    for (CView* child : mouseTargetsAt(p)) {
        if (child->getParentView() != this)
            continue;
        ViewCallGuard guard(child);
        CPoint childPoint = p;
        const CMouseEventResult result = child->onMouseMoved(childPoint, buttons);
        if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented)
            return result;
    }
    return kMouseEventNotHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons)
{
    const CPoint p = toChildSpace(where);
    for (CView* child : mouseTargetsAt(p)) {
        if (child->getParentView() != this)
            continue;
        ViewCallGuard guard(child);
        if (child->onWheel(p, axis, distance, buttons))
            return true;
    }
    return false;
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

int32_t CViewContainer::keyToChildren(VstKeyCode& keyCode, int32_t (CView::*handler)(VstKeyCode&))
{
    const std::vector<CView*> snapshot = children;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        CView* child = *it;
        if (child->getParentView() != this || !child->isVisible())
            continue;
        ViewCallGuard guard(child);
        // The call through the member pointer is virtual, so a nested container searches its own
        // children in turn. Only 1 means used; any other value lets the next child try, and -1
        // reports that none did.
        if ((child->*handler)(keyCode) == 1)
            return 1;
    }
    return -1;
}

int32_t CViewContainer::onKeyDown(VstKeyCode& keyCode)
{
    return keyToChildren(keyCode, &CView::onKeyDown);
}

int32_t CViewContainer::onKeyUp(VstKeyCode& keyCode)
{
    return keyToChildren(keyCode, &CView::onKeyUp);
}

bool CViewContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    const CPoint p = toChildSpace(where);
    CView* target = dragTargetAt(p);
    // The drop point may lie over another child than the last move did; the one left behind is
    // then told that the drag has gone.
    if (dragView && dragView != target) {
        ViewCallGuard guard(dragView);
        dragView->onDragLeave(drag, p);
    }
    dragView = nullptr;
    if (!target)
        return false;
    ViewCallGuard guard(target);
    return target->onDrop(drag, p);
}

void CViewContainer::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    const CPoint p = toChildSpace(where);
    dragView = dragTargetAt(p);
    if (CView* target = dragView) {
        ViewCallGuard guard(target);
        target->onDragEnter(drag, p);
    }
}

void CViewContainer::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    CView* target = dragView;
    dragView = nullptr;
    if (target) {
        ViewCallGuard guard(target);
        target->onDragLeave(drag, toChildSpace(where));
    }
}

void CViewContainer::onDragMove(CDragContainer* drag, const CPoint& where)
{
    const CPoint p = toChildSpace(where);
    CView* target = dragTargetAt(p);
    // While the drag stays over one child it gets moves. On a change from A to B, A gets a leave
    // and B an enter, and B's first move comes with the next call. Over empty ground the target is
    // null and nothing is sent.
    if (target == dragView) {
        if (target) {
            ViewCallGuard guard(target);
            target->onDragMove(drag, p);
        }
        return;
    }
    if (CView* left = dragView) {
        ViewCallGuard guard(left);
        left->onDragLeave(drag, p);
    }
    dragView = target;
    if (target) {
        ViewCallGuard guard(target);
        target->onDragEnter(drag, p);
    }
}

// --- the tree ------------------------------------------------------------------------

bool CViewContainer::attached(CView* parent)
{
    CView::attached(parent);
    const std::vector<CView*> snapshot = children;
    for (CView* child : snapshot) {
        // Children that a handler removed or that are already attached are skipped. Ones added
        // during the walk are not in the copy; addChild attaches them itself once attachedFlag is
        // set.
        if (child->getParentView() == this && !child->isAttached())
            child->attached(this);
    }
    return true;
}

bool CViewContainer::removed(CView* parent)
{
    mouseDownView = nullptr;
    dragView = nullptr;
    const std::vector<CView*> snapshot = children;
    // The reverse order of attached(): children are detached first, the container last. They stay
    // in the list, so a later attached() can reach them again.
    for (CView* child : snapshot) {
        if (child->isAttached())
            child->removed(this);
    }
    return CView::removed(parent);
}

}  // namespace VSTGUI
